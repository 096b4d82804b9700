/*
 * Gives layout elements their shared behaviour: finding the owning document, page and group,
 * keeping the extent, selecting, dragging and following resized pages and groups. Position and
 * size live in the placement block that Basic answers. SetExtention derives ExtR and
 * ScreenRefreshRectangle from it and CalcWorldCoord the real-world values, so both have to follow
 * a change of the block. For a drag, CheckByXByY limits the offsets that MoveBy or CornerMove then
 * apply, while SetPosPoint fills the page's position record. Rectangle variants count from the
 * top-left corner, ellipse variants from the centre.
 */
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_DrawVarText.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "model/TS_Record.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_GraphicAttributes.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_Layers.h"
// shape and symbol elements registered with the element base
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_DrawEllipse.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_DrawSymbol.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GraphicElementar, TS_Stavix)

namespace {

// The union of two rectangles; an empty one (no area) adds nothing.
bool ElemRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

TRect ElemRectUnion(const TRect& a, const TRect& b) {
  // Without this test an empty rectangle at 0,0 would stretch the union to the page origin. When
  // both are empty, b is the answer.
  if (ElemRectEmpty(a)) return b;
  if (ElemRectEmpty(b)) return a;
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

TRect ElemRectOffset(const TRect& r, int32_t dx, int32_t dy) {
  return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

}  // namespace

void AddGraphicElementClasses() {
  // Concurrent callers wait until the first one has registered everything; later calls fall
  // straight through.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_GraphicBasic::StaticClassInfo());
    AddImplementedClass(TSClass_GraphicElementar::StaticClassInfo());
    AddTextClasses();  // fonts, text parameters, text outputs and text elements
    AddVarTextClasses();
    // --- shape elements: polyline, rectangle, line and outline; the symbol element ---
    AddDrawPolyLineClasses();
    AddDrawRectangleClasses();
    AddDrawLineClasses();
    AddDrawSymbolClasses();
    AddDrawEllipseClasses();
  });
}

TRect TGraphicRegion::Bounds() const {
  if (Points.empty()) return TRect{};
  // Starting from the first point instead of zeros keeps the origin out of the result. A single
  // point gives a rectangle without area.
  TRect r{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
  for (const TPoint& p : Points) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  }
  return r;
}

double TGraphicPageElementAccess::GetWX(int32_t x) const { return page_.GetWX(x); }
double TGraphicPageElementAccess::GetWY(int32_t y) const { return page_.GetWY(y); }
// --- line elements: the projection's axis directions (drawing direction without projection parameters) ---
bool TGraphicPageElementAccess::XAxisInDrawingDirection() const {
  const TSClass_ProjectionParams* p = page_.ProjectionParams();
  // Without projection parameters both axes count as running in drawing direction, so callers need
  // no test of their own.
  return !p || p->XDirectionRight();
}
bool TGraphicPageElementAccess::YAxisInDrawingDirection() const {
  const TSClass_ProjectionParams* p = page_.ProjectionParams();
  return !p || p->YDirectionDown();
}
// --- end of the axis directions ---
double TGraphicPageElementAccess::ScaleX() const {
  const TSClass_ProjectionParams* p = page_.ProjectionParams();
  // The 0 makes CalcWorldCoord produce world widths of 0 on a page without projection parameters.
  return p ? p->ScaleX() : 0;
}
double TGraphicPageElementAccess::ScaleY() const {
  const TSClass_ProjectionParams* p = page_.ProjectionParams();
  return p ? p->ScaleY() : 0;
}
// Hands out the page's own record by reference, so what SetPosPoint writes lands directly in the
// page.
TSL_ObjPKoord& TGraphicPageElementAccess::ObjPosPoint() { return page_.ObjPosPoint; }
int32_t TGraphicPageElementAccess::ActiveGraphPage() const { return page_.ActiveGraphPage; }
int32_t TGraphicPageElementAccess::PageCount() const { return page_.PageInformation.PageCount; }

// ----------------------------------------------------------------------------- life cycle

void TSClass_GraphicElementar::InitProperties() {
  // The element classes declare child 1 (placement) and child 2 (settings).
  inherited::InitProperties();
}

void TSClass_GraphicElementar::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  WasVertMoved = false;
  IsMaster = false;
  CalcOK = false;
  CalcError = 0;
  FSelectionColor = SelectionColorDefault;
  FScreenBuffer.reset();
  HasSelectorContent = false;
}

void TSClass_GraphicElementar::FreeRuntimeFields() {
  // The buffer goes first, while the inherited runtime fields still exist.
  ClearScreenBuffer();
  inherited::FreeRuntimeFields();
}

void TSClass_GraphicElementar::SetDefaults() {
  inherited::SetDefaults();
  // Runs after the inherited defaults because the extent is computed from the placement block they
  // may have filled.
  SetExtention();
}

// ----------------------------------------------------------------------------- navigation

namespace {

// The object as an I, or nullptr. Whether the cast succeeds, and where the
// I lies within the object, depend on the object's class alone, so each
// thread remembers both for the classes it meets (up to 64): walking up a tree
// asks it of every ancestor, for every element and text of a page, and a
// cross cast searches the class's whole hierarchy each time.
template <class I>
I* CastToInterface(TS_Stavix* p) {
  struct TKnown {
    const std::type_info* type;
    bool may;
    std::ptrdiff_t offset;  // of the I from the TS_Stavix within one object of the class
  };
  thread_local std::vector<TKnown> known;
  // typeid of the dereferenced pointer names the dynamic class, which the cast depends on; p must
  // not be null here.
  const std::type_info* type = &typeid(*p);
  // Entries are compared by the address of their type_info. Should one class have two such
  // objects, the search misses and the cast below still gives the right answer.
  for (const TKnown& k : known)
    if (k.type == type)
      return k.may ? std::launder(reinterpret_cast<I*>(reinterpret_cast<char*>(p) + k.offset)) : nullptr;
  // A failed cast is remembered as well, with may set to false, since most of the gain on a walk
  // upwards comes from ancestors that are not an I.
  I* cast = dynamic_cast<I*>(p);
  // Classes met after the list is full are still answered, each time by the dynamic_cast above.
  if (known.size() < 64)
    known.push_back({type, cast != nullptr,
                     cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(p) : std::ptrdiff_t(0)});
  return cast;
}

}  // namespace

// The walk begins at the parent, so an element that is itself such a document finds the one around
// it. The nearest match wins, and nullptr means the element stands outside a document.
IGraphicElementDocument* TSClass_GraphicElementar::GetParentGraphic() const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (auto* d = CastToInterface<IGraphicElementDocument>(p)) return d;
  return nullptr;
}

IGraphicElementPage* TSClass_GraphicElementar::GetGraphicPage() const {
  IGraphicElementDocument* d = GetParentGraphic();
  return d ? d->GraphicPage() : nullptr;
}

// Answers the innermost group around the element; with nested groups the outer ones are not
// considered.
IGraphicElementGroup* TSClass_GraphicElementar::GetGroup() const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (auto* g = CastToInterface<IGraphicElementGroup>(p)) return g;
  return nullptr;
}

bool TSClass_GraphicElementar::InPrimaryCalc() const {
  const IGraphicElementDocument* d = GetParentGraphic();
  // An element outside a document counts as not being in a primary calculation.
  return d && d->Q4_PrimaryCalc();
}

bool TSClass_GraphicElementar::ParentInUpdate() const {
  const IGraphicElementGroup* g = GetGroup();
  return g && g->InParentUpdate();
}

void TSClass_GraphicElementar::AddRectToUpdOld(const TRect& r) const {
  // Outside a document the rectangle is dropped, so the move methods can report their areas
  // without checking first.
  if (IGraphicElementDocument* d = GetParentGraphic()) d->AddRectToUpdOld(r);
}

void TSClass_GraphicElementar::AddRectToUpdNew(const TRect& r) const {
  if (IGraphicElementDocument* d = GetParentGraphic()) d->AddRectToUpdNew(r);
}

void TSClass_GraphicElementar::ClearRectUpdNew() const {
  if (IGraphicElementDocument* d = GetParentGraphic()) d->ClearRectUpdNew();
}

void TSClass_GraphicElementar::AddGraphException(const std::exception& E) const {
  IGraphicElementDocument* d = GetParentGraphic();
  if (!d) return;
  // The exception is turned into text lines here, so the document keeps no reference to E, whose
  // life ends with the handler that caught it.
  std::vector<String> lines;
  GetErrorList(E, lines);
  d->AddExceptionLines(lines);
}

// ----------------------------------------------------------------------------- placement

TElementRectangle TSClass_GraphicElementar::ElementRectangle() const {
  const TSClass_GraphicBasic* b = Basic();
  return b ? b->ElementRectangle() : TElementRectangle{};
}

void TSClass_GraphicElementar::DoSetElementRectangle(const TElementRectangle& value) {
  // The block is written first because the extent and the world values are both read back from it.
  // A missing block leaves them to their own null handling.
  if (TSClass_GraphicBasic* b = Basic()) b->SetElementRectangle(value);
  SetExtention();
  CalcWorldCoord();
}

void TSClass_GraphicElementar::SetElementPosition(int32_t XPos, int32_t YPos, int32_t XWide, int32_t YWide) {
  SetElementRectangle(TElementRectangle{XPos, YPos, XWide, YWide});
}

void TSClass_GraphicElementar::SetElementPosition(const TRect& Bounds) {
  // Turns corners into position and size: Left 10, Right 50 gives XPos 10 and XWide 40.
  SetElementRectangle(
      TElementRectangle{Bounds.Left, Bounds.Top, Bounds.Right - Bounds.Left, Bounds.Bottom - Bounds.Top});
}

// Sets size, world size and layer but not the position, and it does not refresh ExtR. Both world
// widths receive the same AWorld2.
void TSClass_GraphicElementar::AfterInsert(int32_t AXWide, int32_t AYWide, int32_t AWorld2, uint8_t ALayer) {
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  b->SetXWide(AXWide);
  b->SetYWide(AYWide);
  b->SetRXWide(AWorld2);
  b->SetRYWide(AWorld2);
  b->SetLayer(ALayer);
}

uint8_t TSClass_GraphicElementar::Layer() const {
  const TSClass_GraphicBasic* b = Basic();
  return b ? b->Layer() : 0;
}

bool TSClass_GraphicElementar::GetFixedVertical() const {
  const TSClass_GraphicBasic* b = Basic();
  // The move bit alone decides; a cleared scale bit does not make the axis count as fixed. Without
  // a block the answer is false.
  return b && (b->Style() & gsb_MoveV) == 0;
}

namespace {
// A fixed axis neither moves nor scales; a free one does both.
void SetGraphicAxisFixed(TSClass_GraphicBasic& b, uint16_t moveAndScale, bool fixed) {
  if (fixed)
    b.RemoveStyle(moveAndScale);
  else
    b.AddStyle(moveAndScale);
}
}  // namespace

void TSClass_GraphicElementar::DoSetFixedVertical(bool v) {
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  SetGraphicAxisFixed(*b, gsb_MoveV | gsb_ScaleV, v);
  CheckStyle();
}

bool TSClass_GraphicElementar::GetFixedHorizontal() const {
  const TSClass_GraphicBasic* b = Basic();
  return b && (b->Style() & gsb_MoveH) == 0;
}

void TSClass_GraphicElementar::DoSetFixedHorizontal(bool v) {
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  SetGraphicAxisFixed(*b, gsb_MoveH | gsb_ScaleH, v);
  CheckStyle();
}

void TSClass_GraphicElementar::AddStyleIncludeChilds(uint16_t AStyle) {
  // The base touches its own block and nothing below it.
  if (TSClass_GraphicBasic* b = Basic()) b->AddStyle(AStyle);
}

void TSClass_GraphicElementar::RemoveStyleIncludeChilds(uint16_t AStyle) {
  if (TSClass_GraphicBasic* b = Basic()) b->RemoveStyle(AStyle);
}

void TSClass_GraphicElementar::ChangeLayer(uint8_t NewLayer, bool OnlyIfSelected) {
  TSClass_GraphicBasic* b = Basic();
  if (!b || (OnlyIfSelected && !b->Selected())) return;
  b->SetLayer(NewLayer);
}

void TSClass_GraphicElementar::GetMinXY(int32_t& AMinX, int32_t& AMinY) const {
  const TSClass_GraphicBasic* b = Basic();
  // Reports -1, no minimum, for an element without a block as well.
  AMinX = b ? b->MinXWide() : -1;
  AMinY = b ? b->MinYWide() : -1;
}

bool TSClass_GraphicElementar::GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) {
  (void)AUserWide;
  // The outputs are cleared even though the answer is false, because GetSceneWide reads the width
  // without looking at the result.
  ObjXWide = 0;
  ObjYBeg = ObjYEnd = 0.0;
  return false;
}

bool TSClass_GraphicElementar::GetMinElWide(double& ObjYBeg, double& ObjYEnd) {
  int32_t w = 0;
  // Passes -1 as the user width and discards the computed width.
  return GetMinElWide(-1, w, ObjYBeg, ObjYEnd);
}

int32_t TSClass_GraphicElementar::GetSceneWide(int32_t AUserWide) {
  int32_t w = 0;
  double b = 0, e = 0;
  // The result is ignored on purpose: w starts at 0, so an element without a minimum width answers
  // 0.
  GetMinElWide(AUserWide, w, b, e);
  return w;
}

int32_t TSClass_GraphicElementar::GetPageC() const {
  const IGraphicElementGroup* g = GetGroup();
  // Outside a group an element counts as one page.
  return g ? g->GroupPageCount() : 1;
}

namespace {
// A missing block reads as a cleared bit, so the permissions below are refused and IsFixed is
// false.
bool ElemStyleBit(const TSClass_GraphicBasic* b, uint16_t bit) { return b && (b->Style() & bit) != 0; }
}  // namespace

bool TSClass_GraphicElementar::CanDeleteInGroup() const { return ElemStyleBit(Basic(), gsb_DeleteInGroup); }
bool TSClass_GraphicElementar::CanMoveH() const { return ElemStyleBit(Basic(), gsb_MoveH); }
bool TSClass_GraphicElementar::CanMoveV() const { return ElemStyleBit(Basic(), gsb_MoveV); }
bool TSClass_GraphicElementar::CanScaleH() const { return ElemStyleBit(Basic(), gsb_ScaleH); }
bool TSClass_GraphicElementar::CanScaleV() const { return ElemStyleBit(Basic(), gsb_ScaleV); }
bool TSClass_GraphicElementar::IsFixed() const { return ElemStyleBit(Basic(), gsb_Fixed); }
// The one bit that forbids instead of granting. The test is negated, so an element without a block
// can be selected.
bool TSClass_GraphicElementar::CanSelect() const { return !ElemStyleBit(Basic(), gsb_NotSelectable); }

// ----------------------------------------------------------------------------- extent

String TSClass_GraphicElementar::ElementNameOr(uint16_t unnamedMessage) const {
  const TSClass_GraphicBasic* b = Basic();
  const String name = b ? b->ElementName() : String();
  return name.empty() ? GetMessage(unnamedMessage) : name;
}

void TSClass_GraphicElementar::SetExtention() {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  // The far edges go through AddSaturated because a plain int32 sum that overflows would be
  // undefined behaviour. ExtR is a cached copy: selection, snapping and drag limits read it, so it
  // must be renewed after the block changes.
  ExtR = TRect{b->XPos(), b->YPos(), AddSaturated(b->XPos(), b->XWide()), AddSaturated(b->YPos(), b->YWide())};
  CalculateScreenRefreshRectangle();
}

TRect TSClass_GraphicElementar::CalculateScreenRefreshRectangle() {
  // The base repaints exactly its extent. ExtR must therefore be current before this call.
  ScreenRefreshRectangle = ExtR;
  return ScreenRefreshRectangle;
}

TRect TSClass_GraphicElementar::UnionScreenRefreshRectanglePropertyChange() {
  // The copy must be taken before the recalculation, which overwrites the member. The union covers
  // both the place to erase and the place to draw.
  const TRect old = ScreenRefreshRectangle;
  return ElemRectUnion(old, CalculateScreenRefreshRectangle());
}

void TSClass_GraphicElementar::CalcWorldCoord() {
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  if (const IGraphicElementPage* page = GetGraphicPage()) {
    // Positions go through the page's conversion, which knows its origin, while sizes are
    // multiplied by the scale: a width of 200 at scale 0.5 becomes 100.
    b->SetRXPos(page->GetWX(b->XPos()));
    b->SetRYPos(page->GetWY(b->YPos()));
    b->SetRXWide(b->XWide() * page->ScaleX());
    b->SetRYWide(b->YWide() * page->ScaleY());
  } else {
    // Without a page there is no projection, and zeros replace values left from an earlier page.
    b->SetRXPos(0);
    b->SetRYPos(0);
    b->SetRXWide(0);
    b->SetRYWide(0);
  }
}

TRect TSClass_GraphicElementar::GetScreenRect(const TWO_System& World) const {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return TRect{};
  // Both edges are converted as page coordinates instead of converting the width, so elements that
  // share an edge on the page also share it on the screen.
  return TRect{World.ConWX(b->XPos()), World.ConWY(b->YPos()), World.ConWX(b->XPos() + b->XWide()),
               World.ConWY(b->YPos() + b->YWide())};
}

void TSClass_GraphicElementar::GetElementOutRect(const TWO_System& World, int32_t OffsetX, int32_t OffsetY,
                                                 TRect& ElementRect, TRect& OutRect) const {
  ElementRect = World.ConWRect(ScreenRefreshRectangle);
  // The offset is in page units and is added before the conversion to screen units.
  OutRect = World.ConWRect(ElemRectOffset(ScreenRefreshRectangle, OffsetX, OffsetY));
}

// ----------------------------------------------------------------------------- selection

gfx::TColor TSClass_GraphicElementar::GetSelectionColor() const {
  gfx::TColor c = FSelectionColor;
  // Fixed elements swap just these two standard colours for their fixed counterpart. A colour set
  // to something else is shown unchanged.
  if (c == SelectionColorDefault && IsFixed()) c = SelectionColorFixed;
  if (c == SelectionColorAlternate && IsFixed()) c = SelectionColorAlternateFixed;
  return c;
}

bool TSClass_GraphicElementar::IsSelected(uint8_t ActLayer, bool UseAllLayer) const {
  const TSClass_GraphicBasic* b = Basic();
  // With UseAllLayer the layer is ignored, but the Selected flag is still required.
  return b && (UseAllLayer || b->Layer() == ActLayer) && b->Selected();
}

bool TSClass_GraphicElementar::ElementInWorkLayer() const {
  const IGraphicElementDocument* d = GetParentGraphic();
  if (!d) return false;
  const uint8_t layer = Layer();
  // The active layer qualifies without a visibility test; other layers need UseAllLayers and must
  // be visible.
  const bool inWork = layer == d->ActLayer() || (d->UseAllLayers() && ElementInVisibleLayer());
  // Elements of these three special layers are excluded even when their layer is the active one.
  return inWork && !ElementInSectionObjectLayer() && !ElementInSitePlanLayer() && !ElementInEmbeddedLayoutLayer();
}

bool TSClass_GraphicElementar::IsSelectableOnPoint(TPoint MousePos, int32_t SelWide) {
  // Layer and style are checked before the geometry, so a shape with its own hit test need not
  // repeat them.
  return ElementInWorkLayer() && CanSelect() && CheckSelectableOnPoint(MousePos, SelWide);
}

bool TSClass_GraphicElementar::CheckSelectableOnPoint(TPoint MousePos, int32_t SelWide) {
  (void)SelWide;
  // Left and top edges belong to the element, right and bottom do not. Of two elements that touch,
  // the shared edge hits one, and an extent without area cannot be hit.
  return MousePos.X >= ExtR.Left && MousePos.X < ExtR.Right && MousePos.Y >= ExtR.Top && MousePos.Y < ExtR.Bottom;
}

int32_t TSClass_GraphicElementar::CountSelected(uint8_t ActLayer, bool UseAllLayer,
                                                std::vector<TSClass_GraphicElementar*>& AHolder) {
  if (!IsSelected(ActLayer, UseAllLayer)) return 0;
  // Holds a plain pointer to this element; the list must not be used after the element is freed.
  AHolder.push_back(this);
  return 1;
}

void TSClass_GraphicElementar::SelectionOutline(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                                int32_t SelRWide, TPoint PositionPoint,
                                                const std::vector<TPoint>& AnchorPoints) {
  TSelectionRectangleCorners corners = kAllSelectionCorners;
  auto drop = [&](TPoint p) {
    // An X of -1 marks a point that is not set, as InternalSelectionDraw passes it. Otherwise a
    // handle is left out where the point lies exactly on a corner: with an extent of 10,10 to
    // 50,40 the point 50,10 drops the top right one.
    if (p.X == -1) return;
    if (p.X == ExtR.Left && p.Y == ExtR.Top) corners &= uint8_t(~SelectionCorner(src_TopLeft));
    if (p.X == ExtR.Right && p.Y == ExtR.Top) corners &= uint8_t(~SelectionCorner(src_TopRight));
    if (p.X == ExtR.Left && p.Y == ExtR.Bottom) corners &= uint8_t(~SelectionCorner(src_BottomLeft));
    if (p.X == ExtR.Right && p.Y == ExtR.Bottom) corners &= uint8_t(~SelectionCorner(src_BottomRight));
  };
  drop(PositionPoint);
  for (const TPoint& p : AnchorPoints) drop(p);
  World.DrawSelectionPoints(DrawDC, ExtR, SelRWide, corners);
}

void TSClass_GraphicElementar::InternalSelectionDraw(gfx::DeviceContext* DrawDC, const TWO_System* World,
                                                     int32_t SelRWide) {
  // Lets SetSelection change the flag without a device context; then nothing is drawn.
  if (!DrawDC || !World) return;
  const gfx::TColor c = GetSelectionColor();
  // NotXor drawing undoes itself: a second outline with the same colour and place removes the
  // first. SetSelection relies on this to show and hide the handles with one routine.
  gfx::Rop2Selection rop(*DrawDC, gfx::Rop2::NotXorPen);
  gfx::BrushSelection brush(*DrawDC, gfx::CreateSolidBrush(c));
  gfx::PenSelection pen(*DrawDC, gfx::CreatePen(gfx::PenStyle::Solid, 0, c));
  SelectionOutline(*DrawDC, *World, SelRWide, TPoint{-1, -1}, {});
}

void TSClass_GraphicElementar::DrawSelection(gfx::DeviceContext* DrawDC, const TWO_System* World, uint8_t ActLayer,
                                             bool UseAllLayer) {
  if (IsSelected(ActLayer, UseAllLayer)) InternalSelectionDraw(DrawDC, World, SelectionHandleSize);
}

void TSClass_GraphicElementar::SetSelection(gfx::DeviceContext* DrawDC, const TWO_System* World, uint8_t ActLayer,
                                            bool UseAllLayer, bool SetIt) {
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  if (!UseAllLayer && b->Layer() != ActLayer) return;
  // The special layers refuse a change in both directions, even with UseAllLayer.
  if (ElementInSectionObjectLayer() || ElementInSitePlanLayer() || ElementInEmbeddedLayoutLayer()) return;
  // Must come before the drawing: an outline drawn for an unchanged flag would invert the handles
  // and leave the screen at odds with the state.
  if (b->Selected() == SetIt) return;
  InternalSelectionDraw(DrawDC, World, SelectionHandleSize);
  b->SetSelected(SetIt);
}

void TSClass_GraphicElementar::SetSelectionFlag(bool SetIt) {
  // Sets the flag with no layer test and no drawing, so handles already on the screen stay as they
  // are.
  if (TSClass_GraphicBasic* b = Basic()) b->SetSelected(SetIt);
}

bool TSClass_GraphicElementar::CheckCopyToClipBoard(bool CopyAll) const {
  // Copying everything goes by visibility and ignores the selection. Otherwise the flag alone
  // counts, whatever the layer.
  if (CopyAll) return ElementInVisibleLayer();
  const TSClass_GraphicBasic* b = Basic();
  return b && b->Selected();
}

void TSClass_GraphicElementar::DoCopyToClipBoard(bool CopyAll, TS_Stavix& GObjects) {
  if (CheckCopyToClipBoard(CopyAll)) GObjects.AddClassCopyToCollection(*this);
}

// ----------------------------------------------------------------------------- drag feedback

void TSClass_GraphicElementar::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World,
                                        uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  (void)FaxMode;
  const int32_t L = ExtR.Left, T = ExtR.Top, R = ExtR.Right, B = ExtR.Bottom;
  // Corner 0 shifts the whole frame; 1 to 4 are top left, top right, bottom left and bottom right.
  // The opposite corner stays in place, so corner 2 changes just the top and right edges.
  switch (ActCorner) {
    case 0: World.Rectangle(FaksDC, L + ByX, T + ByY, R + ByX, B + ByY); break;
    case 1: World.Rectangle(FaksDC, L + ByX, T + ByY, R, B); break;
    case 2: World.Rectangle(FaksDC, L, T + ByY, R + ByX, B); break;
    case 3: World.Rectangle(FaksDC, L + ByX, T, R, B + ByY); break;
    case 4: World.Rectangle(FaksDC, L, T, R + ByX, B + ByY); break;
    default: break;
  }
}

void TSClass_GraphicElementar::DrawPositionFaks(gfx::DeviceContext& FaksDC, const TWO_System& World) {
  IGraphicElementPage* page = GetGraphicPage();
  if (!page) return;
  const TSL_ObjPKoord& p = page->ObjPosPoint();
  // Status 1 draws both frames, 2 just the old one and 0 just the new one. The fields ending in X2
  // and Y2 hold sizes, hence the sums.
  if (p.ChangeStatus == 1 || p.ChangeStatus == 2)
    World.Rectangle(FaksDC, p.OldNewPointX1, p.OldNewPointY1, p.OldNewPointX1 + p.OldNewPointX2,
                       p.OldNewPointY1 + p.OldNewPointY2);
  if (p.ChangeStatus == 0 || p.ChangeStatus == 1)
    World.Rectangle(FaksDC, p.NewPointX1, p.NewPointY1, p.NewPointX1 + p.NewPointX2,
                       p.NewPointY1 + p.NewPointY2);
}

void TSClass_GraphicElementar::DrawErrorFaks(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                             gfx::TColor ErrorCol) {
  gfx::PenSelection pen(DrawDC, gfx::CreatePen(gfx::PenStyle::Dot, 1, ErrorCol));
  gfx::BrushSelection brush(DrawDC, gfx::StockHollowBrush());
  // With corner 0 and no offsets DrawFaks draws the unmoved shape, so an element that overrides it
  // gets an error frame of its own form.
  DrawFaks(DrawDC, fm_draw, World, 0, 0, 0);
}

// ----------------------------------------------------------------------------- limiting drags

void TSClass_GraphicElementar::BasicByXByY(uint8_t ActCorner, int32_t& ByX, int32_t& ByY) const {
  // Fixed overrules the single permissions, which need not be looked at afterwards.
  if (IsFixed()) {
    ByX = ByY = 0;
    return;
  }
  if (!CanMoveH()) ByX = 0;
  if (!CanMoveV()) ByY = 0;
  // A corner drag needs the move bit and the scale bit of an axis: with MoveH cleared, ByX is
  // already 0 here even if ScaleH is set.
  if (ActCorner != 0) {
    if (!CanScaleH()) ByX = 0;
    if (!CanScaleV()) ByY = 0;
  }
}

namespace {

// The prospective size of a corner drag: the offsets taken `times` over.
void ElemCornerSize(uint8_t corner, int32_t xw, int32_t yw, int32_t byX, int32_t byY, int32_t times, int32_t& w,
                    int32_t& h) {
  // At a left or top corner a positive offset shrinks the element. Width 100 and byX 10 give 90 at
  // corner 1 and 110 at corner 4; with times 2, used for shapes that grow about their centre, 80
  // and 120.
  const bool left = corner == 1 || corner == 3;
  const bool top = corner == 1 || corner == 2;
  w = left ? xw - times * byX : xw + times * byX;
  h = top ? yw - times * byY : yw + times * byY;
}

// The offsets of a corner drag that give a square of side a.
void ElemSquareOffsets(uint8_t corner, int32_t xw, int32_t yw, int32_t a, int32_t& byX, int32_t& byY) {
  const bool left = corner == 1 || corner == 3;
  const bool top = corner == 1 || corner == 2;
  // The reverse of ElemCornerSize for times 1: width 100 and side 80 give byX 20 at a left corner
  // and -20 at a right one.
  byX = left ? xw - a : a - xw;
  byY = top ? yw - a : a - yw;
}

}  // namespace

void TSClass_GraphicElementar::ShiftKorr(uint8_t ActCorner, bool DrawNewPoly, int32_t& ByX, int32_t& ByY) {
  (void)DrawNewPoly;
  const TSClass_GraphicBasic* b = Basic();
  if (!b || ActCorner < 1 || ActCorner > 4) return;
  int32_t w = 0, h = 0;
  ElemCornerSize(ActCorner, b->XWide(), b->YWide(), ByX, ByY, 1, w, h);
  // The smaller side wins. A 100 by 60 element dragged at corner 4 by 20,10 would become 120 by
  // 70, so the side is 70 and the offsets become -30 and 10.
  ElemSquareOffsets(ActCorner, b->XWide(), b->YWide(), std::min(w, h), ByX, ByY);
}

void TSClass_GraphicElementar::CheckByXByY(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2,
                                           int32_t& ByX, int32_t& ByY) {
  CheckByXByYRectangle(ActCorner, DrawNewPoly, ShiftPressed, World2, ByX, ByY);
}

void TSClass_GraphicElementar::CheckByXByYRectangle(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed,
                                                    int32_t World2, int32_t& ByX, int32_t& ByY) {
  (void)World2;
  // The order matters: permissions first, then the square, then the group's borders, and the
  // minimum size last, so that it prevails over the earlier limits.
  BasicByXByY(ActCorner, ByX, ByY);
  if (ByX == 0 && ByY == 0) return;
  if (ShiftPressed) ShiftKorr(ActCorner, DrawNewPoly, ByX, ByY);
  if (const IGraphicElementGroup* g = GetGroup()) {
    const TRect G = g->GroupExtent();
    // Picks the vertical edge that moves. For corners 2 and 4 that is the right one, for corners 1
    // and 3 the left, and both tests then use this same edge; for corner 0 each edge is tested
    // against its own border. An edge at 190 dragged by 20 in a group ending at 200 gives ByX 10.
    const int32_t leftEdge = (ActCorner == 2 || ActCorner == 4) ? ExtR.Right : ExtR.Left;
    if (leftEdge + ByX < G.Left) ByX = G.Left - leftEdge;
    const int32_t rightEdge = (ActCorner == 1 || ActCorner == 3) ? ExtR.Left : ExtR.Right;
    if (rightEdge + ByX > G.Right) ByX = G.Right - rightEdge;
    const int32_t topEdge = (ActCorner == 3 || ActCorner == 4) ? ExtR.Bottom : ExtR.Top;
    if (topEdge + ByY < G.Top) ByY = G.Top - topEdge;
    const int32_t bottomEdge = (ActCorner == 1 || ActCorner == 2) ? ExtR.Top : ExtR.Bottom;
    if (bottomEdge + ByY > G.Bottom) ByY = G.Bottom - bottomEdge;
  }
  const TSClass_GraphicBasic* b = Basic();
  // The minimum limits are skipped while MinXWide holds its default of -1.
  if (!b || b->MinXWide() == -1) return;
  const int32_t xw = b->XWide(), yw = b->YWide(), minX = b->MinXWide(), minY = b->MinYWide();
  // Width 50 with minimum 20 and ByX -40 would leave 10, so ByX becomes -30. At a left corner the
  // signs turn round and the limit is 30. Corner 0 matches none of the four tests.
  if ((ActCorner == 2 || ActCorner == 4) && xw + ByX < minX) ByX = minX - xw;
  if ((ActCorner == 1 || ActCorner == 3) && xw - ByX < minX) ByX = xw - minX;
  if ((ActCorner == 3 || ActCorner == 4) && yw + ByY < minY) ByY = minY - yw;
  if ((ActCorner == 1 || ActCorner == 2) && yw - ByY < minY) ByY = yw - minY;
}

void TSClass_GraphicElementar::CheckByXByYEllipse(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed,
                                                  int32_t World2, int32_t& ByX, int32_t& ByY) {
  (void)DrawNewPoly;
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  // For an ellipse the position is the centre. A move returns offsets in ByX and ByY, but a corner
  // drag returns the new width and height, which CornerMoveEllipse and SetPosPointEllipse expect.
  BasicByXByY(ActCorner, ByX, ByY);
  if (ByX == 0 && ByY == 0) return;
  const bool corner = ActCorner >= 1 && ActCorner <= 4;
  const int32_t xw = b->XWide(), yw = b->YWide();
  if (ShiftPressed && corner) {
    int32_t w = 0, h = 0;
    ElemCornerSize(ActCorner, xw, yw, ByX, ByY, 2, w, h);
    ElemSquareOffsets(ActCorner, xw, yw, std::min(w, h), ByX, ByY);
    // Halved because the size below is computed with doubled offsets. A 100 by 60 ellipse at
    // corner 4 with 20,20 aims at 140 by 100, so the side is 100, the offsets 0 and 40, and after
    // halving 0 and 20; doubled again they give 100 by 100.
    ByX /= 2;
    ByY /= 2;
  }
  // A plain move is limited by the extent and returns here, with ByX and ByY still offsets.
  if (ActCorner == 0) {
    if (const IGraphicElementGroup* g = GetGroup()) {
      const TRect G = g->GroupExtent();
      if (ExtR.Left + ByX < G.Left) ByX = G.Left - ExtR.Left;
      if (ExtR.Right + ByX > G.Right) ByX = G.Right - ExtR.Right;
      if (ExtR.Top + ByY < G.Top) ByY = G.Top - ExtR.Top;
      if (ExtR.Bottom + ByY > G.Bottom) ByY = G.Bottom - ExtR.Bottom;
    }
    return;
  }
  if (!corner) return;
  int32_t w = 0, h = 0;
  ElemCornerSize(ActCorner, xw, yw, ByX, ByY, 2, w, h);
  if (const IGraphicElementGroup* g = GetGroup()) {
    const TRect G = g->GroupExtent();
    const int32_t x = b->XPos(), y = b->YPos();
    // The width is cut to twice the distance from centre to border, since the shape grows both
    // ways: centre 30, border 0 and width 100 give 60.
    if (x - w / 2 < G.Left) w = 2 * (x - G.Left);
    if (x + w / 2 > G.Right) w = 2 * (G.Right - x);
    if (y - h / 2 < G.Top) h = 2 * (y - G.Top);
    if (y + h / 2 > G.Bottom) h = 2 * (G.Bottom - y);
    // Applied after the borders, so World2 wins where the group leaves less room. It also lifts a
    // negative size from a corner pulled across the centre.
    w = std::max(w, World2);
    h = std::max(h, World2);
  } else {
    if (b->MinXWide() != -1 && w < b->MinXWide()) w = b->MinXWide();
    if (b->MinYWide() != -1 && h < b->MinYWide()) h = b->MinYWide();
    auto atLeastWorld2 = [World2](int32_t v) {
      // Keeps the sign of a size pulled through the centre and raises just its amount: -5 with
      // World2 10 becomes -10. CornerMoveEllipse takes the absolute value.
      if (std::abs(v) >= World2) return v;
      return v < 0 ? -World2 : World2;
    };
    w = atLeastWorld2(w);
    h = atLeastWorld2(h);
  }
  // From here the two parameters carry sizes, no longer offsets.
  ByX = w;
  ByY = h;
}

// ----------------------------------------------------------------------------- applying drags

void TSClass_GraphicElementar::MoveBy(int32_t ByX, int32_t ByY) {
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  // Reports the old area while ScreenRefreshRectangle still describes it; SetExtention below
  // overwrites it.
  AddRectToUpdOld(ScreenRefreshRectangle);
  // Read once, so that the vertical step and the notice to the group follow the same answer even
  // if the flag changes in between.
  const bool wasVert = WasVertMoved;
  b->SetXPos(b->XPos() + ByX);
  // With the flag set, just the horizontal part is applied and the group is not notified.
  if (!wasVert) b->SetYPos(b->YPos() + ByY);
  SetExtention();
  CalcWorldCoord();
  if (!wasVert) {
    IGraphicElementGroup* g = GetGroup();
    // A group in the middle of its own update is not called again, which would lead back into the
    // same update.
    if (g && !g->InParentUpdate()) g->ParentUpdate(*this, SLPU_Move);
  }
  // Comes after the group's update, so the area reported includes a place the group may have given
  // the element.
  AddRectToUpdNew(ScreenRefreshRectangle);
}

void TSClass_GraphicElementar::IntDoCornerMove(uint8_t ActCorner, int32_t ByX, int32_t ByY, int32_t World2) {
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  int32_t x = b->XPos(), y = b->YPos(), w = b->XWide(), h = b->YWide();
  // At each corner position and size change so that the opposite corner stays where it is. Corner
  // 0 and unknown values leave the rectangle alone.
  switch (ActCorner) {
    case 1: x += ByX; y += ByY; w -= ByX; h -= ByY; break;
    case 2: y += ByY; w += ByX; h -= ByY; break;
    case 3: x += ByX; w -= ByX; h += ByY; break;
    case 4: w += ByX; h += ByY; break;
    default: break;
  }
  // A side pulled past its opposite one is turned over: x 10 and width 50 at corner 4 with ByX -80
  // give -30, which becomes width 30 at x -20, ending at the old left edge.
  if (w < 0) {
    w = -w;
    x -= w;
  }
  if (h < 0) {
    h = -h;
    y -= h;
  }
  // Raises a size that is too small, zero included, after the turnover. Position stays, so the
  // right or bottom edge moves outward.
  w = std::max(w, World2);
  h = std::max(h, World2);
  b->SetElementRectangle(TElementRectangle{x, y, w, h});
}

void TSClass_GraphicElementar::CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed,
                                          int32_t ByX, int32_t ByY, int32_t World2) {
  CornerMoveRectangle(CalcDC, ActCorner, CtrlPressed, ByX, ByY, World2);
}

void TSClass_GraphicElementar::CornerMoveRectangle(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed,
                                                   int32_t ByX, int32_t ByY, int32_t World2) {
  (void)CtrlPressed;
  // Changes the placement block but not ScreenRefreshRectangle, which is why the old area can
  // still be reported after it. CalcDraw has to stay behind that report.
  IntDoCornerMove(ActCorner, ByX, ByY, World2);
  AddRectToUpdOld(ScreenRefreshRectangle);
  CalcDraw(CalcDC);
  CalcWorldCoord();
}

void TSClass_GraphicElementar::CornerMoveEllipse(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed,
                                                 int32_t ByX, int32_t ByY, int32_t World2) {
  (void)ActCorner;
  (void)CtrlPressed;
  (void)World2;
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  AddRectToUpdOld(ScreenRefreshRectangle);
  // ByX and ByY are the new sizes from CheckByXByYEllipse; a negative one means the corner crossed
  // the centre, so the sign is dropped.
  b->SetXWide(std::abs(ByX));
  b->SetYWide(std::abs(ByY));
  if (const IGraphicElementPage* page = GetGraphicPage()) {
    // The centre has not moved, so RXPos and RYPos remain valid and just the world sizes are
    // renewed. Without a page they keep their values.
    b->SetRXWide(b->XWide() * page->ScaleX());
    b->SetRYWide(b->YWide() * page->ScaleY());
  }
  CalcDraw(CalcDC);
}

void TSClass_GraphicElementar::SetPosPoint(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  SetPosPointRectangle(AMode, ActCorner, ByX, ByY);
}

namespace {

// The common part of both position records: type, fixed flag and the
// current values of the placement block.
void ElemFillPosRecord(TSL_ObjPKoord& p, const TSClass_GraphicBasic& b, bool fixed) {
  p.ObjFixed = fixed ? 1 : 0;
  p.ObjPointType = PPT_Rect;
  p.ObjPointX1 = b.XPos();
  p.ObjPointY1 = b.YPos();
  // The second pair holds width and height, not the opposite corner; DrawPositionFaks and the
  // offsets in SetPosPointRectangle follow the same pattern.
  p.ObjPointX2 = b.XWide();
  p.ObjPointY2 = b.YWide();
  p.ObjPointWX1 = b.RXPos();
  p.ObjPointWY1 = b.RYPos();
  p.ObjPointWX2 = b.RXWide();
  p.ObjPointWY2 = b.RYWide();
}

void ElemPosRecordWorld(TSL_ObjPKoord& p, const IGraphicElementPage& page) {
  // Recomputed from the record's own page values, because the placement block still describes the
  // element before the drag.
  p.ObjPointWX1 = page.GetWX(p.ObjPointX1);
  p.ObjPointWY1 = page.GetWY(p.ObjPointY1);
  p.ObjPointWX2 = p.ObjPointX2 * page.ScaleX();
  p.ObjPointWY2 = p.ObjPointY2 * page.ScaleY();
}

}  // namespace

void TSClass_GraphicElementar::SetPosPointRectangle(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  IGraphicElementPage* page = GetGraphicPage();
  const TSClass_GraphicBasic* b = Basic();
  if (!page || !b) return;
  TSL_ObjPKoord& p = page->ObjPosPoint();
  ElemFillPosRecord(p, *b, IsFixed());
  // Other modes show the stored values as they are. Mode 2 adds the drag to the record and leaves
  // the element unchanged, so the position can be shown during the drag.
  if (AMode != 2) return;
  switch (ActCorner) {
    case 0: p.ObjPointX1 += ByX; p.ObjPointY1 += ByY; break;
    case 1: p.ObjPointX1 += ByX; p.ObjPointY1 += ByY; p.ObjPointX2 -= ByX; p.ObjPointY2 -= ByY; break;
    case 2: p.ObjPointY1 += ByY; p.ObjPointX2 += ByX; p.ObjPointY2 -= ByY; break;
    case 3: p.ObjPointX1 += ByX; p.ObjPointX2 -= ByX; p.ObjPointY2 += ByY; break;
    case 4: p.ObjPointX2 += ByX; p.ObjPointY2 += ByY; break;
    default: break;
  }
  ElemPosRecordWorld(p, *page);
}

void TSClass_GraphicElementar::SetPosPointEllipse(uint8_t AMode, uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  IGraphicElementPage* page = GetGraphicPage();
  const TSClass_GraphicBasic* b = Basic();
  if (!page || !b) return;
  TSL_ObjPKoord& p = page->ObjPosPoint();
  ElemFillPosRecord(p, *b, IsFixed());
  if (AMode != 2) return;
  if (ActCorner == 0) {
    p.ObjPointX1 += ByX;
    p.ObjPointY1 += ByY;
  } else if (ActCorner <= 4) {
    // Assigned, not added: a corner drag of an ellipse delivers the new size. The centre in X1 and
    // Y1 stays.
    p.ObjPointX2 = ByX;
    p.ObjPointY2 = ByY;
  }
  ElemPosRecordWorld(p, *page);
}

// ----------------------------------------------------------------------------- page size, group size, snapping

bool TSClass_GraphicElementar::PageSizeCanChange(int32_t OldPageX, int32_t OldPageY, int32_t NewPageX,
                                                 int32_t NewPageY) {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return true;
  if (ElementInSectionObjectLayer() || ElementInSitePlanLayer()) return true;
  if (OldPageX == NewPageX && OldPageY == NewPageY) return true;
  // Proportional placement is accepted without a look at the result.
  if (b->AnchorDynamic()) return true;
  const int32_t dx = NewPageX - OldPageX, dy = NewPageY - OldPageY;
  const int32_t x = b->XPos(), y = b->YPos(), w = b->XWide(), h = b->YWide();
  // Stretched between both sides, the element must keep a width above 0: width 50 and a page 60
  // narrower answer false.
  if (b->AnchorLeft() && b->AnchorRight()) {
    if (w + dx <= 0) return false;
  } else if (b->AnchorLeft()) {
    // Held at the left it does not move, so it has to fit: x 100 and width 50 refuse a page of
    // 140.
    if (x + w > NewPageX) return false;
  } else if (b->AnchorRight()) {
    // Depending on the origin the element shifts by the full change or by half of it, so both
    // results must stay above 0. At x -30 a change of 40 passes the first test with 10 but fails
    // the second with -10.
    if (x + dx <= 0 || x + dx / 2 <= 0) return false;
  }
  if (b->AnchorTop() && b->AnchorBottom()) return h + dy > 0;
  if (b->AnchorTop()) return y + h <= NewPageY;
  if (b->AnchorBottom()) return y + dy > 0 && y + dy / 2 > 0;
  // Reached with no vertical anchor; the horizontal tests above have passed by then.
  return true;
}

namespace {

// One axis of a proportional page-size change.
void ElemDynamicAxis(bool nearAnchor, bool farAnchor, double f, int32_t d, int32_t& pos, int32_t& wide) {
  // Near and far anchor scale both values: with factor 1.5, position 20 and width 40 become 30 and
  // 60. The near anchor alone scales the position and keeps the size.
  if (nearAnchor) {
    const int32_t oldPos = pos;
    pos = RoundHalfEven(f * oldPos);
    if (farAnchor) wide = RoundHalfEven(f * wide);
  } else if (farAnchor) {
    // Scales the far edge and keeps the size: position 80, width 20 and factor 1.5 give 150 - 20 =
    // 130. The sum is formed in double, so it cannot overflow int32.
    pos = RoundHalfEven(f * (double(pos) + wide)) - wide;
  } else {
    pos += d / 2;
  }
}

}  // namespace

void TSClass_GraphicElementar::PageSizeChanged(int32_t OldPageX, int32_t OldPageY, int32_t NewPageX,
                                               int32_t NewPageY) {
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  // An unchanged page leaves the block untouched, which avoids a needless rounding step.
  if (OldPageX == NewPageX && OldPageY == NewPageY) return;
  const int32_t dx = NewPageX - OldPageX, dy = NewPageY - OldPageY;
  if (b->AnchorDynamic()) {
    // A page side of 0 gives no proportion: that axis keeps its place.
    const double fx = OldPageX != 0 ? double(NewPageX) / OldPageX : 1.0;
    const double fy = OldPageY != 0 ? double(NewPageY) / OldPageY : 1.0;
    int32_t x = b->XPos(), w = b->XWide(), y = b->YPos(), h = b->YWide();
    ElemDynamicAxis(b->AnchorLeft(), b->AnchorRight(), fx, dx, x, w);
    ElemDynamicAxis(b->AnchorTop(), b->AnchorBottom(), fy, dy, y, h);
    b->SetElementRectangle(TElementRectangle{x, y, w, h});
  } else {
    // Without dynamic anchoring the block applies its own anchor and origin rules to the absolute
    // change.
    b->CalculatePositionWithOrigin(dx, dy);
  }
  SetExtention();
  CalcWorldCoord();
}

void TSClass_GraphicElementar::ScaleToNewGroupSize(const TRect& ANewRect) { ScaleToNewGroupSizeRectangle(ANewRect); }

namespace {

// The factors of a group resize; an empty group extent keeps the axis.
void ElemGroupFactors(const TRect& G, const TRect& N, double& gx, double& gy) {
  const int32_t gw = G.Right - G.Left, gh = G.Bottom - G.Top;
  gx = gw != 0 ? double(N.Right - N.Left) / gw : 1.0;
  gy = gh != 0 ? double(N.Bottom - N.Top) / gh : 1.0;
}

}  // namespace

void TSClass_GraphicElementar::ScaleToNewGroupSizeRectangle(const TRect& ANewRect) {
  const IGraphicElementGroup* g = GetGroup();
  TSClass_GraphicBasic* b = Basic();
  if (!g || !b) return;
  // Must still be the group's old extent. If the group had already taken the new one, the factors
  // would be 1 and nothing would scale.
  const TRect G = g->GroupExtent();
  const TRect& N = ANewRect;
  double gx = 1, gy = 1;
  ElemGroupFactors(G, N, gx, gy);
  // The distance from the group's edge is scaled, not the page coordinate: a group from 100 to 200
  // resized to 100 to 300 moves x 110 to 120.
  int32_t x = N.Left + RoundHalfEven((b->XPos() - G.Left) * gx);
  int32_t y = N.Top + RoundHalfEven((b->YPos() - G.Top) * gy);
  int32_t w = RoundHalfEven(gx * b->XWide());
  int32_t h = RoundHalfEven(gy * b->YWide());
  // The minimum is applied first and the scale permission after it, so an element that may not
  // scale is not enlarged to reach its minimum. The permission blocks growth alone; shrinking
  // still takes effect.
  if (b->MinXWide() != -1 && w < b->MinXWide()) w = b->MinXWide();
  if (b->MinYWide() != -1 && h < b->MinYWide()) h = b->MinYWide();
  if (!CanScaleH() && w > b->XWide()) w = b->XWide();
  if (!CanScaleV() && h > b->YWide()) h = b->YWide();
  // Done once the size is final. With a right edge of 200, x 180 and width 40 the element is
  // shifted back to 160.
  if (x + w > N.Right) x = N.Right - w;
  if (y + h > N.Bottom) y = N.Bottom - h;
  b->SetElementRectangle(TElementRectangle{x, y, w, h});
  SetExtention();
  CalcWorldCoord();
}

void TSClass_GraphicElementar::ScaleToNewGroupSizeEllipse(const TRect& ANewRect) {
  const IGraphicElementGroup* g = GetGroup();
  TSClass_GraphicBasic* b = Basic();
  if (!g || !b) return;
  const TRect G = g->GroupExtent();
  const TRect& N = ANewRect;
  double gx = 1, gy = 1;
  ElemGroupFactors(G, N, gx, gy);
  // The centre is scaled like a position. Minimum sizes, scale permissions and the fit at the far
  // edges are not applied here.
  b->SetElementRectangle(TElementRectangle{N.Left + RoundHalfEven((b->XPos() - G.Left) * gx),
                                           N.Top + RoundHalfEven((b->YPos() - G.Top) * gy),
                                           RoundHalfEven(gx * b->XWide()), RoundHalfEven(gy * b->YWide())});
  SetExtention();
  CalcWorldCoord();
}

bool TSClass_GraphicElementar::SnapPoint(const IGraphicElementPage* ThePage, TPoint MousePnt, TPoint& SPoint) {
  (void)ThePage;
  const TPoint corners[4] = {{ExtR.Left, ExtR.Top}, {ExtR.Right, ExtR.Top}, {ExtR.Left, ExtR.Bottom},
                             {ExtR.Right, ExtR.Bottom}};
  for (const TPoint& c : corners) {
    // Widened to 64 bits, as the difference of two int32 values can overflow. A distance of
    // exactly SnapDistance still snaps.
    if (std::abs(int64_t(MousePnt.X) - c.X) <= SnapDistance && std::abs(int64_t(MousePnt.Y) - c.Y) <= SnapDistance) {
      // The first corner in range wins, top before bottom and left before right, even if a later
      // one is nearer. Without a hit SPoint keeps its value.
      SPoint = c;
      return true;
    }
  }
  return false;
}

// ----------------------------------------------------------------------------- layers

namespace {
// Without a document or layer list the result is null, and the layer tests below answer false:
// such an element is neither visible nor in a special layer.
const TSClass_Layers* ElemLayers(const IGraphicElementDocument* d) { return d ? d->GraphicLayerList() : nullptr; }
}  // namespace

bool TSClass_GraphicElementar::ElementInVisibleLayer() const {
  const TSClass_Layers* layers = ElemLayers(GetParentGraphic());
  return layers && layers->LayerVisTab[Layer()];
}

bool TSClass_GraphicElementar::ElementInSectionObjectLayer() const {
  const TSClass_Layers* layers = ElemLayers(GetParentGraphic());
  return layers && layers->IsSectionObjectLayer(Layer());
}

bool TSClass_GraphicElementar::ElementInSitePlanLayer() const {
  const TSClass_Layers* layers = ElemLayers(GetParentGraphic());
  return layers && layers->IsSitePlanLayer(Layer());
}

bool TSClass_GraphicElementar::ElementInEmbeddedLayoutLayer() const {
  const TSClass_Layers* layers = ElemLayers(GetParentGraphic());
  return layers && layers->IsEmbeddedLayoutLayer(Layer());
}

String TSClass_GraphicElementar::GetLayerName(int32_t& LayerNumber) const {
  // Filled even when no layer list exists and the name comes back empty. An element without a
  // block reports layer 0.
  LayerNumber = Layer();
  const TSClass_Layers* layers = ElemLayers(GetParentGraphic());
  return layers ? layers->NameByNumber(LayerNumber) : String();
}

// ----------------------------------------------------------------------------- fixed answers

void TSClass_GraphicElementar::ATTRIBUTES_Clear() {
  if (TSClass_GraphicElementAttributes* a = GetAttributes())
    if (TSClass_Record* r = a->AttributeRecord()) r->Clear();
}

void TSClass_GraphicElementar::GetRightInfo(const IGraphicElementPage* ThePage, TPoint MousePnt,
                                            TSL_RightInfo& RightInfo) {
  (void)ThePage;
  (void)MousePnt;
  // The base has nothing to offer at the point. All three fields are overwritten so that no answer
  // of another element remains in the caller's structure.
  RightInfo.RightIParam = -1;
  RightInfo.RightDParam.clear();
  RightInfo.RightRect = TRect{};
}

void TSClass_GraphicElementar::GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const {
  // Gives the same fixed answer whatever the state of the element, and clears both texts so that
  // those of an earlier query do not remain.
  ProblemInfo.TheProblem = 1180;
  ProblemInfo.TheLoesung = 0;
  ProblemInfo.TheProblemStr.clear();
  ProblemInfo.TheLoesungStr.clear();
}

}  // namespace stavix
