#pragma once
// The pictures shown in place of documents of the archive: a raster picture
// or a metafile picture made from a document's content, and the registration
// through which the project store's document preparation makes them.
#include <cstdint>
#include <memory>

#include "core/StavixTypes.h"
#include "graphics/GfxDeviceContext.h"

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

// The drawing of prepared pictures for the project store's documents:
// a raster or metafile picture stretched into the target (fitted to its
// aspect with fit); false for anything else.
bool ADCDrawPicture(const TADCPreparedData& picture, gfx::DeviceContext& dc, const TRect& target, bool fit);
// The pixel size of a raster picture; false for anything else.
bool ADCPictureSize(const TADCPreparedData& picture, int32_t& width, int32_t& height);
// A text in black with the context's font, word-wrapped at spaces to the
// target's width (lines break at CR LF, CR or LF too), from the top left;
// lines below the target are cut off.
void ADCDrawInfoText(gfx::DeviceContext& dc, const TRect& target, const String& text);
// The rectangle filled white.
void ADCFillWhite(gfx::DeviceContext& dc, const TRect& target);

// Lets the project store's document preparation make these pictures and
// its documents draw them.
void RegisterADCPictureServices();

}  // namespace stavix
