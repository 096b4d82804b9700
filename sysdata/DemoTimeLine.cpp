// The time line of the demo: filter readings and the layout "TimeLine".
#include "DemoTimeLine.h"

#include "DemoLayoutParts.h"
#include "boreholelogs/TS_DrawGraphicLegend.h"
#include "boreholelogs/TS_LegendItems.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_LegendMacros.h"
#include "charts/TS_RegressionResults.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_SDTimeLineChart.h"
#include "charts/TS_SDTimeLineSerie.h"
#include "charts/TS_SDTimeLineSpecial.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SLLink.h"
#include "graphics/TS_SLQLSettingParams.h"
#include "graphics/TS_SLQLSettings.h"
#include "graphics/TS_SignOutLine.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_SObjectFrame.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvType.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

struct TDemoReading {
  const char16_t* Date;
  const char16_t* PH;
};

// One reading a month, in the middle of the month.
const TDemoReading kDemoReadings[kDemoFilterReadingCount] = {
    {kDemoFirstReading, u"7.10"}, {u"15.02.2025", u"7.15"}, {u"15.03.2025", u"7.05"}, {u"15.04.2025", u"7.20"},
    {u"15.05.2025", u"7.25"},     {u"15.06.2025", u"7.18"}, {u"15.07.2025", u"7.30"}, {u"15.08.2025", u"7.28"},
    {u"15.09.2025", u"7.35"},     {u"15.10.2025", u"7.32"}, {u"15.11.2025", u"7.40"}, {kDemoLastReading, u"7.38"}};

constexpr uint16_t kTimeIntervalControl = 476;

}  // namespace

void AddDemoFilterInvType(TSClass_MeasurementDescription& description) {
  TSClass_MeasurementInvType* fil = description.GetInvTypes()->AddInvType();
  fil->SetDescriptor(u"FIL");
  fil->SetDisplayNameCLDefault(u"Filters");
  fil->SetOptions(uint32_t(TMesPointRegType::mprt_FilReg));
  fil->DataTypes()->AddString(u"W01");
}

void WriteDemoFilterReadings(TPJO_Database& db, const String& syslib, const String& filterINVID) {
  (void)syslib;
  if (filterINVID.empty()) throw EStavixError::CreateStr(u"The demo filter has no inventory id.");
  const TSClass_MeasurementDataType* dataType = MEASUREMENTS_DatabaseINV(db)->FindDataType(u"W01");
  if (!dataType) throw EStavixError::CreateStr(u"The demo project has no data type W01.");
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  dataType->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*table->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
  for (const TDemoReading& reading : kDemoReadings) {
    TSClass_Record* r = table->AppendRecord();
    r->SetValue(0, filterINVID);
    r->SetValue(1, u"FIL");
    r->SetValue(3, String(u"Reading ") + reading.Date);
    r->SetValue(4, reading.Date);
    r->SetValueByFieldName(u"PH", reading.PH);
  }
  MEASUREMENTS_InsertTable(db, *dataType, *table, TMESSave::msop_NewSMPID, 0);
}

void WriteTimeLineLayout(const String& fileName) {
  auto layout = NewDemoLayout();
  layout->GetChild<TSClass_GraphicExtConfig>(11)->SetEnablePortalFunctions(true);
  auto* frame = AddDemoBoreholeFrame(*layout, u"time-line");
  auto* element = AddDemoElement<TSClass_DrawSDChart>(*frame->GroupObjects(), SLOT_ESSL, u"TimeLine",
                                                      TElementRectangle{200, 300, 1600, 1200});
  element->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtTimeLine);
  auto* tl = element->TimeLineSettings();
  if (!tl) throw EStavixError::CreateStr(u"The chart element has no time-line settings.");

  // The time axis: the readings' year, horizontal date labels, each a link
  // to this page from the first day of its month to the end of the year.
  // Every month of the year holds a reading, so every label's interval does,
  // on every page the links lead to: also a label after the last reading
  // (on a page of a shorter interval) or at the end of the year, whose own
  // date would start an interval without readings, or none at all.
  TSClass_SDTimeLineAxis* axis = tl->TimeAxis();
  axis->SetTitle(u"Date");
  TSClass_SDTimeAxisRange* range = axis->AxisRange();
  range->SetStartType(tiaxt_absolut);
  range->SetEndType(tiaxt_absolut);
  range->SetStartAbsolute(Ext_Str::DMYStrToDate(kDemoFirstReading));
  range->SetEndAbsolute(Ext_Str::DMYStrToDate(kDemoLastReading));
  axis->AxisScale()->SetAnzahlHaupt(6);
  axis->AxisText()->SetDateTimeFormat(u"DD.MM.YYYY");
  axis->AxisText()->Font()->SetFontAngle(0);
  axis->AxisText()->Font()->SetFontSize(8);
  TSClass_SLConditionLink* condition = axis->ConditionLinks()->AddConditionLink();
  condition->SetConditionLinkType(tcl_withoutcondition);
  TSClass_SLLink* link = condition->SLLink();
  link->SetLinkType(slinkt_GetPortalPage);
  link->LinkGetPortalPage()->SetLayoutName(u"TimeLine");
  TSClass_SLQLSetting* setting = link->LinkGetPortalPage()->QLSettings()->AddSetting(kTimeIntervalControl);
  // the tick's date-time is "dd.mm.yyyy hh:nn:ss": its month and year
  setting->QVCParams()->AddParam(u"01.$PORTAL_TIMEAXIS_TICKDATETIME@Copy(4,11)$");
  setting->QVCParams()->AddParam(kDemoLinkedIntervalEnd);

  tl->LeftYAxis()->SetTitle(u"pH value");

  // The pH of the borehole's first filter over time.
  TSClass_SDTimeLineSerie* serie = element->TimeLineSeries()->AddSerie();
  serie->SetUserCaption(u"pH");
  serie->DataSource()->SetDataSourceType(8);
  serie->DataSource()->SetINVObjIndex(1);
  serie->DataSource()->SetFormula(u"$W01:PH$");
  serie->LegendMacros()->AddMacro(u"pH");
  TSClass_SDTimeLineGraphic* g = serie->Graphic();
  g->SetDrawSymbols(true);
  g->Symbol()->SetXWide(30);
  g->Symbol()->SetYWide(30);
  g->CurveSignOutLine()->OutLine()->SetColor(0xFF0000);
  // the readings' marks in the curve's colour, so that a single reading
  // (the last label's interval holds one) shows as the series' own
  g->Symbol()->Symbol()->SignOutLine()->OutLine()->SetColor(0xFF0000);
  TSClass_SDTimeLineSpecial* mean = serie->CalculatedLines()->AddLine();
  mean->SetSLineType(tlsl_mean);
  mean->SetCalcTimeRange(tlslo_full);
  mean->SetLegendText(u"Mean $%TRENDFORMULA$");
  mean->Line()->SetColor(0x00A000);
  TSClass_SDTimeLineSpecial* trend = serie->CalculatedLines()->AddLine();
  trend->SetSLineType(tlsl_TrendLinear);
  trend->SetCalcTimeRange(tlslo_full);
  trend->Line()->SetColor(0x0000C0);
  TSClass_RegressionTextResult* formula = trend->RegressionTextResults()->AddResult();
  formula->SetTextType(rrtt_FitFormula);
  formula->SetRxPos(0.05);
  formula->SetRyPos(0.95);
  formula->SetClipText(true);
  formula->Font()->SetFontSize(8);

  // The legend of the chart below it.
  auto* legend = AddDemoElement<TSClass_DrawGraphicLegend>(*frame->GroupObjects(), SLOT_Legend, u"Legend",
                                                           TElementRectangle{200, 1600, 1600, 300});
  legend->GraphicLegend()->LegendOptions()->SetSourceElementName(u"TimeLine");
  legend->GraphicLegend()->LegendOptions()->SetAlign(0);

  layout->QVConfig()->GraphicQVClasses()->AddQVClassID(kTimeIntervalControl);
  AddDemoStartPageLink(*layout);
  layout->SaveToFile(fileName);
}

}  // namespace stavix
