/*
 * Outputs a rectangle, filled and outlined, to a device or into an export group. The contour and
 * hatch methods read the extent ExtR, not the placement block, so the block has to be turned into
 * an extent before output. Borrowing elements go through the two Simple methods, which write the
 * caller's place, layer and look into this object and then run the base output. Those writes stay
 * in the object after the call.
 */
#include "graphics/TS_DrawRectangle.h"

#include <algorithm>
#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DrawRectangle, TSClass_GraphicElementar)

void AddDrawRectangleClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddSignOutLineClasses();
    AddImplementedClass(TSClass_DrawRectangle::StaticClassInfo());
  });
}

void TSClass_DrawRectangle::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1);
  InitStavixClass<TSClass_SignOutLine>(2);
}

void TSClass_DrawRectangle::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  Rounded = false;
}

void TSClass_DrawRectangle::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_Rectangle);
}

String TSClass_DrawRectangle::GetUserClassName() const {
  return ElementNameOr(1004);
}

String TSClass_DrawRectangle::GetObjName() const { return GetMessage(1004); }

TS_Stavix* TSClass_DrawRectangle::TreeViewUI_DefaultClass() const {
  const TSClass_SignOutLine* so = SignOutLine();
  const TSClass_GraphicSign* sign = so ? so->Sign() : nullptr;
  return sign ? sign->SignDefs() : nullptr;
}

TSClass_Line* TSClass_DrawRectangle::GetOutLine() const {
  const TSClass_SignOutLine* so = SignOutLine();
  return so ? so->OutLine() : nullptr;
}

void TSClass_DrawRectangle::DrawObjectContureToDevice(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                                      TSL_DrawFillOptions Options) {
  (void)Options;
  if (!Rounded) {
    World.Rectangle(DrawDC, ExtR);
    return;
  }
  // A quarter of the shorter side, so a rectangle of 400 by 100 gets min(400, 100) / 4 = 25 for
  // both corner values.
  const int32_t corner = std::min(ExtR.Right - ExtR.Left, ExtR.Bottom - ExtR.Top) / 4;
  World.RoundRectangle(DrawDC, ExtR.Left, ExtR.Top, ExtR.Right, ExtR.Bottom, corner, corner);
}

void TSClass_DrawRectangle::DrawObjectContureToIO(IGrfExpGroup* ParentClass, TSL_DrawFillOptions Options) {
  (void)Options;
  const TSClass_Line* line = GetOutLine();
  if (!ParentClass || !line) return;
  ParentClass->AddRectangle(*line, Layer(), ExtR.Left, ExtR.Top, ExtR.Right, ExtR.Bottom);
}

void TSClass_DrawRectangle::DrawObjectHatchToIO(IGrfExpGroup* ParentClass) {
  const TSClass_SignOutLine* so = SignOutLine();
  if (!ParentClass || !so || !so->Sign()) return;
  ParentClass->AddRectangleHatch(*so->Sign(), Layer(), ExtR.Left, ExtR.Top, ExtR.Right, ExtR.Bottom);
}

// Turns edges into position and size: {100, 50, 400, 150} becomes XPos 100, YPos 50, XWide 300,
// YWide 100. SetExtention has to come last, because the contour methods draw from ExtR.
void TSClass_DrawRectangle::PlaceOnBehalfOf(TS_Stavix* AParentStavix, uint8_t Layer, const TRect& ARect) {
  ParentStavix = AParentStavix;
  if (TSClass_GraphicBasic* b = Basic()) {
    b->SetXPos(ARect.Left);
    b->SetYPos(ARect.Top);
    b->SetXWide(ARect.Right - ARect.Left);
    b->SetYWide(ARect.Bottom - ARect.Top);
    b->SetLayer(Layer);
  }
  SetExtention();
}

void TSClass_DrawRectangle::SimpleRectangleOut(TS_Stavix* AParentStavix, uint8_t Layer, gfx::DeviceContext* DrawDC,
                                               IGrfExpGroup* ParentClass, const TWO_System& World,
                                               const TSClass_SignOutLine* ASignOutLine, TSL_DrawOptions& DrawOpt,
                                               const TRect& ARect, const TSL_RenderSettings& Render) {
  PlaceOnBehalfOf(AParentStavix, Layer, ARect);
  TSClass_SignOutLine* so = SignOutLine();
  // A caller may pass this rectangle's own pair, which must not be assigned to itself. With null
  // the pair stays as the previous call left it.
  if (ASignOutLine && so && ASignOutLine != so) so->AssignClass(ASignOutLine);
  // The qualified name calls the base output directly, so an override of DrawToDevice in a derived
  // class is not entered.
  TSClass_GraphicElementar::DrawToDevice(DrawDC, ParentClass, World, DrawOpt, Render);
}

void TSClass_DrawRectangle::SimpleBackGroundOut(TS_Stavix* AParentStavix, uint8_t Layer, gfx::DeviceContext* DrawDC,
                                                IGrfExpGroup* ParentClass, const TWO_System& World,
                                                const TSClass_GraphicSign* ABackGround, TSL_DrawOptions& DrawOpt,
                                                const TRect& ARect, const TSL_RenderSettings& Render) {
  PlaceOnBehalfOf(AParentStavix, Layer, ARect);
  if (TSClass_SignOutLine* so = SignOutLine()) {
    // Style 0 remains set after the call; a later SimpleRectangleOut without its own ASignOutLine
    // would draw with it.
    if (TSClass_Line* line = so->OutLine()) line->SetStyle(0);
    if (ABackGround && so->Sign() && ABackGround != so->Sign()) so->Sign()->AssignClass(ABackGround);
  }
  TSClass_GraphicElementar::DrawToDevice(DrawDC, ParentClass, World, DrawOpt, Render);
}

}  // namespace stavix
