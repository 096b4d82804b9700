/*
 * Draws a graphic symbol around a centre point and handles its marking, moving and snapping. The
 * placement block holds the centre and the size, not the left-top corner, and every rectangle used
 * here is derived from that pair. Moving, resizing and position handling are handed to the base's
 * ellipse routines, which have to be used together because they share this meaning of XPos and
 * YPos. ExtR is the result of SetExtention and serves the move marking and the snapping.
 */
#include "graphics/TS_DrawSymbol.h"

#include <cstdlib>
#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicSymbol.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DrawSymbol, TSClass_GraphicElementar)

void AddDrawSymbolClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddGraphicSymbolClasses();
    AddImplementedClass(TSClass_DrawSymbol::StaticClassInfo());
  });
}

namespace {

// The rectangle of size (w, h) around (x, y), halves truncated toward zero.
TRect SymbolRectAround(int32_t x, int32_t y, int32_t w, int32_t h) {
  // Both halves are truncated, so an odd size loses one unit: w = 25 around x = 100 gives 88 to
  // 112, which is 24 wide.
  return TRect{x - w / 2, y - h / 2, x + w / 2, y + h / 2};
}

}  // namespace

void TSClass_DrawSymbol::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1);
  InitStavixClass<TSClass_GraphicSymbol>(2);
}

void TSClass_DrawSymbol::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_Symbol);
}

void TSClass_DrawSymbol::InitHelpClassID() {
  SetHelpClassID(1050);
  if (TSClass_GraphicBasic* b = Basic()) b->SetHelpClassID(1052);
  if (TSClass_GraphicSymbol* s = Symbol()) {
    s->SetHelpClassID(1054);
    if (TSClass_SingleSymbol* d = s->SymbolDefs()) d->SetHelpClassID(1056);
    if (TSClass_SignOutLine* so = s->SignOutLine()) so->SetHelpClassID(2271);
  }
}

String TSClass_DrawSymbol::GetUserClassName() const {
  return ElementNameOr(1061);
}

String TSClass_DrawSymbol::GetObjName() const { return GetMessage(1061); }

TS_Stavix* TSClass_DrawSymbol::TreeViewUI_DefaultClass() const {
  const TSClass_GraphicSymbol* symbol = Symbol();
  return symbol ? symbol->SymbolDefs() : nullptr;
}

IElementSignOutline* TSClass_DrawSymbol::GetSignOutLine() const {
  const TSClass_GraphicSymbol* s = Symbol();
  return s ? s->SignOutLine() : nullptr;
}

TSClass_Line* TSClass_DrawSymbol::GetOutLine() const {
  const TSClass_GraphicSymbol* s = Symbol();
  return s && s->SignOutLine() ? s->SignOutLine()->OutLine() : nullptr;
}

void TSClass_DrawSymbol::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                      const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                      const TSL_RenderSettings& Render) {
  (void)DrawOpt;
  TSClass_GraphicSymbol* s = Symbol();
  const TSClass_GraphicBasic* b = Basic();
  if (!s || !b) return;
  IGrfExpGroup* target = ParentClass;
  // Without a block from CheckExportBlock the symbol goes straight into ParentClass, so it is
  // exported in either case.
  if (ParentClass)
    if (IGrfExpGroup* block = CheckExportBlock(ParentClass, String())) target = block;
  // The symbol takes a left-top corner and the full size, so the centre is converted here. With
  // XPos 100 and XWide 25 it starts at 88 and is passed the whole 25, one more than the width of
  // ExtR.
  s->DrawSymbolToWorld(DrawDC, target, World, b->Layer(), b->XPos() - b->XWide() / 2, b->YPos() - b->YWide() / 2,
                       b->XWide(), b->YWide(), Render);
}

void TSClass_DrawSymbol::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World,
                                  uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  (void)FaxMode;
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  // With a corner, ByX and ByY are the complete new width and height and the centre stays put.
  // With ActCorner 0 they are offsets by which the present extent is shifted.
  if (ActCorner != 0)
    World.Rectangle(FaksDC, SymbolRectAround(b->XPos(), b->YPos(), ByX, ByY));
  else
    World.Rectangle(FaksDC, ExtR.Left + ByX, ExtR.Top + ByY, ExtR.Right + ByX, ExtR.Bottom + ByY);
}

void TSClass_DrawSymbol::DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) {
  IGraphicElementPage* page = GetGraphicPage();
  if (!page) return;
  const TSL_ObjPKoord& p = page->ObjPosPoint();
  // In this record the second pair of values is a size, not an opposite corner. Status 0 draws the
  // new rectangle, 2 the old one and 1 both, old first; other values draw nothing.
  if (p.ChangeStatus == 1 || p.ChangeStatus == 2)
    World.Rectangle(FaksDC, SymbolRectAround(p.OldNewPointX1, p.OldNewPointY1, p.OldNewPointX2, p.OldNewPointY2));
  if (p.ChangeStatus == 0 || p.ChangeStatus == 1)
    World.Rectangle(FaksDC, SymbolRectAround(p.NewPointX1, p.NewPointY1, p.NewPointX2, p.NewPointY2));
}

void TSClass_DrawSymbol::SetExtention() {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  // ExtR has to be set before the refresh rectangle is calculated, so that the latter belongs to
  // the new extent.
  ExtR = SymbolRectAround(b->XPos(), b->YPos(), b->XWide(), b->YWide());
  CalculateScreenRefreshRectangle();
}

void TSClass_DrawSymbol::CheckByXByY(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2,
                                     int32_t& ByX, int32_t& ByY) {
  CheckByXByYEllipse(ActCorner, DrawNewPoly, ShiftPressed, World2, ByX, ByY);
}

void TSClass_DrawSymbol::CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX,
                                    int32_t ByY, int32_t World2) {
  CornerMoveEllipse(CalcDC, ActCorner, CtrlPressed, ByX, ByY, World2);
}

void TSClass_DrawSymbol::ScaleToNewGroupSize(const TRect& ANewRect) { ScaleToNewGroupSizeEllipse(ANewRect); }

void TSClass_DrawSymbol::SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  SetPosPointEllipse(AMode, ActCorner, ByX, ByY);
}

bool TSClass_DrawSymbol::GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) {
  (void)AUserWide;
  // The requested width is ignored: a symbol reports the fixed width 20 and an empty Y range.
  ObjXWide = 20;
  ObjYBeg = ObjYEnd = 0;
  return true;
}

bool TSClass_DrawSymbol::SnapPoint(const IGraphicElementPage* ThePage, TPoint MousePnt, TPoint& SPoint) {
  (void)ThePage;
  const TPoint c{(ExtR.Left + ExtR.Right) / 2, (ExtR.Top + ExtR.Bottom) / 2};
  // Each axis is tested on its own, so the catching area is a square around the centre. The
  // differences are taken in 64 bits to keep distant coordinates from overflowing. SPoint is left
  // untouched on a miss.
  if (std::abs(int64_t(MousePnt.X) - c.X) > SnapDistance || std::abs(int64_t(MousePnt.Y) - c.Y) > SnapDistance)
    return false;
  SPoint = c;
  return true;
}

}  // namespace stavix
