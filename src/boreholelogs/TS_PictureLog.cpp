/*
 * Turns calibrated borehole pictures into page images for a depth range. TADCSortedPictureLog
 * holds the documents by depth, sizes a page from the widest picture and hands out the pictures
 * that reach into it. TSClass_LogBoreholeDocuments then maps each picture's depth overlap to
 * source rows and a destination rectangle, which StretchInto copies. The two halves share OverFrom
 * and OverTo in each picture's calibration: Overlaps writes them and the drawing methods read
 * them. A search with the same page range must therefore run before FillImage or AddHeader, and
 * the page image must be prepared before it can be filled.
 */
#include "boreholelogs/TS_PictureLog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "boreholelogs/TS_LogSettings.h"
#include "graphics/ADC_Pictures.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/GraphicRound.h"
#include "graphics/Images.h"
#include "graphics/PictureDecode.h"
#include "graphics/TS_GraphicDocumentList.h"

namespace stavix {

namespace {

const TSJPGImage* PicLogImage(const TADCObject& doc) {
  const TSJPGImage* image = ADCRasterPicture(doc);
  // A picture that is empty or has no bitmap counts as none, so callers test one pointer only.
  return image && !image->IsEmpty() && image->Bitmap() ? image : nullptr;
}

// The vertical resolution of a picture in pixels per metre: by the
// calibrated rows, or from the calibration top to the last row when the
// bottom row is not set (or always, with ToLastRow).
double PicLogResolution(const TADCPicLogInfo& info, int32_t imageHeight, bool toLastRow) {
  const double depth = info.DepthBottom - info.DepthTop;
  // Zero depth gives resolution 0 instead of a division by zero; the callers then see no rows and
  // stop.
  if (depth == 0) return 0;
  // With depths 10 to 20, PixTop 100 and PixBottom 1100, this gives 1000 rows over 10 m, so 100
  // pixels per metre. With toLastRow and a height of 1600 it gives 1500 / 10 = 150.
  const double rows = !toLastRow && info.PixBottom != 0 ? info.PixBottom - info.PixTop : imageHeight - info.PixTop;
  return rows / depth;
}

// Copies the source rectangle of the picture stretched into the destination
// rectangle of the target, nearest pixel; parts outside either bitmap are
// left out.
void StretchInto(const gfx::TBitmap& src, const TRect& s, gfx::TBitmap& dst, const TRect& d) {
  const int32_t sw = s.Right - s.Left, sh = s.Bottom - s.Top;
  const int32_t dw = d.Right - d.Left, dh = d.Bottom - d.Top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || src.Width <= 0 || src.Height <= 0) return;
  // Only the destination is clipped here. The loops still measure from d.Left and d.Top, so
  // clipping cuts the picture without shifting or rescaling it.
  const int32_t x0 = std::max(d.Left, 0), x1 = std::min(d.Right, dst.Width);
  const int32_t y0 = std::max(d.Top, 0), y1 = std::min(d.Bottom, dst.Height);
  if (x0 >= x1 || y0 >= y1) return;
  std::vector<int32_t> columns(size_t(x1 - x0));
  for (int32_t x = x0; x < x1; ++x) {
    // Samples at the middle of each target pixel, in integers: 4 source columns into 2 give
    // columns 1 and 3, and 2 into 4 give 0, 0, 1, 1. The 64-bit product keeps large rectangles
    // from overflowing.
    const int64_t sx = s.Left + (int64_t(x - d.Left) * 2 + 1) * sw / (int64_t(dw) * 2);
    // The clamp keeps reads inside the bitmap; a source rectangle reaching past it repeats the
    // edge pixel. Columns are worked out once because they are the same for every row.
    columns[size_t(x - x0)] = int32_t(std::clamp<int64_t>(sx, 0, src.Width - 1));
  }
  for (int32_t y = y0; y < y1; ++y) {
    const int64_t sy = s.Top + (int64_t(y - d.Top) * 2 + 1) * sh / (int64_t(dh) * 2);
    const size_t srow = size_t(std::clamp<int64_t>(sy, 0, src.Height - 1)) * size_t(src.Width);
    uint32_t* out = dst.Pixels.data() + size_t(y) * size_t(dst.Width);
    for (int32_t x = x0; x < x1; ++x) out[x] = src.Pixels[srow + size_t(columns[size_t(x - x0)])];
  }
}

// The page image as a bitmap to draw into, and back.
gfx::TBitmap TakeBitmap(const TSJPGImage& image) {
  const gfx::TBitmap* b = image.Bitmap();
  return b ? *b : gfx::TBitmap();
}

}  // namespace

int64_t PictureLogMaxPagePixels() { return gfx::kMaxPictureBytes / 4; }

// ----------------------------------------------------------------------------- sorted picture log

int TADCSortedPictureLog::Compare(const TADCPicLogInfo& Key1, const TADCPicLogInfo& Key2) {
  if (Key1.DepthBottom < Key2.DepthBottom) return -1;
  if (Key1.DepthBottom > Key2.DepthBottom) return 1;
  if (Key1.DepthTop < Key2.DepthTop) return -1;
  if (Key1.DepthTop > Key2.DepthTop) return 1;
  return 0;
}

bool TADCSortedPictureLog::Add(TADCObject* Item) {
  // The other methods dereference the calibration, and GetMaxWidthImage the picture too, without a
  // test. A listed document must keep both, and its depths must not change while it is listed, or
  // the order breaks.
  if (!Item || !KeyOf(*Item) || !PicLogImage(*Item)) return false;
  const TADCPicLogInfo& key = *KeyOf(*Item);
  // upper_bound finds the place behind all equal keys, which keeps documents of equal depths in
  // the order they were added.
  const auto at = std::upper_bound(items_.begin(), items_.end(), &key, [](const TADCPicLogInfo* k, TADCObject* d) {
    return Compare(*k, *KeyOf(*d)) < 0;
  });
  items_.insert(at, Item);
  return true;
}

bool TADCSortedPictureLog::Overlaps(TADCPicLogInfo& Info, double B, double E) {
  const double T = Info.DepthTop, D = Info.DepthBottom;
  // a calibration of no depth, or one whose bottom lies above its top,
  // never reaches into a page
  if (!(T < D)) return false;
  // Three cases: the page begins inside the picture, ends inside it, or covers it. Merely touching
  // is no overlap. A picture from 10 to 20 on a page from 15 to 25 gives OverFrom 15 and OverTo
  // 20.
  const bool overlap = (T <= B && B < D) || (T < E && E <= D) || (B <= T && E >= D);
  if (!overlap) return false;
  Info.OverFrom = std::max(B, T);
  Info.OverTo = std::min(E, D);
  return true;
}

// Meant to be called repeatedly with the same BegPage variable. With pictures 0 to 10 and 8 to 20
// on a page from 5 to 15, the first call returns the first picture and moves BegPage to 10; the
// second returns the other with overlap 10 to 15; the third finds BegPage at EndPage and returns
// null. Requiring OverTo beyond BegPage makes each hit advance, so such a loop ends.
TADCObject* TADCSortedPictureLog::FindPicture(double& BegPage, double EndPage) {
  if (BegPage >= EndPage) return nullptr;
  for (TADCObject* doc : items_) {
    // the walk always moves down the page
    if (Overlaps(*doc->ADC_PicLogInfo, BegPage, EndPage) && doc->ADC_PicLogInfo->OverTo > BegPage) {
      BegPage = doc->ADC_PicLogInfo->OverTo;
      return doc;
    }
  }
  return nullptr;
}

TADCObject* TADCSortedPictureLog::GetFirstPicture(double BegPage, double EndPage) {
  if (BegPage >= EndPage) return nullptr;
  // The test also sets the overlap of the returned picture, which AddHeader reads.
  for (TADCObject* doc : items_)
    if (Overlaps(*doc->ADC_PicLogInfo, BegPage, EndPage)) return doc;
  return nullptr;
}

TADCObject* TADCSortedPictureLog::GetMaxWidthImage(TSClass_LogBoreholeDocuments& PicConf) {
  TADCObject* best = nullptr;
  int32_t bestWidth = 0;
  for (TADCObject* doc : items_) {
    int32_t left = 0, right = 0;
    PicConf.GetLeftRight(*doc, left, right, PicLogImage(*doc)->Width());
    // The first document is taken whatever its width, so a log with entries never returns null;
    // the strict comparison keeps the earlier of equal widths.
    if (!best || right - left > bestWidth) {
      best = doc;
      bestWidth = right - left;
    }
  }
  return best;
}

bool TADCSortedPictureLog::PageImageSize(TSClass_LogBoreholeDocuments& PicConf, double BegPage, double EndPage,
                                         int32_t& Width, int32_t& Height, int64_t MaxPixels) {
  Width = Height = 0;
  TADCObject* widest = GetMaxWidthImage(PicConf);
  if (!widest) return false;
  const TSJPGImage& image = *PicLogImage(*widest);
  int32_t left = 0, right = 0;
  PicConf.GetLeftRight(*widest, left, right, image.Width());
  // The resolution runs to the last row here even when PixBottom is set, unlike the one used for
  // drawing.
  const double r = PicLogResolution(*widest->ADC_PicLogInfo, image.Height(), true);
  const double rows = (EndPage - BegPage) * r;
  // Rejects NaN, a reversed range and zero resolution, and bounds the value before it is converted
  // to an integer.
  if (!std::isfinite(rows) || rows <= 0 || rows > 1e12) return false;
  const int64_t h = std::llround(RoundHalfEvenReal(rows));
  const int64_t w = right - left;
  if (h <= 0 || w <= 0) return false;
  // The comparison in floating point comes first so that h * w is formed only when it cannot
  // overflow. A 10 m range at 100 pixels per metre and 500 columns gives 500 by 1000.
  if (RoundHalfEvenReal(rows * double(w)) <= double(MaxPixels) && h * w <= MaxPixels) {
    Width = int32_t(w);
    Height = int32_t(h);
    return true;
  }
  // Reduced to the cap, keeping the proportion of the height to the full
  // width of the picture.
  const double g = double(h) / double(image.Width());
  // Solves height * height / g = cap. For h 1000, an image width of 500 and a cap of 125000, g is
  // 2, the height 500 and the width 250.
  const double newHeight = std::min(RoundHalfEvenReal(std::sqrt(g * double(MaxPixels))), double(MaxPixels));
  double newWidth = RoundHalfEvenReal(newHeight / g);
  // the rounding may pass the cap by a fraction of a row: the width gives way
  if (newHeight >= 1 && newHeight * newWidth > double(MaxPixels)) newWidth = std::floor(double(MaxPixels) / newHeight);
  if (newHeight < 1 || newWidth < 1 || newWidth > double(INT32_MAX)) return false;
  Width = int32_t(newWidth);
  Height = int32_t(newHeight);
  return true;
}

void TADCSortedPictureLog::PreparePageImage(TSJPGImage& PageImage, TSClass_LogBoreholeDocuments& PicConf,
                                            double BegPage, double EndPage) {
  int32_t w = 0, h = 0;
  // Without a size the image stays as it was, and FillImage skips an image that is still empty.
  if (!PageImageSize(PicConf, BegPage, EndPage, w, h)) return;
  PageImage.BitmapToImage(gfx::TBitmap(w, h));
}

// ----------------------------------------------------------------------------- composition

void TSClass_LogBoreholeDocuments::GetLeftRight(TADCObject& ADC, int32_t& Left, int32_t& Right,
                                                int32_t ImageWidth) const {
  Left = 0;
  Right = ImageWidth;
  TADCPicLogInfo* info = ADC.ADC_PicLogInfo.get();
  if (!info) return;
  // An unset right edge is written back into the calibration, so the call changes the document and
  // later calls see the stored width.
  if (info->PixRight == 0) info->PixRight = ImageWidth;
  if (info->PixLeft < ImageWidth && info->PixRight - info->PixLeft > 0) {
    Left = info->PixLeft;
    Right = info->PixRight;
  }
  // The static margins narrow the range only if columns remain: 100 to 500 with margins 20 and 30
  // becomes 120 to 470.
  if (DisplayStatic() && Left + PosLeft() < Right - PosRight()) {
    Left += PosLeft();
    Right -= PosRight();
  }
}

TRect TSClass_LogBoreholeDocuments::FitVertical(const TADCObject& ADC, int32_t MainHeight, double BegPage,
                                                double EndPage) const {
  TRect r{};
  const TADCPicLogInfo* info = ADC.ADC_PicLogInfo.get();
  if (!info || EndPage == BegPage) return r;
  const double s = MainHeight / (EndPage - BegPage);
  // On a page from 10 to 20 drawn 1000 pixels high, an overlap from 12 to 15 lands on rows 200 to
  // 500.
  r.Top = RoundHalfEven((info->OverFrom - BegPage) * s);
  r.Bottom = RoundHalfEven((info->OverTo - BegPage) * s);
  return r;
}

void TSClass_LogBoreholeDocuments::FitHorizontal(TRect& Rect, int32_t MainWidth, int32_t TempWidth,
                                                 double Ratio) const {
  const double H = Rect.Bottom - Rect.Top;
  // The full width is used when so set, when the page is narrower than the source, or when the
  // ratio is unusable; the negated comparison also catches NaN.
  if (MaxWidthScale() || MainWidth < TempWidth || !(Ratio > 0) || !std::isfinite(Ratio)) {
    Rect.Left = 0;
    Rect.Right = MainWidth;
    return;
  }
  // Ratio is height over width, so a strip 300 high with ratio 2 is 150 wide. On a page 400 wide
  // it lies at 125 to 275 centred, 250 to 400 at the right and 0 to 150 at the left. The upper
  // limit keeps the rounding within 32 bits.
  const double stripWidth = std::min(H / Ratio, double(INT32_MAX / 2));
  switch (Align()) {
    case FitType::Center: {
      const int32_t m = RoundHalfEven(MainWidth / 2.0);
      const int32_t w = std::min(RoundHalfEven(stripWidth / 2), m);
      Rect.Left = m - w;
      Rect.Right = m + w;
      break;
    }
    case FitType::RightUpper:
      Rect.Right = MainWidth;
      Rect.Left = std::max(MainWidth - RoundHalfEven(stripWidth), 0);
      break;
    case FitType::LeftLower:
    case FitType::UnFit:
    default:
      Rect.Left = 0;
      Rect.Right = std::min(RoundHalfEven(stripWidth), MainWidth);
      break;
  }
}

void PictureLogFillBitmap(const TSClass_LogBoreholeDocuments& conf, TADCObject& ADC, gfx::TBitmap& main,
                          double BegPage, double EndPage) {
  if (EndPage == BegPage || !ADC.ADC_PicLogInfo) return;
  const TSJPGImage* image = PicLogImage(ADC);
  if (!image) return;
  const TADCPicLogInfo& info = *ADC.ADC_PicLogInfo;
  const double r = PicLogResolution(info, image->Height(), false);
  // Converts the overlap from depth to source rows: PixTop 100 at depth 10 and 100 pixels per
  // metre turn 12 to 15 into rows 300 to 600.
  const double fy1 = RoundHalfEvenReal(info.PixTop + (info.OverFrom - info.DepthTop) * r);
  const double fy2 = RoundHalfEvenReal(fy1 + (info.OverTo - info.OverFrom) * r);
  // Bounding the rows first keeps the conversion to 32 bits valid.
  if (!std::isfinite(fy1) || !std::isfinite(fy2) || std::fabs(fy1) > 1e9 || std::fabs(fy2) > 1e9) return;
  const int32_t y1 = int32_t(fy1), y2 = int32_t(fy2);
  int32_t left = 0, right = 0;
  conf.GetLeftRight(ADC, left, right, image->Width());
  if (right - left < 1 || y2 - y1 < 1) return;
  TRect dest = conf.FitVertical(ADC, main.Height, BegPage, EndPage);
  conf.FitHorizontal(dest, main.Width, right - left, double(y2 - y1) / double(right - left));
  StretchInto(*image->Bitmap(), TRect{left, y1, right, y2}, main, dest);
}

void TSClass_LogBoreholeDocuments::FillImage(TADCObject& ADC, TSJPGImage& MainImage, double BegPage,
                                             double EndPage) const {
  if (MainImage.IsEmpty()) return;
  // Each call copies the whole page bitmap and hands it back, so composing several pictures costs
  // less through PictureLogFillBitmap on one bitmap.
  gfx::TBitmap main = TakeBitmap(MainImage);
  PictureLogFillBitmap(*this, ADC, main, BegPage, EndPage);
  MainImage.BitmapToImage(std::move(main));
}

void TSClass_LogBoreholeDocuments::AddHeader(TADCObject* FirstADC, TADCPictureLogPages& PictureLogPages,
                                             int32_t MainImageWidth, int32_t MainImageHeight, double BegPage,
                                             double EndPage) const {
  if (!FirstADC || !FirstADC->ADC_PicLogInfo) return;
  const TSJPGImage* image = PicLogImage(*FirstADC);
  if (!image || image->Width() == 0 || MainImageWidth <= 0) return;
  const TADCPicLogInfo& info = *FirstADC->ADC_PicLogInfo;
  if (info.PixHeaderBottom - info.PixHeaderTop <= 0) return;
  int32_t top = info.PixHeaderTop, bottom = info.PixHeaderBottom;
  TSClass_LogBoreholeDocumentsHeader* header = LogBoreholeDocumentsHeader();
  if (header) {
    // Records the full header height, before the user's margins are taken off.
    header->Pixel = bottom - top;
    if (header->UserSelection()) {
      if ((bottom - header->PosBottom()) - (top + header->PosTop()) < 1) return;
      top += header->PosTop();
      bottom -= header->PosBottom();
    }
  }
  int32_t left = 0, right = 0;
  GetLeftRight(*FirstADC, left, right, image->Width());
  if (right - left < 1 || right <= 0) return;
  const int64_t capPixels = PictureLogMaxPagePixels();
  if (int64_t(right) * (bottom - top) > capPixels) return;
  gfx::TBitmap strip(right, bottom - top);
  // The cut columns are spread over a strip as wide as the right edge: columns 100 to 500 fill 500
  // pixels. The final proportion still comes from ratio, which uses the 400 real columns.
  StretchInto(*image->Bitmap(), TRect{left, top, right, bottom}, strip, TRect{0, 0, right, bottom - top});
  const double ratio = double(bottom - top) / double(right - left);
  const double r = PicLogResolution(info, image->Height(), false);
  const TRect page = FitVertical(*FirstADC, MainImageHeight, BegPage, EndPage);
  const double overRows = (info.OverTo - info.OverFrom) * r;
  if (!(overRows > 0)) return;
  // Gives the header the vertical scale of the picture on the page: 200 header rows, with 1000
  // overlap rows drawn 500 pixels high, become 100 pixels.
  const double height = RoundHalfEvenReal((bottom - top) / overRows * (page.Bottom - page.Top));
  if (!(height >= 1) || height * double(MainImageWidth) > double(capPixels)) return;
  TRect dest{0, 0, 0, int32_t(height)};
  FitHorizontal(dest, MainImageWidth, image->Width(), ratio);
  gfx::TBitmap out(MainImageWidth, int32_t(height));
  StretchInto(strip, TRect{0, 0, strip.Width, strip.Height}, out, dest);
  // The header is created on first use and its image replaced afterwards; the early returns above
  // leave an existing header untouched.
  if (!PictureLogPages.Header) PictureLogPages.Header = std::make_unique<TADCPictureLogHeader>();
  PictureLogPages.Header->HeaderImage->BitmapToImage(std::move(out));
}

}  // namespace stavix
