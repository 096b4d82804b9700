// Fill patterns drawn as layouts: a document with the layers "fill pattern
// rectangle" and "fill pattern symbols" is the drawing board of a vector fill
// sign; after each edit the sign is built into the document's private sign
// library "$MS<session>" and the sample shapes on "fill pattern preview" are
// filled with it. Also the reloading of the sign and symbol tables a
// document uses.
#include <algorithm>
#include <exception>
#include <set>
#include <vector>

#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_BasicVector.h"
#include "graphics/TS_DrawSymbol.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_SymbolLib.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicEditHelpers.h"

namespace stavix {

namespace {

// Layers are found by these names. The first two make a document a sign drawing board; SIG_Change
// needs the third as well.
const char16_t kLayerTile[] = u"fill pattern rectangle";
const char16_t kLayerStrokes[] = u"fill pattern symbols";
const char16_t kLayerPreview[] = u"fill pattern preview";


// The tile of the pattern in page units: origin and the area whose right and
// bottom edges are excluded.
struct TTile {
  // X0 to YWide are in page units. W and H are the two sizes divided by 10 in whole numbers, so an
  // XWide of 105 gives W = 10.
  int32_t X0 = 0, Y0 = 0, XWide = 0, YWide = 0, W = 0, H = 0;
  // Both edges count as inside: with X0 = 100 and XWide = 50, x from 100 to 150 is held. The sums
  // are formed in 64 bits so that a tile near the 32-bit limit does not overflow.
  bool Holds(int64_t x, int64_t y) const {
    return x >= X0 && x < int64_t(X0) + XWide + 1 && y >= Y0 && y < int64_t(Y0) + YWide + 1;
  }
};

// Values with an even index, except the first, are preceded by separatorAfterPair, the others by a
// plain comma. With a comma and a blank as separator, 1, 2, 3, 4 becomes "1,2, 3,4".
String Values(const std::vector<int32_t>& v, const String& separatorAfterPair = u",") {
  String s;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i > 0) s += (i % 2 == 0) ? separatorAfterPair : String(u",");
    s += IntToStr(v[i]);
  }
  return s;
}

// Lines and arcs have no filled form, so fill changes nothing for them. A type that is not listed
// gives an empty string.
String CommandWord(TSymDrawType t, bool fill) {
  switch (t) {
    case SymRectangle: return fill ? u"FullRectangle" : u"Rectangle";
    case SymEllipse: return fill ? u"FullEllipse" : u"Ellipse";
    case SymLine: return u"Line";
    case SymPoly: return fill ? u"FullPolyLine" : u"PolyLine";
    case SymArc: return u"Arc";
    case SymChord: return fill ? u"FullChord" : u"Chord";
    case SymPie: return fill ? u"FullPie" : u"Pie";
    case SymCircle: return fill ? u"FullCircle" : u"Circle";
    default: return String();
  }
}

// A symbol element's commands of one list converted into the tile's
// millimetres; a command with a coordinate outside the tile is left out.
void ConvertSymbolCommands(const TSClass_BasicDrawCommands* from, TSClass_BasicDrawCommands* to, bool fill,
                           const TSClass_GraphicBasic& b, const TTile& tile, std::vector<String>& AsciiDef) {
  if (!from || !to) return;
  // A symbol's position is its centre, so half its size is taken off to reach the left and top
  // edges. With XPos 500, XWide 200 and X0 100, ox is 300 page units from the tile's origin.
  const int32_t ox = b.XPos() - b.XWide() / 2 - tile.X0, oy = b.YPos() - b.YWide() / 2 - tile.Y0;
  // Symbol coordinates are percentages of the element's size. With XWide 200 and ox 300, x = 50
  // gives 100 + 300 = 400 page units, stored as 40.
  const auto cx = [&](int32_t x) { return (RoundHalfEven(b.XWide() / 100.0 * x) + ox) / 10; };
  const auto cy = [&](int32_t y) { return (RoundHalfEven(b.YWide() / 100.0 * y) + oy) / 10; };
  for (int i = 0; i < from->Count(); ++i) {
    const TSClass_BasicDrawCommand* c = from->Command(i);
    if (!c) continue;
    std::vector<int32_t> values;
    bool inside = true;
    if (c->CommandType() == SymCircle) {
      if (c->PointCount() < 2) continue;
      // The smaller of the two scaled radii is taken, so the circle stays round in an element that
      // is not square: 50 percent of 200 and of 100 gives 100 and 50, hence r = 5.
      const int32_t r =
          std::min(RoundHalfEven(b.XWide() / 100.0 * c->X2()), RoundHalfEven(b.YWide() / 100.0 * c->Y2())) / 10;
      const int32_t x = cx(c->X1()), y = cy(c->Y1());
      // The circle is tested with its whole extent; a centre inside the tile is not enough.
      inside = x - r >= 0 && x + r <= tile.W && y - r >= 0 && y + r <= tile.H;
      // The radius stands twice because points are added in pairs below; the text definition drops
      // the second one again.
      values = {x, y, r, r};
    } else {
      for (int p = 1; p <= c->PointCount(); ++p) {
        const int32_t x = cx(c->PointX(p)), y = cy(c->PointY(p));
        if (x < 0 || x > tile.W || y < 0 || y > tile.H) inside = false;
        values.push_back(x);
        values.push_back(y);
      }
    }
    // Nothing is clipped: a single point outside leaves out the whole command, in the list as well
    // as in the text.
    if (!inside) continue;
    TSClass_BasicDrawCommand* n = to->AddCommand(c->CommandType());
    for (size_t k = 0; k + 1 < values.size(); k += 2) n->Points()->AddPoint(values[k], values[k + 1]);
    if (c->CommandType() == SymCircle) values.pop_back();
    AsciiDef.push_back(CommandWord(c->CommandType(), fill) + u"=" +
                       Values(values, c->CommandType() == SymPoly ? String(u", ") : String(u",")));
  }
}

}  // namespace

// The layer numbers are not used here; both lookups just have to succeed.
bool TSClass_Graphic::IsSignGraphic() const {
  const TSClass_Layers* layers = GraphicLayerList();
  int32_t n = 0;
  return layers && layers->NumberByName(kLayerTile, n) && layers->NumberByName(kLayerStrokes, n);
}

// Pads the session number to five digits: 42 gives "$MS00042". A longer number is kept whole.
String TSClass_Graphic::SignLibraryName() const {
  String digits = IntToStr(SessionID);
  while (digits.size() < 5) digits.insert(digits.begin(), u'0');
  return u"$MS" + digits;
}

// Builds one sign from the drawing board and appends its text form to AsciiDef line by line. The
// result is null when a layer is missing or the tile layer has no rectangle; a tile without usable
// strokes still gives a sign, with no commands in it.
StavixPtr<TSClass_BasicSign> TSClass_Graphic::CreateSignFromGraphic(std::vector<String>& AsciiDef) const {
  const TSClass_Layers* layers = GraphicLayerList();
  int32_t tileLayer = 0, strokeLayer = 0;
  if (!layers || !layers->NumberByName(kLayerTile, tileLayer) || !layers->NumberByName(kLayerStrokes, strokeLayer))
    return nullptr;
  std::vector<TSClass_GraphicElementar*> tiles;
  GetSimpleLayerElements(uint8_t(tileLayer), {SLOT_Rectangle}, tiles);
  if (tiles.empty() || !tiles.front()->Basic()) return nullptr;
  // The first rectangle found is the tile; further ones on that layer are ignored.
  const TSClass_GraphicBasic& tb = *tiles.front()->Basic();
  TTile tile;
  tile.X0 = tb.XPos();
  tile.Y0 = tb.YPos();
  tile.XWide = tb.XWide();
  tile.YWide = tb.YWide();
  tile.W = tile.XWide / 10;
  tile.H = tile.YWide / 10;

  auto sign = TS_Stavix::CreateRoot<TSClass_BasicSign>();
  sign->SetSignNumber(1);
  sign->SetSignName(u"Signatur");
  sign->SetSignType(SgnWA);
  // Clamped before the cast, because a larger or negative size would wrap around in 16 bits.
  sign->SetSignHWide(uint16_t(std::clamp(tile.W, 0, 65535)));
  sign->SetSignVWide(uint16_t(std::clamp(tile.H, 0, 65535)));
  sign->PrepareCommandSets();
  // Outlines and fills are kept in separate lists. Either pointer may be null, which the code
  // below checks before adding commands.
  TSClass_BasicDrawCommands* empty = sign->GetCommands(0, false);
  TSClass_BasicDrawCommands* fill = sign->GetCommands(0, true);
  AsciiDef.push_back(Description() + u"[" + IntToStr(tile.W) + u"," + IntToStr(tile.H) + u"]");
  AsciiDef.push_back(u"Symbol1:");

  std::vector<TSClass_GraphicElementar*> strokes;
  GetSimpleLayerElements(uint8_t(strokeLayer), {SLOT_EGroup, SLOT_Line, SLOT_Symbol}, strokes);
  // Groups are opened by one level so that grouped strokes count like single ones. Members are not
  // filtered here; the loop below passes over what is neither a line nor a symbol, including a
  // group inside a group.
  std::vector<TSClass_GraphicElementar*> flat;
  for (TSClass_GraphicElementar* e : strokes) {
    if (edit::KindOf(e) != SLOT_EGroup) {
      flat.push_back(e);
      continue;
    }
    if (const auto* g = e->As<TSClass_GraphicGroup>())
      for (int i = 0; i < g->MemberCount(); ++i)
        if (TSClass_GraphicElementar* m = g->Member(i)) flat.push_back(m);
  }
  for (TSClass_GraphicElementar* e : flat) {
    const TSClass_GraphicBasic* b = e->Basic();
    if (!b) continue;
    if (edit::KindOf(e) == SLOT_Line) {
      // The end point is the start plus the signed extent, formed in 64 bits so that the test
      // against the tile cannot overflow.
      const int64_t x1 = b->XPos(), y1 = b->YPos(), x2 = x1 + b->XWide(), y2 = y1 + b->YWide();
      if (!tile.Holds(x1, y1) || !tile.Holds(x2, y2) || !empty) continue;
      const int32_t v[4] = {int32_t((x1 - tile.X0) / 10), int32_t((y1 - tile.Y0) / 10), int32_t((x2 - tile.X0) / 10),
                            int32_t((y2 - tile.Y0) / 10)};
      TSClass_BasicDrawCommand* c = empty->AddCommand(SymLine);
      c->Points()->AddPoint(v[0], v[1]);
      c->Points()->AddPoint(v[2], v[3]);
      c->RotateLine();
      // The text is read back from the command after RotateLine, not from v, so that it agrees
      // with what the sign holds.
      AsciiDef.push_back(u"Line=" + Values({c->X1(), c->Y1(), c->X2(), c->Y2()}));
    } else if (edit::KindOf(e) == SLOT_Symbol) {
      const auto* s = e->As<TSClass_DrawSymbol>();
      const TSClass_GraphicSymbol* gs = s ? s->Symbol() : nullptr;
      const TSClass_SingleSymbol* defs = gs ? gs->SymbolDefs() : nullptr;
      TSGN_SymReg* reg = SymbolRegistry();
      if (!defs || !reg) continue;
      const auto symbol = reg->GetSymbolByNumber(defs->SymbTab(), defs->Index());
      if (!symbol) continue;
      ConvertSymbolCommands(symbol->EmptyDrawCommands(), empty, false, *b, tile, AsciiDef);
      ConvertSymbolCommands(symbol->FillDrawCommands(), fill, true, *b, tile, AsciiDef);
    }
  }
  return sign;
}

// Copies ASign into the fill of the given elements and collects their extents as the new update
// area, which is cleared first. Elements without a sign outline are passed over; the result tells
// whether at least one was changed.
bool TSClass_Graphic::AssignGraphicSignToObjects(const std::vector<TSClass_GraphicElementar*>& Objects,
                                                 const TSClass_GraphicSign& ASign) {
  ClearRectUpdNew();
  bool any = false;
  for (TSClass_GraphicElementar* e : Objects) {
    auto* so = e ? dynamic_cast<TSClass_SignOutLine*>(e->GetSignOutLine()) : nullptr;
    if (!so || !so->Sign()) continue;
    so->Sign()->AssignClass(&ASign);
    e->ClearScreenBuffer();
    AddRectToUpdNew(e->ExtR);
    any = true;
  }
  return any;
}

// Rebuilds the private library from the drawing, registers it and refills the samples. Without a
// usable tile an empty library is still registered, and the samples keep their fill.
void TSClass_Graphic::SIG_Change() {
  const TSClass_Layers* layers = GraphicLayerList();
  int32_t previewLayer = 0, n = 0;
  if (!layers || !layers->NumberByName(kLayerPreview, previewLayer) || !layers->NumberByName(kLayerTile, n) ||
      !layers->NumberByName(kLayerStrokes, n))
    return;
  TSGN_SgnReg* reg = SignRegistry();
  if (!reg) return;
  const String name = SignLibraryName();
  auto lib = TS_Stavix::CreateRoot<TSClass_SignLib>();
  lib->SetDescriptor(name);
  lib->SetDisplayName(name);
  std::vector<String> ascii;
  StavixPtr<TSClass_BasicSign> sign = CreateSignFromGraphic(ascii);
  if (sign && lib->Signs()) {
    // The library gets its own copy, since the sign built above is released when this method
    // returns.
    auto* stored = static_cast<TSClass_BasicSign*>(lib->Signs()->AddClassToCollection(TSClass_BasicSign::StaticClassInfo()));
    stored->AssignClass(sign.get());
    lib->CreateColorTab();
    lib->CreateNumberIdxTab(true);
  }
  // Read before the library is moved into the registry; lib is null afterwards.
  const bool built = lib->Signs() && lib->Signs()->Count() > 0;
  // The registry replaces a library of the same name in one step under its lock.
  if (!FSignLibName.empty() && FSignLibName != name) reg->UnLoadSignLib(FSignLibName);
  reg->UnLoadSignLib(name);
  reg->RefreshSignLib(name, std::move(lib));
  // Remembered even for an empty library, so that UnregisterSignLibrary can take it out again.
  FSignLibName = name;
  if (!built) return;

  auto graphicSign = TS_Stavix::CreateRoot<TSClass_GraphicSign>();
  // The 1 is the number that CreateSignFromGraphic gave the sign.
  graphicSign->SetVectorSign(name, 1, 0, 0xFFFFFF);
  const std::set<uint16_t> sampleKinds{SLOT_Rectangle, SLOT_Ellipse, SLOT_Circle, SLOT_PolyLine, SLOT_Symbol};
  std::vector<TSClass_GraphicElementar*> shapes;
  // A top-level element of the sample kinds, and those among a group's members.
  const auto addSamples = [&](TSClass_GraphicElementar& e) {
    if (sampleKinds.count(edit::KindOf(&e))) shapes.push_back(&e);
    if (const auto* g = e.As<TSClass_GraphicGroup>())
      for (int k = 0; k < g->MemberCount(); ++k)
        if (TSClass_GraphicElementar* m = g->Member(k); m && sampleKinds.count(edit::KindOf(m)))
          shapes.push_back(m);
  };
  const auto& heldGraphic = PictureGraphicServices().HeldGraphic;
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i) {
      TSClass_GraphicElementar* e = objects->Element(i);
      // The layer is tested for the top-level element; members of a group on the preview layer are
      // taken whatever their own layer.
      if (!e || !e->Basic() || e->Basic()->Layer() != previewLayer) continue;
      addSamples(*e);
      // a picture that holds a graphic document shows the pattern on that
      // document's shapes, whatever their layers
      TSClass_Graphic* held = heldGraphic ? heldGraphic(*e) : nullptr;
      // A document holding itself is excluded, as its shapes on other layers would be filled too.
      if (const TSClass_GraphicObjects* heldObjects = held && held != this ? held->GraphicObjects() : nullptr)
        for (int k = 0; k < heldObjects->Count(); ++k)
          if (TSClass_GraphicElementar* h = heldObjects->Element(k)) addSamples(*h);
    }
  if (shapes.empty()) return;
  AssignGraphicSignToObjects(shapes, *graphicSign);
  // Only the status text and the one-element position are sent; this is posted.
  PostEditorMessage(gec_SignPreview, 1);
}

// Clearing the name makes a second call do nothing.
void TSClass_Graphic::UnregisterSignLibrary() {
  if (FSignLibName.empty()) return;
  if (TSGN_SgnReg* reg = SignRegistry()) reg->UnLoadSignLib(FSignLibName);
  FSignLibName.clear();
}

void TSClass_Graphic::LoadUsedSgnTabs(const String& ChangeSTAVDEF) {
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i)) e->LoadSgnSymTabs(ChangeSTAVDEF);
}

// Takes the library name from the user's registry settings and does nothing when it is empty. The
// library is loaded before the elements reload their tables, and the undo step comes last so that
// it holds the result.
void TSClass_Graphic::ChangeSTAVDEFSign() {
  const String name = ReadRegString(u"ChildWindows\\GRFMAIN", u"UserPalOpt", u"ChangeSTAVDEF", String());
  if (name.empty()) return;
  if (TSGN_SgnReg* reg = SignRegistry()) reg->LoadSignLib(name, false);
  LoadUsedSgnTabs(name);
  IsBadGraph = true;
  StoreToBackStream(4594);
}

}  // namespace stavix
