/*
 * Downloads over HTTP for callers that want a stream, text, a file or an unpacked archive. The
 * download methods all go through Fetch, which reads the proxy settings, brackets the transfer
 * with StartProgress and StopProgress and turns a failure into an exception. An aborted transfer
 * does not throw; it comes back with Received false. Abort and the request's cancel flag are
 * noticed only when the transfer calls Progress. The progress record is shared by the whole
 * process, so its helpers take gProgressLock for each update.
 */
#include "service/Stavix_HTTP.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "core/StavixZip.h"
#include "platform/HttpTransfer.h"
#include "service/TS_HTTP_ProxyConfig.h"

namespace stavix {

namespace {

// The progress report is one process-wide record; the calls of this client
// write it under this lock.
std::mutex gProgressLock;

String ByteSizeText(uint64_t n) { return Ext_Str::FormatByteSize(false, int64_t(n)); }

// Returns untouched default settings when the proxy is switched off or has no server name.
platform::HttpProxySettings ProxyFromUserSettings() {
  StavixPtr<TSClass_HTTP_ProxyConfig> config = TS_Stavix::CreateRoot<TSClass_HTTP_ProxyConfig>();
  config->REGRestore();
  platform::HttpProxySettings proxy;
  if (!config->UseProxy() || config->ProxyServer().empty()) return proxy;
  proxy.Host = ToUtf8(config->ProxyServer());
  proxy.Port = config->ProxyPort();
  proxy.UserName = ToUtf8(config->ProxyUserName());
  // No password for the proxy when none is stored.
  if (!config->ProxyPassword().empty()) proxy.Password = ToUtf8(config->DecodedProxyPassword());
  return proxy;
}

// Starts the progress report when nobody else has; answers whether it did.
bool StartProgress(uint16_t captionRes) {
  std::lock_guard lock(gProgressLock);
  TSAction& action = SDAction();
  action.WebBarPosition = 0;
  bool started = false;
  // A visible report belongs to someone else: this call only borrows its web bar, and the false
  // answer later keeps StopProgress from ending it.
  if (action.Visible) {
    action.CheckShowHandCancel(false);
  } else {
    action.Start(captionRes, 2, {});
    action.SetWebStandAlone();
    action.LBCCaption.clear();
    action.ActionResInc = captionRes;
    started = true;
  }
  action.WebBarLabelCaption = GetMessage(3016);
  action.WebBarMax = 2;
  action.ActionRes = 5445;
  return started;
}

void StopProgress(bool started) {
  std::lock_guard lock(gProgressLock);
  TSAction& action = SDAction();
  action.WebBarMax = 0;
  action.WebBarLabelCaption = GetMessage(3017);
  // The bar is reset in either case, but only the call that started the report may stop it.
  if (!started) return;
  action.Stop();
  action.ResetWebStandAlone();
}

void ReportWork(uint64_t total, uint64_t done, bool& begun) {
  std::lock_guard lock(gProgressLock);
  TSAction& action = SDAction();
  // The flag lives in Fetch, so the caption and the maximum are set up once per transfer, on the
  // first report with a known total.
  if (!begun && total > 0) {
    begun = true;
    action.WebBarLabelCaption = GetMessage(3018);
    action.LBCCaption = u"0 " + GetMessage(5449) + u" " + ByteSizeText(total);
    // The bar counts in int32_t, so larger sizes are capped: 3,000,000,000 bytes become
    // 2,147,483,647.
    action.WebBarMax = int32_t(std::min<uint64_t>(total, INT32_MAX));
  }
  action.LBCCaption = ByteSizeText(done) + u" " + GetMessage(5449) + u" " + ByteSizeText(uint64_t(action.WebBarMax));
  action.WebBarPosition = int32_t(std::min<uint64_t>(done, INT32_MAX));
}

// The error names the URL without its user name and password; the reason of
// the transfer layer loses them too, should it quote the URL.
[[noreturn]] void RaiseTransferError(const String& url, std::string reason) {
  const std::string full = ToUtf8(url);
  const std::string shown = platform::UrlWithoutCredentials(full);
  if (shown != full) {
    // With u:p@host after the "://", the shown form is 4 characters shorter, so the 4 characters
    // from that place, u:p@, are what must vanish from the reason.
    const size_t cut = full.size() - shown.size();  // the user information and its "@"
    const size_t at = full.find("://") == std::string::npos ? 0 : full.find("://") + 3;
    const std::string userInfo = full.substr(at, cut);
    for (size_t p; (p = reason.find(userInfo)) != std::string::npos;) reason.erase(p, userInfo.size());
  }
  const String text = FromUtf8(shown) + u"\r\n\r\n" + GetMessage(3015) + u"\r\n\r\n" +
                      GetMessageFmt(5444, {GetMessage(5451)});
  ReRaiseAddText(std::runtime_error(reason), text);
}

struct TFetch {
  bool Received = false;
  std::string Body;
};

TFetch Fetch(uint16_t captionRes, const String& url, const std::atomic<uint64_t>& abortGeneration,
             const std::string& extraCAFile, long totalTimeoutSeconds) {
  // Abort only raises a counter, so it ends the transfers running now and no later one: one begun
  // at 4 stops when it sees 5, and the next takes 5 as its own start value.
  const uint64_t generation = abortGeneration.load();
  const std::atomic<bool>* cancel = TRequestScope::CurrentCancelFlag();
  platform::HttpGetRequest request;
  request.Url = ToUtf8(url);
  request.Proxy = ProxyFromUserSettings();
  request.FollowHttpsRedirects = StartsWithText(url, u"https:");
  request.MaxBodyBytes = TStavixHTTP::kMaxDownloadBytes;
  request.ExtraCAFile = extraCAFile;
  request.TotalTimeoutSeconds = totalTimeoutSeconds;
  bool begun = false;
  request.Progress = [&](uint64_t total, uint64_t done) {
    if (abortGeneration.load() != generation || (cancel && cancel->load())) return false;
    if (total > 0 || done > 0) ReportWork(total, done, begun);
    return true;
  };
  const bool started = StartProgress(captionRes);
  platform::HttpGetResult result;
  try {
    result = platform::HttpGet(request);
  } catch (...) {
    // Needed on this way out too, else a report started here would stay open after the exception.
    StopProgress(started);
    throw;
  }
  StopProgress(started);
  if (!result.Ok && !result.Aborted) RaiseTransferError(url, result.Error);
  TFetch fetch;
  fetch.Received = result.Ok;
  fetch.Body = std::move(result.Body);
  return fetch;
}

std::unique_ptr<TStavixHTTP> gClient;

}  // namespace

bool TStavixHTTP::Get(uint16_t captionRes, const String& url, TMemoryStream* content) {
  TFetch fetch = Fetch(captionRes, url, abortGeneration_, ExtraCAFile, TotalTimeoutSeconds);
  if (content) {
    content->Write(fetch.Body.data(), fetch.Body.size());
    // Back to the start, so that the caller reads from the first byte; DownloadAndUnzip hands the
    // stream straight to the extraction.
    content->SetPosition(0);
  }
  return fetch.Received;
}

String TStavixHTTP::Get(uint16_t captionRes, const String& url) {
  TFetch fetch = Fetch(captionRes, url, abortGeneration_, ExtraCAFile, TotalTimeoutSeconds);
  return Ext_Str::AnsiToWide(fetch.Body, false);
}

bool TStavixHTTP::GetFile(uint16_t captionRes, const String& url, const String& fileName) {
  TFetch fetch = Fetch(captionRes, url, abortGeneration_, ExtraCAFile, TotalTimeoutSeconds);
  WriteFileAtomic(ToUtf8(fileName), fetch.Body);
  return fetch.Received;
}

bool TStavixHTTP::DownloadAndUnzip(uint16_t captionRes, const String& url, bool replaceSpecialChars,
                                   const String& folder) {
  const String address = replaceSpecialChars ? Ext_Str::ToSafeFileName(url) : url;
  TMemoryStream archive;
  // False means aborted, and nothing is unpacked then; a failed transfer has thrown before this.
  if (!Get(captionRes, address, &archive)) return false;
  ExtractZipStream(archive, folder, 1);
  return true;
}

void TStavixHTTP::Abort() { abortGeneration_.fetch_add(1); }

// Null before CreateStavixHTTP and after FreeStavixHTTP. A second create destroys the earlier
// client, so pointers to it must not be kept across one.
TStavixHTTP* StavixHTTP() { return gClient.get(); }
void CreateStavixHTTP() { gClient = std::make_unique<TStavixHTTP>(); }
void FreeStavixHTTP() { gClient.reset(); }

}  // namespace stavix
