// Feeds arbitrary bytes to the composition of calibrated borehole pictures:
// the selector byte chooses the document settings (full width, static
// margins, alignment, header selection); the rest gives up to eight pictures
// (size up to 64 x 64 pixels, depth calibration with any rows, columns and
// depths as stored in a project) and a page range. The sorted picture log
// sizes the page image, which must stay within the pixel cap; the pictures
// are filled into it and the header made from the first one.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "FuzzClasses.h"
#include "boreholelogs/TS_LogSettings.h"
#include "boreholelogs/TS_PictureLog.h"
#include "graphics/ADC_Pictures.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/Images.h"
#include "graphics/TS_GraphicDocumentList.h"

using namespace stavix;

namespace {

struct Reader {
  std::string_view Data;
  size_t At = 0;
  uint8_t Byte() { return At < Data.size() ? uint8_t(Data[At++]) : 0; }
  int16_t Short() { return int16_t(uint16_t(Byte()) | uint16_t(Byte()) << 8); }
  double Depth() { return double(Short()) / 100.0; }
  bool More() const { return At < Data.size(); }
};

// Page images larger than this are sized but not allocated (the sizing is
// what the cap guards; the fill is checked on smaller pages).
constexpr int64_t kFilledPixels = int64_t(1) << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterClassesOnce();
  fuzz::Input in(data, size);
  Reader r{in.Rest};
  auto conf = TS_Stavix::CreateRoot<TSClass_LogBoreholeDocuments>();
  conf->SetMaxWidthScale(in.Selector & 1);
  conf->SetDisplayStatic(in.Selector & 2);
  conf->SetAlign(FitType((in.Selector >> 2) & 3));
  conf->SetPosLeft(r.Short());
  conf->SetPosRight(r.Short());
  TSClass_LogBoreholeDocumentsHeader* header = conf->LogBoreholeDocumentsHeader();
  header->SetUserSelection(in.Selector & 16);
  header->SetPosTop(r.Short());
  header->SetPosBottom(r.Short());
  const double begin = r.Depth(), end = r.Depth();

  std::vector<std::unique_ptr<TADCObject>> docs;
  TADCSortedPictureLog sorted;
  for (int n = 0; n < 8 && r.More(); ++n) {
    auto doc = std::make_unique<TADCObject>();
    doc->ADC_TYPE = u"PNG";
    const int32_t w = 1 + r.Byte() % 64, h = 1 + r.Byte() % 64;
    auto picture = std::make_unique<TADCRasterPicture>();
    picture->Image.BitmapToImage(gfx::TBitmap(w, h, 0xFF000000u | r.Byte()));
    doc->ADC_PRDATA = std::move(picture);
    auto info = std::make_unique<TADCPicLogInfo>();
    info->DepthTop = r.Depth();
    info->DepthBottom = r.Depth();
    info->PixHeaderTop = r.Short();
    info->PixHeaderBottom = r.Short();
    info->PixTop = r.Short();
    info->PixBottom = r.Short();
    info->PixLeft = r.Short();
    info->PixRight = r.Short();
    doc->ADC_PicLogInfo = std::move(info);
    sorted.Add(doc.get());
    docs.push_back(std::move(doc));
  }
  int32_t w = 0, h = 0;
  if (!sorted.PageImageSize(*conf, begin, end, w, h)) return 0;
  if (w < 1 || h < 1 || int64_t(w) * h > PictureLogMaxPagePixels()) std::abort();
  if (int64_t(w) * h > kFilledPixels) return 0;
  gfx::TBitmap page(w, h);
  double at = begin;
  for (TADCObject* doc = sorted.FindPicture(at, end); doc; doc = sorted.FindPicture(at, end))
    PictureLogFillBitmap(*conf, *doc, page, begin, end);
  if (page.Width != w || page.Height != h) std::abort();
  TADCPictureLogPages pages;
  if (TADCObject* first = sorted.GetFirstPicture(begin, end)) conf->AddHeader(first, pages, w, h, begin, end);
  if (pages.Header && !pages.Header->HeaderImage->IsEmpty() &&
      int64_t(pages.Header->HeaderImage->Width()) * pages.Header->HeaderImage->Height() > PictureLogMaxPagePixels())
    std::abort();
  return 0;
}
