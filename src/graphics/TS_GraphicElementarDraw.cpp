// The drawing protocol of the element base: which elements draw under given
// draw options, the default content (contour filled with a fill sign and
// outlined with a pen) on a device or into an export group, the recorded
// screen rendering, and the chains that recalculate and repaint an element.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "graphics/GfxCairo.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_PenBrushStyles.h"

namespace stavix {

namespace {

// The atomic protects the pointer alone. The service is not owned here, so whoever sets it has to
// keep it alive while elements draw.
std::atomic<IElementSignFills*> gElementSignFills{nullptr};

// Touching edges do not count: 0 to 10 and 10 to 20 share no area. A rectangle without width or
// height meets nothing, so an element with an empty refresh rectangle is not drawn.
bool ElemDrawRectsMeet(const TRect& a, const TRect& b) {
  const int32_t l = std::max(a.Left, b.Left), t = std::max(a.Top, b.Top);
  const int32_t r = std::min(a.Right, b.Right), bo = std::min(a.Bottom, b.Bottom);
  return l < r && t < bo;
}

TGraphicRegion ElemRectRegion(int32_t l, int32_t t, int32_t r, int32_t b) {
  TGraphicRegion g;
  // The corners follow the edge round the rectangle; another order would make the sides cross.
  g.Points = {TPoint{l, t}, TPoint{r, t}, TPoint{r, b}, TPoint{l, b}};
  return g;
}

// Integer a * b / c rounded half away from zero, as the device interface does.
int32_t ElemMulDiv(int32_t a, int32_t b, int32_t c) {
  // A zero divisor gives 0 instead of a division fault.
  if (c == 0) return 0;
  // The product needs 64 bits. For 100 * 96 / 254 the half divisor 127 is added to 9600, and 9727
  // / 254 gives 38; -100 gives -38. The rounding expects a positive divisor.
  const int64_t p = int64_t(a) * b;
  const int64_t q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
  return int32_t(q);
}

// The screen the element buffer is recorded for: the 96-dpi reference
// device; its pixels per tenth of a millimetre are 96 / 254.
constexpr int32_t kElemScreenDpi = 96;
constexpr int32_t kElemTenthMmPerInch = 254;

// Puts back text colour, background colour and background mode, also when
// the drawing between fails.
class ElemColourModeGuard {
 public:
  // Reads the three values at once, so it has to be created before anything changes them.
  explicit ElemColourModeGuard(gfx::DeviceContext& dc)
      : dc_(dc), text_(dc.TextColor()), back_(dc.BkColor()), mode_(dc.GetBkMode()) {}
  ~ElemColourModeGuard() {
    // Sets only what really differs, which spares the device needless state changes.
    if (dc_.TextColor() != text_) dc_.SetTextColor(text_);
    if (dc_.BkColor() != back_) dc_.SetBkColor(back_);
    if (dc_.GetBkMode() != mode_) dc_.SetBkMode(mode_);
  }
  ElemColourModeGuard(const ElemColourModeGuard&) = delete;
  ElemColourModeGuard& operator=(const ElemColourModeGuard&) = delete;

 private:
  gfx::DeviceContext& dc_;
  gfx::TColor text_, back_;
  gfx::BkMode mode_;
};

}  // namespace

IElementSignFills* ElementSignFills() { return gElementSignFills.load(); }
void SetElementSignFills(IElementSignFills* fills) { gElementSignFills.store(fills); }

// ----------------------------------------------------------------------------- which elements draw

bool TSClass_GraphicElementar::ElementInOutputLayer(TSL_DestType OutDest) const {
  // An element without a document has no layer tables to obey and is shown.
  const IGraphicElementDocument* d = GetParentGraphic();
  if (!d) return true;
  const TSClass_Layers* layers = d->GraphicLayerList();
  const uint8_t layer = Layer();
  const bool quickView = d->IsQuickViewLayout();
  if (OutDest == SLDT_Printer) {
    // Printing needs a layer list and the layer's printer flag; without a list nothing is printed.
    if (!layers || !layers->LayerPrinterTab[layer]) return false;
  } else if (OutDest == SLDT_Screen && quickView) {
    // The screen flag counts in quick-view layouts only. In other layouts this method lets the
    // element through on screen.
    if (!layers || !layers->LayerScreenTab[layer]) return false;
  }
  if (OutDest != SLDT_Printer && !quickView) return true;
  // The pages of a multi-page output on which the layer shows; a layer
  // number without a layer object is not limited to some pages.
  const TSClass_Layer* l = layers ? layers->ByNumber(layer) : nullptr;
  if (!l) return true;
  // The document's page getter is not const, hence the cast; the page is only read here.
  const IGraphicElementPage* page = const_cast<IGraphicElementDocument*>(d)->GraphicPage();
  const int32_t p = page ? page->ActiveGraphPage() : 1;
  const int32_t c = page ? page->PageCount() : 1;
  return LayerShowsOnPage(l->PageVisibility(), p, c);
}

// All filters have to agree. CheckDraw and CreateOutPutCollection both ask here, so direct drawing
// and collecting choose the same elements.
bool TSClass_GraphicElementar::MatchesDrawOptions(const TSL_DrawOptions& DrawOpt) const {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return false;
  if (DrawOpt.OnlyPolys && b->Ident() != SLOT_Line && b->Ident() != SLOT_PolyLine) return false;
  if (!ElementInVisibleLayer()) return false;
  // A value of -1 stands for no limit to one layer.
  if (DrawOpt.OnlyLayer != -1 && DrawOpt.OnlyLayer != b->Layer()) return false;
  if (DrawOpt.DrawOnlySelected && !b->Selected()) return false;
  if (!ElemDrawRectsMeet(ScreenRefreshRectangle, DrawOpt.ClipRect)) return false;
  return ElementInOutputLayer(DrawOpt.OutDest);
}

bool TSClass_GraphicElementar::CheckDraw(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                         const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                         const TSL_RenderSettings& Render) {
  // The answer tells that the drawing was started, not that something became visible.
  if (!MatchesDrawOptions(DrawOpt)) return false;
  DrawToDevice(DrawDC, ParentClass, World, DrawOpt, Render);
  return true;
}

void TSClass_GraphicElementar::CreateOutPutCollection(const TSL_DrawOptions& DrawOpt,
                                                      std::vector<TSClass_GraphicElementar*>& OutPutCollection) {
  // Collects the element without drawing it; the list holds plain pointers, so the elements must
  // outlive it.
  if (MatchesDrawOptions(DrawOpt)) OutPutCollection.push_back(this);
}

void TSClass_GraphicElementar::FindElementsByName(StringView AName,
                                                  std::vector<TSClass_GraphicElementar*>& Collection) {
  // Appends without clearing, so calls over many elements gather all that share the name.
  const TSClass_GraphicBasic* b = Basic();
  if (b && SameText(b->ElementName(), AName)) Collection.push_back(this);
}

// ----------------------------------------------------------------------------- default drawing

void TSClass_GraphicElementar::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                            const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                            const TSL_RenderSettings& Render) {
  // The default content has both fill and outline. An export group takes precedence over a device
  // when both are given; with neither, nothing is drawn.
  const TSL_DrawFillOptions fillAndOutline = DrawFillOption(SLDT_BackFill) | DrawFillOption(SLDT_OutLine);
  if (ParentClass)
    DrawSignOutlineToIO(ParentClass, World, fillAndOutline, Render);
  else if (DrawDC)
    DrawSignOutlineToDevice(*DrawDC, World, DrawOpt.OutDest, fillAndOutline, Render);
}

// Empty here, yet it is what the screen recording and the dragged picture call. An element shown
// in those ways has to override it, or they stay blank.
void TSClass_GraphicElementar::IntDrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                               const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                               const TSL_RenderSettings& Render) {
  (void)DrawDC;
  (void)ParentClass;
  (void)World;
  (void)DrawOpt;
  (void)Render;
}

void TSClass_GraphicElementar::SimpleSignOutLineOut(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                                    const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                                    TSL_DrawFillOptions Options, const TSL_RenderSettings& Render) {
  // Unlike DrawToDevice, this one runs SetExtention before drawing and lets the caller choose
  // between fill, outline or both.
  SetExtention();
  if (ParentClass)
    DrawSignOutlineToIO(ParentClass, World, Options, Render);
  else if (DrawDC)
    DrawSignOutlineToDevice(*DrawDC, World, DrawOpt.OutDest, Options, Render);
}

bool TSClass_GraphicElementar::CanUseAutoScaleSign(TSL_DestType OutDest, const TSL_RenderSettings& Render) {
  return Render.AutoScaleSigns && OutDest != SLDT_DXF;
}

// The result comes in one of two coordinate systems. Vector destinations get document units
// divided by ShadeFactor, the others get device pixels. The caller has to pass the factor on with
// the region, as the hatch requests do in SHFactor.
TGraphicRegion TSClass_GraphicElementar::GetObjectContureRegion(TSL_DestType OutDest, const TWO_System& World,
                                                                int32_t& ShadeFactor) {
  ShadeFactor = 1;
  if (VectorFillDestinations & DestTypeBit(OutDest)) {
    // May change the factor, so it has to run before the division. With a factor of 4, a right
    // edge of 40000 becomes 10000.
    CheckShadeFactorRect(ExtR, ShadeFactor);
    return ElemRectRegion(ExtR.Left / ShadeFactor, ExtR.Top / ShadeFactor, ExtR.Right / ShadeFactor,
                          ExtR.Bottom / ShadeFactor);
  }
  // One pixel is added on the right and at the bottom, so the last row and column belong to the
  // region and a very thin element still has an area.
  return ElemRectRegion(World.ConWX(ExtR.Left), World.ConWY(ExtR.Top), World.ConWX(ExtR.Right) + 1,
                        World.ConWY(ExtR.Bottom) + 1);
}

// The base draws no contour. The pens and brushes chosen in DrawSignOutlineToDevice take effect
// only through an override; the hatch and tile fills do not depend on it, since they use the
// region.
void TSClass_GraphicElementar::DrawObjectContureToDevice(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                                         TSL_DrawFillOptions Options) {
  (void)DrawDC;
  (void)World;
  (void)Options;
}

void TSClass_GraphicElementar::DrawObjectContureToIO(IGrfExpGroup* ParentClass, TSL_DrawFillOptions Options) {
  (void)ParentClass;
  (void)Options;
}

void TSClass_GraphicElementar::DrawObjectHatchToIO(IGrfExpGroup* ParentClass) { (void)ParentClass; }

// Draws in one of three ways: a brush sign fills the contour with a style brush, a vector
// destination gets a plain ground with hatch over it, and the others get copies of a bitmap tile.
// Without a sign nothing is drawn.
void TSClass_GraphicElementar::DrawSignOutlineToDevice(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                                       TSL_DestType OutDest, TSL_DrawFillOptions Options,
                                                       const TSL_RenderSettings& Render) {
  const IElementSignOutline* so = GetSignOutLine();
  if (!so) return;
  const bool fill = (Options & DrawFillOption(SLDT_BackFill)) != 0;
  const bool outline = (Options & DrawFillOption(SLDT_OutLine)) != 0;
  // Without an outline the null pen is chosen, so a contour drawn for its fill leaves no edge
  // line.
  auto outlinePen = [&]() { return outline ? so->CreateOutlinePen(World) : gfx::StockNullPen(); };

  if (so->SignType() == TElementSignKind::Brush) {
    // Declared first and so destroyed last: colours and mode go back after pen and brush have been
    // deselected.
    ElemColourModeGuard colours(DrawDC);
    gfx::PenSelection pen(DrawDC, outlinePen());
    gfx::Brush brush = gfx::StockHollowBrush();
    if (fill) {
      // The call hands the old colours out, but they are not needed here because the guard above
      // puts them back.
      gfx::TColor oldBk = 0, oldText = 0;
      brush = CreateStyleBrush(DrawDC, so->MainSignIndex(), so->BackColor(), so->SignColor(), oldBk, oldText);
    }
    gfx::BrushSelection brushSel(DrawDC, brush);
    // In this mode the gaps of the pattern keep what lies beneath instead of being filled with the
    // background colour.
    if (so->Transparent()) DrawDC.SetBkMode(gfx::BkMode::Transparent);
    DrawObjectContureToDevice(DrawDC, World, Options);
    return;
  }

  if (VectorFillDestinations & DestTypeBit(OutDest)) {
    if (so->Transparent()) {
      if (fill) {
        // The mixing mode must cover the fill alone. That is why a transparent sign draws its
        // contour twice, and why this block ends before the outline pen is selected.
        gfx::Rop2Selection rop(DrawDC, gfx::Rop2::NotXorPen);
        gfx::PenSelection pen(DrawDC, gfx::StockNullPen());
        gfx::BrushSelection brush(DrawDC, CreateColorBrush(so->BackColor(), true));
        DrawObjectContureToDevice(DrawDC, World, Options);
      }
      if (outline) {
        gfx::PenSelection pen(DrawDC, so->CreateOutlinePen(World));
        gfx::BrushSelection brush(DrawDC, gfx::StockHollowBrush());
        DrawObjectContureToDevice(DrawDC, World, Options);
      }
    } else {
      // An opaque sign needs no mixing, so ground and edge are drawn in a single pass.
      gfx::PenSelection pen(DrawDC, outlinePen());
      gfx::BrushSelection brush(DrawDC, fill ? CreateColorBrush(so->BackColor(), Render.WhiteToHollow)
                                             : gfx::StockHollowBrush());
      DrawObjectContureToDevice(DrawDC, World, Options);
    }
    // The hatch comes after the ground, which would otherwise cover it.
    if (fill) {
      int32_t sf = 1;
      const TGraphicRegion region = GetObjectContureRegion(OutDest, World, sf);
      const int32_t plf = Render.PrintLineFactor;
      int32_t w = so->PenWidth();
      // From a line factor of 2 on, the pen grows with it: at factor 3 a width of 0 becomes 3 and
      // a width of 2 becomes 6. Below 2 the sign's own width is used.
      if (plf >= 2) w = so->PenWidth() == 0 ? plf : so->PenWidth() * plf;
      // Without the fill service the ground and outline drawn above remain, just without hatch.
      if (IElementSignFills* fills = ElementSignFills()) {
        TElementHatchRequest r;
        // The request points to local objects such as the region, so the service may use it only
        // during the call.
        r.DC = &DrawDC;
        r.World = &World;
        r.Region = &region;
        r.SignTab = so->SignTab();
        r.Sign = so;
        r.WhiteToHollow = Render.WhiteToHollow;
        r.AutoScaleSign = CanUseAutoScaleSign(OutDest, Render);
        r.PenWidth = w;
        r.SHFactor = sf;
        r.MaxXWide = 100;
        fills->FillWithHatch(r);
      }
    }
    return;
  }

  // Screen and DXF: the fill as copies of one tile, clipped to the contour.
  if (fill) {
    IElementSignFills* fills = ElementSignFills();
    // Without the service the tile is empty, and the size test below skips the fill; the outline
    // is still drawn.
    const gfx::TBitmap tile =
        fills ? fills->CreateSignBitmap(*so, 100, CanUseAutoScaleSign(OutDest, Render), Render.WhiteToHollow)
              : gfx::TBitmap();
    if (tile.Width > 0 && tile.Height > 0) {
      int32_t sf = 1;
      const TGraphicRegion region = GetObjectContureRegion(OutDest, World, sf);
      const TRect K = region.Bounds();
      // Ends the clipping with this block. If it lasted longer, the outline below would be cut at
      // the contour.
      gfx::StateGuard state(DrawDC);
      DrawDC.IntersectClipPolygon(region.Points);
      // The loops include the last index, hence the minus one. For tiles 50 high, a height of 100
      // gives 99 / 50 = 1 and so two rows; 101 gives 2 and so three.
      const int32_t rows = (K.Bottom - K.Top - 1) / tile.Height;
      const int32_t cols = (K.Right - K.Left - 1) / tile.Width;
      // Combining with AND lets white tile pixels leave the ground as it is, which makes the sign
      // transparent; a plain copy covers it.
      const gfx::BitmapRop rop = so->Transparent() ? gfx::BitmapRop::SrcAnd : gfx::BitmapRop::SrcCopy;
      const TRect src{0, 0, tile.Width, tile.Height};
      for (int32_t r = 0; r <= rows; ++r)
        for (int32_t c = 0; c <= cols; ++c) {
          // Tiles are counted from the corner of the contour, so the pattern moves with the
          // element. What sticks out at the right and below is clipped.
          const int32_t x = K.Left + c * tile.Width, y = K.Top + r * tile.Height;
          DrawDC.DrawBitmap(TRect{x, y, x + tile.Width, y + tile.Height}, tile, src, rop);
        }
    }
  }
  // Drawn last, so the tiles cannot cover the line.
  if (outline) {
    gfx::PenSelection pen(DrawDC, so->CreateOutlinePen(World));
    gfx::BrushSelection brush(DrawDC, gfx::StockHollowBrush());
    DrawObjectContureToDevice(DrawDC, World, Options);
  }
}

// ----------------------------------------------------------------------------- export groups

IGrfExpGroup* TSClass_GraphicElementar::CheckExportBlock(IGrfExpGroup* ParentClass, const String& Name) {
  // Answers null when there is no parent or it gives no group; callers have to test for that.
  if (!ParentClass) return nullptr;
  IGrfExpGroup* block = ParentClass->AddGroup();
  if (!block) return nullptr;
  // The block carries the element's extent and layer, and its class name when the caller gives no
  // name of its own.
  block->SetBaseInfo(ExtR.Left, ExtR.Top, ExtR.Right, ExtR.Bottom, Layer(), Name.empty() ? GetUserClassName() : Name);
  return block;
}

void TSClass_GraphicElementar::DrawSignOutlineToIO(IGrfExpGroup* ParentClass, const TWO_System& World,
                                                   TSL_DrawFillOptions Options, const TSL_RenderSettings& Render) {
  const IElementSignOutline* so = GetSignOutLine();
  if (!ParentClass || !so) return;
  const bool fill = (Options & DrawFillOption(SLDT_BackFill)) != 0;
  // An outline style of 0 counts as no outline, even when the options ask for one.
  const bool outline = (Options & DrawFillOption(SLDT_OutLine)) != 0 && so->OutlineStyle() != 0;
  const bool hatch = fill && so->HasSolidHatch();
  const bool vector = fill && so->HasVectorSign();
  IGrfExpGroup* target = ParentClass;
  // Two or more parts are put into a block of their own so they stay together; hatch and outline
  // make 2. A single part goes straight into the parent, and so do all parts when no block can be
  // made.
  if (int(outline) + int(hatch) + int(vector) >= 2) {
    if (IGrfExpGroup* block = CheckExportBlock(ParentClass, String())) target = block;
  }
  // The order puts the fills first and the outline on top of them.
  if (hatch) DrawObjectHatchToIO(target);
  if (vector) DrawObjectVectorFillToIO(target, World, Render);
  if (outline) DrawObjectContureToIO(target, Options);
}

void TSClass_GraphicElementar::DrawObjectVectorFillToIO(IGrfExpGroup* ParentClass, const TWO_System& World,
                                                        const TSL_RenderSettings& Render) {
  const IElementSignOutline* so = GetSignOutLine();
  IElementSignFills* fills = ElementSignFills();
  // Tested before the block is made, so a missing sign or service leaves no empty block in the
  // export.
  if (!so || !fills) return;
  IGrfExpGroup* block = CheckExportBlock(ParentClass, u"STAVIXSIGN");
  if (!block) return;
  int32_t sf = 1;
  // Asks for the region as a printer would get it, because an export has no device pixels to fit.
  const TGraphicRegion region = GetObjectContureRegion(SLDT_Printer, World, sf);
  TElementHatchRequest r;
  r.World = &World;
  r.Region = &region;
  r.SignTab = so->SignTab();
  r.Sign = so;
  r.WhiteToHollow = Render.WhiteToHollow;
  r.AutoScaleSign = false;
  // The sign's own width is kept; the print line factor applies to devices only.
  r.PenWidth = so->PenWidth();
  r.SHFactor = sf;
  r.MaxXWide = 100;
  // The lines go into the block; no device is set in this request.
  r.Target = block;
  fills->FillWithHatch(r);
}

// ----------------------------------------------------------------------------- the screen buffer

void TSClass_GraphicElementar::EMFDrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                               const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                               const TSL_RenderSettings& Render) {
  // Only the screen uses the recording; other destinations are drawn directly each time.
  if (DrawOpt.OutDest != SLDT_Screen) {
    IntDrawToDevice(DrawDC, ParentClass, World, DrawOpt, Render);
    return;
  }
  const TRect& S = ScreenRefreshRectangle;
  // The picture is recorded once and then replayed, whatever options or settings later calls
  // bring. A change of content therefore has to go through ClearScreenBuffer before it shows.
  if (!FScreenBuffer) {
    const int32_t w = S.Right - S.Left, h = S.Bottom - S.Top;
    // A width of 2540 tenths of a millimetre gives 960 pixels, which makes the recording 9600 wide
    // at 960 dpi.
    const int32_t pw = ElemMulDiv(w, kElemScreenDpi, kElemTenthMmPerInch);
    const int32_t ph = ElemMulDiv(h, kElemScreenDpi, kElemTenthMmPerInch);
    // Recorded at ten times the screen resolution.
    gfx::RecordingDC rec(TRect{0, 0, 10 * pw, 10 * ph}, 10 * kElemScreenDpi);
    const TWO_System sys(S.Left, S.Bottom, S.Right, S.Top, 0, 10 * ph, 10 * pw, 0, false, FitType::UnFit);
    // Fills are recorded as vectors.
    DrawOpt.OutDest = SLDT_Printer;
    // The options belong to the caller, so the destination has to be put back on failure too. The
    // buffer is then still unset, and the next call records again.
    try {
      IntDrawToDevice(&rec, nullptr, sys, DrawOpt, Render);
    } catch (...) {
      DrawOpt.OutDest = SLDT_Screen;
      throw;
    }
    DrawOpt.OutDest = SLDT_Screen;
    FScreenBuffer = rec.TakeRecording();
  }
  // Without a device the call just prepares the recording.
  if (DrawDC) FScreenBuffer->PlayInto(*DrawDC, World.ConWRect(S));
}

void TSClass_GraphicElementar::OutBufferBMPToDevice(gfx::DeviceContext& DrawDC, const TWO_System& World,
                                                    int32_t OffsetX, int32_t OffsetY, gfx::BitmapRop Rop) {
  // Needs a recording made earlier by EMFDrawToDevice; nothing is recorded here.
  if (!FScreenBuffer) return;
  TRect E, O;
  GetElementOutRect(World, OffsetX, OffsetY, E, O);
  // The edges may come in either order, so the size is taken without its sign; an empty size has
  // no bitmap and ends the call.
  const int32_t w = std::abs(E.Right - E.Left), h = std::abs(E.Bottom - E.Top);
  if (w <= 0 || h <= 0) return;
  // The recording is first played into a bitmap, so that the raster operation applies once to the
  // finished picture and not to each line in it.
  gfx::CairoRasterDC bmp(w, h);
  FScreenBuffer->PlayInto(bmp, TRect{0, 0, w, h});
  const gfx::TBitmap picture = bmp.ToBitmap();
  DrawDC.DrawBitmap(TRect{O.Left, O.Top, O.Left + w, O.Top + h}, picture, TRect{0, 0, w, h}, Rop);
}

// Draws the element at an offset for dragging and takes it away again. Drawing first saves the
// ground beneath; erasing puts it back. An erase therefore has to follow a draw with the same
// offset.
void TSClass_GraphicElementar::DrawFaksXYBuffered(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode,
                                                  const TWO_System& World, int32_t ByX, int32_t ByY) {
  TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  IGraphicElementDocument* d = GetParentGraphic();
  TRect E, O;
  GetElementOutRect(World, ByX, ByY, E, O);
  if (FaxMode == fm_erase) {
    if (d) d->FaksBufferRestore(FaksDC, TPoint{O.Left, O.Top});
    return;
  }
  if (d) {
    // Saved before anything is drawn, or the picture itself would become part of the stored
    // ground.
    const int32_t w = std::abs(E.Right - E.Left), h = std::abs(E.Bottom - E.Top);
    d->FaksBufferSave(FaksDC, TRect{O.Left, O.Top, O.Left + w, O.Top + h});
  }
  const int32_t oldX = b->XPos(), oldY = b->YPos();
  TSL_DrawOptions options;
  SL_TC::InitDrawOptions(b->Layer(), options);
  options.DrawAsFaks = true;
  const TSL_RenderSettings render;
  // The element is moved for the length of the drawing, since IntDrawToDevice takes no offset. The
  // old position has to return on failure as well, or the element would stay displaced.
  b->SetXPos(oldX + ByX);
  b->SetYPos(oldY + ByY);
  try {
    gfx::Rop2Selection rop(FaksDC, gfx::Rop2::CopyPen);
    IntDrawToDevice(&FaksDC, nullptr, World, options, render);
  } catch (...) {
    b->SetXPos(oldX);
    b->SetYPos(oldY);
    throw;
  }
  b->SetXPos(oldX);
  b->SetYPos(oldY);
}

// ----------------------------------------------------------------------------- recalculation

void TSClass_GraphicElementar::CalcDraw(gfx::DeviceContext* CalcDC) {
  // The recording shows the old content, and EMFDrawToDevice would go on replaying it if it were
  // kept.
  ClearScreenBuffer();
  ElementarCalcDraw(CalcDC);
}

void TSClass_GraphicElementar::ElementarCalcDraw(gfx::DeviceContext* CalcDC) {
  (void)CalcDC;
  // The extent is renewed before the refresh rectangle is reported for repainting.
  SetExtention();
  AddRectToUpdNew(ScreenRefreshRectangle);
}

namespace {
// Each thread counts in a range of its own.
std::atomic<uint64_t> gEpochRanges{0};
// The first thread starts at 1 << 32, the second at 2 << 32, so their numbers do not meet until
// one has used up 2^32 of them. Relaxed order is enough, because only the uniqueness of the range
// matters.
thread_local uint64_t tEpoch = (gEpochRanges.fetch_add(1, std::memory_order_relaxed) + 1) << 32;
}  // namespace

uint64_t TakeCalculationEpoch() { return ++tEpoch; }
// Reads the calling thread's number without advancing it; what another thread counts is not
// visible here.
uint64_t CalculationEpoch() { return tEpoch; }

// Recalculates without an output device: text and lines are measured on a temporary one that lives
// for this call.
void TSClass_GraphicElementar::CalcDrawDC() {
  TakeCalculationEpoch();
  gfx::MeasureDC display;
  CalcDraw(&display);
}

// The pictures are built under one epoch, and CalcDrawDC then takes another. Dependent elements
// are refreshed last, when this element is finished.
void TSClass_GraphicElementar::CreateElementPicturesCalcDrawDC() {
  TakeCalculationEpoch();
  CreateElementPictures();
  CalcDrawDC();
  Link_RefreshDependingElements();
}

void TSClass_GraphicElementar::CheckNewMasterCalcDraw(gfx::DeviceContext* CalcDC) {
  IGraphicElementGroup* g = GetGroup();
  // The group chooses its master anew before anything is calculated, because the other members
  // take their pages from it. When another element is master, only that one is called from here.
  TSClass_GraphicElementar* master = g ? g->SetMasterElementInGroup() : nullptr;
  if (!master || master == this)
    CalcDraw(CalcDC);
  else
    master->CalcDraw(CalcDC);
}

// For changes that alter the look but not the layout: the recording is dropped and the area
// marked, without a recalculation.
void TSClass_GraphicElementar::PropertyChangeRedraw(TS_Stavix* Sender) {
  (void)Sender;
  ClearScreenBuffer();
  LEGEND_FinalCalculation();
  Link_RefreshDependingElements();
  AddRectToUpdNew(ScreenRefreshRectangle);
}

void TSClass_GraphicElementar::PropertyChangeCalcDraw(gfx::DeviceContext* CalcDC, TS_Stavix* Sender) {
  (void)Sender;
  LEGEND_FinalCalculation();
  Link_RefreshDependingElements();
  // Marks the area before the recalculation. CalcDraw may give the element another extent, and the
  // place it leaves has to be repainted as well.
  AddRectToUpdNew(ScreenRefreshRectangle);
  CalcDraw(CalcDC);
}

void TSClass_GraphicElementar::PropertyChangeCalcDrawPict(gfx::DeviceContext* CalcDC) {
  AddRectToUpdNew(ScreenRefreshRectangle);
  // The old pictures are removed before new ones are made, and both steps precede the layout,
  // which works from the pictures.
  ClearElementPictures();
  CreateElementPictures();
  CheckNewMasterCalcDraw(CalcDC);
  Link_RefreshDependingElements();
}

void TSClass_GraphicElementar::PropertyChangeCalcDrawPictDC() {
  gfx::MeasureDC screen;
  PropertyChangeCalcDrawPict(&screen);
}

void TSClass_GraphicElementar::CheckGroupScaleSettings() {
  if (IGraphicElementGroup* g = GetGroup()) g->CheckScaleField();
}

void TSClass_GraphicElementar::CreateAllPictures() {
  if (IGraphicElementGroup* g = GetGroup()) g->CreateAllPictures();
}

// A new range can change which pictures exist, so the whole group builds them again before the
// layout. The list of areas to repaint is cleared first and filled anew by the calculation.
void TSClass_GraphicElementar::PropertyChangeRange(gfx::DeviceContext* CalcDC) {
  CheckGroupScaleSettings();
  ClearRectUpdNew();
  CreateAllPictures();
  CheckNewMasterCalcDraw(CalcDC);
}

// A new scale keeps the pictures, so unlike a range change this goes straight to the layout.
void TSClass_GraphicElementar::PropertyChangeScale(gfx::DeviceContext* CalcDC) {
  CheckGroupScaleSettings();
  ClearRectUpdNew();
  CheckNewMasterCalcDraw(CalcDC);
}

void TSClass_GraphicElementar::SetParams() {
  // The old layout no longer matches the new pictures. Until the next calculation GetNullBaseLine
  // falls back to the frame's top.
  CalcOK = false;
  ClearElementPictures();
  CreateElementPictures();
}

void TSClass_GraphicElementar::LoadSgnSymTabs(const String& ChangeSTAVDEF) {
  IElementSignFills* fills = ElementSignFills();
  if (IElementSignOutline* so = GetSignOutLine()) {
    // The name is changed before loading, so the library of the new table is the one loaded. An
    // empty name keeps the present table; the symbol table is loaded but not renamed.
    if (!ChangeSTAVDEF.empty()) so->SetSignTab(ChangeSTAVDEF);
    if (fills) fills->LoadSignLib(so->SignTab());
  }
  if (const IElementSymbol* sym = GetSymbol())
    if (fills) fills->LoadSymbolLib(sym->SymbolTab());
}

}  // namespace stavix
