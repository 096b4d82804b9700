/*
 * Builds the property trees of the triangle, XY, grain-size and Schoeller charts and of the point
 * label, and answers which data their formulas need. A chart creates its parameters or axes in
 * numbered slots, and the identity number of a child tells it later which edge or axis it is.
 * Queries run down from chart to axis to parameter and end at the formula text, where a missing
 * child counts as an empty formula. In the Schoeller chart control also runs upward: adding or
 * deleting a parameter makes the chart set its X axis categories again.
 */
#include "charts/TS_SDChartAxes.h"

#include <algorithm>
#include <mutex>

#include "charts/TS_GrainConfCurveAreas.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_ValueAxis.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/StavixStream.h"
#include "core/TS_Property.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_GraphicElementar.h"

namespace stavix {

// The same nine classes are listed again in AddSDChartAxesClasses; a new class needs an entry in
// both places.
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartParameter, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartTriangle, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartAxis, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartXY, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartGrain, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SchoellerChartParam, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SchoellerChartParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartSchoeller, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartPointLabel, TS_Stavix)

namespace {

// The colour of a new grain-size chart's curve-area band (red 207, green and blue 255).
constexpr uint32_t kGrainCurveAreaColor = 16777167;
// The circle chart, whose radial parameter is a chart parameter too.
constexpr uint16_t kSDChartCircleClassId = 1152;

// Compared with macro names, which come without the leading $; searches in the raw formula text
// use "$>DS:" instead.
const String kDataSequenceMarker = u">DS:";

bool ChartFormulaEmptyOf(const TSClass_SDChartParameter* p) { return !p || ChartFormulaEmpty(p->Formula()); }

String ChartFormulaOf(const TSClass_SDChartParameter* p) { return p ? p->Formula() : String(); }

}  // namespace

// Callers pass one list through several formulas in turn, so they rely on the extraction adding to
// the list rather than replacing it.
void AddFormulaDataTypeCodes(const String& Formula, std::vector<String>& List) { Ext_Str::ExtractDataTypeCodes(Formula, List); }

// A formula is empty when every character lies below code 33, that is, blanks, tabs, line breaks
// and other control characters. " \t" is empty, " a" is not, and a no-break space (160) counts as
// content.
bool ChartFormulaEmpty(const String& Formula) {
  for (char16_t c : Formula)
    if (c >= 33) return false;
  return true;
}

// ----------------------------------------------------------------------------- parameter

void TSClass_SDChartParameter::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  // The default is written only when InitProperty returns true; the other slots get no value here.
  if (InitProperty<TS_PropertyByte>(3)) SetDrawLeftBottom(true);
  InitProperty<TS_PropertyByte>(4);
  InitProperty<TS_PropertyByte>(5);
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyString>(7);
  InitProperty<TS_PropertyWord16>(8);
}

TS_Stavix* TSClass_SDChartParameter::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }
// Inside a triangle the name depends on which edge this is. The message numbers do not follow the
// edge order: 2 takes 7749 and 3 takes 7748. A title is appended in brackets in either case.
String TSClass_SDChartParameter::GetUserClassName() const {
  String name;
  if (ParentStavix && ParentStavix->Is<TSClass_SDChartTriangle>()) {
    switch (FIdent) {
      case 1: name = GetMessage(7747); break;
      case 2: name = GetMessage(7749); break;
      case 3: name = GetMessage(7748); break;
      default: name = GetMessage(3050); break;
    }
  } else {
    name = GetMessage(3050);
  }
  if (!Title().empty()) name += u"  (" + Title() + u")";
  return name;
}

// Adds to the list without clearing it, so that a chart can collect over several parameters. The
// category label contributes only while records build the X categories.
void TSClass_SDChartParameter::GetUsedDatTypes(std::vector<String>& List) const {
  AddFormulaDataTypeCodes(Formula(), List);
  if (RecordsBuildXCategories()) AddFormulaDataTypeCodes(CategoriesLabel(), List);
}

// Collects the names behind the marker, so a macro ">DS:abc" yields "abc". Names already in the
// list are skipped, also those from an earlier call, and the order of first appearance is kept.
// The comparison is exact, including case.
void TSClass_SDChartParameter::GetDataSequenceNames(std::vector<String>& List) const {
  std::vector<String> macros;
  Ext_Str::CollectMacroNames(Formula(), macros, nullptr, true, false, false);
  for (const String& m : macros) {
    // A macro shorter than the marker compares unequal and is skipped, so the substr below never
    // starts past the end.
    if (m.compare(0, kDataSequenceMarker.size(), kDataSequenceMarker) != 0) continue;
    const String name = m.substr(kDataSequenceMarker.size());
    if (std::find(List.begin(), List.end(), name) == List.end()) List.push_back(name);
  }
}

// 1 for the X axis, 2 for the Y axis, and 0 outside an XY or grain-size chart or without an axis
// above. The numbers are those the two charts give their axes in InitProperties and must stay in
// step with them.
int TSClass_SDChartParameter::AxisIdent() const {
  if (!HasAsParent(TSClass_SDChartXY::StaticClassInfo()) && !HasAsParent(TSClass_SDChartGrain::StaticClassInfo()))
    return 0;
  const TS_Stavix* axis = GetParentClass(TSClass_SDChartAxis::StaticClassInfo());
  return axis ? axis->FIdent : 0;
}

bool TSClass_SDChartParameter::IsXAxis() const { return AxisIdent() == 1; }
bool TSClass_SDChartParameter::IsYAxis() const { return AxisIdent() == 2; }
// IsXAxis is also true in a grain-size chart; this test leaves that chart out, since only an XY
// chart may take its categories from records.
bool TSClass_SDChartParameter::IsXYChartXAxis() const {
  return HasAsParent(TSClass_SDChartXY::StaticClassInfo()) && IsXAxis();
}
// Tested by class id, which needs no circle chart type here.
bool TSClass_SDChartParameter::IsCircle() const { return HasAsParent(kSDChartCircleClassId); }

// ----------------------------------------------------------------------------- triangle

void TSClass_SDChartTriangle::InitProperties() {
  inherited::InitProperties();
  // The second number of each call is the identity that GetUserClassName of the parameter switches
  // on to name the edge.
  InitStavixClass<TSClass_SDChartParameter>(1, 1);
  InitStavixClass<TSClass_SDChartParameter>(2, 2);
  InitStavixClass<TSClass_SDChartParameter>(3, 3);
}

String TSClass_SDChartTriangle::GetUserClassName() const { return GetMessage(6643); }

// One missing or blank edge is enough to make the triangle undefined.
bool TSClass_SDChartTriangle::EdgesDefined() const {
  return !ChartFormulaEmptyOf(LeftEdge()) && !ChartFormulaEmptyOf(UpperEdge()) && !ChartFormulaEmptyOf(RightEdge());
}

// Clears the list first, unlike the parameter's method of the same name, so earlier contents are
// lost.
void TSClass_SDChartTriangle::GetUsedDatTypes(std::vector<String>& List) const {
  List.clear();
  for (const TSClass_SDChartParameter* p : {LeftEdge(), RightEdge(), UpperEdge()})
    if (p) p->GetUsedDatTypes(List);
}

// ----------------------------------------------------------------------------- axis

void TSClass_SDChartAxis::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SDChartParameter>(1);
  // Runs while the axis itself is being created, so a chart that sets its own ranges afterwards
  // overrides what is prepared here.
  if (InitStavixClass<TSClass_ValueAxisParams>(2, 1)) AxisParams()->PrepareForCharts();
}

String TSClass_SDChartAxis::GetUserClassName() const { return GetMessage(FIdent == 1 ? 1279 : 1275); }

TSClass_ValueAxisParams* TSClass_SDChartAxis::AxisParams() const { return GetChild<TSClass_ValueAxisParams>(2); }

// The axis settings are hidden in one case only: the X axis of an XY chart whose categories come
// from records. Without a parameter they are shown.
bool TSClass_SDChartAxis::ShowsAxisParamsInEditor() const {
  const TSClass_SDChartParameter* p = ChartParameter();
  return !(p && p->IsXYChartXAxis() && p->RecordsBuildXCategories());
}

void TSClass_SDChartAxis::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  if (ShowsAxisParamsInEditor()) TreeViewUI_AddChildClass(AxisParams());
}

// ----------------------------------------------------------------------------- XY chart

void TSClass_SDChartXY::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SDChartAxis>(1, 1);
  InitStavixClass<TSClass_SDChartAxis>(2, 2);
}

String TSClass_SDChartXY::GetUserClassName() const { return GetMessage(7548); }

namespace {
const TSClass_SDChartParameter* AxisParameter(const TSClass_SDChartAxis* axis) {
  return axis ? axis->ChartParameter() : nullptr;
}
}  // namespace

// When records build the X categories, the X formula may stay blank and the Y formula alone
// decides. Otherwise both are needed.
bool TSClass_SDChartXY::AxisDefined() const {
  const TSClass_SDChartParameter* x = AxisParameter(XAxis());
  const TSClass_SDChartParameter* y = AxisParameter(YAxis());
  if (x && x->RecordsBuildXCategories()) return !ChartFormulaEmptyOf(y);
  return !ChartFormulaEmptyOf(x) && !ChartFormulaEmptyOf(y);
}

// True only if both axes refer to a data sequence; the marker may stand anywhere in the formula.
// One axis with it and one without gives false.
bool TSClass_SDChartXY::UseDataSequenceData() const {
  return ChartFormulaOf(AxisParameter(XAxis())).find(u"$>DS:") != String::npos &&
         ChartFormulaOf(AxisParameter(YAxis())).find(u"$>DS:") != String::npos;
}

// Same rule as for data sequences: both formulas must hold the marker.
bool TSClass_SDChartXY::UseDynamicMeasurementData() const {
  return ChartFormulaOf(AxisParameter(XAxis())).find(u"$>DYM:") != String::npos &&
         ChartFormulaOf(AxisParameter(YAxis())).find(u"$>DYM:") != String::npos;
}

// Does not clear the list, in contrast to GetUsedDatTypes below. A sequence used by both axes
// appears once, because the parameter skips known names.
void TSClass_SDChartXY::GetDataSequenceNames(std::vector<String>& List) const {
  if (const TSClass_SDChartParameter* x = AxisParameter(XAxis())) x->GetDataSequenceNames(List);
  if (const TSClass_SDChartParameter* y = AxisParameter(YAxis())) y->GetDataSequenceNames(List);
}

void TSClass_SDChartXY::GetUsedDatTypes(std::vector<String>& List) const {
  List.clear();
  if (const TSClass_SDChartParameter* x = AxisParameter(XAxis())) x->GetUsedDatTypes(List);
  if (const TSClass_SDChartParameter* y = AxisParameter(YAxis())) y->GetUsedDatTypes(List);
}

// ----------------------------------------------------------------------------- grain-size chart

void TSClass_SDChartGrain::InitProperties() {
  inherited::InitProperties();
  if (InitStavixClass<TSClass_SDChartAxis>(1, 1)) {
    // Not checked for null: the new axis has already created its settings in its own
    // InitProperties.
    TSClass_ValueAxisParams* x = XAxis()->AxisParams();
    x->SetCutDec(true);
    x->SetUserRange(true);
    x->SetLogScale(true);
    // The range spans five decades. With a log scale the lower bound has to stay above zero.
    x->SetUserVon(0.001);
    x->SetUserBis(100);
    x->SetAnzahlHaupt(5);
    x->SetAnzahlTeil(9);
    x->SetDecimals(4);
  }
  if (InitStavixClass<TSClass_SDChartAxis>(2, 2)) {
    TSClass_ValueAxisParams* y = YAxis()->AxisParams();
    y->SetCutDec(true);
    y->SetUserRange(true);
    y->SetUserVon(0);
    y->SetUserBis(100);
    y->SetAnzahlHaupt(10);
    y->SetAnzahlTeil(0);
  }
  if (InitStavixClass<TSClass_SignOutLine>(3, 3)) {
    SignOutLine()->SetSolidSingleColor(kGrainCurveAreaColor);
    SignOutLine()->PrepareSymbolSignOutLine();
  }
  InitProperty<TS_PropertyByte>(4);
  InitStavixClass<TSClass_GrainConfCurveAreas>(5, 0);
  if (InitProperty<TS_PropertyByte>(6)) SetDrawSum(true);
}

String TSClass_SDChartGrain::GetUserClassName() const { return GetMessage(5394); }

TSClass_SignOutLine* TSClass_SDChartGrain::SignOutLine() const { return GetChild<TSClass_SignOutLine>(3); }
TSClass_GrainConfCurveAreas* TSClass_SDChartGrain::CurveArea() const {
  return GetChild<TSClass_GrainConfCurveAreas>(5);
}

// Both formulas are required here; the exception for categories built from records in the XY chart
// does not apply.
bool TSClass_SDChartGrain::AxisDefined() const {
  return !ChartFormulaEmptyOf(AxisParameter(XAxis())) && !ChartFormulaEmptyOf(AxisParameter(YAxis()));
}

void TSClass_SDChartGrain::GetUsedDatTypes(std::vector<String>& List) const {
  List.clear();
  if (const TSClass_SDChartParameter* x = AxisParameter(XAxis())) x->GetUsedDatTypes(List);
  if (const TSClass_SDChartParameter* y = AxisParameter(YAxis())) y->GetUsedDatTypes(List);
}

// ----------------------------------------------------------------------------- Schoeller chart

void TSClass_SchoellerChartParam::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}

void TSClass_SchoellerChartParam::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Holds a calculated value only for the session; SetParamRuntimeValue fills it.
  RuntimeValue = 0;
}

TS_Stavix* TSClass_SchoellerChartParam::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }
// The title wins, then the formula, then the general name, so an untitled parameter can still be
// told apart in the editor.
String TSClass_SchoellerChartParam::GetUserClassName() const {
  if (!Title().empty()) return Title();
  if (!Formula().empty()) return Formula();
  return GetMessage(3050);
}

void TSClass_SchoellerChartParam::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  ChangeXAxis();
}

// Each parameter takes a place on the X axis, so a change in their number must reach the chart.
// Outside a Schoeller chart nothing happens.
void TSClass_SchoellerChartParam::ChangeXAxis() {
  if (TS_Stavix* chart = GetParentClass(TSClass_SDChartSchoeller::StaticClassInfo()))
    static_cast<TSClass_SDChartSchoeller*>(chart)->SetXAxis();
}

void TSClass_SchoellerChartParams::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SchoellerChartParam>();
}

String TSClass_SchoellerChartParams::GetUserClassName() const { return GetMessage(3700); }

void TSClass_SchoellerChartParams::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SchoellerChartParam::StaticClassInfo();
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons};
  options.HintRes = 3256;
  // The collection may become empty; SetXAxis then passes a count of 0.
  options.MinItemCount = 0;
}

// The counterpart of AfterAddCollectionItem: the item's own hook covers adding, the collection
// covers deletion by the user.
void TSClass_SchoellerChartParams::AfterUserDeleteCollectionItem() {
  inherited::AfterUserDeleteCollectionItem();
  if (TS_Stavix* chart = GetParentClass(TSClass_SDChartSchoeller::StaticClassInfo()))
    static_cast<TSClass_SDChartSchoeller*>(chart)->SetXAxis();
}

// Gives null for an index out of range or an item of another class; the chart's access by index
// relies on this.
TSClass_SchoellerChartParam* TSClass_SchoellerChartParams::Param(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_SchoellerChartParam>() : nullptr;
}

TSClass_SchoellerChartParam* TSClass_SchoellerChartParams::AddParam(const String& Formula, const String& Title) {
  auto* p = static_cast<TSClass_SchoellerChartParam*>(
      AddClassToCollection(TSClass_SchoellerChartParam::StaticClassInfo()));
  p->SetFormula(Formula);
  p->SetTitle(Title);
  // Called after formula and title are set, so the hook meets a complete parameter; it leads to
  // SetXAxis with the new count.
  p->AfterAddCollectionItem();
  return p;
}

// Adds to the list without clearing it.
void TSClass_SchoellerChartParams::GetUsedDatTypes(std::vector<String>& AList) const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SchoellerChartParam* p = Param(i)) AddFormulaDataTypeCodes(p->Formula(), AList);
}

void TSClass_SDChartSchoeller::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SchoellerChartParams>(1, 1);
  if (InitStavixClass<TSClass_ValueAxisParams>(2)) {
    TSClass_ValueAxisParams* x = ValueAxisParamsX();
    // These settings hang directly under the chart, not under a TSClass_SDChartAxis, which would
    // have prepared them itself. The call comes first so that the values below have the last word.
    x->PrepareForCharts();
    x->SetCutDec(true);
    x->SetUserRange(true);
    x->SetLogScale(false);
    x->SetUserVon(0);
    x->SetUserBis(1);
    x->SetAnzahlHaupt(0);
    x->SetAnzahlTeil(0);
    x->SetDecimals(1);
  }
  if (InitStavixClass<TSClass_ValueAxisParams>(3, 2)) {
    TSClass_ValueAxisParams* y = ValueAxisParamsY();
    y->PrepareForCharts();
    y->SetCutDec(true);
    y->SetUserRange(true);
    y->SetLogScale(true);
    // Above zero because the scale is logarithmic; 0.1 to 100 covers three decades.
    y->SetUserVon(0.1);
    y->SetUserBis(100);
    y->SetAnzahlHaupt(2);
    y->SetAnzahlTeil(8);
    y->SetDecimals(1);
  }
  if (InitProperty<TS_PropertyByte>(4)) SetStartOnAxis(true);
  if (InitProperty<TS_PropertyByte>(5)) SetEndOnAxis(true);
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyString>(7);
}

void TSClass_SDChartSchoeller::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FProtokoll.clear();
}

String TSClass_SDChartSchoeller::GetUserClassName() const { return GetMessage(5610); }

TSClass_ValueAxisParams* TSClass_SDChartSchoeller::ValueAxisParamsX() const {
  return GetChild<TSClass_ValueAxisParams>(2);
}
TSClass_ValueAxisParams* TSClass_SDChartSchoeller::ValueAxisParamsY() const {
  return GetChild<TSClass_ValueAxisParams>(3);
}

// Passes the number of parameters and whether the first and last of them lie on the edges of the
// axis. AfterAddCollectionItem and AfterUserDeleteCollectionItem end here.
void TSClass_SDChartSchoeller::SetXAxis() {
  if (TSClass_ValueAxisParams* x = ValueAxisParamsX()) x->SetAxisCategories(ParamCount(), StartOnAxis(), EndOnAxis());
}

// Rebuilds the X labels from the parameter titles, with a blank label at each end that is not on
// the axis. With three parameters and both ends off, the blanks take positions 0 and 4 and the
// titles 1, 2 and 3; with both ends on, the titles take 0, 1 and 2.
void TSClass_SDChartSchoeller::PrepareCategoriesLabels() {
  TSClass_ValueAxisParams* x = ValueAxisParamsX();
  if (!x) return;
  // Created on first use, then emptied and filled again on later calls.
  if (!x->CategorieLabels) x->CategorieLabels = std::make_unique<TCategorieLabels>();
  TCategorieLabels& labels = *x->CategorieLabels;
  labels.Clear();
  // Position of the next label in category steps; NormiereEinzelWert converts it to the axis.
  int c = 0;
  if (!StartOnAxis()) {
    labels.AddLabel(0, String());
    c = 1;
  }
  const TSClass_SchoellerChartParams* params = SchoellerChartParams();
  for (int i = 0; params && i < params->Count(); ++i) {
    const TSClass_SchoellerChartParam* p = params->Param(i);
    // A missing parameter still gets a blank label and uses up its position, so the titles after
    // it stay at their places.
    labels.AddLabel(x->NormiereEinzelWert(c), p ? p->Title() : String());
    ++c;
  }
  if (!EndOnAxis()) {
    labels.AddLabel(x->NormiereEinzelWert(c), String());
    ++c;
  }
  // A single label gets a blank partner at the next position. This happens with one parameter and
  // both ends on the axis (title at 0, blank at 1), or with no parameter and just one end off.
  // With no labels at all, none is added.
  if (labels.Count() == 1) labels.AddLabel(x->NormiereEinzelWert(c), String());
}

int TSClass_SDChartSchoeller::ParamCount() const {
  const TSClass_SchoellerChartParams* params = SchoellerChartParams();
  return params ? params->Count() : 0;
}

// Empty text for a missing collection or an index out of range, so callers cannot tell this from a
// parameter without a formula.
String TSClass_SDChartSchoeller::ParamFormula(int index) const {
  const TSClass_SchoellerChartParams* params = SchoellerChartParams();
  const TSClass_SchoellerChartParam* p = params ? params->Param(index) : nullptr;
  return p ? p->Formula() : String();
}

// A value for an index without a parameter is dropped silently.
void TSClass_SDChartSchoeller::SetParamRuntimeValue(int index, double value) {
  const TSClass_SchoellerChartParams* params = SchoellerChartParams();
  if (TSClass_SchoellerChartParam* p = params ? params->Param(index) : nullptr) p->RuntimeValue = value;
}

// ----------------------------------------------------------------------------- point label

void TSClass_SDChartPointLabel::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
  if (InitStavixClass<TSClass_Font>(3)) Font()->SetFontSize(6);
  // The same length is given as DefaultLength in SetDefaults; change both together.
  if (InitStavixClass<TSClass_TickLine>(4)) TickLine()->SetTickLength(10);
}

void TSClass_SDChartPointLabel::SetDefaults() {
  inherited::SetDefaults();
  // The 2 is the slot of this label's text property created in InitProperties.
  if (TSClass_Font* font = Font()) font->CheckCyrillicProperty(*this, 2, PendingTextMode());
  if (TSClass_TickLine* tick = TickLine()) tick->DefaultLength = 10;
}

String TSClass_SDChartPointLabel::GetUserClassName() const { return GetMessage(3315); }

TSClass_Font* TSClass_SDChartPointLabel::Font() const { return GetChild<TSClass_Font>(3); }
TSClass_TickLine* TSClass_SDChartPointLabel::TickLine() const { return GetChild<TSClass_TickLine>(4); }

// ----------------------------------------------------------------------------- registration

void AddSDChartAxesClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The grain-size chart creates a curve-area object in its slot 5, so those classes are
    // registered along with it.
    AddGrainConfCurveAreaClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_SDChartParameter::StaticClassInfo(), &TSClass_SDChartTriangle::StaticClassInfo(),
          &TSClass_SDChartAxis::StaticClassInfo(), &TSClass_SDChartXY::StaticClassInfo(),
          &TSClass_SDChartGrain::StaticClassInfo(), &TSClass_SchoellerChartParam::StaticClassInfo(),
          &TSClass_SchoellerChartParams::StaticClassInfo(), &TSClass_SDChartSchoeller::StaticClassInfo(),
          &TSClass_SDChartPointLabel::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

}  // namespace stavix
