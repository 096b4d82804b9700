/*
 * Manages the documents a graphic shows and the depth pages of a picture log. The list filters
 * drop documents in place, RotateImages alters the remaining pictures directly, and the page
 * collection is searched by number and depth range.
 */
#include "graphics/TS_GraphicDocumentList.h"

#include <algorithm>
#include <cmath>

#include "graphics/ADC_Pictures.h"
#include "graphics/Images.h"

namespace stavix {

namespace {

// The tolerance grows with the depths: near 100 it is 1e-10, so 100 and 100.00000000005 are equal.
// Against 0 the floor of 1e-12 applies.
bool PicLogDepthEqual(double a, double b) {
  const double tolerance = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
  return std::fabs(a - b) <= tolerance;
}

}  // namespace

TADCPictureLogHeader::TADCPictureLogHeader() : HeaderImage(std::make_unique<TSJPGImage>()) {}
// Defined here because unique_ptr needs the complete TSJPGImage to delete it, and the header just
// declares that class.
TADCPictureLogHeader::~TADCPictureLogHeader() = default;
TADCPictureLogPage::TADCPictureLogPage() : PageImage(std::make_unique<TSJPGImage>()) {}
TADCPictureLogPage::~TADCPictureLogPage() = default;

TADCPictureLogPage* TADCPictureLogPages::AddPage(int32_t Page, double BegPage, double EndPage) {
  auto* page = new TADCPictureLogPage();
  page->Page = Page;
  page->BegPage = BegPage;
  page->EndPage = EndPage;
  // The fields are filled before the page goes into the collection, which frees it later through
  // FreeAll.
  Insert(page);
  return page;
}

TADCPictureLogPage* TADCPictureLogPages::FindPage(int32_t Page, double BegPage, double EndPage) const {
  for (int i = 0; i < Count(); ++i) {
    TADCPictureLogPage* p = At(i);
    if (p->Page == Page && PicLogDepthEqual(p->BegPage, BegPage) && PicLogDepthEqual(p->EndPage, EndPage)) return p;
  }
  return nullptr;
}

void TADCPictureLogPages::Clear() {
  FreeAll();
  Header.reset();
}

void TADCGraphicADCs::Clear() {
  ActProblem.clear();
  ActProblemMsgID = 0;
  LastLoadedFile.clear();
  ADCObjectsPRJID.clear();
  ADCObjectsINVID.clear();
  ADCList.Clear();
  ForeignADCIDs.clear();
  PictureLogPages.FreeAll();
}

void TADCGraphicADCs::KeepImagesOnly() {
  ADCList.RemoveIf([](const TADCObject& doc) {
    return ADCImageFormatOfType(doc.ADC_TYPE) == TStavixImageFormat::sifmt_unknown;
  });
}

void TADCGraphicADCs::RemoveEmptyPictures() {
  ADCList.RemoveIf([](const TADCObject& doc) {
    const TSJPGImage* image = ADCRasterPicture(doc);
    return !image || image->Width() == 0 || image->Height() == 0;
  });
}

void TADCGraphicADCs::RotateImages() {
  for (int i = 0; i < ADCList.Count(); ++i) {
    TADCObject& doc = *ADCList.At(i);
    TSJPGImage* image = ADCRasterPicture(doc);
    // The angle is read from the document and stays there, so a second call turns the picture
    // again.
    if (!image || !doc.ADC_PicLogInfo || doc.ADC_PicLogInfo->Angle == 0) continue;
    image->RotateImage(doc.ADC_PicLogInfo->Angle, nullptr, true);
  }
}

}  // namespace stavix
