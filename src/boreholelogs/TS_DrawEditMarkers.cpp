/*
 * Draws the two run-time markers that appear while a borehole log is edited. Both turn a vertical
 * layout position into centimetres of depth and write it with a temporary text element from
 * DrawMarkerLabel. The layer boundary reads its geometry from ExtR and from fields its log sets
 * beforehand. The data-type marker must first be placed by InitialCalculate, which finds the log,
 * stores its scale and top, and makes the log its parent. Drawing, CheckByXByY and MoveBy then
 * rely on these stored values.
 */
#include "boreholelogs/TS_DrawEditMarkers.h"

#include <mutex>

#include "boreholelogs/TS_DrawLog.h"
#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_TextFrame.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_SObjectFrame.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DrawEdit_LayerBoundary, TSClass_DrawRectangle)
STAVIX_IMPLEMENT_CLASS(TSClass_DrawEdit_DataType, TSClass_DrawSymbol)

void AddDrawEditMarkerClasses() {
  // Later calls find the flag set and add nothing, so callers need not keep track of the
  // registration.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_DrawEdit_LayerBoundary::StaticClassInfo());
    AddImplementedClass(TSClass_DrawEdit_DataType::StaticClassInfo());
  });
}

namespace {

// The two Faks colours apply when DrawOpt.DrawAsFaks is set; otherwise both kinds of marker share
// kLabelBack.
constexpr int32_t kLabelBackFaks = 255;
constexpr int32_t kLabelBack = 0x8CFCFC;
constexpr int32_t kDataTypeLabelBackFaks = 0xBEBEFF;
// The caption of the message after a data-type marker was moved.
constexpr uint16_t kMsgInformation = 5855;

// Draws a depth label with a temporary text element linked to the marker.
void DrawMarkerLabel(TSClass_GraphicElementar& Marker, gfx::DeviceContext* DrawDC, const TWO_System& World,
                     TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render, int32_t BackColor, uint16_t Align,
                     int32_t X, int32_t Y, const String& Text) {
  // The label exists for this one call. It is linked to the marker while it draws, and the link is
  // cut before the label is freed at the end of the function.
  auto label = TS_Stavix::CreateRoot<TSClass_DrawText>();
  PrepareEditMarkerLabel(*label, &Marker, Marker.Layer(), BackColor);
  label->AlignedTextOut(DrawDC, nullptr, World, DrawOpt, Align, false, X, Y, Text, false, Render);
  label->ParentStavix = nullptr;
}

}  // namespace

void PrepareEditMarkerLabel(TSClass_DrawText& Label, TS_Stavix* Owner, uint8_t Layer, int32_t BackColor) {
  // This font is a local object that ends with the function, so nothing may keep a pointer to it.
  auto font = TS_Stavix::CreateRoot<TSClass_Font>();
  font->SetTransparent(false);
  font->SetBackColor(BackColor);
  Label.PrepareSimpleText(Owner, Layer, font.get());
  if (TSClass_TextOut* out = Label.TextO())
    if (TSClass_TextFrame* frame = out->TextFrame()) {
      if (TSClass_Line* border = frame->TextBorder()) {
        border->SetStyle(1);
        border->SetWidthHMM(50);
      }
      frame->SetMargins(20, 10, 20, 10);
    }
}

// ----------------------------------------------------------------------------- layer boundary

TRect TSClass_DrawEdit_LayerBoundary::CalculateScreenRefreshRectangle() {
  ScreenRefreshRectangle = ExtR;
  ScreenRefreshRectangle.Bottom = AddSaturated(ScreenRefreshRectangle.Bottom, 50);
  return ScreenRefreshRectangle;
}

void TSClass_DrawEdit_LayerBoundary::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                                  const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                                  const TSL_RenderSettings& Render) {
  const TSClass_GraphicBasic* b = Basic();
  // An export group, a missing device or an unselected marker ends the drawing here.
  // IntDrawToDevice does not test the selection itself, so a direct call to it also draws an
  // unselected marker.
  if (ParentClass || !DrawDC || !b || !b->Selected()) return;
  IntDrawToDevice(DrawDC, nullptr, World, DrawOpt, Render);
}

String TSClass_DrawEdit_LayerBoundary::DepthLabel() const {
  // Distance below the borehole top times the scale gives metres on the page; PageBeg adds the
  // depth where the page starts. With ExtR.Bottom 700, BoreholeTop 200, OutScale 0.01 and PageBeg
  // 3 this is (500 * 0.01 + 3) * 100 = 800.
  return IntToStr(RoundHalfEven(((ExtR.Bottom - BoreholeTop) * OutScale + PageBeg) * 100));
}

void TSClass_DrawEdit_LayerBoundary::IntDrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                                     const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                                     const TSL_RenderSettings& Render) {
  (void)ParentClass;
  if (!DrawDC) return;
  if (const TSClass_Line* line = GetOutLine())
    line->DrawWorld(DrawDC, nullptr, World, Layer(), ExtR.Left, ExtR.Bottom, ExtR.Right, ExtR.Bottom);
  DrawMarkerLabel(*this, DrawDC, World, DrawOpt, Render, DrawOpt.DrawAsFaks ? kLabelBackFaks : kLabelBack, 10,
                  ExtR.Right - 20, ExtR.Bottom - 10, DepthLabel());
}

void TSClass_DrawEdit_LayerBoundary::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode,
                                              const TWO_System& World, uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  (void)ActCorner;
  DrawFaksXYBuffered(FaksDC, FaxMode, World, ByX, ByY);
}

// Deliberately empty: the edge line and label drawn by DrawToDevice already show that the marker
// is selected.
void TSClass_DrawEdit_LayerBoundary::DrawSelection(gfx::DeviceContext* DrawDC, const TWO_System* World,
                                                   uint8_t ActLayer, bool UseAllLayer) {
  (void)DrawDC;
  (void)World;
  (void)ActLayer;
  (void)UseAllLayer;
}

// ----------------------------------------------------------------------------- data-type marker

void TSClass_DrawEdit_DataType::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FDataTypeDescriptor.clear();
  FBoreholeTop = 0;
  FCanShow = false;
  FOutscale = 1.0;
  ParentLog = nullptr;
}

// The steps run from the collection to the position element, the frame and the log. FCanShow turns
// true only after the last one, so each early return leaves the marker unplaced, though its x may
// already have changed.
void TSClass_DrawEdit_DataType::InitialCalculate() {
  FCanShow = false;
  TS_Stavix* collection = ParentStavix;
  TSClass_GraphicBasic* b = Basic();
  if (!collection || !b) return;
  const String name = u"X-Position" + FDataTypeDescriptor;
  TSClass_GraphicElementar* position = nullptr;
  for (int i = 0; i < collection->Count() && !position; ++i) {
    auto* e = collection->ObjectAt(i) ? collection->ObjectAt(i)->As<TSClass_GraphicElementar>() : nullptr;
    if (e && e->Basic() && e->Basic()->ElementName() == name) position = e;
  }
  if (!position) return;
  b->SetXPos(position->Basic()->XPos());
  TSClass_SObjectFrame* frame = nullptr;
  for (int i = 0; i < collection->Count() && !frame; ++i)
    if (TS_Stavix* o = collection->ObjectAt(i)) frame = o->As<TSClass_SObjectFrame>();
  if (!frame || !frame->GroupObjects()) return;
  TSClass_DrawLog* log = nullptr;
  const TSClass_GraphicObjects* members = frame->GroupObjects();
  for (int i = 0; i < members->Count() && !log; ++i)
    if (TS_Stavix* o = members->ObjectAt(i)) log = o->As<TSClass_DrawLog>();
  if (!log || !log->GetGroupScaleProperties()) return;
  FOutscale = log->GetOutScaleFromFrame();
  // A zero scale must stop here because the offset is divided by it below.
  if (FOutscale == 0) return;
  ParentLog = log;
  // From here on the parent is the log and no longer the collection. The searches above start from
  // ParentStavix, so the collection must be the parent again before another call.
  ParentStavix = log;
  FBoreholeTop = log->Basic()->YPos();
  // FOffset is in centimetres: 250 at a scale of 0.01 metres per unit gives 250 / 100 / 0.01 = 250
  // units below the log's top.
  b->SetYPos(log->Basic()->YPos() + RoundHalfEven(FOffset / 100 / FOutscale));
  SetExtention();
  FCanShow = true;
}

TRect TSClass_DrawEdit_DataType::CalculateScreenRefreshRectangle() {
  ScreenRefreshRectangle = TRect{ExtR.Left, AddSaturated(ExtR.Top, -50), AddSaturated(ExtR.Right, 225),
                                 AddSaturated(ExtR.Bottom, 50)};
  return ScreenRefreshRectangle;
}

void TSClass_DrawEdit_DataType::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                             const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                             const TSL_RenderSettings& Render) {
  IntDrawToDevice(DrawDC, ParentClass, World, DrawOpt, Render);
}

void TSClass_DrawEdit_DataType::IntDrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                                const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                                const TSL_RenderSettings& Render) {
  // The base is called by its qualified name because DrawToDevice of this class leads back here; a
  // virtual call would never end.
  TSClass_DrawSymbol::DrawToDevice(DrawDC, ParentClass, World, DrawOpt, Render);
  const TSClass_GraphicBasic* b = Basic();
  if (!b || !FCanShow || !b->Selected()) return;
  // The reverse of the placement in InitialCalculate: 250 units at scale 0.01 give 250 centimetres
  // again. It is updated before the device check, so an export refreshes the value too.
  FDisplayOffset = (b->YPos() - FBoreholeTop) * FOutscale * 100;
  if (!DrawDC || ParentClass) return;
  DrawMarkerLabel(*this, DrawDC, World, DrawOpt, Render, DrawOpt.DrawAsFaks ? kDataTypeLabelBackFaks : kLabelBack, 6,
                  b->XPos() + 125, b->YPos(), IntToStr(RoundHalfEven(FDisplayOffset)));
}

void TSClass_DrawEdit_DataType::DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World,
                                         uint8_t ActCorner, int32_t ByX, int32_t ByY) {
  (void)ActCorner;
  DrawFaksXYBuffered(FaksDC, FaxMode, World, ByX, ByY);
}

// A move that would leave the log is cancelled, not shortened to the limit. With the log's top at
// 200, a page end of 10 and scale 0.01, y may lie from 200 to 1200; a marker at 1100 moved by 150
// would reach 1250, so ByY becomes 0. Both ends themselves are allowed.
void TSClass_DrawEdit_DataType::CheckByXByY(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2,
                                            int32_t& ByX, int32_t& ByY) {
  (void)ActCorner;
  (void)DrawNewPoly;
  (void)ShiftPressed;
  (void)World2;
  ByX = 0;
  const TSClass_GraphicBasic* b = Basic();
  if (!ParentLog || !b || FOutscale == 0) {
    ByY = 0;
    return;
  }
  const int32_t T = ParentLog->Basic()->YPos();
  const int32_t L = RoundHalfEven(ParentLog->GetPageEnd(1) / FOutscale);
  // Added in 64 bits so that a large ByY cannot overflow before the comparison.
  const int64_t y = int64_t(b->YPos()) + ByY;
  if (y < T || y > int64_t(T) + L) ByY = 0;
}

String TSClass_DrawEdit_DataType::MoveMessage() const {
  return u"alter Offset: " + Ext_Str::FloatToLocalStrGeneral(FOffset) + u"\r" + u"neuer OffSet: " +
         Ext_Str::FloatToLocalStrGeneral(FDisplayOffset) + u"\r" + u"DatTyp: " + FDataTypeDescriptor;
}

void TSClass_DrawEdit_DataType::MoveBy(int32_t ByX, int32_t ByY) {
  inherited::MoveBy(ByX, ByY);
  // The base has to move the marker first, since the new offset is read from its new y. FOffset is
  // left alone and still holds the old value for the message.
  if (const TSClass_GraphicBasic* b = Basic()) FDisplayOffset = (b->YPos() - FBoreholeTop) * FOutscale * 100;
  if (auto* doc = dynamic_cast<TSClass_Graphic*>(GetParentGraphic())) doc->ShowEditorMessage(kMsgInformation, MoveMessage());
}

}  // namespace stavix
