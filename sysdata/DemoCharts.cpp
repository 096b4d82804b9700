// The charts of the demo: the water analysis WAS and the layout "Charts".
#include "DemoCharts.h"

#include <iterator>

#include "DemoLayoutParts.h"
#include "DemoSamples.h"
#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_DiagParams.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDChartAxes.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_ValueAxis.h"
#include "core/EStavixError.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_Font.h"
#include "layouts/TS_SObjectFrame.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvType.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

// The main ions of a water analysis, in mg/l.
struct TDemoIon {
  const char16_t* Field;
  const char16_t* Name;
};
const TDemoIon kDemoIons[] = {{u"CA", u"Calcium"},        {u"MG", u"Magnesium"}, {u"NA", u"Sodium"},
                              {u"K", u"Potassium"},       {u"HCO3", u"Hydrogen carbonate"},
                              {u"CL", u"Chloride"},       {u"SO4", u"Sulphate"}};
constexpr int kDemoIonCount = int(std::size(kDemoIons));

// One analysis per demo sample, in the order of kDemoIons: every sample is
// complete and its ion balance error stays below 2 % (the limit of a
// plausible analysis whose ion sum reaches 5 mmol(eq)/l; all of them do).
// The water changes with depth from a calcium hydrogen carbonate water to a
// sodium chloride water (the second sample richer in magnesium sulphate), and
// its ion sum grows as its conductivity does: the samples lie apart in the
// Piper diagram, so that their chloride labels stand free of each other.
const char16_t* const kDemoAnalyses[kDemoSampleCount][kDemoIonCount] = {
    {u"76", u"12", u"13", u"3", u"246", u"19", u"39"},
    {u"47", u"27", u"14", u"2", u"157", u"20", u"101"},
    {u"56", u"7", u"49", u"4", u"191", u"67", u"27"},
    {u"39", u"9", u"75", u"5", u"140", u"107", u"35"},
    {u"28", u"5", u"100", u"6", u"100", u"150", u"21"}};

constexpr int32_t kDemoChartWidth = 1500;
constexpr int32_t kDemoChartHeight = 1100;

void DemoSeriesFromSamples(TSClass_SDChartSerie& serie, const String& labelMacro) {
  // the samples of the frame's borehole feed the series
  serie.DataSource()->SetDataSourceType(9);
  serie.Symbol()->SetXWide(30);
  serie.Symbol()->SetYWide(30);
  auto* label = serie.PointLabel()->As<TSClass_SDChartPointLabel>();
  label->SetDrawLabel(true);
  label->SetTextMacro(labelMacro);
  label->Font()->SetFontSize(8);
}

void DemoAxis(TSClass_SDChartAxis& axis, const String& formula, const String& title, double from, double to,
              double step, uint8_t decimals) {
  axis.ChartParameter()->SetFormula(formula);
  axis.ChartParameter()->SetTitle(title);
  TSClass_ValueAxisParams* scale = axis.AxisParams();
  scale->SetUserRange(true);
  scale->SetUserVon(from);
  scale->SetUserBis(to);
  scale->SetUseAnzahlHaupt(false);
  scale->SetStep(step);
  scale->SetAnzahlTeil(1);
  scale->SetDecimals(decimals);
  scale->SetCutDec(false);
}

}  // namespace

void AddDemoWaterAnalysisType(TSClass_MeasurementDescription& description) {
  if (TSClass_MeasurementInvType* prb = description.GetInvTypes()->FindInvType(u"PRB"))
    prb->DataTypes()->AddString(u"WAS");
  TSClass_MeasurementDataType* was = description.GetDataTypes()->AddDataType();
  was->SetDescriptor(u"WAS");
  was->SetDisplayNameCLDefault(u"Main ions");
  TSClass_MeasurementParameterGroup* g = was->MeasurementParameterGroups()->AddGroup();
  g->SetDescriptor(u"WAS");
  g->SetDisplayNameCLDefault(u"Main ions");
  for (const TDemoIon& ion : kDemoIons) {
    TSClass_FieldDef* f = g->ParamDefs()->AddField(ion.Field, u"N", 8, 1, ion.Name);
    f->SetField_Grp(u"WAS");
    f->SetField_Unit(u"mg/l");
  }
}

void WriteDemoWaterAnalyses(TPJO_Database& db, const String& syslib, const String& projectID, int32_t locationID) {
  auto system = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  system->DESCRIPTION_LoadFromFolder(syslib);
  const TSClass_MeasurementDataType* was = system->FindDataType(u"WAS");
  if (!was) throw EStavixError::CreateStr(u"The demo measurement description has no data type WAS.");
  MEASUREMENTS_ROOT_AddDataType(db, *was, 0, nullptr, {u"PRB"});
  const TSClass_MeasurementDataType& dataType = *MEASUREMENTS_DatabaseINV(db)->FindDataType(u"WAS");
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  dataType.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*table->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
  for (int i = 0; i < kDemoSampleCount; ++i) {
    TSClass_Record* r = table->AppendRecord();
    r->SetValue(0, DemoSampleINVID(projectID, locationID, i + 1));
    r->SetValue(1, u"PRB");
    r->SetValue(3, u"S" + IntToStr(int64_t(i + 1)));
    r->SetValue(4, u"04.03.2024");
    for (int k = 0; k < kDemoIonCount; ++k) r->SetValueByFieldName(kDemoIons[k].Field, kDemoAnalyses[i][k]);
  }
  MEASUREMENTS_InsertTable(db, dataType, *table, TMESSave::msop_NewSMPID, 0);
}

void WriteChartsLayout(const String& fileName) {
  auto layout = NewDemoLayout();
  // a single-object frame that a request binds to its borehole
  auto* frame = AddDemoElement<TSClass_SObjectFrame>(*layout->GraphicObjects(), SLOT_SObjectFrame, u"Borehole",
                                                     TElementRectangle{100, 100, 1900, 2770});

  // pH against electrical conductivity, each point labelled with its conductivity
  auto* xy = AddDemoElement<TSClass_DrawSDChart>(*frame->GroupObjects(), SLOT_ESSL, u"XY chart",
                                                 TElementRectangle{200, 200, kDemoChartWidth, kDemoChartHeight});
  TSClass_SDChart* chart = xy->SDChart();
  chart->SetChartType(TCTO_DiagrammTyp::sdtXY);
  TSClass_SDChartXY* settings = chart->XYChartSettings();
  DemoAxis(*settings->XAxis(), u"$W01:PH$", u"pH value", 6.5, 7.5, 0.5, 1);
  DemoAxis(*settings->YAxis(), u"$W01:LF$", String(u"Electrical conductivity [") + kDemoConductivityUnit + u"]", 400,
           700, 100, 0);
  DemoSeriesFromSamples(*xy->SDChartParams()->DrawSeries()->Series()->AddSerie(), u"$W01:LF$");

  // the main ions of the samples in a Piper diagram, labelled with their chloride
  auto* piper = AddDemoElement<TSClass_DrawSDChart>(
      *frame->GroupObjects(), SLOT_ESSL, u"Piper diagram",
      TElementRectangle{200, 200 + kDemoChartHeight + 100, kDemoChartWidth, kDemoChartHeight + 300});
  piper->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtPiper);
  DemoSeriesFromSamples(*piper->SDChartParams()->DrawSeries()->Series()->AddSerie(), u"$WAS:CL$");
  AddDemoStartPageLink(*layout);
  layout->SaveToFile(fileName);
}

}  // namespace stavix
