#pragma once
// The sorted picture log of an image log: the calibrated borehole pictures
// of a location in depth order, the search for the pictures of a page's
// depth range and the sizing of the page image they are composed into.
// The composition of one picture into the page image is done by the
// borehole-document settings (TSClass_LogBoreholeDocuments, TS_LogSettings.h).
#include <cstdint>
#include <vector>

#include "projectstore/ADC_OBJ.h"

namespace stavix {

class TSClass_LogBoreholeDocuments;
class TSJPGImage;
namespace gfx {
struct TBitmap;
}

// The most pixels of one page image: the image layer's limit of a decoded
// picture (64 Mi pixels of 32 bits).
int64_t PictureLogMaxPagePixels();

// The picture documents of one composition, not owned, ordered by
// ascending DepthBottom and, among equal bottoms, ascending DepthTop;
// documents of equal keys keep the order they were added in. Only
// documents with a calibration and a raster picture are taken.
class TADCSortedPictureLog {
 public:
  // Inserts the document at its place; false (and nothing added) for a
  // document without calibration or raster picture.
  bool Add(TADCObject* Item);
  int Count() const { return int(items_.size()); }
  TADCObject* At(int i) const { return items_.at(size_t(i)); }
  // Forgets the documents without freeing them.
  void Clear() { items_.clear(); }

  static const TADCPicLogInfo* KeyOf(const TADCObject& Item) { return Item.ADC_PicLogInfo.get(); }
  // Negative, 0 or positive as Key1 sorts before, with or after Key2.
  static int Compare(const TADCPicLogInfo& Key1, const TADCPicLogInfo& Key2);

  // The next picture reaching into [BegPage, EndPage]; BegPage moves down
  // to the end of its overlap. None when BegPage is not above EndPage.
  TADCObject* FindPicture(double& BegPage, double EndPage);
  // The first picture reaching into [BegPage, EndPage], BegPage unchanged.
  TADCObject* GetFirstPicture(double BegPage, double EndPage);
  // The picture with the widest column range under the settings (the
  // earlier one of equal widths); none for an empty log.
  TADCObject* GetMaxWidthImage(TSClass_LogBoreholeDocuments& PicConf);
  // The size of the page image of the range: the widest picture's columns
  // by the range at that picture's vertical resolution, reduced to the pixel
  // cap keeping the proportion of the height to the picture's full image
  // width. False when there is no picture or the size is empty.
  bool PageImageSize(TSClass_LogBoreholeDocuments& PicConf, double BegPage, double EndPage, int32_t& Width,
                     int32_t& Height, int64_t MaxPixels = PictureLogMaxPagePixels());
  // Makes the page image a white picture of that size; unchanged without one.
  void PreparePageImage(TSJPGImage& PageImage, TSClass_LogBoreholeDocuments& PicConf, double BegPage,
                        double EndPage);

  // The overlap test: whether the picture reaches into [B, E]; on overlap
  // OverFrom and OverTo of its calibration are set. A calibration whose
  // bottom is not below its top never overlaps.
  static bool Overlaps(TADCPicLogInfo& Info, double B, double E);

 private:
  std::vector<TADCObject*> items_;
};

// FillImage of the settings into the page image's pixels (the page image
// is composed in one bitmap and taken over by the image at the end).
void PictureLogFillBitmap(const TSClass_LogBoreholeDocuments& conf, TADCObject& ADC, gfx::TBitmap& main,
                          double BegPage, double EndPage);

}  // namespace stavix
