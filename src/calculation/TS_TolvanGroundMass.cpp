#include "calculation/TS_TolvanGroundMass.h"

#include <algorithm>
#include <mutex>

#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/Format.h"
#include "core/TS_ValidInfo.h"
#include "dictionaries/TS_Dictionary.h"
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

namespace {

constexpr char16_t kLineBreak[] = u"\r\n";

// The text with its first two line breaks: "text:" + two line breaks.
String Headed(uint16_t headMessage) { return GetMessage(headMessage) + u":" + kLineBreak + kLineBreak; }

TSClass_TolvanO_GroundUnit* AsUnit(TS_Stavix* o) {
  return o && o->Is<TSClass_TolvanO_GroundUnit>() ? static_cast<TSClass_TolvanO_GroundUnit*>(o) : nullptr;
}

// Moves the bottom of the unit (and of its variant) by the difference.
void MoveUnit(TSClass_TolvanO_GroundUnit& u, double difference);

// The bottom variant's value as its number is written: 1 decimal and a point.
void SetVariantBottom(TSClass_TolvanO_GroundUnit& u, double value) {
  if (TS_Stavix* v = u.BottomVariant()) v->SetPVString(2, Ext_Str::FloatToDotStrFixed(1, value));
}

void MoveUnit(TSClass_TolvanO_GroundUnit& u, double difference) {
  u.SetBottomValue(u.Bottom() + difference);
  SetVariantBottom(u, u.Bottom());
}

// Moves every unit after the index in the unit's collection.
void MoveFollowing(const TSClass_TolvanO_GroundUnit& from, double difference) {
  TS_Stavix* units = from.ParentStavix;
  if (!units) return;
  for (int i = units->IndexOf(&from) + 1; i > 0 && i < units->Count(); ++i)
    if (TSClass_TolvanO_GroundUnit* u = AsUnit(units->ObjectAt(i))) MoveUnit(*u, difference);
}

}  // namespace


String TolvanDefaultUnitSystem() {
  const TSClass_Tolvan_Config* config = TolvanConfig();
  return config ? config->DefaultUnitSystemGUID() : String(kTolvanDefaultUnitSystemGUID);
}

String TolvanConfigFileVersion() {
  const TSClass_Tolvan_Config* config = TolvanConfig();
  return config ? config->ConfigFileVersion() : String();
}

String TolvanValueUnitAbbreviation(const TS_Stavix* value) {
  (void)value;
  return String();
}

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


void TSClass_TolvanO_GroundUnit::SetDefaults() {
  inherited::SetDefaults();
  // older data named the behaviours in full
  const String b = GroundBehaviour();
  if (SameText(b, u"Drained") || SameText(b, u"Frictional"))
    SetGroundBehaviour(u"f");
  else if (SameText(b, u"Undrained") || SameText(b, u"Cohesive"))
    SetGroundBehaviour(u"c");
  else if (SameText(b, u"Rock"))
    SetGroundBehaviour(u"r");
  // a ground type stored as a dictionary code becomes its text
  const TSClass_Tolvan_Config* config = TolvanConfig();
  const TSClass_Dictionary* types = config ? config->DictionaryGroundType() : nullptr;
  String text;
  if (types && !GroundType().empty() && types->SEARCH_DefaultLong(GroundType(), text, false) && !text.empty())
    SetGroundType(text);
}

TSClass_TolvanO_GroundMass* TSClass_TolvanO_GroundUnit::GroundMass() const {
  return static_cast<TSClass_TolvanO_GroundMass*>(GetParentClass(TSClass_TolvanO_GroundMass::StaticClassInfo()));
}

double TSClass_TolvanO_GroundUnit::Top() const {
  if (!ParentStavix || !ParentStavix->Is<TSClass_TolvanO_GroundUnits>()) return 0;
  const int i = ParentStavix->IndexOf(this);
  if (i <= 0) return 0;
  TSClass_TolvanO_GroundUnit* prev = AsUnit(ParentStavix->ObjectAt(i - 1));
  return prev ? prev->Bottom() : 0;
}

String TSClass_TolvanO_GroundUnit::GroundBehaviourName() const {
  const TSClass_Tolvan_Config* config = TolvanConfig();
  const TSClass_Dictionary* dictionary = config ? config->DictionaryGroundBehaviour() : nullptr;
  String text;
  if (dictionary && dictionary->SEARCH_DefaultLong(GroundBehaviour(), text, false) && !text.empty()) return text;
  return u"?";
}

bool TSClass_TolvanO_GroundUnit::IsGenerator() const {
  TSClass_TolvanO_GroundMass* m = GroundMass();
  return m && m->IsGenerator();
}

int64_t TSClass_TolvanO_GroundUnit::VariationCount() const { return 1; }

String TSClass_TolvanO_GroundUnit::GetUserClassName() const { return GroundTypeName(); }
String TSClass_TolvanO_GroundUnit::GetClipboardName() const { return GetMessage(5984); }

void TSClass_TolvanO_GroundUnit::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  SetBottomValue(Top() + 1);
  SetVariantBottom(*this, Bottom());
  MoveFollowing(*this, 1);
  PrepareGroundUnitProperties();
}

void TSClass_TolvanO_GroundUnit::PrepareGroundUnitProperties() { HasConfigAnalysis = false; }
void TSClass_TolvanO_GroundUnit::PrepareInputBottomDepth() {}
void TSClass_TolvanO_GroundUnit::BottomValueChange() {}

void TSClass_TolvanO_GroundUnit::SetBottom(double value) {
  const double difference = value - Bottom();
  SetBottomValue(value);
  SetVariantBottom(*this, value);
  MoveFollowing(*this, difference);
}

std::vector<String> TSClass_TolvanO_GroundUnit::GetPossibleBehaviours() const { return {}; }

bool TSClass_TolvanO_GroundUnit::HasPossibleBehaviour() const {
  const std::vector<String> possible = GetPossibleBehaviours();
  return std::find(possible.begin(), possible.end(), GroundBehaviourName()) != possible.end();
}

bool TSClass_TolvanO_GroundUnit::ClassIsValid(TTS_ValidInfo& info) {
  if (!IsGenerator()) return true;  // a result's units are as the engine gave them
  PrepareInputBottomDepth();
  auto fail = [&](String text) {
    info.IsValid = false;
    info.InvalidClass = this;
    info.ErrorMessage = std::move(text);
    return false;
  };
  if (Bottom() == 0) return fail(GetMessage(5983));
  if (Top() >= Bottom()) return fail(GetMessage(1845));
  if (GroundBehaviour().empty()) return fail(Headed(4985) + GetMessage(5908));
  if (!HasPossibleBehaviour())
    return fail(Headed(4985) + Format(GetMessage(4595), {Variant::FromString(GroundBehaviourName())}) + u" " +
                GetMessage(4596));
  if (GroundType().empty()) return fail(Headed(4713) + GetMessage(5908));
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

int64_t TSClass_TolvanO_GroundUnits::VariationCount() const {
  int64_t n = 1;
  for (int i = 0; i < Count(); ++i)
    if (TSClass_TolvanO_GroundUnit* u = Unit(i)) n *= u->VariationCount();
  return n;
}

bool TSClass_TolvanO_GroundUnits::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  TSClass_TolvanO_GroundUnit* u = AsUnit(item);
  if (!u) return true;
  const int i = IndexOf(u);
  if (i < 0 || i + 1 >= Count()) return true;
  // the next unit takes the deleted unit's place
  if (TSClass_TolvanO_GroundUnit* next = Unit(i + 1)) next->SetBottom(next->Bottom() - (u->Bottom() - u->Top()));
  return true;
}

TSClass_TolvanO_GroundUnit* TSClass_TolvanO_GroundUnits::UserInsertUnit(int afterIndex) {
  if (Count() >= kMaxUnits || afterIndex < -1 || afterIndex >= Count()) return nullptr;
  const int count = Count();
  TS_Stavix* added = AddClassToCollection(TSClass_TolvanO_GroundUnit::StaticClassInfo());
  auto* u = AsUnit(added);
  if (afterIndex + 1 < count) {
    // placed at the end first: move it and place it again
    MoveItem(Count() - 1, afterIndex + 1);
    SetSortIDsByOrder();
    u->SetBottomValue(u->Top() + 1);
    SetVariantBottom(*u, u->Bottom());
    MoveFollowing(*u, 1);
  }
  return u;
}

void TSClass_TolvanO_GroundUnits::UserDeleteUnit(int index) {
  if (index < 0 || index >= Count()) return;
  if (!BeforeUserDeleteCollectionItem(ObjectAt(index))) return;
  AtFree(index);
  SetSortIDsByOrder();
}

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
void TSClass_TolvanO_GroundMass::SObjectClassData_AfterLoad() {
  if (TSClass_StavixObject* o = TolvanEnclosingObject(*this)) {
    o->GENDATA_SetFieldContent(u"LONGNAME", Name(), true, false);
    o->GENDATA_SetFieldContent(u"SHORTNAME", Name(), true, false);
    HasCoordinates = false;
    if (TSClass_Table* t = o->TABLES_FindTable(String(u"G1GROOPT"))) {
      // the general data sits on the object's own record of that table
      o->GENDATA_FindRecord(u"G1GROOPT");
      if (GROOPTCopy) {
        GROOPTCopy->AssignClass(t);
        HasCoordinates = GROOPTCopy->RecordCount() > 0 && o->GENDATA_HasField(u"LATITUDE");
      }
    }
  }
  PrepareProperties();
}

void TSClass_TolvanO_GroundMass::SObjectClassData_AfterCreate(bool createCopy) {
  SetGUID(Ext_Str::NewGUIDString());
  if (TSClass_StavixObject* o = TolvanEnclosingObject(*this)) {
    o->GENDATA_SetFieldContent(u"OBJECTGUID", GUID(), true, false);
    o->GENDATA_SetFieldContentInteger(u"OBJECTOPT", 1, true);
  }
  if (createCopy) return;
  SetUnitSystemGUID(TolvanDefaultUnitSystem());
  PrepareProperties();
}
void TSClass_TolvanO_GroundMass::SObjectClassData_SetName(const String& newName) { SetName(newName); }
String TSClass_TolvanO_GroundMass::SObjectClassData_GetVersion() const { return ConfigVersion(); }
void TSClass_TolvanO_GroundMass::SObjectClassData_SetVersion() { SetPVString(11, TolvanConfigFileVersion()); }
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
void TSClass_TolvanO_GroundMass::RefreshFieldContentOnSVObject() {
  TSClass_StavixObject* o = TolvanEnclosingObject(*this);
  if (!o) return;
  o->GENDATA_SetFieldContent(u"LONGNAME", Name(), true, false);
  o->GENDATA_SetFieldContent(u"SHORTNAME", Name(), true, false);
  o->GENDATA_SetFieldContent(u"RESOBJNAME", TreeName(), true, false);
}
bool TSClass_TolvanO_GroundMass::ClassIsValid(TTS_ValidInfo& info) {
  if (!IsGenerator()) return true;
  TS_Stavix* analyses = TolvanO_Analyses();
  if (analyses && analyses->Count() > 0) return true;
  info.IsValid = false;
  info.InvalidClass = this;
  info.ErrorMessage = GetMessage(4232);
  return false;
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
  const auto* analyse = definition ? const_cast<TS_Stavix*>(definition)->As<TSClass_Tolvan_Analyse>() : nullptr;
  if (!analyse) {
    outText = GetMessage(4356);
    return false;
  }
  bool ok = true;
  outText = Headed(5284);
  const TSClass_Tolvan_Analyse_ExeResultTypes* types = analyse->ExeResultTypes();
  for (int i = 0; types && i < types->Count(); ++i) {
    const TSClass_Tolvan_Analyse_ExeResultType* t = types->Item(i);
    if (!t) continue;
    outText += t->GetUserClassName() + u": " + kLineBreak + GetMessage(5934) + u": " +
               IntToStr(t->MinSelectedResults()) + u"  -  " + GetMessage(4082) + u": " +
               IntToStr(t->MaxSelectedResults()) + kLineBreak + kLineBreak;
    const int n = results.CountResultType(t->GetPVString(1));
    if (n < t->MinSelectedResults() || n > t->MaxSelectedResults()) ok = false;
  }
  return ok;
}

}  // namespace stavix
