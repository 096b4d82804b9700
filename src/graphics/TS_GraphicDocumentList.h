#pragma once
// The documents a graphic shows (pictures of core boxes, borehole photos):
// the list of documents to draw with the state of their last loading, and
// the picture-log pages a strip of borehole photographs is cut into by depth,
// with an optional header image. Plain run-time containers; the elements
// that show documents fill and draw them.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/TS_Collections.h"
#include "projectstore/ADC_OBJ.h"

namespace stavix {

class TSJPGImage;  // graphics/Images.h

class TADCPictureLogHeader {
 public:
  TADCPictureLogHeader();  // the image is created empty
  ~TADCPictureLogHeader();
  std::unique_ptr<TSJPGImage> HeaderImage;
};

class TADCPictureLogPage {
 public:
  TADCPictureLogPage();  // the image is created empty
  ~TADCPictureLogPage();
  int32_t Page = 0;
  double BegPage = 0;  // depth range of the page
  double EndPage = 0;
  std::unique_ptr<TSJPGImage> PageImage;
};

class TADCPictureLogPages : public TStavixObjectCollection<TADCPictureLogPage> {
 public:
  // Appends a new page and answers it.
  TADCPictureLogPage* AddPage(int32_t Page, double BegPage, double EndPage);
  // The first page of that number whose depths equal the given ones (within
  // the smaller absolute value x 1e-12, at least 1e-12); null when none.
  TADCPictureLogPage* FindPage(int32_t Page, double BegPage, double EndPage) const;
  // Frees all pages and the header.
  void Clear();
  std::unique_ptr<TADCPictureLogHeader> Header;
};

class TADCGraphicADCs {
 public:
  String ActProblem;
  uint16_t ActProblemMsgID = 0;
  String LastLoadedFile;
  String ADCObjectsPRJID;
  String ADCObjectsINVID;
  TADCObjectList ADCList;
  std::vector<String> ForeignADCIDs;
  TADCPictureLogPages PictureLogPages;

  // Empties the texts and ids, frees the documents and the pages (the
  // picture-log header stays).
  void Clear();
  // Frees all pages and the header.
  void ClearPictureLogPages() { PictureLogPages.Clear(); }
  // Keeps only the documents whose type names a raster format.
  void KeepImagesOnly();
  // Removes the documents without a raster picture, and those whose raster
  // picture has a width or height of 0 (an empty raster picture stays).
  void RemoveEmptyPictures();
  // Rotates every raster picture by the angle of its picture-log calibration
  // (transparent); an angle the picture cannot take leaves it unchanged.
  void RotateImages();
};

}  // namespace stavix
