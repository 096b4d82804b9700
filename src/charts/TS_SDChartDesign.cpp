/*
 * Turns the polylines, texts and symbols placed in a chart into property-backed collections, and
 * uses the polylines to classify the points of a series. Both classifications hold a guard object
 * that builds the integer regions of the areas, scale each point by 1000 and ask AreaOfPoint for
 * the area responsible. CalculateLegend then writes that area's colour into pictures of equal
 * depth, while CalculateDataSequence builds an expression from the area's formula and stores the
 * evaluated result. The regions and NullPoly are state shared through the polyline collection and
 * are meaningful only while the guard lives. The code also loads the sign and symbol libraries
 * that a design refers to and registers the design classes.
 */
#include "charts/TS_SDChartDesign.h"

#include <cmath>
#include <map>
#include <mutex>

#include "charts/TS_SDChartParams.h"
#include "charts/TS_SDSingleCharts.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_SymbolLib.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_UserPolyLines, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UserText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UserTexts, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UserSymbols, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SDChartDesign, TS_Stavix)

namespace {

// Shared by the three design collections, so areas, texts and symbols offer the same buttons and
// messages and differ only in the item class. Callers run the inherited method first, because the
// values set here have to replace the inherited ones.
void DesignCollectionInfo(TCollectionOptions& options, const TS_ClassInfo& itemClass) {
  options.CollectionClass = &itemClass;
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Add,    TCollectionFrameButton::tcfbtn_Insert,
                                   TCollectionFrameButton::tcfbtn_Duplicate, TCollectionFrameButton::tcfbtn_Delete,
                                   TCollectionFrameButton::tcfbtn_Up,     TCollectionFrameButton::tcfbtn_Down,
                                   TCollectionFrameButton::tcfbtn_Work};
  options.PropsMsg = 201;
  options.HintRes = 3256;
  // Zero allows the last item to be deleted, so readers of these collections have to cope with an
  // empty list.
  options.MinItemCount = 0;
}

// Even-odd test of the integer point against a polygon, sampled at the
// point's cell centre: the left and top edges of an area belong to it, the
// right and bottom edges do not (as a filled polygon covers device pixels).
bool RegionHoldsPoint(const TGraphicRegion& region, int32_t X, int32_t Y) {
  const std::vector<TPoint>& p = region.Points;
  const size_t n = p.size();
  // Fewer than three points enclose nothing. This also makes an area without points miss here, so
  // that it can act only through NullPoly.
  if (n < 3) return false;
  // The half-cell shift keeps the sample off integer vertices. For a square from 0 to 10, X = 9 is
  // sampled at 9.5 and lies inside, while X = 10 is sampled at 10.5 and lies outside.
  const double x = double(X) + 0.5, y = double(Y) + 0.5;
  bool inside = false;
  // j trails i by one and starts at the last point, so the edge from the last point back to the
  // first is tested without the polygon repeating its start.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = p[i].X, yi = p[i].Y, xj = p[j].X, yj = p[j].Y;
    // The first condition holds only when the edge crosses the sample's height, so yj and yi
    // differ and the division cannot be by zero. Each crossing to the right of the sample flips
    // the state; an odd number of flips means inside.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// An area without a fill or without a sign yields 0, and callers use that 0 like any other colour.
uint32_t AreaColor(const TSClass_UserPolyLine& area) {
  const TSClass_SignOutLine* fill = area.SignOutLine();
  const TSClass_GraphicSign* sign = fill ? fill->Sign() : nullptr;
  return sign ? sign->GetMasterColor() : 0;
}

// The regions of the areas, freed on every way out.
class TRegions1000 {
 public:
  // The guard keeps a reference, so the collection must outlive it. Do not nest two guards on the
  // same collection: the inner destructor would free the regions and clear NullPoly while the
  // outer one still needs them.
  explicit TRegions1000(TSClass_UserPolyLines& lines) : lines_(lines) { lines_.PrepareRegions1000(); }
  ~TRegions1000() { lines_.DeleteRegions1000(); }
  TRegions1000(const TRegions1000&) = delete;
  TRegions1000& operator=(const TRegions1000&) = delete;

 private:
  TSClass_UserPolyLines& lines_;
};

// A value text as a number text for a formula; false when it is none.
bool NumberText(const String& text, String& number) {
  bool ok = false;
  const double v = Ext_Str::TextToFloatCheck(Ext_Str::Trim(text), ok);
  // Infinities and NaN are refused even if the text parses, since neither could stand as a number
  // in an expression.
  if (!ok || !std::isfinite(v)) return false;
  // The parsed value is written out again instead of passing the input text on, so the expression
  // gets one uniform number format with a dot, whatever spelling the cell used.
  number = Ext_Str::FloatToDotStrGeneral(v);
  return true;
}

}  // namespace

int32_t ChartDesignScale1000(double v) { return RoundHalfEven(v * 1000); }

bool ChartDesignAreaFormula(const String& Formula, const String& XValue, const String& YValue, uint32_t Color,
                            String& Expression) {
  // Cleared before the first possible return, so a caller never sees an earlier expression after a
  // false result.
  Expression.clear();
  const size_t eq = Formula.find(u'=');
  if (eq == String::npos) return false;
  // Only the first equals sign splits the text, and what stands before it is ignored.
  // "A=$XVALUE$*2" with an X value of 3 gives "3*2".
  String f = Ext_Str::Trim(StringView(Formula).substr(eq + 1));
  if (f.empty()) return false;
  // Only number texts go into the expression: a value that is not a number
  // makes a formula naming it fail instead of changing what it computes.
  struct Macro {
    const char16_t* Name;
    const String* Value;
  };
  const String color = IntToStr(int64_t(Color));
  for (const Macro& m : {Macro{u"$XVALUE$", &XValue}, Macro{u"$YVALUE$", &YValue}}) {
    // A value is converted only if the formula names it, so an empty or textual Y value does no
    // harm to a formula that uses X alone.
    if (!Ext_Str::ContainsText(m.Name, f)) continue;
    String number;
    if (!NumberText(*m.Value, number)) return false;
    f = Ext_Str::ReplaceAllText(f, m.Name, number);
  }
  // The colour comes from an integer and cannot fail to convert, so it needs no check and is
  // replaced outside the loop.
  f = Ext_Str::ReplaceAllText(f, u"$RGBCOLOR$", color);
  Expression = f;
  return true;
}

// ----------------------------------------------------------------------------- areas

void TSClass_UserPolyLines::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UserPolyLine>();
}

String TSClass_UserPolyLines::GetUserClassName() const { return GetMessage(3457); }

void TSClass_UserPolyLines::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  DesignCollectionInfo(options, TSClass_UserPolyLine::StaticClassInfo());
}

// Returns null for an index out of range, for an empty slot and for an item of another class, so
// loops over Count() have to test every result.
TSClass_UserPolyLine* TSClass_UserPolyLines::PolyLine(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_UserPolyLine>() : nullptr;
}

TSClass_UserPolyLine* TSClass_UserPolyLines::AddPolyLine() {
  // The cast relies on the collection creating exactly the class whose info is passed in; the two
  // class names on this line must be changed together.
  return static_cast<TSClass_UserPolyLine*>(AddClassToCollection(TSClass_UserPolyLine::StaticClassInfo()));
}

void TSClass_UserPolyLines::PrepareRegions1000() {
  // Reset first, because the catch-all found by an earlier run may since have been given points or
  // been deleted.
  NullPoly = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TSClass_UserPolyLine* line = PolyLine(i);
    TSClass_PolyPoints* points = line ? line->PolyPoints() : nullptr;
    if (!points) continue;
    points->CreatePolyRegion1000();
    // The test for a null NullPoly keeps the first area without points; later ones have no effect
    // on the classification.
    if (!NullPoly && points->Count() == 0) NullPoly = line;
  }
}

void TSClass_UserPolyLines::DeleteRegions1000() {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_UserPolyLine* line = PolyLine(i))
      if (TSClass_PolyPoints* points = line->PolyPoints()) points->FreePolyRegion1000();
  // Cleared together with the regions, so no pointer to an area stays behind that the user could
  // delete before the next run.
  NullPoly = nullptr;
}

// List order decides where areas overlap: the earlier one wins. The catch-all is considered only
// after every region has missed, so its own place in the list does not let it hide areas that
// follow it.
TSClass_UserPolyLine* TSClass_UserPolyLines::AreaOfPoint(int32_t X1000, int32_t Y1000) const {
  for (int i = 0; i < Count(); ++i) {
    TSClass_UserPolyLine* line = PolyLine(i);
    const TSClass_PolyPoints* points = line ? line->PolyPoints() : nullptr;
    const TGraphicRegion* region = points ? points->PolyRegion1000() : nullptr;
    if (region && RegionHoldsPoint(*region, X1000, Y1000)) return line;
  }
  return NullPoly;
}

// ----------------------------------------------------------------------------- texts

void TSClass_UserText::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyReal>(2);
  InitProperty<TS_PropertyReal>(3);
  InitProperty<TS_PropertyString>(4);
  InitStavixClass<TSClass_Font>(5, 1);
  InitProperty<TS_PropertyByte>(6);
  InitProperty<TS_PropertyByte>(7);
}

void TSClass_UserText::SetDefaults() {
  inherited::SetDefaults();
  // The name (1) and the text (4) are checked against the font child, so this has to run after
  // InitProperties has created it. Without a font both strings stay as they are.
  if (const TSClass_Font* f = Font()) {
    f->CheckCyrillicProperty(*this, 1, PendingTextMode());
    f->CheckCyrillicProperty(*this, 4, PendingTextMode());
  }
}

String TSClass_UserText::GetUserClassName() const {
  const String name = Name();
  return name.empty() ? GetMessage(1118) : name;
}

TSClass_Font* TSClass_UserText::Font() const { return GetChild<TSClass_Font>(5); }

bool TSClass_UserText::IsLegendText() const { return Ext_Str::ContainsText(u"%LEG:", Name()); }

void TSClass_UserTexts::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UserText>();
}

String TSClass_UserTexts::GetUserClassName() const { return GetMessage(3463); }

void TSClass_UserTexts::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  DesignCollectionInfo(options, TSClass_UserText::StaticClassInfo());
}

// Follows the same null rules as PolyLine: a wrong index, an empty slot or an item of another
// class gives null.
TSClass_UserText* TSClass_UserTexts::UserText(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_UserText>() : nullptr;
}

TSClass_UserText* TSClass_UserTexts::AddUserText() {
  return static_cast<TSClass_UserText*>(AddClassToCollection(TSClass_UserText::StaticClassInfo()));
}

// ----------------------------------------------------------------------------- symbols

void TSClass_UserSymbols::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UserSymbol>();
}

String TSClass_UserSymbols::GetUserClassName() const { return GetMessage(2557); }

void TSClass_UserSymbols::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  DesignCollectionInfo(options, TSClass_UserSymbol::StaticClassInfo());
}

// Null results have the same causes as in PolyLine; LoadSgnSymTabs depends on this when it walks
// the symbols.
TSClass_UserSymbol* TSClass_UserSymbols::UserSymbol(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_UserSymbol>() : nullptr;
}

TSClass_UserSymbol* TSClass_UserSymbols::AddUserSymbol() {
  return static_cast<TSClass_UserSymbol*>(AddClassToCollection(TSClass_UserSymbol::StaticClassInfo()));
}

// ----------------------------------------------------------------------------- design

void TSClass_SDChartDesign::InitProperties() {
  inherited::InitProperties();
  // The three drawing switches start as true only when InitProperty reports a new property, so a
  // switch that was stored as false is not turned on again.
  if (InitProperty<TS_PropertyByte>(1)) SetDrawPolys(true);
  InitStavixClass<TSClass_UserPolyLines>(2, 1);
  if (InitProperty<TS_PropertyByte>(3)) SetDrawTexts(true);
  InitStavixClass<TSClass_UserTexts>(4, 2);
  if (InitProperty<TS_PropertyByte>(5)) SetDrawSymbols(true);
  InitStavixClass<TSClass_UserSymbols>(6, 3);
}

String TSClass_SDChartDesign::GetUserClassName() const { return GetMessage(3456); }

void TSClass_SDChartDesign::CalculateLegend(const TSClass_SDChartSerie& Serie, TSVO_DataSeqPics& SONPics,
                                            const std::function<bool()>& Cancel) {
  TSClass_UserPolyLines* lines = UserPolyLines();
  if (!lines || lines->Count() == 0) return;
  const TSClass_Table* points = Serie.Pictures();
  if (!points) return;
  // Built after the early returns, so no regions are created when there is nothing to classify. It
  // also frees them when Cancel ends the loop below.
  TRegions1000 regions(*lines);
  // Depth to row; of rows with the same depth the last one counts.
  std::map<double, const TSClass_Record*> byDepth;
  for (int i = 0; i < points->RecordCount(); ++i) {
    const TSClass_Record* row = points->GetRecord(i);
    // Column 3 is the depth. Assigning through the index operator overwrites an earlier row of the
    // same depth, which is what lets the last one count.
    byDepth[row->GetValueReal(3)] = row;
  }
  for (int i = 0; i < SONPics.Count(); ++i) {
    if (Cancel && Cancel()) return;
    TSVO_DataSeqPic& pic = SONPics[i];
    // The lookup needs exactly equal doubles, without a tolerance: a picture whose depth differs
    // in the last digit finds no row and keeps its colour.
    const auto found = byDepth.find(pic.LG);
    if (found == byDepth.end()) continue;
    const TSClass_Record& row = *found->second;
    const TSClass_UserPolyLine* area =
        lines->AreaOfPoint(ChartDesignScale1000(row.GetValueReal(0)), ChartDesignScale1000(row.GetValueReal(1)));
    // A picture outside all areas keeps the colour it had, unless a catch-all area exists.
    if (area) pic.PicColor = AreaColor(*area);
  }
}

void TSClass_SDChartDesign::CalculateDataSequence(const TSClass_SDChartSerie& Serie, TSClass_Table& DataS) {
  TSClass_UserPolyLines* lines = UserPolyLines();
  const TSClass_Table* points = Serie.Pictures();
  if (lines && points) {
    // Unlike CalculateLegend, an empty area list does not end the work here: each point still gets
    // its record, with the depth alone.
    TRegions1000 regions(*lines);
    for (int i = 0; i < points->RecordCount(); ++i) {
      const TSClass_Record& row = *points->GetRecord(i);
      // The record is appended and given its depth before the area is looked up, so every skip
      // below leaves a row with an empty field 4 instead of dropping the depth.
      TSClass_Record* d = DataS.AppendRecord();
      d->SetValue(3, row.GetValue(3));
      const TSClass_UserPolyLine* area =
          lines->AreaOfPoint(ChartDesignScale1000(row.GetValueReal(0)), ChartDesignScale1000(row.GetValueReal(1)));
      if (!area) continue;
      String expression;
      // Columns 4 and 5 supply the X and Y values for the formula as texts, whereas columns 0 and
      // 1 supply the position for the area test.
      if (!ChartDesignAreaFormula(area->Formula(), row.GetValue(4), row.GetValue(5), AreaColor(*area), expression))
        continue;
      double value = 0;
      // A failed or non-finite evaluation, such as one that yields infinity, leaves field 4 empty.
      // The area decides how many decimals are passed along with a stored value.
      if (CalcFormulaValue(expression, value) && std::isfinite(value)) d->SetValueReal(4, value, area->Decimals());
    }
  }
  // Runs even without areas or points and covers the whole table, so records that were in DataS
  // before the call are reordered too.
  DataS.SortByField(3, u'N');
}

// ----------------------------------------------------------------------------- the settings root's part

TSClass_SDChartDesign* TSClass_SDChartParams::ChartDesign() const { return GetChild<TSClass_SDChartDesign>(5); }

// Loads the libraries named by the areas' signs and by the symbols. A non-empty ChangeSTAVDEF
// first replaces the library name in every sign definition, which changes the design itself;
// symbol definitions keep their names.
void TSClass_SDChartParams::LoadSgnSymTabs(const String& ChangeSTAVDEF) {
  const TSClass_SDChartDesign* design = ChartDesign();
  if (!design) return;
  if (const TSClass_UserPolyLines* lines = design->UserPolyLines())
    for (int i = 0; i < lines->Count(); ++i) {
      const TSClass_UserPolyLine* line = lines->PolyLine(i);
      const TSClass_SignOutLine* fill = line ? line->SignOutLine() : nullptr;
      TSClass_GraphicSign* sign = fill ? fill->Sign() : nullptr;
      TSClass_MergedSign* defs = sign ? sign->SignDefs() : nullptr;
      if (!defs) continue;
      if (!ChangeSTAVDEF.empty()) defs->SetSignTab(ChangeSTAVDEF);
      // Read back after the possible replacement, so the library that gets loaded is the one the
      // definition now names.
      const String tab = defs->SignTab();
      if (!tab.empty())
        if (TSGN_SgnReg* registry = SignRegistry()) registry->LoadSignLib(tab, true);
    }
  if (const TSClass_UserSymbols* symbols = design->UserSymbols())
    for (int i = 0; i < symbols->Count(); ++i) {
      const TSClass_UserSymbol* item = symbols->UserSymbol(i);
      const TSClass_GraphicSymbol* symbol = item ? item->Symbol() : nullptr;
      const TSClass_SingleSymbol* defs = symbol ? symbol->SymbolDefs() : nullptr;
      if (defs && !defs->SymbTab().empty())
        if (TSGN_SymReg* registry = SymbolRegistry()) registry->LoadSymbolLib(defs->SymbTab(), true);
    }
}

// ----------------------------------------------------------------------------- registration

void AddSDChartDesignClasses() {
  // The flag makes repeated calls harmless, also from several threads. The point and single-chart
  // classes are added first because the design's collections build on classes from outside this
  // list.
  static std::once_flag once;
  std::call_once(once, [] {
    AddPolyPointsClasses();
    AddSDSingleChartsClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_UserPolyLines::StaticClassInfo(), &TSClass_UserText::StaticClassInfo(),
          &TSClass_UserTexts::StaticClassInfo(), &TSClass_UserSymbols::StaticClassInfo(),
          &TSClass_SDChartDesign::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

}  // namespace stavix
