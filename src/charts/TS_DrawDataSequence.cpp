/*
 * Plots one or more value series of a located object against depth, either all in one column or
 * one column per series. CreateElementPictures loads each series through LoadSerieValues and
 * LoadValueTable, settles the depth range and turns the tables into pictures. PrepareCalculation
 * and the two CalculateBase methods then size the element, and IntDrawToDevice works out the depth
 * section of the page and passes each column to DrawColumn. WertWide, MinRightPlace, InnerRight
 * and UsedArangedSeriesCount carry results from calculation into drawing, so drawing depends on a
 * calculation having run first. Whether there is data at all is decided by the master series,
 * which HasPict and the Pict methods ask for.
 */
#include "charts/TS_DrawDataSequence.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "charts/TS_DataSeq.h"
#include "charts/TS_DataSeqSeriesDraw.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_AngleParam.h"
#include "charts/TS_ValueAxis.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignOutLine.h"
#include "layouts/TS_GraphicObjects.h"
#include "measurements/MesSoundingTables.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DrawDataSequence, TSClass_GraphicElementar)

namespace {

// The element kind of a data sequence in the placement block.
constexpr uint16_t kDataSeqElementKind = 35;
// Problem codes of the preparation.
constexpr uint8_t kDataSeqErrTooNarrow = 5;
// Returned when the required width is negative or above kDataSeqMaxWidth; the element then keeps
// its old width.
constexpr uint8_t kDataSeqErrWidth = 9;
// Problem reports and placeholder colours treat this code as missing data, not as a calculation
// error.
constexpr uint8_t kDataSeqErrNoSeriesDrawn = 12;
// Problem codes of the element base.
constexpr uint8_t kDataSeqErrInterval = 2;
constexpr uint8_t kDataSeqErrOneValue = 8;
// The widest an element may become.
constexpr int32_t kDataSeqMaxWidth = 10000;
// Placeholder colours of an element without data (red in the lowest byte).
constexpr gfx::TColor kDataSeqNoLocationColor = 16711680;  // blue
constexpr gfx::TColor kDataSeqCalcErrorColor = 255;        // red
// 16711935 is 0xFF00FF, so the red byte and the blue byte are both full.
constexpr gfx::TColor kDataSeqNoDataColor = 16711935;      // magenta
// Unset minima and maxima of depth ranges.
constexpr double kDataSeqUnsetMin = 1.7e38;

}  // namespace

TSClass_DrawDataSequence::~TSClass_DrawDataSequence() = default;

// ----------------------------------------------------------------------------- life cycle

void TSClass_DrawDataSequence::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1, 1);
  // SOParams reads its settings from slot 2, so this index and the one in GetChild have to change
  // together.
  InitStavixClass<TSClass_DataSeq>(2, 3);
}

void TSClass_DrawDataSequence::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // A starting height only; CalculateBasePY replaces it with the measured caption height.
  CaptionPlaceHigh = 20;
  FLegendItems = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  // While this is null, StatisticLocation falls back to the loaded frame object.
  FStatisticMasterSV = nullptr;
  SelectedMFrameObjectID.clear();
  WertWide = 0;
  MinRightPlace = 0;
  UsedArangedSeriesCount = 0;
}

// Releases the element's own objects before the inherited fields, in the reverse order of
// InitRuntimeFields.
void TSClass_DrawDataSequence::FreeRuntimeFields() {
  FLabelText.reset();
  FLegendItems.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_DrawDataSequence::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(kDataSeqElementKind);
}

String TSClass_DrawDataSequence::GetUserClassName() const {
  return ElementNameOr(1066);
}

// ----------------------------------------------------------------------------- settings

TSClass_DataSeq* TSClass_DrawDataSequence::SOParams() const { return GetChild<TSClass_DataSeq>(2); }

// Gives null when the settings child is absent, which HasPict, UseLocSondData and MasterPictures
// rely on to answer "no data".
TSClass_DataSeqSeries* TSClass_DrawDataSequence::Series() const {
  TSClass_DataSeq* params = SOParams();
  return params ? params->Serien() : nullptr;
}

// The shared scale applies when the master scale is on or there is no series to ask. Otherwise the
// first series' own axis stands for the whole element.
TSClass_ValueAxisParams* TSClass_DrawDataSequence::GetMainValueAxisParams() const {
  TSClass_ValueAxis* axis = SOParams()->ParameterAchse();
  TSClass_DataSeqSeries* series = Series();
  if (axis->UseMasterSkala() || !series || series->Count() == 0) return axis->Skala();
  return series->Serie(0)->ParamAxisSerie();
}

// Passes the shared scale on to the series only while the master scale is on; otherwise each
// series stays on its own axis parameters. CreateElementPictures calls this before loading.
void TSClass_DrawDataSequence::ParamAxisChange() {
  TSClass_ValueAxis* axis = SOParams()->ParameterAchse();
  if (axis->UseMasterSkala()) Series()->ParamAxisChange(*axis->Skala());
}

// True for a non-master element that has an object but no series with pictures, when the grid is
// set to be drawn regardless. CalcDraw then sizes it without data, and IntDrawToDevice takes the
// depth limit from the master element.
bool TSClass_DrawDataSequence::CheckDrawWithOutData() const {
  return SOParams()->Layout()->Gitter()->DrawWithOutData() && GetLoadedFrameObject() != nullptr &&
         Series()->GetMasterSerie() == nullptr && !IsMaster;
}

// One registered name is enough, be it a series' first parameter or the second one of an active
// link. LoadValueTable uses the answer to decide whether stored sequences have to be read from the
// object.
bool TSClass_DrawDataSequence::UseLocSondData(TSClass_StavixObject* Location) const {
  const TSClass_DataSeqSeries* series = Series();
  if (!Location || !series) return false;
  for (int i = 0; i < series->Count(); ++i) {
    const TSClass_DataSeqSerie* s = series->Serie(i);
    if (Location->DATASEQ_IsRegistered(DataSequenceNameOf(s->GetFinalFirstParamName(Location)))) return true;
    if (s->Graphic()->Link()->UseLink() &&
        Location->DATASEQ_IsRegistered(DataSequenceNameOf(s->GetFinalSecondParamName(Location))))
      return true;
  }
  return false;
}

// Without pictures both limits become 0, so callers don't receive range values that no data has
// set.
void TSClass_DrawDataSequence::GetDataSeqValueRange(double& Von, double& Bis) const {
  if (HasPict()) {
    Von = Series()->MinSonValue;
    Bis = Series()->MaxSonValue;
  } else {
    Von = Bis = 0;
  }
}

TSClass_StavixObject* TSClass_DrawDataSequence::StatisticLocation() const {
  return FStatisticMasterSV ? FStatisticMasterSV : GetLoadedFrameObject();
}

void TSClass_DrawDataSequence::AddGroundUnitData(TSClass_Table& ADataTable, TSClass_Table& ADepthTable,
                                                 const String& GroundUnitField) const {
  if (TSClass_StavixObject* location = StatisticLocation())
    location->LAYERS_AddGroundUnitData(ADataTable, ADepthTable, GroundUnitField);
}

// Without a location neither argument is written, so callers should initialise both.
void TSClass_DrawDataSequence::GetSVMinMaxDepth(double& AMinDepth, double& AMaxDepth) const {
  if (TSClass_StavixObject* location = StatisticLocation()) location->LAYERS_UGL_GetMinMaxDepth(AMinDepth, AMaxDepth);
}

// Looks for a cancel test in the group's measurement data first, then in the current request, and
// otherwise returns an empty function that must be tested before it is called. The lambda holds
// only a pointer to the request's flag, so the result should not be kept beyond the request.
TMESCancel TSClass_DrawDataSequence::RequestCancel() const {
  if (const TSClass_MesdataInvidList* data = GetMessDataFromGroup(); data && data->Cancel) return data->Cancel;
  if (const std::atomic<bool>* flag = TRequestScope::CurrentCancelFlag()) return [flag] { return flag->load(); };
  return {};
}

// ----------------------------------------------------------------------------- element operations

String TSClass_DrawDataSequence::GetObjName() const {
  String name = GetMessage(1066);
  if (IsMaster) name += u" " + GetMessage(1082);
  return name;
}

String TSClass_DrawDataSequence::GetEmptyParameterTVName() const { return u"(" + GetMessage(1038) + u")"; }

// Frame object problems are collected first, whatever the state of this element. Its own problem
// is added only when an object is loaded and the calculation failed. A code without a case leaves
// problem at 0, and nothing is added.
void TSClass_DrawDataSequence::GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const {
  GetProblemInfoFrameObjects(ProblemInfo);
  if (!GetLoadedFrameObject() || CalcOK) return;
  uint16_t problem = 0, solution = 0;
  if (HasPict() && CalcError != kDataSeqErrNoSeriesDrawn) {
    switch (CalcError) {
      case kDataSeqErrInterval:
        problem = 1307;
        solution = 1188;
        break;
      case kDataSeqErrOneValue:
        problem = 1308;
        solution = 1309;
        break;
      case kDataSeqErrWidth:
        problem = 1310;
        solution = 1311;
        break;
      default:
        break;
    }
  } else {
    problem = 1306;
  }
  if (problem == 0) return;
  ProblemInfo.Set(problem, solution);
}

void TSClass_DrawDataSequence::LoadSgnSymTabs(const String& ChangeSTAVDEF) { SOParams()->LoadSgnSymTabs(ChangeSTAVDEF); }

bool TSClass_DrawDataSequence::INFO_ElementDrawAllMFrameSeries() const { return Series()->HasAllMFrameSeries(); }

// ----------------------------------------------------------------------------- pictures

void TSClass_DrawDataSequence::ClearElementPictures() {
  if (TSClass_DataSeqSeries* series = Series()) series->ClearSeriesPictures();
}

// The steps build on each other: load all series, settle the depth range, build the pictures for
// that range, then apply elevations, stacking and the value range. Old pictures are cleared even
// if the group has no scale and nothing new can be built.
void TSClass_DrawDataSequence::CreateElementPictures() {
  ClearElementPictures();
  TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp) return;
  ParamAxisChange();
  // The progress report of the recalculation is the process-wide progress
  // interface, which reports nothing in the service; the request's own
  // cancel stops the loading instead.
  TSClass_DataSeqSeries* series = Series();
  for (int i = 0; i < series->Count(); ++i) {
    TSClass_DataSeqSerie* s = series->Serie(i);
    s->ClearPictures();
    // Series of other types load nothing here but still go through the picture loop below.
    if (s->SerieType() == TDataSeqSerieType::dsst_normal) LoadSerieValues(*s);
  }
  // The pair starts inverted, so if no depth comes in, the test minDepth <= maxDepth fails. With
  // depths 3 to 12 loaded, the range becomes 3 to 12.
  double minDepth = kDataSeqUnsetMin, maxDepth = -kDataSeqUnsetMin;
  series->CalculateMinMaxDepth(minDepth, maxDepth);
  // Without any loaded value the range stays as set (the unset minimum is
  // no depth to start on).
  if (sp->StartOnDataSequence() && minDepth >= 0 && minDepth <= maxDepth) {
    sp->SetRangeFrom(minDepth);
    sp->SetRangeTo(maxDepth);
    // With the automatic range left on, GetMinElWide would ignore the limits just set and report 0
    // to GetMaxTiefe. The scale belongs to the group, so its other elements see this range too.
    sp->SetAutoRange(false);
  }
  FStatisticMasterSV = nullptr;
  const TSClass_DataSeqSeriesExtOptions* ext = SOParams()->DrawSeries()->SeriesExtOptions();
  for (int i = 0; i < series->Count(); ++i) {
    TSClass_DataSeqSerie* s = series->Serie(i);
    // User-defined page breaks make the pictures calculate as with an automatic range, whatever
    // the scale's own setting says.
    const bool autoRange = sp->UserBreak() ? true : sp->AutoRange();
    TDataSequenceSeriesData& data = *s->SeriesData();
    // A series that does not show all objects uses at most its first entry; with no entries the
    // count is 0 and the inner loop is skipped.
    const int objects = s->ShowAllMFrameObjects() ? int(data.ObjectData.size()) : std::min(1, int(data.ObjectData.size()));
    for (int k = 0; k < objects; ++k) {
      TDataSequenceObjectData& od = *data.ObjectData[k];
      // This takes the greatest depth over all series, which is why loading and
      // CalculateMinMaxDepth have to be finished for every series before this loop starts.
      if (s->IsBasedOnGeneralData()) od.SetGeneralDataMaxDepth(maxDepth);
      // Gaps are cut out only if the calculation produced pictures for this object.
      if (s->CalcSONPic(od, sp->RangeFinalFrom(), sp->RangeFinalTo(), autoRange))
        s->SchneideLeerStellen(od.SONPics, ext->CutCurve(), ext->CutCurveDistance());
      // The legend is checked once per series, with the first object's pictures in place, so
      // further objects don't repeat it.
      if (k == 0) CheckLegendChart(*s);
      // Angle and factor are independent; when both are on, the pictures are recalculated twice,
      // first by the angle and then by the factor.
      if (sp->UseAngleInGraphic()) od.SONPics.RecalcBoreholeAngle(sp->AngleFactor);
      if (sp->UseFactor()) od.SONPics.RecalcBoreholeAngle(sp->ScaleFactor());
    }
  }
  double maxElevation = 0;
  if (MFrameUseElevation(maxElevation)) series->CalcElevations(maxElevation);
  const TSClass_DataSeqSeriesOptions* options = SOParams()->DrawSeries()->SeriesOptions();
  if (options->DrawStapel()) series->CalcStapel(options->Stapel100());
  // Has to follow the stacking: stacked values can exceed the single ones, and the value axis is
  // later scaled to this range.
  series->CalcMinMaxValues();
  LEGEND_FinalCalculation();
}

void TSClass_DrawDataSequence::LoadSerieValues(TSClass_DataSeqSerie& Serie) {
  const TSClass_AngleParam* angle = Serie.Graphic()->AngleParam();
  const String labelMacro = Serie.Graphic()->Tabelle()->OptionalMacro();
  const bool all = Serie.ShowAllMFrameObjects();
  std::vector<int32_t> indices;
  if (all) {
    // Frame objects count from 0 here, while MFrameObjIndex counts from 1, hence the subtraction
    // in the other branch: a series set to object 1 reads index 0.
    for (int32_t i = 0; i < MFrameObjectCount(); ++i) indices.push_back(i);
  } else {
    indices.push_back(int32_t(Serie.MFrameObjIndex()) - 1);
  }
  const TMESCancel cancel = RequestCancel();
  for (int32_t index : indices) {
    // Cancelling is checked between objects, and only for a series that shows all of them. Objects
    // loaded up to then stay in the series.
    if (all && cancel && cancel()) break;
    TSClass_StavixObject* location = GetLoadedFrameObject(index);
    if (!location) continue;
    // The name is resolved anew for each object, because a macro name can yield a different
    // parameter on each one.
    const String finalName = all ? Serie.GetFinalParamName(Serie.ParamDef()->ParamName(), location)
                                 : Serie.GetFinalFirstParamName(location);
    // The entry is added before loading, so an object without values still has one with empty
    // tables. Objects that are not loaded were skipped above and get none.
    TDataSequenceObjectData& od =
        Serie.SeriesData()->AddObjectData(location->INVID_GetLocationINVID(), location->GENDATA_GetElevation());
    LoadValueTable(Serie, *location, *od.LoadedData, *Serie.ParamDef(), finalName, angle, labelMacro, false);
    // The linked parameter fills its own table and takes neither angle nor label macro. The final
    // true keeps the query branch from passing it the series' legend macros.
    if (Serie.Graphic()->Link()->UseLink())
      LoadValueTable(Serie, *location, *od.LinkedData, *Serie.Graphic()->Link()->ParamDef(),
                     Serie.GetFinalSecondParamName(location), nullptr, String(), true);
  }
}

void TSClass_DrawDataSequence::LoadValueTable(TSClass_DataSeqSerie& Serie, TSClass_StavixObject& Location,
                                              TSClass_Table& Dest, const TSClass_DataSeqParam& Param,
                                              const String& FinalName, const TSClass_AngleParam* Angle,
                                              const String& LabelMacro, bool ForLink) {
  // This is only the configured source; a stored sequence of the same name overrides it further
  // down.
  uint8_t source = Param.DataSequenceSource(FinalName);
  // The angle parameter is named like a series' parameter: a "$" name is a
  // head-data macro of the object. An empty title names no angle (it is not
  // the object's first data sequence, as an empty series name would be).
  const String angleName = Angle && !Ext_Str::Trim(Angle->Title()).empty()
                               ? TSClass_DataSeqSerie::GetFinalParamName(Angle->Title(), &Location)
                               : String();
  const String sequence = DataSequenceNameOf(FinalName);
  if (UseLocSondData(&Location)) {
    // The stored sequences are read on demand; in a single-object frame
    // their values join the object's data table, for the other elements of
    // the frame. A colour legend reads a further sequence: then all are read.
    const bool all = !Serie.Graphic()->Curve()->CurveLegend()->DataSequenceParam().empty();
    Location.DATASEQ_CheckLoadGraphicData(INFO_IsPartOfSFrame(), all ? String() : sequence);
  }
  // A stored sequence takes precedence over the configured source. Changing source here sends the
  // switch into its empty case, so the values are not loaded a second time from samples, layers or
  // measurements.
  if (const TSClass_Table* stored = Location.DATASEQ_FindTableByName(sequence)) {
    TSClass_DataSeqSerie::AddValuesFromSndTable(Dest, &Location, *stored, Param.PreSelection());
    source = dsqsource_DataSequence;
  }
  switch (source) {
    case dsqsource_DataSequence:
      // a stored sequence of that name was taken above; without one nothing is loaded
      break;
    case dsqsource_Samples: {
      TSClass_StavixObject::TINVIDList list;
      // The 9 selects samples; the measurement branch below uses 8 for filters, and
      // GetMaxTiefeParams uses the same two numbers.
      Location.INVID_PrepareINVIDs(9, String(), Param.Probenarten(), Param.ProbenartenField(), Param.ProbenartenExl(),
                                   String(), list);
      std::vector<String> invIDs;
      for (const auto& entry : list) invIDs.push_back(entry.first);
      Location.DATASEQ_CreateFromSamples(FinalName, invIDs, Param.PunktDarstellung(), Dest);
      break;
    }
    case dsqsource_Layers:
      Location.DATASEQ_CreateFromLayers(FinalName, Dest);
      break;
    case dsqsource_GeneralData:
      Location.DATASEQ_CreateFromGenData(FinalName, Dest);
      break;
    case dsqsource_MESSamples:
    case dsqsource_MESObject:
    case dsqsource_MESFilters: {
      TPJO_Database* db = INFO_GetDatabase();
      TSClass_MeasurementDescription* description = INFO_GetINV();
      // The early returns in this switch leave the whole method, so the formulas at the end are
      // not applied in those cases.
      if (!db || !description) return;
      String field;
      const TSClass_MeasurementDataType* dataType = description->COMPLEX_HasSndMesParam(FinalName, field);
      if (!dataType) return;
      String angleField;
      if (!angleName.empty()) description->COMPLEX_HasSndMesParam(angleName, angleField);
      std::vector<String> dataTypes{dataType->Descriptor()};
      Ext_Str::StringList codes;
      // Data types named in the label macro have to be loaded along with the parameter's own, or
      // the labels would have no values. Duplicates are dropped: own type A with codes A, B, B
      // gives A, B.
      Ext_Str::ExtractDataTypeCodes(LabelMacro, codes);
      for (const String& code : codes)
        if (std::find(dataTypes.begin(), dataTypes.end(), code) == dataTypes.end()) dataTypes.push_back(code);
      std::vector<String> invIDs;
      // Measurements on the object itself need just its own ID; samples and filters have to be
      // looked up as its dependants.
      if (source == dsqsource_MESObject) {
        invIDs.push_back(Location.INVID_GetLocationINVID());
      } else {
        // The sample kinds choose among the samples; the filters are all taken.
        const bool samples = source == dsqsource_MESSamples;
        TSClass_StavixObject::TINVIDList list;
        Location.INVID_PrepareINVIDs(samples ? 9 : 8, String(), samples ? Param.Probenarten() : String(),
                                     samples ? Param.ProbenartenField() : String(),
                                     samples && Param.ProbenartenExl(), String(), list);
        for (const auto& entry : list) invIDs.push_back(entry.first);
      }
      // The data goes into the group, where RequestCancel and the query branch also look for it.
      TSClass_MesdataInvidList* data = LoadMessDataToGroup(invIDs, dataTypes);
      if (!data) return;
      MakeMesSondi(*data, *description, &Location, field, Param.DepthFieldName(), angleField, LabelMacro, source,
                   invIDs, dataTypes, Param.PreSelection(), Param.PunktDarstellung(), Dest);
      break;
    }
    case dsqsource_Query: {
      TPJO_Database* db = INFO_GetDatabase();
      // Unlike the measurement branch, this one loads no measurement data itself and gives up if
      // the group has none yet.
      TSClass_MesdataInvidList* data = GetMessDataFromGroup();
      TSClass_MeasurementDescription* description = INFO_GetINV();
      if (!db || !data || !description) return;
      TSClass_SQSingleQuery* query = GetSourceQueryFromGroup(Param.QueryName());
      if (!query) return;
      // The query runs for a location with an empty ID unless this element sits in a single-object
      // frame whose group is itself a graphic element; then the frame supplies type and ID.
      TSQResultObjectType objectType = TSQResultObjectType::tmofot_location;
      String objectID;
      if (IGraphicElementGroup* g = INFO_GetGraphicGroup())
        if (auto* frame = dynamic_cast<TSClass_GraphicElementar*>(g); frame && INFO_IsPartOfSFrame())
          frame->SFrameGetFrameInfo(objectType, objectID);
      try {
        query->ActFrameResultNeeded(*db, objectType, objectID, nullptr, false);
      } catch (const EStavixError& e) {
        // A failing query is recorded with the element instead of ending the whole calculation,
        // and the step below still runs.
        AddGraphException(e);
      }
      // For a linked parameter the legend macros are passed as null, so only the main parameter of
      // a series can contribute to them.
      MakeQuerySondi(*data, *description, &Location, *query, objectType, objectID, Param.ParamName(),
                     Param.DepthFieldName(), LabelMacro, source, Param.PreSelection(),
                     ForLink ? nullptr : Serie.LegendMacros(), Dest);
      break;
    }
    default:
      break;
  }
  // Formulas work on the filled table, so they come after the switch and apply to whichever source
  // supplied the values. The angle formula runs second and would see values already changed by the
  // first one.
  if (!Param.Formel().empty()) Dest.CalculateSimpleParamFormel(Param.Formel(), sondi_Value);
  if (Angle && !Angle->Formula().empty()) Dest.CalculateSimpleParamFormel(Angle->Formula(), sondi_Angle);
}

// ----------------------------------------------------------------------------- depths

double TSClass_DrawDataSequence::GetMaxTiefe() const { return PictCount() > 0 ? PictLG(PictCount() - 1) : 0.0; }

// Finds the greatest depth from the objects' tables instead of the pictures, so it needs no
// calculated pictures. Sources without a case, such as queries and general data, count as 0, and
// so does a series whose object is not loaded.
double TSClass_DrawDataSequence::GetMaxTiefeParams() const {
  double result = 0;
  TSClass_DataSeqSeries* series = Series();
  for (int i = 0; i < series->Count(); ++i) {
    const TSClass_DataSeqSerie* s = series->Serie(i);
    TSClass_StavixObject* location = GetLoadedFrameObject(int32_t(s->MFrameObjIndex()) - 1);
    if (!location) continue;
    const String name = s->GetFinalParamName(s->ParamDef()->ParamName(), location);
    double depth = 0;
    switch (s->ParamDef()->DataSequenceSource(name)) {
      case dsqsource_Samples:
      case dsqsource_MESSamples:
        depth = location->TABLES_GetMaxTableDepth(9);
        break;
      case dsqsource_MESFilters:
        depth = location->TABLES_GetMaxTableDepth(8);
        break;
      case dsqsource_Layers:
        depth = location->TABLES_GetMaxTableDepth(StringView(s->GetLayerTabName(name)));
        break;
      case dsqsource_DataSequence: {
        const String sequence = DataSequenceNameOf(name);
        // Passing false keeps the values from joining the object's data table, since only a depth
        // is wanted here. The load has to come before the lookup, because stored sequences are
        // read on demand.
        location->DATASEQ_CheckLoadGraphicData(false, sequence);
        if (const TSClass_Table* stored = location->DATASEQ_FindTableByName(sequence))
          depth = location->TABLES_GetMaxTableDepth(stored);
        break;
      }
      default:
        break;
    }
    result = std::max(result, depth);
  }
  return result;
}

bool TSClass_DrawDataSequence::HasPict() const {
  const TSClass_DataSeqSeries* series = Series();
  return series && series->GetMasterSerie() != nullptr;
}

namespace {

// The pointer is handed on only if a master series was found, so callers have a single null test
// for both missing settings and missing data.
const TSVO_DataSeqPics* MasterPictures(const TSClass_DataSeqSeries* series) {
  if (!series) return nullptr;
  TSVO_DataSeqPics* pics = nullptr;
  return series->GetMasterSerie(pics) ? pics : nullptr;
}

}  // namespace

int32_t TSClass_DrawDataSequence::PictCount() const {
  const TSVO_DataSeqPics* pics = MasterPictures(Series());
  return pics ? pics->Count() : 0;
}

// Any number outside 0 to PictCount() - 1 gives 0, as does an element without a master series, so
// callers need no range check.
double TSClass_DrawDataSequence::PictLG(int32_t Nr) const {
  const TSVO_DataSeqPics* pics = MasterPictures(Series());
  return pics && Nr >= 0 && Nr < pics->Count() ? (*pics)[Nr].LG : 0.0;
}

double TSClass_DrawDataSequence::PictHG(int32_t Nr) const {
  const TSVO_DataSeqPics* pics = MasterPictures(Series());
  return pics && Nr >= 0 && Nr < pics->Count() ? (*pics)[Nr].HG : 0.0;
}

void TSClass_DrawDataSequence::GetSumAndMae(double& SumM, double& Maecht) const {
  SumM = Maecht = 0;
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  const TSVO_DataSeqPics* pics = MasterPictures(Series());
  if (!sp || !pics) return;
  // The first interval runs from the beginning of the drawn range, not from the first picture's
  // HG. It begins at the data's range start if the scale starts there, otherwise at page 1.
  const double start = sp->StartOnDataSequence() ? sp->RangeFinalFrom() : GetPageBeg(1);
  for (int i = 0; i < pics->Count(); ++i) {
    // With start 0 and pictures ending at 2 and 5, the second having HG 2, the intervals are 2 and
    // 3; SumM becomes 5 and Maecht 3.
    const double interval = i == 0 ? (*pics)[i].LG - start : (*pics)[i].LG - (*pics)[i].HG;
    SumM += interval;
    Maecht = std::max(Maecht, interval);
  }
}

// The width is set before the picture test, so it is valid even when false is returned for lack of
// data; the two depths are not.
bool TSClass_DrawDataSequence::GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp) return false;
  // -1 asks for the default of 500, and anything below 50 is raised: 30 becomes 50.
  ObjXWide = std::max(AUserWide == -1 ? 500 : AUserWide, 50);
  if (!HasPict()) return false;
  if (sp->AutoRange()) {
    ObjYBeg = 0;
    ObjYEnd = GetMaxTiefe();
  } else {
    ObjYBeg = sp->RangeFrom();
    ObjYEnd = sp->RangeTo();
  }
  return true;
}

// ----------------------------------------------------------------------------- placement

namespace {

// A missing axis counts as having no ticks, which lets the callers add the result without a test.
int32_t LongerTick(const TSClass_Axis* axis) {
  if (!axis) return 0;
  return std::max<int32_t>(axis->MainTick()->TickLength(), axis->HelpTick()->TickLength());
}

}  // namespace

// Returns 0 or a problem code and, on the way, sets the widths that drawing uses later. It may
// also change the element's own width. CorrectBasePX has to run first, because BasePX enters the
// calculations below.
uint8_t TSClass_DrawDataSequence::PrepareCalculation(const TWO_System& World) {
  TSClass_GraphicBasic* b = Basic();
  if (!b) return 0;
  InnerRight = b->XWide();
  CorrectBasePX(World);
  TSClass_DataSeq* params = SOParams();
  TSClass_DataSeqSeries* series = Series();
  int32_t einzelwerte = 0, ausreisser = 0;
  series->GetMaxTxtLen(World, einzelwerte, ausreisser);
  const bool allTables = series->AllSeriesAsTabelle();
  const bool graphWithTab = series->HasGraphWithTab();
  // Room for the value table beside a graph is needed only when at least one series has such a
  // table and not all series are tables.
  WertWide = 0;
  if (!allTables && graphWithTab) WertWide = einzelwerte + 20;
  if (allTables)
    MinRightPlace = ausreisser + 50;
  else
    MinRightPlace = ausreisser + LongerTick(params->TiefenAchse()->Darstellung()->BottomRight()) + 50;
  // For an element 500 wide, outlier text of 60 and a tick of 15 give a MinRightPlace of 125 and
  // an InnerRight of 375. If all series are tables, the full width stays.
  if (!allTables) InnerRight = b->XWide() - MinRightPlace;
  TSClass_ValueAxis* valueAxis = params->ParameterAchse();
  // Between BasePX and InnerRight at least the single values must fit: with 80 and 375, text up to
  // 295 wide passes. A nonzero UserAbstCMM skips the test.
  if (valueAxis->Skala()->UserAbstCMM() == 0 && graphWithTab && InnerRight < b->BasePX() + einzelwerte)
    return kDataSeqErrTooNarrow;
  uint8_t result = 0;
  int32_t required = b->XWide();
  const TSClass_DataSeqSeriesOptions* options = params->DrawSeries()->SeriesOptions();
  if (options->ArangeHorizontal()) {
    UsedArangedSeriesCount = 0;
    for (int i = 0; i < series->Count(); ++i) {
      TSClass_DataSeqSerie* s = series->Serie(i);
      // IntDrawToDevice skips empty series by the same condition; the two must agree, or the
      // column count would not match the columns drawn.
      if (!options->DrawEmptySeries() && s->IsEmptySerie()) continue;
      ++UsedArangedSeriesCount;
      s->ParamAxisSerie()->CalcGraphicParams(s->SeriesData()->MinValue, s->SeriesData()->MaxValue);
    }
    // Three drawn series at 150 each require 450, which then replaces the element's width below.
    if (!options->AutoHorizontalWide()) required = int32_t(options->UserHorizontalWide()) * UsedArangedSeriesCount;
    // The code is kept rather than returned at once, so a width outside the limits is reported in
    // its place.
    if (UsedArangedSeriesCount == 0) result = kDataSeqErrNoSeriesDrawn;
  } else {
    TSClass_ValueAxisParams* axis = options->ParameterAxisEachSerie() ? GetMainValueAxisParams() : valueAxis->Skala();
    axis->CalcGraphicParams(series->MinSonValue, series->MaxSonValue);
    // -1 means the axis has no width of its own and fills the space left over. Otherwise the
    // element adapts to the axis: 80 + 0 + 300 + 125 requires 505.
    if (axis->ActGraphicWide == -1)
      axis->ActGraphicWide = InnerRight - b->BasePX() - WertWide;
    else
      required = b->BasePX() + WertWide + axis->ActGraphicWide + MinRightPlace;
  }
  if (required < 0 || required > kDataSeqMaxWidth) return kDataSeqErrWidth;
  if (required != b->XWide()) {
    b->SetXWide(required);
    // Has to be renewed after the width change; in the example 505 - 125 gives 380, which is
    // exactly BasePX plus the axis width of 300.
    InnerRight = b->XWide() - MinRightPlace;
  }
  return result;
}

// Reserves the room left of the graph for a depth label as wide as "888.00", the longer tick and a
// margin of 10. Tables have no depth axis to label and need none.
int32_t TSClass_DrawDataSequence::CalculateBasePX(const TWO_System& World) {
  TSClass_DataSeq* params = SOParams();
  if (Series()->AllSeriesAsTabelle()) return 0;
  int32_t xWide = 0, yWide = 0;
  if (TSClass_Font* font = params->TiefenAchse()->Beschriftung()->Schriftart())
    font->GetTextExtend(&World, u"888.00", xWide, yWide);
  return xWide + LongerTick(params->TiefenAchse()->Darstellung()->TopLeft()) + 10;
}

int32_t TSClass_DrawDataSequence::CalculateBasePY(const TWO_System& World) {
  TSClass_DataSeq* params = SOParams();
  // Every data-sequence element has a coordinate system here, so there is
  // always a graph to keep room above.
  TSClass_Font* captionFont = params->Layout()->SeqCaption()->Schriftart();
  int32_t xWide = 0, h = 0;
  if (captionFont) captionFont->GetTextExtend(&World, u"Wq", xWide, h);
  // Rotated captions depend on their actual text, so each one is measured and the tallest counts.
  // For unrotated ones the height of "Wq", with its ascender and descender, is enough.
  if (HasPict() && captionFont && captionFont->FontAngle() != 0 && params->Layout()->SeqCaption()->DrawCaption()) {
    TSClass_DataSeqSeries* series = Series();
    for (int i = 0; i < series->Count(); ++i) {
      const TSClass_DataSeqSerie* s = series->Serie(i);
      // An object index of 0 would give -1 here, so it is raised to the first object.
      TSClass_StavixObject* location = GetLoadedFrameObject(std::max(int32_t(s->MFrameObjIndex()) - 1, 0));
      const String caption = s->GetCaptionParamName(location);
      if (caption.empty()) continue;
      int32_t w = 0, th = 0;
      captionFont->GetTextExtendAngle(&World, caption, w, th);
      h = std::max(h, th);
    }
  }
  // Kept as a field because the caption height alone is no longer recoverable from the sum
  // returned below.
  CaptionPlaceHigh = h;
  int32_t eightW = 0, eightH = 0;
  if (TSClass_Font* valueFont = params->ParameterAchse()->Beschriftung()->Schriftart())
    valueFont->GetTextExtend(&World, u"8", eightW, eightH);
  // With a caption height of 30, digits 15 high and a tick of 10, the result is 30 + 20 + 15 + 10
  // + 10 = 85.
  return h + 20 + eightH + LongerTick(params->ParameterAchse()->Darstellung()->TopLeft()) + 10;
}

bool TSClass_DrawDataSequence::CalculatePlace(gfx::DeviceContext* CalcDC, const TWO_System& World, int32_t PictNr,
                                              double PictHigh, String& TheText) {
  (void)CalcDC;
  (void)World;
  (void)PictNr;
  (void)PictHigh;
  TheText.clear();
  // No text is placed beside single pictures, so the text range is made empty and success reported
  // for any picture.
  ScreenActTextBegin = ScreenActTextEnd;
  return true;
}

void TSClass_DrawDataSequence::CalcDraw(gfx::DeviceContext* CalcDC) {
  // The old rectangle has to be noted before the calculation can move or resize the element, or
  // its former area would not be refreshed.
  AddRectToUpdOld(ScreenRefreshRectangle);
  ClearScreenBuffer();
  DoCalculation(CalcDC, false);
  TSClass_GraphicBasic* b = Basic();
  if (CheckDrawWithOutData()) {
    // Without data the element still needs its measurements for an empty grid, so the preparation
    // runs here and decides CalcOK anew. The height of the base is corrected only if the widths
    // came out.
    const TWO_System World = TWO_System::CreatePage(GetGraphPageFX(), GetGraphPageFY());
    CalcOK = PrepareCalculation(World) == 0;
    if (CalcOK) CorrectBasePY(World);
  }
  // Taken after all calculation steps, as they may change the height; DrawColumn derives the
  // bottom edge from it.
  if (b) InnerBottom = b->YWide();
  CalcWorldCoord();
  inherited::CalcDraw(CalcDC);
  IGraphicElementGroup* g = GetGroup();
  // The parent is told last, when the new measurements are complete. The test keeps an update that
  // the parent itself started from triggering another one.
  if (g && !g->InParentUpdate()) g->ParentUpdate(*this, IsMaster ? SLPU_Master : SLPU_NoMaster);
}

// ----------------------------------------------------------------------------- drawing

bool DataSeqPageRange(double& TBeg, double& TEnd, double MaxDepth, bool BisEndtiefe, int32_t GraphHeight,
                      double OutScale) {
  // Trims a page's depth section and tells whether anything is left. For 0 to 50, a MaxDepth of
  // 30, height 400 and scale 0.05, x is 20: with BisEndtiefe the end becomes 20, without it 30. At
  // height 1200, x is 60 and BisEndtiefe leaves the end at 50, beyond the data.
  if (TBeg < 0) TBeg = 0;
  if (BisEndtiefe) {
    if (TEnd > MaxDepth) {
      const double x = double(GraphHeight) * OutScale;
      if (TEnd - TBeg >= x) TEnd = TBeg + x;
    }
  } else if (TEnd > MaxDepth) {
    TEnd = MaxDepth;
  }
  return TEnd > TBeg;
}

int32_t TSClass_DrawDataSequence::ArangedColumnWide() const {
  const TSClass_GraphicBasic* b = Basic();
  const TSClass_DataSeqSeriesOptions* options = SOParams()->DrawSeries()->SeriesOptions();
  if (!options->AutoHorizontalWide()) return options->UserHorizontalWide();
  const int32_t xWide = b ? b->XWide() : 0;
  // Integer division drops the remainder: 500 over 3 columns gives 166. The count comes from
  // PrepareCalculation, and 0 falls back to the full width.
  return UsedArangedSeriesCount > 0 ? xWide / UsedArangedSeriesCount : xWide;
}

// The order matters: a missing object comes before a calculation error, and that before missing
// data. In a section's object layer, missing data shows nothing at all.
bool TSClass_DrawDataSequence::NoDataPlaceholderColor(gfx::TColor& Color) const {
  if (!GetLoadedFrameObject()) {
    Color = kDataSeqNoLocationColor;
    return true;
  }
  if (HasPict() && CalcError != kDataSeqErrNoSeriesDrawn) {
    Color = kDataSeqCalcErrorColor;
    return true;
  }
  if (ElementInSectionObjectLayer()) return false;
  Color = kDataSeqNoDataColor;
  return true;
}

void TSClass_DrawDataSequence::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                            const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                            const TSL_RenderSettings& Render) {
  if (CalcOK) {
    EMFDrawToDevice(DrawDC, ParentClass, World, DrawOpt, Render);
    return;
  }
  // The placeholder needs a device and the option to show missing data; a pure export without a
  // device gets nothing.
  gfx::TColor color = 0;
  if (DrawDC && SL_TC::ShowNoData(DrawOpt) && NoDataPlaceholderColor(color)) DrawErrorFaks(*DrawDC, World, color);
}

void TSClass_DrawDataSequence::IntDrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                               const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                               const TSL_RenderSettings& Render) {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  TSClass_GraphicBasic* b = Basic();
  if (!sp || !b) return;
  const double outScale = sp->GraphicOutScale();
  // Written as a negation so that NaN is rejected along with zero and negatives; the depths are
  // divided by this value below.
  if (!(outScale > 0)) return;
  IGrfExpGroup* expGroup = ParentClass ? CheckExportBlock(ParentClass, String()) : nullptr;
  const int32_t page = GetGraphActPage();
  const TSClass_GraphicElementar* master = IsMaster ? this : GetMasterElementFromGroup();
  double tBeg = 0, tEnd = 0, maxDepth = 0;
  // An element without data has no depth of its own to limit the page, so it follows the master's,
  // which keeps its grid in line with its neighbours. User-defined breaks still come from this
  // element.
  if (CheckDrawWithOutData() && master) {
    if (sp->UserBreak()) {
      tBeg = GetDrawVonUserBreak(page);
      tEnd = GetDrawBisUserBreak(page);
    } else {
      tBeg = master->GetPageBeg(page);
      tEnd = master->GetPageEnd(page);
    }
    maxDepth = master->GetMaxTiefe();
  } else {
    tBeg = GetPageBeg(page);
    tEnd = GetPageEnd(page);
    maxDepth = GetMaxTiefe();
  }
  const bool anything =
      DataSeqPageRange(tBeg, tEnd, maxDepth, SOParams()->Layout()->Gitter()->BisEndtiefe(), b->YWide() - b->BasePY(),
                       outScale);
  // Stored before drawing because DrawColumn copies it into the context of the series.
  SelectedMFrameObjectID = MFrameGetCurrentSelectedObjectINVID();
  // The master's page count decides for all other elements; a non-master without a master draws
  // nothing.
  const bool draws = IsMaster ? GetPageC() >= page : (master && master->GetPageC() >= page);
  if (!draws || !anything) return;
  int32_t y0 = BeginPY();
  // On the page that begins at depth 0, the start moves down by the group's greatest BasePY, so
  // that elements with different header heights share one zero line.
  if (tBeg == 0 && sp->MoveNullBase()) y0 += GetGroupMaxBasePY();
  // Depth 10 to 30 at scale 0.05 gives 400 units; with y0 at 100 the bottom lies at 500.
  const int32_t bottom = RoundHalfEven((tEnd - tBeg) / outScale) + y0;
  const TSClass_DataSeqSeriesOptions* options = SOParams()->DrawSeries()->SeriesOptions();
  TSClass_DataSeqSeries* series = Series();
  if (!options->ArangeHorizontal()) {
    const TRect dest{BeginPX() + WertWide, y0, b->XPos() + InnerRight, bottom};
    DrawColumn(DrawDC, expGroup, World, DrawOpt, Render, -1, dest, tBeg, tEnd, outScale);
    return;
  }
  const int32_t w = ArangedColumnWide();
  const bool master_skala = SOParams()->ParameterAchse()->UseMasterSkala();
  int32_t x = b->XPos();
  for (int i = 0; i < series->Count(); ++i) {
    TSClass_DataSeqSerie* s = series->Serie(i);
    if (!options->DrawEmptySeries() && s->IsEmptySerie()) continue;
    TSClass_ValueAxisParams* axis = s->ParamAxisSerie();
    // Calculated again for each column because ActGraphicWide is read just below. With a master
    // scale all columns use the common value range and stay comparable, otherwise each uses its
    // own.
    if (master_skala)
      axis->CalcGraphicParams(series->MinSonValue, series->MaxSonValue);
    else
      axis->CalcGraphicParams(s->SeriesData()->MinValue, s->SeriesData()->MaxValue);
    const int32_t left = x + b->BasePX() + (s->Graphic()->DrawMiniTable() ? WertWide : 0);
    // Without a width of its own the graph ends MinRightPlace before the end of its column: x 0
    // and w 250 with 125 give 125.
    const int32_t right = axis->ActGraphicWide == -1 ? x + w - MinRightPlace : left + axis->ActGraphicWide;
    DrawColumn(DrawDC, expGroup, World, DrawOpt, Render, i, TRect{left, y0, right, bottom}, tBeg, tEnd, outScale);
    if (options->AutoHorizontalDistance())
      x += w;
    else
      x += int32_t(options->UserHorizontalDistance()) + (right - (x + b->BasePX()));
  }
}

// A negative SerieIndex draws all series into one column, any other index just that series. Two
// contexts are filled: c for the background, axes and grid, ctx for the series themselves; both
// must describe the same rectangle, depths and scale.
void TSClass_DrawDataSequence::DrawColumn(gfx::DeviceContext* DrawDC, IGrfExpGroup* ExpGroup, const TWO_System& World,
                                          TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render,
                                          int32_t SerieIndex, const TRect& Dest, double TBeg, double TEnd,
                                          double OutScale) {
  TSClass_DataSeq* params = SOParams();
  TSClass_DataSeqSeries* series = Series();
  const bool masterSkala = params->ParameterAchse()->UseMasterSkala();
  TFrameContext c;
  c.DC = DrawDC;
  c.ExpGroup = ExpGroup;
  c.World = &World;
  c.DrawOpt = &DrawOpt;
  c.Render = &Render;
  c.Dest = Dest;
  c.TBeg = TBeg;
  c.TEnd = TEnd;
  c.MinValue = series->MinSonValue;
  c.MaxValue = series->MaxSonValue;
  c.Skala = params->ParameterAchse()->Skala();
  TSClass_DataSeqSerie* current = nullptr;
  bool framed = false;
  if (SerieIndex < 0) {
    // Tables have no graph, so they get neither ticks nor grid lines; the same holds for a single
    // table series below.
    framed = !series->AllSeriesAsTabelle();
    c.MiniTabWide = WertWide;
    // With one axis per series, the main axis shows the first series' range; DrawSeparateValueAxes
    // handles the separate axes afterwards.
    if (!masterSkala && params->DrawSeries()->SeriesOptions()->ParameterAxisEachSerie() && series->Count() > 0) {
      TSClass_DataSeqSerie* first = series->Serie(0);
      c.MinValue = first->SeriesData()->MinValue;
      c.MaxValue = first->SeriesData()->MaxValue;
      c.Skala = first->ParamAxisSerie();
    }
  } else {
    current = series->Serie(SerieIndex);
    if (!masterSkala) {
      c.MinValue = current->SeriesData()->MinValue;
      c.MaxValue = current->SeriesData()->MaxValue;
      c.Skala = current->ParamAxisSerie();
    }
    framed = current->Graphic()->DrawType() != TDataSeqDrawType::dsqdt_table;
    c.MiniTabWide = current->Graphic()->DrawMiniTable() ? WertWide : 0;
  }
  // Runs once the range and scale are chosen, and before anything reads the scale: ticks, grid and
  // the LogMulti copied into ctx depend on it.
  c.Skala->CalcGraphicParams(c.MinValue, c.MaxValue);
  DrawBackground(c);
  TSClass_DataSeqSerie* captionSerie = current ? current : (series->Count() > 0 ? series->Serie(0) : nullptr);
  TDataSeqDrawContext ctx;
  ctx.World = &World;
  ctx.DC = DrawDC;
  ctx.ExpGroup = ExpGroup;
  ctx.DrawOpt = &DrawOpt;
  ctx.Render = Render;
  ctx.Element = this;
  ctx.Settings = params;
  ctx.DestIRect = Dest;
  if (const TSClass_GraphicBasic* b = Basic()) {
    ctx.BottomEnd = b->YPos() + InnerBottom;
    ctx.ElementBottom = b->YPos() + b->YWide();
  }
  ctx.Layer = Layer();
  ctx.TBeg = TBeg;
  ctx.TEnd = TEnd;
  ctx.OutScale = OutScale;
  ctx.UsedLogMulti = c.Skala->LogMulti;
  ctx.MiniTabWide = c.MiniTabWide;
  ctx.SelectedMFrameObjectID = SelectedMFrameObjectID;
  const auto drawSeries = [&](uint8_t flags) {
    DrawDataSeqSeries(ctx, current, flags);
    // In the split order this lambda runs twice. Caption and separate axes wait for the pass with
    // tables and symbols, so they appear once and on top.
    if (!(flags & (kDataSeqDrawTable | kDataSeqDrawSymbols))) return;
    if (captionSerie) DrawSeriesCaption(c, *captionSerie, 0);
    if (!current) DrawSeparateValueAxes(c);
  };
  const auto drawFrame = [&] {
    if (framed) DrawTicksAndLabels(c);
    DrawBottomRightAxisLines(c);
    if (framed) DrawGridLines(c);
    DrawTopLeftAxisLines(c);
  };
  const TSClass_DataSeqGrid* grid = params->Layout()->Gitter();
  // Three drawing orders: a foreground grid covers the series, OriginalDrawOrder puts the complete
  // frame beneath them, and the default splits both. There curves and bars lie over the grid but
  // under the top and left axis lines, while tables and symbols cover those lines too.
  if (grid->Vordergrund()) {
    drawSeries(kDataSeqDrawAll);
    drawFrame();
  } else if (params->DrawSeries()->SeriesExtOptions()->OriginalDrawOrder()) {
    drawFrame();
    drawSeries(kDataSeqDrawAll);
  } else {
    if (framed) {
      DrawGridLines(c);
      DrawTicksAndLabels(c);
    }
    DrawBottomRightAxisLines(c);
    drawSeries(kDataSeqDrawCurve | kDataSeqDrawBar);
    DrawTopLeftAxisLines(c);
    drawSeries(kDataSeqDrawTable | kDataSeqDrawSymbols);
  }
}

// ----------------------------------------------------------------------------- registration

namespace {

// Lets code that knows only the base element type read the depth axis settings. Other element
// types return false and leave Options untouched.
bool ReadDataSequenceElevation(const TSClass_GraphicElementar& Element, TDataSequenceElevationOptions& Options) {
  const auto* element = dynamic_cast<const TSClass_DrawDataSequence*>(&Element);
  if (!element || !element->SOParams()) return false;
  const TSClass_DepthAxis* axis = element->SOParams()->TiefenAchse();
  if (!axis) return false;
  Options.AlignElevation = axis->AlignElevation();
  Options.UserStartElevation = axis->UserStartElevation();
  Options.StartElevation = axis->StartElevation();
  return true;
}

}  // namespace

void AddDrawDataSequenceClasses() {
  // Repeated or concurrent calls register just once. The base element classes are added before
  // this class, which derives from them.
  static std::once_flag once;
  std::call_once(once, [] {
    AddGraphicElementClasses();
    AddImplementedClass(TSClass_DrawDataSequence::StaticClassInfo());
    SetDataSequenceElevationReader(&ReadDataSequenceElevation);
  });
}

}  // namespace stavix
