/*
 * Passes a change of document links on to the parts of a graphic, and hands out the graphic's
 * shared document cache. It also fills the project store's display slots, through which a layout
 * is first prepared and then drawn. Registration has to run before the store displays a layout
 * through these slots.
 */
#include "layouts/TS_GraphicADCs.h"

#include "graphics/ADC_Pictures.h"
#include "graphics/Images.h"
#include "graphics/TS_GraphicBasic.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicDraw.h"
#include "layouts/TS_GraphicObjects.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

void TSClass_Graphic::ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& ChangeInfo) {
  // the frames take the change first, then sections and site plans (kept as
  // stored while their classes are not built: those do nothing)
  if (const TSClass_GraphicObjects* objects = GraphicObjects()) {
    // The frames are gathered first, so their reactions cannot disturb the index loop over the
    // collection.
    std::vector<TSClass_GraphicElementar*> frames;
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i); e && e->Basic())
        if (const uint16_t kind = e->Basic()->Ident(); kind == SLOT_SObjectFrame || kind == SLOT_MObjectFrame)
          frames.push_back(e);
    for (TSClass_GraphicElementar* f : frames) f->ChangeInternalDocumentLinks(ChangeInfo);
  }
  for (uint8_t ident : {uint8_t(8), uint8_t(9)})
    if (TS_Stavix* child = GetChild(ident)) child->ChangeInternalDocumentLinks(ChangeInfo);
  // These two children are lists, so their items are told, not the list itself.
  for (uint8_t ident : {uint8_t(13), uint8_t(14)})
    if (TS_Stavix* list = GetChild(ident))
      for (int i = 0; i < list->Count(); ++i)
        if (TS_Stavix* item = list->ObjectAt(i)) item->ChangeInternalDocumentLinks(ChangeInfo);
}

// Created on first use. DATA_ClearObjects drops the cache, so fetch the pointer again after that.
TADCObjectsCache* TSClass_Graphic::GraphADCObjectsCache() {
  if (!adcObjectsCache_) adcObjectsCache_ = std::make_shared<TADCObjectsCache>();
  return adcObjectsCache_.get();
}

void RegisterGraphicDocumentDisplay() {
  RegisterADCPictureServices();
  TPJO_DocumentDisplayServices& display = PJO_DocumentDisplayServices();
  display.PrepareGraphicDisplay = [](TS_Stavix& graphic) { graphic.PrepareDrawStavixClass(nullptr); };
  // any other prepared object draws nothing through its slot
  display.DrawGraphic = [](TS_Stavix& graphic, gfx::DeviceContext& dc, const TRect& target, const TRect& clip,
                           int32_t resolution, bool keepAspect) {
    TSL_ExtendedDrawOptions options;
    options.KeepAspect = keepAspect;
    // DrawStavixClass takes the rectangle by non-const reference, so it gets a copy.
    TRect into = target;
    return graphic.DrawStavixClass(dc, resolution, into, clip, &options);
  };
}

}  // namespace stavix
