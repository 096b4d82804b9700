/*
 * Loads the web-map settings, turns them into the words the page's script expects, and manages the
 * marker image. Loading from a file asks for a download when the file is missing; loading from a
 * stream asks when the header shows an old version. Both go through AskForDownload, which returns
 * only on Yes, and then Download, which unpacks into ConfigFolder, so that field has to be set
 * before loading. The marker lives in a stream property: it comes in through NewMarkerFromFile,
 * which accepts it by its PNG header, and goes out through SaveMarkerToTempFile.
 */
#include "service/TS_GoogleConfiguration.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/StavixStream.h"
#include "core/TS_Property.h"
#include "service/Stavix_HTTP.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GoogleConfiguration, TS_Stavix)

const std::vector<TGoogleScriptValue>& GoogleMarkerAnchors() {
  // Built once on the first call and shared by reference afterwards. The first column is the
  // number stored in the property, the last the word given to the script; ids already stored in
  // files must keep their meaning.
  static const std::vector<TGoogleScriptValue> table = {
      {0, 8240, 408, u"TOP_LEFT"},     {1, 8241, 409, u"TOP_CENTER"},    {2, 8242, 410, u"TOP_RIGHT"},
      {3, 8243, 411, u"BOTTOM_LEFT"},  {4, 8244, 412, u"BOTTOM_CENTER"}, {5, 8245, 413, u"BOTTOM_RIGHT"},
      {6, 8246, 414, u"CENTER_LEFT"},  {7, 8247, 415, u"CENTER_CENTER"}, {8, 8248, 416, u"CENTER_RIGHT"},
  };
  return table;
}

const std::vector<TGoogleScriptValue>& GoogleMapTypes() {
  static const std::vector<TGoogleScriptValue> table = {
      {0, 8249, 0, u"ROADMAP"}, {1, 8250, 0, u"SATELLITE"}, {2, 8251, 0, u"HYBRID"}, {3, 8252, 0, u"TERRAIN"}};
  return table;
}

namespace {

// Searches by Id and not by position, so rows may be reordered. Anchor 7 gives "CENTER_CENTER"; an
// id without a row gives an empty string.
String ScriptValueOf(const std::vector<TGoogleScriptValue>& table, uint8_t id) {
  for (const TGoogleScriptValue& row : table)
    if (row.Id == id) return row.ScriptValue;
  return String();
}

// Asks whether to download the configuration; any answer but Yes ends the
// loading with 1044. The service answers the default, No.
void AskForDownload(uint16_t question, const String& fileName) {
  const int answer = MessageDlgButtons(GetMessageFmt(question, {Variant(fileName)}), GetMessage(1732),
                                       TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                                       TMsgDlgBtn::mbNo);
  // Raising here means that code after a call to this function runs only with the user's consent.
  if (answer != mrYes) throw EStavixError::CreateResFmt(1044, {Variant(fileName)});
}

void Download(const TSClass_GoogleConfiguration& config) {
  TStavixHTTP* http = StavixHTTP();
  // StavixHTTP() returns nullptr when the process has no client. A client made just for this call
  // is then used, and this pointer keeps it alive until the download returns.
  std::unique_ptr<TStavixHTTP> own;
  if (!http) {
    own = std::make_unique<TStavixHTTP>();
    http = own.get();
  }
  http->DownloadAndUnzip(2492, config.DownloadURL(), false, config.ConfigFolder);
  // The archive is unpacked into the configuration folder and the caller
  // loads the new file from there. No other part of the service holds the
  // map settings, so nothing else is told of the download.
}

// PNG stores its numbers with the highest byte first: 00 00 01 00 is 256. The casts come before
// the shifts so that a high first byte isn't shifted into the sign bit of an int.
uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

// Reads only the first 24 bytes: 8 of signature, 4 of chunk length, 4 of chunk type, 4 of width
// and 4 of height. The two results are written only on success, so a caller's starting values
// survive a false.
bool PNGImageSize(const Bytes& data, int32_t& width, int32_t& height) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature, then the IHDR chunk: length 13, type, width, height.
  if (data.size() < 24 || !std::equal(kSignature, kSignature + 8, data.begin())) return false;
  if (BigEndian32(&data[8]) != 13 || data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R')
    return false;
  const uint32_t w = BigEndian32(&data[16]), h = BigEndian32(&data[20]);
  // Zero isn't a valid PNG dimension, and the upper bound keeps the casts below from turning a
  // large value negative.
  if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) return false;
  width = int32_t(w);
  height = int32_t(h);
  return true;
}

void TSClass_GoogleConfiguration::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyStream>(2);
  // Starting values: at most 100 entries, anchor 7 (CENTER_CENTER) and zoom 15. Map type (5) and
  // mouse coordinates (7) get no value of their own here.
  if (InitProperty<TS_PropertyByte>(3)) SetPVByte(3, 100);
  if (InitProperty<TS_PropertyByte>(4)) SetPVByte(4, 7);
  InitProperty<TS_PropertyByte>(5);
  if (InitProperty<TS_PropertyByte>(6)) SetPVByte(6, 15);
  InitProperty<TS_PropertyByte>(7);
}

void TSClass_GoogleConfiguration::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // The size isn't stored with the settings; -1 means unknown until SaveMarkerToTempFile has read
  // it from the image.
  MarkerSizeX = -1;
  MarkerSizeY = -1;
}

String TSClass_GoogleConfiguration::GetUserClassName() const { return GetMessage(4909); }

String TSClass_GoogleConfiguration::MarkerIconAnchorString() const {
  return ScriptValueOf(GoogleMarkerAnchors(), MarkerIconAnchor());
}
String TSClass_GoogleConfiguration::DefaultMapTypeString() const {
  return ScriptValueOf(GoogleMapTypes(), DefaultMapType());
}
String TSClass_GoogleConfiguration::DefaultZoomString() const { return IntToStr(DefaultZoom()); }
String TSClass_GoogleConfiguration::ViewMouseCoordinatesString() const {
  return ShowMouseCoord() ? u"true" : u"false";
}

void TSClass_GoogleConfiguration::LoadStavixClassFromFile(const std::string& fileName, bool checkHeader) {
  const String name = FromUtf8(fileName);
  // After the download the inherited load opens this same path, so ConfigFolder has to be the
  // folder of fileName for the unpacked file to be found.
  if (!std::filesystem::exists(fileName)) {
    AskForDownload(8257, name);
    Download(*this);
  }
  // The header is always checked.
  (void)checkHeader;
  inherited::LoadStavixClassFromFile(fileName, true);
}

void TSClass_GoogleConfiguration::LoadStavixClassFromStream(TStream& s) {
  int16_t oldId;
  const TSTMIdf idf = GetStmIdf(oldId);
  // The header is read ahead just to learn the version, then the stream goes back to where it
  // stood, because the inherited load reads the header itself. The start is remembered rather than
  // taken as 0, since the object may begin further into the stream.
  const uint64_t start = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, idf);
  s.SetPosition(start);
  if (v.VHi <= 4) {
    // A stream read from no file stands for the configuration file of the folder.
    String file = GetClassFileName();
    if (file.empty() && !ConfigFolder.empty()) file = IncludeTrailingPathDelimiter(ConfigFolder) + u"GoogleConfig.set";
    AskForDownload(8253, file);
    std::error_code ec;
    // Reached only after a Yes, so a refusal leaves the old file in place. With the error code
    // passed in, a file that can't be removed doesn't raise here.
    if (!file.empty()) std::filesystem::remove(ToUtf8(file), ec);
    Download(*this);
  }
  inherited::LoadStavixClassFromStream(s);
}

// The result is never null and stands at position 0, but it may still hold the old image;
// NewMarkerFromFile calls ClearMarker first for that reason.
TStavixStream* TSClass_GoogleConfiguration::MarkerDataNeeded() {
  if (!Marker()) SetStreamProperty(2, std::make_unique<TStavixStream>());
  Marker()->SetPosition(0);
  return Marker();
}

void TSClass_GoogleConfiguration::ClearMarker() {
  // The stream object stays and only its bytes go; SaveMarkerToTempFile treats an empty stream
  // like a missing one.
  if (TStavixStream* marker = Marker()) marker->Clear();
}

void TSClass_GoogleConfiguration::NewMarkerFromFile(const String& fileName) {
  // Another extension is ignored silently, while a ".png" file that can't be used raises 1044.
  if (UpperCaseAscii(ExtractFileExt(fileName)) != u".PNG") return;
  std::error_code ec;
  const auto size = std::filesystem::file_size(ToUtf8(fileName), ec);
  // The size is tested before the file is read, so an oversized one is never loaded into memory. A
  // file of exactly 4194304 bytes is still accepted.
  if (ec || size > kMaxMarkerBytes) throw EStavixError::CreateResFmt(1044, {Variant(fileName)});
  const Bytes data = FileToVariantBytes(fileName);
  int32_t w = 0, h = 0;
  if (!PNGImageSize(data, w, h)) throw EStavixError::CreateResFmt(1044, {Variant(fileName)});
  // The old marker is dropped only now, after the new data has passed the checks, so a rejected
  // file leaves it unchanged.
  ClearMarker();
  TStavixStream* marker = MarkerDataNeeded();
  marker->Write(data.data(), data.size());
  marker->SetPosition(0);
}

String TSClass_GoogleConfiguration::SaveMarkerToTempFile() {
  TStavixStream* marker = Marker();
  if (!marker || marker->Size() == 0) return String();
  const String temp = GetTempFileName();
  const String png = ChangeExt(temp, u".png");
  std::error_code ec;
  // Renames the temporary file, for example x.tmp to x.png, so that no second file stays behind;
  // the image is then written under the new name. A failed rename raises 5642 before anything is
  // written.
  std::filesystem::rename(ToUtf8(temp), ToUtf8(png), ec);
  if (ec) throw EStavixError::CreateRes(5642);
  VariantBytesToFile(marker->Data(), png);
  int32_t w = -1, h = -1;
  // The sizes change only when the header can be read; otherwise they keep their former values.
  if (PNGImageSize(marker->Data(), w, h)) {
    MarkerSizeX = w;
    MarkerSizeY = h;
  }
  return png;
}

}  // namespace stavix
