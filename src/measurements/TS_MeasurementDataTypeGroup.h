// A named group of sub data types under a measurement data type.
#pragma once

#include "core/TS_OBJ.h"
#include "core/TS_String.h"

namespace stavix {

class TSClass_MeasurementDataTypes;

class TSClass_MeasurementDataTypeGroup : public TS_Stavix {
  STAVIX_CLASS(TSClass_MeasurementDataTypeGroup, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(8892); }
  // Name, or "Data type group" when it has none.
  String GetUserClassName() const override;
  void SetUserClassName(const String& name) override { SetName(name); }
  int32_t GetClassImageIndex() const override { return 404; }
  TS_Stavix* NamedCollectionItems() const override;
  // One child node per data type of the group, in order.
  void TreeViewUI_CreateChildNodes() override;

  String GUID() const { return GetPVString(1); }
  void SetGUID(const String& v) { SetPVString(1, v); }
  String Name() const { return GetPVString(2); }
  void SetName(const String& v) { SetPVString(2, v); }
  TSClass_MeasurementDataTypes* MeasurementDataTypes() const;
};

}  // namespace stavix
