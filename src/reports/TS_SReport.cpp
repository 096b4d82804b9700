/*
 * Stores a report grid column by column and tidies it once it is filled. A grid owns columns, a
 * column owns cells, and a line is merely the cells with the same index in all columns, so adding
 * or removing a line has to touch every column alike. The clean-up methods take visibility and
 * removal options from the column definitions, matched to the grid's columns by index.
 * CheckRemoveLines changes the grid itself, while CheckRemoveColumns only marks the definitions. A
 * flag kept per thread tells new cells whether a plug-in's report is being read.
 */
#include "reports/TS_SReport.h"

#include <mutex>
#include <utility>

#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignOutLine.h"
#include "reports/TS_ReportCols.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GraphicCellDesign, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SLLinkParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SReportCell, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SReportCells, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SReportColumn, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SReportColumns, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SReport, TS_Stavix)

void AddSReportClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Fonts and outlines are children of the cell design, so their classes are registered before
    // it.
    AddFontClasses();
    AddSignOutLineClasses();
    AddImplementedClass(TSClass_GraphicCellDesign::StaticClassInfo());
    AddImplementedClass(TSClass_SLLinkParams::StaticClassInfo());
    AddImplementedClass(TSClass_SReportCell::StaticClassInfo());
    AddImplementedClass(TSClass_SReportCells::StaticClassInfo());
    AddImplementedClass(TSClass_SReportColumn::StaticClassInfo());
    AddImplementedClass(TSClass_SReportColumns::StaticClassInfo());
    AddImplementedClass(TSClass_SReport::StaticClassInfo());
  });
}

// ---------------------------------------------------------------- reading flag

namespace {
// Kept per thread, so reading a plug-in report on one thread does not affect cells created on
// another.
thread_local bool tReadingPluginReport = false;
}

// Remembers the earlier flag value instead of assuming false: when a nested scope ends, the outer
// one still reads true. The destructor also restores the value when an exception ends the read.
TSReportPluginReadingScope::TSReportPluginReadingScope() : previous_(tReadingPluginReport) {
  tReadingPluginReport = true;
}
TSReportPluginReadingScope::~TSReportPluginReadingScope() { tReadingPluginReport = previous_; }
bool IsReadingPluginReport() { return tReadingPluginReport; }

// ---------------------------------------------------------------- cell design

void TSClass_GraphicCellDesign::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitStavixClass<TSClass_Font>(2);
  // The outline's property 1 is set to 0 only when InitStavixClass returns true; otherwise it
  // keeps its value.
  if (InitStavixClass<TSClass_SignOutLine>(3))
    if (TSClass_Line* outline = BackGround()->OutLine()) outline->SetPVByte(1, 0);
}

TSClass_Font* TSClass_GraphicCellDesign::Font() const { return GetChild<TSClass_Font>(2); }
TSClass_SignOutLine* TSClass_GraphicCellDesign::BackGround() const { return GetChild<TSClass_SignOutLine>(3); }

// Copies font and background only, so a conditional design changes the look of a cell but not its
// width.
void TSClass_GraphicCellDesign::AssignFromConditionCellDesign(const TSClass_SReportCellDesign& design) {
  if (TSClass_Font* f = Font()) f->AssignClass(design.Font());
  if (TSClass_SignOutLine* b = BackGround()) b->AssignClass(design.BackGround());
}

// ---------------------------------------------------------------- link parameters

void TSClass_SLLinkParams::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
}

// ClientJumpPageNumber is a plain member and not a registered property, so it needs its start
// value here and its own copy step in AssignRuntime.
void TSClass_SLLinkParams::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ClientJumpPageNumber = 0;
}

void TSClass_SLLinkParams::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (const auto* s = dynamic_cast<const TSClass_SLLinkParams*>(source)) ClientJumpPageNumber = s->ClientJumpPageNumber;
}

// ---------------------------------------------------------------- cell

void TSClass_SReportCell::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
  // The design and the link are created on demand; only a rendered report
  // read from a plug-in keeps the design its data holds.
  if (IsReadingPluginReport() && LoaderHasClass(3)) InitStavixClass<TSClass_GraphicCellDesign>(3);
}

void TSClass_SReportCell::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  HasTrueLink = false;
  TrueLinkColor = 0;
  // This flag is neither of the two that IsDynCaption accepts, so a new cell is not a dynamic
  // caption.
  LaborCellFlag = grcf_ReportLaborParameterLine;
  RepeatDynCaption = false;
}

// A run-time field added to the cell must be copied here as well, or AddCellCopy would lose it. A
// source of another class leaves the four fields unchanged.
void TSClass_SReportCell::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (const auto* s = dynamic_cast<const TSClass_SReportCell*>(source)) {
    HasTrueLink = s->HasTrueLink;
    TrueLinkColor = s->TrueLinkColor;
    LaborCellFlag = s->LaborCellFlag;
    RepeatDynCaption = s->RepeatDynCaption;
  }
}

TSClass_GraphicCellDesign* TSClass_SReportCell::CellDesign() const { return GetChild<TSClass_GraphicCellDesign>(3); }
TSClass_SLLinkParams* TSClass_SReportCell::SLLinkParams() const { return GetChild<TSClass_SLLinkParams>(4); }

// Creates child 3 on the first call and returns the same object afterwards. The cell owns it. Code
// that only reads should use CellDesign() and expect null.
TSClass_GraphicCellDesign* TSClass_SReportCell::CellDesignNeeded() {
  if (TSClass_GraphicCellDesign* d = CellDesign()) return d;
  InitStavixClass<TSClass_GraphicCellDesign>(3);
  return CellDesign();
}

TSClass_SLLinkParams* TSClass_SReportCell::SLLinkParamsNeeded() {
  if (TSClass_SLLinkParams* p = SLLinkParams()) return p;
  InitStavixClass<TSClass_SLLinkParams>(4);
  return SLLinkParams();
}

// Pointers obtained earlier from SLLinkParams() must not be used after this call.
void TSClass_SReportCell::RemoveSLLinkParams() {
  if (SLLinkParams()) FreeObject(4);
}

void TSClass_SReportCell::ApplyConditionCellDesign(const TSClass_SReportCellDesign& design) {
  CellDesignNeeded()->AssignFromConditionCellDesign(design);
}

void TSClass_SReportCell::SetTrueLink(bool hasTrueLink, int32_t trueLinkColor) {
  HasTrueLink = hasTrueLink;
  TrueLinkColor = trueLinkColor;
}

// Overwrites all four values, so nothing of an earlier link remains.
void TSClass_SReportCell::SetSLLinkParams(const TSLLinkParams& params) {
  TSClass_SLLinkParams* p = SLLinkParamsNeeded();
  p->SetStavixServiceAction(params.Action);
  p->SetURLParams(params.Params);
  p->SetHREFMacro(params.HREFMacro);
  p->ClientJumpPageNumber = params.ClientJumpPageNumber;
}

bool TSClass_SReportCell::IsDynCaption() const {
  return LaborCellFlag == grcf_ReportLaborDynCaptionFixed || LaborCellFlag == grcf_ReportLaborDynCaptionRemove;
}

// RepeatDynCaption has no effect on a cell that is not a dynamic caption.
bool TSClass_SReportCell::IsRepeatDynCaption() const { return IsDynCaption() && RepeatDynCaption; }

// ---------------------------------------------------------------- cells

void TSClass_SReportCells::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SReportCell>();
}

// An index outside 0 to Count() - 1 gives null, which the grid's look-ups pass on to their
// callers.
TSClass_SReportCell* TSClass_SReportCells::Cell(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_SReportCell>() : nullptr;
}

TSClass_SReportCell* TSClass_SReportCells::AddCell() {
  return static_cast<TSClass_SReportCell*>(AddClassToCollection(TSClass_SReportCell::StaticClassInfo()));
}

TSClass_SReportCell* TSClass_SReportCells::AddDesignCell(int32_t width, const String& text, uint8_t horAlign,
                                                         uint8_t verAlign) {
  TSClass_SReportCell* cell = AddCell();
  cell->SetCellText(text);
  TSClass_GraphicCellDesign* design = cell->CellDesignNeeded();
  // The width is stored in 16 bits and must lie between 0 and 65535; 65536 would become 0.
  design->SetCellWide(uint16_t(width));
  if (TSClass_Font* f = design->Font()) {
    f->SetSpecialHorAlign(horAlign);
    f->SetSpecialVerAlign(verAlign);
  }
  return cell;
}

TSClass_SReportCell* TSClass_SReportCells::AddDesignCell(int32_t width, const String& text) {
  return AddDesignCell(width, text, 0, 0);
}

TSClass_SReportCell* TSClass_SReportCells::AddDesignCell(int32_t width) { return AddDesignCell(width, String(), 0, 0); }

TSClass_SReportCell* TSClass_SReportCells::AddCellCopy(const TSClass_SReportCell& source) {
  TSClass_SReportCell* cell = AddCell();
  // Saved before the class copy and written back after it, so the new cell keeps the SortID it got
  // from AddCell. FIdent is cleared so that the copy does not carry the source's value.
  const int32_t sortId = cell->SortID;
  // The class copy takes the design along and copies the run-time fields.
  cell->AssignClass(&source);
  cell->FIdent = 0;
  cell->SortID = sortId;
  return cell;
}

// ---------------------------------------------------------------- column

void TSClass_SReportColumn::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SReportCells>(1);
}

TSClass_SReportCells* TSClass_SReportColumn::Cells() const { return GetChild<TSClass_SReportCells>(1); }

int TSClass_SReportColumn::CellCount() const {
  const TSClass_SReportCells* c = Cells();
  return c ? c->CellCount() : 0;
}

TSClass_SReportCell* TSClass_SReportColumn::Cell(int index) const {
  const TSClass_SReportCells* c = Cells();
  return c ? c->Cell(index) : nullptr;
}

IReportCell& TSClass_SReportColumn::AddCell() { return *Cells()->AddCell(); }

// ---------------------------------------------------------------- columns

void TSClass_SReportColumns::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SReportColumn>();
}

TSClass_SReportColumn* TSClass_SReportColumns::Column(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_SReportColumn>() : nullptr;
}

TSClass_SReportColumn* TSClass_SReportColumns::AddColumn() {
  return static_cast<TSClass_SReportColumn*>(AddClassToCollection(TSClass_SReportColumn::StaticClassInfo()));
}

// Removes the cell at this index from each column, and the cells below move up by one. A column
// too short to have the line is left alone, so the columns stay aligned only if they were equally
// long before.
void TSClass_SReportColumns::DeleteLine(int line) {
  for (int c = 0; c < Count(); ++c) {
    TSClass_SReportColumn* column = Column(c);
    TSClass_SReportCells* cells = column ? column->Cells() : nullptr;
    if (cells && line >= 0 && line < cells->Count()) cells->AtFree(line);
  }
}

// ---------------------------------------------------------------- grid

void TSClass_SReport::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SReportColumns>(1);
}

TSClass_SReportColumns* TSClass_SReport::Columns() const { return GetChild<TSClass_SReportColumns>(1); }

int TSClass_SReport::ColumnCount() const {
  const TSClass_SReportColumns* c = Columns();
  return c ? c->ColumnCount() : 0;
}

TSClass_SReportColumn* TSClass_SReport::Column(int index) const {
  const TSClass_SReportColumns* c = Columns();
  return c ? c->Column(index) : nullptr;
}

TSClass_SReportColumn* TSClass_SReport::AddColumn() { return Columns()->AddColumn(); }

// The first column stands for the whole grid; IsSimpleGrid tells whether the others have the same
// length.
int TSClass_SReport::LineCount() const {
  const TSClass_SReportColumn* first = Column(0);
  return first ? first->CellCount() : 0;
}

TSClass_SReportCell* TSClass_SReport::GetCell(int column, int line) const {
  const TSClass_SReportColumn* c = Column(column);
  return c ? c->Cell(line) : nullptr;
}

// A missing cell and a cell without text both give an empty string.
String TSClass_SReport::GetCellText(int column, int line) const {
  const TSClass_SReportCell* cell = GetCell(column, line);
  return cell ? cell->CellText() : String();
}

bool TSClass_SReport::IsSimpleGrid() const {
  const int n = ColumnCount();
  if (n == 0) return true;
  const int lines = LineCount();
  for (int c = 1; c < n; ++c) {
    const TSClass_SReportColumn* column = Column(c);
    if (!column || column->CellCount() != lines) return false;
  }
  return true;
}

// Adds one cell to every column to keep the lines aligned. Only the first carries the page mark,
// which is where IsEmptyLine looks for it first.
void TSClass_SReport::AddNewPage() {
  for (int c = 0; c < ColumnCount(); ++c) {
    TSClass_SReportColumn* column = Column(c);
    if (!column) continue;
    column->Cells()->AddCell()->SetCellType(c == 0 ? rpct_NewPage : rpct_Null);
  }
}

// Appends copies of the other grid's cells below the existing lines, column by column. Nothing is
// added if the column counts differ.
void TSClass_SReport::AddReport(const TSClass_SReport* other) {
  if (!other || other->ColumnCount() != ColumnCount()) return;
  for (int c = 0; c < ColumnCount(); ++c) {
    const TSClass_SReportColumn* from = other->Column(c);
    TSClass_SReportColumn* to = Column(c);
    if (!from || !to) continue;
    for (int i = 0; i < from->CellCount(); ++i)
      if (const TSClass_SReportCell* cell = from->Cell(i)) to->Cells()->AddCellCopy(*cell);
  }
}

namespace {

const TSClass_ReportColParams* GridColParams(const TSClass_ReportCols& cols, int index) {
  const TSClass_ReportCol* col = cols.Col(index);
  return col ? col->ColParams() : nullptr;
}

// A column without a definition or parameters counts as invisible, so its text matters neither for
// empty lines nor for duplicates.
bool ColumnVisible(const TSClass_ReportCols& cols, int index) {
  const TSClass_ReportColParams* p = GridColParams(cols, index);
  return p && p->Visible();
}

}  // namespace

// Column 0 is checked for a page mark or rpct_SimpleBottomWide even if firstColumn is higher,
// because such lines must stay although they have no text. Otherwise only visible columns from
// firstColumn on count: with firstColumn 1, a line holding "A", "" and " " is empty.
bool TSClass_SReport::IsEmptyLine(const TSClass_ReportCols& reportCols, int line, int firstColumn) const {
  if (const TSClass_SReportCell* first = GetCell(0, line))
    if (first->CellType() == rpct_SimpleBottomWide || first->CellType() == rpct_NewPage) return false;
  for (int c = firstColumn; c < ColumnCount(); ++c) {
    const TSClass_SReportCell* cell = GetCell(c, line);
    if (!cell) continue;
    if (cell->CellType() == rpct_NewPage) return false;
    if (ColumnVisible(reportCols, c) && !Ext_Str::Trim(cell->CellText()).empty()) return false;
  }
  return true;
}

void TSClass_SReport::DeleteEmptyLines(const TSClass_ReportCols& reportCols, int firstColumn) {
  const int columns = ColumnCount();
  if (columns == 0 || LineCount() == 0) return;
  if (firstColumn < 0 || firstColumn > columns - 1) return;
  // With columns of unequal length one index could not stand for the same line everywhere, so such
  // a grid is left untouched.
  if (!IsSimpleGrid()) return;
  int line = 0;
  while (line < LineCount()) {
    if (IsEmptyLine(reportCols, line, firstColumn))
      Columns()->DeleteLine(line);  // the next line moves here and is tested again
    else
      ++line;
  }
}

// Works in a fixed order: empty lines, repeated lines, repeated entries within a column, then
// empty lines again. Blanking entries comes after the line comparison, which needs the full texts.
void TSClass_SReport::CheckRemoveLines(const TSClass_ReportCols& reportCols, bool removeDuplicateLines,
                                       bool removeEmptyLines, int firstColumn) {
  if (removeEmptyLines) DeleteEmptyLines(reportCols, firstColumn);

  const int columns = ColumnCount();
  if (removeDuplicateLines && columns > 0 && LineCount() > 1) {
    auto keyOf = [&](int line) {
      String key;
      for (int c = 0; c < columns; ++c)
        if (ColumnVisible(reportCols, c))
          if (const TSClass_SReportCell* cell = GetCell(c, line)) key += cell->CellText();
      return key;
    };
    // Only neighbouring lines are compared, so A, A, B, A becomes A, B, A. After a deletion the
    // index stays, because the next line has moved up to it.
    String lastKept = keyOf(0);
    int line = 1;
    while (line < LineCount()) {
      String key = keyOf(line);
      if (key == lastKept) {
        Columns()->DeleteLine(line);
      } else {
        lastKept = std::move(key);
        ++line;
      }
    }
  }

  // Counted anew, since the steps above may have deleted lines.
  const int lines = LineCount();
  if (lines > 1) {
    for (int c = 0; c < columns && c < reportCols.ColCount(); ++c) {
      const TSClass_ReportColParams* p = GridColParams(reportCols, c);
      if (!p || !p->RemoveDuplicateEntrys()) continue;
      const bool horLines = p->RemoveDuplicateHorLines();
      const TSClass_SReportCell* first = GetCell(c, 0);
      String remembered = first ? first->CellText() : String();
      for (int line = 1; line < lines; ++line) {
        TSClass_SReportCell* cell = GetCell(c, line);
        if (!cell) continue;
        // Compared with the remembered text and not with the cell above, which may already be
        // blanked: X, X, X, Y becomes X, "", "", Y.
        if (cell->CellText() != remembered) {
          remembered = cell->CellText();
          continue;
        }
        cell->SetCellText(String());
        if (!horLines) continue;
        if (TSClass_SReportCell* above = GetCell(c, line - 1)) {
          // Of three equal entries of type rpct_Simple, the first two become rpct_SimpleLeft and
          // the last keeps its type. Types other than the two tested here stay as they are.
          if (above->CellType() == rpct_Simple)
            above->SetCellType(rpct_SimpleLeft);
          else if (above->CellType() == rpct_SimpleBottom)
            above->SetCellType(rpct_Line);
        }
      }
    }
  }

  // Blanking may have left lines without any visible text. These go even when removeEmptyLines is
  // false; the stricter test from firstColumn on still depends on it.
  DeleteEmptyLines(reportCols, 0);
  if (removeEmptyLines) DeleteEmptyLines(reportCols, firstColumn);
}

// Sets IsEmptyColumn for each column definition that has parameters and deletes nothing. An
// invisible column is marked empty, and a visible one without RemoveEmptyColumn is marked not
// empty.
void TSClass_SReport::CheckRemoveColumns(TSClass_ReportCols& reportCols) const {
  for (int c = 0; c < reportCols.ColCount(); ++c) {
    TSClass_ReportCol* col = reportCols.Col(c);
    TSClass_ReportColParams* p = col ? col->ColParams() : nullptr;
    if (!p) continue;
    p->IsEmptyColumn = !p->Visible();
    if (!p->Visible() || !p->RemoveEmptyColumn()) continue;
    // Assumed empty until a cell disproves it, so a column without cells stays marked. With "-" as
    // the empty text, the cells "-", "" and "-" leave the mark, while a "5" clears it and ends the
    // search.
    p->IsEmptyColumn = true;
    const String emptyText = p->RemoveEmptyColumnString();
    const TSClass_SReportColumn* column = Column(c);
    for (int line = 0; column && line < column->CellCount(); ++line) {
      const TSClass_SReportCell* cell = column->Cell(line);
      if (!cell) continue;
      const String text = Ext_Str::Trim(cell->CellText());
      if (text.empty()) continue;
      if (!SameText(text, emptyText)) {
        p->IsEmptyColumn = false;
        break;
      }
    }
  }
}

}  // namespace stavix
