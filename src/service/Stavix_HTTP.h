// The system's HTTP client: fetches a URL into a stream, a text or a file,
// or a zip archive that it unpacks into a folder; through the proxy of the
// user's settings when they say so. Every call reads the current proxy
// settings and has its own transfer, so calls may overlap.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/StavixStream.h"
#include "platform/HttpTransfer.h"

namespace stavix {

class TStavixHTTP {
 public:
  // The most bytes one call keeps (the answer of a longer one is refused
  // before anything is unpacked).
  static constexpr uint64_t kMaxDownloadBytes = uint64_t(256) << 20;

  // True when the answer arrived and the call was not aborted; the stream
  // holds the body, rewound. Any failure raises one error naming the URL.
  bool Get(uint16_t captionRes, const String& url, TMemoryStream* content);
  // The body as text of the system's 8-bit code page.
  String Get(uint16_t captionRes, const String& url);
  // Writes what arrived to the file, also after an abort; an error writes nothing.
  bool GetFile(uint16_t captionRes, const String& url, const String& fileName);
  // Fetches a zip archive and unpacks it into the folder; false when the
  // call was aborted. The unpacking keeps to the archive limits of the core
  // (TZipLimits): an archive beyond them raises before anything is written.
  bool DownloadAndUnzip(uint16_t captionRes, const String& url, bool replaceSpecialChars, const String& folder);
  // Aborts the calls in progress of this client. No process-wide abort flag
  // is raised: each request polls its own cancel flag (a call also ends when
  // its request is cancelled), so one abort never stops other requests' work.
  void Abort();

  // A certificate file trusted besides the system's (tests only).
  std::string ExtraCAFile;
  // The time limit of one whole call in seconds (0: none); set before the
  // first call. A call that runs longer fails like any other.
  long TotalTimeoutSeconds = platform::kDefaultHttpTotalTimeoutSeconds;

 private:
  std::atomic<uint64_t> abortGeneration_{0};
};

// The process's client: made with the core and freed at stop (nullptr between).
TStavixHTTP* StavixHTTP();
void CreateStavixHTTP();
void FreeStavixHTTP();

}  // namespace stavix
