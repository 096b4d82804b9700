/*
 * Translates the stored draw settings of log, chart, report, picture and site-plan elements into
 * the current settings objects. ConvertElementSettings selects a converter by the class of the
 * legacy record and gives it the settings part of the element; a converter that receives a general
 * object casts it and does nothing if the class differs. Lines, fonts, fills and symbols go to
 * shared helpers such as ConvertLine and ConvertFont. The time-line conversion instead writes into
 * children addressed by number and passes over its series several times, because aggregations and
 * statistic lines refer to series converted earlier.
 */
#include "legacy/LEG_ElementConversion.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "boreholelogs/TS_DrawGWater.h"
#include "boreholelogs/TS_DrawDepthScale.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_DrawSymbolLog.h"
#include "boreholelogs/TS_LegendItems.h"
#include "boreholelogs/TS_LogSettings.h"
#include "boreholelogs/TS_LogSubLayers.h"
#include "boreholelogs/TS_SampleSettings.h"
#include "boreholelogs/TS_WellSettings.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_DrawDataSequence.h"
#include "charts/TS_DrawSDChart.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_SDChartTemplate.h"
#include "charts/TS_ValueAxis.h"
#include "core/EStavixError.h"
#include "core/TS_IDList.h"
#include "graphics/StavixImageFormat.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_SitePlanFrame.h"
#include "layouts/TS_Graphic.h"
#include "legacy/LEG_GraphicConversion.h"
#include "maps/TS_DrawPicture.h"
#include "maps/TS_Picture.h"
#include "maps/TS_PictureDataSource.h"
#include "maps/TS_PictureDrawOptions.h"
#include "reports/TS_DrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportDataSource.h"
#include "reports/TS_ReportParams.h"

namespace stavix {

namespace {
// An automatically chosen table is expressed by an empty name, so a description left in the record
// is ignored in that case.
String DataSourceOf(bool tabAuto, const String& desc) { return tabAuto ? String() : desc; }

// The target holds a single pre-selection, so just the first item of the legacy collection is
// converted. Nothing happens without a registered hook, a target, a collection or a first item.
void PreSelectionFrom(const LegRecord& selections, TS_Stavix* preSelection) {
  const auto& hook = LegDataConversionHooks().ConvertDatSelection;
  if (!hook || !preSelection || !selections) return;
  if (const LegRecords* items = LegCollItems(selections.get()); items && !items->empty() && items->front())
    hook(*items->front(), *preSelection);
}

// The value is rounded to the given number of decimals and padded with zeros: 2.5 with 4 decimals
// gives "2.5000". The buffer takes up to 63 characters, and each is widened to one UTF-16 unit.
String FixedText(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return String(buf, buf + std::strlen(buf));
}
}  // namespace

// ----------------------------------------------------------------------------- log

void ConvertLogSettings(const TSLPG_EDinColDP& p, TS_Stavix& object) {
  // The parts of the log are dereferenced without a test, so it must come with its complete tree
  // of sub-objects; the query sign is the one part that may be missing.
  auto* log = object.As<TSClass_Log>();
  if (!log) return;
  TSClass_LogDataSource& ds = *log->LogDataSource();
  ds.SetDataSource(DataSourceOf(p.ActTabAuto, p.ActTabDesc));
  ds.SetSignSourceType(p.SignSVQuery ? TSignSourceType::dlogsst_query : TSignSourceType::dlogsst_data);
  TSClass_LogLayerQuery& q = *ds.LayerQuery();
  TSClass_LogLayerQueryOperation& op = *q.LayerQueryOperation();
  // Type 1 is a single query; 2 and 3 select the generalisation and profile type operations, and
  // any other number the classification. With type 1 the operation keeps its former operation
  // type.
  if (p.SVQueryType == 1) {
    q.SetLayerQueryType(TLayerQueryType::dloglqt_singlequery);
  } else {
    q.SetLayerQueryType(TLayerQueryType::dloglqt_operation);
    op.SetOperationType(p.SVQueryType == 2   ? TLayerQueryOperationType::dloglct_generalisation
                        : p.SVQueryType == 3 ? TLayerQueryOperationType::dloglct_profiletype
                                             : TLayerQueryOperationType::dloglct_classification);
  }
  // The fields of the single query and the file and id of the operation are filled whichever of
  // the two is active, so the inactive one carries its stored values too.
  TSClass_LogLayerSingleQuery& sq = *q.LayerSingleQuery();
  sq.SetQueryField(p.SVQueryField);
  sq.SetQueryDefinition(p.SVQueryDef);
  if (TSClass_GraphicSign* sign = sq.QuerySign()) {
    sign->SignDefs()->SetSignTab(p.SVQuerySign.SignTab);
    // The main signs are counted from 1. The record supplies their numbers, while the intensity is
    // fixed at 1 for both.
    sign->SignDefs()->MainSign(1)->SetIndex(uint16_t(p.SVQuerySign.SignNr1));
    sign->SignDefs()->MainSign(1)->SetIntensity(1);
    sign->SignDefs()->MainSign(2)->SetIndex(uint16_t(p.SVQuerySign.SignNr2));
    sign->SignDefs()->MainSign(2)->SetIntensity(1);
    sign->Colors()->SetBackColor(p.SVQuerySign.BackCol);
    sign->Colors()->SetSignColor(p.SVQuerySign.PenCol);
    sign->Colors()->SetUserDefined(true);
  }
  op.SetOperationFile(p.SVQueryFile);
  op.SetOperationID(p.SVQueryID);

  TSClass_LogGraphic& g = *log->LogGraphic();
  g.SetDrawType(p.ColDrawType == 1 ? TLogDrawType::dlogdt_Borhole : TLogDrawType::dlogdt_table);
  TSClass_LogLayers& layers = *g.LogBorhole()->LogLayers();
  layers.SetDrawLayers(!p.NoDrawCol);
  layers.SetLogTRC(p.TrcDrvBS);
  // A stored width of 0 stands for the automatic width; any other value switches that off and is
  // used as it is.
  if (p.TrcDrvBSWide != 0) {
    layers.SetLogWidthAuto(false);
    layers.SetLogWidth(p.TrcDrvBSWide);
  } else {
    layers.SetLogWidthAuto(true);
  }
  TSClass_MainLayers& main = *layers.MainLayers();
  main.SetDrawColors(p.BSColDraw);
  main.SetTransparent(p.BSTransparent);
  main.SetSignPenWidth(p.SignLineWide);
  // The position in this table is the stored number, so the order must not change: 1 gives
  // dlogst_merge and 3 gives dlogst_maincols. Numbers from 6 on would read past the end and fall
  // back to automatic.
  static const TLayerSignType kSignTypes[] = {TLayerSignType::dlogst_auto,     TLayerSignType::dlogst_merge,
                                              TLayerSignType::dlogst_nen,      TLayerSignType::dlogst_maincols,
                                              TLayerSignType::dlogst_firstmainprozent, TLayerSignType::dlogst_mainprozent};
  main.LayerSign()->SetSignType(p.TrcDrvBSArt < 6 ? kSignTypes[p.TrcDrvBSArt] : TLayerSignType::dlogst_auto);
  main.LayerSignLevel()->SetMergedLevel(p.WhatSignUse);
  // The record has few pens for many lines, so they are shared: LNGrenze also serves the bottom
  // line and the table boundaries, LNRand the centre line and the table sides, and LNAnstrich the
  // table and text ticks.
  ConvertLine(p.LNGrenze, *main.LayerBorders()->Boundaries());
  ConvertLine(p.LNRand, *main.LayerBorders()->Sides());

  TSClass_LogSpecialElements& special = *g.LogSpecialElements();
  special.LogPlasticity()->SetDrawPlasticity(p.KSDraw);
  special.LogPlasticity()->LineType()->SetColor(int32_t(p.KSColor));
  special.LogLines()->SetDrawLines(p.DrawVertLine);
  ConvertLine(p.LNRand, *special.LogLines()->CenterLine());
  ConvertLine(p.LNGrenze, *special.LogLines()->BottomLine());
  special.LogFilters()->SetDrawFilters(p.BSDrawFilter);

  TSClass_LogTable& table = *g.LogTable();
  // Here the fallback is the plain table, for 0 as well as for numbers above 3.
  table.SetTableType(p.TabUmrType == 1   ? TLogTableType::dlogtt_rectangle
                     : p.TabUmrType == 2 ? TLogTableType::dlogtt_roundrectangle
                     : p.TabUmrType == 3 ? TLogTableType::dlogtt_circle
                                         : TLogTableType::dlogtt_table);
  ConvertLine(p.LNGrenze, *table.Boundaries());
  ConvertLine(p.LNRand, *table.Sides());
  ConvertLine(p.LNAnstrich, *table.Ticks());
  ConvertRasterFill(p.TabUmrFill, *table.SignOutLine());

  TSClass_LogText& text = *log->LogText();
  TSClass_LogTextOptions& o = *text.LogTextOptions();
  o.SetTextTRC(p.TrcDrvTxArt);
  o.SetDrawDepth(p.TXTeufe);
  o.SetAbsoluteDepth(p.TXTeufeNN);
  o.SetDrawData(p.TXGeologie);
  o.SetDepthRelatedComponents(p.DepthRelSubs);
  o.SetTextAlignTRC(p.TrcDrvTxAlign);
  ConvertLine(p.LNAnstrich, *o.TextTicks());
  TSClass_LogTextMacro& m = *text.LogTextMacro();
  m.SetTextType(LogTextTypeOfOrdinal(p.TXWhat));  // stored in the same order
  m.SetTextMacro(p.TXFormel);
  m.SetIgnoreBackSlashInDBFields(p.IgnDBBS);
  m.SetReduce(p.TXReducEqual);
  TSClass_Font& font = *text.Schriftart();
  ConvertFont(p.TXFont, p.TXFontC, font);
  // The record stores opacity, the font transparency, hence the negation. It is set after the font
  // conversion, so the record's own flag has the last word.
  font.SetTransparent(!p.TXFontOpaque);
  // The angle is read from the converted font, so the font conversion must come before. Only
  // turned text gets alignment 6; level text keeps what it has.
  if (font.FontAngle() != 0) font.SetTextAlign(6);
}

// ----------------------------------------------------------------------------- well

void ConvertWellSettings(const TSLPG_EAusbauDP& p, TS_Stavix& object) {
  auto* well = object.As<TSClass_Well>();
  if (!well) return;
  TSClass_WellHorScale& scale = *well->WellHorScale();
  scale.SetScale(p.ASBHorScale);
  scale.SetBoreHolePercent(int16_t(p.ASBHorScaleKorr));
  // A constant width of 0 means that none is stored, and the scale settings keep their values.
  // Otherwise the target counts in tenths of the stored unit: 3 becomes 30.
  if (p.ASBHorConst != 0) {
    scale.SetUseConstantWide(true);
    scale.SetConstantWide(uint16_t(p.ASBHorConst * 10));
  }
  well->WellSourceOptions()->SetVersion(p.DrawVersion);
  TSClass_WellGraphicOptions& g = *well->WellGraphicOptions();
  g.SetWellTRC(p.TrcDrvASB);
  g.SetDrawColors(p.ASBColDraw);
  g.SetSignPenWidth(p.SignLineWide);
  g.SetDrawCasingWall(p.ASBDrawWand);
  // The legacy record says what to hide and the current options say what to draw, so these flags
  // are inverted, as are those of the piezometers below.
  g.SetDrawBorehole(!p.HideBohrl);
  g.SetDrawSpecialCasing(!p.HideSEinb);
  g.SetWallColor(int32_t(p.ASBWandColor));
  TSClass_Line& casing = *g.Lines()->CasingLineOptions();
  // Only the width comes from the record; colour and style of the casing line are left as they
  // are.
  casing.SetExtendedPen(false);
  casing.SetWidth(uint8_t(p.ASBLineWide));
  TSClass_WellText& t = *well->WellText();
  TSClass_WellTextOptions& o = *t.WellTextOptions();
  o.SetTextTRC(p.TrcDrvTxArt);
  o.SetDrawDepth(p.TXTeufe);
  o.SetAbsoluteDepth(p.TXTeufeNN);
  // Switched on for each converted well, without a field of the record behind it.
  o.SetDrawData(true);
  ConvertFont(p.TXFont, p.TXFontC, *t.Schriftart());
  // The five table texts (table kinds 4 to 8) take the first translation
  // option of their table kind.
  for (int k = 0; k < 5; ++k) {
    TSClass_WellTableText& tt = *t.TableText(k);
    // The list is searched from its start for each of the five texts, because its entries may come
    // in any order. A text without a matching entry keeps its settings, and entries of other
    // classes are passed over.
    for (const auto& item : LegItems(p.TXTransOpt)) {
      const auto* opt = dynamic_cast<const TWBO_DSTransOpt*>(item.get());
      if (!opt || opt->TabType != tt.TabType()) continue;
      tt.SetDrawText(opt->UseText);
      tt.SetTextType(TWellTextMacroType::wtmt_user);
      tt.SetTextMacro(opt->TransKey);
      tt.SetTickAlign(opt->TxAlign);
      break;
    }
  }
  TSClass_Piezometers& pz = *well->Piezometers();
  pz.SetAutoOffsets(p.ASBAutoDist);
  // Piezometers are counted from 1 but the stored arrays from 0: piezometer 1 reads element 0 and
  // piezometer 9 reads element 8.
  for (int k = 1; k <= 9; ++k) {
    pz.Piezometer(k)->SetDrawPiezometer(!p.HideRT[size_t(k - 1)]);
    pz.Piezometer(k)->SetPiezometerOffset(p.ASBDistanzen[size_t(k - 1)]);
  }
}

// ----------------------------------------------------------------------------- depth scale, groundwater, samples, symbol log

void ConvertDepthScaleSettings(const TSLPG_EMSkalaDP& p, TS_Stavix& object) {
  auto* ds = object.As<TSClass_DepthScale>();
  if (!ds) return;
  TSClass_DepthScaleAxis* axis = ds->Axis();
  // 1 runs downwards and 2 upwards; any other number gives the absolute scale.
  axis->SetDirection(p.MSTyp == 1   ? TDepthScaleDirection::dsc_down
                     : p.MSTyp == 2 ? TDepthScaleDirection::dsc_up
                                    : TDepthScaleDirection::dsc_absolute);
  axis->SetUserRange(p.MSUseO);
  axis->SetRangeFrom(p.MSBeg);
  axis->SetRangeTo(p.MSEnd);
  axis->SetStep(p.MSStep);
  axis->SetAnzahlTeil(p.MSTeil);
  axis->SetFactor(p.MSFact);
  TSClass_DepthScaleText* text = ds->Text();
  // Any value but 0 puts the ticks on the left.
  text->SetTickOrientation(p.MSOrient != 0 ? TDepthScaleTickOrientation::dsto_left
                                           : TDepthScaleTickOrientation::dsto_right);
  text->SetAnzKomma(p.TXKomma);
  if (TSClass_Font* font = text->Schriftart()) ConvertFont(p.TXFont, p.TXFontC, *font);
  TSClass_DepthScaleGraphic* graphic = ds->Graphic();
  graphic->SetDrawType(p.MSMess ? TDepthScaleDrawType::dsdt_rectangles : TDepthScaleDrawType::dsdt_simple);
  // The record knows only colours for these lines, so width and style stay as the target has them.
  if (TSClass_Line* axisLine = graphic->AxisLine()) axisLine->SetColor(int32_t(p.MSColSk));
  // Main and help ticks share one stored colour. TickLine may find no line in a tick, which is
  // then skipped.
  for (TS_Stavix* tick : {graphic->MainTick(), graphic->HelpTick()})
    if (TSClass_Line* line = TSClass_DepthScaleGraphic::TickLine(tick)) line->SetColor(int32_t(p.MSColAn));
}

void ConvertGWaterSettings(const TSLPG_EGrundwDP& p, TS_Stavix& object) {
  auto* gw = object.As<TSClass_GWater>();
  if (!gw) return;
  // The parts are used without a test except for the font, so the groundwater object must bring
  // its options and line objects with it.
  gw->GWaterDataSource()->SetDataSource(DataSourceOf(p.ActTabAuto, p.ActTabDesc));
  TSClass_GWaterTextOptions& text = *gw->TextOptions();
  text.SetDrawDepth(p.GWTiefe);
  text.SetAbsoluteDepth(p.GWNN);
  text.SetDecimals(p.TXKomma);
  text.SetDrawData(p.GWText);
  text.SetDrawDataExt(p.GWText2);
  if (TSClass_Font* font = text.Schriftart()) {
    ConvertFont(p.TXFont, p.TXFontC, *font);
    // Must follow the font conversion, so that the stored opacity decides.
    font->SetTransparent(!p.TXFontOpaque);
  }
  TSClass_GWaterGraphicOptions& g = *gw->GraphicOptions();
  g.SetDrawTicks(p.GWAnstriche);
  g.SetAutoXWide(p.GWCorrBreite);
  // Symbols and ticks take just their colour from the record.
  g.Symbols()->SetColor(int32_t(p.GWDRColor));
  g.Ticks()->SetColor(int32_t(p.GWASColor));
}

void ConvertSampleSettings(const TSLPG_EProbenDP& p, TS_Stavix& object) {
  auto* s = object.As<TSClass_Samples>();
  if (!s) return;
  TSClass_SampleSourceOptions& source = *s->SampleSourceOptions();
  source.SetProbenarten(p.PBArten);
  source.SetProbenartenExl(p.PBArtenAsExcl);
  TSClass_SampleDrawType& draw = *s->SampleDrawType();
  // Type 1 is the graphic form and any other number the table. The settings of both forms are
  // filled below, so the one not in use has its stored values as well.
  draw.SetDrawType(p.PrbDrawType == 1 ? TSampleDrawType::dsmpdt_graphic : TSampleDrawType::dsmpdt_table);
  draw.SetAutoXWide(p.PBCorrBreite);
  TSClass_SampleGraphicOptions& options = *draw.SampleGraphicOptions();
  TSClass_SampleGraphic& graphic = *options.SampleGraphic();
  graphic.SetSampleTRC(p.TrcDrvPB);
  graphic.SetDrawColors(p.PBColDraw);
  graphic.SetDrawTicks(p.TXAnstrich);
  graphic.SetDrawIntervall(p.PBDrawInt);
  graphic.SetRectangleWidth(uint16_t(p.TrcDrvPBWide));
  // Without a stored height the symbol spans the interval.
  graphic.SetUseIntervallHeight(p.TrcDrvPBHigh == 0);
  // With a stored height of 0 the rectangle height keeps its former value, which the interval
  // height set above makes irrelevant.
  if (p.TrcDrvPBHigh != 0) graphic.SetRectangleHeight(uint16_t(p.TrcDrvPBHigh));
  // Converts one pen and, if asked, sets style 0 afterwards; in the reverse order the converted
  // style would bring the line back. A missing line is skipped.
  auto line = [](TSClass_Line* l, const TSLBT_BaseLineParam& from, bool off) {
    if (!l) return;
    ConvertLine(from, *l);
    if (off) l->SetStyle(0);
  };
  // These two ticks are converted with their stored style, whatever the tick flag says, since that
  // flag already went to the graphic.
  line(options.BottomTick(), p.LNGrenze, false);
  line(options.DepthTick(), p.LNAnstrich, false);
  // Without ticks the three table lines are not drawn.
  TSClass_SampleTable& table = *draw.SampleTable();
  line(table.Boundaries(), p.LNGrenze, !p.TXAnstrich);
  line(table.Sides(), p.LNRand, !p.TXAnstrich);
  line(table.Ticks(), p.LNAnstrich, !p.TXAnstrich);
  TSClass_SampleText& text = *s->SampleText();
  TSClass_SampleTextOptions& textOptions = *text.SampleTextOptions();
  textOptions.SetTextTRC(p.TrcDrvTxArt);
  textOptions.SetDrawData(p.TXText);
  textOptions.SetTextAlignTRC(p.TrcDrvTxAlign);
  textOptions.SetAllowOverlapping(p.PBIgnoreLapp);
  // The record stores its text as a formula, so the type is fixed to the user macro.
  text.SampleTextMacro()->SetTextType(TSampleTextMacroType::dstmt_user);
  text.SampleTextMacro()->SetTextMacro(p.TXFormel);
  if (TSClass_Font* font = text.Schriftart()) ConvertFont(p.TXFont, p.TXFontC, *font);
}

void ConvertSymbolLogSettings(const TSLPG_ESonderDP& p, TS_Stavix& object) {
  auto* s = object.As<TSClass_SymbolLog>();
  if (!s) return;
  // An automatic table again becomes an empty source name, whereas the group code is taken over in
  // both cases.
  TSClass_SymbolLogDataSource* source = s->SymbolLogDataSource();
  source->SetDataSource(DataSourceOf(p.ActTabAuto, p.ActTabDesc));
  source->SetGroupCode(p.SpezCode);
  // The stored settings contribute a colour only; the other properties of the line stay.
  if (TSClass_Line* line = s->LineType()) line->SetColor(int32_t(p.DrawColor));
}

// ----------------------------------------------------------------------------- data sequence

void ConvertDataSeqSettings(const TSLPG_ESondiDP& p, TS_Stavix& object) {
  auto* seq = object.As<TSClass_DataSeq>();
  if (!seq) return;
  TSClass_DataSeqSeries& series = *seq->Serien();
  // The record describes exactly one series, so existing ones are freed and one is added. A second
  // parameter in the record does not become a series of its own but the link of this one.
  series.FreeAll();
  TSClass_DataSeqSerie& serie = *series.AddSerie();
  TSClass_DataSeqParam& param = *serie.ParamDef();
  // With the automatic choice the parameter name stays empty; the sample types and the selection
  // are still transferred.
  param.SetParamName(p.ActTabAuto ? String() : p.SondiName);
  param.SetProbenarten(p.PBArten);
  param.SetProbenartenExl(p.PBArtenAsExcl);
  PreSelectionFrom(p.MessSelections, param.PreSelection());

  TSClass_DataSeqGraphic& g = *serie.Graphic();
  // 1 is a curve, 2 bars and 3 a table; any other number, including 4, gives symbols.
  g.SetDrawType(p.SOTypVerb == 1   ? TDataSeqDrawType::dsqdt_Curve
                : p.SOTypVerb == 2 ? TDataSeqDrawType::dsqdt_bar
                : p.SOTypVerb == 3 ? TDataSeqDrawType::dsqdt_table
                                   : TDataSeqDrawType::dsqdt_symbols);
  g.Curve()->SetCloseToAxis(p.SOLineToNull);
  ConvertRasterFill(p.SOFill, *g.Curve()->SignOutLine());
  TSClass_DataSeqTable& table = *g.Tabelle();
  // One stored flag governs the values of the table and of the link below. For type 4, drawn as
  // symbols, the table values stay off even when the flag is set.
  table.SetDrawValues(p.SOWertWHor && p.SOTypVerb != 4);
  table.SetUseNullValues(p.SOWertDNull);
  table.SetInterpretValues(p.SOWertINull);
  ConvertFont(p.SOWertFont, p.SOWertFontC, *table.Schriftart());
  ConvertLine(p.SOWertLine, *table.Zwischenlinie());
  // The symbol is the one part of the series graphic that may be missing; its size is then dropped
  // with it.
  if (TSClass_DataSeqSymbol* symbol = g.Symbol()) {
    ConvertSymbol(p.SymbParam, *symbol->Symbol());
    symbol->SetXWide(p.SOPointWideX);
    symbol->SetYWide(p.SOPointWideY);
  }
  TSClass_DataSeqPeakValues& peak = *g.Ausreisser();
  peak.SetDrawValues(p.SOWertOverX);
  // The record has one font and one pen for values, which the table, the peak values and the link
  // all receive.
  ConvertFont(p.SOWertFont, p.SOWertFontC, *peak.Schriftart());
  ConvertLine(p.SOWertLine, *peak.Anstrich());
  TSClass_DataSeqLink& link = *g.Link();
  // A link exists in the legacy settings when a second parameter name is given, so the name itself
  // acts as the switch.
  link.SetUseLink(!p.SecSondiName.empty());
  link.SetDrawValues(p.SOWertWHor);
  link.ParamDef()->SetParamName(p.SecSondiName);
  link.ParamDef()->SetProbenarten(p.SecPBArten);
  link.ParamDef()->SetProbenartenExl(p.SecPBArtenAsExcl);
  PreSelectionFrom(p.SecMessSelections, link.ParamDef()->PreSelection());
  ConvertLine(p.SOWertLine, *link.Line());
  ConvertFont(p.SOWertFont, p.SOWertFontC, *link.Schriftart());
  link.SetAnzahlKomma(p.SODiffKomma);

  // The parameter axis; its scale then goes to every series.
  if (TSClass_ValueAxis* axis = seq->ParameterAchse()) {
    TSClass_ValueAxisParams& scale = *axis->Skala();
    scale.SetStep(p.SOHorStep);
    scale.SetAnzahlTeil(p.SOHorTeil);
    scale.SetUserRange(p.SOHorUser);
    scale.SetUserVon(p.SOHorUserVon);
    scale.SetUserBis(p.SOHorUserBis);
    // The distance is stored in a unit ten times coarser than the target's: 15 becomes 150. The
    // product has to fit into 16 bits.
    scale.SetUserAbstCMM(int16_t(p.SOHorAbstand * 10));
    scale.SetLogScale(p.SOHorLogScale);
    if (p.SOHorLogScale) scale.SetStep(p.SOHorKomma);
    scale.SetSpiegel(p.SOHorSpiegel);
    axis->Beschriftung()->SetDrawText(p.SOHorText);
    axis->Beschriftung()->SetAnzKomma(p.SOHorKomma);
    ConvertFont(p.SOGittFont, p.SOGittFontC, *axis->Beschriftung()->Schriftart());
    // Both sides of the axis get the same pens. The axis line runs parallel to the ticks of the
    // depth axis and shares their main pen SOVerMainLine, while its own ticks use the horizontal
    // pens. The depth axis below has the two roles exchanged.
    for (TSClass_Axis* a : {axis->Darstellung()->TopLeft(), axis->Darstellung()->BottomRight()}) {
      ConvertLine(p.SOVerMainLine, *a->AxisLine());
      ConvertLine(p.SOHorMainLine, *a->MainTick()->Line());
      ConvertLine(p.SOHorHelpLine, *a->HelpTick()->Line());
    }
    // Passed on only after the scale is complete and the series exists, because the series would
    // otherwise take over a half-filled scale. Without a parameter axis this step is left out.
    series.ParamAxisChange(scale);
  }

  TSClass_DepthAxis& depth = *seq->TiefenAchse();
  depth.Skala()->SetStep(p.SOVerStep);
  depth.Skala()->SetAnzahlTeil(p.SOVerTeil);
  depth.Beschriftung()->SetDrawText(p.SOVerText);
  depth.Beschriftung()->SetAbsTiefe(p.SOVerNN);
  depth.Beschriftung()->SetAnzKomma(p.SOVerKomma);
  ConvertFont(p.SOGittFont, p.SOGittFontC, *depth.Beschriftung()->Schriftart());
  // The depth axis may lack its graphic, in which case its scale and labels are still converted.
  if (TSClass_AxisGraphic* g = depth.Darstellung())
    for (TSClass_Axis* a : {g->TopLeft(), g->BottomRight()}) {
      ConvertLine(p.SOHorMainLine, *a->AxisLine());
      ConvertLine(p.SOVerMainLine, *a->MainTick()->Line());
      ConvertLine(p.SOVerHelpLine, *a->HelpTick()->Line());
    }

  TSClass_DataSeqLayout& layout = *seq->Layout();
  TSClass_DataSeqGrid& grid = *layout.Gitter();
  grid.SetBisEndtiefe(p.SOGittEndLen);
  grid.SetVordergrund(p.SOGittVorder);
  // Horizontal grid lines continue the ticks of the depth axis and vertical ones those of the
  // parameter axis, so each grid takes the pens of the ticks it extends.
  ConvertLine(p.SOVerMainLine, *grid.GridHor()->MainLine());
  ConvertLine(p.SOVerHelpLine, *grid.GridHor()->HelpLine());
  ConvertLine(p.SOHorMainLine, *grid.GridVer()->MainLine());
  ConvertLine(p.SOHorHelpLine, *grid.GridVer()->HelpLine());
  // The frame of the grid reuses the horizontal main pen, the same one as the depth axis line.
  ConvertLine(p.SOHorMainLine, *grid.Begrenzungslinie());
  ConvertRasterFill(p.GittFill, *layout.BackFill());
  layout.SeqCaption()->SetDrawCaption(p.SOHeaderDraw);
  ConvertFont(p.SOCaptFont, p.SOCaptFontC, *layout.SeqCaption()->Schriftart());
}

// ----------------------------------------------------------------------------- report

void ConvertReportSettings(const TSLPG_LTableParam& p, TS_Stavix& object) {
  auto* report = object.As<TSClass_Report>();
  if (!report) return;
  report->SetReportType(TGrfReportType::grfrp_basic);
  TSClass_ReportCols& cols = *report->ReportCols();
  // The columns are rebuilt from the record in stored order; items of another class are left out
  // and do not leave an empty column.
  cols.FreeAll();
  for (const auto& item : LegItems(p.ColDefs)) {
    const auto* c = dynamic_cast<const TSLPG_LTableCol*>(item.get());
    if (!c) continue;
    // The collection creates the column from its class description and returns it as a general
    // object, hence the cast before it can be filled.
    auto* col = cols.AddClassToCollection(TSClass_ReportCol::StaticClassInfo())->As<TSClass_ReportCol>();
    col->TextParams()->SetText(c->TextMakro);
    col->TextParams()->SetTranslation(c->TrcNumb);
    col->TextParams()->SetIgnoreDBBackSlash(c->IgnDBBS);
    col->TextParams()->SetReplaceDBBackSlash(c->ReplBS);
    col->ColParams()->SetColWide(uint16_t(c->ColWide));
    col->ColParams()->SetHorAlign(c->HorAlign);
    col->ColParams()->SetVerAlign(c->VerAlign);
    col->ColParams()->SetRemoveDuplicateEntrys(c->RemoveDups);
    ConvertFont(c->TXFont, c->TXFontC, *col->Font());
  }
  // Called once after the last column, so the check sees the finished collection and not a partial
  // one.
  cols.CheckAfterInit();
  TSClass_ReportLayout& layout = *report->ReportLayout();
  // The margins are narrowed to 16 bits without scaling, so they keep the stored unit.
  layout.SetTopMargin(uint16_t(p.TopMargin));
  layout.SetBottomMargin(uint16_t(p.BottomMargin));
  layout.SetLeftMargin(uint16_t(p.LeftMargin));
  layout.SetRightMargin(uint16_t(p.RightMargin));
  ConvertLine(p.LNRand, *layout.Boundaries());
  ConvertLine(p.LNHorLines, *layout.HorLines());
  ConvertLine(p.LNVerLines, *layout.VerLines());
  TSClass_ReportDataSource& ds = *report->ReportDataSource();
  ds.SetDataSource(DataSourceOf(p.ActTabAuto, p.ActTabDesc));
  ds.SetINVArten(p.PBArten);
  // This flag turns the list of types set above into a list of types to leave out.
  ds.SetINVArtenExcl(p.PBArtenAsExcl);
  ds.SetRemoveEmptyLines(p.CheckEmptyLines);
  ds.SetEmptyCheckCol(p.CheckColBeg);
  PreSelectionFrom(p.MessSelections, ds.PreSelection());
}

// ----------------------------------------------------------------------------- time line

String LegTimeLineFormula(const TCTO_SDBaseSeries& s) {
  const size_t bar = s.FField.find(u'|');
  const String base = bar == String::npos ? s.FField : s.FField.substr(0, bar);
  if (s.Typ != 0) return s.DatTypDesc + u":" + base;
  String f = u"$" + s.DatTypDesc + u":" + base + u"@B" + FixedText(s.UnderLimit, 2) + u"$";
  if (s.Faktor != 1) f += u" / " + FixedText(s.Faktor, 4);
  if (s.Invert) f += u" * (-1)";
  return f;
}

namespace {
// Stored-tree identifiers of the time-line series (built by the charts area later).
constexpr uint8_t kSerieCaption = 1, kSerieType = 2, kSerieDataSource = 3, kSerieCalculation = 4, kSerieGraphic = 5,
                  kSerieSpecials = 6, kSerieAggregation = 8;
constexpr uint8_t kSdtlsAggregation = 1;
constexpr uint8_t kTlslMin = 0, kTlslMean = 1, kTlslMax = 2;

// The style is translated by position: 0 to 4 become 1 to 5, and 5 becomes 0. A higher number
// leaves the line's style alone but colour and width are still set. A null pen changes nothing, so
// callers can pass the result of a cast directly.
void PenRule(const TCTO_SDChartPen* pen, TSClass_Line& line) {
  if (!pen) return;
  static const int kStyles[] = {1, 2, 3, 4, 5, 0};
  if (pen->Style < 6) line.SetStyle(uint8_t(kStyles[pen->Style]));
  line.SetColor(int32_t(pen->Color));
  line.SetExtendedPen(false);
  line.SetWidth(uint8_t(pen->Width));
}

// Style 0 becomes brush 1, style 1 becomes 0 and style 2 becomes 6, by position in the table.
// Unlike in PenRule, an unknown style is not ignored but replaced by brush 1. The colour goes to
// the background colour of the sign.
void BrushRule(const TCTO_SDChartBrush* brush, TSClass_SignOutLine& outline) {
  if (!brush) return;
  static const uint16_t kTypes[] = {1, 0, 6, 7, 5, 2, 3, 4};
  outline.SetBrushSign(brush->Style < 8 ? kTypes[brush->Style] : uint16_t(1), 0);
  outline.Sign()->Colors()->SetBackColor(brush->Color);
}

// A series pointer into the series' symbol: the symbol by the pointer's
// style (the small dot and "nothing" keep the symbol), a solid fill of the
// pointer's brush colour, the outline from its pen, four times its size.
void PointerRule(const TCTO_SDSeriesPointer& pointer, TSClass_DataSeqSymbol& symbol) {
  static const uint16_t kIndex[] = {41, 56, 68, 69, 1, 2, 3, 52};
  if (TSClass_GraphicSymbol* s = symbol.Symbol()) {
    if (pointer.Style < 8) s->SymbolDefs()->SetIndex(kIndex[pointer.Style]);
    TSClass_SignOutLine& outline = *s->SignOutLine();
    // The pointer's brush gives its colour only; its style is not consulted, since the fill is
    // fixed to brush 1.
    if (const auto* brush = dynamic_cast<const TCTO_SDChartBrush*>(pointer.Brush.get()))
      outline.SetBrushSign(1, brush->Color);
    PenRule(dynamic_cast<const TCTO_SDChartPen*>(pointer.Pen.get()), *outline.OutLine());
  }
  // Stands outside the test for the symbol object, so the size is taken over even without one: a
  // pointer of 3 by 4 gives 12 by 16.
  symbol.SetXWide(int16_t(pointer.HorizSize * 4));
  symbol.SetYWide(int16_t(pointer.VertSize * 4));
}

// The reference points to the object in the tree and stays valid after the local handle is gone.
// The id must be that of an outline child, because the cast is dereferenced without a test.
TSClass_SignOutLine& OutlineChild(TLegTree& g, uint8_t id) {
  TLegTree c = g.Child(id, u"TSClass_SignOutLine");
  return *c.Object().As<TSClass_SignOutLine>();
}

// A null font leaves the target unchanged. The stored height is turned into a point size, and the
// angle is multiplied by ten, so 90 becomes 900.
void ChartFontRule(const TCTO_SDChartFont* f, int16_t angle, TSClass_Font& font) {
  if (!f) return;
  font.SetFontName(f->Name);
  font.SetFontBold(f->Bold);
  font.SetFontItalic(f->Italic);
  font.SetFontUnderline(f->Underline);
  font.SetFontStrikeOut(f->StrikeOut);
  font.SetFontSize(uint16_t(LegFontPointSize(f->Height)));
  font.SetFontColor(int32_t(f->Color));
  font.SetFontAngle(uint16_t(angle * 10));
}

// What the later passes need to know of a series from the first one: its tree, the number by which
// statistic lines find it, the formula by which aggregations find their sources, and whether it is
// an aggregation itself. The position in the vector, counted from 1, is the number written into
// source lists.
struct TConvertedSerie {
  TLegTree Tree;
  int16_t IdIndex;
  String Formula;
  bool Aggregation;
};
}  // namespace

// The series type steers the passes: 0 is a plain series, 1 and 2 are aggregations, and 3 to 5 are
// statistic lines that are attached to other series. Higher numbers are ignored. New series are
// appended while source numbers count from 1 among the converted ones, so the series collection is
// expected to be empty on entry.
void ConvertTimeLineSettings(const TSLPG_GRFChartParam& p, TS_Stavix& object) {
  auto* params = object.As<TSClass_SDChartParams>();
  if (!params) return;
  // Set before the record is examined, so the chart becomes a time line even when no matching
  // chart is stored and everything else stays as it is.
  params->SDChart()->SetChartType(TCTO_DiagrammTyp::sdtTimeLine);
  const auto* chart = dynamic_cast<const TCTO_SDZeitreihe*>(p.GRFChart.get());
  if (!chart) return;
  // The series, axes and template are filled by identifier, the form the
  // time-line settings classes read (and keep) as stored.
  TS_Stavix* seriesColl = params->TimeLineDrawSeries()->Series();
  if (!seriesColl) return;
  std::vector<TConvertedSerie> converted;
  for (const auto& item : LegItems(chart->SeriesList)) {
    const auto* s = dynamic_cast<const TCTO_SDBaseSeries*>(item.get());
    // Statistic lines wait for a later pass, since the series they belong to may come after them
    // in the list.
    if (!s || s->Typ >= 3) continue;
    TLegTree serie(*seriesColl->AddClassToCollection(LegClass(u"TSClass_SDTimeLineSerie")));
    const String formula = LegTimeLineFormula(*s);
    TLegTree ds = serie.Child(kSerieDataSource, u"TSClass_SDTimeLineDataSource");
    ds.Text(4, formula);
    serie.Text(kSerieCaption, s->Name);
    // "INDEX=7" writes the number 7 into field 2, and "INDEX=0" sets field 1 instead. "INDEX=" and
    // "INDEX=7a" write neither.
    if (s->InvId.rfind(u"INDEX=", 0) == 0) {
      const String rest = s->InvId.substr(s->InvId.find(u'=') + 1);
      // Only a 32-bit integer counts; a longer number is no index at all.
      int64_t n = 0;
      bool ok = !rest.empty();
      for (char16_t c : rest) {
        ok = ok && c >= u'0' && c <= u'9';
        if (!ok) break;
        n = n * 10 + (c - u'0');
        // Tested after each digit, so the value is at most INT32_MAX before it is multiplied by
        // ten and cannot overflow its 64 bits however long the text is.
        ok = n <= INT32_MAX;
      }
      if (ok) {
        if (n != 0)
          ds.Word16(2, uint16_t(n));
        else
          ds.Byte(1, 1);
      }
    }
    TLegTree calc = serie.Child(kSerieCalculation, u"TSClass_SDTimeLineCalculation");
    // 1 is the monthly mean and 2 the monthly sum. The order is opposite to that of the series
    // type below, where 1 is the sum and 2 the mean.
    if (s->Aggregation == 1 || s->Aggregation == 2)
      calc.Byte(2, 1 /* tlca_CStatistic */).Byte(4, 3 /* tiaxrt_months */).Byte(3, s->Aggregation == 1 ? tsm_Mean : tsm_Sum);
    if (s->VertAxis == 1) calc.Byte(1, 1 /* tlca_aRight */);
    const bool aggregation = s->Typ == 1 || s->Typ == 2;
    // The source list of the aggregation cannot be filled yet, because series further down may
    // belong to it.
    if (aggregation) {
      serie.Byte(kSerieType, kSdtlsAggregation);
      serie.Child(kSerieAggregation, u"TSClass_SDTimeLineAggregation").Byte(2, s->Typ == 1 ? tsm_Sum : tsm_Mean);
    }
    TLegTree g = serie.Child(kSerieGraphic, u"TSClass_SDTimeLineGraphic");
    // The class of the record decides the form of the graphic, not its type number. A record that
    // is neither line, bar nor area keeps the preset graphic.
    if (const auto* line = dynamic_cast<const TCTO_SDLineSeries*>(s)) {
      PenRule(dynamic_cast<const TCTO_SDChartPen*>(line->LinePen.get()), *OutlineChild(g, 2).OutLine());
      const auto* ptr = dynamic_cast<const TCTO_SDSeriesPointer*>(line->Pointer.get());
      constexpr uint8_t kPsNothing = 9;
      // The symbol is switched on only for a pointer that is visible and has a form; otherwise its
      // child is not touched at all.
      if (ptr && ptr->Visible && ptr->Style != kPsNothing) {
        g.Bool(10, true);
        if (auto* symbol = g.Child(11, u"TSClass_DataSeqSymbol").Object().As<TSClass_DataSeqSymbol>())
          PointerRule(*ptr, *symbol);
      }
    } else if (const auto* bar = dynamic_cast<const TCTO_SDBarSeries*>(s)) {
      // Bars turn field 1 off and field 6 on, and have their outline in child 7. Lines and areas
      // leave both switches at their presets and share child 2.
      g.Bool(1, false).Bool(6, true);
      TSClass_SignOutLine& o = OutlineChild(g, 7);
      BrushRule(dynamic_cast<const TCTO_SDChartBrush*>(bar->BarBrush.get()), o);
      PenRule(dynamic_cast<const TCTO_SDChartPen*>(bar->BarPen.get()), *o.OutLine());
    } else if (const auto* area = dynamic_cast<const TCTO_SDAreaSeries*>(s)) {
      TSClass_SignOutLine& o = OutlineChild(g, 2);
      BrushRule(dynamic_cast<const TCTO_SDChartBrush*>(area->AreaBrush.get()), o);
      PenRule(dynamic_cast<const TCTO_SDChartPen*>(area->AreaPen.get()), *o.OutLine());
    }
    // Has to follow the branches above, because they turn on fields 6 and 10. A series absent from
    // the legend loses all three switches, yet it is still recorded below and can serve as a
    // source.
    if (!s->ShowInLegend) g.Bool(1, false).Bool(6, false).Bool(10, false);
    converted.push_back({serie, s->IdIndex, formula, aggregation});
  }
  // An aggregation sums up the other series whose formula holds its own.
  for (auto& a : converted) {
    if (!a.Aggregation) continue;
    std::vector<int32_t> sources;
    for (size_t i = 0; i < converted.size(); ++i)
      if (&converted[i] != &a && !converted[i].Aggregation && converted[i].Formula.find(a.Formula) != String::npos)
        sources.push_back(int32_t(i + 1));
    TLegTree agg = a.Tree.Child(kSerieAggregation, u"TSClass_SDTimeLineAggregation");
    // The id list is set up as child 1 first, so that the next line can find it.
    agg.Object().InitStavixClass(TSClass_IDList::StaticClassInfo(), 1);
    if (auto* ids = agg.Object().GetChild<TSClass_IDList>(1)) LegSetIDs(*ids, sources);
    // The formula written in the first pass served to find the sources and is now emptied, as the
    // aggregation works from the id list. Clearing it inside the loop does not disturb later
    // rounds, because aggregations are not searched as sources.
    a.Tree.Child(kSerieDataSource, u"TSClass_SDTimeLineDataSource").Text(4, String());
    a.Formula.clear();
  }
  // The maximum, mean and minimum lines go to the series of their number.
  for (const auto& item : LegItems(chart->SeriesList)) {
    const auto* s = dynamic_cast<const TCTO_SDBaseSeries*>(item.get());
    if (!s || s->Typ < 3 || s->Typ > 5) continue;
    for (auto& c : converted) {
      // The search goes on after a match, so each converted series with this number receives the
      // line. A line whose number matches none is dropped.
      if (c.IdIndex != s->IdIndex) continue;
      TLegTree special = c.Tree.Child(kSerieSpecials, u"TSClass_SDTimeLineSpecials").Append(u"TSClass_SDTimeLineSpecial");
      // Type 3 is the maximum, 4 the mean and 5 the minimum, while the target counts the other
      // way, from 0 for the minimum to 2 for the maximum.
      special.Byte(1, s->Typ == 3 ? kTlslMax : s->Typ == 4 ? kTlslMean : kTlslMin);
      if (const auto* line = dynamic_cast<const TCTO_SDLineSeries*>(s)) {
        TLegTree l = special.Child(3, u"TSClass_Line");
        if (auto* ln = l.Object().As<TSClass_Line>())
          PenRule(dynamic_cast<const TCTO_SDChartPen*>(line->LinePen.get()), *ln);
      }
    }
  }
  // The time axis and the two value axes (stored trees of the time-line
  // chart settings: 1 the time axis, 2 the left and 3 the right axis).
  if (TS_Stavix* timeLine = params->SDChart()->TimeLineChart()) {
    TLegTree tl(*timeLine);
    TLegTree timeAxis = tl.Child(1, u"TSClass_SDTimeLineAxis");
    const auto* bottom = dynamic_cast<const TCTO_SDChartAxis*>(chart->BottomAxis.get());
    if (bottom)
      if (const auto* title = dynamic_cast<const TCTO_SDChartAxisTitle*>(bottom->Title.get()))
        timeAxis.Text(1, title->Caption);
    const uint8_t rangeType = chart->DateAutomatic ? 0 /* tiaxt_auto */ : 1 /* tiaxt_absolut */;
    TLegTree range = timeAxis.Child(2, u"TSClass_SDTimeAxisRange");
    // The range has two ends, each with a type and a date: fields 1 and 2 for the first, 6 and 7
    // for the last. The one automatic flag of the record sets both types, and the dates are
    // written even when the range is automatic.
    range.Byte(1, rangeType).Byte(6, rangeType).DateTime(2, chart->FirstDate).DateTime(7, chart->LastDate);
    timeAxis.Child(3, u"TSClass_SDTimeAxisScale").Byte(1, 5).Byte(2, 0);
    TLegTree axisText = timeAxis.Child(4, u"TSClass_SDTimeAxisText");
    // Title, date format and label font belong to the stored axis and keep their presets without
    // it; the range and scale above do not depend on it.
    if (bottom) {
      axisText.Text(3, bottom->DateTimeFormat);
      if (auto* font = axisText.Child(7, u"TSClass_Font").Object().As<TSClass_Font>())
        ChartFontRule(dynamic_cast<const TCTO_SDChartFont*>(bottom->LabelsFont.get()), bottom->LabelsAngle, *font);
    }
    // Serves both value axes; a missing legacy axis leaves its child untouched. The single
    // visibility flag of the record is written to both switches of the target.
    auto yAxis = [&](const LegRecord& legacyAxis, uint8_t id) {
      const auto* a = dynamic_cast<const TCTO_SDChartAxis*>(legacyAxis.get());
      if (!a) return;
      TLegTree y = tl.Child(id, u"TSClass_SDTimeLineYAxis");
      y.Bool(1, a->Visible).Bool(2, a->Visible);
      if (const auto* title = dynamic_cast<const TCTO_SDChartAxisTitle*>(a->Title.get())) y.Text(3, title->Caption);
      if (auto* axisParams = y.Child(4, u"TSClass_ValueAxisParams").Object().As<TSClass_ValueAxisParams>()) {
        // Both limits at 0 mean that no range is stored, so the presets stay. A range from 0 to 10
        // is transferred, because one limit differs from 0.
        if (a->Minimum != 0 || a->Maximum != 0) {
          axisParams->SetUserVon(a->Minimum);
          axisParams->SetUserBis(a->Maximum);
        }
        axisParams->SetLogScale(a->Logarithmic);
        axisParams->SetAnzahlTeil(0);
      }
    };
    yAxis(chart->LeftAxis, 2);
    yAxis(chart->RightAxis, 3);
  }
  // The chart template: label and parameter fonts, opaque background.
  if (TSClass_SDChartTemplate* tpl = params->ChartTemplate()) {
    // The template has one set of fonts, which is taken from the left axis; the label and title
    // fonts of the right axis are not transferred.
    if (const auto* left = dynamic_cast<const TCTO_SDChartAxis*>(chart->LeftAxis.get())) {
      if (tpl->Labels() && tpl->Labels()->Font())
        ChartFontRule(dynamic_cast<const TCTO_SDChartFont*>(left->LabelsFont.get()), left->LabelsAngle,
                      *tpl->Labels()->Font());
      if (const auto* title = dynamic_cast<const TCTO_SDChartAxisTitle*>(left->Title.get()))
        if (tpl->Parameters() && tpl->Parameters()->Font())
          ChartFontRule(dynamic_cast<const TCTO_SDChartFont*>(title->Font.get()), 0, *tpl->Parameters()->Font());
    }
    const auto* brush = dynamic_cast<const TCTO_SDChartBrush*>(chart->Brush.get());
    constexpr uint8_t kBsClear = 1;
    // Only a stored brush with the clear style makes the background transparent; a missing brush
    // counts as opaque.
    tpl->SetBackGroundOpaque(!brush || brush->Style != kBsClear);
  }
}

// ----------------------------------------------------------------------------- elements

void ConvertElementSettings(const TSLO_EBasis& legacy, TS_Stavix& element) {
  // The record's class decides (its kind byte may say otherwise in a damaged file).
  TLegTree tree(element);
  // A record of a class not listed here leaves the element as it is. Where a branch casts the
  // element as well, a mismatch of record and element has the same effect.
  if (const auto* e = dynamic_cast<const TSLO_EDinCol*>(&legacy)) {
    if (auto* log = element.As<TSClass_DrawLog>()) ConvertLogSettings(e->DrawParam, *log->LogParams());
  } else if (const auto* e = dynamic_cast<const TSLO_EAusbau*>(&legacy)) {
    // Well, groundwater and sample settings are reached as child 2 of the element instead of
    // through an accessor. The element's own class is not tested in these branches; the converter
    // checks the class of the child.
    ConvertWellSettings(e->DrawParam, tree.Child(2, u"TSClass_Well").Object());
  } else if (const auto* e = dynamic_cast<const TSLO_EMSkala*>(&legacy)) {
    if (auto* scale = element.As<TSClass_DrawDepthScale>()) ConvertDepthScaleSettings(e->DrawParam, *scale->DrawParam());
  } else if (const auto* e = dynamic_cast<const TSLO_EGrundW*>(&legacy)) {
    ConvertGWaterSettings(e->DrawParam, tree.Child(2, u"TSClass_GWater").Object());
  } else if (const auto* e = dynamic_cast<const TSLO_EProben*>(&legacy)) {
    ConvertSampleSettings(e->DrawParam, tree.Child(2, u"TSClass_Samples").Object());
  } else if (const auto* e = dynamic_cast<const TSLO_ESonder*>(&legacy)) {
    if (auto* symbols = element.As<TSClass_DrawSymbolLog>())
      ConvertSymbolLogSettings(e->DrawParam, *symbols->SymbolLogParams());
  } else if (const auto* e = dynamic_cast<const TSLO_ESondi*>(&legacy)) {
    if (auto* seq = element.As<TSClass_DrawDataSequence>()) ConvertDataSeqSettings(e->DrawParam, *seq->SOParams());
  } else if (const auto* e = dynamic_cast<const TSLO_ELTable*>(&legacy)) {
    // The way to the report leads over the element, its parameters and the report itself, and the
    // settings are dropped if one of them is missing.
    if (auto* rep = element.As<TSClass_DrawReport>())
      if (TSClass_ReportParams* rp = rep->ReportParams())
        if (TS_Stavix* r = rp->GetReport()) ConvertReportSettings(e->DrawParam, *r);
  } else if (const auto* e = dynamic_cast<const TSLO_ESSL*>(&legacy)) {
    if (auto* chart = element.As<TSClass_DrawSDChart>()) ConvertTimeLineSettings(e->GRFChartParam, *chart->SDChartParams());
  }
}

// ----------------------------------------------------------------------------- pictures

void ConvertPicture(const TSLBT_PictParam& p, TS_Stavix& object) {
  auto* picture = object.As<TSClass_Picture>();
  if (!picture) return;
  TSClass_PictureDataSource& ds = *picture->PictureDataSource();
  // This is the data source's own stream, so writing to it stores the picture. It is cleared for
  // each kind of picture, and one known by name only therefore ends up without embedded data.
  TStavixStream& data = ds.PictureDataNeeded();
  data.Clear();
  auto put = [&data](const Bytes& b) {
    data.Write(b.data(), b.size());
    // Rewound so that the next reader starts at the first byte and not behind the last one.
    data.SetPosition(0);
  };
  // The embedded kinds set the picture type only if their data is present; otherwise the former
  // type stays and the stream is empty. An unknown kind does the same.
  switch (p.BildType) {
    case 1:
      if (p.AnBitmap) {
        put(p.AnBitmap->FImage);
        ds.SetPictureType(gpt_mcm);
        ds.SetPictureSubType(TStavixImageFormat::sifmt_bmp);
      }
      break;
    case 2:
      if (p.AnMetafile) {
        put(*p.AnMetafile);
        ds.SetPictureType(gpt_wmf);
      }
      break;
    case 3:
      if (const auto* coll = dynamic_cast<const TSL_Coll*>(p.AnStavix.get())) {
        // An embedded layout is converted into a temporary graphic and saved in the current
        // format, so the stored picture no longer contains legacy data.
        auto graphic = TS_Stavix::CreateRoot<TSClass_Graphic>();
        ConvertGraphic(*coll, *graphic);
        graphic->SaveStavixClassToStream(data);
        data.SetPosition(0);
        ds.SetPictureType(gpt_stavix);
      }
      break;
    case 4:
      if (p.AnJPG) {
        put(*p.AnJPG);
        ds.SetPictureType(gpt_mcm);
        // The stored number is cast directly and must therefore mean the same in
        // TStavixImageFormat.
        ds.SetPictureSubType(TStavixImageFormat(p.JPGType));
      }
      break;
    case 5:
      ds.SetDataSourceName(p.AnName);
      ds.SetPictureType(gpt_Layoutlist);
      break;
    case 6:
      ds.SetDataSourceName(p.AnName);
      ds.SetPictureType(gpt_adc);
      break;
    default:
      break;
  }
  // The drawing options apply to each kind of picture, even when no image was found.
  TSClass_PictureDrawOptions& o = *picture->PictureDrawOptions();
  o.SetTransparent(p.Transparent);
  o.SetMonochromeColor(int32_t(p.MonoColor));
  o.SetKeepAspect(p.OriXYLen);
}

void ConvertVarPicture(const TSLBT_PictParam& p, const TSLPG_VarPictParam& v, TS_Stavix& object) {
  auto* picture = object.As<TSClass_Picture>();
  if (!picture) return;
  TSClass_PictureDataSource& ds = *picture->PictureDataSource();
  // The picture is determined by a macro, so from the ordinary picture record only the drawing
  // options are used. Source 1 is the layout list and 2 the document store; any other number means
  // a file, for which the picture type stays empty.
  ds.SetPictureType(v.ImageSource == 1 ? gpt_Layoutlist : v.ImageSource == 2 ? gpt_adc : gpt_empty);
  ds.SetVarPictureSource(v.ImageSource == 1 ? gvps_layoutlist : v.ImageSource == 2 ? gvps_adc : gvps_file);
  // 1 links to the project, 2 to the database and 3 to the investigation id; any other number
  // links to the location.
  ds.SetPictureADCLink(v.ImageLayer == 1   ? gpadcl_project
                       : v.ImageLayer == 2 ? gpadcl_database
                       : v.ImageLayer == 3 ? gpadcl_invid
                                           : gpadcl_location);
  ds.SetPictureSourceMacro(v.TheVar);
  ds.SetMacroTRC(v.TrcNumb);
  ds.SetPrintIcon(v.PrintIcon);
  TSClass_PictureDrawOptions& o = *picture->PictureDrawOptions();
  o.SetTransparent(p.Transparent);
  o.SetMonochromeColor(int32_t(p.MonoColor));
  o.SetKeepAspect(p.OriXYLen);
}

// ----------------------------------------------------------------------------- site-plan scenes

void ConvertSitePlanFrame(const TSLP_LPRahmDef& p, TSClass_SitePlanFrame& frame) {
  TSClass_SitePlanBorders& b = *frame.Borders();
  // The stored array is ordered top, bottom, left, right, which differs from the order of these
  // calls, so the indexes must be kept as they are.
  b.SetDrawLeftBorder(p.RahmDraw[2]);
  b.SetDrawRightBorder(p.RahmDraw[3]);
  b.SetDrawTopBorder(p.RahmDraw[0]);
  b.SetDrawBottomBorder(p.RahmDraw[1]);
  ConvertLine(p.RahmLineP, *b.BorderLine());
  TSClass_SitePlanGrid& g = *frame.Grid();
  g.SetDrawHorizontalGrid(p.GittDraw[0]);
  g.SetDrawVerticalGrid(p.GittDraw[1]);
  g.SetGridStep(p.GittStep);
  ConvertLine(p.GittLineP, *g.GridLine());
  TSClass_SitePlanGridText& t = *frame.GridText();
  // One stored flag covers two opposite sides: element 0 the left and right texts, element 1 the
  // top and bottom ones.
  t.SetLeftGridText(p.TextDraw[0]);
  t.SetRightGridText(p.TextDraw[0]);
  t.SetTopGridText(p.TextDraw[1]);
  t.SetBottomGridText(p.TextDraw[1]);
  t.SetTextDecimals(p.TextKomma);
  // The font is held as a general object and may be missing, hence the test and the cast before it
  // is converted.
  if (auto* f = t.Font() ? t.Font()->As<TSClass_Font>() : nullptr) ConvertFont(p.TextFontP, p.TextFontC, *f);
}

void ConvertSitePlanSymbol(const TSLP_LPSymDef& p, TSClass_SitePlanSymbol& symbol) {
  // Symbol, colour and size follow one pattern: a fixed value, a field name and a switch that
  // reads the value from the data when the stored type is not 0. The fixed value and the field
  // name are set in both cases.
  TSClass_SitePlanSymbolType& st = *symbol.SymbolType();
  st.SetSymbTab(p.SymbolP.SymbTab);
  st.SetIndex(p.SymbolP.SymbNr);
  st.SetReadFromData(p.SymType != 0);
  st.SetDataSource(p.SymFld);
  TSClass_SitePlanColorType& ct = *symbol.ColorType();
  ct.SetColor(int32_t(p.SymbolP.SymbDraw.FillSign.SignColor));
  ct.SetReadFromData(p.ColType != 0);
  ct.SetDataSource(p.ColFld);
  // Background mode 0 is the transparent one.
  ct.SetTransparent(p.SymbolP.BackMode == 0);
  TSClass_SitePlanSizeType& sz = *symbol.SizeType();
  // The record has a single width, so the symbol gets the same size in both directions.
  sz.SetSizeX(p.SWide);
  sz.SetSizeY(p.SWide);
  sz.SetReadFromData(p.WidType != 0);
  sz.SetDataSource(p.WidFld);
  // Pen type 0 means that the outline follows the colour of the symbol.
  symbol.SymbolParams()->SetLineColorFromSymbol(p.PenType == 0);
}

}  // namespace stavix
