// The settings of the web-map page of query results: the page template,
// the marker image and the map's initial state. Kept in GoogleConfig.set of
// the configuration folder; a missing or outdated file may be replaced by a
// download when the user agrees (the service never does).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

struct TGoogleScriptValue {
  uint8_t Id;
  uint16_t Message;
  int32_t Image;
  const char16_t* ScriptValue;
};
const std::vector<TGoogleScriptValue>& GoogleMarkerAnchors();
const std::vector<TGoogleScriptValue>& GoogleMapTypes();

// The update server's archive of the configuration file.
inline constexpr const char16_t* kGoogleConfigDownloadURL = u"https://update.stavix.invalid/stavix/GoogleConfig.zip";
// The largest marker image kept (bytes).
inline constexpr uint64_t kMaxMarkerBytes = uint64_t(4) << 20;

class TSClass_GoogleConfiguration : public TS_Stavix {
  STAVIX_CLASS(TSClass_GoogleConfiguration, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(5994); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 320; }
  // A missing file, or one of version 4 or older, is offered for download;
  // any answer but Yes raises 1044.
  void LoadStavixClassFromFile(const std::string& fileName, bool checkHeader = true) override;
  void LoadStavixClassFromStream(TStream& s) override;
  // The file the configuration was read from: the outdated file is named
  // in the question and the refusal, and replaced by the download.
  String GetClassFileName() const override { return classFileName_; }
  void SetClassFileName(const String& name) override { classFileName_ = name; }

  String HTMLTemplateString() const { return GetPVString(1); }
  void SetHTMLTemplateString(const String& v) { SetPVString(1, v); }
  TStavixStream* Marker() const { return GetStreamProperty(2); }
  uint8_t MaxCount() const { return GetPVByte(3); }
  void SetMaxCount(uint8_t v) { SetPVByte(3, v); }
  uint8_t MarkerIconAnchor() const { return GetPVByte(4); }
  void SetMarkerIconAnchor(uint8_t v) { SetPVByte(4, v); }
  uint8_t DefaultMapType() const { return GetPVByte(5); }
  void SetDefaultMapType(uint8_t v) { SetPVByte(5, v); }
  uint8_t DefaultZoom() const { return GetPVByte(6); }
  void SetDefaultZoom(uint8_t v) { SetPVByte(6, v); }
  bool ShowMouseCoord() const { return GetPVByte(7) != 0; }
  void SetShowMouseCoord(bool v) { SetPVByte(7, v ? 1 : 0); }

  String MarkerIconAnchorString() const;
  String DefaultMapTypeString() const;
  String DefaultZoomString() const;
  String ViewMouseCoordinatesString() const;
  String DownloadURL() const { return kGoogleConfigDownloadURL; }

  // Rewinds the marker stream, creating it when missing.
  TStavixStream* MarkerDataNeeded();
  // Only a ".png" file (any case) holding a PNG image replaces the marker.
  void NewMarkerFromFile(const String& fileName);
  void ClearMarker();
  // Empty without a marker; else a new temporary ".png" file holding it,
  // with MarkerSizeX and MarkerSizeY set to the image's size.
  String SaveMarkerToTempFile();

  int32_t MarkerSizeX = -1;
  int32_t MarkerSizeY = -1;

  // Where the file may be downloaded into (the configuration folder).
  String ConfigFolder;

 private:
  String classFileName_;
};

// Width and height of a PNG image from its header; false when the bytes
// are no PNG image.
bool PNGImageSize(const Bytes& data, int32_t& width, int32_t& height);

}  // namespace stavix
