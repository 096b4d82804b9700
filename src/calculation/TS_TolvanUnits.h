#pragma once
// The measurement units and unit systems of the calculation engine, as the
// calculation-module configuration lists them. Numeric input properties name
// their unit by GUID and the unit systems they serve; ground masses,
// foundations and executions store the GUID of their unit system; the
// engine names a result unit by its short name.
#include <cstdint>

#include "calculation/TS_InputProperty.h"
#include "core/TS_OBJ.h"

namespace stavix {

// 1 GUID (new GUID), 2 LongName, 3 ShortName.
class TSClass_Tolvan_Unit : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Unit, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 274; }
  void AfterAddCollectionItem() override;

  String GUID() const { return GetPVString(1); }
  void SetGUID(const String& v) { SetPVString(1, v); }
  String LongName() const { return GetPVString(2); }
  void SetLongName(const String& v) { SetPVString(2, v); }
  String ShortName() const { return GetPVString(3); }
  void SetShortName(const String& v) { SetPVString(3, v); }
};

class TSClass_Tolvan_Units : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_Units, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 275; }

  TSClass_Tolvan_Unit* Item(int index) const;
  TSClass_Tolvan_Unit* AddUnit(const String& guid, const String& longName, const String& shortName);
  // By GUID (exact); none when missing.
  TSClass_Tolvan_Unit* FindByGUID(const String& guid) const;
  // By ShortName (exact, as the engine writes it); none when missing.
  TSClass_Tolvan_Unit* FindByShortName(const String& shortName) const;
};

// What a unit system may be chosen for (GetValidUnitSystems).
enum TTolvanUnitSystemValidFor : int { tusv_Groundmass = 1, tusv_Foundation = 2, tusv_Analysis = 3 };

// 1 GUID (new GUID), 2 Name, 3 Comment, 4 ValidForGroundmass,
// 5 ValidForFoundation, 6 ValidForAnalysis.
class TSClass_Tolvan_UnitSystem : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_UnitSystem, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 345; }
  void AfterAddCollectionItem() override;

  String GUID() const { return GetPVString(1); }
  void SetGUID(const String& v) { SetPVString(1, v); }
  String Name() const { return GetPVString(2); }
  void SetName(const String& v) { SetPVString(2, v); }
  String Comment() const { return GetPVString(3); }
  void SetComment(const String& v) { SetPVString(3, v); }
  bool ValidForGroundmass() const { return GetPVBoolean(4); }
  void SetValidForGroundmass(bool v) { SetPVBoolean(4, v); }
  bool ValidForFoundation() const { return GetPVBoolean(5); }
  void SetValidForFoundation(bool v) { SetPVBoolean(5, v); }
  bool ValidForAnalysis() const { return GetPVBoolean(6); }
  void SetValidForAnalysis(bool v) { SetPVBoolean(6, v); }
};

class TSClass_Tolvan_UnitSystems : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_UnitSystems, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 344; }

  TSClass_Tolvan_UnitSystem* Item(int index) const;
  TSClass_Tolvan_UnitSystem* AddUnitSystem(const String& guid, const String& name);
  TSClass_Tolvan_UnitSystem* FindByGUID(const String& guid) const;
  // By Name ignoring case; none when missing.
  TSClass_Tolvan_UnitSystem* FindByName(const String& name) const;
  // Names and objects of the systems valid for the code (1 ground masses,
  // 2 foundations, 3 analyses; other codes add nothing), in stored order.
  void GetValidUnitSystems(TTolvanNameObjectList& list, int validFor) const;
};

// 1 TolvanUnits, 2 TolvanUnitSystems.
class TSClass_Tolvan_UnitConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_Tolvan_UnitConfig, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 385; }

  TSClass_Tolvan_Units* TolvanUnits() const { return GetChild<TSClass_Tolvan_Units>(1); }
  TSClass_Tolvan_UnitSystems* TolvanUnitSystems() const { return GetChild<TSClass_Tolvan_UnitSystems>(2); }
};

void AddTolvanUnitClasses();

}  // namespace stavix
