/*
 * Calculates the extra lines of a chart series: statistic values, values read from a macro, and
 * fitted trend curves. Statistic lines pick a member from results handed in by the caller, while
 * trend lines fit the point table and keep their own curve table and texts. The collection runs
 * each step over its items, and order matters: CalculateMacros before GesamtMacroMinMax and
 * NormiereMacros, and CalculateTrends before NormiereTrendLines. Until its macro has been read as
 * a number, a macro line counts as having no value.
 */
#include "charts/TS_SDTimeLineSpecial.h"

#include <exception>
#include <mutex>

#include "charts/Ext_CurveFit.h"
#include "charts/TS_RegressionResults.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_ValueAxis.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/TS_Line.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineSpecial, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDTimeLineSpecials, TS_Stavix)

namespace {
// Message numbers indexed by SLineType, so their order must follow the enum. A kind added to the
// enum without an entry here gets an empty name instead of reading past the end.
constexpr uint16_t kLineNames[] = {6152, 6149, 6148, 3437, 6150, 1425, 1428, 1430, 1431, 1432, 4849};
// Must stay equal to the class id of the time-line series. It is compared by number because this
// source does not include that class's header.
constexpr uint16_t kTimeLineSerieClassId = 379;

// Every occurrence of the value macro (ASCII case ignored) by the text.
String ReplaceTrendFormula(const String& Text, const String& Value) {
  static const String kMacro = u"$%TRENDFORMULA$";
  String out;
  size_t i = 0;
  while (i < Text.size()) {
    // The length test comes first so that a text ending in the middle of a macro is copied as it
    // stands. With "Mean: $%TRENDFORMULA$" and the value "4.2", six characters are copied, the 15
    // of the macro match at index 6, and the result is "Mean: 4.2". The inserted value is not
    // scanned again, so a value that contains the macro cannot cause an endless loop.
    if (i + kMacro.size() <= Text.size() && SameText(StringView(Text).substr(i, kMacro.size()), kMacro)) {
      out += Value;
      i += kMacro.size();
    } else {
      out += Text[i++];
    }
  }
  return out;
}
}  // namespace

TSClass_SDTimeLineSpecial::~TSClass_SDTimeLineSpecial() = default;

void TSClass_SDTimeLineSpecial::InitProperties() {
  inherited::InitProperties();
  // Defaults are set only where InitProperty returns true; otherwise the value already held is
  // left alone.
  if (InitProperty<TS_PropertyByte>(1)) SetSLineType(tlsl_mean);
  InitProperty<TS_PropertyByte>(2);
  InitStavixClass<TSClass_Line>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyString>(5);
  if (InitProperty<TS_PropertyByte>(6)) SetShowLine(true);
  if (InitProperty<TS_PropertyByte>(7)) SetShowInLegend(true);
  InitStavixClass<TSClass_RegressionVisualResults>(8);
  InitStavixClass<TSClass_RegressionTextResults>(9);
}

void TSClass_SDTimeLineSpecial::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FCalcResultPictures = TS_Stavix::CreateRoot<TSClass_Table>();
  FTrendLineInfo = TTrendLineInfo{};
  FLegendMakroText.clear();
  MacroValue = NMacroValue = 0;
  MacroValueOK = false;
}

void TSClass_SDTimeLineSpecial::FreeRuntimeFields() {
  FCalcResultPictures.reset();
  inherited::FreeRuntimeFields();
}

String TSClass_SDTimeLineSpecial::GetUserClassName() const {
  const size_t kind = SLineType();
  String name = kind < std::size(kLineNames) ? GetMessage(kLineNames[kind]) : String();
  // A macro line is not calculated over a time range, so its name carries no range in brackets.
  if (SLineType() == tlsl_macro) return name;
  const bool underTimeLine = GetParentClass(kTimeLineSerieClassId) != nullptr;
  const uint16_t range = CalcTimeRange() == tlslo_full ? 3421 : (underTimeLine ? 3420 : 1148);
  return name + u" (" + GetMessage(range) + u")";
}

TSClass_Line* TSClass_SDTimeLineSpecial::Line() const { return GetChild<TSClass_Line>(3); }
TSClass_RegressionVisualResults* TSClass_SDTimeLineSpecial::RegressionVisualResults() const {
  return GetChild<TSClass_RegressionVisualResults>(8);
}
TSClass_RegressionTextResults* TSClass_SDTimeLineSpecial::RegressionTextResults() const {
  return GetChild<TSClass_RegressionTextResults>(9);
}

std::vector<TS_Stavix*> TSClass_SDTimeLineSpecial::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  // The regression results are offered only for a trend line that sits below a
  // TSClass_SDChartSerie. Anywhere else the line has no child nodes in the editor.
  if (!IsTrendLine() || !HasAsParent(TSClass_SDChartSerie::StaticClassInfo())) return nodes;
  if (RegressionVisualResults()) nodes.push_back(RegressionVisualResults());
  if (RegressionTextResults()) nodes.push_back(RegressionTextResults());
  return nodes;
}

void TSClass_SDTimeLineSpecial::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

// Kinds without a single value, such as the trends, give -1, and so does a macro line whose text
// was not a number.
double TSClass_SDTimeLineSpecial::StatisticValue(const TSummaryStatisticResults& s) const {
  switch (SLineType()) {
    case tlsl_min: return s.Res_Min;
    case tlsl_mean: return s.Res_Mean;
    case tlsl_max: return s.Res_Max;
    case tlsl_median: return s.Res_Median;
    case tlsl_weightedAvarage: return double(s.Res_WeightedAvarage);
    case tlsl_macro: return MacroValueOK ? MacroValue : -1;
    default: return -1;
  }
}

// Must cover the same kinds as StatisticValue; a new kind has to be added to both. For a macro
// line NormiereMacros has to run first, or this returns the 0 from InitRuntimeFields.
double TSClass_SDTimeLineSpecial::NormalisedValue(const TSummaryStatisticResults& s) const {
  switch (SLineType()) {
    case tlsl_min: return s.NRes_Min;
    case tlsl_mean: return s.NRes_Mean;
    case tlsl_max: return s.NRes_Max;
    case tlsl_median: return s.NRes_Median;
    case tlsl_weightedAvarage: return s.NRes_WeightedAvarage;
    case tlsl_macro: return MacroValueOK ? NMacroValue : -1;
    default: return -1;
  }
}

void TSClass_SDTimeLineSpecial::CalculateTrends(TSClass_Table& SourcePictures, bool ReSortX, double AMaxXVal,
                                                double AMinXVal) {
  if (!IsTrendLine()) return;
  try {
    StavixPtr<TS_Stavix> copy;
    TSClass_Table* table = &SourcePictures;
    // Sorting happens on a copy, so the caller's table keeps its order. The copy is declared
    // outside this block because it owns the table that the calculator goes on using below.
    if (ReSortX) {
      copy = SourcePictures.CreateCopy();
      table = static_cast<TSClass_Table*>(copy.get());
      table->SortByField(0, u'N');
    }
    // The maximum is passed before the minimum, as in this method's own parameters. The flag is
    // true when the line is set to the shown range.
    TCurveFitCalculator calc(table, AMaxXVal, AMinXVal, CalcTimeRange() == tlslo_show, 1, 0);
    switch (SLineType()) {
      case tlsl_TrendLinear: calc.CalcFit_Linear(); break;
      case tlsl_TrendExponentiell: calc.CalcFit_ExponentialWithNegValues(); break;
      case tlsl_TrendLogarithmisch: calc.CalcFit_LogWithNegValues(); break;
      case tlsl_TrendPolynomisch2: calc.CalcFit_Parabol(); break;
      case tlsl_TrendPolynomisch3: calc.CalcFit_Polynom(3); break;
      default: break;
    }
    // The texts and the curve table are taken from the calculator, so they must come after the
    // fit. If one step throws, the texts already written stay.
    calc.Text_Formula(FTrendLineInfo.Formula);
    calc.Text_CorrCoeff(FTrendLineInfo.CorrCoeff);
    calc.Text_FitQuality(FTrendLineInfo.FitQuality);
    calc.Text_FStatistic(FTrendLineInfo.FStatistic);
    if (FCalcResultPictures) calc.CalcFitResultTable(*FCalcResultPictures, RegressionVisualResults());
  } catch (const std::exception&) {
    // the line keeps what was computed
  }
}

void TSClass_SDTimeLineSpecial::CalculateLegendText(const TSClass_Table& SourcePictures,
                                                    const TSummaryStatisticResults& FullStatisticResults,
                                                    const TSummaryStatisticResults& RangeStatisticResults) {
  // Trend lines get their texts in CalculateTrends. With an empty table the legend text keeps its
  // former value.
  if (IsTrendLine() || SourcePictures.RecordCount() == 0) return;
  const double v = StatisticValue(CalcTimeRange() == tlslo_full ? FullStatisticResults : RangeStatisticResults);
  if (v == -1) return;
  FLegendMakroText = ReplaceTrendFormula(LegendText(), Ext_Str::FloatToDotStrGeneral(v));
}

void TSClass_SDTimeLineSpecial::NormiereTrendLine(TSClass_ValueAxisParams& AXAxisParams,
                                                  TSClass_ValueAxisParams& AYAxisParams) {
  // Scales field 0 with the X axis and field 1 with the Y axis. The curve and its two bands must
  // go through the same scaling, or the bands would no longer fit the curve.
  auto both = [&](TSClass_Table* t) {
    if (!t) return;
    AXAxisParams.NormiereWerte(*t, 0);
    AYAxisParams.NormiereWerte(*t, 1);
  };
  both(FCalcResultPictures.get());
  if (TSClass_RegressionVisualResults* results = RegressionVisualResults())
    for (int i = 0; i < results->Count(); ++i)
      if (TSClass_RegressionVisualResult* r = results->Result(i)) {
        both(r->TABLE_HighBand());
        both(r->TABLE_LowBand());
      }
}

// ----------------------------------------------------------------------------- collection

void TSClass_SDTimeLineSpecials::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SDTimeLineSpecial>();
}

String TSClass_SDTimeLineSpecials::GetUserClassName() const { return GetMessage(3416); }

void TSClass_SDTimeLineSpecials::GetCollectionClassInfo(TCollectionOptions& options) const {
  // The base settings come first so that the ones below take precedence.
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &TSClass_SDTimeLineSpecial::StaticClassInfo();
  options.MinItemCount = 0;
  options.HintRes = 3256;
}

// Gives null for an index out of range or an item of another class, so the loops below test each
// line before using it.
TSClass_SDTimeLineSpecial* TSClass_SDTimeLineSpecials::Line(int index) const {
  TS_Stavix* o = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return o ? o->As<TSClass_SDTimeLineSpecial>() : nullptr;
}

TSClass_SDTimeLineSpecial* TSClass_SDTimeLineSpecials::AddLine() {
  return static_cast<TSClass_SDTimeLineSpecial*>(AddClassToCollection(TSClass_SDTimeLineSpecial::StaticClassInfo()));
}

void TSClass_SDTimeLineSpecials::CalculateMacros(TSClass_StavixObject* StavixObject) {
  for (int i = 0; i < Count(); ++i) {
    TSClass_SDTimeLineSpecial* l = Line(i);
    if (!l || l->SLineType() != tlsl_macro) continue;
    // Cleared before the object is checked, so a run without an object does not leave an old value
    // marked as valid.
    l->MacroValueOK = false;
    if (!StavixObject) continue;
    const String text = StavixObject->TRANSLATE_GeneralData(l->Macro(), TSVO_TransOpts(0), 0);
    bool ok = false;
    const double v = Ext_Str::TextToFloatCheck(Ext_Str::Trim(text), ok);
    l->MacroValue = v;
    l->MacroValueOK = ok;
  }
}

void TSClass_SDTimeLineSpecials::NormiereMacros(TSClass_ValueAxisParams& ValueAxisParams) {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SDTimeLineSpecial* l = Line(i); l && l->SLineType() == tlsl_macro && l->MacroValueOK)
      l->NMacroValue = ValueAxisParams.NormiereEinzelWert(l->MacroValue);
}

bool TSClass_SDTimeLineSpecials::GesamtMacroMinMax(double& AMin, double& AMax) const {
  // The start values lie beyond the expected data, so the first value replaces both. Shown macros
  // of 3 and 8 with a hidden one of 20 give 3 and 8. If no line qualifies, the start values remain
  // and the result is false, so callers must check it before using the range.
  AMin = 1.7e38;
  AMax = -1.7e38;
  bool any = false;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SDTimeLineSpecial* l = Line(i);
    if (!l || l->SLineType() != tlsl_macro || !l->MacroValueOK || !l->ShowLine()) continue;
    AMin = std::min(AMin, l->MacroValue);
    AMax = std::max(AMax, l->MacroValue);
    any = true;
  }
  return any;
}

void TSClass_SDTimeLineSpecials::CalculateTrends(TSClass_Table& SourcePictures, bool ReSortX, double AMaxXVal,
                                                 double AMinXVal) {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SDTimeLineSpecial* l = Line(i)) l->CalculateTrends(SourcePictures, ReSortX, AMaxXVal, AMinXVal);
}

void TSClass_SDTimeLineSpecials::NormiereTrendLines(TSClass_ValueAxisParams& AXAxisParams,
                                                    TSClass_ValueAxisParams& AYAxisParams) {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SDTimeLineSpecial* l = Line(i); l && l->IsTrendLine()) l->NormiereTrendLine(AXAxisParams, AYAxisParams);
}

void TSClass_SDTimeLineSpecials::CalculateLegendsText(const TSClass_Table& SourcePictures,
                                                      const TSummaryStatisticResults& FullStatisticResults,
                                                      const TSummaryStatisticResults& RangeStatisticResults) {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SDTimeLineSpecial* l = Line(i))
      l->CalculateLegendText(SourcePictures, FullStatisticResults, RangeStatisticResults);
}

// One line set to the shown range is enough, whatever its kind and even if it is hidden.
bool TSClass_SDTimeLineSpecials::HasTimeRangeUser() const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SDTimeLineSpecial* l = Line(i); l && l->CalcTimeRange() == tlslo_show) return true;
  return false;
}

void AddSDTimeLineSpecialClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The regression result classes come first, since a special line has children of these
    // classes. The once flag makes repeated calls harmless.
    AddRegressionResultClasses();
    AddImplementedClass(TSClass_SDTimeLineSpecial::StaticClassInfo());
    AddImplementedClass(TSClass_SDTimeLineSpecials::StaticClassInfo());
  });
}

}  // namespace stavix
