// A measurement inventory type: one kind of measurement point with its
// descriptor, display name, register type and the data types measured there.
#pragma once

#include "core/TS_OBJ.h"
#include "core/TS_StringList.h"
#include "core/TS_String.h"
#include "model/TS_TableDescription.h"

namespace stavix {

class TSClass_MeasurementInvType : public TS_Stavix {
  STAVIX_CLASS(TSClass_MeasurementInvType, TS_Stavix)
 public:
  void InitProperties() override;
  // -1 without data types or outside a description; else the resource
  // language id of the first listed data type.
  int32_t GetLanguageID() const override;
  String GetObjectPathCollectionItemIdentifier() const override { return Descriptor(); }

  String Descriptor() const { return GetPVString(1); }
  void SetDescriptor(const String& v) { SetPVString(1, v); }
  String DisplayNameCLDefault() const { return GetPVString(2); }
  void SetDisplayNameCLDefault(const String& v) { SetPVString(2, v); }
  uint32_t Options() const { return GetPVWord32(3); }
  void SetOptions(uint32_t v) { SetPVWord32(3, v); }
  TSClass_StringList* DataTypes() const { return GetChild<TSClass_StringList>(4); }
  TSClass_LocalizeStrings* DisplayName_LocalizeStrings() const { return GetChild<TSClass_LocalizeStrings>(5); }
  String DisplayNameIPLocalized() const;
  String DisplayNameUILocalized() const;

  // The descriptor is listed (exact comparison); false for an empty one.
  bool HasDataType(StringView dataTypeDescriptor) const;
  TMesPointRegType GetRegTyp() const;
  // Drops the descriptors the owning description does not know as data types.
  void RemoveUselessDataTypes();
  // Appends the descriptors of the complex data type not listed yet.
  void COMPLEX_AddDataType(StringView dataTypeDescriptor);
  // Removes, per descriptor of the complex data type, its first entry (case ignored).
  void COMPLEX_DeleteDataType(StringView dataTypeDescriptor);
};

}  // namespace stavix
