#include "layouts/TS_GraphicADCs.h"

#include <algorithm>
#include <cmath>

#include "graphics/ADC_Pictures.h"
#include "graphics/Images.h"
#include "graphics/TS_GraphicBasic.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

bool PicLogDepthEqual(double a, double b) {
  const double tolerance = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
  return std::fabs(a - b) <= tolerance;
}

}  // namespace

TADCPictureLogHeader::TADCPictureLogHeader() : HeaderImage(std::make_unique<TSJPGImage>()) {}
TADCPictureLogHeader::~TADCPictureLogHeader() = default;
TADCPictureLogPage::TADCPictureLogPage() : PageImage(std::make_unique<TSJPGImage>()) {}
TADCPictureLogPage::~TADCPictureLogPage() = default;

TADCPictureLogPage* TADCPictureLogPages::AddPage(int32_t Page, double BegPage, double EndPage) {
  auto* page = new TADCPictureLogPage();
  page->Page = Page;
  page->BegPage = BegPage;
  page->EndPage = EndPage;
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
    if (!image || !doc.ADC_PicLogInfo || doc.ADC_PicLogInfo->Angle == 0) continue;
    image->RotateImage(doc.ADC_PicLogInfo->Angle, nullptr, true);
  }
}

void TSClass_Graphic::ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& ChangeInfo) {
  // the frames take the change first, then sections and site plans (kept as
  // stored while their classes are not built: those do nothing)
  if (const TSClass_GraphicObjects* objects = GraphicObjects()) {
    std::vector<TSClass_GraphicElementar*> frames;
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i); e && e->Basic())
        if (const uint16_t kind = e->Basic()->Ident(); kind == SLOT_SObjectFrame || kind == SLOT_MObjectFrame)
          frames.push_back(e);
    for (TSClass_GraphicElementar* f : frames) f->ChangeInternalDocumentLinks(ChangeInfo);
  }
  for (uint8_t ident : {uint8_t(8), uint8_t(9)})
    if (TS_Stavix* child = GetChild(ident)) child->ChangeInternalDocumentLinks(ChangeInfo);
  for (uint8_t ident : {uint8_t(13), uint8_t(14)})
    if (TS_Stavix* list = GetChild(ident))
      for (int i = 0; i < list->Count(); ++i)
        if (TS_Stavix* item = list->ObjectAt(i)) item->ChangeInternalDocumentLinks(ChangeInfo);
}

void RegisterGraphicDocumentDisplay() {
  RegisterADCPictureServices();
  PJO_DocumentDisplayServices().PrepareGraphicDisplay = [](TS_Stavix& graphic) {
    if (auto* g = dynamic_cast<TSClass_Graphic*>(&graphic)) g->PrepareDrawStavixClass(nullptr);
  };
}

}  // namespace stavix
