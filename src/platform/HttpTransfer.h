// One HTTP(S) GET over libcurl: certificates are verified, a proxy is used
// only when asked, redirects are followed only for https and only to https,
// the body is held to a size cap and the whole call to a time limit. Each
// call has its own handle, so calls may run in parallel.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace stavix::platform {

struct HttpProxySettings {
  std::string Host;  // empty: no proxy (also none from the environment)
  uint16_t Port = 80;
  std::string UserName;
  std::string Password;  // given to the proxy only when not empty
};

// The time limit of a whole call unless the caller sets another: long enough
// for the largest answer the system fetches over a slow line, short enough
// that a server trickling bytes cannot hold a worker for long.
inline constexpr long kDefaultHttpTotalTimeoutSeconds = 600;

struct HttpGetRequest {
  std::string Url;
  HttpProxySettings Proxy;
  // Redirects of an https call are followed to https addresses only.
  bool FollowHttpsRedirects = false;
  // The most body bytes kept; a longer answer fails.
  uint64_t MaxBodyBytes = uint64_t(256) << 20;
  long ConnectTimeoutSeconds = 30;
  // No transfer for this long (below 1 byte a second) fails the call.
  long StallTimeoutSeconds = 60;
  // The whole call (connecting, redirects, the body) ends within this time,
  // however slowly the answer keeps arriving; 0: no limit.
  long TotalTimeoutSeconds = kDefaultHttpTotalTimeoutSeconds;
  // A certificate file to trust besides the system's (tests only).
  std::string ExtraCAFile;
  // Progress: expected total (0 when unknown) and bytes received so far.
  // Answering false aborts the call.
  std::function<bool(uint64_t total, uint64_t done)> Progress;
};

struct HttpGetResult {
  bool Ok = false;       // the whole answer arrived with a status below 300
  bool Aborted = false;  // the progress callback stopped the call
  long Status = 0;
  std::string Error;     // why it failed (empty when Ok or Aborted)
  std::string Body;      // what arrived, also after an abort or failure
};

HttpGetResult HttpGet(const HttpGetRequest& request);

// The URL without the user name and password of its authority
// ("http://user:pw@host/x" gives "http://host/x"); other URLs unchanged.
// For texts that show a URL (errors, logs).
std::string UrlWithoutCredentials(const std::string& url);

}  // namespace stavix::platform
