/*
 * Lists the CUPS destinations with their paper sizes and submits print files to them. Listing
 * opens a connection of its own with a connect time-out, while printing goes through the library's
 * default connection. The name built for a listed destination is the form that CupsPrintFile
 * splits again.
 */
#include "platform/CupsPrinters.h"

#include <cups/cups.h>

#include <algorithm>
#include <memory>

namespace stavix::platform {

namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr int kMaxDestinations = 1000;
constexpr int kMaxMediaPerDestination = 1000;

struct HttpClose {
  void operator()(http_t* h) const { httpClose(h); }
};
using HttpPtr = std::unique_ptr<http_t, HttpClose>;

HttpPtr ConnectServer() {
  return HttpPtr(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs,
                              nullptr));
}

TCupsMedia MediaOf(const cups_size_t& s) {
  return TCupsMedia{s.width, s.length, s.left, s.bottom, s.right, s.top};
}

void ReadMedia(http_t* http, cups_dest_t* dest, TCupsDestination& into) {
  cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
  if (!info) return;
  cups_size_t size{};
  if (cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size)) into.DefaultMedia = MediaOf(size);
  const int count = std::min(cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT),
                             kMaxMediaPerDestination);
  for (int i = 0; i < count; ++i) {
    if (!cupsGetDestMediaByIndex(http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) continue;
    // Width and length are maximised separately, so the pair need not be a real paper: 21000 x
    // 29700 and 29700 x 10000 give 29700 x 29700.
    into.MaxWidth = std::max(into.MaxWidth, size.width);
    into.MaxLength = std::max(into.MaxLength, size.length);
  }
  cupsFreeDestInfo(info);
}

}  // namespace

bool CupsServerRuns() { return ConnectServer() != nullptr; }

std::vector<TCupsDestination> CupsDestinations() {
  std::vector<TCupsDestination> out;
  HttpPtr http = ConnectServer();
  if (!http) return out;
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(http.get(), &dests);
  for (int i = 0; i < n && i < kMaxDestinations; ++i) {
    cups_dest_t& d = dests[i];
    TCupsDestination dest;
    dest.Name = d.name ? d.name : "";
    if (d.instance && *d.instance) dest.Name += std::string("/") + d.instance;
    dest.IsDefault = d.is_default != 0;
    ReadMedia(http.get(), &d, dest);
    out.push_back(std::move(dest));
  }
  // Takes the full count n, not the capped number, since the cap only limits how many entries are
  // copied out.
  cupsFreeDests(n, dests);
  return out;
}

TCupsJob CupsPrintFile(const std::string& destination, const std::string& fileName, const std::string& title,
                       int32_t copies) {
  TCupsJob job;
  std::string queue = destination, instance;
  // The first slash separates the parts: "office/draft" gives queue "office" and instance "draft".
  // Without a slash the instance stays empty and is looked up as null.
  if (const size_t slash = queue.find('/'); slash != std::string::npos) {
    instance = queue.substr(slash + 1);
    queue.resize(slash);
  }
  cups_option_t* options = nullptr;
  int num = 0;
  // the destination's own options (those of its instance) go with the job
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  if (cups_dest_t* d = cupsGetDest(queue.c_str(), instance.empty() ? nullptr : instance.c_str(), n, dests))
    for (int i = 0; i < d->num_options; ++i)
      num = cupsAddOption(d->options[i].name, d->options[i].value, num, &options);
  cupsFreeDests(n, dests);
  // Added after the destination's own options because cupsAddOption replaces an option of the same
  // name, so the caller's count beats a stored one. Counts below 1 become 1.
  num = cupsAddOption("copies", std::to_string(std::max(1, copies)).c_str(), num, &options);
  const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), fileName.c_str(), title.c_str(), num, options);
  cupsFreeOptions(num, options);
  if (id > 0)
    job.JobId = uint32_t(id);
  else
    job.Error = cupsLastErrorString() ? cupsLastErrorString() : "refused";
  return job;
}

}  // namespace stavix::platform
