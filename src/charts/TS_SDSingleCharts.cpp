/*
 * Turns the formulas of a parameter list into the sectors of a pie or the bars of a bar chart, and
 * defines the chart and user symbol classes around it. Values come from one record or from
 * statistics over a table; CalculateAngles then shares out 360 degrees among them.
 * AttachResultsToRecord stores the angles by parameter position, and the RecalcCoordinates methods
 * read them back by the same position to set the drawing points. The list must therefore keep its
 * order between storing and drawing.
 */
#include "charts/TS_SDSingleCharts.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>

#include "charts/TS_SDChartParams.h"
#include "charts/TS_SDChartTemplate.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_ColorPalette.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_SignOutLine.h"
#include "measurements/TS_MacroParser.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SingleChartParam, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SingleChartParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDSingleCharts, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UserSymbol, TS_Stavix)

namespace {

constexpr double kSingleChartFullCircle = 360.0;
constexpr double kSingleChartDegToRad = 3.14159265358979323846 / 180.0;

// A formula's macro reference and the statistic call after its "@".
bool SingleChartStatisticRef(const String& formula, String& field, String& call, String& arguments) {
  String leading, condition, suffix, trailing;
  bool percent = false;
  // The field name can be filled in although the result is false, because a reference may parse
  // and only lack the call. Callers must not rely on it after a false result.
  if (!Ext_Str::ParseMacroReference(Ext_Str::Trim(formula), field, leading, percent, condition, suffix, trailing))
    return false;
  return Ext_Str::SplitFunctionCall(Ext_Str::Trim(suffix), call, arguments);
}

}  // namespace

// ----------------------------------------------------------------------------- parameter

void TSClass_SingleChartParam::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  // A new parameter is filled like a symbol: main sign 1, transparent colours.
  if (InitStavixClass<TSClass_SignOutLine>(3)) SignOutLine()->PrepareSymbolSignOutLine();
}

// The first non-empty of title and formula names the parameter, with a general message as the last
// resort.
String TSClass_SingleChartParam::GetUserClassName() const {
  if (!Title().empty()) return Title();
  if (!Formula().empty()) return Formula();
  return GetMessage(3050);
}

TSClass_SignOutLine* TSClass_SingleChartParam::SignOutLine() const { return GetChild<TSClass_SignOutLine>(3); }

// Called on the new item by every add to the collection (the collection's
// own user-add hook only runs for descendants of an item added whole).
void TSClass_SingleChartParam::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  auto* params = ParentStavix ? ParentStavix->As<TSClass_SingleChartParams>() : nullptr;
  // The colour depends on the position in the list, so the item must already be in it. The first
  // item, at position 0, gets palette entry 9.
  if (params) params->AssignPaletteColor(params->IndexOf(this), StandardColorPalette());
}

void TSClass_SingleChartParam::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  TreeViewUI_AddChildClass(SignOutLine());
}

// ----------------------------------------------------------------------------- parameter list

void TSClass_SingleChartParams::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SingleChartParam>();
}

String TSClass_SingleChartParams::GetUserClassName() const { return GetMessage(3700); }

void TSClass_SingleChartParams::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SingleChartParam::StaticClassInfo();
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons};
  options.HintRes = 3256;
  // An empty list is allowed, so the calculations below have to cope with a count of 0.
  options.MinItemCount = 0;
}


// Gives null for a position outside the list and for an item of another class, so loops can skip
// such entries.
TSClass_SingleChartParam* TSClass_SingleChartParams::Param(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_SingleChartParam>() : nullptr;
}

// The add itself triggers AfterAddCollectionItem, so the item has its colour before the formula is
// set.
TSClass_SingleChartParam* TSClass_SingleChartParams::AddParam(const String& formula) {
  auto* p = static_cast<TSClass_SingleChartParam*>(AddClassToCollection(TSClass_SingleChartParam::StaticClassInfo()));
  p->SetFormula(formula);
  return p;
}

int TSClass_SingleChartParams::PaletteIndexOfPosition(int p) {
  static constexpr int kOrder[] = {9, 10, 11, 12, 13, 14, 8, 7, 6, 5, 4, 3, 2, 1};
  constexpr int n = int(std::size(kOrder));
  // Positions past the end wrap round: 14 gives entry 9 again. Adding n before the second
  // remainder keeps negative positions in range, as -1 % 14 is -1 in C++; it ends at index 13,
  // entry 1.
  return kOrder[((p % n) + n) % n];
}

void TSClass_SingleChartParams::AssignPaletteColor(int p, const TSClass_ColorPalette& palette) {
  const int index = PaletteIndexOfPosition(p);
  TSClass_SingleChartParam* param = Param(p);
  // A position outside the list still maps to a valid palette index, so it is the parameter test
  // that stops it. A palette without that entry leaves the colour as it was.
  if (!param || !palette.Entry(index)) return;
  TSClass_SignOutLine* outline = param->SignOutLine();
  TSClass_GraphicSign* sign = outline ? outline->Sign() : nullptr;
  if (TSClass_SignColors* colors = sign ? sign->Colors() : nullptr) colors->SetSignColor(palette.GetColor(index));
}

// Sets PercentValue and Angle from Value, with angles in whole degrees. Seven equal values give
// 51.43 degrees each, rounded to 51, in total 357; the missing 3 degrees go to the last three
// items, which end at 52.
void TSClass_SingleChartParams::CalculateAngles() {
  const int n = Count();
  if (n == 0) return;
  // Only finite values above 0 take a share.
  auto counts = [](const TSClass_SingleChartParam* p) { return p && p->Value > 0 && std::isfinite(p->Value); };
  double total = 0;
  for (int i = 0; i < n; ++i)
    if (const TSClass_SingleChartParam* p = Param(i); counts(p)) total += p->Value;
  std::vector<int> positive;
  for (int i = 0; i < n; ++i) {
    TSClass_SingleChartParam* p = Param(i);
    if (!p) continue;
    // Finite values can still add up to infinity. In that case, as for a value that does not
    // count, percentage and angle are set to 0, so no old result remains.
    if (!counts(p) || !(total > 0) || !std::isfinite(total)) {
      p->PercentValue = 0;
      p->Angle = 0;
      continue;
    }
    p->PercentValue = p->Value * 100.0 / total;
    p->Angle = RoundHalfEvenReal(p->PercentValue * kSingleChartFullCircle / 100.0);
    positive.push_back(i);
  }
  // The rounding remainder goes one degree per item to the largest sectors
  // (of equal ones the later first), so the sectors close the circle.
  if (positive.empty()) return;
  double sum = 0;
  for (int i : positive) sum += Param(i)->Angle;
  // The angles are whole numbers, so the difference is whole too and the cast loses nothing.
  int diff = int(kSingleChartFullCircle - sum);
  // Sorting has to be finished before the angles are corrected, because the comparison reads them.
  // The position as second key makes the order definite for equal angles.
  std::stable_sort(positive.begin(), positive.end(), [this](int a, int b) {
    const double aa = Param(a)->Angle, ab = Param(b)->Angle;
    return aa != ab ? aa > ab : a > b;
  });
  // Starts again at the largest sector when the remainder exceeds the number of sectors, and ends
  // once diff is 0.
  for (size_t k = 0; diff != 0; k = (k + 1) % positive.size()) {
    TSClass_SingleChartParam* p = Param(positive[k]);
    if (diff > 0) {
      p->Angle += 1;
      --diff;
    } else if (p->Angle > 0) {
      // Eleven equal values round up from 32.73 to 33, in total 363, so the last three lose a
      // degree. Sectors already at 0 are passed over, which keeps angles from going negative.
      p->Angle -= 1;
      ++diff;
    }
  }
}

void TSClass_SingleChartParams::SetValuesFromRecord(const TSClass_Record& ADS, const TSClass_FieldDefs& AFieldDefs) {
  // The formula calculation only reads the record it is given.
  auto& record = const_cast<TSClass_Record&>(ADS);
  for (int i = 0; i < Count(); ++i) {
    TSClass_SingleChartParam* p = Param(i);
    if (!p) continue;
    bool ok = false;
    // The try block sits inside the loop, so one failing formula does not stop the others. The
    // angles are worked out only after the last value is known, since each share depends on the
    // total.
    try {
      p->Value = MacroParserCalculateFormula(p->Formula(), record, AFieldDefs, 0, ok);
    } catch (const EStavixError&) {
      p->Value = 0;  // a formula that cannot be evaluated counts as 0
    }
  }
  CalculateAngles();
}

// Field i of the record receives the angle of parameter i, the layout that both RecalcCoordinates
// methods expect. Percentages and raw values are not stored.
void TSClass_SingleChartParams::AttachResultsToRecord(TSClass_Record& ARecord) {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SingleChartParam* p = Param(i)) ARecord.SetValueReal(i, p->Angle, 4);
}

bool TSClass_SingleChartParams::PrepareStatisticTable(TSClass_Table& InTable, TSClass_Table& OutTable) {
  String firstCall, firstArguments;
  // Results are collected here first, so that the early return below leaves the parameters and
  // OutTable unchanged.
  std::vector<double> values(size_t(Count()), 0.0);
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SingleChartParam* p = Param(i);
    String field, call, arguments;
    const bool hasCall = p && SingleChartStatisticRef(p->Formula(), field, call, arguments);
    if (i == 0) {
      // The first formula must name a statistic, since later ones may borrow it; without it the
      // table is not prepared.
      if (!hasCall) return false;
      firstCall = call;
    } else if (!hasCall) {
      // A later formula without a call takes the statistic of the first.
      String leading, condition, suffix, trailing;
      bool percent = false;
      // Clears what the failed attempt may have left, then parses once more for the field name
      // alone. The arguments of the first call are not taken over.
      field.clear();
      if (p) Ext_Str::ParseMacroReference(Ext_Str::Trim(p->Formula()), field, leading, percent, condition, suffix,
                                          trailing);
      call = firstCall;
      arguments.clear();
    }
    const int index = field.empty() ? -1 : InTable.FieldDefs()->FindFieldIndex(field);
    const TSClass_FieldDef* def = index >= 0 ? InTable.FieldDefs()->Field(index) : nullptr;
    // An empty or unknown field keeps the preset 0, so the parameter gets no share but still holds
    // its position.
    if (!def) continue;
    bool ok = false;
    const double v =
        Ext_Str::TextToFloatCheck(InTable.CalculateStatisticMacro(*def, index, call, arguments, nullptr), ok);
    // The statistic arrives as text; a result that is not a number counts as 0.
    values[size_t(i)] = ok ? v : 0.0;
  }
  for (int i = 0; i < Count(); ++i) Param(i)->Value = values[size_t(i)];
  CalculateAngles();
  // Each successful call appends one record, which holds the angles of the whole list.
  AttachResultsToRecord(*OutTable.AppendRecord());
  return true;
}

// Sets the start and end point of each sector on the circle. It starts at (midx, midy - r) and
// turns towards smaller x: with centre (100, 100), radius 50 and angles 90 and 270, the first
// sector runs from (100, 50) to (50, 100) and the second back to (100, 50).
void TSClass_SingleChartParams::RecalcCoordinatesPie(const TSClass_Record& ARecord, int32_t midx, int32_t midy,
                                                     int32_t r) {
  double a = 0;
  int32_t x = midx, y = midy - r;
  for (int i = 0; i < Count(); ++i) {
    TSClass_SingleChartParam* p = Param(i);
    if (!p) continue;
    p->Angle = ARecord.GetValueReal(i);
    p->xp1 = x;
    p->yp1 = y;
    // Rounding keeps the running angle in whole degrees. A full 360 becomes 0, so the last sector
    // ends on the very point where the first began.
    a = std::fmod(RoundHalfEvenReal(a + p->Angle), kSingleChartFullCircle);
    p->xp2 = RoundHalfEven(midx - std::sin(a * kSingleChartDegToRad) * r);
    p->yp2 = RoundHalfEven(midy - std::cos(a * kSingleChartDegToRad) * r);
    // The next sector starts from the rounded end point, so neighbours share a point without a
    // gap.
    x = p->xp2;
    y = p->yp2;
  }
}

// Places bars side by side from x, scaled so that the largest angle reaches the full height dy.
// With y = 200, dy = 80 and angles 90 and 180, yp2 becomes 160 and 120.
bool TSClass_SingleChartParams::RecalcCoordinatesBar(const TSClass_Record& ARecord, int32_t x, int32_t y, int32_t dx,
                                                     int32_t dy) {
  const int n = Count();
  double max = 0;
  for (int i = 0; i < n; ++i) {
    if (TSClass_SingleChartParam* p = Param(i)) {
      p->Angle = ARecord.GetValueReal(i);
      max = std::max(max, p->Angle);
    }
  }
  // Without an angle above 0 the heights have no scale: no bars.
  const bool hasBars = n > 0 && max > 0 && std::isfinite(max);
  int32_t left = x;
  for (int i = 0; i < n; ++i) {
    TSClass_SingleChartParam* p = Param(i);
    if (!p) continue;
    p->xp1 = left;
    p->yp1 = y;
    // This is an integer division: a width of 100 for three bars gives 33 each and leaves one unit
    // unused at the right.
    p->xp2 = p->xp1 + dx / n;
    // Without a scale the bar gets no height, but its points are still set, so no old coordinates
    // remain when the result is false.
    p->yp2 = hasBars ? RoundHalfEven(y - dy * p->Angle / max) : y;
    left = p->xp2;
  }
  return hasBars;
}

// Adds to the caller's list without clearing it, and skips codes already there, so it can gather
// from several sources.
void TSClass_SingleChartParams::GetUsedDatTypes(Ext_Str::StringList& AList) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SingleChartParam* p = Param(i);
    if (!p) continue;
    Ext_Str::StringList codes;
    Ext_Str::ExtractDataTypeCodes(p->Formula(), codes);
    for (const String& code : codes)
      if (std::find(AList.begin(), AList.end(), code) == AList.end()) AList.push_back(code);
  }
}

// ----------------------------------------------------------------------------- single charts

TSClass_SDSingleCharts::~TSClass_SDSingleCharts() = default;

void TSClass_SDSingleCharts::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SDChartDataSource>(1, 1);
  InitStavixClass<TSClass_SingleChartParams>(2, 2);
  if (InitProperty<TS_PropertyByte>(3)) SetChartType(TSDChartType::sdpie);
  InitStavixClass<TSClass_SDChartTemplateSingleCharts>(4);
}

void TSClass_SDSingleCharts::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // The result table is a root object held by this field and not a numbered child, so it is
  // created with the runtime fields.
  FResultTable = TS_Stavix::CreateRoot<TSClass_Table>();
}

void TSClass_SDSingleCharts::FreeRuntimeFields() {
  // Released before the base class cleans up, the reverse of the order in which it was created.
  FResultTable.reset();
  inherited::FreeRuntimeFields();
}

String TSClass_SDSingleCharts::GetUserClassName() const { return GetMessage(5753); }

TSClass_SDChartDataSource* TSClass_SDSingleCharts::SDChartDataSource() const {
  return GetChild<TSClass_SDChartDataSource>(1);
}

TSClass_SDChartTemplateSingleCharts* TSClass_SDSingleCharts::ChartTemplateSingleCharts() const {
  return GetChild<TSClass_SDChartTemplateSingleCharts>(4);
}

void TSClass_SDSingleCharts::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  TreeViewUI_AddChildClass(SDChartDataSource());
  TreeViewUI_AddChildClass(SingleChartParams());
  // Only a pie has the frame, so its node is left out for other chart types although the child
  // exists in slot 4.
  if (ChartType() == TSDChartType::sdpie) TreeViewUI_AddChildClass(ChartTemplateSingleCharts());
}

// ----------------------------------------------------------------------------- user symbol

void TSClass_UserSymbol::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // The four numbers in slots 2 to 5 start at 0.5, each only if its Init call reports success.
  for (uint8_t ident = 2; ident <= 5; ++ident)
    if (InitProperty<TS_PropertyReal>(ident)) SetPVReal(ident, 0.5);
  InitStavixClass<TSClass_GraphicSymbol>(6);
  InitProperty<TS_PropertyByte>(7);
  InitProperty<TS_PropertyByte>(8);
}

String TSClass_UserSymbol::GetUserClassName() const {
  const String name = Name();
  return name.empty() ? GetMessage(1061) : name;
}

TSClass_GraphicSymbol* TSClass_UserSymbol::Symbol() const { return GetChild<TSClass_GraphicSymbol>(6); }

void TSClass_UserSymbol::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  // The symbol gets no node of its own; its definitions and its outline appear directly below this
  // item.
  if (const TSClass_GraphicSymbol* symbol = Symbol()) {
    TreeViewUI_AddChildClass(symbol->SymbolDefs());
    TreeViewUI_AddChildClass(symbol->SignOutLine());
  }
}

void AddSDSingleChartsClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The classes that the items here are built from are added along with them. The pie frame used
    // in slot 4 is not among these: AddSDChartTemplateClasses adds it.
    AddSignOutLineClasses();
    AddGraphicSymbolClasses();
    AddColorPaletteClasses();
    AddImplementedClass(TSClass_SingleChartParam::StaticClassInfo());
    AddImplementedClass(TSClass_SingleChartParams::StaticClassInfo());
    AddImplementedClass(TSClass_SDSingleCharts::StaticClassInfo());
    AddImplementedClass(TSClass_UserSymbol::StaticClassInfo());
  });
}

}  // namespace stavix
