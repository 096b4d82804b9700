/*
 * Turns a document's stored content into a displayable picture and draws it, along with plain text
 * and white backgrounds, on a device context. ADCCreatePicture loads the content into one of two
 * picture classes, and the drawing and size functions find out by dynamic_cast which one they were
 * given. The project store reaches these functions through the callback table that
 * RegisterADCPictureServices fills, so registration has to come before the store uses those
 * callbacks.
 */
#include "graphics/ADC_Pictures.h"

#include <algorithm>

#include "core/EStavixError.h"
#include "graphics/TS_Font.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

TStavixImageFormat ADCImageFormatOfType(StringView type) {
  using F = TStavixImageFormat;
  for (F f : {F::sifmt_jpeg, F::sifmt_jpg, F::sifmt_bmp, F::sifmt_png, F::sifmt_tiff, F::sifmt_ico, F::sifmt_pcx,
              F::sifmt_tif})
    if (SameText(type, ImageFormatName(f))) return f;
  return F::sifmt_unknown;
}

std::unique_ptr<TADCPreparedData> ADCCreatePicture(const TADCObject& doc, bool metafile) {
  static const Bytes kNoContent;
  // A document without data is loaded as empty content, which leaves the outcome to the picture's
  // own loader.
  const Bytes& content = doc.ADC_DATA ? doc.ADC_DATA->Data() : kNoContent;
  if (metafile) {
    auto picture = std::make_unique<TADCMetafilePicture>();
    picture->Metafile.LoadFromStream(content);
    return picture;
  }
  auto picture = std::make_unique<TADCRasterPicture>();
  picture->Image.LoadFromStream(content, ADCImageFormatOfType(doc.ADC_TYPE));
  return picture;
}

TSJPGImage* ADCRasterPicture(const TADCObject& doc) {
  // The cast gives null both for an absent picture and for another kind. The returned pointer
  // refers into the object held by ADC_PRDATA, so it must not be used once that is replaced or
  // freed.
  auto* p = dynamic_cast<TADCRasterPicture*>(doc.ADC_PRDATA.get());
  return p ? &p->Image : nullptr;
}

TSMetafile* ADCMetafilePicture(const TADCObject& doc) {
  auto* p = dynamic_cast<TADCMetafilePicture*>(doc.ADC_PRDATA.get());
  return p ? &p->Metafile : nullptr;
}

bool ADCDrawPicture(const TADCPreparedData& picture, gfx::DeviceContext& dc, const TRect& target, bool fit) {
  if (const auto* raster = dynamic_cast<const TADCRasterPicture*>(&picture)) {
    if (raster->Image.IsEmpty()) return false;
    // the plain draw of a document's picture (no transparent colour) changes
    // nothing of the image
    const_cast<TSJPGImage&>(raster->Image).DrawWithoutEffects(dc, target, fit);
    return true;
  }
  // For a metafile the result is that of StrBlt, so false can also come from the drawing itself.
  if (const auto* metafile = dynamic_cast<const TADCMetafilePicture*>(&picture))
    return metafile->Metafile.StrBlt(dc, target, fit);
  return false;
}

bool ADCPictureSize(const TADCPreparedData& picture, int32_t& width, int32_t& height) {
  const auto* raster = dynamic_cast<const TADCRasterPicture*>(&picture);
  // On false, width and height keep the caller's values.
  if (!raster || raster->Image.IsEmpty()) return false;
  width = raster->Image.Width();
  height = raster->Image.Height();
  return true;
}

void ADCDrawInfoText(gfx::DeviceContext& dc, const TRect& target, const String& text) {
  if (target.Right <= target.Left || target.Bottom <= target.Top || text.empty()) return;
  dc.SaveDC();
  dc.IntersectClipRect(target);
  dc.SetBkMode(gfx::BkMode::Transparent);
  dc.SetTextColor(gfx::RGB(0, 0, 0));
  dc.SetTextAlign(0);
  const int32_t width = target.Right - target.Left;
  // At least 1, so that y advances with every line and can reach the bottom.
  const int32_t lineHeight = std::max<int32_t>(1, dc.GetTextMetrics().Height);
  int32_t y = target.Top;
  const auto writeLine = [&](const String& line) {
    if (!line.empty()) dc.TextOut(target.Left, y, line);
    y += lineHeight;
  };
  for (const String& paragraph : SplitTextLines(text)) {
    if (y >= target.Bottom) break;
    String line;
    size_t at = 0;
    // Using <= lets an empty paragraph run once with an empty word, and the final writeLine then
    // leaves a blank line.
    while (at <= paragraph.size() && y < target.Bottom) {
      size_t end = paragraph.find(u' ', at);
      if (end == String::npos) end = paragraph.size();
      const String word = paragraph.substr(at, end - at);
      const String candidate = line.empty() ? word : line + u' ' + word;
      // With a width of 50, "total" at 30 fits, but "total sum" at 58 does not: "total" is written
      // and "sum" starts the next line. A single word that is too wide stays whole and is cut by
      // the clip rectangle.
      if (!line.empty() && dc.GetTextExtent(candidate).CX > width) {
        writeLine(line);
        line = word;
      } else {
        line = candidate;
      }
      at = end + 1;
    }
    // Writes the words still held after the last break, unless the target is already full.
    if (y < target.Bottom) writeLine(line);
  }
  dc.RestoreDC();
}

void ADCFillWhite(gfx::DeviceContext& dc, const TRect& target) {
  dc.FillRect(target, gfx::CreateSolidBrush(gfx::RGB(255, 255, 255)));
}

void RegisterADCPictureServices() {
  TPJO_DocumentDisplayServices& display = PJO_DocumentDisplayServices();
  display.CreatePicture = ADCCreatePicture;
  display.DrawPicture = ADCDrawPicture;
  display.PictureSize = ADCPictureSize;
  display.DrawInfoText = ADCDrawInfoText;
  display.FillWhite = ADCFillWhite;
}

}  // namespace stavix
