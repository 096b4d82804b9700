// The chart element's calculation: the point tables of its series filled
// from the measurement data or query results of the objects that feed the
// element, normalised onto the chart's axes, and the data sequence a chart
// writes for its location.
#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

#include "charts/TS_DiagParams.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_AngleParam.h"
#include "charts/TS_SDChartAxes.h"
#include "charts/TS_SDChartCircle.h"
#include "charts/TS_SDChartDesign.h"
#include "charts/TS_SDChartCalcRun.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "charts/TS_SDTimeLineSpecial.h"
#include "charts/TS_SDSingleCharts.h"
#include "charts/TS_ValueAxis.h"
#include "core/EStavixError.h"
#include "core/RequestScope.h"
#include "measurements/MesChartSeries.h"
#include "measurements/MesDiagramSeries.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"

namespace stavix {

namespace {

// The grain-size analyses are stored with the samples under this data type.
const String kGrainChartDataType = u"G78";
// The object kind of samples.
constexpr int32_t kSampleObjectKind = 9;

// Whether the request that calculates the chart has been abandoned.
bool ChartCalcCancelled() {
  // A request without a cancel flag counts as not cancelled. The flag is atomic because another
  // thread may set it while the calculation runs, so each call reads it afresh.
  const std::atomic<bool>* flag = TRequestScope::CurrentCancelFlag();
  return flag && flag->load();
}

// Keeps the IDs in list order and leaves duplicates in place. The second half of each entry is
// dropped, since the loaders and series builders need only the ID.
std::vector<String> InvIDsOf(const TGroupINVIDList& list) {
  std::vector<String> ids;
  ids.reserve(list.size());
  for (const auto& entry : list) ids.push_back(entry.first);
  return ids;
}

// Yields null as soon as one link of the chain is missing, so callers test this one pointer
// instead of each step.
TSClass_SDChartSeries* SeriesOf(const TSClass_SDChartParams* params) {
  return params && params->DrawSeries() ? params->DrawSeries()->Series() : nullptr;
}

}  // namespace

namespace {

// The settings a series builder reads of one data source.
TMesSeriesSource SeriesSource(const TSDChartCalcRun& run, const TSClass_SDChartDataSource& ds,
                              TSClass_MeasurementDescription* description, TSClass_SQSingleQuery* query) {
  // Joins what changes per object (IDs, loaded object, frame object) with the fixed settings of
  // the data source. It must be filled after the run has been set for the current object. The
  // query stays null unless the data source is fed by a query.
  TMesSeriesSource source;
  source.MeasurementDescription = description;
  source.StavixObject = run.LoadedObject;
  source.SourceSingleQuery = query;
  source.ActFrameObjectType = run.FrameObjectType;
  source.ActFrameObjectID = run.FrameObjectID;
  source.INVIDType = ds.DataSourceType();
  source.INVIDList = run.InvIDs;
  source.DATTYPESList = run.DataTypes;
  source.PreSelection = ds.PreSelection();
  source.TableSelectionString = ds.TableSelectionExpression();
  return source;
}

}  // namespace

// Builds the points of one series for the object the run currently describes. The caller sets
// LoadedObject and InvIDs first. In a frame of objects it is called once per object with the same
// series. Serie may be null only for single charts, which have no picture table of their own.
void TSClass_DrawSDChart::LoadChartSerie(TSDChartCalcRun& Run, TSClass_SDChartDataSource& DataSource,
                                         TSClass_SDChartSerie* Serie) {
  TSClass_MesdataInvidList* list = GetMessDataFromGroup();
  TSClass_SDChart* chart = SDChart();
  if (!list || !chart) return;
  TSClass_SQSingleQuery* query = nullptr;
  // Three ways to get data: a data sequence chart reads the graphic data of the loaded object, a
  // data source type other than 0 loads measurement data for the run's IDs, and type 0 runs a
  // query of the group.
  if (chart->IsDataSeqXYChart()) {
    if (Run.LoadedObject) {
      std::vector<String> names;
      if (const TSClass_SDChartXY* xy = chart->XYChartSettings()) xy->GetDataSequenceNames(names);
      Run.LoadedObject->DATASEQ_CheckLoadGraphicData(INFO_IsPartOfSFrame(), names);
    }
  } else if (DataSource.DataSourceType() != 0) {
    // The list returned here replaces the one fetched at the start, so the builders below read
    // from what was loaded for these IDs and data types.
    list = LoadMessDataToGroup(Run.InvIDs, Run.DataTypes);
    if (!list) return;
  } else {
    query = GetSourceQueryFromGroup(DataSource.QueryName());
    if (!query || !Run.Database) return;
    try {
      // A query that fails with EStavixError is recorded on the element and does not end the
      // calculation; the other series still get their turn. Other exception types pass through to
      // the caller.
      query->ActFrameResultNeeded(*Run.Database, Run.FrameObjectType, Run.FrameObjectID, nullptr, false);
    } catch (const EStavixError& e) {
      AddGraphException(e);
    }
  }
  const TMesSeriesSource source = SeriesSource(Run, DataSource, INFO_GetINV(), query);

  // Single charts write into a shared result table, not into the pictures of a series. This branch
  // therefore has to come before the test that rejects a null Serie.
  if (chart->ChartType() == TCTO_DiagrammTyp::sdtSingleCharts) {
    TSClass_SDSingleCharts* single = SingleCharts();
    TSClass_SingleChartParams* params = single ? single->SingleChartParams() : nullptr;
    if (params && single->ResultTable()) CalculateSingleChartsValues(*list, source, *params, *single->ResultTable());
    return;
  }
  if (!Serie || !Serie->Pictures()) return;
  // Stays empty unless the series has a point label that is switched on, so a hidden label passes
  // no text macro to the builders.
  String textMacro;
  if (TS_Stavix* labelObj = Serie->PointLabel())
    if (const auto* label = labelObj->As<TSClass_SDChartPointLabel>(); label && label->DrawLabel())
      textMacro = label->TextMacro();
  TSClass_Table& pics = *Serie->Pictures();
  IMesLegendMacros* legend = Serie->LegendMacros();
  switch (chart->ChartType()) {
    case TCTO_DiagrammTyp::sdtTri: {
      TS_Stavix* settings = chart->Triangle();
      const TSClass_SDChartTriangle* tri = settings ? settings->As<TSClass_SDChartTriangle>() : nullptr;
      // A point in the triangle needs all three edge formulas; with one edge missing the series
      // gets no pictures.
      if (!tri || !tri->LeftEdge() || !tri->UpperEdge() || !tri->RightEdge()) return;
      MakeTriangleSerie(*list, source, tri->LeftEdge()->Formula(), tri->UpperEdge()->Formula(),
                        tri->RightEdge()->Formula(), textMacro, legend, pics);
      break;
    }
    case TCTO_DiagrammTyp::sdtXY: {
      const TSClass_SDChartXY* xy = chart->XYChartSettings();
      const TSClass_SDChartParameter* x = xy && xy->XAxis() ? xy->XAxis()->ChartParameter() : nullptr;
      const TSClass_SDChartParameter* y = xy && xy->YAxis() ? xy->YAxis()->ChartParameter() : nullptr;
      if (!x || !y) return;
      const TSClass_SDChartXYSeriesParameters* own = Serie->XYSeriesParameters();
      // Each axis falls back on its own: a series that sets only an X formula uses that for X and
      // the Y axis formula for Y. Both axis parameters must exist even when the series overrides
      // both formulas.
      String xFormula = own ? own->XFormula() : String();
      String yFormula = own ? own->YFormula() : String();
      if (xFormula.empty()) xFormula = x->Formula();
      if (yFormula.empty()) yFormula = y->Formula();
      // The sort field belongs to the line connection; a series without one passes an empty field.
      const TSClass_SDChartLineConnection* conn = Serie->SDChartLineConnection();
      MakeXYSerie(*list, source, chart->IsDataSeqXYChart(), chart->IsDynamicMeasurementDataXYChart(), x, xFormula,
                  yFormula, textMacro, conn ? conn->SortField() : String(), legend, pics);
      break;
    }
    case TCTO_DiagrammTyp::sdtSchoeller: {
      TS_Stavix* settings = chart->SchoellerChart();
      if (auto* sc = settings ? settings->As<TSClass_SDChartSchoeller>() : nullptr)
        MakeSchoellerSerie(*list, source, *sc, legend, pics);
      break;
    }
    case TCTO_DiagrammTyp::sdtGeneseBbg:
    case TCTO_DiagrammTyp::sdtPiper:
    case TCTO_DiagrammTyp::sdtDurov:
      // The three diagrams share one parameter interface, fetched by chart type. Without
      // parameters nothing is built and the series keeps the table it had.
      if (IDiagParams* diagram = DiagramParams()) {
        if (chart->ChartType() == TCTO_DiagrammTyp::sdtPiper)
          MakePiperSerie(*list, source, textMacro, *diagram, legend, pics);
        else if (chart->ChartType() == TCTO_DiagrammTyp::sdtDurov)
          MakeDurovSerie(*list, source, textMacro, *diagram, legend, pics);
        else
          MakeGeneseSerie(*list, source, textMacro, *diagram, legend, pics);
      }
      break;
    case TCTO_DiagrammTyp::sdtCircle: {
      TS_Stavix* settings = chart->CircleChart();
      const TSClass_SDChartCircle* circle = settings ? settings->As<TSClass_SDChartCircle>() : nullptr;
      const TSClass_SDChartAxisCircle* axis = circle ? circle->SDChartAxisCircle() : nullptr;
      TS_Stavix* radial = axis ? axis->ChartParameter() : nullptr;
      const auto* parameter = radial ? radial->As<TSClass_SDChartParameter>() : nullptr;
      const TSClass_AngleParam* angle = circle ? circle->AngleParam() : nullptr;
      // A circle chart needs a radial parameter and an angle parameter to place a point, so it
      // gives up if either is missing.
      if (!parameter || !angle) return;
      const TSClass_SDChartLineConnection* conn = Serie->SDChartLineConnection();
      MakeCircleSerie(*list, source, *parameter, *angle, textMacro, conn ? conn->SortField() : String(), legend, pics);
      break;
    }
    default: break;  // a rose chart loads its data but builds no pictures
  }
}

// Looks up the settings by the current chart type, so the result changes with the type. Callers
// must expect null.
IDiagParams* TSClass_DrawSDChart::DiagramParams() const {
  const TSClass_SDChart* chart = SDChart();
  return chart ? ChartDiagParams(chart->TypeSettings(chart->ChartType())) : nullptr;
}

// The list is cleared before the lookup, so a chart without diagram parameters ends with an empty
// list and not with the entries of an earlier call.
void TSClass_DrawSDChart::DiagramDataTypes(std::vector<String>& List) const {
  List.clear();
  const TSClass_SDChart* chart = SDChart();
  if (const TSClass_DiagParams* params = chart ? ChartDiagParams(chart->TypeSettings(chart->ChartType())) : nullptr)
    params->GetUsedDatTypes(List);
}

// The result tells whether the chart is defined well enough to calculate, not whether data types
// were found. A triangle without its edges returns false, which stops CreateElementPictures, while
// a Schoeller chart without parameters returns true with an empty list.
bool TSClass_DrawSDChart::ChartDataTypes(std::vector<String>& List) const {
  List.clear();
  const TSClass_SDChart* chart = SDChart();
  if (!chart) return false;
  switch (chart->ChartType()) {
    case TCTO_DiagrammTyp::sdtTri: {
      TS_Stavix* settings = chart->Triangle();
      const TSClass_SDChartTriangle* tri = settings ? settings->As<TSClass_SDChartTriangle>() : nullptr;
      if (!tri || !tri->EdgesDefined()) return false;
      tri->GetUsedDatTypes(List);
      return true;
    }
    case TCTO_DiagrammTyp::sdtXY: {
      const TSClass_SDChartXY* xy = chart->XYChartSettings();
      if (!xy || !xy->AxisDefined()) return false;
      // A chart based on the Stavix object itself asks for no measurement data types; the empty
      // list is intended and the result is still true.
      if (!chart->IsBasedOnStavixObjectChart()) xy->GetUsedDatTypes(List);
      return true;
    }
    case TCTO_DiagrammTyp::sdtGeneseBbg:
    case TCTO_DiagrammTyp::sdtPiper:
    case TCTO_DiagrammTyp::sdtDurov: DiagramDataTypes(List); return true;
    case TCTO_DiagrammTyp::sdtSingleCharts: {
      const TSClass_SDSingleCharts* single = chart->SingleCharts();
      if (single && single->SingleChartParams()) single->SingleChartParams()->GetUsedDatTypes(List);
      return true;
    }
    // The grain chart uses one fixed data type, whatever its series are set to.
    case TCTO_DiagrammTyp::sdtGrain: List.push_back(kGrainChartDataType); return true;
    case TCTO_DiagrammTyp::sdtSchoeller: {
      TS_Stavix* settings = chart->SchoellerChart();
      const TSClass_SDChartSchoeller* sc = settings ? settings->As<TSClass_SDChartSchoeller>() : nullptr;
      if (sc && sc->SchoellerChartParams()) sc->SchoellerChartParams()->GetUsedDatTypes(List);
      return true;
    }
    case TCTO_DiagrammTyp::sdtCircle: {
      TS_Stavix* settings = chart->CircleChart();
      const TSClass_SDChartCircle* circle = settings ? settings->As<TSClass_SDChartCircle>() : nullptr;
      if (circle) circle->GetUsedDatTypes(List);
      return true;
    }
    case TCTO_DiagrammTyp::sdtTimeLine: {
      // Time line series hang on the chart parameters, not on the chart as the other type settings
      // do. Without them there is nothing to calculate, hence false.
      const TSClass_SDChartParams* params = SDChartParams();
      const TSClass_SDTimeLineDrawSeries* tl = params ? params->TimeLineDrawSeries() : nullptr;
      const TSClass_SDTimeLineSeries* series = tl ? tl->TimeLineSeries() : nullptr;
      if (!series) return false;
      series->GetUsedDatTypes(List);
      return true;
    }
    case TCTO_DiagrammTyp::sdtRose: {
      // The rose's data are loaded into the group like every other chart's;
      // its sectors are calculated by the rose itself, not here.
      TS_Stavix* settings = chart->RoseChart();
      const TSClass_SDChartRose* rose = settings ? settings->As<TSClass_SDChartRose>() : nullptr;
      if (rose) rose->GetUsedDatTypes(List);
      return true;
    }
    default: return false;
  }
}

// Runs the whole calculation in a fixed order: clear, find the data types, load each series, take
// statistics, normalise onto the axes, finish the legend. Normalising needs the ranges of all
// series, so it cannot start before the last one is loaded.
void TSClass_DrawSDChart::CreateElementPictures() {
  // Clearing comes ahead of every check, so an early return for a missing database, chart or axis
  // does not leave the pictures of the previous calculation standing.
  ClearElementPictures();
  TSDChartCalcRun run;
  run.Database = INFO_GetDatabase();
  if (!run.Database) return;
  TSClass_SDChartParams* params = SDChartParams();
  TSClass_SDChart* chart = SDChart();
  if (!params || !chart) return;
  run.LoadedObject = GetLoadedFrameObject();
  if (!ChartDataTypes(run.DataTypes)) return;
  const TCTO_DiagrammTyp type = chart->ChartType();
  // Time lines have their own loading and final calculation and leave here, so nothing below
  // applies to them. They finish the legend themselves.
  if (type == TCTO_DiagrammTyp::sdtTimeLine) {
    if (!run.LoadedObject) run.LoadedObject = INFO_GetDataBaseSV();
    // A frame of objects feeds the series from its objects; elsewhere the
    // series need an object, without one nothing is loaded.
    if (run.LoadedObject || (INFO_IsPartOfMFrame() && MFrameObjectCount() > 0)) LoadTimeLineSeries(run);
    if (TSClass_SDTimeLineDrawSeries* tl = params->TimeLineDrawSeries())
      if (TSClass_SDTimeLineSeries* tlSeries = tl->TimeLineSeries()) {
        // Statistics and legend texts are calculated once the series are loaded and before the
        // final time line calculation.
        tlSeries->CalculateSummaryStatistic();
        tlSeries->CalculateTimeLineSpecialsLegendText();
      }
    FinalTimeLineCalculation();
    LEGEND_FinalCalculation();
    return;
  }

  TSClass_SDChartSeries* series = SeriesOf(params);
  TSClass_SDSingleCharts* single = SingleCharts();
  TSClass_SDChartDataSource* singleSource = single ? single->SDChartDataSource() : nullptr;
  // In a frame with objects, each data source picks its objects by index. Grain series choose
  // their sample themselves, so they are loaded in one call and not object by object.
  if (INFO_IsPartOfMFrame() && MFrameObjectCount() > 0) {
    if (type == TCTO_DiagrammTyp::sdtGrain)
      LoadGrainSeries(run);
    else
      LoadFrameObjects(run);
  } else {
    // The loaded frame object takes precedence, with the object from INFO_GetDataBaseSV as
    // fallback. If neither exists no series is loaded, yet the final calculation and the legend
    // below still run.
    TSClass_StavixObject* feeding = run.LoadedObject ? run.LoadedObject : INFO_GetDataBaseSV();
    if (feeding) {
      run.LoadedObject = feeding;
      if (type == TCTO_DiagrammTyp::sdtGrain) {
        LoadGrainSeries(run);
      } else if (type == TCTO_DiagrammTyp::sdtSingleCharts) {
        if (singleSource) {
          TGroupINVIDList ids;
          GetINVIDListFromGroup(singleSource->DataSourceType(), ids, singleSource->INVArten(),
                                singleSource->INVArtenField(), singleSource->INVArtenExcl(), run.FrameObjectType,
                                run.FrameObjectID);
          // The run's IDs are set immediately before the load, because LoadChartSerie takes them
          // from the run and not as an argument.
          run.InvIDs = InvIDsOf(ids);
          LoadChartSerie(run, *singleSource, nullptr);
        }
      } else if (series) {
        for (int i = 0; i < series->Count(); ++i) {
          TSClass_SDChartSerie* s = series->Serie(i);
          TSClass_SDChartDataSource* ds = s ? s->DataSource() : nullptr;
          if (!ds) continue;
          // Each series selects its IDs by its own data source, so the list is rebuilt per series
          // and InvIDs is overwritten before each load.
          TGroupINVIDList ids;
          GetINVIDListFromGroup(ds->DataSourceType(), ids, ds->INVArten(), ds->INVArtenField(), ds->INVArtenExcl(),
                                run.FrameObjectType, run.FrameObjectID);
          run.InvIDs = InvIDsOf(ids);
          LoadChartSerie(run, *ds, s);
        }
      }
    }
  }

  // Only chart types with value axes need a final calculation here. The others, such as Piper or
  // triangle charts, go straight to the legend.
  switch (type) {
    case TCTO_DiagrammTyp::sdtXY:
      if (const TSClass_SDChartXY* xy = chart->XYChartSettings(); xy && series && xy->XAxis() && xy->YAxis() &&
                                                                  xy->XAxis()->AxisParams() && xy->YAxis()->AxisParams()) {
        // Summary, specials and trend are calculated while the tables still hold measured values;
        // FinalChartCalculation then normalises those same tables.
        series->CalculateSummaryStatistic();
        series->CalculateChartSpecialsLegendText();
        series->CalculateTrendStatistics();
        FinalChartCalculation(*xy->XAxis()->AxisParams(), *xy->YAxis()->AxisParams());
      }
      break;
    case TCTO_DiagrammTyp::sdtGrain: {
      TS_Stavix* settings = chart->GrainChart();
      const TSClass_SDChartGrain* g = settings ? settings->As<TSClass_SDChartGrain>() : nullptr;
      if (g && g->XAxis() && g->YAxis() && g->XAxis()->AxisParams() && g->YAxis()->AxisParams())
        FinalChartCalculation(*g->XAxis()->AxisParams(), *g->YAxis()->AxisParams());
      break;
    }
    case TCTO_DiagrammTyp::sdtSchoeller: {
      TS_Stavix* settings = chart->SchoellerChart();
      const TSClass_SDChartSchoeller* sc = settings ? settings->As<TSClass_SDChartSchoeller>() : nullptr;
      if (sc && sc->ValueAxisParamsX() && sc->ValueAxisParamsY())
        FinalChartCalculation(*sc->ValueAxisParamsX(), *sc->ValueAxisParamsY());
      break;
    }
    case TCTO_DiagrammTyp::sdtCircle: {
      TS_Stavix* settings = chart->CircleChart();
      const TSClass_SDChartCircle* circle = settings ? settings->As<TSClass_SDChartCircle>() : nullptr;
      const TSClass_SDChartAxisCircle* axis = circle ? circle->SDChartAxisCircle() : nullptr;
      if (axis && axis->AxisParams() && circle->AngleParam())
        FinalCircleCalculation(*axis->AxisParams(), *circle->AngleParam());
      break;
    }
    default: break;
  }
  // Comes last so that the legend is finished after all series have been loaded and normalised.
  LEGEND_FinalCalculation();
}

// Walks the objects on the outside and the series on the inside, so a series open to all objects
// collects its points in object order. LoadedObject and InvIDs are overwritten on the way and hold
// the values of the last load afterwards.
void TSClass_DrawSDChart::LoadFrameObjects(TSDChartCalcRun& Run) {
  TSClass_SDChartSeries* series = SeriesOf(SDChartParams());
  const bool single = ChartType() == TCTO_DiagrammTyp::sdtSingleCharts;
  TSClass_SDSingleCharts* singleCharts = SingleCharts();
  const int32_t count = MFrameObjectCount();
  for (int32_t i = 1; i <= count; ++i) {
    // Checked once per object. Stopping here keeps what is already loaded, and the caller goes on
    // to normalise that partial result.
    if (ChartCalcCancelled()) return;
    auto loadFor = [&](TSClass_SDChartDataSource& ds, TSClass_SDChartSerie* serie) {
      // The index counts from 1 and 0 means every object. With three objects and index 2, rounds 1
      // and 3 return here and round 2 asks for the object at position 1, because
      // GetLoadedMFrameObject is called with i - 1.
      if (ds.MFrameObjIndex() != 0 && ds.MFrameObjIndex() != i) return;
      TGroupINVIDList ids;
      TSClass_StavixObject* object =
          GetLoadedMFrameObject(i - 1, ds.DataSourceType(), ids, ds.INVArten(), ds.INVArtenField(),
                                ds.INVArtenExcl(), Run.FrameObjectType, Run.FrameObjectID);
      // An object that cannot be fetched is skipped for this data source only; the next series and
      // objects are still tried.
      if (!object) return;
      Run.InvIDs = InvIDsOf(ids);
      Run.LoadedObject = object;
      LoadChartSerie(Run, ds, serie);
    };
    if (single) {
      // Single charts have one data source for the whole element, so the series are not looked at.
      if (TSClass_SDChartDataSource* ds = singleCharts ? singleCharts->SDChartDataSource() : nullptr)
        loadFor(*ds, nullptr);
      continue;
    }
    for (int s = 0; series && s < series->Count(); ++s) {
      TSClass_SDChartSerie* serie = series->Serie(s);
      if (TSClass_SDChartDataSource* ds = serie ? serie->DataSource() : nullptr) loadFor(*ds, serie);
    }
  }
}

// Fills each grain series from one sample, bypassing LoadChartSerie. Besides the pictures, a
// series receives areas and a curve that belong to its drawing.
void TSClass_DrawSDChart::LoadGrainSeries(TSDChartCalcRun& Run) {
  TSClass_MesdataInvidList* list = GetMessDataFromGroup();
  TSClass_SDChartSeries* series = SeriesOf(SDChartParams());
  const TSClass_SDChart* chart = SDChart();
  TS_Stavix* settings = chart ? chart->GrainChart() : nullptr;
  const TSClass_SDChartGrain* grain = settings ? settings->As<TSClass_SDChartGrain>() : nullptr;
  if (!list || !series) return;
  const bool inFrame = INFO_IsPartOfMFrame();
  const String databaseName = Run.Database ? Run.Database->DatabaseName() : String();
  for (int i = 0; i < series->Count(); ++i) {
    if (ChartCalcCancelled()) return;
    TSClass_SDChartSerie* s = series->Serie(i);
    TSClass_SDChartDataSource* ds = s ? s->DataSource() : nullptr;
    if (!ds || !s->Pictures()) continue;
    TGroupINVIDList ids;
    TSClass_StavixObject* object = Run.LoadedObject;
    if (inFrame) {
      // Sample numbers count from 1 while the frame's objects count from 0: sample 3 is fetched at
      // position 2. Each series can thus show another sample, whereas outside a frame all series
      // share the run's object.
      object = GetLoadedMFrameObject(int32_t(ds->SampleNumber()) - 1, kSampleObjectKind, ids, u"", u"", false,
                                     Run.FrameObjectType, Run.FrameObjectID);
      if (!object) continue;
    } else {
      if (!object) continue;
      GetINVIDListFromGroup(kSampleObjectKind, ids, u"", u"", false, Run.FrameObjectType, Run.FrameObjectID);
    }
    // Read only after the ID lookup above, which is handed the run's frame object ID. That ID
    // wins; the first ID of the list is used only when it is empty.
    String invID = Run.FrameObjectID;
    if (invID.empty() && !ids.empty()) invID = ids.front().first;
    // Declared inside the loop so that each series starts with empty results. MakeGrainSerie fills
    // them, and the move below hands them over to the series.
    StavixPtr<TS_Stavix> areas, polyCurve;
    // Without grain settings the sum is drawn, as true is the default.
    MakeGrainSerie(*list, INFO_GetINV(), object, databaseName, invID, String(), s->LegendMacros(), *s->Pictures(),
                   areas, polyCurve, grain ? grain->DrawSum() : true);
    s->TakeGrainResults(std::move(areas), std::move(polyCurve));
  }
}

// Works in two passes. The first widens both axes to the values of all series, the second
// normalises every table onto those common ranges. With one series from 0 to 10 and another from 5
// to 50, the first cannot be scaled before the axis has seen the 50.
void TSClass_DrawSDChart::FinalChartCalculation(TSClass_ValueAxisParams& ValueAxisParamsX,
                                                TSClass_ValueAxisParams& ValueAxisParamsY) {
  TSClass_SDChartSeries* series = SeriesOf(SDChartParams());
  const TSClass_SDChart* chart = SDChart();
  if (!series || !chart) return;
  const bool schoeller = chart->ChartType() == TCTO_DiagrammTyp::sdtSchoeller;
  const bool xy = chart->ChartType() == TCTO_DiagrammTyp::sdtXY;
  const bool categories = chart->IsXYCategoriesChart();
  const bool distance = chart->IsXYCategoriesDistanceChart();
  // Stays 0 if the Schoeller settings are missing, in which case the loop over the column pairs
  // below does nothing.
  int paramCount = 0;
  if (schoeller)
    if (TS_Stavix* settings = chart->SchoellerChart())
      if (const auto* sc = settings->As<TSClass_SDChartSchoeller>()) paramCount = sc->ParamCount();

  // The axis parameters outlive a calculation, so the total range is reset first; otherwise
  // extremes of data no longer shown would keep the axes too wide.
  ValueAxisParamsX.ResetGesamtMinMax();
  ValueAxisParamsY.ResetGesamtMinMax();
  TSClass_SDChartSerie* most = nullptr;
  for (int i = 0; i < series->Count(); ++i) {
    TSClass_SDChartSerie* s = series->Serie(i);
    // Series without points are left out, as they have no minimum or maximum to add to the axis.
    if (!s || !s->Pictures() || s->Pictures()->RecordCount() == 0) continue;
    if (schoeller) {
      // DataMinValue and DataMaxValue are reused for both axes. The X range must be handed to its
      // axis before the second call overwrites it with the Y range.
      s->CalculateDataMinMaxSchoeller(0, paramCount);
      ValueAxisParamsX.SetGesamtMinMax(s->DataMinValue, s->DataMaxValue);
      s->CalculateDataMinMaxSchoeller(1, paramCount);
      ValueAxisParamsY.SetGesamtMinMax(s->DataMinValue, s->DataMaxValue);
      continue;
    }
    if (categories) {
      if (!distance) s->CalculateXRecordCategories();
      // Finds the series with the most records, which sets the number of categories. The
      // comparison is strict, so a tie keeps the earlier series: with 4, 7 and 7 records the
      // second one is chosen.
      if (!most || s->Pictures()->RecordCount() > most->Pictures()->RecordCount()) most = s;
    }
    // Column 0 holds the X values and column 1 the Y values. Both calculations write the same two
    // fields, so each result goes to its axis before the next call.
    s->CalculateDataMinMax(0);
    ValueAxisParamsX.SetGesamtMinMax(s->DataMinValue, s->DataMaxValue);
    s->CalculateDataMinMax(1);
    ValueAxisParamsY.SetGesamtMinMax(s->DataMinValue, s->DataMaxValue);
  }
  ValueAxisParamsX.CheckGesamtMinMax();
  ValueAxisParamsY.CheckGesamtMinMax();
  // The categories are prepared between the passes: the record count is known only after the
  // first, and the X axis must be ready before the second. If no series has points the count is 0.
  if (categories) ValueAxisParamsX.PrepareAxisCategories(most ? most->Pictures()->RecordCount() : 0, distance);

  for (int i = 0; i < series->Count(); ++i) {
    TSClass_SDChartSerie* s = series->Serie(i);
    TSClass_Table* pics = s ? s->Pictures() : nullptr;
    if (!pics) continue;
    if (schoeller) {
      // A Schoeller table holds an X and Y column pair per parameter. With three parameters, X
      // takes columns 0, 2 and 4 and Y takes columns 1, 3 and 5.
      for (int a = 0; a < paramCount; ++a) {
        ValueAxisParamsX.NormiereWerte(*pics, 2 * a);
        ValueAxisParamsY.NormiereWerte(*pics, 2 * a + 1);
      }
      continue;
    }
    ValueAxisParamsX.NormiereWerte(*pics, 0);
    // Sits between the two normalisations on purpose: X is already on the axis scale, while Y
    // still holds the measured values. Moving it past the next line would give it normalised Y
    // values.
    if (xy) s->CalculateShowRangeStatistic(true);
    ValueAxisParamsY.NormiereWerte(*pics, 1);
    if (xy) {
      // The statistics lines span the full width of the chart in normalised X, from 0 to 1, so
      // only their Y values remain to be normalised.
      s->FullStatisticResults.NSerieMinX = 0;
      s->FullStatisticResults.NSerieMaxX = 1;
      s->NormiereStatistic(ValueAxisParamsY);
      // Trend lines run across both axes and were calculated from measured values, so they are
      // brought onto the same scales as the points.
      if (TS_Stavix* lines = s->CalculatedLines())
        if (auto* specials = lines->As<TSClass_SDTimeLineSpecials>())
          specials->NormiereTrendLines(ValueAxisParamsX, ValueAxisParamsY);
    }
  }
  // The labels come from the longest series, the same one that set the category count. Without any
  // points the old labels are cleared so that they do not stay on the axis.
  if (categories) {
    if (most)
      most->CalculateCategorieLabels(ValueAxisParamsX);
    else
      ValueAxisParamsX.ClearCategoriesLabels();
  }
}

// Writes the data sequence of the chart into the object's table and returns true only if that was
// done. The points must already be calculated, since the first series is read as it stands and
// nothing is loaded here.
bool TSClass_DrawSDChart::CalculateDataSequence(TSClass_StavixObject* StavixObject) {
  const TSClass_SDChart* chart = SDChart();
  if (!StavixObject || !chart || !chart->IsDataSeqXYChart()) return false;
  const TSClass_SDChartSeries* series = SeriesOf(SDChartParams());
  const TSClass_SDChartSerie* first = series ? series->Serie(0) : nullptr;
  TSClass_SDChartDesign* design = SDChartParams()->ChartDesign();
  const TSClass_UserPolyLines* lines = design ? design->UserPolyLines() : nullptr;
  // The sequence is derived with the user's poly lines, so without at least one line there is
  // nothing to write.
  if (!lines || lines->Count() == 0) return false;
  if (!first || !first->Pictures() || first->Pictures()->RecordCount() == 0) return false;
  TSClass_Table* table = StavixObject->DATASEQ_TableNeeded(GetUserClassName());
  if (!table) return false;
  // Cleared only after every check has passed, so a chart that cannot deliver a sequence leaves
  // the stored records untouched. Clearing also makes a repeated calculation replace the records
  // and not append to them.
  table->TableData()->ClearRecords();
  design->CalculateDataSequence(*first, *table);
  return true;
}

// The circle counterpart of FinalChartCalculation, with the same two passes but one value axis,
// the radius. The angle has no range to collect, as its settings come ready in AAngleParam.
void TSClass_DrawSDChart::FinalCircleCalculation(TSClass_ValueAxisParams& ValueAxisParamsX,
                                                 const TSClass_AngleParam& AAngleParam) {
  TSClass_SDChartSeries* series = SeriesOf(SDChartParams());
  if (!series) return;
  ValueAxisParamsX.ResetGesamtMinMax();
  for (int i = 0; i < series->Count(); ++i) {
    TSClass_SDChartSerie* s = series->Serie(i);
    if (!s || !s->Pictures() || s->Pictures()->RecordCount() == 0) continue;
    // Only column 0, the radial value, widens the axis; the angle column is left out of the range.
    s->CalculateDataMinMax(0);
    ValueAxisParamsX.SetGesamtMinMax(s->DataMinValue, s->DataMaxValue);
  }
  ValueAxisParamsX.CheckGesamtMinMax();
  // Both columns are converted in one call, because a point's position on the circle depends on
  // radius and angle together.
  for (int i = 0; i < series->Count(); ++i)
    if (TSClass_SDChartSerie* s = series->Serie(i); s && s->Pictures())
      ValueAxisParamsX.NormiereKreisWerte(*s->Pictures(), 0, 1, AAngleParam);
}

bool TSClass_DrawSDChart::DataSeq_CalculateSeries(TSClass_DatabaseProject* PrjObj,
                                                  TSClass_StavixObject* StavixObject) {
  (void)PrjObj;
  // The project object is not needed; the result is that of CalculateDataSequence, so false means
  // that no sequence was written.
  return CalculateDataSequence(StavixObject);
}

}  // namespace stavix
