/*
 * Pairs a fill sign with an outline and draws shapes with both, either on a device or into an
 * export group; when a group is given, the device is not used. The Draw methods select the pen and
 * brush, call the matching Make method and release them again, while a Make method called alone
 * expects the selection to be in place on a device. The old pen and brush are kept in the object,
 * so one selection at a time is possible. Missing parts are tolerated: without a sign or an
 * outline that half is skipped or a neutral value is used.
 */
#include "graphics/TS_SignOutLine.h"

#include <array>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_PenBrushStyles.h"
#include "graphics/TS_PolyPoints.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SignOutLine, TS_Stavix)

void AddSignOutLineClasses() {
  // The once flag makes repeated calls do nothing. The line and sign classes are registered before
  // the pair, which contains one of each.
  static std::once_flag once;
  std::call_once(once, [] {
    AddLineClasses();
    AddGraphicSignClasses();
    AddImplementedClass(TSClass_SignOutLine::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- data and presentation

void TSClass_SignOutLine::InitProperties() {
  inherited::InitProperties();
  // Slot 1 holds the fill and slot 2 the outline.
  InitStavixClass<TSClass_GraphicSign>(1);
  InitStavixClass<TSClass_Line>(2);
}

namespace {

// One special case of a row: a pair with this Ident gets this message in place of the row's Other.
struct TSignOutLineNameByIdent {
  uint8_t Ident;
  uint16_t Message;
};
// Connects an owner class with the name of a pair inside it. ByIdent separates several pairs of
// one owner; Other applies when no ident matches or none is listed.
struct TSignOutLineNameRow {
  const char16_t* OwnerClass;
  std::initializer_list<TSignOutLineNameByIdent> ByIdent;
  uint16_t Other;
};

// The class of that name, when one is known.
const TS_ClassInfo* SignOutLineOwnerClass(const char16_t* className) {
  // The lookup raises for a class that is not registered. That is turned into nullptr here, so
  // that GetUserClassName can skip the row and go on.
  try {
    return GetStavixClass(GetStavixClassGUID(className));
  } catch (const EStavixError&) {
    return nullptr;
  }
}

}  // namespace

// Walks up the owners and takes the first one that is, or derives from, a class of the table; the
// ident compared is that of this pair, not of the owner. Under a TSClass_SDTimeLineGraphic, ident
// 7 gives message 1290 and ident 3 gives 5746. With no such owner the answer is message 2494.
String TSClass_SignOutLine::GetUserClassName() const {
  static const std::array<TSignOutLineNameRow, 12> kRows{{
      {u"TSClass_DataSeqLayout", {}, 1376},
      {u"TSClass_SDTimeLineGraphic", {{2, 1289}, {7, 1290}}, 5746},
      {u"TSClass_SDChartGrain", {}, 5383},
      {u"TSClass_ScaleBarParams", {{3, 8186}}, 8187},
      {u"TSClass_SectionLayerInfo", {}, 1561},
      {u"TSClass_SectionObjectInfo", {}, 7412},
      {u"TSClass_GraphicLegend", {}, 7412},
      {u"TSClass_GraphicSymbol", {}, 3102},
      {u"TSClass_LogTable", {}, 3102},
      {u"TSClass_SingleChartParam", {}, 3102},
      {u"TSClass_SubLayersDORASymbols", {}, 3102},
      {u"TSClass_SubLayersZ1Symbols", {}, 3102},
  }};
  // The nearest owner named in the table decides.
  for (const TS_Stavix* p = ParentStavix; p; p = p->ParentStavix) {
    // For one owner the rows are tried from the top, so if it fits two of them the upper one
    // decides.
    for (const TSignOutLineNameRow& row : kRows) {
      const TS_ClassInfo* cls = SignOutLineOwnerClass(row.OwnerClass);
      if (!cls || !p->InheritsFrom(*cls)) continue;
      for (const TSignOutLineNameByIdent& n : row.ByIdent)
        if (n.Ident == FIdent) return GetMessage(n.Message);
      return GetMessage(row.Other);
    }
  }
  return GetMessage(2494);
}

// One of the four shape classes among the owners is enough for image 33; the order of the names
// makes no difference.
int32_t TSClass_SignOutLine::GetClassImageIndex() const {
  for (const char16_t* owner :
       {u"TSClass_DrawCircle", u"TSClass_DrawEllipse", u"TSClass_DrawPolyLine", u"TSClass_DrawRectangle"})
    if (FindOwnerOfClass(*this, owner)) return 33;
  return 35;
}

// ----------------------------------------------------------------------------- setting the fill

void TSClass_SignOutLine::SetBrushSign(uint16_t brushType, uint32_t aColor) {
  // Turns the fill into a brush sign with the given index, in aColor on white. The parts are set
  // independently, so a missing definition does not stop the colours from being set. The outline
  // and the Transparent flag keep their values.
  TSClass_GraphicSign* sign = Sign();
  if (!sign) return;
  if (TSClass_MergedSign* defs = sign->SignDefs()) {
    defs->SetSignType(FTSL_Brush);
    if (TSClass_SingleSign* main = defs->MainSign(1)) {
      main->SetIndex(brushType);
      main->SetIntensity(1);
    }
  }
  if (TSClass_SignColors* colors = sign->Colors()) {
    colors->SetUserDefined(true);
    colors->SetBackColor(0xFFFFFF);
    colors->SetSignColor(aColor);
  }
}

// Sets brush index 1 and gives fill and outline the same colour. The outline is coloured even when
// there is no sign, because SetBrushSign then simply returns.
void TSClass_SignOutLine::SetSolidSingleColor(uint32_t aColor) {
  SetBrushSign(1, aColor);
  if (TSClass_Line* line = OutLine()) line->SetColor(int32_t(aColor));
}

// Sets the main sign to index 1 and makes the colours transparent, but leaves the sign type alone:
// a vector sign stays one and its index then refers to its sign library.
void TSClass_SignOutLine::PrepareSymbolSignOutLine() {
  TSClass_GraphicSign* sign = Sign();
  if (!sign) return;
  if (TSClass_MergedSign* defs = sign->SignDefs())
    if (TSClass_SingleSign* main = defs->MainSign(1)) main->SetIndex(1);
  if (TSClass_SignColors* colors = sign->Colors()) colors->SetTransparent(true);
}

void TSClass_SignOutLine::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  // Other insert options, an empty clipboard and objects of another class leave the pair
  // untouched.
  if (!clipClass || insertOption != tclpo_PasteClass) return;
  const auto* pasted = dynamic_cast<const TSClass_SignOutLine*>(clipClass);
  if (!pasted) return;
  const TS_ClassInfo* symbol = SignOutLineOwnerClass(u"TSClass_GraphicSymbol");
  // Where GetParentClass finds a TSClass_GraphicSymbol, outline and fill are taken over
  // separately, and the fill only when the pasted one is a brush sign; a vector fill is passed
  // over and the present one stays. Elsewhere the pair is assigned as a whole.
  if (symbol && GetParentClass(*symbol)) {
    if (OutLine() && pasted->OutLine()) OutLine()->AssignClass(pasted->OutLine());
    if (Sign() && pasted->Sign() && pasted->IsBrushSign()) Sign()->AssignClass(pasted->Sign());
  } else {
    AssignClass(pasted);
  }
  AfterNewUserCollectionItem();
}

// ----------------------------------------------------------------------------- the fill of the element base

bool TSClass_SignOutLine::IsBrushSign() const {
  // Anything not marked FTSL_Vector counts as a brush sign, including a pair without sign or
  // definitions. SelectPenAndBrush bases its choice of brush on this.
  const TSClass_GraphicSign* sign = Sign();
  const TSClass_MergedSign* defs = sign ? sign->SignDefs() : nullptr;
  return !defs || defs->SignType() != FTSL_Vector;
}

TElementSignKind TSClass_SignOutLine::SignType() const {
  return IsBrushSign() ? TElementSignKind::Brush : TElementSignKind::Vector;
}

int32_t TSClass_SignOutLine::MainSignIndex() const { return Sign() ? Sign()->MainSignIndex() : 0; }

String TSClass_SignOutLine::SignTab() const {
  const TSClass_MergedSign* defs = Sign() ? Sign()->SignDefs() : nullptr;
  return defs ? defs->SignTab() : String();
}

void TSClass_SignOutLine::SetSignTab(const String& descriptor) {
  if (TSClass_MergedSign* defs = Sign() ? Sign()->SignDefs() : nullptr) defs->SetSignTab(descriptor);
}

gfx::TColor TSClass_SignOutLine::BackColor() const {
  // The colour getters share one fallback, that of a pair without sign or colours: white
  // background, black sign colour, not transparent, pen width 0.
  const TSClass_SignColors* c = Sign() ? Sign()->Colors() : nullptr;
  return c ? gfx::TColor(c->BackColor()) : gfx::TColor(0xFFFFFF);
}

gfx::TColor TSClass_SignOutLine::SignColor() const {
  const TSClass_SignColors* c = Sign() ? Sign()->Colors() : nullptr;
  return c ? gfx::TColor(c->SignColor()) : 0;
}

bool TSClass_SignOutLine::Transparent() const {
  const TSClass_SignColors* c = Sign() ? Sign()->Colors() : nullptr;
  return c && c->Transparent();
}

int32_t TSClass_SignOutLine::PenWidth() const {
  const TSClass_SignColors* c = Sign() ? Sign()->Colors() : nullptr;
  return c ? c->PenWidth() : 0;
}

bool TSClass_SignOutLine::HasSolidHatch() const { return Sign() && Sign()->HasSolidHatch(); }

bool TSClass_SignOutLine::HasVectorSign() const { return Sign() && Sign()->HasVectorSign(); }

uint8_t TSClass_SignOutLine::OutlineStyle() const { return OutLine() ? OutLine()->Style() : 0; }

gfx::Pen TSClass_SignOutLine::CreateOutlinePen(const TWO_System& World) const {
  // A pair without an outline gets the null pen, so shapes are drawn without a border and not with
  // whatever pen the device had before.
  return OutLine() ? OutLine()->CreatePen(World) : gfx::StockNullPen();
}

// ----------------------------------------------------------------------------- device selection

void TSClass_SignOutLine::SelectPenAndBrush(gfx::DeviceContext& dc, const TWO_System& world) {
  // Stores what was selected before, to be put back by ReleasePenAndBrush. A second call before
  // the release would overwrite the stored pen and brush, which is why code that already holds a
  // selection must use the Make methods and not the Draw methods.
  FOldPen = dc.SelectPen(CreateOutlinePen(world));
  // Remembered because the release must match the brush chosen here, even if the sign type changes
  // in between.
  FSelectedBrushSign = IsBrushSign();
  // A brush sign gets a styled brush, and the device's former background and text colours are kept
  // for the release. A vector sign gets only a solid brush in the background colour; its drawing
  // commands are not carried out here.
  gfx::Brush brush = FSelectedBrushSign
                         ? CreateStyleBrush(dc, MainSignIndex(), BackColor(), SignColor(), FOldBkColor, FOldTextColor)
                         : gfx::CreateSolidBrush(BackColor());
  FOldBrush = dc.SelectBrush(std::move(brush));
  FSelected = true;
}

void TSClass_SignOutLine::ReleasePenAndBrush(gfx::DeviceContext& dc) {
  // Without a selection there is nothing to put back, so a second release does nothing.
  if (!FSelected) return;
  FSelected = false;
  // Undoes the selection in reverse order: first the brush, then the device colours that came with
  // a styled brush, then the pen.
  dc.SelectBrush(std::move(FOldBrush));
  if (FSelectedBrushSign) ReleaseStyleBrush(dc, FOldBkColor, FOldTextColor);
  dc.SelectPen(std::move(FOldPen));
  FOldBrush.reset();
  FOldPen.reset();
}

namespace {

// Selects the pair's pen and brush for a drawing on a device and releases
// them when the drawing ends, also by an exception; nothing for an export.
class TSignOutLineSelection {
 public:
  // An export group takes the place of the device, so dc_ becomes nullptr and neither constructor
  // nor destructor touches a device. The same holds when no device is passed.
  TSignOutLineSelection(TSClass_SignOutLine& so, gfx::DeviceContext* dc, IGrfExpGroup* parent,
                        const TWO_System& world)
      : so_(so), dc_(parent ? nullptr : dc) {
    if (dc_) so_.SelectPenAndBrush(*dc_, world);
  }
  ~TSignOutLineSelection() {
    if (dc_) so_.ReleasePenAndBrush(*dc_);
  }
  TSignOutLineSelection(const TSignOutLineSelection&) = delete;
  TSignOutLineSelection& operator=(const TSignOutLineSelection&) = delete;

 private:
  TSClass_SignOutLine& so_;
  gfx::DeviceContext* dc_;
};

}  // namespace

// ----------------------------------------------------------------------------- shapes

void TSClass_SignOutLine::MakeRectangle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                        uint8_t layer, double x1, double y1, double x2, double y2, bool forceFill) {
  // For an export the hatch is added before the outline, which puts the border after the fill.
  // forceFill decides only about the hatch of an export; on a device the rectangle is drawn with
  // the selected pen and brush whatever its value.
  if (parent) {
    if (forceFill && Sign()) parent->AddRectangleHatch(*Sign(), layer, x1, y1, x2, y2);
    if (OutLine()) parent->AddRectangle(*OutLine(), layer, x1, y1, x2, y2);
  } else if (dc) {
    world.Rectangle(*dc, x1, y1, x2, y2);
  }
}

void TSClass_SignOutLine::DrawRectangle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                        uint8_t layer, double x1, double y1, double x2, double y2, bool forceFill) {
  // The selection lives until the end of the method, so the pen and brush are released after the
  // shape is drawn; the other Draw methods work the same way.
  TSignOutLineSelection sel(*this, dc, parent, world);
  MakeRectangle(dc, parent, world, layer, x1, y1, x2, y2, forceFill);
}

void TSClass_SignOutLine::DrawRectangle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                        uint8_t layer, const TRect& r, bool forceFill) {
  DrawRectangle(dc, parent, world, layer, r.Left, r.Top, r.Right, r.Bottom, forceFill);
}

void TSClass_SignOutLine::DrawRectangle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                        uint8_t layer, const TPoint& p1, const TPoint& p2, bool forceFill) {
  DrawRectangle(dc, parent, world, layer, p1.X, p1.Y, p2.X, p2.Y, forceFill);
}

void TSClass_SignOutLine::MakeDreieck(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                      uint8_t layer, double x1, double y1, double x2, double y2, int32_t orient,
                                      bool forceFill) {
  if (parent) {
    if (forceFill && Sign()) parent->AddDreieckHatch(*Sign(), layer, x1, y1, x2, y2, orient);
    if (OutLine()) parent->AddDreieck(*OutLine(), layer, x1, y1, x2, y2, orient);
  } else if (dc) {
    // Unlike the rectangle, a triangle passes forceFill on to the device drawing as well.
    world.Dreieck(*dc, x1, y1, x2, y2, orient, forceFill);
  }
}

void TSClass_SignOutLine::DrawDreieck(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                      uint8_t layer, double x1, double y1, double x2, double y2, int32_t orient,
                                      bool forceFill) {
  TSignOutLineSelection sel(*this, dc, parent, world);
  MakeDreieck(dc, parent, world, layer, x1, y1, x2, y2, orient, forceFill);
}

void TSClass_SignOutLine::MakeHalfDreieck(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                          uint8_t layer, double x1, double y1, double x2, double y2, bool forceFill) {
  if (parent) {
    if (forceFill && Sign()) parent->AddHalfDreieckHatch(*Sign(), layer, x1, y1, x2, y2);
    if (OutLine()) parent->AddHalfDreieck(*OutLine(), layer, x1, y1, x2, y2);
  } else if (dc) {
    world.HalfDreieck(*dc, x1, y1, x2, y2, forceFill);
  }
}

void TSClass_SignOutLine::MakeEllipse(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                      uint8_t layer, double x1, double y1, double x2, double y2, bool forceFill) {
  (void)forceFill;
  // An exported ellipse consists of its outline alone; no hatch is added, whatever forceFill says.
  if (parent) {
    if (OutLine()) parent->AddEllipse(*OutLine(), layer, x1, y1, x2, y2);
  } else if (dc) {
    world.Ellipse(*dc, x1, y1, x2, y2);
  }
}

void TSClass_SignOutLine::MakeEllipse(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                      uint8_t layer, const TPoint& p1, const TPoint& p2, bool forceFill) {
  MakeEllipse(dc, parent, world, layer, p1.X, p1.Y, p2.X, p2.Y, forceFill);
}

void TSClass_SignOutLine::MakeCircle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                     uint8_t layer, double x, double y, double r, bool forceFill) {
  // The outline object draws the circle, so a pair without an outline draws nothing here, not even
  // the fill. The device is passed only when there is no export group, which keeps the output to
  // one target.
  if (OutLine()) OutLine()->MakeCircle(parent ? nullptr : dc, parent, world, layer, x, y, r, forceFill);
}

void TSClass_SignOutLine::DrawCircle(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                     uint8_t layer, double x, double y, double r, bool forceFill) {
  TSignOutLineSelection sel(*this, dc, parent, world);
  MakeCircle(dc, parent, world, layer, x, y, r, forceFill);
}

void TSClass_SignOutLine::MakePoly(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                   uint8_t layer, const TSClass_PolyPoints& polyPoints, bool forceFill) {
  if (parent) {
    // The export calls take points with double coordinates, so the vertices are converted once and
    // used for both hatch and outline.
    std::vector<TDoublePoint> points;
    for (const TPolyVertex& v : polyPoints.Vertices()) points.push_back(TDoublePoint{double(v.X), double(v.Y)});
    if (forceFill && Sign()) parent->AddPolylineHatch(*Sign(), layer, points);
    if (OutLine()) parent->AddPolyline(*OutLine(), layer, points, forceFill);
  } else if (dc) {
    polyPoints.Draw(*dc, world, forceFill);
  }
}

void TSClass_SignOutLine::DrawPoly(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                   uint8_t layer, const TSClass_PolyPoints& polyPoints, bool forceFill) {
  TSignOutLineSelection sel(*this, dc, parent, world);
  MakePoly(dc, parent, world, layer, polyPoints, forceFill);
}

void TSClass_SignOutLine::MakePie(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                  uint8_t layer, double x1, double y1, double x2, double y2, double x3, double y3,
                                  double x4, double y4) {
  // A pair without an outline draws no pie either, because the outline object does the drawing.
  if (parent || !dc || !OutLine()) return;  // pies are not exported
  OutLine()->MakeArcChordPie(dc, nullptr, world, layer, SymPie, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TSClass_SignOutLine::DrawPie(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                  uint8_t layer, double x1, double y1, double x2, double y2, double x3, double y3,
                                  double x4, double y4) {
  TSignOutLineSelection sel(*this, dc, parent, world);
  MakePie(dc, parent, world, layer, x1, y1, x2, y2, x3, y3, x4, y4);
}

// ----------------------------------------------------------------------------- arrow heads and groundwater signs

void TSClass_SignOutLine::DrawPfeil(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                    uint8_t layer, int32_t drawTRC, double wohinY, double wohinX, bool toDown,
                                    bool unten) {
  const TSClass_Line* line = OutLine();
  if (!line) return;
  // e is the length of the head and g half its width: 15 and 10 for drawTRC 4, otherwise 30 and
  // 15.
  const double e = drawTRC == 4 ? 15 : 30;
  const double g = drawTRC == 4 ? 10 : 15;
  const double b = unten ? wohinY + e : wohinY;
  const double f = toDown ? b - e : b;
  line->DrawWorldAnstrich(parent ? nullptr : dc, parent, world, layer, 3, wohinX - g, f, wohinX, toDown ? b : b - e,
                          wohinX + g, f, 0, 0);
}

void TSClass_SignOutLine::DrawGWLabel(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                      uint8_t layer, const String& t, double x, double y) {
  StavixPtr<TSClass_DrawText> text = TS_Stavix::CreateRoot<TSClass_DrawText>();
  // Owned by the pair while it draws: the text finds its document through it.
  struct TUnlinkText {
    // Declared after text and so destroyed before it: the link to the pair is cut before the text
    // is freed, also when drawing raises.
    TSClass_DrawText& T;
    ~TUnlinkText() { T.ParentStavix = nullptr; }
  } unlink{*text};
  text->PrepareSimpleText(this, layer, nullptr);
  if (TSClass_Font* font = text->GetFont()) {
    font->SetFontSize(5);
    // The label follows the outline's colour; without an outline it is 0.
    font->SetFontColor(OutLine() ? OutLine()->Color() : 0);
  }
  TSL_DrawOptions options;
  // The position is passed as whole numbers, and the cast drops the fraction: 10.7 becomes 10.
  text->AlignedTextOutFontAlign(parent ? nullptr : dc, parent, world, options, false, int32_t(x), int32_t(y), t,
                                false);
}

namespace {

struct TGWSegment {
  double X1, Y1, X2, Y2;
};

}  // namespace

void TSClass_SignOutLine::DrawGW(gfx::DeviceContext* dc, IGrfExpGroup* parent, const TWO_System& world,
                                 uint8_t layer, int32_t drawTRC, int32_t gwType, double sx, double sy,
                                 bool legendSymbol) {
  // The types with a drawing are 0 to 7 and 10 to 18; for others nothing is drawn and no pen is
  // selected.
  if (gwType < 0 || gwType == 8 || gwType == 9 || gwType > 18) return;
  TSClass_Line* outline = OutLine();
  if (!outline) return;
  gfx::DeviceContext* devDC = parent ? nullptr : dc;
  // One selection serves the whole sign. The helpers below therefore call MakeDreieck,
  // MakeRectangle and MakeHalfDreieck; a Draw method would select again inside this selection and
  // overwrite the stored pen and brush.
  TSignOutLineSelection sel(*this, devDC, parent, world);

  const bool set2 = drawTRC == 2, set4 = drawTRC == 4;
  double w = 15, h = 30;
  if (gwType <= 4 && set2) {
    w = 30;
    h = 20;
  }
  auto line = [&](double x1, double y1, double x2, double y2) {
    outline->DrawWorld(devDC, parent, world, layer, x1, y1, x2, y2);
  };
  auto lines = [&](std::initializer_list<TGWSegment> segs) {
    for (const TGWSegment& s : segs) line(s.X1, s.Y1, s.X2, s.Y2);
  };
  // The lambdas capture by reference, so they see w and h as adjusted above. The o argument of the
  // helpers below is a shift in x against sx.
  auto triangle = [&](double x, bool filled) { MakeDreieck(devDC, parent, world, layer, x, sy, w, h, 1, filled); };
  auto levelLine = [&](double o) { line(sx + o - 15, sy, sx + o + 15, sy); };
  // The common form of types 0 to 4 for drawTRC 2: a triangle of width 15 and height 20 with three
  // centred lines of length 60, 36 and 12 at sy, sy + 5 and sy + 10.
  auto set2Sign = [&](bool filled) {
    MakeDreieck(devDC, parent, world, layer, sx, sy, 15, h, 1, filled);
    lines({{sx - w, sy, sx + w, sy}, {sx - 18, sy + 5, sx + 18, sy + 5}, {sx - 6, sy + 10, sx + 6, sy + 10}});
  };
  // Four centred lines that get shorter as y grows, placed to the left of the triangle. The pairs
  // in kSteps are the distance from sy and the half length: with sx 100 and o 0, x0 is 65 and the
  // first line runs from 50 to 80 at sy + 8, the last from 62 to 68 at sy + 30. furtherLeft moves
  // the group another 30 to the left, and a legend symbol gets an extra line at sy above it.
  auto stair = [&](double o, bool furtherLeft) {
    const double x0 = sx + o - 35 - (furtherLeft ? 30 : 0);
    if (legendSymbol) line(x0 - 20, sy, x0 + 20, sy);
    static constexpr std::array<std::array<double, 2>, 4> kSteps{{{8, 15}, {15, 11}, {23, 7}, {30, 3}}};
    for (const auto& s : kSteps) line(x0 - s[1], sy + s[0], x0 + s[1], sy + s[0]);
  };
  auto label = [&](const char16_t* t, double o) { DrawGWLabel(devDC, parent, world, layer, t, sx + o - 16, sy + 10); };
  // Four lines centred at sx - 35, which is also where stair(0, false) puts its group. They are
  // drawn in outline style 3; the style belongs to the pair's own outline and not to this drawing,
  // so the destructor of restore puts it back even if a line raises.
  auto swMark = [&]() {
    const uint8_t oldStyle = outline->Style();
    struct TRestoreStyle {
      TSClass_Line& L;
      uint8_t S;
      ~TRestoreStyle() { L.SetStyle(S); }
    } restore{*outline, oldStyle};
    outline->SetStyle(3);
    lines({{sx - 60, sy + 8, sx - 10, sy + 8},
           {sx - 53, sy + 15, sx - 17, sy + 15},
           {sx - 45, sy + 23, sx - 25, sy + 23},
           {sx - 38, sy + 30, sx - 32, sy + 30}});
  };

  switch (gwType) {
    case 0:
      if (set2) {
        set2Sign(false);
      } else {
        triangle(sx, true);
        // Type 0 has a rectangle 2 high where the other triangle types use a single level line.
        // With forceFill false an export gets only its outline.
        MakeRectangle(devDC, parent, world, layer, sx - 15, sy, sx + 15, sy + 2, false);
      }
      break;
    case 1:
      if (set2) {
        set2Sign(false);
      } else {
        triangle(sx, false);
        levelLine(0);
        if (set4) stair(0, false);
      }
      break;
    case 2:
    case 3:
      if (set2) {
        set2Sign(false);
        if (gwType == 2)
          lines({{sx - w, sy, sx - w, sy + 25},
                 {sx - w + 6, sy, sx - w + 6, sy + 25},
                 {sx - w + 3, sy + 35, sx - w - 3, sy + 20},
                 {sx - w + 3, sy + 35, sx - w + 9, sy + 20}});
        else
          lines({{sx - w, sy + 10, sx - w, sy + 35},
                 {sx - w + 6, sy + 10, sx - w + 6, sy + 35},
                 {sx - w + 3, sy, sx - w - 3, sy + 15},
                 {sx - w + 3, sy, sx - w + 9, sy + 15}});
      } else {
        // drawTRC 4 fills the whole triangle. Otherwise an open triangle is drawn first and its
        // filled half is laid over it.
        if (set4) {
          triangle(sx, true);
        } else {
          triangle(sx, false);
          MakeHalfDreieck(devDC, parent, world, layer, sx, sy, w, h, true);
        }
        levelLine(0);
        if (set4) stair(0, false);
      }
      break;
    case 4:
      if (set2) {
        set2Sign(true);
      } else {
        // Differs from type 1 only in that the triangle is filled.
        triangle(sx, true);
        levelLine(0);
        if (set4) stair(0, false);
      }
      break;
    case 5:
      triangle(sx, false);
      // A stem of 15 that begins at distance h from sy: with sy 100 and h 30 it runs from 70 to
      // 55.
      line(sx, sy - h, sx, sy - h - 15);
      break;
    case 6:
      triangle(sx, false);
      // For drawTRC 4 the triangle stays open; the filled half belongs to the other forms.
      if (!set4) MakeHalfDreieck(devDC, parent, world, layer, sx, sy, w, h, true);
      levelLine(0);
      break;
    case 7:
      triangle(sx, false);
      if (set4) {
        // In a legend the level line is extended by 50 to sx - 65, so that it spans the lines of
        // swMark, which reach to sx - 60.
        line(sx - 15 - (legendSymbol ? 50 : 0), sy, sx + 15, sy);
        swMark();
        label(u"SW", 0);
      } else {
        if (legendSymbol) {
          // The legend form adds a double arrow at sx + 25, and the level line is lengthened to sx
          // + 45 to reach over it. The first tip lies at sy + 30, the shaft goes on from there to
          // sy + 65, where the second tip lies.
          line(sx - 15, sy, sx + 45, sy);
          DrawPfeil(devDC, parent, world, layer, drawTRC, sy + 30, sx + 25, true, false);
          line(sx + 25, sy + 30, sx + 25, sy + 65);
          DrawPfeil(devDC, parent, world, layer, drawTRC, sy + 65, sx + 25, true, false);
        }
        levelLine(0);
      }
      break;
    case 10:
      // A horizontal arrow: a bar from sx - 15 to sx + 25 and a triangle with orientation 2 placed
      // at sx + 55, since h is 30 here.
      MakeRectangle(devDC, parent, world, layer, sx - 15, sy - 5, sx + 25, sy + 5, true);
      MakeDreieck(devDC, parent, world, layer, sx + h + 25, sy, w, h, 2, true);
      break;
    case 11:
    case 12:
      // Types 11 and 12 are drawn alike. The arrow head appears only in a legend; elsewhere the
      // level line alone is drawn.
      if (legendSymbol) DrawPfeil(devDC, parent, world, layer, drawTRC, sy, sx, true, false);
      levelLine(0);
      break;
    case 13:
    case 14: {
      // The stair lies left of the triangle, so outside a legend and for drawTRC other than 4 the
      // whole sign moves 40 to the right. For type 13 this puts the centre of the stair at sx + 5
      // in place of sx - 35.
      const double o = (!set4 && !legendSymbol) ? 40 : 0;
      triangle(sx + o, false);
      levelLine(o);
      // Type 14 moves the stair further left, which makes room for the two slanted strokes drawn
      // between it and the triangle.
      stair(o, gwType == 14);
      if (gwType == 14)
        lines({{sx + o - 50, sy + 30, sx + o - 30, sy - 30}, {sx + o - 40, sy + 30, sx + o - 20, sy - 30}});
      label(gwType == 13 ? u"BW" : u"KW", o);
      break;
    }
    case 15:
      // One continuous zigzag: each segment starts where the one before ended, and the strokes get
      // shorter as y grows.
      lines({{sx - 15, sy, sx + 15, sy},
             {sx + 15, sy, sx - 12, sy + 8},
             {sx - 12, sy + 8, sx + 9, sy + 8},
             {sx + 9, sy + 8, sx - 6, sy + 14},
             {sx - 6, sy + 14, sx + 3, sy + 14},
             {sx + 3, sy + 14, sx - 4, sy + 18}});
      break;
    case 16:
      // Five separate centred lines whose half length falls from 15 to 3 in steps of 3.
      lines({{sx - 15, sy, sx + 15, sy},
             {sx - 12, sy + 8, sx + 12, sy + 8},
             {sx - 9, sy + 15, sx + 9, sy + 15},
             {sx - 6, sy + 23, sx + 6, sy + 23},
             {sx - 3, sy + 30, sx + 3, sy + 30}});
      break;
    case 17:
      // A zigzag towards smaller y; the last two strokes both start at (sx + 6, sy - 18) and form
      // an open tip.
      lines({{sx + 15, sy, sx - 15, sy},
             {sx - 15, sy, sx + 12, sy - 8},
             {sx + 12, sy - 8, sx - 9, sy - 8},
             {sx - 9, sy - 8, sx + 6, sy - 18},
             {sx + 6, sy - 18, sx + 4, sy - 11},
             {sx + 6, sy - 18, sx, sy - 20}});
      break;
    case 18:
      // Type 17 mirrored at sy: the x values are the same and the y offsets have the opposite
      // sign, so a change to one form has to be repeated in the other.
      lines({{sx + 15, sy, sx - 15, sy},
             {sx - 15, sy, sx + 12, sy + 8},
             {sx + 12, sy + 8, sx - 9, sy + 8},
             {sx - 9, sy + 8, sx + 6, sy + 18},
             {sx + 6, sy + 18, sx + 4, sy + 11},
             {sx + 6, sy + 18, sx, sy + 20}});
      break;
    default: break;
  }
}

}  // namespace stavix
