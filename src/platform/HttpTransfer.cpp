/*
 * Performs one blocking HTTP GET through libcurl and removes user information from URLs. HttpGet
 * hands the same Transfer to both callbacks, which append the body to the result and note in its
 * flags why they ended the transfer. Those flags are checked before curl's own code, because curl
 * reports a stop by a callback only as a general error.
 */
#include "platform/HttpTransfer.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>

namespace stavix::platform {

namespace {

// Concurrent first calls wait here until the one initialisation is done, so no handle is created
// before it.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  const HttpGetRequest* Request;
  HttpGetResult* Result;
  bool TooLarge = false;
  bool Stopped = false;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // A block that would pass the limit is dropped whole: with a limit of 100 and 90 bytes held, 20
  // more leave the body at 90. This also catches answers whose length was not announced.
  if (t->Result->Body.size() + n > t->Request->MaxBodyBytes) {
    t->TooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  t->Result->Body.append(data, n);
  return n;
}

int OnProgress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (!t->Request->Progress) return 0;
  // The caller answers true to go on, whereas curl takes 0 for that, so the answer is inverted
  // here.
  if (t->Request->Progress(uint64_t(total < 0 ? 0 : total), uint64_t(done < 0 ? 0 : done))) return 0;
  t->Stopped = true;
  return 1;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

HttpGetResult HttpGet(const HttpGetRequest& request) {
  GlobalInit();
  HttpGetResult result;
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    result.Error = "The HTTP client could not be created.";
    return result;
  }
  Transfer transfer{&request, &result};
  CURL* c = curl.get();
  // Starts empty so that the failure branch can tell whether curl wrote a text, and otherwise use
  // the general one for the code.
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_URL, request.Url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps curl from using signals for its time-outs, which would disturb a process with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.ExtraCAFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.ExtraCAFile.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, request.ConnectTimeoutSeconds);
  // Works with the next option: a transfer below 1 byte per second for the stall time ends, while
  // a slow one that keeps moving goes on.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, request.StallTimeoutSeconds);
  if (request.TotalTimeoutSeconds > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT, request.TotalTimeoutSeconds);
  if (request.FollowHttpsRedirects) {
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  }
  // curl's limit is a signed 64-bit number, so larger values are not passed on and OnData alone
  // enforces them.
  if (request.MaxBodyBytes < uint64_t(INT64_MAX))
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.MaxBodyBytes));
  // An empty proxy also keeps the environment's proxy variables out.
  curl_easy_setopt(c, CURLOPT_PROXY, request.Proxy.Host.c_str());
  if (!request.Proxy.Host.empty()) {
    curl_easy_setopt(c, CURLOPT_PROXYPORT, long(request.Proxy.Port));
    curl_easy_setopt(c, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
    if (!request.Proxy.UserName.empty())
      curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, request.Proxy.UserName.c_str());
    if (!request.Proxy.Password.empty())
      curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, request.Proxy.Password.c_str());
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  // curl leaves progress calls off by default; without this line OnProgress would not run and the
  // caller could not stop the transfer.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);

  const CURLcode code = curl_easy_perform(c);
  // Read before the checks so that stopped and failed results also carry whatever status had
  // arrived.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.Status);
  if (transfer.Stopped) {
    result.Aborted = true;
    return result;
  }
  if (transfer.TooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    result.Error = "The answer is larger than " + std::to_string(request.MaxBodyBytes) + " bytes.";
    return result;
  }
  if (code == CURLE_OPERATION_TIMEDOUT && request.TotalTimeoutSeconds > 0) {
    // The connect and stall limits end earlier; only the total limit lets
    // the call run this long.
    curl_off_t elapsed = 0;
    // Elapsed time is in microseconds, with 100 ms of slack: a total limit of 30 seconds counts as
    // reached from 29900000. A stall that ends the call after 12 seconds falls through to curl's
    // own text.
    if (curl_easy_getinfo(c, CURLINFO_TOTAL_TIME_T, &elapsed) == CURLE_OK &&
        elapsed >= curl_off_t(request.TotalTimeoutSeconds) * 1000000 - 100000) {
      result.Error = "The transfer did not end within " + std::to_string(request.TotalTimeoutSeconds) +
                     " seconds (" + std::to_string(result.Body.size()) + " bytes arrived).";
      return result;
    }
  }
  if (code != CURLE_OK) {
    result.Error = errorText[0] ? errorText : curl_easy_strerror(code);
    return result;
  }
  // A redirect that was not followed has not brought the resource.
  if (result.Status >= 300) {
    result.Error = "HTTP status " + std::to_string(result.Status);
    return result;
  }
  result.Ok = true;
  return result;
}

std::string UrlWithoutCredentials(const std::string& url) {
  // The authority follows "scheme://" (or starts the text: the client takes
  // an address without scheme as http) and ends before the path, query or
  // fragment; its user information ends at its last "@".
  const size_t scheme = url.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  if (scheme != std::string::npos && url.find_first_of("/?#") < scheme) return url;
  size_t end = url.find_first_of("/?#", start);
  if (end == std::string::npos) end = url.size();
  const size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
  if (at == std::string::npos || at < start || at >= end) return url;
  return url.substr(0, start) + url.substr(at + 1);
}

}  // namespace stavix::platform
