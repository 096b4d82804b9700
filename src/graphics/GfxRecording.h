#pragma once
// The recording device context: a display list of every state change and
// primitive drawn on it, with the frame it was drawn for and the bounds of
// what it drew. A recording replays into any device context, one to one or
// scaled into a box, and is written as EMF or placeable WMF (GfxMetafile.h).
#include <memory>
#include <string>
#include <deque>
#include <vector>

#include "graphics/GfxDeviceContext.h"

namespace stavix::gfx {

enum class RecordKind : uint8_t {
  SelectPen, SelectBrush, SelectFont, TextColor, BkColor, BkMode, TextAlign, Rop2, FillMode, ArcDir, Mapping,
  ClipRect, ClipPolygon, ResetClip, SaveDC, RestoreDC,
  MoveTo, LineTo, Polyline, PolyPolygon, PolyBezier, Rectangle, RoundRect, Ellipse, Arc, Pie, Chord, FillRect,
  SetPixel, TextOut, Bitmap
};

// One record. I holds the integer arguments in the order of the call
// (boxes as left, top, right, bottom, then radial points or corner sizes).
struct TRecord {
  RecordKind Kind = RecordKind::MoveTo;
  int32_t I[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<TPoint> Pts;
  std::vector<int32_t> Counts;
  Pen PenObj;
  Brush BrushObj;
  Font FontObj;
  TMapping Map;
  String Text;
  std::shared_ptr<const TBitmap> Picture;
};

class TRecording {
 public:
  // The logical box the drawing was made for and the reference resolution.
  TRect Frame;
  int32_t Dpi = 96;
  // The union of the boxes drawn into, in device pixels of the recording
  // (right and bottom exclusive); HasBounds false while nothing was drawn.
  TRect Bounds;
  bool HasBounds = false;
  // A deque: long recordings grow without moving what is recorded.
  std::deque<TRecord> Records;

  // One line per record: the kind and its arguments (for tests and traces).
  std::string Dump() const;
  // Replays every record one to one onto the device context.
  void PlayTo(DeviceContext& dc) const;
  // Replays the recording with its frame mapped onto the box (logical
  // coordinates of dc); the state of dc is kept.
  void PlayInto(DeviceContext& dc, const TRect& box) const;
};

class RecordingDC final : public DeviceContext {
 public:
  explicit RecordingDC(const TRect& frame, int32_t dpi = 96, TextMeasure measure = TextMeasure::Fonts);
  const TRecording& Recording() const { return rec_; }
  // Hands the recording over; the context starts a new, empty one.
  std::shared_ptr<const TRecording> TakeRecording();

 protected:
  void OnState(StateChange what, int32_t arg) override;
  void OnMoveTo(TPoint p) override;
  void OnClipRect(const TRect& logical) override;
  void OnClipPolygon(std::span<const TPoint> logical) override;
  void OnResetClip() override;
  void DoLine(TPoint from, TPoint to) override;
  void DoPolyline(std::span<const TPoint> pts) override;
  void DoPolyPolygon(std::span<const TPoint> pts, std::span<const int32_t> counts) override;
  void DoPolyBezier(std::span<const TPoint> pts) override;
  void DoRectangle(const TRect& r) override;
  void DoRoundRect(const TRect& r, int32_t w, int32_t h) override;
  void DoEllipse(const TRect& r) override;
  void DoArc(int kind, const TRect& box, TPoint start, TPoint end) override;
  void DoFillRect(const TRect& r, const Brush& brush) override;
  void DoSetPixel(int32_t x, int32_t y, TColor c) override;
  void DoTextOut(int32_t x, int32_t y, StringView text) override;
  void DoBitmap(const TRect& dest, const TBitmap& bmp, const TRect& src, BitmapRop rop) override;

 private:
  TRecord& Add(RecordKind k);
  void Touch(const TRect& logicalBox);
  void TouchPoints(std::span<const TPoint> pts);
  TRecording rec_;
};

}  // namespace stavix::gfx
