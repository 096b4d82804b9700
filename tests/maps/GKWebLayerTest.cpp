// Web map (WMS) and tile (TMS) layers of the GIS kit against a local HTTP
// origin with canned answers, one of them too slow for the time-out.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/StavixTypes.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_WebLayer.h"

namespace stavix::gk {
namespace {

// Three named layers come out of this document in order: geology, wells, deep. Root has a Title
// but no Name and must not be counted, deep sits inside wells so that nested children are
// followed, and the escaped ampersand has to come back as a plain one. SubLayersFromCapabilities
// depends on this count and order.
const char kCapabilities[] =
    "<?xml version=\"1.0\"?><WMS_Capabilities version=\"1.3.0\" xmlns=\"http://www.opengis.net/wms\">"
    "<Capability><Layer><Title>Root</Title>"
    "<Layer><Name>geology</Name><Title>Geology map</Title></Layer>"
    "<Layer><Name>wells</Name><Title>Wells &amp; springs</Title><Layer><Name>deep</Name><Title>Deep</Title></Layer>"
    "</Layer></Layer></Capability></WMS_Capabilities>";

// A loopback HTTP/1.0 origin: one thread per connection, answers by path.
class CannedOrigin {
 public:
  // The address is zeroed, so bind gets port 0 and the system picks a free one, which getsockname
  // then reads back. The acceptor starts last, once the socket listens and port_ is set.
  CannedOrigin() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(fd_, 16);
    acceptor_ = std::thread([this] { Accept(); });
  }
  // Shutting the socket down wakes an accept that is still blocked. The acceptor is joined before
  // the workers are collected, so none can be added after the swap. A worker busy with /slow holds
  // the destructor up until its sleep ends.
  ~CannedOrigin() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    acceptor_.join();
    // joined outside the lock: a worker still records its request under it
    std::vector<std::thread> workers;
    {
      std::lock_guard<std::mutex> lock(m_);
      workers.swap(workers_);
    }
    for (auto& t : workers) t.join();
  }
  String Base() const { return FromUtf8("http://127.0.0.1:" + std::to_string(port_)); }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(m_);
    return requests_;
  }

 private:
  void Accept() {
    while (!stop_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      // Held while the worker is stored; the new thread may already run, but waits at its own lock
      // before recording its request.
      std::lock_guard<std::mutex> lock(m_);
      workers_.emplace_back([this, c] { Serve(c); });
    }
  }
  // Reads up to the blank line that ends the headers, records the request line, picks an answer by
  // substring and closes the connection. The tests' requests carry no body, so nothing after the
  // headers is awaited.
  void Serve(int c) {
    std::string req;
    char buf[4096];
    while (req.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = read(c, buf, sizeof buf);
      if (n <= 0) break;
      req.append(buf, size_t(n));
    }
    std::string target = req.substr(0, req.find("\r\n"));
    {
      std::lock_guard<std::mutex> lock(m_);
      requests_.push_back(target);
    }
    std::string status = "200 OK", type = "text/xml", body;
    if (target.find("/slow") != std::string::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
      type = "image/png";
      body = "late";
    } else if (target.find("REQUEST=GetCapabilities") != std::string::npos) {
      body = kCapabilities;
    } else if (target.find("REQUEST=GetMap") != std::string::npos) {
      type = "image/png";
      // Eight signature bytes come before the text, which is why the GetMap test compares from
      // offset 8.
      body = std::string("\x89PNG\r\n\x1a\n", 8) + "canned";
    } else if (target.find("/big") != std::string::npos) {
      type = "image/png";
      body.assign(200000, 'x');
    } else {
      status = "404 Not Found";
      body = "no";
    }
    std::string answer = "HTTP/1.0 " + status + "\r\nContent-Type: " + type +
                         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    size_t off = 0;
    while (off < answer.size()) {
      // send may take only part of the 200000-byte answer, hence the loop. A client that timed out
      // or hit its size cap may have closed already; MSG_NOSIGNAL turns that into an error return
      // instead of a SIGPIPE that would end the test process.
      ssize_t n = send(c, answer.data() + off, answer.size() - off, MSG_NOSIGNAL);
      if (n <= 0) break;
      off += size_t(n);
    }
    close(c);
  }
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  // Guards workers_ and requests_, which the acceptor, the workers and the test thread share.
  std::mutex m_;
  std::vector<std::thread> workers_;
  std::vector<std::string> requests_;
};

TEST(GKWebLayer, GetMapRequestAndAnswer) {
  CannedOrigin origin;
  // The address already has a query, so the parameters must follow with & and the existing %20
  // must not be escaped again.
  GkWebLayer wms(GkLayerKind::WMS, origin.Base() + u"/wms?map=a%20b");
  wms.SetCS(GkCSByEPSG(31467));
  // The ampersand within a name must become %26, or the server would read it as the start of
  // another parameter.
  wms.ServiceLayers() = {u"geology", u"wells&springs"};
  String req = wms.BuildGetMapRequest({3500000, 5800000, 3501000, 5800500.5}, 400, 200);
  EXPECT_EQ(ToUtf8(req), ToUtf8(origin.Base()) +
                             "/wms?map=a%20b&SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&LAYERS=geology%2Cwells%26springs"
                             "&STYLES=&CRS=EPSG%3A31467&BBOX=3500000%2C5800000%2C3501000%2C5800500.5"
                             "&WIDTH=400&HEIGHT=200&FORMAT=image%2Fpng&TRANSPARENT=TRUE");
  // Geographic systems take latitude first in WMS 1.3.0.
  GkWebLayer geo(GkLayerKind::WMS, origin.Base() + u"/wms");
  geo.SetCS(GkWGS84());
  EXPECT_NE(ToUtf8(geo.BuildGetMapRequest({8, 50, 9, 51}, 10, 10)).find("BBOX=50%2C8%2C51%2C9"), std::string::npos);

  GkWebLayer ok(GkLayerKind::WMS, origin.Base() + u"/wms");
  ok.SetCS(GkCSByEPSG(31467));
  ok.ServiceLayers() = {u"geology"};
  GkWebAnswer a = ok.GetMap({0, 0, 10, 10}, 10, 10);
  ASSERT_TRUE(a.Ok) << ToUtf8(a.Error);
  EXPECT_EQ(a.Status, 200);
  EXPECT_EQ(a.ContentType, "image/png");
  EXPECT_EQ(std::string(a.Body.begin(), a.Body.end()).substr(8), "canned");
  // A width of zero comes back as a failed answer, not as an exception.
  EXPECT_FALSE(ok.GetMap({0, 0, 10, 10}, 0, 10).Ok);
}

TEST(GKWebLayer, SubLayersFromCapabilities) {
  CannedOrigin origin;
  GkWebLayer wms(GkLayerKind::WMS, origin.Base() + u"/wms");
  auto layers = wms.GetSubLayers();
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0].Name, u"geology");
  EXPECT_EQ(layers[1].Title, u"Wells & springs");
  EXPECT_EQ(layers[2].Name, u"deep");
  // The canned origin answers 404 for an unknown path without REQUEST.
  GkWebAnswer a = GkHttpGet(origin.Base() + u"/nothing", {});
  EXPECT_FALSE(a.Ok);
  EXPECT_EQ(a.Status, 404);
}

TEST(GKWebLayer, TimeOutSizeCapAndRefusedAddresses) {
  CannedOrigin origin;
  GkWebOptions quick;
  quick.TimeoutSeconds = 1;
  auto start = std::chrono::steady_clock::now();
  GkWebAnswer slow = GkHttpGet(origin.Base() + u"/slow", quick);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(slow.Ok);
  EXPECT_FALSE(slow.Error.empty());
  // The origin sleeps 2500 ms, so finishing below 2400 ms proves that the client's 1 s limit ended
  // the wait.
  EXPECT_LT(took, std::chrono::milliseconds(2400));  // gave up before the answer came

  GkWebOptions small;
  small.MaxAnswerBytes = 1000;
  GkWebAnswer big = GkHttpGet(origin.Base() + u"/big", small);
  EXPECT_FALSE(big.Ok);
  EXPECT_EQ(big.Error, u"the answer is too large");
  EXPECT_LE(big.Body.size(), 1000u);
  // The same 200000 bytes pass with default options, so the cap of 1000 caused the failure above.
  EXPECT_TRUE(GkHttpGet(origin.Base() + u"/big", {}).Ok);

  // A refused address shows in two ways: GkHttpGet returns a failed answer, while the layer's
  // constructor throws.
  for (const char16_t* bad : {u"file:///etc/passwd", u"/vsicurl/http://x", u"ftp://x/y", u"http://a b/"}) {
    EXPECT_FALSE(GkHttpGet(bad, {}).Ok) << ToUtf8(bad);
    EXPECT_THROW(GkWebLayer(GkLayerKind::WMS, bad), GkError) << ToUtf8(bad);
  }
  EXPECT_THROW(GkWebLayer(GkLayerKind::Vector, origin.Base()), GkError);
  // TLS: a certificate that cannot be verified fails (the origin speaks no
  // TLS at all, so the handshake fails).
  EXPECT_FALSE(GkHttpGet(u"https://127.0.0.1:" + origin.Base().substr(17) + u"/wms", quick).Ok);
}

TEST(GKWebLayer, CapabilitiesParser) {
  EXPECT_THROW(GkParseWMSCapabilities("<WMS_Capabilities><Layer>"), GkError);
  // The length 8 (3 + 1 + 4) keeps the NUL inside the string; without it the text would end at an
  // unclosed <a> and fail for another reason.
  EXPECT_THROW(GkParseWMSCapabilities(std::string("<a>\0</a>", 8)), GkError);
  EXPECT_TRUE(GkParseWMSCapabilities("<WMS_Capabilities/>").empty());
  // Deep nesting is cut, not followed to the stack's end.
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "<Layer><Name>n" + std::to_string(i) + "</Name>";
  for (int i = 0; i < 200; ++i) deep += "</Layer>";
  auto layers = GkParseWMSCapabilities(deep);
  // Of 200 nested layers 65 come back, matching depths 0 to 64; the deeper ones are dropped
  // without an error.
  EXPECT_EQ(layers.size(), 65u);
  EXPECT_EQ(layers.front().Name, u"n0");
}

TEST(GKWebLayer, TileRequests) {
  GkWebLayer tms(GkLayerKind::TMS, u"https://tiles.example.invalid/{z}/{x}/{y}.png");
  // Only the text is built, nothing is fetched. The row goes in as given: counted from the other
  // edge at zoom 12 it would be 4095 - 1300 = 2795.
  EXPECT_EQ(tms.TileRequest(12, 2170, 1300), u"https://tiles.example.invalid/12/2170/1300.png");
  EXPECT_EQ(tms.Kind(), GkLayerKind::TMS);
}

}  // namespace
}  // namespace stavix::gk
