#pragma once
// The pictures shown in place of documents of the archive: a raster picture
// or a metafile picture made from a document's content, and the registration
// through which the project store's document preparation makes them.
#include <memory>

#include "graphics/Images.h"
#include "projectstore/ADC_OBJ.h"

namespace stavix {

// A raster picture shown for a document.
class TADCRasterPicture : public TADCPreparedData {
 public:
  TSJPGImage Image;
};

// A metafile picture shown for a document.
class TADCMetafilePicture : public TADCPreparedData {
 public:
  TSMetafile Metafile;
};

// The raster format a document type names ("JPEG", "JPG", "BMP", "PNG",
// "TIFF", "ICO", "PCX", "TIF", case ignored); sifmt_unknown for any other.
TStavixImageFormat ADCImageFormatOfType(StringView type);

// The picture of a document's loaded content: a metafile picture, or a
// raster picture of the format of the document's type. Unreadable content
// raises the picture's error ("Invalid Metafile", 2816).
std::unique_ptr<TADCPreparedData> ADCCreatePicture(const TADCObject& doc, bool metafile);

// The prepared picture of a document as raster or metafile picture; null for
// anything else (no picture, an information object, a loaded layout).
TSJPGImage* ADCRasterPicture(const TADCObject& doc);
TSMetafile* ADCMetafilePicture(const TADCObject& doc);

// Lets the project store's document preparation make these pictures.
void RegisterADCPictureServices();

}  // namespace stavix
