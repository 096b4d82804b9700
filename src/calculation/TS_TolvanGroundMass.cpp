/*
 * Models the ground under a tunnel project as a stack of units, each storing only its bottom; a
 * unit's top is read from the unit above it. A ground mass holds the analyses, the units and its
 * own parameter values, and is either a generator, whose input is prepared and checked against the
 * configured analyses, or a result, whose values are only shown. Load and create hooks fill the
 * object's general data and then prepare the mass before its units. A change of one bottom is
 * passed down the stack by the same difference, and the whole mass can be written as XML.
 */
#include "calculation/TS_TolvanGroundMass.h"

#include <algorithm>
#include <stdexcept>
#include <mutex>

#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputProperty.h"
#include "calculation/TS_InputPropertyValue.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "calculation/TS_TolvanEngineXML.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/Format.h"
#include "core/TS_ValidInfo.h"
#include "dictionaries/TS_Dictionary.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_Coordinates, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_GroundUnit, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_GroundUnits, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_GroundMass, TS_Stavix)

void AddGroundMassClasses() {
  static std::once_flag once;
  // Repeated or concurrent calls register the four classes once; later callers wait until the
  // first registration is done.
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

// Null and items of another class both give null, so callers can pass the result of ObjectAt
// straight in and test once.
TSClass_TolvanO_GroundUnit* AsUnit(TS_Stavix* o) {
  return o && o->Is<TSClass_TolvanO_GroundUnit>() ? static_cast<TSClass_TolvanO_GroundUnit*>(o) : nullptr;
}

// Moves the bottom of the unit (and of its variant) by the difference.
void MoveUnit(TSClass_TolvanO_GroundUnit& u, double difference);

// The bottom variant follows the bottom as its real value: written with the
// decimals of the bottom-depth parameter, so a finer bottom is not rounded.
void SetVariantBottom(TSClass_TolvanO_GroundUnit& u, double value) {
  if (TSClass_InputPropertyValue* v = u.BottomVariant()) v->SetRealValue(value);
}

void MoveUnit(TSClass_TolvanO_GroundUnit& u, double difference) {
  // The stored bottom is changed first, because the variant is then written from the new Bottom()
  // and not from the difference.
  u.SetBottomValue(u.Bottom() + difference);
  SetVariantBottom(u, u.Bottom());
}

// Moves every unit after the index in the unit's collection.
void MoveFollowing(const TSClass_TolvanO_GroundUnit& from, double difference) {
  TS_Stavix* units = from.ParentStavix;
  // A unit that stands outside a collection has no followers, so nothing moves.
  if (!units) return;
  // An index of -1 from IndexOf makes i start at 0, and the test i > 0 then ends the loop at once.
  // Without that test, a unit not in the list would shift the whole stack.
  for (int i = units->IndexOf(&from) + 1; i > 0 && i < units->Count(); ++i)
    if (TSClass_TolvanO_GroundUnit* u = AsUnit(units->ObjectAt(i))) MoveUnit(*u, difference);
}

}  // namespace


String TolvanDefaultUnitSystem() {
  const TSClass_Tolvan_Config* config = TolvanConfig();
  // The built-in GUID stands in while no configuration is loaded, so a new mass still gets a unit
  // system.
  return config ? config->DefaultUnitSystemGUID() : String(kTolvanDefaultUnitSystemGUID);
}

String TolvanConfigFileVersion() {
  const TSClass_Tolvan_Config* config = TolvanConfig();
  return config ? config->ConfigFileVersion() : String();
}

String TolvanValueUnitAbbreviation(const TS_Stavix* value) {
  // Constness is cast away only for the As lookup; the result is held as const again. Null or an
  // object of another class gives an empty text.
  const auto* v = value ? const_cast<TS_Stavix*>(value)->As<TSClass_InputPropertyValue>() : nullptr;
  return v ? v->GetCurrentUnitAbbreviation() : String();
}

// Gathers references from several norms into two lists: summary takes one copy per mention, refs
// one per GUID. If two norms both name property A, summary holds A twice and refs holds the copy
// from the first norm.
void TolvanCollectRefs(const TSClass_InputPropertyRefs* source, TSClass_InputPropertyRefs& refs,
                       TSClass_InputPropertyRefs& summary) {
  // A null source is caught by the loop condition, so callers may pass the reference list of a
  // norm unchecked.
  for (int i = 0; source && i < source->Count(); ++i) {
    const TSClass_InputPropertyRef* r = source->Item(i);
    if (!r) continue;
    summary.AddClassCopyToCollection(*r);
    if (!refs.HasGUID(r->GUID())) refs.AddClassCopyToCollection(*r);
  }
}

void TolvanPrepareValues(TSClass_InputPropertiesValues& values, TSClass_InputPropertyRefs& refs,
                         const TSClass_InputPropertyRefs& summary, const String& unitSystemGUID) {
  // Must run before the values are prepared: it works on refs with the full summary, repeated
  // mentions included, and PrepareFromConfig then reads the finished refs.
  refs.CalculateAutomaticType(summary);
  const TSClass_Tolvan_Config* config = TolvanConfig();
  values.PrepareFromConfig(config ? config->InputProperties() : nullptr, &refs,
                           IpvPrepareOption(tipvpo_RemoveNotUsed), unitSystemGUID);
}

void TolvanPrepareResultValues(TSClass_InputPropertiesValues& values) {
  // as the configuration prepares a result's values: every configured
  // property, the unused ones hidden, stored values kept, nothing editable
  const TSClass_Tolvan_Config* config = TolvanConfig();
  values.PrepareFromConfig(config ? config->InputProperties() : nullptr, nullptr,
                           IpvPrepareOption(tipvpo_UnvisibleNotUsed) | IpvPrepareOption(tipvpo_PrepareExisting),
                           String());
  values.DisableShowUseInAnalysisName();
  values.DisableShowVariations();
  values.DisableAllowEdit();
}

// Tells input from result by the OBJECTOPT field of the enclosing object, the value 1 being what
// SObjectClassData_AfterCreate writes. Class data without an enclosing object counts as a result.
bool TolvanObjectIsGenerator(const TS_Stavix& classData) {
  TSClass_StavixObject* o = TolvanEnclosingObject(classData);
  return o && o->GENDATA_GetFieldContentInteger(u"OBJECTOPT") == 1;
}

// ---------------------------------------------------------------- coordinates

String TSClass_TolvanO_Coordinates::GetUserClassName() const { return GetMessage(2753); }

// ---------------------------------------------------------------- ground unit

void TSClass_TolvanO_GroundUnit::InitProperties() {
  // The index numbers are the storage slots the accessors rely on: InputPropertiesValues reads
  // child 4 and BottomVariant child 5. Changing a number here means changing it there too.
  inherited::InitProperties();
  InitProperty<TS_PropertyReal>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass(RequireStavixClass(kClassIdInputPropertiesValues), 4);
  // a variant made new (a new unit, or older data without one) starts as
  // the bottom with one decimal and a point
  if (InitStavixClass(RequireStavixClass(kClassIdInputPropertyValue), 5))
    if (TS_Stavix* v = GetChild(5)) v->SetPVString(2, Ext_Str::FloatToDotStrFixed(1, Bottom()));
}

void TSClass_TolvanO_GroundUnit::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  HasConfigAnalysis = false;
}


// Brings older data up to the current form. It can run again on converted data: the short codes
// match none of the long names, and a parameter copy is added only where its GUID is absent.
void TSClass_TolvanO_GroundUnit::SetDefaults() {
  inherited::SetDefaults();
  // older data named the behaviours in full
  const String b = GroundBehaviour();
  // Five long names fall into the three codes f, c and r, the codes that
  // PrepareGroundUnitProperties compares with the behaviours of the norms. A text that matches
  // none of them is left as it is.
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
  // A ground type not found in the dictionary, or found with an empty text, keeps its stored
  // value.
  if (types && !GroundType().empty() && types->SEARCH_DefaultLong(GroundType(), text, false) && !text.empty())
    SetGroundType(text);
  // The parameter that older units held once is now asked for under two
  // parameters: each gets a copy of it unless the unit has it already.
  if (TSClass_InputPropertiesValues* values = InputPropertiesValues())
    if (const TSClass_InputPropertyValue* old = values->GetPropertyValueByGUID(kTolvanSplitParameterGUID))
      for (const char16_t* guid : kTolvanSplitParameterCopies)
        if (!values->GetPropertyValueByGUID(guid)) {
          // The copy still carries the old GUID until the next line gives it its own. The old
          // value stays in the collection, so each of the new parameters starts from the same
          // input.
          TS_Stavix* copy = values->AddClassCopyToCollection(*old);
          static_cast<TSClass_InputPropertyValue*>(copy)->SetPropertyGUID(guid);
        }
}

TSClass_InputPropertiesValues* TSClass_TolvanO_GroundUnit::InputPropertiesValues() const {
  return GetChild<TSClass_InputPropertiesValues>(4);
}

TSClass_InputPropertyValue* TSClass_TolvanO_GroundUnit::BottomVariant() const {
  return GetChild<TSClass_InputPropertyValue>(5);
}

// Searches the parents for the mass and gives null for a unit outside one; callers have to test
// for that.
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
  // The question mark stands for a missing dictionary as well as an unknown code.
  // HasPossibleBehaviour compares this same text, so such a unit fails the check unless a
  // configured behaviour has that very name.
  return u"?";
}

bool TSClass_TolvanO_GroundUnit::IsGenerator() const {
  TSClass_TolvanO_GroundMass* m = GroundMass();
  return m && m->IsGenerator();
}

int64_t TSClass_TolvanO_GroundUnit::VariationCount() const {
  const TSClass_InputPropertiesValues* v = InputPropertiesValues();
  const TSClass_InputPropertyValue* b = BottomVariant();
  // Combinations multiply: 3 from the values and 2 bottoms make 6. A missing part counts as 1 so
  // that it does not wipe out the product, and the widening to 64 bits comes before the
  // multiplication.
  return int64_t(v ? v->VariationCount() : 1) * int64_t(b ? b->VariationCount() : 1);
}

String TSClass_TolvanO_GroundUnit::GetUserClassName() const {
  // " 0.0 m to  2.5 m Sand - frictional"; a varied bottom shows its largest value.
  const TSClass_InputPropertyValue* v = BottomVariant();
  // The abbreviation becomes part of the format text below, so a percent sign in it is doubled;
  // otherwise Format would take it for a placeholder.
  const String unit = v ? Ext_Str::ReplaceAll(v->GetCurrentUnitAbbreviation(), u"%", u"%%") : String();
  FormatSettings settings;
  settings.DecimalSeparator = Ext_Str::DefaultLocaleSettings().DecimalSeparator;
  String mark;
  if (v && v->VariationType() != TInputPropertyVariationType::ipnt_constant) {
    double largest;
    // The variable largest is read only when GetMaxRealValue succeeds; otherwise the mark is
    // "(?)". A bottom of 2.5 that varies up to 3.0 prints as "2.5(3.0)" followed by the unit.
    mark = v->GetMaxRealValue(largest) ? Format(u"(%0.1f)", {Variant::FromDouble(largest)}, settings) : u"(?)";
  }
  return Format(u"%4.1f " + unit + u" to %4.1f%s " + unit + u" %s - %s",
                {Variant::FromDouble(Top()), Variant::FromDouble(Bottom()), Variant::FromString(mark),
                 Variant::FromString(GroundTypeName()), Variant::FromString(GroundBehaviourName())},
                settings);
}
String TSClass_TolvanO_GroundUnit::GetClipboardName() const { return GetMessage(5984); }

void TSClass_TolvanO_GroundUnit::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  SetBottomValue(Top() + 1);
  SetVariantBottom(*this, Bottom());
  MoveFollowing(*this, 1);
  PrepareGroundUnitProperties();
}

// Reloads the definitions, limits and parameters of the unit from the configuration. The
// parameters depend on the unit's behaviour and on the norms of the mass, so it has to run again
// when either changes. Outside a mass it only resets HasConfigAnalysis.
void TSClass_TolvanO_GroundUnit::PrepareGroundUnitProperties() {
  HasConfigAnalysis = false;
  TSClass_TolvanO_GroundMass* mass = GroundMass();
  if (!mass) return;
  const TSClass_Tolvan_Config* config = TolvanConfig();
  const TSClass_InputProperty* bottom = config ? config->FindInputProperty(kTolvanBottomDepthGUID) : nullptr;
  // A missing configuration ends here too, since bottom is then null as well. The exception
  // therefore reaches anyone who prepares a unit inside a mass without a loaded configuration.
  if (!bottom) throw std::runtime_error("Property GMM_ZBOT not found!");
  if (TSClass_InputPropertyValue* v = BottomVariant()) {
    // The definitions and the unit have to be in place before PrepareInputBottomDepth, which reads
    // both to find the numeric definition it puts limits on.
    v->AssignInputPropertyDefinitions(*bottom, mass->UnitSystemGUID());
    v->InitializeTolvanUnit();
  }
  PrepareInputBottomDepth();
  TSClass_InputPropertiesValues* values = InputPropertiesValues();
  if (!values) return;
  // A result takes its values as stored and needs no norms, so it leaves with HasConfigAnalysis
  // still false.
  if (!mass->IsGenerator()) {
    TolvanPrepareResultValues(*values);
    return;
  }
  auto refs = TS_Stavix::CreateRoot<TSClass_InputPropertyRefs>();
  auto summary = TS_Stavix::CreateRoot<TSClass_InputPropertyRefs>();
  std::vector<StavixPtr<TS_Stavix>> norms;
  if (TSClass_TolvanO_Analyses* analyses = mass->TolvanO_Analyses()) analyses->GetNormConfigs(norms);
  for (const auto& n : norms) {
    const auto* norm = n ? n->As<TSClass_Tolvan_Analyse_Norm>() : nullptr;
    if (!norm) continue;
    // Set as soon as one norm is found, even if none of its behaviours matches this unit.
    HasConfigAnalysis = true;
    const TSClass_Tolvan_Analyse_GM* gm = norm->GroundModel();
    const TSClass_Tolvan_Analyse_GM_GBehaviours* behaviours = gm ? gm->GroundBehaviours() : nullptr;
    // Only behaviours with the unit's own code contribute, so a norm that offers f and c adds just
    // the f parameters to a unit with f.
    for (int i = 0; behaviours && i < behaviours->Count(); ++i)
      if (const auto* b = behaviours->Item(i); b && b->GBehaviourCode() == GroundBehaviour())
        TolvanCollectRefs(b->InputPropertyRefs(), *refs, *summary);
  }
  TolvanPrepareValues(*values, *refs, *summary, mass->UnitSystemGUID());
}

// Sets the range in which the bottom may be entered, from the neighbours as they are now. Since
// those can change, ClassIsValid calls it again before it checks.
void TSClass_TolvanO_GroundUnit::PrepareInputBottomDepth() {
  TSClass_InputPropertyValue* v = BottomVariant();
  if (!v) return;
  // The handler keeps the plain address of this unit, so the variant must not report changes after
  // the unit is gone. Each call replaces the handler set before.
  v->OnPropertyValueChange = [this](TS_Stavix*, TS_Stavix*) { BottomValueChange(); };
  v->UseMinMaxAutoCorrect = true;
  TSClass_InputProperty* def = v->PropertyDefinitions();
  TSClass_InputPropertyNumeric* numeric = def ? def->TolvanNumericDef(v->TolvanUnitGUID()) : nullptr;
  if (!numeric) return;
  // The bottom must lie at least 0.1 below the top: under a unit ending at 2.5 the limit is 2.6.
  // If that unit's bottom varies up to 3.0, its largest value counts and the limit becomes 3.1.
  double minimum = Top() + 0.1;
  TS_Stavix* units = ParentStavix;
  // An index of -1 marks a unit outside a units collection; both neighbour steps below are then
  // skipped.
  const int i = units && units->Is<TSClass_TolvanO_GroundUnits>() ? units->IndexOf(this) : -1;
  if (i > 0)
    if (TSClass_TolvanO_GroundUnit* prev = AsUnit(units->ObjectAt(i - 1)))
      if (TSClass_InputPropertyValue* pv = prev->BottomVariant(); pv && pv->VariationCount() > 1) {
        double largest;
        if (pv->GetMaxRealValue(largest)) minimum = largest + 0.1;
      }
  numeric->SetMinValue(minimum);
  // An upper limit is set only if the bottom of the next unit varies: with a smallest value of 6.0
  // this one may reach 5.9. A constant next bottom needs none here, because SetBottom pushes it
  // down along with this one.
  if (i >= 0 && i + 1 < units->Count())
    if (TSClass_TolvanO_GroundUnit* next = AsUnit(units->ObjectAt(i + 1)))
      if (TSClass_InputPropertyValue* nv = next->BottomVariant(); nv && nv->VariationCount() > 1) {
        double smallest;
        if (nv->GetMinRealValue(smallest)) numeric->SetMaxValue(smallest - 0.1);
      }
}

// Called by the variant when its value changes. The smallest of the varied values becomes the
// stored bottom, which Top() of the next unit and the checks work with; if no smallest value is
// available, the bottom stays.
void TSClass_TolvanO_GroundUnit::BottomValueChange() {
  double smallest;
  if (TSClass_InputPropertyValue* v = BottomVariant(); v && v->GetMinRealValue(smallest)) SetBottom(smallest);
}

void TSClass_TolvanO_GroundUnit::SetBottom(double value) {
  // Taken before the new value is stored; afterwards the difference would be 0 and the units below
  // would stay behind.
  const double difference = value - Bottom();
  SetBottomValue(value);
  SetVariantBottom(*this, value);
  MoveFollowing(*this, difference);
}

// Gives the names of the behaviours that every analysis of the mass offers. If one analysis offers
// A and B and another only A, the answer is A. Without a mass or without analyses it is empty.
std::vector<String> TSClass_TolvanO_GroundUnit::GetPossibleBehaviours() const {
  TSClass_TolvanO_GroundMass* mass = GroundMass();
  TSClass_TolvanO_Analyses* analyses = mass ? mass->TolvanO_Analyses() : nullptr;
  if (!analyses || analyses->Count() == 0) return {};
  // per analysis: the behaviours of all norms of all models, by name, no duplicates
  std::vector<std::vector<const TSClass_Tolvan_Analyse_GM_GBehaviour*>> perAnalysis;
  for (int a = 0; a < analyses->Count(); ++a) {
    // An analysis without a configuration or models leaves this list empty and still adds it,
    // which empties the final result, as no behaviour is then offered everywhere.
    std::vector<const TSClass_Tolvan_Analyse_GM_GBehaviour*> list;
    const TSClass_Tolvan_Analyse* config = analyses->Analyse(a) ? analyses->Analyse(a)->AnalyseConfig() : nullptr;
    const TSClass_Tolvan_Analyse_Models* models = config ? config->Models() : nullptr;
    for (int m = 0; models && m < models->Count(); ++m) {
      const TSClass_Tolvan_Analyse_Norms* norms = models->Item(m) ? models->Item(m)->Tolvan_Norms() : nullptr;
      for (int n = 0; norms && n < norms->Count(); ++n) {
        const TSClass_Tolvan_Analyse_GM* gm = norms->Item(n) ? norms->Item(n)->GroundModel() : nullptr;
        const TSClass_Tolvan_Analyse_GM_GBehaviours* bs = gm ? gm->GroundBehaviours() : nullptr;
        for (int b = 0; bs && b < bs->Count(); ++b) {
          const TSClass_Tolvan_Analyse_GM_GBehaviour* item = bs->Item(b);
          if (!item) continue;
          const String name = item->GetUserClassName();
          // The binary search needs the list sorted by name, and inserting at the found position
          // keeps it so. On equal names the first item found stays, and with it its display order.
          auto at = std::lower_bound(list.begin(), list.end(), name,
                                     [](const auto* x, const String& k) { return x->GetUserClassName() < k; });
          if (at == list.end() || (*at)->GetUserClassName() != name) list.insert(at, item);
        }
      }
    }
    perAnalysis.push_back(std::move(list));
  }
  std::vector<const TSClass_Tolvan_Analyse_GM_GBehaviour*> kept;
  // Taking the first analysis as the base is enough, since a behaviour missing there cannot be
  // common to all. There is at least one entry, because a count of 0 has returned above.
  for (const auto* b : perAnalysis.front()) {
    bool everywhere = true;
    for (size_t k = 1; k < perAnalysis.size() && everywhere; ++k)
      everywhere = std::any_of(perAnalysis[k].begin(), perAnalysis[k].end(),
                               [&](const auto* x) { return x->GetUserClassName() == b->GetUserClassName(); });
    if (everywhere) kept.push_back(b);
  }
  // ordered by the display order as text
  std::stable_sort(kept.begin(), kept.end(), [](const auto* x, const auto* y) {
    // Compared as text, 10 comes before 2. Equal orders keep the name order of the first list,
    // because the sort is stable.
    return IntToStr(x->DisplayOrder()) < IntToStr(y->DisplayOrder());
  });
  std::vector<String> names;
  for (const auto* b : kept) names.push_back(b->GetUserClassName());
  return names;
}

// Compares names, not codes, since GetPossibleBehaviours returns names.
bool TSClass_TolvanO_GroundUnit::HasPossibleBehaviour() const {
  const std::vector<String> possible = GetPossibleBehaviours();
  return std::find(possible.begin(), possible.end(), GroundBehaviourName()) != possible.end();
}

// Stops at the first problem and reports this unit with one message. The order matters: depth
// comes before behaviour, and an empty behaviour is caught before the search for it among the
// possible ones.
bool TSClass_TolvanO_GroundUnit::ClassIsValid(TTS_ValidInfo& info) {
  if (!IsGenerator()) return true;  // a result's units are as the engine gave them
  // Renews the limits first, as a neighbour may have moved since they were last set; the range
  // test below reads them through the variant.
  PrepareInputBottomDepth();
  auto fail = [&](String text) {
    info.IsValid = false;
    info.InvalidClass = this;
    info.ErrorMessage = std::move(text);
    return false;
  };
  if (Bottom() == 0) return fail(GetMessage(5983));
  if (Top() >= Bottom()) return fail(GetMessage(1845));
  if (TSClass_InputPropertyValue* v = BottomVariant()) {
    const double lo = v->UnitDependedMinValue(), hi = v->UnitDependedMaxValue();
    if (Bottom() < lo || Bottom() > hi) {
      // Both limits are shown with the decimals of the parameter's current unit, in the local
      // number format.
      const int decimals = v->UnitDependedDecimals();
      auto text = [&](double x) { return Ext_Str::FloatToLocalStrFixed(decimals, x); };
      return fail(Format(GetMessage(4227), {Variant::FromString(v->GetDisplayName()), Variant::FromString(text(lo)),
                                            Variant::FromString(text(hi))}));
    }
  }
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

// The limit given here is also tested by UserInsertUnit. One edited bottom changes the depths of
// the units below it, so more than the edited item can need a refresh.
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

// Multiplies over the units: counts of 2 and 3 give 6, and an empty collection gives 1.
int64_t TSClass_TolvanO_GroundUnits::VariationCount() const {
  int64_t n = 1;
  for (int i = 0; i < Count(); ++i)
    if (TSClass_TolvanO_GroundUnit* u = Unit(i)) n *= u->VariationCount();
  return n;
}

// Closes the gap before the unit leaves, while its index and Top() can still be read. With bottoms
// 2, 5 and 9, deleting the second one, 3 thick, sets the last to 6, so it keeps its thickness of
// 4. Every path returns true, so a deletion is not refused here.
bool TSClass_TolvanO_GroundUnits::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  TSClass_TolvanO_GroundUnit* u = AsUnit(item);
  if (!u) return true;
  const int i = IndexOf(u);
  // The last unit leaves no gap, so nothing has to move up.
  if (i < 0 || i + 1 >= Count()) return true;
  // the next unit takes the deleted unit's place
  if (TSClass_TolvanO_GroundUnit* next = Unit(i + 1)) next->SetBottom(next->Bottom() - (u->Bottom() - u->Top()));
  return true;
}

// Inserts below the unit at afterIndex; -1 puts the new unit on top. A full collection or an index
// out of range gives null and changes nothing.
TSClass_TolvanO_GroundUnit* TSClass_TolvanO_GroundUnits::UserInsertUnit(int afterIndex) {
  if (Count() >= kMaxUnits || afterIndex < -1 || afterIndex >= Count()) return nullptr;
  // Counted before the new unit is added, so that afterIndex + 1 equal to count means the end of
  // the list, where the unit already stands.
  const int count = Count();
  TS_Stavix* added = AddClassToCollection(TSClass_TolvanO_GroundUnit::StaticClassInfo());
  auto* u = AsUnit(added);
  if (afterIndex + 1 < count) {
    // placed at the end first: move it and place it again
    MoveItem(Count() - 1, afterIndex + 1);
    SetSortIDsByOrder();
    // The top differs after the move, so the bottom is worked out again. With bottoms 2 and 5 and
    // afterIndex 0, the new unit gets 3 and the 5 below it becomes 6.
    u->SetBottomValue(u->Top() + 1);
    SetVariantBottom(*u, u->Bottom());
    MoveFollowing(*u, 1);
  }
  return u;
}

void TSClass_TolvanO_GroundUnits::UserDeleteUnit(int index) {
  if (index < 0 || index >= Count()) return;
  // Has to come before AtFree, which takes away the unit whose thickness is needed to move the
  // others up.
  if (!BeforeUserDeleteCollectionItem(ObjectAt(index))) return;
  AtFree(index);
  SetSortIDsByOrder();
}

// ---------------------------------------------------------------- ground mass

void TSClass_TolvanO_GroundMass::InitProperties() {
  inherited::InitProperties();
  // Name, GUID and unit system get their start value only if the property was newly made, so
  // stored ones are kept on loading.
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

// Undoes InitRuntimeFields in reverse order, before the inherited part is taken down.
void TSClass_TolvanO_GroundMass::FreeRuntimeFields() {
  Coordinates.reset();
  GROOPTCopy.reset();
  inherited::FreeRuntimeFields();
}

// Copies the coordinate flag and the content of the table. Coordinates is left out, because
// InitRuntimeFields gives each mass its own, created with that mass.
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
  // A generator goes by its own name and a result by its tree name; if the tree name is empty, the
  // name is used instead.
  const String n = IsGenerator() ? Name() : TreeName();
  return n.empty() ? Name() : n;
}

bool TSClass_TolvanO_GroundMass::IsGenerator() const { return TolvanObjectIsGenerator(*this); }
TSClass_InputPropertiesValues* TSClass_TolvanO_GroundMass::GroundModelPropertiesValues() const {
  return GetChild<TSClass_InputPropertiesValues>(7);
}

// Parameter sets of the mass times those of its units: 2 and 6 give 12. A missing part counts as
// 1.
int64_t TSClass_TolvanO_GroundMass::VariationCount() const {
  const TSClass_InputPropertiesValues* v = GroundModelPropertiesValues();
  const TSClass_TolvanO_GroundUnits* u = TolvanO_GroundUnits();
  return int64_t(v ? v->VariationCount() : 1) * (u ? u->VariationCount() : 1);
}
void TSClass_TolvanO_GroundMass::SObjectClassData_AfterLoad() {
  if (TSClass_StavixObject* o = TolvanEnclosingObject(*this)) {
    o->GENDATA_SetFieldContent(u"LONGNAME", Name(), true, false);
    o->GENDATA_SetFieldContent(u"SHORTNAME", Name(), true, false);
    // Cleared first, so a reload of an object that no longer has the table does not keep the old
    // answer.
    HasCoordinates = false;
    if (TSClass_Table* t = o->TABLES_FindTable(String(u"G1GROOPT"))) {
      // the general data sits on the object's own record of that table
      o->GENDATA_FindRecord(u"G1GROOPT");
      if (GROOPTCopy) {
        // The mass works on its own copy of the table; RefreshFieldContentOnSVObject later hands
        // this copy back to the object.
        GROOPTCopy->AssignClass(t);
        // Coordinates count as present only if the table has a record and the object knows the
        // LATITUDE field.
        HasCoordinates = GROOPTCopy->RecordCount() > 0 && o->GENDATA_HasField(u"LATITUDE");
      }
    }
  }
  // Runs even without an enclosing object; the mass is then prepared as a result.
  PrepareProperties();
}

void TSClass_TolvanO_GroundMass::SObjectClassData_AfterCreate(bool createCopy) {
  // A copy gets a new GUID too, so it is not taken for the mass it came from.
  SetGUID(Ext_Str::NewGUIDString());
  if (TSClass_StavixObject* o = TolvanEnclosingObject(*this)) {
    o->GENDATA_SetFieldContent(u"OBJECTGUID", GUID(), true, false);
    // Has to be written before PrepareProperties, because IsGenerator reads this field and would
    // otherwise have the mass prepared as a result.
    o->GENDATA_SetFieldContentInteger(u"OBJECTOPT", 1, true);
  }
  // A copy keeps the unit system and the values it brought along instead of getting the defaults.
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
// Works like the preparation of a unit, but takes the references that a norm lists for the ground
// model as a whole, whatever the behaviours of the units.
void TSClass_TolvanO_GroundMass::PrepareGroundModelProperties() {
  TSClass_InputPropertiesValues* values = GroundModelPropertiesValues();
  if (!values) return;
  if (!IsGenerator()) {
    TolvanPrepareResultValues(*values);
    return;
  }
  auto refs = TS_Stavix::CreateRoot<TSClass_InputPropertyRefs>();
  auto summary = TS_Stavix::CreateRoot<TSClass_InputPropertyRefs>();
  std::vector<StavixPtr<TS_Stavix>> norms;
  if (TSClass_TolvanO_Analyses* analyses = TolvanO_Analyses()) analyses->GetNormConfigs(norms);
  for (const auto& n : norms)
    if (const auto* norm = n ? n->As<TSClass_Tolvan_Analyse_Norm>() : nullptr)
      if (const TSClass_Tolvan_Analyse_GM* gm = norm->GroundModel())
        TolvanCollectRefs(gm->GMInputPropertyRefs(), *refs, *summary);
  TolvanPrepareValues(*values, *refs, *summary, UnitSystemGUID());
}
void TSClass_TolvanO_GroundMass::PrepareGroundUnitProperties() {
  TSClass_TolvanO_GroundUnits* units = TolvanO_GroundUnits();
  for (int i = 0; units && i < units->Count(); ++i)
    if (TSClass_TolvanO_GroundUnit* u = units->Unit(i)) u->PrepareGroundUnitProperties();
}
// Hands the unit system already stored in the mass to its values and to those of its units, so
// SetUnitSystemGUID has to come before this call.
void TSClass_TolvanO_GroundMass::SetupUnitSystem() {
  if (TSClass_InputPropertiesValues* v = GroundModelPropertiesValues()) v->SetupUnitSystem(UnitSystemGUID());
  TSClass_TolvanO_GroundUnits* units = TolvanO_GroundUnits();
  for (int i = 0; units && i < units->Count(); ++i)
    if (TSClass_TolvanO_GroundUnit* u = units->Unit(i)) {
      if (TSClass_InputPropertiesValues* v = u->InputPropertiesValues()) v->SetupUnitSystem(UnitSystemGUID());
      if (TSClass_InputPropertyValue* b = u->BottomVariant()) b->SetupUnitSystem(UnitSystemGUID());
    }
}
void TSClass_TolvanO_GroundMass::RefreshFieldContentOnSVObject() {
  TSClass_StavixObject* o = TolvanEnclosingObject(*this);
  if (!o) return;
  o->GENDATA_SetFieldContent(u"LONGNAME", Name(), true, false);
  o->GENDATA_SetFieldContent(u"SHORTNAME", Name(), true, false);
  o->GENDATA_SetFieldContent(u"RESOBJNAME", TreeName(), true, false);
  // a ground mass with coordinates hands them to the object, which then
  // recalculates its special fields as a base edit does before saving
  if (HasCoordinates && GROOPTCopy) {
    o->TOLVAN_SetCoords(*GROOPTCopy);
    o->TABLES_SpecialCalcBeforeSave(uint8_t(TPJO_ImportLOCOption::ilo_BaseEdit));
  }
}
// Writes the values of the mass first and then the units in stack order, from the top down. The
// flag writeAsResult selects the element names for the mass and its units alike.
void TSClass_TolvanO_GroundMass::TolvanXML(TTolvanXmlOut& parentNode, bool useInObjectIds, bool writeAsResult) const {
  TTolvanXmlOut& g = TolvanAddObjectElement(parentNode, *this, u"GroundmassModel", u"GroundmassModelGenerator",
                                            writeAsResult, useInObjectIds);
  if (const TSClass_InputPropertiesValues* values = GroundModelPropertiesValues()) values->TolvanXML(g);
  // one element per ground unit: its ground type and behaviour, its bottom and its values
  const TSClass_TolvanO_GroundUnits* units = TolvanO_GroundUnits();
  for (int i = 0; units && i < units->Count(); ++i) {
    const TSClass_TolvanO_GroundUnit* unit = units->Unit(i);
    if (!unit) continue;
    TTolvanXmlOut& u = g.Add(writeAsResult ? u"GroundUnit" : u"GroundUnitGenerator");
    // Type and behaviour go out as display texts, not as stored codes, so a behaviour unknown to
    // the dictionary is written as a question mark.
    u.Add(u"parameter").Set(u"name", u"groundType").Set(u"type", u"enum").Set(u"value", unit->GroundTypeName());
    u.Add(u"parameter")
        .Set(u"name", u"groundBehaviour")
        .Set(u"type", u"enum")
        .Set(u"value", unit->GroundBehaviourName());
    // The variant writes the bottom, not the stored number; a unit without a variant gets no
    // bottom element.
    if (const TSClass_InputPropertyValue* bottom = unit->BottomVariant()) bottom->TolvanXML(u);
    if (const TSClass_InputPropertiesValues* values = unit->InputPropertiesValues()) values->TolvanXML(u);
  }
}

void TSClass_TolvanO_GroundMass::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  // Coordinates and analyses belong to the input and appear only under a generator, while the
  // units are shown for a result as well.
  if (IsGenerator()) {
    if (HasCoordinates) TreeViewUI_AddChildClass(Coordinates.get());
    TreeViewUI_AddChildClass(TolvanO_Analyses());
  }
  TreeViewUI_AddChildClass(TolvanO_GroundUnits());
}

// Asks only for at least one analysis, and only of a generator; the depths and behaviours are
// checked by each unit's own ClassIsValid.
bool TSClass_TolvanO_GroundMass::ClassIsValid(TTS_ValidInfo& info) {
  if (!IsGenerator()) return true;
  TS_Stavix* analyses = TolvanO_Analyses();
  if (analyses && analyses->Count() > 0) return true;
  info.IsValid = false;
  info.InvalidClass = this;
  info.ErrorMessage = GetMessage(4232);
  return false;
}

}  // namespace stavix
