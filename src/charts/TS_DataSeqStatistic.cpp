/*
 * Turns the measured values of a series into the points of statistic lines.
 * CalculateDataSeqStatistic gathers the values of the series' objects in one table and, where
 * asked, splits them by ground unit; CalculateLine then replaces the values of each table by the
 * points of its line. The points end in FMergedValueTab and the equation texts in
 * FEquationStrings, from which GetLegendText is built, so the calculation has to run before the
 * legend is read. The equation classes do the arithmetic and answer NaN where no line exists.
 * Problems go to the log of the options object found up the parent chain.
 */
#include "charts/TS_DataSeqStatistic.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

#include "charts/TS_DataSeq.h"
#include "charts/TS_DataSeqSeriesData.h"
#include "charts/TS_DrawDataSequence.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "graphics/TS_SignOutLine.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_Math_EquationElementar, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Math_EquationLinear, TSClass_Math_EquationElementar)
STAVIX_IMPLEMENT_CLASS(TSClass_Math_EquationTransform, TSClass_Math_EquationElementar)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqStatistic, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqStatistics, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqStatisticOptions, TS_Stavix)

void AddDataSeqStatisticClasses() {
  // The flag lets this be called from several places and threads: one call registers, the others
  // wait for it and then do nothing.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_Math_EquationElementar::StaticClassInfo());
    AddImplementedClass(TSClass_Math_EquationLinear::StaticClassInfo());
    AddImplementedClass(TSClass_Math_EquationTransform::StaticClassInfo());
    AddImplementedClass(TSClass_DataSeqStatistic::StaticClassInfo());
    AddImplementedClass(TSClass_DataSeqStatistics::StaticClassInfo());
    AddImplementedClass(TSClass_DataSeqStatisticOptions::StaticClassInfo());
  });
}

namespace {

// Marks a number that was not determined. NaN is unequal even to itself, so it has to be tested
// with std::isnan and not with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The gap after the last point of a line, so that the next line starts anew.
constexpr double kStatLineBreakOffset = 0.0000001;
// A slope at most this large counts as none.
constexpr double kStatFlatSlope = 1e-15;

// Copies the fields of the statistic layout from one record to another.
void CopyStatRecord(const TSClass_Record& Source, TSClass_Record& Dest) {
  // The bound is inclusive: fields 0 to 4 are copied, among them the angle at 3, which has no
  // constant of its own.
  for (int f = 0; f <= kStatFieldPenState; ++f) Dest.SetValue(f, Source.GetValue(f));
}

// Adds behind the records Dest already holds, in the order of Source. Callers that mix several
// sources sort by depth afterwards.
void AppendStatRecords(const TSClass_Table& Source, TSClass_Table& Dest) {
  for (int i = 0; i < Source.RecordCount(); ++i)
    if (const TSClass_Record* r = Source.GetRecord(i)) CopyStatRecord(*r, *Dest.AppendRecord());
}

// Numbers are stored as text with a decimal point. The angle is not set; an empty pen state means
// the line is drawn to this point, "1" that it breaks here.
void AppendStatPoint(TSClass_Table& Dest, double Depth, double Value, const String& GroundUnit, bool PenUp) {
  TSClass_Record* r = Dest.AppendRecord();
  r->SetValue(kStatFieldDepth, Ext_Str::FloatToDotStr(Depth));
  r->SetValue(kStatFieldValue, Ext_Str::FloatToDotStr(Value));
  r->SetValue(kStatFieldGroundUnit, GroundUnit);
  r->SetValue(kStatFieldPenState, PenUp ? String(u"1") : String());
}

// Deletes from the end and asks for the count anew each time, so the index stays valid. The field
// definitions remain, which lets CalculateLine refill the same table.
void ClearStatRecords(TSClass_Table& Table) {
  while (Table.RecordCount() > 0) Table.DeleteRecord(Table.RecordCount() - 1);
}

}  // namespace

StavixPtr<TSClass_Table> CreateDataSeqStatisticTable() {
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_FieldDefs* f = table->FieldDefs();
  // The order of these calls gives the field indexes behind the kStatField constants: DEPTH must
  // be 0, and ANGLE has to keep place 3 so that PENSTATE is 4.
  f->AddField(u"DEPTH", u"N", 40, 0);
  f->AddField(u"VALUE", u"N", 40, 0);
  f->AddField(u"GROUNDUNIT", u"C", 254, 0);
  f->AddField(u"ANGLE", u"C", 40, 0);
  f->AddField(u"PENSTATE", u"N", 4, 0);
  return table;
}

StavixPtr<TSClass_Table> CreateDataSeqGroundUnitDepthTable() {
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_FieldDefs* f = table->FieldDefs();
  f->AddField(u"DEPTHFROM", u"N", 40, 0);
  f->AddField(u"DEPTHTO", u"N", 40, 0);
  // The ground unit stands at index 2, the same as kStatFieldGroundUnit in the value table. That
  // is why SplitDataSeqTableByGroundUnit can split both kinds of table.
  f->AddField(u"GROUNDUNIT", u"C", 254, 0);
  return table;
}

String DataSeqStatisticMethodName(TDataSeqStatisticMethod Method) {
  switch (Method) {
    case TDataSeqStatisticMethod::stm_min:
      return GetMessage(6152);
    case TDataSeqStatisticMethod::stm_max:
      return GetMessage(6148);
    case TDataSeqStatisticMethod::stm_mean:
      return GetMessage(6149);
    case TDataSeqStatisticMethod::lin_trend:
      return GetMessage(1425);
    case TDataSeqStatisticMethod::lin_tolleranceBound:
      return GetMessage(4954);
    case TDataSeqStatisticMethod::lin_transformation:
      return GetMessage(4902);
  }
  // Reached by a stored byte above 5: StatisticMethod casts it without a range check, and such a
  // number has an empty name.
  return String();
}

// ----------------------------------------------------------------------------- equations

void TSClass_Math_EquationElementar::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FValueTab = TS_Stavix::CreateRoot<TSClass_Table>();
  // With NaN limits GetTolerantY gives NaN until an equation has been determined.
  FYMin = FYMax = kNaN;
  FErrorStack.clear();
}

void TSClass_Math_EquationElementar::FreeRuntimeFields() {
  FValueTab.reset();
  FErrorStack.clear();
  inherited::FreeRuntimeFields();
}

double TSClass_Math_EquationElementar::GetY(double AXVal) const {
  (void)AXVal;
  return kNaN;
}

double TSClass_Math_EquationElementar::GetTolerantY(double AXVal, double APercentVal) const {
  // The shift is constant over x. With y between 10 and 30 and 5 percent it is 5 * 20 / 100 = 1; a
  // negative percentage moves the line down. A NaN from GetY passes through.
  return GetY(AXVal) + APercentVal * (FYMax - FYMin) / 100.0;
}

void TSClass_Math_EquationLinear::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FM = FN = kNaN;
}

String TSClass_Math_EquationLinear::GetUserClassName() const { return GetMessage(4953); }

void TSClass_Math_EquationLinear::DetermineEquationFromValueTab(const TSClass_Table& ATable) {
  // Reset first, so that the early returns below leave an undetermined equation and not the
  // coefficients of an earlier table.
  FM = FN = kNaN;
  const int n = ATable.RecordCount();
  // An empty table would divide by 0 below. FYMin and FYMax keep their former values in this case.
  if (n == 0) return;
  double mx = 0, my = 0;
  // Starting from the infinities, the first value becomes both the minimum and the maximum.
  FYMin = std::numeric_limits<double>::infinity();
  FYMax = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < n; ++i) {
    const TSClass_Record* r = ATable.GetRecord(i);
    const double x = r->GetValueReal(kStatFieldDepth), y = r->GetValueReal(kStatFieldValue);
    mx += x;
    my += y;
    FYMin = std::min(FYMin, y);
    FYMax = std::max(FYMax, y);
  }
  mx /= n;
  my /= n;
  // A second pass is needed because the sums use distances from the means. For (0,1), (1,3), (2,5)
  // the means are 1 and 3, sxy is 4 and sxx is 2, so FM is 2 and FN is 3 - 2 * 1 = 1.
  double sxy = 0, sxx = 0;
  for (int i = 0; i < n; ++i) {
    const TSClass_Record* r = ATable.GetRecord(i);
    const double dx = r->GetValueReal(kStatFieldDepth) - mx;
    sxy += dx * (r->GetValueReal(kStatFieldValue) - my);
    sxx += dx * dx;
  }
  // all x equal: no slope can be determined
  if (sxx == 0 || !std::isfinite(sxx)) return;
  FM = sxy / sxx;
  FN = my - FM * mx;
}

double TSClass_Math_EquationLinear::GetY(double AXVal) const {
  if (std::isnan(FM) || std::isnan(FN)) return kNaN;
  // At x = 0 this is FN, which CalculateLine uses to ask whether a line exists at all.
  return FM * AXVal + FN;
}

void TSClass_Math_EquationLinear::GetEquationString(String& Result) const {
  // Minimum, maximum and mean set FM to exactly 0 and so get the text with one number. A NaN slope
  // fails this comparison and would be printed by the other message, so callers test for NaN
  // first.
  if (std::fabs(FM) <= kStatFlatSlope)
    Result = GetMessageFmt(4989, {Variant(FN)});
  else
    Result = GetMessageFmt(4988, {Variant(FM), Variant(FN)});
}

void TSClass_Math_EquationTransform::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FA1 = FB1 = FA2 = FB2 = kNaN;
}

void TSClass_Math_EquationTransform::DetermineEquation(const TSClass_Table& AFirstTable,
                                                       const TSClass_Table& ASecondTable) {
  // Two temporary equations do the work and only their coefficients are kept. A table that is
  // empty or has one depth only leaves its pair NaN. FYMin and FYMax of this object are not
  // touched.
  auto first = TS_Stavix::CreateRoot<TSClass_Math_EquationLinear>();
  first->DetermineEquationFromValueTab(AFirstTable);
  auto second = TS_Stavix::CreateRoot<TSClass_Math_EquationLinear>();
  second->DetermineEquationFromValueTab(ASecondTable);
  FA1 = first->FM;
  FB1 = first->FN;
  FA2 = second->FM;
  FB2 = second->FN;
}

double TSClass_Math_EquationTransform::GetY(double AXVal) const {
  // The first line does not enter the result, yet without its coefficients there is no value
  // either.
  if (std::isnan(FA1) || std::isnan(FB1) || std::isnan(FA2) || std::isnan(FB2)) return kNaN;
  // (y2 / y1) · y1 is y2; taken directly it also holds where y1 is 0.
  return FA2 * AXVal + FB2;
}

// ----------------------------------------------------------------------------- statistic

void TSClass_DataSeqStatistic::InitProperties() {
  inherited::InitProperties();
  // The numbers link each property to its accessors in the class: 1 is the method, 2 the switch
  // per ground unit, 3 the field, 5 the tolerance. A default is set only where InitProperty
  // answers true.
  if (InitProperty<TS_PropertyByte>(1)) SetStatisticMethod(TDataSeqStatisticMethod::lin_trend);
  if (InitProperty<TS_PropertyByte>(2)) SetCombinePerGU(false);
  if (InitProperty<TS_PropertyString>(3)) SetCombineField(u"$G1GROUND.GROUNDUNIT$");
  InitStavixClass<TSClass_SignOutLine>(4, 1);
  // Percent of the span of the values; read only for lin_tolleranceBound.
  if (InitProperty<TS_PropertyInt16>(5)) SetTolerance(5);
}

void TSClass_DataSeqStatistic::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // CalculateDataSeqStatistic uses the two collections created here without testing them, so this
  // has to run before any calculation.
  FMergedValueTab = CreateDataSeqStatisticTable();
  FGUResultValueTabs = TS_Stavix::CreateRoot<TSClass_Tables>();
  FGUDepthTabs = TS_Stavix::CreateRoot<TSClass_Tables>();
  FEquation = nullptr;
  FSVMinDepth = FSVMaxDepth = kNaN;
  FEquationStrings.clear();
}

void TSClass_DataSeqStatistic::FreeRuntimeFields() {
  FMergedValueTab.reset();
  FGUResultValueTabs.reset();
  FGUDepthTabs.reset();
  FEquation = nullptr;
  FEquationStrings.clear();
  inherited::FreeRuntimeFields();
}

TSClass_SignOutLine* TSClass_DataSeqStatistic::SignOutLine() const { return GetChild<TSClass_SignOutLine>(4); }

std::vector<String>* TSClass_DataSeqStatistic::Protokoll() const {
  auto* options = static_cast<TSClass_DataSeqStatisticOptions*>(
      GetParentClass(TSClass_DataSeqStatisticOptions::StaticClassInfo()));
  // Points into the options object itself, so it must not be kept longer than that object. Callers
  // have to expect null when no options object lies above.
  return options ? &options->Protokoll() : nullptr;
}

String TSClass_DataSeqStatistic::GetLegendText() const {
  String text = GetUserClassName() + u"\r";
  // Without a computed line the text is just the name and its character 13.
  for (const String& line : FEquationStrings) text += line + u"\r\n";
  return text;
}

int SplitDataSeqTableByGroundUnit(const TSClass_Table& Source, TSClass_Tables& Target) {
  // Names compare and sort by their letters without case, umlauts, Greek and
  // Cyrillic letters included: "Über" and "über" are one ground unit,
  // as a user reads them. Every group is named by the first spelling met.
  std::map<String, String> names;
  for (int i = 0; i < Source.RecordCount(); ++i) {
    const String name = Source.GetRecord(i)->GetValue(kStatFieldGroundUnit);
    names.try_emplace(Ext_Str::UpperCaseLocale(name), name);
  }
  // Target is emptied before Source is read a second time, so Source must not be one of Target's
  // own tables.
  Target.FreeAll();
  std::map<String, TSClass_Table*> tables;
  // The map runs in the order of its upper-case keys, so two tables with the same names give their
  // groups in the same order. CalculateDataSeqStatistic relies on this when it pairs values and
  // depths by index.
  for (const auto& [key, name] : names) {
    auto* table = static_cast<TSClass_Table*>(Target.AddClassToCollection(TSClass_Table::StaticClassInfo()));
    // the layout of the source
    for (int f = 0; f < Source.FieldDefs()->Count(); ++f) {
      const TSClass_FieldDef* d = Source.FieldDefs()->Field(f);
      // Copying the definitions keeps the shape of the source, three fields for depths and five
      // for values.
      table->FieldDefs()->AddField(d->Field_Name(), d->Field_Type(), d->Field_Len(), d->Field_Dec());
    }
    tables.emplace(key, table);
  }
  // Every record joins the group of its name, also one spelt in another case
  // than the group's name: taking only the exact spelling would leave such a
  // record in no group at all, and its value would be missing from the line
  // and from the merged values.
  for (int i = 0; i < Source.RecordCount(); ++i) {
    const TSClass_Record* r = Source.GetRecord(i);
    // The lookup cannot fail: the first pass entered a key for every record by the same
    // conversion.
    CopyStatRecord(*r, *tables.at(Ext_Str::UpperCaseLocale(r->GetValue(kStatFieldGroundUnit)))->AppendRecord());
  }
  // Records with an empty ground unit form a group of their own and are counted here too.
  return int(names.size());
}

void TSClass_DataSeqStatistic::CalculateDataSeqStatistic() {
  auto* serie = static_cast<TSClass_DataSeqSerie*>(GetParentClass(TSClass_DataSeqSerie::StaticClassInfo()));
  auto* element = static_cast<TSClass_DrawDataSequence*>(GetParentClass(TSClass_DrawDataSequence::StaticClassInfo()));
  // The returns up to here and the one for a missing first table leave the results of an earlier
  // calculation in place.
  if (!serie || !element || !serie->SeriesData()) return;
  const TDataSequenceSeriesData& data = *serie->SeriesData();
  const TSClass_Table* first = data.GetParamValueTab(0);
  if (!first) return;
  // M: the values of every object of the series, by depth
  StavixPtr<TSClass_Table> merged = CreateDataSeqStatisticTable();
  AppendStatRecords(*first, *merged);
  // Starts at 1 because the table of parameter 0 was appended above. Objects without loaded data
  // are passed over.
  for (size_t k = 1; k < data.ObjectData.size(); ++k)
    if (data.ObjectData[k] && data.ObjectData[k]->LoadedData) AppendStatRecords(*data.ObjectData[k]->LoadedData, *merged);
  merged->SortByField(kStatFieldDepth, u'N');

  // From here the old results are gone: the return on unequal group counts leaves an empty table
  // and no equation texts.
  FMergedValueTab = CreateDataSeqStatisticTable();
  FEquationStrings.clear();
  if (CombinePerGU()) {
    FGUResultValueTabs->FreeAll();
    StavixPtr<TSClass_Table> depths = CreateDataSeqGroundUnitDepthTable();
    // field 2 holds the labels of the values until the ground units replace
    // them: a value outside every layer belongs to no unit
    for (int i = 0; i < merged->RecordCount(); ++i) merged->GetRecord(i)->SetValue(kStatFieldGroundUnit, String());
    // Has to come before both splits: they group by field 2, which holds the unit names only after
    // this call.
    element->AddGroundUnitData(*merged, *depths, CombineField());
    const int depthGroups = SplitDataSeqTableByGroundUnit(*depths, *FGUDepthTabs);
    const int valueGroups = SplitDataSeqTableByGroundUnit(*merged, *FGUResultValueTabs);
    // Groups are paired by index. With layers of two names but values in only one, the counts are
    // 2 and 1 and the values could meet the depths of the other unit, so no line is computed.
    if (depthGroups != valueGroups) {
      if (std::vector<String>* log = Protokoll()) log->push_back(String());
      return;
    }
    for (int i = 0; i < valueGroups; ++i) {
      TSClass_Table* values = FGUResultValueTabs->Table(i);
      TSClass_Table* range = FGUDepthTabs->Table(i);
      if (!values) continue;
      CalculateLine(*values, range);
      // CalculateLine has overwritten the values, so what is appended are the points of the line,
      // or the one record of a group too small for a line.
      AppendStatRecords(*values, *FMergedValueTab);
    }
    // The groups come one unit after another, and a unit may occur at several depths; sorting puts
    // the points of all units in order of depth.
    FMergedValueTab->SortByField(kStatFieldDepth, u'N');
  } else {
    AppendStatRecords(*merged, *FMergedValueTab);
    // If the element leaves these alone they stay NaN, and CalculateLine finds no range to draw
    // over.
    FSVMinDepth = FSVMaxDepth = kNaN;
    element->GetSVMinMaxDepth(FSVMinDepth, FSVMaxDepth);
    CalculateLine(*FMergedValueTab, nullptr);
  }
}

// V is input and output: its values determine the equation and are then replaced by the end points
// of the line. R gives the intervals of the ground unit; when it is null the line spans
// FSVMinDepth to FSVMaxDepth.
void TSClass_DataSeqStatistic::CalculateLine(TSClass_Table& V, TSClass_Table* R) {
  const TDataSeqStatisticMethod method = StatisticMethod();
  if (method == TDataSeqStatisticMethod::lin_transformation || V.RecordCount() == 0) return;
  // Has to be read before V is cleared. One record is enough, as a group holds one name.
  const String G = CombinePerGU() ? V.GetRecord(0)->GetValue(kStatFieldGroundUnit) : String();
  std::vector<String>* log = Protokoll();
  // Without a log V keeps its measured values and no equation text is added.
  if (!log) return;
  auto* serie = static_cast<TSClass_DataSeqSerie*>(GetParentClass(TSClass_DataSeqSerie::StaticClassInfo()));
  const String serieName = serie ? serie->GetUserClassName() : String();
  // The problem lines of a group whose line cannot be computed.
  auto logNotComputed = [&] {
    log->push_back(String());
    log->push_back(GetMessageFmt(4945, {Variant(serieName)}));
    if (!G.empty()) log->push_back(GetMessageFmt(4946, {Variant(G)}));
  };
  if (V.RecordCount() < 2) {
    // The count is 1 here, since an empty table returned above. The single value stays in the
    // table, marked as a break so that no line is drawn to it.
    V.GetRecord(V.RecordCount() - 1)->SetValue(kStatFieldPenState, u"1");
    logNotComputed();
    log->push_back(GetMessageFmt(4944, {Variant(DataSeqStatisticMethodName(method)), Variant(int32_t(V.RecordCount()))}));
    return;
  }
  auto equation = TS_Stavix::CreateRoot<TSClass_Math_EquationLinear>();
  FEquation = equation.get();
  // Clears FEquation on every way out. It is declared after the equation and so destroyed before
  // it: the pointer is null before the object it points to goes.
  struct TEquationReset {
    TSClass_Math_EquationElementar*& Ref;
    ~TEquationReset() { Ref = nullptr; }
  } reset{FEquation};
  if (method == TDataSeqStatisticMethod::lin_trend || method == TDataSeqStatisticMethod::lin_tolleranceBound) {
    equation->DetermineEquationFromValueTab(V);
  } else {
    // hi is set from lo within the same declaration and so starts at minus infinity; the order of
    // the two matters.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo, sum = 0;
    for (int i = 0; i < V.RecordCount(); ++i) {
      const double y = V.GetRecord(i)->GetValueReal(kStatFieldValue);
      lo = std::min(lo, y);
      hi = std::max(hi, y);
      sum += y;
    }
    equation->FYMin = lo;
    equation->FYMax = hi;
    // Slope 0 makes the equation constant, so the drawing below needs no case of its own. The
    // values 2, 4 and 9 give FN 2 as minimum, 9 as maximum and 5 as mean.
    equation->FM = 0;
    equation->FN = method == TDataSeqStatisticMethod::stm_min   ? lo
                   : method == TDataSeqStatisticMethod::stm_max ? hi
                                                                : sum / V.RecordCount();
  }
  const bool tolerant = method == TDataSeqStatisticMethod::lin_tolleranceBound;
  auto valueAt = [&](double x) { return tolerant ? equation->GetTolerantY(x, Tolerance()) : equation->GetY(x); };
  // A trend over one depth only has no slope, and a line needs the range of
  // the ground description: without either the group draws no line.
  const bool hasRange = R || (std::isfinite(FSVMinDepth) && std::isfinite(FSVMaxDepth));
  if (std::isnan(equation->GetY(0)) || !hasRange) {
    // Without this the measured values would be appended to the result as if they were a line.
    ClearStatRecords(V);
    logNotComputed();
    return;
  }
  String text;
  equation->GetEquationString(text);
  // IntToStr brings the minus of a negative number but no plus, so the plus is added here: 5 gives
  // " (+5%)", -5 gives " (-5%)" and 0 gives " (0%)".
  if (tolerant) text += String(Tolerance() <= 0 ? u" (" : u" (+") + IntToStr(Tolerance()) + u"%)";
  if (!G.empty()) text += u" [" + G + u"]";
  FEquationStrings.push_back(text);

  // The measured values are no longer needed: valueAt works from the coefficients alone.
  ClearStatRecords(V);
  // Two points suffice for a straight line. The interval 2 to 5 gives points at 2 and 5 and a
  // break at 5.0000001, which keeps it apart from the next interval.
  auto addInterval = [&](double a, double b) {
    AppendStatPoint(V, a, valueAt(a), G, false);
    AppendStatPoint(V, b, valueAt(b), G, false);
    AppendStatPoint(V, b + kStatLineBreakOffset, valueAt(b), G, true);
  };
  if (R) {
    // Field 1 is the lower end, so the intervals are drawn in the order of their lower ends.
    R->SortByField(1, u'N');
    for (int i = 0; i < R->RecordCount(); ++i) {
      const TSClass_Record* r = R->GetRecord(i);
      addInterval(r->GetValueReal(0), r->GetValueReal(1));
    }
  } else {
    addInterval(FSVMinDepth, FSVMaxDepth);
  }
}

// ----------------------------------------------------------------------------- collections

void TSClass_DataSeqStatistics::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DataSeqStatistic>();
}

void TSClass_DataSeqStatistics::SetDefaults() {
  inherited::SetDefaults();
  // Provides the one item that GetCollectionClassInfo declares as the minimum; a list that already
  // has items is left as it is.
  if (Count() == 0) AddClassToCollection(TSClass_DataSeqStatistic::StaticClassInfo());
  SetSortIDsByOrder();
}

void TSClass_DataSeqStatistics::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons};
  options.CollectionClass = &TSClass_DataSeqStatistic::StaticClassInfo();
  options.MinItemCount = 1;
  options.HintRes = 203;
}

TSClass_DataSeqStatistic* TSClass_DataSeqStatistics::Statistic(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_DataSeqStatistic>() : nullptr;
}

TSClass_DataSeqStatistic* TSClass_DataSeqStatistics::AddStatistic() {
  // The cast relies on the class info passed here being that of the same class.
  return static_cast<TSClass_DataSeqStatistic*>(AddClassToCollection(TSClass_DataSeqStatistic::StaticClassInfo()));
}

void TSClass_DataSeqStatisticOptions::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_DataSeqStatistics>(1, 1);
}

void TSClass_DataSeqStatisticOptions::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // CalculateDataSeqStatistic only appends to this log, so statistics below the same options
  // object write into it one after another.
  FProtokoll.clear();
}

void TSClass_DataSeqStatisticOptions::FreeRuntimeFields() {
  FProtokoll.clear();
  inherited::FreeRuntimeFields();
}

String TSClass_DataSeqStatisticOptions::GetUserClassName() const { return GetMessage(1469); }

}  // namespace stavix
