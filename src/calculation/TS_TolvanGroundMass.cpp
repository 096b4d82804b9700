#include "calculation/TS_TolvanGroundMass.h"

#include <algorithm>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_ValidInfo.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_Coordinates, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_GroundUnit, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_GroundUnits, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_GroundMass, TS_Stavix)

void AddGroundMassClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_TolvanO_Coordinates::StaticClassInfo());
    AddImplementedClass(TSClass_TolvanO_GroundUnit::StaticClassInfo());
    AddImplementedClass(TSClass_TolvanO_GroundUnits::StaticClassInfo());
    AddImplementedClass(TSClass_TolvanO_GroundMass::StaticClassInfo());
  });
}

// ---------------------------------------------------------------- helpers

bool TolvanObjectIsGenerator(const TS_Stavix& classData) {
  TSClass_StavixObject* o = TolvanEnclosingObject(classData);
  return o && o->GENDATA_GetFieldContentInteger(u"OBJECTOPT") == 1;
}

// ---------------------------------------------------------------- coordinates

String TSClass_TolvanO_Coordinates::GetUserClassName() const { return GetMessage(2753); }

// ---------------------------------------------------------------- ground unit

void TSClass_TolvanO_GroundUnit::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyReal>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass(RequireStavixClass(kClassIdInputPropertiesValues), 4);
  InitStavixClass(RequireStavixClass(kClassIdInputPropertyValue), 5);
}

void TSClass_TolvanO_GroundUnit::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  HasConfigAnalysis = false;
}

void TSClass_TolvanO_GroundUnit::SetDefaults() { inherited::SetDefaults(); }

TSClass_TolvanO_GroundMass* TSClass_TolvanO_GroundUnit::GroundMass() const {
  return static_cast<TSClass_TolvanO_GroundMass*>(GetParentClass(TSClass_TolvanO_GroundMass::StaticClassInfo()));
}

double TSClass_TolvanO_GroundUnit::Top() const {
  if (!ParentStavix || !ParentStavix->Is<TSClass_TolvanO_GroundUnits>()) return 0;
  const int i = ParentStavix->IndexOf(this);
  if (i <= 0) return 0;
  TS_Stavix* prev = ParentStavix->ObjectAt(i - 1);
  return prev && prev->Is<TSClass_TolvanO_GroundUnit>() ? static_cast<TSClass_TolvanO_GroundUnit*>(prev)->Bottom()
                                                         : 0;
}

String TSClass_TolvanO_GroundUnit::GroundBehaviourName() const { return u"?"; }

bool TSClass_TolvanO_GroundUnit::IsGenerator() const {
  TSClass_TolvanO_GroundMass* m = GroundMass();
  return m && m->IsGenerator();
}

int64_t TSClass_TolvanO_GroundUnit::VariationCount() const { return 1; }

String TSClass_TolvanO_GroundUnit::GetUserClassName() const { return GroundTypeName(); }
String TSClass_TolvanO_GroundUnit::GetClipboardName() const { return GetMessage(5984); }
void TSClass_TolvanO_GroundUnit::AfterAddCollectionItem() { inherited::AfterAddCollectionItem(); }
void TSClass_TolvanO_GroundUnit::PrepareGroundUnitProperties() { HasConfigAnalysis = false; }
void TSClass_TolvanO_GroundUnit::PrepareInputBottomDepth() {}
void TSClass_TolvanO_GroundUnit::BottomValueChange() {}
void TSClass_TolvanO_GroundUnit::SetBottom(double value) { SetBottomValue(value); }
std::vector<String> TSClass_TolvanO_GroundUnit::GetPossibleBehaviours() const { return {}; }
bool TSClass_TolvanO_GroundUnit::HasPossibleBehaviour() const { return false; }
bool TSClass_TolvanO_GroundUnit::ClassIsValid(TTS_ValidInfo& info) {
  (void)info;
  return true;
}

// ---------------------------------------------------------------- ground units

void TSClass_TolvanO_GroundUnits::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_TolvanO_GroundUnit>();
}

String TSClass_TolvanO_GroundUnits::GetUserClassName() const { return GetMessage(4986); }

void TSClass_TolvanO_GroundUnits::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_TolvanO_GroundUnit::StaticClassInfo();
  options.MaxItemCount = kMaxUnits;
  options.NeedFullRefresh = true;
}

TSClass_TolvanO_GroundUnit* TSClass_TolvanO_GroundUnits::Unit(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o && o->Is<TSClass_TolvanO_GroundUnit>() ? static_cast<TSClass_TolvanO_GroundUnit*>(o) : nullptr;
}

int64_t TSClass_TolvanO_GroundUnits::VariationCount() const { return 1; }
bool TSClass_TolvanO_GroundUnits::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  (void)item;
  return true;
}
TSClass_TolvanO_GroundUnit* TSClass_TolvanO_GroundUnits::UserInsertUnit(int afterIndex) {
  (void)afterIndex;
  return nullptr;
}
void TSClass_TolvanO_GroundUnits::UserDeleteUnit(int index) { (void)index; }

// ---------------------------------------------------------------- ground mass

void TSClass_TolvanO_GroundMass::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetName(u"GM#");
  if (InitProperty<TS_PropertyString>(2)) SetGUID(Ext_Str::NewGUIDString());
  InitProperty<TS_PropertyString>(3);
  InitStavixClass(RequireStavixClass(kClassIdTolvanO_Analyses), 4, 1);
  InitStavixClass<TSClass_TolvanO_GroundUnits>(5, 2);
  InitProperty<TS_PropertyString>(6);
  InitStavixClass(RequireStavixClass(kClassIdInputPropertiesValues), 7);
  if (InitProperty<TS_PropertyString>(8)) SetUnitSystemGUID(kTolvanDefaultUnitSystemGUID);
  InitProperty<TS_PropertyString>(9);
  InitProperty<TS_PropertyString>(10);
  InitProperty<TS_PropertyString>(11);
}

void TSClass_TolvanO_GroundMass::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  HasCoordinates = false;
  GROOPTCopy = TS_Stavix::CreateRoot<TSClass_Table>();
  Coordinates = TS_Stavix::CreateRuntime<TSClass_TolvanO_Coordinates>(this);
}

void TSClass_TolvanO_GroundMass::FreeRuntimeFields() {
  Coordinates.reset();
  GROOPTCopy.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_TolvanO_GroundMass::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  const auto* m = source && source->Is<TSClass_TolvanO_GroundMass>()
                      ? static_cast<const TSClass_TolvanO_GroundMass*>(source)
                      : nullptr;
  if (!m) return;
  HasCoordinates = m->HasCoordinates;
  if (m->GROOPTCopy && GROOPTCopy) GROOPTCopy->AssignClass(m->GROOPTCopy.get());
}

String TSClass_TolvanO_GroundMass::GetUserClassName() const {
  const String n = IsGenerator() ? Name() : TreeName();
  return n.empty() ? Name() : n;
}

bool TSClass_TolvanO_GroundMass::IsGenerator() const { return TolvanObjectIsGenerator(*this); }
int64_t TSClass_TolvanO_GroundMass::VariationCount() const { return 1; }
void TSClass_TolvanO_GroundMass::SObjectClassData_AfterLoad() {}
void TSClass_TolvanO_GroundMass::SObjectClassData_AfterCreate(bool createCopy) { (void)createCopy; }
void TSClass_TolvanO_GroundMass::SObjectClassData_SetName(const String& newName) { SetName(newName); }
String TSClass_TolvanO_GroundMass::SObjectClassData_GetVersion() const { return ConfigVersion(); }
void TSClass_TolvanO_GroundMass::SObjectClassData_SetVersion() {}
void TSClass_TolvanO_GroundMass::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  SetGUID(Ext_Str::NewGUIDString());
}
void TSClass_TolvanO_GroundMass::PrepareProperties() {
  PrepareGroundModelProperties();
  PrepareGroundUnitProperties();
}
void TSClass_TolvanO_GroundMass::PrepareGroundModelProperties() {}
void TSClass_TolvanO_GroundMass::PrepareGroundUnitProperties() {
  TSClass_TolvanO_GroundUnits* units = TolvanO_GroundUnits();
  for (int i = 0; units && i < units->Count(); ++i)
    if (TSClass_TolvanO_GroundUnit* u = units->Unit(i)) u->PrepareGroundUnitProperties();
}
void TSClass_TolvanO_GroundMass::SetupUnitSystem() {}
void TSClass_TolvanO_GroundMass::RefreshFieldContentOnSVObject() {}
bool TSClass_TolvanO_GroundMass::ClassIsValid(TTS_ValidInfo& info) {
  (void)info;
  return true;
}

// ---------------------------------------------------------------- result selections

String TolvanResultSelectionsName() { return GetMessage(3773); }

int TolvanCountSelectedResults(const TSClass_TolvanO_Analyse_ExeResults& results) {
  int n = 0;
  for (int i = 0; i < results.Count(); ++i)
    if (TS_Stavix* o = results.ObjectAt(i); o && o->StateIndex == 1) ++n;
  return n;
}

void TolvanDeleteResult(TSClass_TolvanO_Analyse_ExeResults& results, StringView resultGUID) {
  for (int i = 0; i < results.Count(); ++i)
    if (auto* r = results.Result(i); r && r->ResultAnalysisGUID() == resultGUID) {
      results.AtFree(i);
      return;
    }
}

bool TolvanHasNeededResultObjects(const TSClass_TolvanO_Analyse_ExeResults& results, const TS_Stavix* definition,
                                  String& outText) {
  (void)results;
  (void)definition;
  outText = GetMessage(4356);
  return false;
}

}  // namespace stavix
