// The image log: a borehole log element built from documents shows the
// calibrated photographs of its location, cut to the depth range of each
// page, beside the other columns of its group.
#include <algorithm>
#include <cmath>
#include <utility>

#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_PictureLog.h"
#include "graphics/ADC_Pictures.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/GraphicRound.h"
#include "graphics/Images.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignOutLine.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

// The documents are filed under the location itself.
constexpr uint8_t kImageLogLinkLocation = 0;

// The rectangle shrunk to the aspect of a source of that size, placed by
// the fitting: left or bottom, centred, right or top; unchanged unfitted.
TRect FitToAspect(TRect dest, double sourceWidth, double sourceHeight, FitType align) {
  const double dw = dest.Right - dest.Left, dh = dest.Bottom - dest.Top;
  if (align == FitType::UnFit || sourceWidth <= 0 || sourceHeight <= 0 || dw <= 0 || dh <= 0) return dest;
  // The smaller ratio lets the source fit both ways. A 200 by 100 source in a 400 by 300 rectangle
  // gives min(2, 3) = 2, hence 400 by 200; centred, it starts 50 below the top.
  const double scale = std::min(dw / sourceWidth, dh / sourceHeight);
  const int32_t w = RoundHalfEven(sourceWidth * scale), h = RoundHalfEven(sourceHeight * scale);
  switch (align) {
    case FitType::LeftLower:
      dest.Right = dest.Left + w;
      dest.Top = dest.Bottom - h;
      break;
    case FitType::RightUpper:
      dest.Left = dest.Right - w;
      dest.Bottom = dest.Top + h;
      break;
    case FitType::Center:
    // Any fitting not named above is centred too. Right and bottom are added from w and h, so
    // rounding the position cannot change the size.
    default: {
      const int32_t left = dest.Left + RoundHalfEven((dw - w) / 2), top = dest.Top + RoundHalfEven((dh - h) / 2);
      dest = TRect{left, top, left + w, top + h};
      break;
    }
  }
  return dest;
}

// The converted corners may come in either order, while the size tests in DrawPictureLog need left
// below right and top below bottom.
TRect NormalizedRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return TRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

}  // namespace

bool TSClass_DrawLog::IsImageLog() const { return LogParams()->LogDataSource()->BuildFromDocuments(); }

void TSClass_DrawLog::CreateDocumentPictures() {
  // Created on demand, since GetPictureLogPage and HasPict read the documents from here.
  if (!FGraphicADCs) FGraphicADCs = std::make_unique<TADCGraphicADCs>();
  TADCGraphicADCs& adcs = *FGraphicADCs;
  TSClass_StavixObject* location = GetLoadedFrameObject();
  TPJO_Database* db = INFO_GetDatabase();
  // Without a location or a database no documents are fetched.
  if (!location || !db) return;
  if (!DOCUMENTS_PrepareADCObjects(kImageLogLinkLocation, location->LocationINVID(), adcs)) return;
  // Clears messages left from before, ahead of building the list.
  adcs.ActProblem.clear();
  adcs.ActProblemMsgID = 0;
  const String source = location->TRANSLATE_GeneralData(LogParams()->LogDataSource()->DocumentSource(), 0, 0);
  DOCUMENTS_PrepareADCList(source, adcs);
  adcs.KeepImagesOnly();
  // The project works on its own document lists: the documents move there
  // for the calibration and the preparation and come back in their order.
  TADCObjects prepared;
  // The documents change owner here: ADCList stays empty until the loop after the try block has
  // moved them back.
  for (std::unique_ptr<TADCObject>& doc : adcs.ADCList.ExtractAll()) prepared.Add(std::move(doc));
  try {
    db->DOCUMENTS_LoadBoreholeImageDescriptions(prepared);
    db->DOCUMENTS_ADCPrepareList(prepared, ADCPrepareBit(TADC_PrepareOption::AdcPo_GraphicDisplay));
  } catch (const std::exception& e) {
    // The exception is recorded and goes no further, so the documents still return to ADCList
    // after a failed preparation.
    AddGraphException(e);
  }
  while (prepared.Count() > 0) adcs.ADCList.Add(prepared.Extract(prepared.At(0)));
  // Pictures without content go before the rotation and never reach the pages.
  adcs.RemoveEmptyPictures();
  adcs.RotateImages();
}

// Pages are rendered on first use and then found again by number and depth range, until CalcDraw
// clears them. The result is nullptr without documents; a page without pictures does exist, but
// its image is empty.
TADCPictureLogPage* TSClass_DrawLog::GetPictureLogPage(int32_t PageNr, double PageEnd, double PageBegin) {
  if (!FGraphicADCs || FGraphicADCs->ADCList.Count() == 0) return nullptr;
  TADCGraphicADCs& adcs = *FGraphicADCs;
  TSClass_LogBoreholeDocuments& conf = *LogParams()->LogBoreholeDocuments();
  TADCSortedPictureLog sorted;
  for (int i = 0; i < adcs.ADCList.Count(); ++i) sorted.Add(adcs.ADCList.At(i));
  TADCPictureLogPage* page = adcs.PictureLogPages.FindPage(PageNr, PageBegin, PageEnd);
  if (!page) {
    // The page is stored before it is filled, so a range without pictures is not searched again at
    // the next drawing.
    page = adcs.PictureLogPages.AddPage(PageNr, PageBegin, PageEnd);
    // The search runs on this copy, because the unchanged PageBegin is still needed for the size
    // and for filling the bitmap.
    double begin = PageBegin;
    if (TADCObject* doc = sorted.FindPicture(begin, PageEnd)) {
      int32_t w = 0, h = 0;
      if (sorted.PageImageSize(conf, PageBegin, PageEnd, w, h)) {
        gfx::TBitmap bitmap(w, h);
        for (; doc; doc = sorted.FindPicture(begin, PageEnd))
          PictureLogFillBitmap(conf, *doc, bitmap, PageBegin, PageEnd);
        page->PageImage->BitmapToImage(std::move(bitmap));
      }
    }
  }
  TSClass_LogBoreholeDocumentsHeader* header = conf.LogBoreholeDocumentsHeader();
  // The header is made once for all pages, from the first picture in the depth range of page 1,
  // whichever page is drawn first. It takes its size from this page's image, which therefore must
  // not be empty.
  if (header && header->DrawHeader() && !adcs.PictureLogPages.Header && !page->PageImage->IsEmpty()) {
    const double firstBegin = GetPageBeg(1), firstEnd = GetPageEnd(1);
    if (TADCObject* first = sorted.GetFirstPicture(firstBegin, firstEnd))
      conf.AddHeader(first, adcs.PictureLogPages, page->PageImage->Width(), page->PageImage->Height(), firstBegin,
                     firstEnd);
  }
  sorted.Clear();
  return page;
}

// PageEnd comes before PageBegin in the parameters. Both are doubles, so the compiler does not
// notice when a call swaps them.
void TSClass_DrawLog::DrawPictureLog(gfx::DeviceContext* DC, IGrfExpGroup* Group, double PageEnd, double PageBegin,
                                     int32_t PageNr, const TSL_DrawOptions& Opt, const TWO_System& World,
                                     const TSL_RenderSettings& Render) {
  TADCPictureLogPage* page = GetPictureLogPage(PageNr, PageEnd, PageBegin);
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!page || !sp) return;
  TSClass_LogBoreholeDocuments& conf = *LogParams()->LogBoreholeDocuments();
  // Left and right come from the extent of the element; top and bottom are filled in by
  // CalculateLayerY.
  conf.PageRect = TRect{ExtR.Left, 0, ExtR.Right, 0};
  double from = 0, to = 0;
  // The page's own range is passed as the layer too, so the rectangle covers the whole depth shown
  // on the page.
  if (!CalculateLayerY(PageBegin, PageEnd, PageBegin, PageEnd, sp->GraphicOutScale(), from, to, conf.PageRect.Top,
                       conf.PageRect.Bottom))
    return;
  conf.FrameRect = conf.PageRect;
  TSJPGImage& image = *page->PageImage;
  if (!image.IsEmpty() && DC) {
    const TRect target = NormalizedRect(World.ConWX(conf.PageRect.Left), World.ConWY(conf.PageRect.Top),
                                        World.ConWX(conf.PageRect.Right), World.ConWY(conf.PageRect.Bottom));
    const int32_t imageWidth = image.Width(), imageHeight = image.Height();
    TRect source{0, 0, imageWidth, imageHeight};
    TRect dest = target;
    // Full alignment stretches the complete image over the target, without cutting or keeping its
    // aspect.
    if (conf.AlignFull()) {
      conf.DisplayWidth = imageWidth;
      conf.NewLeft = 0;
      conf.MaxCutLeft = 0;
    } else {
      const double destWidth = target.Right - target.Left, destHeight = target.Bottom - target.Top;
      // The image part with the target's aspect at full height. For an image of 1000 by 2000 and a
      // target of 200 by 800 it is 2000 * 200 / 800 = 500 pixels. MaxCutLeft is then 500, and a
      // CutLeft of 600 is held at 500, which shows pixels 500 to 1000.
      const double shown = destHeight > 0 ? RoundHalfEvenReal(imageHeight * (destWidth / destHeight)) : imageWidth;
      conf.DisplayWidth = int32_t(std::clamp(shown, 0.0, double(imageWidth)));
      conf.MaxCutLeft = std::max(imageWidth - conf.DisplayWidth, 0);
      conf.NewLeft = std::clamp(conf.CutLeft(), 0, conf.MaxCutLeft);
      source = TRect{conf.NewLeft, 0, conf.NewLeft + conf.DisplayWidth, imageHeight};
      // This matters when the image is narrower than the wanted part. At 300 by 2000 in the same
      // target the scale is 0.4, giving 120 by 800, placed by Align.
      dest = FitToAspect(target, conf.DisplayWidth, imageHeight, conf.Align());
    }
    if (source.Right > source.Left && dest.Right > dest.Left && dest.Bottom > dest.Top)
      image.DrawWithoutEffects(*DC, dest, source, false);
    const TSClass_LogBoreholeDocumentsHeader* header = conf.LogBoreholeDocumentsHeader();
    const TADCPictureLogHeader* headerImage = FGraphicADCs->PictureLogPages.Header.get();
    if (header && header->DrawHeader() && headerImage && !headerImage->HeaderImage->IsEmpty() &&
        (header->RepeatHeader() || PageNr == 1) && imageHeight > 0) {
      TSJPGImage& strip = *headerImage->HeaderImage;
      const int32_t headerHeight = strip.Height();
      // The header is scaled like the image. With 800 units for 2000 pixels, a strip 100 pixels
      // high becomes 40 high.
      const int32_t height = RoundHalfEven(double(dest.Bottom - dest.Top) / imageHeight * headerHeight);
      // The strip is cut at the same place as the image so that both line up, and held within its
      // own width in case it is narrower.
      const int32_t left = std::min(conf.NewLeft, strip.Width());
      const int32_t width = std::min(conf.DisplayWidth, strip.Width() - left);
      if (height > 0 && width > 0) {
        // The header sits directly on the upper edge of the image, outside the page rectangle when
        // the image reaches its top.
        const TRect headerTarget{dest.Left, dest.Top - height, dest.Right, dest.Top};
        const TRect headerDest = FitToAspect(headerTarget, width, headerHeight, conf.Align());
        strip.DrawWithoutEffects(*DC, headerDest, TRect{left, 0, left + width, headerHeight}, false);
      }
    }
  }
  // The outline does not depend on the image: an empty page still gets its frame, and so does an
  // export without a device context.
  if (TSClass_SignOutLine* outline = conf.SignOutLine()) {
    auto rect = TS_Stavix::CreateRoot<TSClass_DrawRectangle>();
    rect->SetDefaults();
    TSL_DrawOptions opt = Opt;
    const TSClass_GraphicBasic* b = Basic();
    rect->SimpleRectangleOut(this, b ? b->Layer() : 0, DC, Group, World, outline, opt, conf.FrameRect, Render);
    // The rectangle was drawn with this log as its owner and is detached before it is dropped.
    rect->ParentStavix = nullptr;
  }
}

}  // namespace stavix
