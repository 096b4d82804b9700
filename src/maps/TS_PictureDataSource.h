#pragma once
// Where a picture of a layout comes from: its kind, the stored picture bytes
// or the name under which it is found, the settings the variable picture
// element reads to choose its pictures at run time, and the cached object
// that draws (a metafile, a raster picture or a graphic document).
#include <cstdint>
#include <memory>

#include "core/TS_OBJ.h"
#include "graphics/StavixImageFormat.h"

namespace stavix {

class TADCObject;
class TSJPGImage;
class TSMetafile;
class TStavixStream;

// The kind of a picture (stored as a byte).
enum TGraphPictureType : uint8_t {
  gpt_empty = 0,
  gpt_bmp = 1,
  gpt_wmf = 2,
  gpt_stavix = 3,
  gpt_mcm = 4,
  gpt_Layoutlist = 5,
  gpt_adc = 6,
  gpt_classdata = 7,
};

// Where a variable picture looks for its pictures.
enum TGraphVarPictureSource : uint8_t {
  gvps_file = 0,
  gvps_layoutlist = 1,
  gvps_adc = 2,
  gvps_classdata = 3,
};

// The level at which documents are looked up.
enum TGraphPictureADCLink : uint8_t {
  gpadcl_database = 0,
  gpadcl_project = 1,
  gpadcl_location = 2,
  gpadcl_invid = 3,
};

// The ready-to-draw object made from the stored bytes: exactly one of a
// metafile, a raster picture or a graphic document (class id 135).
class TPicturePRDATA {
 public:
  TPicturePRDATA();
  ~TPicturePRDATA();
  std::unique_ptr<TSMetafile> Metafile;
  std::unique_ptr<TSJPGImage> Image;
  StavixPtr<TS_Stavix> Graphic;
};

// Property 1 CreateFromURL (false). No data source holds one.
class TSClass_PictureCreateFromURL : public TS_Stavix {
  STAVIX_CLASS(TSClass_PictureCreateFromURL, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 70; }
  uint16_t GetClassChangeMsg() const override { return 202; }
  bool CreateFromURL() const { return GetPVBoolean(1); }
  void SetCreateFromURL(bool v) { SetPVBoolean(1, v); }
};

// Properties: 1 PictureType, 2 PictureSubType, 3 DataSourceName,
// 4 PictureData (stream), 5 VarPictureSource, 6 PictureADCLink,
// 7 PictureSourceMacro, 8 MacroTRC, 9 PrintIcon, 10 MacroDataSource,
// 11 ShowSingleDocOnEveryPage (true).
class TSClass_PictureDataSource : public TS_Stavix {
  STAVIX_CLASS(TSClass_PictureDataSource, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 25; }
  uint16_t GetClassChangeMsg() const override { return 202; }
  // The editing frame: the variable picture frame when the data source
  // belongs to a variable picture element, else none.
  String GetFrameClass() const;
  // The owning layout element answers the frame's questions.
  TS_Stavix* GetFrameInfoHandler() const override;

  TGraphPictureType PictureType() const { return TGraphPictureType(GetPVByte(1)); }
  void SetPictureType(TGraphPictureType v) { SetPVByte(1, uint8_t(v)); }
  TStavixImageFormat PictureSubType() const { return TStavixImageFormat(GetPVByte(2)); }
  void SetPictureSubType(TStavixImageFormat v) { SetPVByte(2, uint8_t(v)); }
  String DataSourceName() const { return GetPVString(3); }
  void SetDataSourceName(const String& v) { SetPVString(3, v); }
  // The stored bytes (nullptr: no stream).
  TStavixStream* PictureData() const;
  void SetPictureData(std::unique_ptr<TStavixStream> data);
  // Hands the stream back and leaves the property without one.
  std::unique_ptr<TStavixStream> DetachPictureData();
  // Creates the stream when there is none.
  TStavixStream& PictureDataNeeded();
  TGraphVarPictureSource VarPictureSource() const { return TGraphVarPictureSource(GetPVByte(5)); }
  void SetVarPictureSource(TGraphVarPictureSource v) { SetPVByte(5, uint8_t(v)); }
  TGraphPictureADCLink PictureADCLink() const { return TGraphPictureADCLink(GetPVByte(6)); }
  void SetPictureADCLink(TGraphPictureADCLink v) { SetPVByte(6, uint8_t(v)); }
  String PictureSourceMacro() const { return GetPVString(7); }
  void SetPictureSourceMacro(const String& v) { SetPVString(7, v); }
  uint8_t MacroTRC() const { return GetPVByte(8); }
  void SetMacroTRC(uint8_t v) { SetPVByte(8, v); }
  bool PrintIcon() const { return GetPVBoolean(9); }
  void SetPrintIcon(bool v) { SetPVBoolean(9, v); }
  String MacroDataSource() const { return GetPVString(10); }
  void SetMacroDataSource(const String& v) { SetPVString(10, v); }
  bool ShowSingleDocOnEveryPage() const { return GetPVBoolean(11); }
  void SetShowSingleDocOnEveryPage(bool v) { SetPVBoolean(11, v); }
  // Ident 12 is not declared: always nullptr.
  TSClass_PictureCreateFromURL* PictureCreateFromURL() const { return nullptr; }

  // The document link number of the element base's document lookup:
  // database 2, project 1, location 0, inventory object 3.
  uint8_t ADCLinkByte() const;

  void ClearADCObject() { CurrentADCObject = nullptr; }
  void ClearPRDATA() { CurrentPRDATA.reset(); }
  // Frees the cache, forgets the document, empties the stored bytes and
  // makes the source empty.
  void ClearPicture();
  // Builds the cached picture from the stored bytes; an existing cache of
  // the right kind is reused. A failure frees the cache, empties the type and
  // passes the error on.
  void PreparePictureClass();
  // Stores a picture file: ".WMF"/".EMF" a metafile, ".SGF" a graphic
  // document, anything else a raster picture (2816 when it is none).
  void NewPictureFromFile(const String& FileName);

  // Pixel size of a raster picture (of the cache or the current document).
  bool GetImageSize(int32_t& Width, int32_t& Height) const;
  bool IsStavixGraphic() const;
  TSJPGImage* GetMCMImage() const;
  // The stored raster bytes, or the current document's content.
  const Bytes* GetMCMPictureData() const;
  String GetSaveFileFilter() const;
  String GetSaveFileExtention() const;

  // --- run-time fields ---
  TADCObject* CurrentADCObject = nullptr;  // not owned
  std::unique_ptr<TPicturePRDATA> CurrentPRDATA;
};

void AddPictureDataSourceClasses();

}  // namespace stavix
