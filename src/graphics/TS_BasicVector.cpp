/*
 * Implements the vector model behind symbols and signs, built as nested collections. A point list
 * belongs to a draw command, and commands form lists. A symbol owns two such lists directly, while
 * a sign owns two sets of lists. Each class declares its numbered properties in InitProperties,
 * and each collection names its item class in GetCollectionClassInfo. Indexed reads go through
 * VectorItem, so a bad index gives null instead of failing. CreateCGM walks a symbol's lists and
 * turns each command into text statements, passing the coordinates through one world transform.
 */
#include "graphics/TS_BasicVector.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "graphics/World.h"

namespace stavix {

// The ten classes implemented here are the same ten that AddBasicVectorClasses registers, so keep
// both lists in step when adding one.
STAVIX_IMPLEMENT_CLASS(TSClass_IntPoint2D, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_IntPoints2D, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_BasicDrawCommand, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_BasicDrawCommands, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_BasicDrawCommandsSet, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_IntRectangle, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_BasicSymbol, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_BasicSymbols, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_BasicSign, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_BasicSigns, TS_Stavix)

void AddBasicVectorClasses() {
  // The flag makes repeated or concurrent calls register the classes once. A caller arriving
  // during the first run waits until the registration has finished.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_IntPoint2D::StaticClassInfo());
    AddImplementedClass(TSClass_IntPoints2D::StaticClassInfo());
    AddImplementedClass(TSClass_BasicDrawCommand::StaticClassInfo());
    AddImplementedClass(TSClass_BasicDrawCommands::StaticClassInfo());
    AddImplementedClass(TSClass_BasicDrawCommandsSet::StaticClassInfo());
    AddImplementedClass(TSClass_IntRectangle::StaticClassInfo());
    AddImplementedClass(TSClass_BasicSymbol::StaticClassInfo());
    AddImplementedClass(TSClass_BasicSymbols::StaticClassInfo());
    AddImplementedClass(TSClass_BasicSign::StaticClassInfo());
    AddImplementedClass(TSClass_BasicSigns::StaticClassInfo());
  });
}

namespace {

// The collection options shared by the lists of the vector model.
void VectorCollectionOptions(TCollectionOptions& options, const TS_ClassInfo& itemClass) {
  // Callers run the inherited GetCollectionClassInfo first, so the values set here override
  // whatever it filled in.
  options.CollectionClass = &itemClass;
  options.MinItemCount = 0;
}

// Fetches a list item as type T. A negative index, an index at or past Count, or an empty slot
// gives null, so callers must test the result.
template <class T>
T* VectorItem(const TS_Stavix& list, int index) {
  if (index < 0 || index >= list.Count()) return nullptr;
  TS_Stavix* item = list.ObjectAt(index);
  return item ? item->As<T>() : nullptr;
}

}  // namespace

// ----------------------------------------------------------------------------- command names

const std::vector<TSymCommandName>& SymCommandNames() {
  // Built on the first call and then shared by reference. Plain and Full words can share a draw
  // type and differ only in the third field: Pie and FullPie both give SymPie. The order matters,
  // because SymCommandCode derives its codes from the positions.
  static const std::vector<TSymCommandName> kNames = {
      {u"Ellipse", SymEllipse, false},    {u"FullEllipse", SymEllipse, true},
      {u"Rectangle", SymRectangle, false}, {u"FullRectangle", SymRectangle, true},
      {u"Line", SymLine, false},          {u"PolyLine", SymPoly, false},
      {u"FullPolyLine", SymPoly, true},   {u"Arc", SymArc, false},
      {u"Chord", SymChord, false},        {u"FullChord", SymChord, true},
      {u"Pie", SymPie, false},            {u"FullPie", SymPie, true},
      {u"Circle", SymCircle, false},      {u"FullCircle", SymCircle, true},
  };
  return kNames;
}

// Answers the one-based position of the word in the table, or 0 when it is not there. Line is the
// fifth entry, so it gives 5. Inserting or reordering entries changes the codes of the words
// behind them.
int32_t SymCommandCode(StringView word) {
  const auto& names = SymCommandNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if (SameText(word, names[i].Word)) return int32_t(i + 1);
  }
  return 0;
}

// ----------------------------------------------------------------------------- points

void TSClass_IntPoint2D::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyInt32>(1);
  InitProperty<TS_PropertyInt32>(2);
}

void TSClass_IntPoints2D::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_IntPoint2D>();
}

// The inherited options are filled in first, then the item class is set. It has to be the class
// that InitProperties loads and that AddPoint creates.
void TSClass_IntPoints2D::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  VectorCollectionOptions(options, TSClass_IntPoint2D::StaticClassInfo());
}

TSClass_IntPoint2D* TSClass_IntPoints2D::Point(int index) const { return VectorItem<TSClass_IntPoint2D>(*this, index); }

// The cast is unchecked, so the class info passed here and the cast type must name the same class.
// The returned point stays an item of this list.
TSClass_IntPoint2D* TSClass_IntPoints2D::AddPoint(int32_t x, int32_t y) {
  auto* p = static_cast<TSClass_IntPoint2D*>(AddClassToCollection(TSClass_IntPoint2D::StaticClassInfo()));
  p->SetX(x);
  p->SetY(y);
  return p;
}

// A missing point reads as 0, which cannot be told from a real coordinate 0. Check Count where the
// difference matters.
int32_t TSClass_IntPoints2D::X(int index) const {
  const TSClass_IntPoint2D* p = Point(index);
  return p ? p->X() : 0;
}

int32_t TSClass_IntPoints2D::Y(int index) const {
  const TSClass_IntPoint2D* p = Point(index);
  return p ? p->Y() : 0;
}

// Writing to an index without a point does nothing; the list is not extended. Use AddPoint to grow
// it.
void TSClass_IntPoints2D::SetX(int index, int32_t v) {
  if (TSClass_IntPoint2D* p = Point(index)) p->SetX(v);
}

void TSClass_IntPoints2D::SetY(int index, int32_t v) {
  if (TSClass_IntPoint2D* p = Point(index)) p->SetY(v);
}

// ----------------------------------------------------------------------------- draw commands

void TSClass_BasicDrawCommand::InitProperties() {
  inherited::InitProperties();
  // The default type is written only when InitProperty returns true.
  if (InitProperty<TS_PropertyByte>(1)) SetCommandType(SymNull);
  InitStavixClass<TSClass_IntPoints2D>(2);
}

// Point numbers start at 1 here but at 0 in the point list, hence the subtraction. Number 0
// becomes index -1 and reads as 0, as does any number past the end.
int32_t TSClass_BasicDrawCommand::PointX(int number) const {
  const TSClass_IntPoints2D* pts = Points();
  return pts ? pts->X(number - 1) : 0;
}

int32_t TSClass_BasicDrawCommand::PointY(int number) const {
  const TSClass_IntPoints2D* pts = Points();
  return pts ? pts->Y(number - 1) : 0;
}

int TSClass_BasicDrawCommand::PointCount() const {
  const TSClass_IntPoints2D* pts = Points();
  return pts ? pts->Count() : 0;
}

// Puts the first two points into a fixed order, so that a line has the same form whichever end was
// entered first. A horizontal line runs towards larger X; any other line runs towards larger Y.
// Further points stay untouched, and fewer than two points change nothing.
void TSClass_BasicDrawCommand::RotateLine() {
  TSClass_IntPoints2D* pts = Points();
  if (!pts || pts->Count() < 2) return;
  const int32_t x1 = pts->X(0), y1 = pts->Y(0), x2 = pts->X(1), y2 = pts->Y(1);
  // With equal Y only the X values need sorting: (8,4)-(3,4) becomes (3,4)-(8,4).
  if (y1 == y2) {
    pts->SetX(0, std::min(x1, x2));
    pts->SetX(1, std::max(x1, x2));
  } else if (x1 == x2) {
    pts->SetY(0, std::min(y1, y2));
    pts->SetY(1, std::max(y1, y2));
  } else if (y1 > y2) {
    // A slanted line swaps both points whole, since sorting X and Y separately would change its
    // slope: (5,9)-(2,3) becomes (2,3)-(5,9). The values were copied beforehand, so these writes
    // cannot disturb each other.
    pts->SetX(0, x2);
    pts->SetY(0, y2);
    pts->SetX(1, x1);
    pts->SetY(1, y1);
  }
}

void TSClass_BasicDrawCommands::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_BasicDrawCommand>();
}

void TSClass_BasicDrawCommands::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  VectorCollectionOptions(options, TSClass_BasicDrawCommand::StaticClassInfo());
}

TSClass_BasicDrawCommand* TSClass_BasicDrawCommands::Command(int index) const {
  return VectorItem<TSClass_BasicDrawCommand>(*this, index);
}

// The new command has its type but no coordinates set here; the caller fills in its points.
TSClass_BasicDrawCommand* TSClass_BasicDrawCommands::AddCommand(TSymDrawType type) {
  auto* c = static_cast<TSClass_BasicDrawCommand*>(AddClassToCollection(TSClass_BasicDrawCommand::StaticClassInfo()));
  c->SetCommandType(type);
  return c;
}

void TSClass_BasicDrawCommandsSet::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_BasicDrawCommands>();
}

void TSClass_BasicDrawCommandsSet::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  VectorCollectionOptions(options, TSClass_BasicDrawCommands::StaticClassInfo());
}

TSClass_BasicDrawCommands* TSClass_BasicDrawCommandsSet::List(int index) const {
  return VectorItem<TSClass_BasicDrawCommands>(*this, index);
}

TSClass_BasicDrawCommands* TSClass_BasicDrawCommandsSet::AddList() {
  return static_cast<TSClass_BasicDrawCommands*>(AddClassToCollection(TSClass_BasicDrawCommands::StaticClassInfo()));
}

void TSClass_IntRectangle::InitProperties() {
  inherited::InitProperties();
  // The identifiers 1 to 4 stand for left, top, right and bottom, the order in which SetRect
  // writes them.
  for (uint8_t ident = 1; ident <= 4; ++ident) InitProperty<TS_PropertyInt32>(ident);
}

void TSClass_IntRectangle::SetRect(const TRect& source) {
  SetPVInt32(1, source.Left);
  SetPVInt32(2, source.Top);
  SetPVInt32(3, source.Right);
  SetPVInt32(4, source.Bottom);
}

TRect TSClass_IntRectangle::Rect() const { return TRect{Left(), Top(), Right(), Bottom()}; }

// ----------------------------------------------------------------------------- symbols

void TSClass_BasicSymbol::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyString>(2);
  // Two separate lists of the same class, told apart only by their identifier. CreateCGM writes
  // one as outlines and the other as filled shapes.
  InitStavixClass<TSClass_BasicDrawCommands>(3);
  InitStavixClass<TSClass_BasicDrawCommands>(4);
}

namespace {

String CgmInts(const char* keyword, std::initializer_list<int64_t> values) {
  String line = FromUtf8(keyword);
  for (int64_t v : values) line += u" " + IntToStr(v);
  line += u";";
  return line;
}

// One command of a symbol as CGM statements, coordinates through the picture's world.
void CgmCommand(const TSClass_BasicDrawCommand& cmd, const TWO_System& w, bool fill, std::vector<String>& lines) {
  // The first two points are read for every type, even those that do not use them; a missing point
  // counts as 0 before the conversion. The 64-bit type keeps the differences below from
  // overflowing 32 bits.
  const int64_t x1 = w.ConWX(cmd.X1()), y1 = w.ConWY(cmd.Y1());
  const int64_t x2 = w.ConWX(cmd.X2()), y2 = w.ConWY(cmd.Y2());
  const int64_t cx = x1 + (x2 - x1) / 2, cy = y1 + (y2 - y1) / 2;
  switch (cmd.CommandType()) {
    case SymEllipse:
      // The statement takes the centre and the ends of two half axes. Converted corners (0,0) and
      // (100,60) give the centre (50,30) and the ends (0,30) and (50,0).
      lines.push_back(CgmInts("ELLIPSE", {cx, cy, x1, cy, cx, y1}));
      break;
    case SymRectangle:
      lines.push_back(CgmInts("RECT", {x1, y1, x2, y2}));
      break;
    case SymLine:
      lines.push_back(CgmInts("LINE", {x1, y1, x2, y2}));
      break;
    case SymCircle:
      // For a circle the first point is the centre and X2 holds the radius, not a position. It is
      // therefore scaled with ConWS, and its sign is dropped.
      lines.push_back(CgmInts("CIRCLE", {x1, y1, std::llabs(int64_t(w.ConWS(cmd.X2())))}));
      break;
    case SymPoly: {
      const int n = cmd.PointCount();
      // A polygon needs at least three points. A filled command with two falls through to the line
      // branch and still shows as one segment.
      if (fill && n > 2) {
        String line = u"POLYGON";
        for (int i = 1; i <= n; ++i) {
          line += u" " + IntToStr(w.ConWX(cmd.PointX(i))) + u" " + IntToStr(w.ConWY(cmd.PointY(i)));
        }
        lines.push_back(line + u";");
      } else {
        // Joins neighbouring points, so n points give n - 1 segments and the shape is not closed.
        // One point or none writes nothing.
        for (int i = 1; i < n; ++i) {
          lines.push_back(CgmInts("LINE", {w.ConWX(cmd.PointX(i)), w.ConWY(cmd.PointY(i)), w.ConWX(cmd.PointX(i + 1)),
                                           w.ConWY(cmd.PointY(i + 1))}));
        }
      }
      break;
    }
    case SymArc:
    case SymChord:
    case SymPie: {
      const int64_t x3 = w.ConWX(cmd.X3()), y3 = w.ConWY(cmd.Y3());
      const int64_t x4 = w.ConWX(cmd.X4()), y4 = w.ConWY(cmd.Y4());
      lines.push_back(CgmInts("ARCCTR", {cx, cy, cx - x4, cy - y4, cx - x3, cy - y3, (x2 - x1) / 2}));
      // The arc statement is shared by the three types. A chord adds the line between the third
      // and fourth points, a pie adds a line from each of them to the centre.
      if (cmd.CommandType() == SymChord) {
        lines.push_back(CgmInts("LINE", {x3, y3, x4, y4}));
      } else if (cmd.CommandType() == SymPie) {
        lines.push_back(CgmInts("LINE", {x3, y3, cx, cy}));
        lines.push_back(CgmInts("LINE", {x4, y4, cx, cy}));
      }
      break;
    }
    // Types without a case, such as SymNull, write nothing, so a new draw type stays out of the
    // output until it gets a case here.
    default:
      break;
  }
}

// A null list ends the loop at once, and null items are skipped while the order of the others is
// kept.
void CgmCommandList(const TSClass_BasicDrawCommands* list, const TWO_System& w, bool fill,
                    std::vector<String>& lines) {
  for (int i = 0; list && i < list->Count(); ++i) {
    if (const TSClass_BasicDrawCommand* cmd = list->Command(i)) CgmCommand(*cmd, w, fill, lines);
  }
}

}  // namespace

// Appends to CGMLines without clearing it, so a caller wanting only this symbol passes an empty
// vector.
void TSClass_BasicSymbol::CreateCGM(std::vector<String>& CGMLines) const {
  // The target range of this world must match the vdcext statement below. Changing only one of
  // them would scale or shift the picture.
  const TWO_System w(0, 100, 100, 0, -10000, -10000, 10000, 10000, false, FitType::UnFit);
  CGMLines.push_back(u"BEGMF;");
  CGMLines.push_back(u"BEGPIC \"" + SymbolName() + u"\";");
  CGMLines.push_back(CgmInts("vdcext", {-10000, -10000, 10000, 10000}));
  CGMLines.push_back(u"BEGPICBODY;");
  CGMLines.push_back(u"linewidth 2;");
  const TSClass_BasicDrawCommands* empty = EmptyDrawCommands();
  // Outlines are written before the solid interior style is set, and the fills follow them, so the
  // style statement appears only when there is something to fill.
  if (empty && empty->Count() > 0) CgmCommandList(empty, w, false, CGMLines);
  const TSClass_BasicDrawCommands* fill = FillDrawCommands();
  if (fill && fill->Count() > 0) {
    CGMLines.push_back(u"INTSTYLE SOLID;");
    CgmCommandList(fill, w, true, CGMLines);
  }
  CGMLines.push_back(u"ENDPIC;");
  CGMLines.push_back(u"ENDMF;");
}

void TSClass_BasicSymbols::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_BasicSymbol>();
}

void TSClass_BasicSymbols::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  VectorCollectionOptions(options, TSClass_BasicSymbol::StaticClassInfo());
}

TSClass_BasicSymbol* TSClass_BasicSymbols::Symbol(int index) const {
  return VectorItem<TSClass_BasicSymbol>(*this, index);
}

TSClass_BasicSymbol* TSClass_BasicSymbols::AddSymbol() {
  return static_cast<TSClass_BasicSymbol*>(AddClassToCollection(TSClass_BasicSymbol::StaticClassInfo()));
}

// ----------------------------------------------------------------------------- signs

void TSClass_BasicSign::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyString>(2);
  // From here on, defaults are written only where InitProperty returns true, as for the draw
  // command type.
  if (InitProperty<TS_PropertyByte>(3)) SetSignType(SgnInvalid);
  if (InitProperty<TS_PropertyWord16>(4)) SetSignHWide(100);
  if (InitProperty<TS_PropertyWord16>(5)) SetSignVWide(100);
  if (InitProperty<TS_PropertyInt32>(6)) SetBKColor(16777215);
  if (InitProperty<TS_PropertyInt32>(7)) SetSYColor(0);
  InitStavixClass<TSClass_IntRectangle>(8);
  InitStavixClass<TSClass_BasicDrawCommandsSet>(9);
  InitStavixClass<TSClass_BasicDrawCommandsSet>(10);
}

void TSClass_BasicSign::SetDefaults() {
  inherited::SetDefaults();
  // Needs the two sets created by InitProperties, and runs after the inherited step so that the
  // three lists exist whatever that step leaves behind.
  PrepareCommandSets();
}

// Tops each set up to three lists. Existing lists are kept, so calling it again adds nothing: a
// set holding one list gets two more.
void TSClass_BasicSign::PrepareCommandSets() {
  for (TSClass_BasicDrawCommandsSet* set : {FillDrawCommandsSet(), EmptyDrawCommandsSet()}) {
    while (set && set->Count() < 3) set->AddList();
  }
}

// Null means that the set or the list at this index is missing. After PrepareCommandSets the
// indexes 0 to 2 exist in both sets.
TSClass_BasicDrawCommands* TSClass_BasicSign::GetCommands(int Index, bool Fill) const {
  const TSClass_BasicDrawCommandsSet* set = Fill ? FillDrawCommandsSet() : EmptyDrawCommandsSet();
  return set ? set->List(Index) : nullptr;
}

// Looks at the three lists that PrepareCommandSets provides, filled and outline, and stops at the
// first one holding a command. Empty lists do not count, so a freshly prepared sign answers false.
bool TSClass_BasicSign::HasCommands() const {
  for (int i = 0; i < 3; ++i) {
    for (bool fill : {true, false}) {
      const TSClass_BasicDrawCommands* list = GetCommands(i, fill);
      if (list && list->Count() > 0) return true;
    }
  }
  return false;
}

void TSClass_BasicSigns::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_BasicSign>();
}

void TSClass_BasicSigns::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  VectorCollectionOptions(options, TSClass_BasicSign::StaticClassInfo());
}

TSClass_BasicSign* TSClass_BasicSigns::Sign(int index) const { return VectorItem<TSClass_BasicSign>(*this, index); }

// Appends a sign and returns it for the caller to fill in; the sign remains an item of this
// collection.
TSClass_BasicSign* TSClass_BasicSigns::AddSign() {
  return static_cast<TSClass_BasicSign*>(AddClassToCollection(TSClass_BasicSign::StaticClassInfo()));
}

}  // namespace stavix
