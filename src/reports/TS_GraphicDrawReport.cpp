/*
 * Holds a report as lines of cells and fills, completes, measures and reads it.
 * GenerateFromSReport refreshes the column defaults from the report columns and appends copies of
 * the grid's cells; AddFooter then works out statistics over the data lines and inserts the footer
 * rows. CalculateHeaderHeight and CalculateSizeOfLine store their results in the report and its
 * lines, taking widths and fonts from a cell's own design or else from the column defaults. Column
 * statistics live in the TSClass_ReportCols passed in and last only while one set of footer rows
 * is built. Page breaks and spacing are ordinary lines, recognised by the type of their first
 * cell.
 */
#include "reports/TS_GraphicDrawReport.h"

#include <algorithm>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/World.h"
#include "layouts/TS_ReportExport.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportFooter.h"
#include "reports/TS_SReport.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SReportColumnDefault, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SReportColumnDefaults, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SReportLine, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SReportLines, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GraphicDrawReport, TS_Stavix)

void AddGraphicDrawReportClasses() {
  // Once a first call has completed, further calls change nothing.
  static std::once_flag once;
  std::call_once(once, [] {
    AddFontClasses();
    AddSReportClasses();
    AddImplementedClass(TSClass_SReportColumnDefault::StaticClassInfo());
    AddImplementedClass(TSClass_SReportColumnDefaults::StaticClassInfo());
    AddImplementedClass(TSClass_SReportLine::StaticClassInfo());
    AddImplementedClass(TSClass_SReportLines::StaticClassInfo());
    AddImplementedClass(TSClass_GraphicDrawReport::StaticClassInfo());
  });
}

namespace {

// Selects a font on a device context and releases it on every path.
class TFontSelection {
 public:
  // A null font is allowed: nothing is selected, and the destructor then has nothing to release.
  TFontSelection(TSClass_Font* font, const TWO_System& world, gfx::DeviceContext& dc) : font_(font), dc_(dc) {
    if (font_) font_->SelectFont(&world, dc_, false, false);
  }
  ~TFontSelection() {
    if (font_) font_->ReleaseFont(dc_);
  }
  // A copy would release the same font a second time, so copying is ruled out.
  TFontSelection(const TFontSelection&) = delete;
  TFontSelection& operator=(const TFontSelection&) = delete;

 private:
  // Neither member is owned; font and device context must outlive this object, because the
  // destructor uses both.
  TSClass_Font* font_;
  gfx::DeviceContext& dc_;
};

// Returns null both for a missing column and for a column without parameters, so callers need a
// single check.
const TSClass_ReportColParams* RenderColParams(const TSClass_ReportCols& cols, int index) {
  const TSClass_ReportCol* col = cols.Col(index);
  return col ? col->ColParams() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- column defaults

void TSClass_SReportColumnDefault::InitProperties() {
  // The child numbers must match those the accessors below pass to GetChild: 1 for the parameters,
  // 2 for the font.
  inherited::InitProperties();
  InitStavixClass<TSClass_ReportColParams>(1);
  InitStavixClass<TSClass_Font>(2);
}

TSClass_ReportColParams* TSClass_SReportColumnDefault::ColParams() const { return GetChild<TSClass_ReportColParams>(1); }
TSClass_Font* TSClass_SReportColumnDefault::Font() const { return GetChild<TSClass_Font>(2); }

void TSClass_SReportColumnDefaults::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SReportColumnDefault>();
}

// An index out of range gives null, which GetColumnDefault passes on and its callers answer with
// their own fallbacks.
TSClass_SReportColumnDefault* TSClass_SReportColumnDefaults::Default(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_SReportColumnDefault>() : nullptr;
}

// The static cast holds because the collection is asked to create exactly this class; the two must
// be changed together.
TSClass_SReportColumnDefault* TSClass_SReportColumnDefaults::AddDefault() {
  return static_cast<TSClass_SReportColumnDefault*>(
      AddClassToCollection(TSClass_SReportColumnDefault::StaticClassInfo()));
}

// ---------------------------------------------------------------- lines

void TSClass_SReportLine::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SReportCells>(1);
}

void TSClass_SReportLine::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // A source of another class leaves the line's measured sizes and flags as they are.
  if (const auto* s = dynamic_cast<const TSClass_SReportLine*>(source)) {
    GraphicLineHeight = s->GraphicLineHeight;
    GraphicLineWidth = s->GraphicLineWidth;
    IsNewPageLine = s->IsNewPageLine;
    IsRepeatDynCaption = s->IsRepeatDynCaption;
    IsDynCaption = s->IsDynCaption;
    IsFooterLine = s->IsFooterLine;
  }
}

TSClass_SReportCells* TSClass_SReportLine::Cells() const { return GetChild<TSClass_SReportCells>(1); }

// A line without a cell collection counts as having no cells, so loops over CellCount simply do
// not run.
int TSClass_SReportLine::CellCount() const {
  const TSClass_SReportCells* c = Cells();
  return c ? c->CellCount() : 0;
}

TSClass_SReportCell* TSClass_SReportLine::Cell(int index) const {
  const TSClass_SReportCells* c = Cells();
  return c ? c->Cell(index) : nullptr;
}

void TSClass_SReportLines::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SReportLine>();
}

TSClass_SReportLine* TSClass_SReportLines::Line(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_SReportLine>() : nullptr;
}

TSClass_SReportLine* TSClass_SReportLines::AddLine() {
  return static_cast<TSClass_SReportLine*>(AddClassToCollection(TSClass_SReportLine::StaticClassInfo()));
}

TSClass_SReportLine* TSClass_SReportLines::InsertLine(int index) {
  if (index < 0) index = 0;
  if (index >= Count()) return AddLine();
  return static_cast<TSClass_SReportLine*>(InsertClassToCollection(index, TSClass_SReportLine::StaticClassInfo()));
}

TSClass_SReportLine* TSClass_SReportLines::AddNewPageCommand() {
  // The break is a line of its own with one marker cell, so it counts in LineCount.
  // CalculateSizeOfLine finds it by the type of cell 0 and sets IsNewPageLine.
  TSClass_SReportLine* line = AddLine();
  line->Cells()->AddCell()->SetCellType(rpct_NewPage);
  return line;
}

// ---------------------------------------------------------------- rendered report

void TSClass_GraphicDrawReport::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SReportColumnDefaults>(1);
  InitStavixClass<TSClass_SReportLines>(2);
  InitStavixClass<TSClass_SReportHeader>(3);
}

void TSClass_GraphicDrawReport::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Both heights stay 0 until CalculateHeaderHeight has run.
  HeaderHeight1 = 0;
  HeaderHeight2 = 0;
}

TSClass_SReportColumnDefaults* TSClass_GraphicDrawReport::ColumnDefaults() const {
  return GetChild<TSClass_SReportColumnDefaults>(1);
}
TSClass_SReportLines* TSClass_GraphicDrawReport::Lines() const { return GetChild<TSClass_SReportLines>(2); }
TSClass_SReportHeader* TSClass_GraphicDrawReport::Header() const { return GetChild<TSClass_SReportHeader>(3); }

TSClass_SReportLine* TSClass_GraphicDrawReport::Line(int index) const {
  const TSClass_SReportLines* l = Lines();
  return l ? l->Line(index) : nullptr;
}

int32_t TSClass_GraphicDrawReport::LineCount() const {
  const TSClass_SReportLines* l = Lines();
  return l ? l->LineCount() : 0;
}

int32_t TSClass_GraphicDrawReport::SumWideOfNonEmptyColumns(const TSClass_ReportCols& reportCols,
                                                            int firstColumns) const {
  // Zero, a negative number or a number not below the column count means all columns. Of five
  // columns, 2 sums columns 0 and 1, while 0 or 9 sums all five. Empty columns and columns without
  // parameters add nothing.
  const int n = reportCols.ColCount();
  const int last = firstColumns > 0 && firstColumns < n ? firstColumns : n;
  int32_t w = 0;
  for (int c = 0; c < last; ++c)
    if (const TSClass_ReportColParams* p = RenderColParams(reportCols, c))
      if (!p->IsEmptyColumn) w += p->ColWideDynamic;
  return w;
}

void TSClass_GraphicDrawReport::RefreshColumnDefaults(const TSClass_ReportCols& reportCols) {
  TSClass_SReportColumnDefaults* defaults = ColumnDefaults();
  // The old defaults are discarded, so a pointer obtained from GetColumnDefault must not be kept
  // across this call.
  defaults->FreeAll();
  for (int c = 0; c < reportCols.ColCount(); ++c) {
    const TSClass_ReportCol* col = reportCols.Col(c);
    // The default is added before the null check, so a missing column still takes a slot and
    // default c keeps belonging to column c.
    TSClass_SReportColumnDefault* d = defaults->AddDefault();
    if (!col) continue;
    if (col->ColParams()) d->ColParams()->AssignClass(col->ColParams());
    if (col->Font()) d->Font()->AssignClass(col->Font());
  }
  // Lines already in the report may start with a cell spanning the full width; it is stretched to
  // the new column sum, as its design width would otherwise keep the old one.
  const int32_t w = SumWideOfNonEmptyColumns(reportCols, 0);
  for (int i = 0; i < LineCount(); ++i) {
    TSClass_SReportCell* first = Line(i)->Cell(0);
    if (first && first->CellType() == rpct_SimpleBottomWide) first->CellDesignNeeded()->SetCellWide(uint16_t(w));
  }
}

void TSClass_GraphicDrawReport::RefreshHeader(const TSClass_SReportHeader* header) {
  // Without a header the report keeps the one it has.
  if (header) Header()->AssignClass(header);
}

void TSClass_GraphicDrawReport::GenerateFromSReport(const TSClass_SReport& grid, const TSClass_ReportCols& reportCols,
                                                    const TSClass_SReportHeader* header) {
  // Lines already present are kept, and the grid's lines go behind them. Refreshing the defaults
  // first also adjusts the full-width cells of those older lines.
  RefreshColumnDefaults(reportCols);
  RefreshHeader(header);
  const int32_t w = SumWideOfNonEmptyColumns(reportCols, 0);
  const int lines = grid.LineCount();
  for (int i = 0; i < lines; ++i) {
    TSClass_SReportCells* cells = Lines()->AddLine()->Cells();
    for (int c = 0; c < grid.ColumnCount(); ++c) {
      const TSClass_SReportCell* cell = grid.GetCell(c, i);
      // Null cells are not copied, so a line can hold fewer cells than the grid has columns.
      if (!cell || cell->CellType() == rpct_Null) continue;
      TSClass_SReportCell* copy = cells->AddCellCopy(*cell);
      if (copy->CellType() == rpct_SimpleBottomWide) copy->CellDesignNeeded()->SetCellWide(uint16_t(w));
    }
  }
}

void TSClass_GraphicDrawReport::AddLines(const TSClass_SReportLines& lines) {
  // The source must not be this report's own collection: the count is read again on each turn and
  // would grow with every copy.
  for (int i = 0; i < lines.LineCount(); ++i)
    if (const TSClass_SReportLine* line = lines.Line(i)) Lines()->AddClassCopyToCollection(*line);
}

void TSClass_GraphicDrawReport::ParseRowCountMacro() {
  // Data lines are numbered from 1 whether or not they hold the macro, and other lines use up no
  // number: caption, data, footer, data gives 1 and 2 to the data lines. The macro text is
  // replaced for good, so lines added later are not renumbered by a second run.
  int32_t counter = 1;
  for (int i = 0; i < LineCount(); ++i) {
    TSClass_SReportLine* line = Line(i);
    if (!line->IsDataLine()) continue;
    const String number = IntToStr(counter);
    for (int c = 0; c < line->CellCount(); ++c) {
      TSClass_SReportCell* cell = line->Cell(c);
      if (cell && Ext_Str::ContainsText(u"$%ROWNUMBER$", cell->CellText()))
        cell->SetCellText(Ext_Str::ReplaceAllText(cell->CellText(), u"$%ROWNUMBER$", number));
    }
    ++counter;
  }
}

void TSClass_GraphicDrawReport::RemoveInsertedDynCaptions() {
  TSClass_SReportLines* lines = Lines();
  // Runs backwards because removing a line moves the later ones down by one; going forwards, the
  // line after a removed one would be skipped.
  for (int i = lines->LineCount() - 1; i >= 0; --i)
    if (lines->Line(i)->InsertedDynCaption) lines->AtFree(i);
}

// ---------------------------------------------------------------- footers

void TSClass_GraphicDrawReport::AddFooter(const TSClass_ReportFooter& footer, TSClass_ReportCols& reportCols,
                                          bool asFooter) {
  // Grouping needs both the flag and a valid column index; otherwise a single footer covers the
  // whole report.
  const int groupColumn = footer.GroupColumn();
  const bool groupMode = footer.GroupRecords() && groupColumn >= 0 && groupColumn < reportCols.ColCount();
  if (!groupMode) {
    int s = 0;
    // In an empty report the end index is -1: no values are collected and the rows go in at index
    // 0.
    AddFooterRows(footer, reportCols, asFooter, s, LineCount() - 1, false);
    return;
  }
  int s = 0;
  // LineCount is read afresh each time, because every group's footer rows lengthen the report.
  while (s >= 0 && s < LineCount()) {
    while (s < LineCount() && !Line(s)->IsDataLine()) ++s;
    if (s >= LineCount()) break;
    const String key = GetCellText(groupColumn, s);
    int e = s;
    while (e < LineCount() - 1) {
      const TSClass_SReportLine* next = Line(e + 1);
      if (!next->IsDataLine()) break;
      const String text = GetCellText(groupColumn, e + 1);
      if (!text.empty() && text != key) break;
      ++e;
    }
    // The start index is passed by reference and comes back behind both the group and its footer
    // rows, where the search for the next group resumes.
    AddFooterRows(footer, reportCols, asFooter, s, e, true);
  }
}

void TSClass_GraphicDrawReport::AddFooterRows(const TSClass_ReportFooter& footer, TSClass_ReportCols& reportCols,
                                              bool asFooter, int& s, int e, bool groupRange) {
  (void)groupRange;  // a group range holds data lines only; the whole report skips the others below
  const TSClass_ReportFooterLines* rows = footer.FooterLines();
  const int rowCount = rows ? rows->RowCount() : 0;
  // Declared before the preparation so that the columns' working data is released on every way
  // out, even if preparing throws.
  struct TRelease {
    TSClass_ReportCols& Cols;
    ~TRelease() { Cols.ReleaseFootersCalculation(); }
  } release{reportCols};
  reportCols.PrepareFootersCalculation();

  // Cell texts are parsed only if the footer has a statistic row; plain text rows need no values.
  if (rows && rows->HasStatisticLines()) {
    for (int i = s; i <= e; ++i) {
      const TSClass_SReportLine* line = Line(i);
      // Captions, page breaks and the rows of another footer carry no values.
      if (!line || !line->IsDataLine()) continue;
      for (int c = 0; c < line->CellCount(); ++c) {
        TSClass_ReportCol* col = reportCols.Col(c);
        if (!col || !col->ColParams() || !col->ColParams()->UseInFooter()) continue;
        TSClass_SReportCell* cell = line->Cell(c);
        if (!cell) continue;
        bool ok = false;
        const double v = Ext_Str::TextToFloatCheck(cell->CellText(), ok);
        // A text that is no number is left out, not taken as 0, so it affects neither count nor
        // mean.
        if (!ok) continue;
        // Value and cell are stored in step, so an index into ColumnValues also finds the cell.
        // BuildFooterRow depends on this when it looks up the values removed for the confidence
        // interval.
        col->ColumnValues.push_back(v);
        if (col->ColumnValuesCells) col->ColumnValuesCells->push_back(cell);
      }
    }
    // Calculated once per column before any row is built; all rows of this footer read the same
    // results.
    for (int c = 0; c < reportCols.ColCount(); ++c) {
      TSClass_ReportCol* col = reportCols.Col(c);
      if (!col || !col->ColParams() || !col->ColParams()->UseInFooter() || !col->SumStatisticResults) continue;
      Ext_math::CalcValueStatistics(col->ColumnValues, *col->SumStatisticResults);
    }
  }

  const int32_t w = SumWideOfNonEmptyColumns(reportCols, 0);
  // By default the rows go above the range; as a footer they go behind its last line, at e + 1.
  int insertAt = s;
  if (asFooter) {
    // The line in front of the footer has two of its cell types exchanged; all others stay. With
    // an empty report Line(e) is null and the step is skipped.
    if (const TSClass_SReportLine* last = Line(e)) {
      for (int c = 0; c < last->CellCount(); ++c) {
        TSClass_SReportCell* cell = last->Cell(c);
        if (cell->CellType() == rpct_SimpleLeft)
          cell->SetCellType(rpct_Simple);
        else if (cell->CellType() == rpct_Line)
          cell->SetCellType(rpct_SimpleBottom);
      }
    }
    insertAt = e + 1;
  }
  for (int r = 0; r < rowCount; ++r) {
    const TSClass_ReportFooterLine* row = rows->Row(r);
    if (!row) continue;
    TSClass_SReportLine* line = Lines()->InsertLine(insertAt + r);
    // The mark identifies the row as a footer row, apart from the data whose values later footers
    // collect.
    line->IsFooterLine = true;
    BuildFooterRow(*row, reportCols, *line, w);
  }
  s = e + rowCount + 1;
}

namespace {

// The probabilities of the alpha-dependent results, in their order.
constexpr double kAlphaProbabilities[kAlphaTypeCount] = {0.85, 0.90, 0.95, 0.975, 0.98, 0.99};

// The comparison is exact, so only the six listed probabilities find a result: 0.95 reads the
// third entry, 0.96 gives 0. The list order must match the order in which the results are stored.
double AlphaValue(const TAlphaResults& results, double probability) {
  for (int i = 0; i < kAlphaTypeCount; ++i)
    if (kAlphaProbabilities[i] == probability) return double(results[size_t(i)]);
  return 0;
}

double StatisticValue(const TSummaryStatisticResults& r, TRepFooterLineType type, bool conf, double probability) {
  // The conf flag switches each case to its confidence-interval counterpart, and the probability
  // matters only to the three alpha types. Counts are not handled here, as BuildFooterRow writes
  // them as integers; they would fall to the default 0.
  switch (type) {
    case trfoolt_min: return conf ? r.ResConf_Min : r.Res_Min;
    case trfoolt_max: return conf ? r.ResConf_Max : r.Res_Max;
    case trfoolt_sum: return conf ? r.ResConf_Sum : r.Res_Sum;
    case trfoolt_mean: return conf ? r.ResConf_Mean : r.Res_Mean;
    case trfoolt_median: return conf ? r.ResConf_Median : r.Res_Median;
    case trfoolt_stddev: return conf ? r.ResConf_StdDev : r.Res_StdDev;
    case trfoolt_variance: return conf ? r.ResConf_Variance : r.Res_Variance;
    case trfoolt_varianceCoefficient: return conf ? r.ResConf_VarianceCoefficient : r.Res_VarianceCoefficient;
    case trfoolt_PAlpha: return AlphaValue(conf ? r.ResConf_PAlpha : r.Res_PAlpha, probability);
    case trfoolt_CoefficientYg: return AlphaValue(conf ? r.ResConf_Yg : r.Res_Yg, probability);
    case trfoolt_NumberX: return AlphaValue(conf ? r.ResConf_GroundX : r.Res_GroundX, probability);
    default: return 0;
  }
}

String FormatStatistic(double value, uint8_t decimals) {
  const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings();
  // Zero decimals does not mean fixed formatting with no places: such values take the general form
  // and then pass through ApplyCutDec.
  if (decimals > 0) return Ext_Str::FloatToLocalStrFixed(decimals, value, ls);
  return Ext_Str::ApplyCutDec(Ext_Str::FloatToDotStrGeneral(value), u"CUTDEC", ls);
}

}  // namespace

void TSClass_GraphicDrawReport::BuildFooterRow(const TSClass_ReportFooterLine& row, TSClass_ReportCols& reportCols,
                                               TSClass_SReportLine& line, int32_t reportWidth) {
  TSClass_SReportCells* cells = line.Cells();
  auto designCell = [&](int32_t width, const String& text) {
    TSClass_SReportCell* cell = cells->AddDesignCell(width, text);
    if (row.Font()) cell->CellDesign()->Font()->AssignClass(row.Font());
    return cell;
  };
  // A text row is one cell over the whole report width and needs no statistics, so it is finished
  // before the columns are looked at.
  const TRepFooterLineType type = row.FooterLineType();
  if (type == trfoolt_text) {
    // The quick-view selectors are replaced by an element standing in the report.
    auto element = TS_Stavix::CreateRoot<TSClass_GraphicElementar>();
    element->ParentStavix = this;
    designCell(reportWidth, element->QView_ParseQVSelectors(row.FooterLineName(), false));
    return;
  }
  const int n = row.CellJoin();
  const int count = reportCols.ColCount();
  // The label takes the place of the first n columns. With five columns and n = 2, the label is as
  // wide as columns 0 and 1 and cells for columns 2, 3 and 4 follow; with n = 0 there is no label.
  if (n > 0) designCell(SumWideOfNonEmptyColumns(reportCols, n), row.FooterLineName());
  const bool conf = row.UseConfidenceInterval();
  for (int c = n; c < count; ++c) {
    TSClass_ReportCol* col = reportCols.Col(c);
    const TSClass_ReportColParams* p = col ? col->ColParams() : nullptr;
    // The cell is added before the checks, so a column without statistics still gets a blank cell
    // and those to its right keep their place.
    TSClass_SReportCell* cell = designCell(p ? p->ColWideDynamic : 0, String());
    if (!p || !p->UseInFooter() || !col->SumStatisticResults) continue;
    const TSummaryStatisticResults& r = *col->SumStatisticResults;
    // If the calculation failed, the cell stays blank instead of showing a misleading number.
    if (!r.HasException) {
      if (type == trfoolt_count)
        cell->SetCellText(IntToStr(conf ? r.ResConf_Count : r.Res_Count));
      else
        cell->SetCellText(FormatStatistic(StatisticValue(r, type, conf, row.Probability_Alpha()), row.Decimals()));
    }
    // The indexes refer to the collected values, and the parallel cell list leads back to the
    // report cells they came from, which the column then treats individually.
    if (conf && col->ColumnValuesCells)
      for (int32_t index : r.RemovedConfidenceValues)
        if (index >= 0 && size_t(index) < col->ColumnValuesCells->size())
          col->CalculateCellConfidence(*(*col->ColumnValuesCells)[size_t(index)]);
  }
}

// ---------------------------------------------------------------- measuring

void TSClass_GraphicDrawReport::CalculateHeaderHeight(TSClass_DrawText& measuringText, const TWO_System& world,
                                                      gfx::DeviceContext& dc, const TRect& margins) {
  // Cleared first, so a missing or switched-off header leaves both heights at 0 and not at those
  // of an earlier run.
  HeaderHeight1 = 0;
  HeaderHeight2 = 0;
  TSClass_SReportHeader* header = Header();
  if (!header || !header->DrawHeader()) return;
  measuringText.PrepareSimpleText(this, 0, header->Font());
  TSClass_TextParams* params = measuringText.TextParams();
  // The text object belongs to the caller and is used for other texts too, so the guard sets it
  // back to plain text on every way out.
  struct TRtfOff {
    TSClass_TextParams* P;
    ~TRtfOff() {
      if (P) P->SetAsRTF(false);
    }
  } rtfOff{params};
  TFontSelection selection(measuringText.GetFont(), world, dc);
  auto measure = [&](const String& text, int32_t width) {
    // The side margins narrow the room for the text, and the top and bottom margins are added to
    // its height: a width of 200 with margins of 5 on each side leaves 190, and a text 30 high
    // comes to 40.
    int32_t x = width - margins.Left - margins.Right;
    int32_t y = 0;
    measuringText.CalcTextExtentionNoWordBreak(dc, world, text, x, y);
    return margins.Top + y + margins.Bottom;
  };
  bool measured = false;
  const TSClass_SReportColumnDefaults* defaults = ColumnDefaults();
  for (int c = 0; c < defaults->DefaultCount(); ++c) {
    const TSClass_ReportColParams* p = defaults->Default(c)->ColParams();
    if (!p || p->IsEmptyColumn) continue;
    const String title = p->FinalTitle();
    if (title.empty()) continue;
    if (params) params->SetAsRTF(p->UseRTFColumnTitle());
    // The tallest title sets the height for the whole header; empty columns and blank titles do
    // not take part.
    HeaderHeight1 = std::max(HeaderHeight1, measure(title, p->ColWideDynamic));
    measured = true;
  }
  // If no column has a title, the header still gets the height of a single letter. Without any
  // columns it stays 0.
  if (!measured && defaults->DefaultCount() > 0) {
    const TSClass_ReportColParams* last = defaults->Default(defaults->DefaultCount() - 1)->ColParams();
    if (params) params->SetAsRTF(false);
    HeaderHeight1 = measure(u"T", last ? last->ColWideDynamic : 0);
  }
  // The second height stays 0 unless the header is to be repeated.
  if (header->RepeatHeader()) HeaderHeight2 = HeaderHeight1;
}

TSClass_SReportLine* TSClass_GraphicDrawReport::CalculateSizeOfLine(int index, TSClass_DrawText& measuringText,
                                                                    const TRect& margins, gfx::DeviceContext& dc,
                                                                    const TWO_System& world) {
  TSClass_SReportLine* line = Line(index);
  if (!line) return nullptr;
  // Everything is reset first, so a line can be measured again without adding to its old width.
  // Null is returned only when the line does not exist.
  line->GraphicLineHeight = 0;
  line->GraphicLineWidth = 0;
  line->IsNewPageLine = false;
  line->IsDynCaption = false;
  line->IsRepeatDynCaption = false;
  const TSClass_SReportCell* first = line->Cell(0);
  if (!first) return line;
  // The cell text of a spacing line is its height: "120" gives 120 without margins, and a text
  // that is no integer leaves 0.
  if (first->CellType() == rpct_EmptyLine) {
    int32_t height = 0;
    if (Ext_Str::TryTextToInt(first->CellText(), height)) line->GraphicLineHeight = height;
    return line;
  }
  // A page break takes no room itself; only the flag is set, and both sizes stay 0.
  if (first->CellType() == rpct_NewPage) {
    line->IsNewPageLine = true;
    return line;
  }
  line->IsDynCaption = first->IsDynCaption();
  line->IsRepeatDynCaption = first->IsRepeatDynCaption();
  for (int c = 0; c < line->CellCount(); ++c) {
    const TSClass_SReportCell* cell = line->Cell(c);
    if (!cell) continue;
    const TSClass_SReportColumnDefault* def = GetColumnDefault(c);
    if (def && def->ColParams() && def->ColParams()->IsEmptyColumn) continue;
    const int32_t width = GetCellWide(c, cell);
    // The width is added before the test for empty text, so blank cells widen the line but do not
    // raise it. A line of blank cells alone has height 0.
    line->GraphicLineWidth += width;
    if (cell->CellText().empty()) continue;
    // A cell with its own design uses that design's font; the column font serves only cells
    // without one.
    const TSClass_Font* font = cell->CellDesign() ? cell->CellDesign()->Font() : def ? def->Font() : nullptr;
    measuringText.PrepareSimpleText(this, 0, font);
    int32_t x = 0, y = 0;
    // Cell texts are wrapped to the width within the margins, unlike the titles in
    // CalculateHeaderHeight, and the tallest cell sets the line height.
    measuringText.CalcTextExtentionWordBreak(dc, world, cell->CellText(), width - margins.Left - margins.Right, x, y);
    line->GraphicLineHeight = std::max(line->GraphicLineHeight, margins.Top + y + margins.Bottom);
  }
  return line;
}

// ---------------------------------------------------------------- reading

TSClass_SReportColumnDefault* TSClass_GraphicDrawReport::GetColumnDefault(int column) const {
  const TSClass_SReportColumnDefaults* d = ColumnDefaults();
  return d ? d->Default(column) : nullptr;
}

int32_t TSClass_GraphicDrawReport::GetCellWide(int column, const TSClass_SReportCell* cell) const {
  // A design width of 0 counts as not set. With a design width of 250 and a column width of 300
  // the cell gets 250, with 0 it gets 300, and without column parameters 400.
  if (cell)
    if (const TSClass_GraphicCellDesign* d = cell->CellDesign())
      if (d->CellWide() != 0) return d->CellWide();
  if (const TSClass_SReportColumnDefault* def = GetColumnDefault(column))
    if (const TSClass_ReportColParams* p = def->ColParams()) return p->ColWideDynamic;
  return 400;
}

int32_t TSClass_GraphicDrawReport::GetCellFormat(int32_t column) const {
  const TSClass_SReportColumnDefault* def = GetColumnDefault(column);
  const TSClass_ReportColParams* p = def ? def->ColParams() : nullptr;
  return p ? p->CellTextFormat() : 0;
}

bool TSClass_GraphicDrawReport::ColumnDefaultHorAlign(int32_t column, uint8_t& horAlign) const {
  const TSClass_SReportColumnDefault* def = GetColumnDefault(column);
  const TSClass_ReportColParams* p = def ? def->ColParams() : nullptr;
  // On false the output is left untouched, so the caller must set its own default beforehand.
  if (!p) return false;
  horAlign = p->HorAlign();
  return true;
}

TSClass_SReportCell* TSClass_GraphicDrawReport::GetCell(int column, int line) const {
  const TSClass_SReportLine* l = Line(line);
  return l ? l->Cell(column) : nullptr;
}

String TSClass_GraphicDrawReport::GetCellText(int column, int line) const {
  const TSClass_SReportCell* cell = GetCell(column, line);
  // A missing line or cell reads as empty text, which AddFooter takes as a continuation of the
  // current group.
  return cell ? cell->CellText() : String();
}

void TSClass_GraphicDrawReport::GetContentSeparated(std::vector<String>& list, char16_t delimiter,
                                                    bool removeLineFeeds) const {
  for (int i = 0; i < LineCount(); ++i) {
    const TSClass_SReportLine* line = Line(i);
    String text;
    for (int c = 0; c < line->CellCount(); ++c) {
      const TSClass_SReportCell* cell = line->Cell(c);
      const String cellText = cell ? cell->CellText() : String();
      // A delimiter is written only once the line has some text, so leading empty cells leave no
      // trace: empty, A, empty, B joined with a semicolon gives A;;B. A delimiter of 0 joins the
      // texts directly.
      if (text.empty()) {
        text = cellText;
      } else {
        if (delimiter != 0) text += delimiter;
        text += cellText;
      }
    }
    // The parts are passed on together with the caller's list, which is not cleared here.
    AppendReportLineParts(text, removeLineFeeds, list);
  }
}

void TSClass_GraphicDrawReport::GetContentTable(TSClass_Table& table) const {
  for (int i = 0; i < LineCount(); ++i) {
    const TSClass_SReportLine* line = Line(i);
    // Every line becomes a record, including captions, page breaks and footers, so record numbers
    // follow line numbers from the point where the table stood before.
    TSClass_Record* record = table.AppendRecord();
    for (int c = 0; c < line->CellCount(); ++c)
      if (const TSClass_SReportCell* cell = line->Cell(c)) record->SetValue(c, cell->CellText());
  }
}

const std::vector<TReportTableCell>& TSClass_GraphicDrawReport::LineCells(int32_t index) const {
  // The result is a member reused by each call, so a reference from an earlier call shows the
  // newer line afterwards; copy it to keep two lines at once. A missing line gives an empty list.
  lineCells_.clear();
  const TSClass_SReportLine* line = Line(index);
  for (int c = 0; line && c < line->CellCount(); ++c) {
    const TSClass_SReportCell* cell = line->Cell(c);
    if (!cell) continue;
    TReportTableCell out;
    out.CellText = cell->CellText();
    if (const TSClass_GraphicCellDesign* d = cell->CellDesign()) {
      // Set even if the design has no font; the alignment then keeps the default of
      // TReportTableCell.
      out.HasDesign = true;
      if (const TSClass_Font* f = d->Font()) out.DesignTextAlign = f->SpecialHorAlign();
    }
    lineCells_.push_back(std::move(out));
  }
  return lineCells_;
}

}  // namespace stavix
