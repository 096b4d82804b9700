/*
 * Describes what a regression or trend line shows besides its curve: bands with their tables,
 * measurement value events, and result texts with their test settings. Each kind sits in its own
 * collection, and entries find the series or chart they belong to by searching their parents, so
 * captions, editor nodes and texts depend on where an entry hangs. Band tables and buffered test
 * values are run-time data: they are reset in InitRuntimeFields, and ClearDisplay on a collection
 * passes the clearing on to its entries. AddRegressionResultClasses registers the classes.
 */
#include "charts/TS_RegressionResults.h"

#include <mutex>

#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDTimeLineRegression.h"
#include "charts/TS_SDTimeLineSpecial.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "dictionaries/TS_Dictionary.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_Line.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/TS_FieldDef.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_RegressionMesValueEvent, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_RegressionMesValueEvents, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_RegressionVisualResult, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_RegressionVisualResults, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_RegressionTTestSettings, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_RegressionChiTestSettings, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_RegressionFTestSettings, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_RegressionTextResult, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_RegressionTextResults, TS_Stavix)

namespace {
// Shared setup for the three collections here. A minimum of zero lets a list be emptied
// completely, and the item's class info is kept by address, so it must outlive the options.
void AllButtons(TCollectionOptions& options, const TS_ClassInfo& item) {
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &item;
  options.MinItemCount = 0;
}
}  // namespace

// ----------------------------------------------------------------------------- events

void TSClass_RegressionMesValueEvent::InitProperties() {
  inherited::InitProperties();
  // The default is written only when InitProperty returns true; otherwise the value already held
  // stays. The same pattern guards the other defaults set during InitProperties.
  if (InitProperty<TS_PropertyByte>(1)) SetEventTrigger(mvet_OnExceedOrBelow);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
}

String TSClass_RegressionMesValueEvent::GetUserClassName() const {
  // The caption needs both the target field and the value; with either one missing, the general
  // caption is used instead of half an assignment.
  if (!EventDestField().empty() && !EventValue().empty()) return EventDestField() + u" --> " + EventValue();
  return GetMessage(8583);
}

bool TSClass_RegressionMesValueEvent::GetPossibleEventCodes(TEventCodeList& AList, int& AItemIndex) const {
  // The description comes from the chart above this event. Without a chart, or with a chart that
  // has no database, it is nullptr, and the overload below then clears the outputs and returns
  // false.
  const auto* chart = static_cast<const TSClass_DrawSDChart*>(GetParentClass(TSClass_DrawSDChart::StaticClassInfo()));
  const TSClass_MeasurementDescription* description =
      chart && chart->INFO_GetDatabase() ? chart->INFO_GetINV() : nullptr;
  return GetPossibleEventCodes(description, AList, AItemIndex);
}

bool TSClass_RegressionMesValueEvent::GetPossibleEventCodes(const TSClass_MeasurementDescription* ADescription,
                                                            TEventCodeList& AList, int& AItemIndex) const {
  // Both outputs are reset before the first check, so each false return leaves an empty list and
  // the index -1 rather than the results of an earlier call.
  AList.clear();
  AItemIndex = -1;
  const String dest = EventDestField();
  if (dest.empty() || !ADescription) return false;
  // "TTT:FIELD": the data type's three-letter code, a colon, the field name.
  const size_t colon = dest.find(u':');
  // At least three characters must stand before the colon, because the next step takes exactly
  // three as the code. "ABC:LEVEL" has its colon at 3 and splits into "ABC" and "LEVEL";
  // "AB:LEVEL" has it at 2 and is refused.
  if (colon == String::npos || colon < 3) return false;
  const TSClass_MeasurementDataType* type = ADescription->FindDataType(StringView(dest).substr(0, 3));
  if (!type) return false;
  const StringView fieldName = StringView(dest).substr(colon + 1);
  // The parameter fields are searched first and the general field definitions only when that finds
  // nothing, so a name present in both resolves to the parameter field.
  const TSClass_FieldDef* field = type->MESPARAM_DATTYPE_FindFieldDef(fieldName);
  if (!field) field = type->FIELDDEFS_DATTYPE_FindFieldDef(fieldName);
  if (!field) return false;
  // Loaded through the dictionary registration when not loaded yet.
  const auto* dictionary = dynamic_cast<const TSClass_Dictionary*>(field->DICT_GetDictionary());
  // A field without a dictionary, or with one of another class, ends here with false, since there
  // are no codes to offer.
  const TSClass_DictionaryCodes* codes = dictionary ? dictionary->GetCodes() : nullptr;
  if (!codes) return false;
  const String value = EventValue();
  for (int i = 0; i < codes->Count(); ++i) {
    TSClass_DictionaryCode* code = codes->CodeAt(i);
    if (!code) continue;
    // The index is taken from the list size before the code is appended, so it is a position in
    // AList and not in the dictionary. The two differ once a missing code is skipped: with entry 0
    // missing and the match at entry 2, AItemIndex becomes 1. The test for a negative index makes
    // the first match win.
    if (AItemIndex < 0 && !value.empty() && SameText(code->Code(), value)) AItemIndex = int(AList.size());
    AList.emplace_back(code->DefaultLong(), code);
  }
  // True means that the codes could be read, not that the current value was found: AItemIndex
  // stays -1 when the value is empty or matches no code.
  return true;
}

void TSClass_RegressionMesValueEvents::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_RegressionMesValueEvent>();
}
String TSClass_RegressionMesValueEvents::GetUserClassName() const { return GetMessage(8584); }
void TSClass_RegressionMesValueEvents::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  AllButtons(options, TSClass_RegressionMesValueEvent::StaticClassInfo());
}
TSClass_RegressionMesValueEvent* TSClass_RegressionMesValueEvents::Event(int index) const {
  // The range is tested before ObjectAt is called, and an entry of another class also gives
  // nullptr. The Result accessors of the other two collections work the same way.
  TS_Stavix* o = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return o ? o->As<TSClass_RegressionMesValueEvent>() : nullptr;
}

// ----------------------------------------------------------------------------- band displays

TSClass_RegressionVisualResult::~TSClass_RegressionVisualResult() = default;

void TSClass_RegressionVisualResult::InitProperties() {
  inherited::InitProperties();
  // Of the display switches, the line and the legend entry start switched on, whereas properties 2
  // and 10 get no default here. The default level is the fraction 0.95, not the number 95.
  if (InitProperty<TS_PropertyByte>(1)) SetShowLine(true);
  InitProperty<TS_PropertyByte>(2);
  InitStavixClass<TSClass_Line>(3);
  InitStavixClass<TSClass_DataSeqSymbol>(4);
  if (InitProperty<TS_PropertyByte>(5)) SetShowInLegend(true);
  if (InitProperty<TS_PropertyReal>(6)) SetConfidenceLevel(0.95);
  if (InitProperty<TS_PropertyByte>(7)) SetLevelType(tlt_BothBand);
  if (InitProperty<TS_PropertyString>(8)) SetDisplayName(GetMessage(1042));
  InitStavixClass<TSClass_RegressionMesValueEvents>(9);
  InitProperty<TS_PropertyByte>(10);
}

void TSClass_RegressionVisualResult::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // The band tables start out absent and are created on first request by TABLE_HighBand and
  // TABLE_LowBand, so a display that never asks for a band holds no table for it.
  FHighBand.reset();
  FLowBand.reset();
}

void TSClass_RegressionVisualResult::FreeRuntimeFields() {
  // The tables are released before the base class frees its own run-time state, the reverse of the
  // order in InitRuntimeFields. Pointers obtained from the TABLE_ methods must not be used after
  // this.
  FHighBand.reset();
  FLowBand.reset();
  inherited::FreeRuntimeFields();
}

String TSClass_RegressionVisualResult::GetUserClassName() const {
  const String name = DisplayName();
  // An emptied name falls back to the same message that InitProperties stores as the default name,
  // so the entry still has a caption.
  return name.empty() ? GetMessage(1042) : name;
}

TSClass_Line* TSClass_RegressionVisualResult::CurveLine() const { return GetChild<TSClass_Line>(3); }
TSClass_DataSeqSymbol* TSClass_RegressionVisualResult::CurveSymbol() const {
  return GetChild<TSClass_DataSeqSymbol>(4);
}
TSClass_RegressionMesValueEvents* TSClass_RegressionVisualResult::MesValueEvents() const {
  return GetChild<TSClass_RegressionMesValueEvents>(9);
}

std::vector<TS_Stavix*> TSClass_RegressionVisualResult::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  // Missing children are skipped, so the result holds no null pointers and can be handed straight
  // to the tree view.
  const auto add = [&nodes](TS_Stavix* child) {
    if (child) nodes.push_back(child);
  };
  // Line and symbol appear only while their switch is on, although both children exist regardless.
  // The events appear only below a TSClass_SDTimeLineRegression; in other places they are left out
  // of the editor.
  if (ShowLine()) add(CurveLine());
  if (ShowSymbol()) add(CurveSymbol());
  if (HasAsParent(TSClass_SDTimeLineRegression::StaticClassInfo())) add(MesValueEvents());
  return nodes;
}

void TSClass_RegressionVisualResult::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

TSClass_Table* TSClass_RegressionVisualResult::TABLE_HighBand() {
  // The switch is tested first, so a hidden band gives nullptr even if its table already exists.
  // That table is not released and comes back with its records when the band is shown again,
  // unless it has been cleared or reset meanwhile.
  if (!ShowHighBand()) return nullptr;
  if (!FHighBand) FHighBand = TS_Stavix::CreateRoot<TSClass_Table>();
  // The member keeps ownership; callers borrow the pointer and must not delete it. The same holds
  // for the low band.
  return FHighBand.get();
}

TSClass_Table* TSClass_RegressionVisualResult::TABLE_LowBand() {
  if (!ShowLowBand()) return nullptr;
  if (!FLowBand) FLowBand = TS_Stavix::CreateRoot<TSClass_Table>();
  return FLowBand.get();
}

void TSClass_RegressionVisualResult::ClearDisplay() {
  // Works on the members directly instead of through the TABLE_ methods, which would create
  // missing tables and pass over hidden bands. Records go, but the tables remain, so pointers to
  // them stay usable.
  for (TSClass_Table* t : {FHighBand.get(), FLowBand.get()})
    if (t) t->TableData()->ClearRecords();
}

void TSClass_RegressionVisualResults::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_RegressionVisualResult>();
}
String TSClass_RegressionVisualResults::GetUserClassName() const { return GetMessage(8581); }
void TSClass_RegressionVisualResults::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  AllButtons(options, TSClass_RegressionVisualResult::StaticClassInfo());
}
TSClass_RegressionVisualResult* TSClass_RegressionVisualResults::Result(int index) const {
  TS_Stavix* o = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return o ? o->As<TSClass_RegressionVisualResult>() : nullptr;
}
TSClass_RegressionVisualResult* TSClass_RegressionVisualResults::AddResult() {
  return static_cast<TSClass_RegressionVisualResult*>(
      AddClassToCollection(TSClass_RegressionVisualResult::StaticClassInfo()));
}
void TSClass_RegressionVisualResults::ClearDisplay() {
  // Result may return nullptr, hence the test before each entry is cleared.
  for (int i = 0; i < Count(); ++i)
    if (TSClass_RegressionVisualResult* r = Result(i)) r->ClearDisplay();
}

// ----------------------------------------------------------------------------- test settings

void TSClass_RegressionTTestSettings::InitProperties() {
  inherited::InitProperties();
  // The significance is held as a fraction, so 0.05 stands for 5 percent, and the test starts out
  // two-sided.
  if (InitProperty<TS_PropertyReal>(1)) SetSignifikanz(0.05);
  if (InitProperty<TS_PropertyByte>(2)) SetCuttingType(Calc_TwoSided);
}
String TSClass_RegressionTTestSettings::GetUserClassName() const { return GetMessage(1545); }

void TSClass_RegressionChiTestSettings::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyInt16>(1)) SetBinCount(5);
}
String TSClass_RegressionChiTestSettings::GetUserClassName() const { return GetMessage(1545); }

void TSClass_RegressionFTestSettings::InitProperties() {
  inherited::InitProperties();
  // This default is a probability of 0.95, while the t-test settings hold a significance of 0.05;
  // the two scales run in opposite directions and must not be swapped.
  if (InitProperty<TS_PropertyReal>(1)) SetProbability(0.95);
}
String TSClass_RegressionFTestSettings::GetUserClassName() const { return GetMessage(1545); }

// ----------------------------------------------------------------------------- result texts

void TSClass_RegressionTextResult::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyReal>(2);
  InitProperty<TS_PropertyReal>(3);
  InitProperty<TS_PropertyByte>(4);
  InitStavixClass<TSClass_Font>(5);
  // All three groups of test settings are created whatever the text type is, so changing the type
  // later finds its settings in place. EditorChildNodes picks the one that applies.
  InitStavixClass<TSClass_RegressionTTestSettings>(6);
  InitStavixClass<TSClass_RegressionChiTestSettings>(7);
  InitStavixClass<TSClass_RegressionFTestSettings>(8);
}

void TSClass_RegressionTextResult::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // NaN marks a value that has not been calculated; a zero could be taken for a real test result.
  FBufferedValue = std::nan("");
}

TSClass_Font* TSClass_RegressionTextResult::Font() const { return GetChild<TSClass_Font>(5); }

std::vector<TS_Stavix*> TSClass_RegressionTextResult::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  TS_Stavix* settings = nullptr;
  // Only the critical t, chi-square and critical F texts have settings to edit, and these come
  // before the font. Other types offer the font alone.
  switch (TextType()) {
    case rrtt_CriticalT: settings = TTestSettings(); break;
    case rrtt_ChiSquare: settings = ChiTestSettings(); break;
    case rrtt_CriticalF: settings = FTestSettings(); break;
    default: break;
  }
  if (settings) nodes.push_back(settings);
  if (Font()) nodes.push_back(Font());
  return nodes;
}

void TSClass_RegressionTextResult::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

namespace {
// Separates the texts of a fitted trend line from those of a regression. GetDisplayText uses this
// to decide which kind of parent it must look for, so a new fit type has to be added here as well
// as to the switches.
bool IsFitText(TRegrResTextType t) {
  return t == rrtt_FitFormula || t == rrtt_FitCorrCoeff || t == rrtt_FitQuality || t == rrtt_FitFValue ||
         t == rrtt_FitRSquare;
}
}  // namespace

String TSClass_RegressionTextResult::GetUserClassName() const {
  // The parent series decides which set of captions applies. Below a regression series only the
  // regression types have one, elsewhere only the fit types do, and a type from the wrong set gets
  // an empty string.
  const bool inTimeLineSerie = GetParentClass(TSClass_SDTimeLineRegression::StaticClassInfo()) != nullptr;
  if (inTimeLineSerie) {
    switch (TextType()) {
      case rrtt_RegressionFormula: return GetMessage(8572);
      case rrtt_RSquare: return GetMessage(8573);
      case rrtt_FValue: return GetMessage(8545);
      case rrtt_AdjRSquare: return GetMessage(8578);
      case rrtt_PValue: return GetMessage(3382);
      case rrtt_ChiSquare: return GetMessage(8536);
      case rrtt_CriticalT: return GetMessage(10015);
      case rrtt_CriticalF: return GetMessage(10077);
      case rrtt_TValues: return GetMessage(10081);
      case rrtt_RegCoefTimeYear: return GetMessage(10093);
      default: return String();
    }
  }
  switch (TextType()) {
    case rrtt_FitFormula: return GetMessage(6948);
    case rrtt_FitCorrCoeff: return GetMessage(8543);
    case rrtt_FitQuality: return GetMessage(1230);
    case rrtt_FitFValue: return GetMessage(8545);
    default: return String();
  }
}

void TSClass_RegressionTextResult::GetDisplayText(String& AText) const {
  // Cleared first, so a missing parent series or a type without a case leaves an empty text
  // instead of the caller's old content.
  AText.clear();
  const TRegrResTextType t = TextType();
  if (IsFitText(t)) {
    const auto* line =
        static_cast<const TSClass_SDTimeLineSpecial*>(GetParentClass(TSClass_SDTimeLineSpecial::StaticClassInfo()));
    if (!line) return;
    // Fit texts are copied ready-made from the trend line's info, so they are only as current as
    // its last update; nothing is calculated here.
    const TTrendLineInfo& info = line->FTrendLineInfo;
    switch (t) {
      case rrtt_FitFormula: AText = info.Formula; break;
      case rrtt_FitCorrCoeff: AText = info.CorrCoeff; break;
      case rrtt_FitQuality: AText = info.FitQuality; break;
      case rrtt_FitFValue: AText = info.FStatistic; break;
      default: break;
    }
    return;
  }
  const auto* regression = static_cast<const TSClass_SDTimeLineRegression*>(
      GetParentClass(TSClass_SDTimeLineRegression::StaticClassInfo()));
  if (!regression) return;
  // Builds caption, " = " and number from FBufferedValue. For rrtt_CriticalT with 2.5 buffered,
  // that is message 10015, the equals sign and the formatted 2.5. The value must have been stored
  // beforehand, as this method only reads it.
  auto buffered = [&](uint16_t msg) { AText = GetMessage(msg) + u" = " + Ext_Str::FloatToDotStrGeneral(FBufferedValue); };
  switch (t) {
    // These types are answered by the regression itself, which writes the text into AText. The
    // chi-square and critical values further down come from this entry's own buffer, with the same
    // message numbers as in GetUserClassName.
    case rrtt_RegressionFormula: regression->RegressionFormula(AText); break;
    case rrtt_RSquare: regression->RSquare(AText); break;
    case rrtt_FValue: regression->FStatistic(AText); break;
    case rrtt_AdjRSquare: regression->RSquareAdj(AText); break;
    case rrtt_PValue: regression->PValue(AText); break;
    case rrtt_TValues: regression->TValues(AText); break;
    case rrtt_RegCoefTimeYear: regression->RegCoefTimeYear(AText); break;
    case rrtt_ChiSquare: buffered(8536); break;
    case rrtt_CriticalT: buffered(10015); break;
    case rrtt_CriticalF: buffered(10077); break;
    default: break;
  }
}

void TSClass_RegressionTextResults::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_RegressionTextResult>();
}
String TSClass_RegressionTextResults::GetUserClassName() const { return GetMessage(8571); }
void TSClass_RegressionTextResults::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  AllButtons(options, TSClass_RegressionTextResult::StaticClassInfo());
}
TSClass_RegressionTextResult* TSClass_RegressionTextResults::Result(int index) const {
  TS_Stavix* o = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return o ? o->As<TSClass_RegressionTextResult>() : nullptr;
}
TSClass_RegressionTextResult* TSClass_RegressionTextResults::AddResult() {
  // The cast is unchecked and rests on the class requested here being the class cast to; change
  // both together.
  return static_cast<TSClass_RegressionTextResult*>(
      AddClassToCollection(TSClass_RegressionTextResult::StaticClassInfo()));
}
void TSClass_RegressionTextResults::ClearDisplay() {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_RegressionTextResult* r = Result(i)) r->ClearDisplay();
}

void AddRegressionResultClasses() {
  static std::once_flag once;
  // Repeated calls do nothing, and a concurrent caller waits until the first has finished. The
  // line and legend item classes are registered ahead of the classes here, whose entries hold
  // lines and symbols as children.
  std::call_once(once, [] {
    AddLineClasses();
    AddLegendItemClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_RegressionMesValueEvent::StaticClassInfo(), &TSClass_RegressionMesValueEvents::StaticClassInfo(),
          &TSClass_RegressionVisualResult::StaticClassInfo(), &TSClass_RegressionVisualResults::StaticClassInfo(),
          &TSClass_RegressionTTestSettings::StaticClassInfo(),
          &TSClass_RegressionChiTestSettings::StaticClassInfo(),
          &TSClass_RegressionFTestSettings::StaticClassInfo(), &TSClass_RegressionTextResult::StaticClassInfo(),
          &TSClass_RegressionTextResults::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

}  // namespace stavix
