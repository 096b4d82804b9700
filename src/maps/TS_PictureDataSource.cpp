/*
 * Keeps a picture as a type, a subtype and a stream of stored bytes, and turns those bytes into a
 * drawable object on request. Loading a file replaces the stream, sets both type values and drops
 * the cached object; PreparePictureClass then builds a new cache from the stream. The queries for
 * size, image, filter and extension read whatever cache is there and never decode, so a raster
 * picture must be prepared before its size is asked for. Stream and cache belong to the data
 * source, while the current document is only borrowed.
 */
#include "maps/TS_PictureDataSource.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "core/EStavixError.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/ADC_Pictures.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/Images.h"
#include "graphics/PictureDecode.h"
#include "layouts/TS_Graphic.h"
#include "projectstore/ADC_OBJ.h"

namespace stavix {

namespace {
constexpr uint16_t kGraphicClassID = 135;
constexpr uint16_t kVarPictureClassID = 212;
}  // namespace

STAVIX_IMPLEMENT_CLASS(TSClass_PictureCreateFromURL, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_PictureDataSource, TS_Stavix)

TPicturePRDATA::TPicturePRDATA() = default;
TPicturePRDATA::~TPicturePRDATA() = default;

void AddPictureDataSourceClasses() {
  static std::once_flag once;
  // Repeated or concurrent calls register the two classes a single time.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_PictureCreateFromURL::StaticClassInfo());
    AddImplementedClass(TSClass_PictureDataSource::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- create from URL

void TSClass_PictureCreateFromURL::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
}

String TSClass_PictureCreateFromURL::GetUserClassName() const { return GetMessage(3167); }

// ----------------------------------------------------------------------------- data source

void TSClass_PictureDataSource::InitProperties() {
  inherited::InitProperties();
  // Each ident must keep the type its accessor in the header uses: 3 is read as a string, 4 as a
  // stream, 6 as a byte.
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyStream>(4);
  InitProperty<TS_PropertyByte>(5);
  // The default is written only when InitProperty returns true.
  if (InitProperty<TS_PropertyByte>(6)) SetPictureADCLink(gpadcl_location);
  InitProperty<TS_PropertyString>(7);
  InitProperty<TS_PropertyByte>(8);
  InitProperty<TS_PropertyByte>(9);
  InitProperty<TS_PropertyString>(10);
  if (InitProperty<TS_PropertyByte>(11)) SetShowSingleDocOnEveryPage(true);
}

void TSClass_PictureDataSource::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  CurrentADCObject = nullptr;
  CurrentPRDATA.reset();
}

void TSClass_PictureDataSource::FreeRuntimeFields() {
  // Dropping the pointer is enough, because the document is not owned; the cache is owned and is
  // freed before the inherited fields.
  CurrentADCObject = nullptr;
  CurrentPRDATA.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_PictureDataSource::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // A copy never shares the cache or the document of its source.
  CurrentADCObject = nullptr;
  CurrentPRDATA.reset();
}

String TSClass_PictureDataSource::GetUserClassName() const { return GetMessage(3141); }

String TSClass_PictureDataSource::GetFrameClass() const {
  // Climbs the whole parent chain, so the variable picture may be any number of levels above the
  // data source.
  for (const TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (p->IsClassType(kVarPictureClassID)) return u"TSFrame_VarPictureDataSource";
  return String();
}

TS_Stavix* TSClass_PictureDataSource::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }

TStavixStream* TSClass_PictureDataSource::PictureData() const { return GetStreamProperty(4); }

void TSClass_PictureDataSource::SetPictureData(std::unique_ptr<TStavixStream> data) {
  // Type and cache do not follow the new stream. Call ClearPRDATA as well, or PreparePictureClass
  // goes on using a cache of the same kind that was made from the old bytes.
  SetStreamProperty(4, std::move(data));
}

std::unique_ptr<TStavixStream> TSClass_PictureDataSource::DetachPictureData() {
  return SetStreamProperty(4, nullptr);
}

TStavixStream& TSClass_PictureDataSource::PictureDataNeeded() {
  if (!PictureData()) SetStreamProperty(4, std::make_unique<TStavixStream>());
  return *PictureData();
}

uint8_t TSClass_PictureDataSource::ADCLinkByte() const {
  // The enum values cannot simply be cast: gpadcl_database is 0 but gives 2, and gpadcl_location
  // is 2 but gives 0. A stored byte outside the enum ends as 0, like a location.
  switch (PictureADCLink()) {
    case gpadcl_database: return 2;
    case gpadcl_project: return 1;
    case gpadcl_location: return 0;
    case gpadcl_invid: return 3;
  }
  return 0;
}

void TSClass_PictureDataSource::ClearPicture() {
  ClearPRDATA();
  ClearADCObject();
  if (TStavixStream* s = PictureData()) s->Clear();
  SetPictureType(gpt_empty);
}

void TSClass_PictureDataSource::PreparePictureClass() {
  // Kinds without a case below, such as gpt_bmp or gpt_adc, build nothing and leave the cache as
  // it is.
  const TGraphPictureType type = PictureType();
  if (type == gpt_empty) {
    ClearPRDATA();
    return;
  }
  TStavixStream* stream = PictureData();
  if (stream) stream->SetPosition(0);
  // Without a stream the loaders get an empty byte array; it is static so that the reference to it
  // stays valid.
  static const Bytes kNone;
  const Bytes& bytes = stream ? stream->Data() : kNone;
  try {
    switch (type) {
      case gpt_wmf:
        // Reuse is decided by kind alone, not by comparing bytes, so whoever changes the stream
        // has to drop the cache.
        if (CurrentPRDATA && !CurrentPRDATA->Metafile) CurrentPRDATA.reset();
        if (!CurrentPRDATA) {
          // Filled in a local object first: CurrentPRDATA never points to a half-loaded picture
          // when the loader throws.
          auto cache = std::make_unique<TPicturePRDATA>();
          cache->Metafile = std::make_unique<TSMetafile>();
          cache->Metafile->LoadFromStream(bytes);
          CurrentPRDATA = std::move(cache);
        }
        break;
      case gpt_stavix:
        if (CurrentPRDATA && !(CurrentPRDATA->Graphic && CurrentPRDATA->Graphic->IsClassType(kGraphicClassID)))
          CurrentPRDATA.reset();
        if (!CurrentPRDATA) {
          auto cache = std::make_unique<TPicturePRDATA>();
          cache->Graphic = TS_Stavix::CreateStavixClassByID(kGraphicClassID);
          // This error also passes through the handler below, so the type becomes empty here too.
          if (!cache->Graphic) throw EStavixError::CreateResFmt(3208, {IntToStr(kGraphicClassID)});
          TStavixStream copy(bytes);
          cache->Graphic->LoadStavixClassFromStream(copy);
          if (auto* g = dynamic_cast<TSClass_Graphic*>(cache->Graphic.get())) g->PrepareDrawStavixClass(nullptr);
          CurrentPRDATA = std::move(cache);
        }
        break;
      case gpt_mcm:
        if (CurrentPRDATA && !CurrentPRDATA->Image) CurrentPRDATA.reset();
        if (!CurrentPRDATA) {
          auto cache = std::make_unique<TPicturePRDATA>();
          cache->Image = std::make_unique<TSJPGImage>();
          cache->Image->LoadFromStream(bytes, PictureSubType());
          CurrentPRDATA = std::move(cache);
        }
        break;
      default: break;
    }
  } catch (...) {
    // With the type emptied, the next call leaves at the top instead of failing on the same bytes
    // again. The stored bytes themselves remain.
    CurrentPRDATA.reset();
    SetPictureType(gpt_empty);
    throw;
  }
}

void TSClass_PictureDataSource::NewPictureFromFile(const String& FileName) {
  // A picture file is read whole: larger files than a decoded picture may
  // be are refused like files no loader reads.
  std::error_code ec;
  // The error code form does not throw; when the size cannot be read, the loaders below meet the
  // file and report the problem.
  const auto size = std::filesystem::file_size(std::filesystem::path(ToUtf8(FileName)), ec);
  if (!ec && size > uint64_t(gfx::kMaxPictureBytes)) throw EStavixError::CreateResFmt(2816, {FileName});
  const String ext = UpperCaseAscii(ExtractFileExt(FileName));
  if (ext == u".WMF" || ext == u".EMF") {
    TSMetafile metafile;
    // In all three branches the file is loaded into a local object before the stream is touched,
    // so a loader that throws leaves the previous picture in place.
    metafile.LoadFromFile(FileName);
    TStavixStream& s = PictureDataNeeded();
    s.Clear();
    s.Data() = metafile.Image();
    s.SetPosition(0);
    SetPictureType(gpt_wmf);
    SetPictureSubType(TStavixImageFormat::sifmt_unknown);
  } else if (ext == u".SGF") {
    StavixPtr<TS_Stavix> graphic = TS_Stavix::CreateStavixClassByID(kGraphicClassID);
    if (!graphic) throw EStavixError::CreateResFmt(3208, {IntToStr(kGraphicClassID)});
    graphic->LoadStavixClassFromFile(ToUtf8(FileName), true);
    TStavixStream written;
    // The graphic is written out again rather than copied as file bytes, because
    // PreparePictureClass reads it back with LoadStavixClassFromStream.
    graphic->SaveStavixClassToStream(written);
    TStavixStream& s = PictureDataNeeded();
    s.Clear();
    s.Data() = written.Data();
    s.SetPosition(0);
    SetPictureType(gpt_stavix);
    SetPictureSubType(TStavixImageFormat::sifmt_unknown);
  } else {
    TSJPGImage image;
    image.LoadFromFile(FileName);  // 2816 when it is no picture
    // The decoded image serves only as a check and for its type; what is stored are the file's own
    // bytes.
    Bytes bytes = FileToVariantBytes(FileName);
    TStavixStream& s = PictureDataNeeded();
    s.Clear();
    s.Data() = std::move(bytes);
    s.SetPosition(0);
    SetPictureType(gpt_mcm);
    SetPictureSubType(image.Type());
  }
  // Needed because an old cache of the same kind would otherwise be reused for the new bytes.
  ClearPRDATA();
}

TSJPGImage* TSClass_PictureDataSource::GetMCMImage() const {
  // The pointer belongs to the cache and ends with it; before PreparePictureClass has run it is
  // null.
  if (PictureType() == gpt_mcm) return CurrentPRDATA ? CurrentPRDATA->Image.get() : nullptr;
  if (PictureType() == gpt_adc && CurrentADCObject) return ADCRasterPicture(*CurrentADCObject);
  return nullptr;
}

bool TSClass_PictureDataSource::GetImageSize(int32_t& Width, int32_t& Height) const {
  Width = Height = 0;
  const TSJPGImage* image = GetMCMImage();
  if (!image) return false;
  Width = image->Width();
  Height = image->Height();
  return true;
}

bool TSClass_PictureDataSource::IsStavixGraphic() const {
  // Looks at the cache, not the type, so a graphic that is not yet prepared gives false.
  return CurrentPRDATA && CurrentPRDATA->Graphic && CurrentPRDATA->Graphic->IsClassType(kGraphicClassID);
}

const Bytes* TSClass_PictureDataSource::GetMCMPictureData() const {
  if (PictureType() == gpt_mcm) {
    const TStavixStream* s = PictureData();
    // Points into the stream, not to a copy. A cleared stream gives an empty array, a missing one
    // null.
    return s ? &s->Data() : nullptr;
  }
  if (PictureType() == gpt_adc && CurrentADCObject && CurrentADCObject->ADC_DATA)
    return &CurrentADCObject->ADC_DATA->Data();
  return nullptr;
}

String TSClass_PictureDataSource::GetSaveFileFilter() const {
  switch (PictureType()) {
    case gpt_bmp: return GetMessage(1565);
    case gpt_wmf: return GetMessage(1409);
    case gpt_stavix: return GetMessage(1564);
    case gpt_mcm:
      // A prepared image names its own format; without a cache the general text is used.
      if (CurrentPRDATA && CurrentPRDATA->Image) return CurrentPRDATA->Image->GetSaveFileFilter();
      return GetMessage(2640);
    default: return String();
  }
}

String TSClass_PictureDataSource::GetSaveFileExtention() const {
  switch (PictureType()) {
    case gpt_bmp: return u".BMP";
    case gpt_wmf: return u".WMF";
    case gpt_stavix: return u".SGF";
    case gpt_mcm:
      if (CurrentPRDATA && CurrentPRDATA->Image) return CurrentPRDATA->Image->GetSaveFileExt();
      return u".JPG";
    default: return String();
  }
}

}  // namespace stavix
