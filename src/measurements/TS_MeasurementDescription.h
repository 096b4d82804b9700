// The measurement description: the inventory types and the measurement data
// types of the system library (INVDEF.SYS) or of a project database.
#pragma once

#include <string>

#include "core/TS_OBJ.h"
#include "core/TS_StringList.h"
#include "measurements/MeasurementDescriptionAccess.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementInvTypes.h"

namespace stavix {

inline constexpr const char16_t* kSystemDataTypeGrainSize = u"G78";
inline constexpr const char16_t* kMeasurementDescriptionFileName = u"INVDEF.SYS";

class TSClass_MeasurementDescription : public TS_Stavix, public IMeasurementDescription {
  STAVIX_CLASS(TSClass_MeasurementDescription, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetUserClassName() const override { return GetMessage(3219); }
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  void LoadStavixClassFromStream(TStream& s) override;

  TSClass_MeasurementInvTypes* GetInvTypes() const { return GetChild<TSClass_MeasurementInvTypes>(1); }
  TSClass_MeasurementDataTypes* GetDataTypes() const { return GetChild<TSClass_MeasurementDataTypes>(2); }

  // --- run-time fields ---
  TMESDescriptionType DescriptionType = TMESDescriptionType::mesdest_NotDefined;
  // The project database that owns the description; none for the system's.
  const void* ParentDatabase = nullptr;

  // --- files ---
  // Reads AFolder + fileName (INVDEF.SYS when empty); the folder ends with a delimiter.
  void DESCRIPTION_LoadFromFolder(const String& folder, const String& fileName = String());
  // Writes AFolder + INVDEF.SYS without the system data types.
  void DESCRIPTION_SaveToFolder(const String& folder);

  // --- system data types ---
  // Adds the grain-size data type G78 (once) and lists it with every
  // inventory type of the sample register.
  void DESCRIPTION_AddSystemDataTypes();
  // Removes G78; inventory types left without data types are dropped.
  void DESCRIPTION_DeleteSystemDataTypes();

  // --- look-ups ---
  TSClass_MeasurementDataType* DATATYPE_ROOT_FindDataType(StringView descriptor) const;
  TSClass_MeasurementDataType* FindDataType(StringView descriptor) const;
  IMeasurementDataType* DATATYPE_COMPLEX_FindDataType(StringView descriptor) const override { return FindDataType(descriptor); }
  int32_t DATATYPE_COMPLEX_ResourceLanguageID(StringView descriptor) const override;
  bool HasParentDatabase() const override { return ParentDatabase != nullptr; }
  TMESDescriptionType GetDescriptionType() const override { return DescriptionType; }
  // Every data type a "DatType" item of the conditions names exists; true without such items.
  bool DESCRIPTION_CheckDataTypeConditions(const TSClass_StringList& conditions) const;
};

// Adds the description's class (and the classes it owns) to the implemented classes.
void AddMeasurementDescriptionClasses();

// The process-wide description of the system library: start-up loads it
// from the folder when INVDEF.SYS exists there (an empty one otherwise).
void LoadSystemMeasurementDescription(const String& syslibFolder);
void FreeSystemMeasurementDescription();
TSClass_MeasurementDescription* GetSystemMeasurementDescription();

}  // namespace stavix
