/*
 * Appends the tables of a sample's grain-size analysis to a rendered report and sets up the
 * settings objects that style them. InitProperties stores default widths, flags and header texts,
 * which the report operations read back through the accessors, so both sides must use the same
 * property numbers. The sieve and hydrometer operations fetch their records as numbered children
 * of the grain object and write one line of cells per record; a missing record set gives a table
 * without data lines. The summary is a single cell of resolved text.
 */
#include "reports/TS_GrainReport.h"

#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_SignOutLine.h"
#include "objects/TS_StavixObject.h"
#include "reports/TS_GrainAnalyses.h"
#include "reports/TS_GrainMain.h"
#include "reports/TS_GraphicDrawReport.h"
#include "reports/TS_Report.h"
#include "reports/TS_SReport.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ReportGrainConfigA, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportGrainConfigF, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportGrainConfigMain, TS_Stavix)

void AddGrainReportClasses() {
  // The flag lets the registrations run once: later calls return at once, and a call arriving
  // during the first one waits until that has finished.
  static std::once_flag once;
  std::call_once(once, [] {
    AddGrainMainClasses();
    AddImplementedClass(TSClass_ReportGrainConfigA::StaticClassInfo());
    AddImplementedClass(TSClass_ReportGrainConfigF::StaticClassInfo());
    AddImplementedClass(TSClass_ReportGrainConfigMain::StaticClassInfo());
  });
}

namespace {

// Two messages joined by a blank.
String Messages(uint16_t first, uint16_t second) { return GetMessage(first) + u" " + GetMessage(second); }

void InitRowText(TS_Stavix& settings, uint8_t ident, const String& text) {
  if (settings.InitProperty<TS_PropertyString>(ident)) settings.SetPVString(ident, text);
}

}  // namespace

// ----------------------------------------------------------------------------- hydrometer table settings

void TSClass_ReportGrainConfigA::InitProperties() {
  // The idents are fixed by the accessors: Row(i) reads property 4 + i, so Row(1) must lie at 5
  // and Row(8) at 12. Their order is also the column order in which AddToGrainAReport writes its
  // eight data cells.
  inherited::InitProperties();
  InitStavixClass<TSClass_Font>(1, 1);
  if (InitProperty<TS_PropertyByte>(2)) SetDecimals(2);
  if (InitProperty<TS_PropertyWord16>(3)) SetBasicCellWide(193);
  if (InitProperty<TS_PropertyByte>(4)) SetDrawHeader(1);
  InitRowText(*this, 5, GetMessage(5475));
  InitRowText(*this, 6, Messages(5476, 5310));
  InitRowText(*this, 7, Messages(5477, 5310));
  InitRowText(*this, 8, Messages(5433, 5303));
  InitRowText(*this, 9, GetMessage(4825));
  InitRowText(*this, 10, Messages(5478, 5310));
  InitRowText(*this, 11, Messages(5479, 5310));
  InitRowText(*this, 12, GetMessage(5312));
  InitStavixClass<TSClass_GraphicSign>(13, 2);
  InitStavixClass<TSClass_Font>(14, 3);
}

String TSClass_ReportGrainConfigA::GetUserClassName() const { return GetMessage(5795); }
TSClass_Font* TSClass_ReportGrainConfigA::Font() const { return GetChild<TSClass_Font>(1); }
TSClass_GraphicSign* TSClass_ReportGrainConfigA::BackGround() const { return GetChild<TSClass_GraphicSign>(13); }
TSClass_Font* TSClass_ReportGrainConfigA::FontHeader() const { return GetChild<TSClass_Font>(14); }

// ----------------------------------------------------------------------------- sieve table settings

void TSClass_ReportGrainConfigF::InitProperties() {
  // Row(1) to Row(4) read properties 4 to 7, but Row(5) reads property 10, because 8 and 9 hold
  // the fill sign and the header font.
  inherited::InitProperties();
  InitStavixClass<TSClass_Font>(1, 1);
  if (InitProperty<TS_PropertyWord16>(2)) SetBasicCellWide(190);
  if (InitProperty<TS_PropertyByte>(3)) SetDrawHeader(1);
  InitRowText(*this, 4, Messages(5433, 5303));
  InitRowText(*this, 5, GetMessage(4831));
  InitRowText(*this, 6, GetMessage(5311));
  InitRowText(*this, 7, GetMessage(5312));
  InitStavixClass<TSClass_GraphicSign>(8, 2);
  InitStavixClass<TSClass_Font>(9, 3);
  InitRowText(*this, 10, GetMessage(4829));
}

String TSClass_ReportGrainConfigF::GetUserClassName() const {
  // One class serves two tables, so the name depends on the object's place: only child 18 of a
  // TSClass_Report takes message 5695. The parent is tested for null before its class is asked, so
  // settings without an owner take 5794.
  const bool preSieve = FIdent == 18 && ParentStavix && ParentStavix->Is<TSClass_Report>();
  return GetMessage(preSieve ? 5695 : 5794);
}

TSClass_Font* TSClass_ReportGrainConfigF::Font() const { return GetChild<TSClass_Font>(1); }
TSClass_GraphicSign* TSClass_ReportGrainConfigF::BackGround() const { return GetChild<TSClass_GraphicSign>(8); }
TSClass_Font* TSClass_ReportGrainConfigF::FontHeader() const { return GetChild<TSClass_Font>(9); }

// ----------------------------------------------------------------------------- summary settings

void TSClass_ReportGrainConfigMain::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Font>(1, 1);
  InitProperty<TS_PropertyString>(2);
  if (InitProperty<TS_PropertyWord32>(3)) SetWide(350);
}

String TSClass_ReportGrainConfigMain::GetUserClassName() const { return GetMessage(5389); }
TSClass_Font* TSClass_ReportGrainConfigMain::Font() const { return GetChild<TSClass_Font>(1); }

// ----------------------------------------------------------------------------- report tables

namespace {

// The child becomes a copy of the source, keeping its place in its owner.
void CopyInto(TS_Stavix* dest, const TS_Stavix* source) {
  // The ident and sort position are put back because the source holds another place in another
  // owner: the header font, for example, is child 14 of the hydrometer settings. With a foreign
  // ident, a lookup such as GetChild could miss the copy. A null on either side leaves the target
  // as it is.
  if (!dest || !source) return;
  const uint8_t ident = dest->FIdent;
  const int32_t sortId = dest->SortID;
  dest->AssignClass(source);
  dest->FIdent = ident;
  dest->SortID = sortId;
}

// A design cell of the width: a header cell on a copy of the fill sign in
// a copy of the header font, any other cell in a copy of the cell font.
TSClass_SReportCell* AddCell(TSClass_SReportLine& line, int32_t width, const String& text, const TSClass_Font* font,
                             const TSClass_GraphicSign* fill) {
  TSClass_SReportCell* cell = line.Cells()->AddDesignCell(width, text);
  TSClass_GraphicCellDesign* design = cell->CellDesignNeeded();
  CopyInto(design->Font(), font);
  if (fill) {
    TSClass_SignOutLine* background = design->BackGround();
    if (background) CopyInto(background->Sign(), fill);
  }
  return cell;
}

String RptGeneral(double v) { return Ext_Str::FloatToLocalStrGeneral(v); }
String RptFixed(double v, int decimals) { return Ext_Str::FloatToLocalStrFixed(decimals, v); }

// The tables write their header texts as an ordinary line, so the report's own column header is
// switched off; CalculateHeaderHeight then leaves both header heights at 0.
void SuppressHeader(TSClass_GraphicDrawReport& report) {
  if (TSClass_SReportHeader* header = report.Header()) header->SetDrawHeader(false);
}

void AddSieveTable(TSClass_GraphicDrawReport& report, const TSClass_GrainMain& grain, const TS_Stavix* analysis,
                   const TSClass_ReportGrainConfigF& settings) {
  SuppressHeader(report);
  const TTrialType type = grain.AnalysisType();
  // A combined trial gets this table as well as the hydrometer one. Other types get no lines here
  // except the page command at the end.
  if (type == an_Filter || type == an_Combined) {
    const int32_t w = settings.BasicCellWide();
    if (settings.DrawHeader() == 1) {
      TSClass_SReportLine* line = report.Lines()->AddLine();
      for (int i = 1; i <= 5; ++i) AddCell(*line, w, settings.Row(i), settings.FontHeader(), settings.BackGround());
    }
    // The filters of the analysis's filter set (FilterSet 3, Filters 2).
    const TS_Stavix* set = analysis ? analysis->GetChild(3) : nullptr;
    const TS_Stavix* filters = set ? set->GetChild(2) : nullptr;
    // A missing link anywhere in the chain gives a count of 0, and the table then has its header
    // line at most.
    const int n = filters ? filters->Count() : 0;
    for (int i = 0; i < n; ++i) {
      const TS_Stavix* f = filters->ObjectAt(i);
      if (!f) continue;
      TSClass_SReportLine* line = report.Lines()->AddLine();
      String first;
      const TS_Stavix* above = i > 0 ? filters->ObjectAt(i - 1) : nullptr;
      // From three records on, the last one is labelled with its predecessor's value: 4, 2, 1 and
      // 0 are shown as 4, 2, 1 and "< 1". With one or two records each shows its own value.
      if (i == n - 1 && i > 1 && above) {
        first = u"< " + RptGeneral(above->GetPVReal(5));  // the fraction below the finest sieve
      } else {
        first = RptGeneral(f->GetPVReal(5));
      }
      const TSClass_Font* font = settings.Font();
      AddCell(*line, w, first, font, nullptr);
      AddCell(*line, w, RptGeneral(f->GetPVReal(1)), font, nullptr);
      AddCell(*line, w, RptFixed(f->GetPVReal(2), 2), font, nullptr);
      AddCell(*line, w, RptFixed(f->GetPVReal(4), 2), font, nullptr);
      AddCell(*line, w, RptFixed(f->GetPVReal(8), 2), font, nullptr);
    }
  }
  // Added for every trial type, so whatever is appended next stands behind a page break.
  report.Lines()->AddNewPageCommand();
}

}  // namespace

void TSClass_GraphicDrawReport::AddToGrainFReport(TSClass_GrainMain& grain,
                                                  const TSClass_ReportGrainConfigF& settings) {
  AddSieveTable(*this, grain, grain.GetChild(9), settings);
}

void TSClass_GraphicDrawReport::AddToGrainFPreReport(TSClass_GrainMain& grain,
                                                     const TSClass_ReportGrainConfigF& settings) {
  AddSieveTable(*this, grain, grain.GetChild(21), settings);
}

void TSClass_GraphicDrawReport::AddToGrainAReport(TSClass_GrainMain& grain,
                                                  const TSClass_ReportGrainConfigA& settings) {
  TSClass_GraphicDrawReport& report = *this;
  SuppressHeader(report);
  const TTrialType type = grain.AnalysisType();
  if (type == an_Areometer || type == an_Combined) {
    const int32_t w = settings.BasicCellWide();
    if (settings.DrawHeader() == 1) {
      TSClass_SReportLine* line = report.Lines()->AddLine();
      for (int i = 1; i <= 8; ++i) AddCell(*line, w, settings.Row(i), settings.FontHeader(), settings.BackGround());
    }
    const TS_Stavix* analysis = grain.GetChild(10);
    // Readings: AreometerSet 1, its Areometers 3; the hydrometer copy:
    // AlluviumConf 2, its GrainConfAreometer 1 with FullKorr 7.
    const TS_Stavix* set = analysis ? analysis->GetChild(1) : nullptr;
    const TS_Stavix* readings = set ? set->GetChild(3) : nullptr;
    const TS_Stavix* conf = analysis ? analysis->GetChild(2) : nullptr;
    const TS_Stavix* hydrometer = conf ? conf->GetChild(1) : nullptr;
    // Without the hydrometer copy the correction is 0, and the third cell repeats the plain
    // reading.
    const double fullKorr = hydrometer ? hydrometer->GetPVReal(7) : 0;
    // Reference point for the duration in the first cell. The fallback 0 is never used, since
    // without an analysis there are no readings either.
    const double startTime = analysis ? analysis->GetPVTDateTime(17) : 0;
    const int n = readings ? readings->Count() : 0;
    const TSClass_Font* font = settings.Font();
    for (int i = 0; i < n; ++i) {
      const TS_Stavix* r = readings->ObjectAt(i);
      if (!r) continue;
      const double R = r->GetPVReal(1), T = r->GetPVReal(4);
      const double ct = TSClass_GrainAlluviumAnalysis::Ct(T);
      TSClass_SReportLine* line = report.Lines()->AddLine();
      AddCell(*line, w, Ext_Str::DurationText(startTime, r->GetPVTDateTime(3)), font, nullptr);
      AddCell(*line, w, RptGeneral(R), font, nullptr);
      // Each sum starts from R itself: with R 15, fullKorr 0.5 and ct 0.25, this cell shows 15.5
      // and the seventh 15.25, written with the local decimal separator.
      AddCell(*line, w, RptGeneral(R + fullKorr), font, nullptr);
      AddCell(*line, w, RptFixed(r->GetPVReal(2), settings.Decimals()), font, nullptr);
      AddCell(*line, w, RptFixed(T, 2), font, nullptr);
      AddCell(*line, w, RptFixed(ct, 2), font, nullptr);
      AddCell(*line, w, RptFixed(R + ct, 2), font, nullptr);
      AddCell(*line, w, RptFixed(r->GetPVReal(7), 2), font, nullptr);
    }
  }
  report.Lines()->AddNewPageCommand();
}

void TSClass_GraphicDrawReport::AddToGrainMainReport(TSClass_GrainMain& grain,
                                                     const TSClass_ReportGrainConfigMain& settings,
                                                     TSClass_StavixObject* object) {
  TSClass_GraphicDrawReport& report = *this;
  SuppressHeader(report);
  // The grain macros are resolved first and the object's translation works on the result; without
  // an object that second pass is left out.
  String text = grain.CalculateReportValues(settings.Params());
  if (object) text = object->TRANSLATE_GeneralData(text, 0, 0);
  TSClass_SReportLine* line = report.Lines()->AddLine();
  // Widths above 16 bits are capped when the cell is added: 70000 becomes 65535 instead of
  // wrapping to 4464.
  const uint32_t wide = settings.Wide();
  TSClass_SReportCell* cell =
      AddCell(*line, int32_t(wide > 0xFFFF ? 0xFFFF : wide), text, settings.Font(), nullptr);
  // Must follow AddCell, which copies the settings font into the cell and would overwrite an
  // alignment set earlier.
  if (TSClass_Font* font = cell->CellDesignNeeded()->Font()) font->SetTextAlign(0);
}

}  // namespace stavix
