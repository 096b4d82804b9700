#include "graphics/ADC_Pictures.h"

#include "core/EStavixError.h"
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
  auto* p = dynamic_cast<TADCRasterPicture*>(doc.ADC_PRDATA.get());
  return p ? &p->Image : nullptr;
}

TSMetafile* ADCMetafilePicture(const TADCObject& doc) {
  auto* p = dynamic_cast<TADCMetafilePicture*>(doc.ADC_PRDATA.get());
  return p ? &p->Metafile : nullptr;
}

void RegisterADCPictureServices() { PJO_DocumentDisplayServices().CreatePicture = ADCCreatePicture; }

}  // namespace stavix
