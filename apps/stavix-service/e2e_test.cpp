// The service program run end to end: a demo root written by the generator,
// the real binary on free ports, HTTP requests and the control protocol.
#include <gtest/gtest.h>
#include <png.h>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/host_name.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <libxml/HTMLparser.h>
#include <sqlite3.h>
#include <uemf.h>
#include <zip.h>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DemoDepthScale.h"
#include "DemoGISMap.h"
#include "DemoGWater.h"
#include "DemoGroundDescription.h"
#include "DemoLayoutParts.h"
#include "DemoLogHead.h"
#include "DemoMaps.h"
#include "DemoQuickView.h"
#include "DemoSamples.h"
#include "DemoSamplesColumn.h"
#include "DemoSection.h"
#include "DemoSigns.h"
#include "DemoSounding.h"
#include "DemoWells.h"
#include "DemoWellLayout.h"
#include "XlsxReader.h"
#include "core/ExtIniFile.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "graphics/GfxCairo.h"
#include "maps/GK_FileLayer.h"
#include "maps/GK_MapView.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGISLayers.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGIS_Map.h"
#include "maps/TS_Maps.h"
#include "projectstore/ADC_OBJ.h"
#include "maps/GK_VectorLayer.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
#include "model/TS_SystemStructures.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/ProjectStoreClasses.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "database/SDO_Driver.h"
#include "servers/SDO_TestServers.h"
#include "service/TS_HTTP_Server.h"
#include "service/TS_StavixConfig.h"
#include "service/TS_StavixConfigWebSite.h"
#include "service/ServiceClasses.h"
#include "service/TS_StavixService.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
using asio::ip::tcp;

// Starts a program with its arguments (no shell); stdout and stderr go to logFile.
pid_t Spawn(const std::vector<std::string>& args, const std::string& logFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The exit status, or -1 when the process did not end within the time.
int WaitExit(pid_t pid, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

uint16_t FreePort() {
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return acceptor.local_endpoint().port();
}

bool CanConnect(uint16_t port, const std::string& address = "127.0.0.1") {
  asio::io_context io;
  tcp::socket socket(io);
  boost::system::error_code ec;
  socket.connect(tcp::endpoint(asio::ip::make_address(address), port), ec);
  return !ec;
}

// An IPv4 address of this machine other than loopback; empty when it has none.
std::string OtherAddress() {
  asio::io_context io;
  tcp::resolver resolver(io);
  boost::system::error_code ec;
  for (const auto& entry : resolver.resolve(asio::ip::host_name(), "", ec)) {
    const auto address = entry.endpoint().address();
    if (address.is_v4() && !address.is_loopback()) return address.to_string();
  }
  return {};
}

bool WaitForPort(uint16_t port, bool open) {
  for (int i = 0; i < 500; ++i) {
    if (CanConnect(port) == open) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

struct THttpAnswer {
  int Status = 0;
  std::string Head, Body;
};

THttpAnswer HttpGet(uint16_t port, const std::string& target) {
  asio::io_context io;
  tcp::socket socket(io);
  boost::system::error_code connectError;
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), connectError);
  if (connectError) return {};  // status 0: refused
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nConnection: close\r\n\r\n";
  // A connection still waiting in the backlog when the port closes (a reload)
  // is reset: like a refused one, status 0.
  boost::system::error_code ec;
  asio::write(socket, asio::buffer(request), ec);
  if (ec) return {};
  std::string all;
  char buffer[4096];
  for (;;) {
    size_t n = socket.read_some(asio::buffer(buffer), ec);
    all.append(buffer, n);
    if (ec) break;
  }
  THttpAnswer answer;
  const size_t split = all.find("\r\n\r\n");
  answer.Head = all.substr(0, split);
  answer.Body = split == std::string::npos ? std::string() : all.substr(split + 4);
  if (all.size() > 12) answer.Status = std::stoi(all.substr(9, 3));
  return answer;
}

// One control connection.
class ControlClient {
 public:
  explicit ControlClient(uint16_t port) : socket_(io_) {
    socket_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  }
  std::string Line(const std::string& command) {
    asio::write(socket_, asio::buffer(command + "\n"));
    asio::read_until(socket_, buffer_, "\r\n");
    std::istream in(&buffer_);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  // An object answer: the length, then the bytes.
  std::string Object(const std::string& command) {
    asio::write(socket_, asio::buffer(command + "\n"));
    asio::read(socket_, buffer_, asio::transfer_at_least(4 > buffer_.size() ? 4 - buffer_.size() : 0));
    int32_t length = 0;
    std::istream in(&buffer_);
    in.read(reinterpret_cast<char*>(&length), 4);
    if (length > 0 && buffer_.size() < size_t(length))
      asio::read(socket_, buffer_, asio::transfer_at_least(size_t(length) - buffer_.size()));
    std::string data(size_t(std::max(length, 0)), '\0');
    in.read(data.data(), std::streamsize(data.size()));
    return data;
  }

 private:
  asio::io_context io_;
  tcp::socket socket_;
  asio::streambuf buffer_;
};

// The text of a PDF page in its physical layout, UTF-8.
std::string PageText(const poppler::page& page) {
  const poppler::byte_array utf8 = page.text(page.page_rect(), poppler::page::physical_layout).to_utf8();
  return std::string(utf8.begin(), utf8.end());
}

class ServiceProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("stavix_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    log_ = (dir_ / "service.log").string();
    pid_t gen = Spawn({STAVIX_SYSDATA_EXE, (dir_ / "demo").string()}, (dir_ / "sysdata.log").string());
    ASSERT_GT(gen, 0);
    ASSERT_EQ(WaitExit(gen, std::chrono::seconds(60)), 0) << ReadFile((dir_ / "sysdata.log").string());
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      WaitExit(pid_, std::chrono::seconds(10));
    }
    fs::remove_all(dir_);
  }
  // Starts the service with its temporary files in tmp, a folder of the test
  // alone; the test's own TMPDIR stays as it was.
  void StartWithTempFolder(const fs::path& tmp) {
    fs::create_directories(tmp);
    const char* old = std::getenv("TMPDIR");
    const std::string kept = old ? old : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    Start();
    if (old)
      ::setenv("TMPDIR", kept.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  // The demo's print device alias "PDF" without value.
  void EmptyPdfAlias() {
    stavix::TMemIniFile ini(stavix::FromUtf8((dir_ / "demo" / "STAVIX.INI").string()));
    ini.WriteString(u"PrintDevices", u"PDF", u"");
    ini.UpdateFile();
  }
  void Start(std::vector<std::string> extra = {}) {
    httpPort_ = FreePort();
    adminPort_ = FreePort();
    std::vector<std::string> args{STAVIX_SERVICE_EXE, "--root", (dir_ / "demo").string(), "--port",
                                  std::to_string(httpPort_), "--admin-port", std::to_string(adminPort_)};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = Spawn(args, log_);
    ASSERT_GT(pid_, 0);
  }
  int Stop() {
    kill(pid_, SIGTERM);
    const int rc = WaitExit(pid_, std::chrono::seconds(30));
    if (rc >= 0) pid_ = -1;
    return rc;
  }
  // Asks the service for target, a one-page PDF, and reads it back.
  void GetPdfPage(const std::string& target, std::unique_ptr<poppler::document>& doc,
                  std::unique_ptr<poppler::page>& page) {
    const THttpAnswer pdf = HttpGet(httpPort_, target);
    ASSERT_EQ(pdf.Status, 200) << pdf.Head << pdf.Body.substr(0, 2000);
    // the document takes over its own copy of the bytes, which outlives the answer
    poppler::byte_array bytes(pdf.Body.begin(), pdf.Body.end());
    doc.reset(poppler::document::load_from_data(&bytes));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages(), 1);
    page.reset(doc->create_page(0));
    ASSERT_TRUE(page);
  }
  // Starts the service and reads the one-page PDF it answers to target.
  void StartAndGetPdfPage(const std::string& target, std::unique_ptr<poppler::document>& doc,
                          std::unique_ptr<poppler::page>& page) {
    Start();
    ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
    GetPdfPage(target, doc, page);
  }
  static std::string ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // What a checking tool says of a body: the body is written to the file and
  // the tool runs on it, its output in "<file>.log". Exit is -1 when the tool
  // could not start or did not end within 30 s.
  struct TToolCheck {
    int Exit;
    std::string Output;
  };
  static TToolCheck CheckBody(const fs::path& file, const std::string& body, std::vector<std::string> tool) {
    std::ofstream(file, std::ios::binary) << body;
    const std::string log = file.string() + ".log";
    tool.push_back(file.string());
    const pid_t pid = Spawn(tool, log);
    return {pid > 0 ? WaitExit(pid, std::chrono::seconds(30)) : -1, ReadFile(log)};
  }

  fs::path dir_;
  std::string log_;
  pid_t pid_ = -1;
  uint16_t httpPort_ = 0, adminPort_ = 0;
};

TEST_F(ServiceProgram, ServesHTTPAndTheControlProtocolAndStopsCleanly) {
  ASSERT_TRUE(fs::exists(dir_ / "demo" / "SYSLIB" / "LTPDEF.SYS"));
  ASSERT_TRUE(fs::exists(dir_ / "demo" / "SYSLIB" / "DICREG.SYS"));
  ASSERT_TRUE(fs::exists(dir_ / "demo" / "SYSLIB" / "MSKREG.SYS"));
  ASSERT_TRUE(fs::exists(dir_ / "demo" / "SYSLIB" / "BHGENERAL.SBM"));
  ASSERT_TRUE(fs::exists(dir_ / "demo" / "SYSLIB" / "STAVIXUNITCONVERSION.SYS"));
  ASSERT_TRUE(fs::exists(dir_ / "demo" / "SYSLIB" / "INVDEF.SYS"));
  ASSERT_TRUE(fs::exists(dir_ / "demo" / "SYSLIB" / "STAVDEF.SGN"));
  ASSERT_TRUE(fs::exists(dir_ / "demo" / "SYSLIB" / "STAVDEF.SYM"));
  ASSERT_TRUE(fs::exists(dir_ / "demo" / "StavixService.cfg"));
  Start();
  ASSERT_TRUE(WaitForPort(adminPort_, true)) << ReadFile(log_);
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);

  THttpAnswer info = HttpGet(httpPort_, "/Info");
  EXPECT_EQ(info.Status, 200) << info.Head;
  EXPECT_NE(info.Body.find("WEBSITE=Demo"), std::string::npos) << info.Body;
  THttpAnswer error = HttpGet(httpPort_, "/GetImage?WEBSITE=Nope");
  EXPECT_EQ(error.Status, 404) << error.Head;
  EXPECT_NE(error.Head.find("text/html"), std::string::npos);

  {
    ControlClient control(adminPort_);
    EXPECT_EQ(control.Line("GET_HTTPSTATE"), "1");
    EXPECT_EQ(control.Line("GET_DatabaseList"), "Demo");
    EXPECT_NE(control.Line("STOP_HTTP").find(": HTTP stop"), std::string::npos);
    EXPECT_EQ(control.Line("STOP_HTTP"), "HTTP in not running");
    EXPECT_EQ(control.Line("GET_HTTPSTATE"), "0");
    EXPECT_TRUE(WaitForPort(httpPort_, false));
    EXPECT_NE(control.Line("START_HTTP").find(": HTTP start"), std::string::npos);
    EXPECT_EQ(control.Line("GET_HTTPSTATE"), "1");
    EXPECT_EQ(HttpGet(httpPort_, "/Info").Status, 200);
    EXPECT_EQ(control.Object("GET_ServiceMessages"), "");
    EXPECT_NE(control.Line("RELOADCONFIG").find(": Configuration reloaded."), std::string::npos);
    EXPECT_EQ(control.Line("GET_HTTPSTATE"), "1");
    EXPECT_EQ(HttpGet(httpPort_, "/Info").Status, 200);
  }

  EXPECT_EQ(Stop(), 0);
  const std::string log = ReadFile(log_);
  EXPECT_NE(log.find("HTTP-Server started."), std::string::npos) << log;
  EXPECT_NE(log.find("HTTP-Server stopped."), std::string::npos) << log;
  EXPECT_NE(log.find("HTTP-Server stopped while reloading config."), std::string::npos) << log;
  EXPECT_NE(log.find("HTTP-Server restartet after loading new config."), std::string::npos) << log;
  EXPECT_NE(log.find("Stavix Service stopped."), std::string::npos) << log;
  EXPECT_FALSE(CanConnect(adminPort_));
}

// A PNG decoded as RGB rows; 0 x 0 when it does not decode.
struct TE2EImage {
  uint32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
  // The darkest channel of the pixel.
  uint8_t Dark(uint32_t x, uint32_t y) const {
    const uint8_t* p = &Pixels[(size_t(y) * Width + x) * 3];
    return std::min({p[0], p[1], p[2]});
  }
};

TE2EImage E2EPng(const std::string& data) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return {};
  image.format = PNG_FORMAT_RGB;
  TE2EImage decoded;
  decoded.Pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.Pixels.data(), 0, nullptr)) return {};
  decoded.Width = image.width;
  decoded.Height = image.height;
  return decoded;
}

// The width and height of a PNG; 0 x 0 when it does not decode.
std::pair<uint32_t, uint32_t> E2EPngSize(const std::string& data) {
  const TE2EImage image = E2EPng(data);
  return {image.Width, image.Height};
}

// The share of dark pixels (darkest channel below 96) in the box inside the
// shape's bounding box (left, top, right, bottom in pixels, inset by a quarter).
double E2EDarkShare(const TE2EImage& image, double left, double top, double right, double bottom) {
  const double dx = (right - left) / 4, dy = (bottom - top) / 4;
  int dark = 0, all = 0;
  for (int y = int(top + dy); y < int(bottom - dy); ++y)
    for (int x = int(left + dx); x < int(right - dx); ++x, ++all)
      if (image.Dark(uint32_t(x), uint32_t(y)) < 96) ++dark;
  return all ? double(dark) / all : 0.0;
}

TEST_F(ServiceProgram, TheProbeLayoutDrawsItsEllipseAndCircleInEveryImageType) {
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  // The shapes' boxes in layout units (the ellipse by centre and size, the circle by centre and radius).
  const stavix::TElementRectangle e = stavix::kDemoEllipse, c = stavix::kDemoCircle;
  struct Box {
    const char* name;
    double l, t, r, b;
  };
  const Box boxes[] = {
      {"ellipse", double(e.XPos - e.XWide / 2), double(e.YPos - e.YWide / 2), double(e.XPos + e.XWide / 2),
       double(e.YPos + e.YWide / 2)},
      {"circle", double(c.XPos - c.XWide), double(c.YPos - c.XWide), double(c.XPos + c.XWide),
       double(c.YPos + c.XWide)}};

  // PNG: the sand sign's dots inside both shapes, on white.
  const THttpAnswer png = HttpGet(httpPort_, "/GetImage?LAYOUT=Probe");
  ASSERT_EQ(png.Status, 200) << png.Head;
  const TE2EImage probe = E2EPng(png.Body);
  ASSERT_GT(probe.Height, 0u);
  for (const Box& b : boxes) {
    const double k = probe.Height / 2970.0;
    const double share = E2EDarkShare(probe, b.l * k, b.t * k, b.r * k, b.b * k);
    EXPECT_GT(share, 0.02) << b.name;
    EXPECT_LT(share, 0.5) << b.name;
  }

  // PDF, rendered by poppler: the same dots.
  std::unique_ptr<poppler::document> doc;
  std::unique_ptr<poppler::page> page;
  ASSERT_NO_FATAL_FAILURE(GetPdfPage("/GetImage?LAYOUT=Probe&ImageType=PDF", doc, page));
  poppler::page_renderer renderer;
  const poppler::image rendered = renderer.render_page(page.get(), 96, 96);
  ASSERT_TRUE(rendered.is_valid());
  TE2EImage pdfImage;
  pdfImage.Width = uint32_t(rendered.width());
  pdfImage.Height = uint32_t(rendered.height());
  pdfImage.Pixels.resize(size_t(pdfImage.Width) * pdfImage.Height * 3);
  for (uint32_t y = 0; y < pdfImage.Height; ++y) {
    const uint8_t* row = reinterpret_cast<const uint8_t*>(rendered.const_data()) + size_t(y) * rendered.bytes_per_row();
    for (uint32_t x = 0; x < pdfImage.Width; ++x)
      for (int ch = 0; ch < 3; ++ch) pdfImage.Pixels[(size_t(y) * pdfImage.Width + x) * 3 + size_t(ch)] = row[x * 4 + ch];
  }
  for (const Box& b : boxes) {
    const double k = pdfImage.Height / 2970.0;
    EXPECT_GT(E2EDarkShare(pdfImage, b.l * k, b.t * k, b.r * k, b.b * k), 0.02) << "PDF " << b.name;
  }

  // EMF: exactly two ellipse records as large as the shapes (the hatch's dots are far smaller).
  const THttpAnswer emf = HttpGet(httpPort_, "/GetImage?LAYOUT=Probe&ImageType=EMF");
  ASSERT_EQ(emf.Status, 200) << emf.Head;
  ASSERT_GE(emf.Body.size(), sizeof(U_EMRHEADER));
  U_EMRHEADER header;
  std::memcpy(&header, emf.Body.data(), sizeof header);
  const int32_t pageWidth = header.rclBounds.right - header.rclBounds.left;
  ASSERT_GT(pageWidth, 0);
  std::vector<std::pair<int32_t, int32_t>> large;
  for (size_t at = 0; at + sizeof(U_EMR) <= emf.Body.size();) {
    U_EMR rec;
    std::memcpy(&rec, emf.Body.data() + at, sizeof rec);
    if (rec.nSize < sizeof(U_EMR) || at + rec.nSize > emf.Body.size()) break;
    if (rec.iType == U_EMR_ELLIPSE && rec.nSize >= sizeof(U_EMRELLIPSE)) {
      U_EMRELLIPSE el;
      std::memcpy(&el, emf.Body.data() + at, sizeof el);
      const int32_t w = el.rclBox.right - el.rclBox.left, h = el.rclBox.bottom - el.rclBox.top;
      if (w > pageWidth / 20) large.emplace_back(w, h);
    }
    at += rec.nSize;
  }
  ASSERT_EQ(large.size(), 2u);
  std::sort(large.begin(), large.end());
  // The circle (400 units) is round, the ellipse (600 by 300) twice as wide as high.
  EXPECT_NEAR(double(large[0].first) / large[0].second, 1.0, 0.05);
  EXPECT_NEAR(double(large[1].first) / large[1].second, 2.0, 0.1);
  EXPECT_NEAR(double(large[1].first) / large[0].first, 1.5, 0.05);

  // WMF (placeable): ellipse records of the shapes' size too; JPEG: an image.
  const THttpAnswer wmf = HttpGet(httpPort_, "/GetImage?LAYOUT=Probe&ImageType=WMF");
  ASSERT_EQ(wmf.Status, 200) << wmf.Head;
  ASSERT_GT(wmf.Body.size(), 40u);
  const auto u16 = [&wmf](size_t at) { return uint16_t(uint8_t(wmf.Body[at]) | (uint8_t(wmf.Body[at + 1]) << 8)); };
  const auto s16 = [&u16](size_t at) { return int16_t(u16(at)); };
  ASSERT_EQ(u16(0), 0xCDD7u) << "placeable header";
  const int32_t wmfWidth = s16(10) - s16(6);
  ASSERT_GT(wmfWidth, 0);
  int wmfLarge = 0;
  for (size_t at = 22 + 18; at + 6 <= wmf.Body.size();) {
    const uint32_t words = uint32_t(u16(at)) | (uint32_t(u16(at + 2)) << 16);
    const uint16_t function = u16(at + 4);
    if (words < 3 || at + size_t(words) * 2 > wmf.Body.size()) break;
    // META_ELLIPSE: bottom, right, top, left.
    if (function == 0x0418 && words >= 7 && s16(at + 8) - s16(at + 12) > wmfWidth / 20) ++wmfLarge;
    at += size_t(words) * 2;
  }
  EXPECT_EQ(wmfLarge, 2);
  const THttpAnswer jpg = HttpGet(httpPort_, "/GetImage?LAYOUT=Probe&ImageType=JPG");
  ASSERT_EQ(jpg.Status, 200) << jpg.Head;
  ASSERT_GT(jpg.Body.size(), 2u);
  EXPECT_EQ(uint8_t(jpg.Body[0]), 0xFF);
  EXPECT_EQ(uint8_t(jpg.Body[1]), 0xD8);
}

TEST_F(ServiceProgram, TheDemoLayoutsAnswerImagesAndPortalPages) {
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);

  const THttpAnswer png = HttpGet(httpPort_, "/GetImage?LAYOUT=Probe");
  ASSERT_EQ(png.Status, 200) << png.Head << png.Body.substr(0, 2000);
  EXPECT_NE(png.Head.find("image/png"), std::string::npos) << png.Head;
  const TE2EImage probe = E2EPng(png.Body);
  ASSERT_EQ((std::pair<uint32_t, uint32_t>(probe.Width, probe.Height)), (std::pair<uint32_t, uint32_t>(707, 1000)));
  {
    // The sand rectangle in pixels: the A4 page is 2970 layout units high.
    SCOPED_TRACE("sand rectangle");
    const stavix::TElementRectangle r = stavix::kDemoSandRectangle;
    const auto px = [&probe](int32_t units) { return int(units * int64_t(probe.Height) / 2970); };
    const int left = px(r.XPos), top = px(r.YPos), right = px(r.XPos + r.XWide), bottom = px(r.YPos + r.YWide);
    // Inside (clear of the outline): the dots of the hatch on the white background.
    int dark = 0, light = 0;
    for (int y = top + 3; y < bottom - 3; ++y)
      for (int x = left + 3; x < right - 3; ++x) (probe.Dark(uint32_t(x), uint32_t(y)) < 96 ? dark : light) += 1;
    const int inside = dark + light;
    EXPECT_GT(dark, inside / 50) << dark << " of " << inside;
    EXPECT_GT(light, inside / 2) << light << " of " << inside;
    // A band of 4 to 20 pixels around it: white.
    int notWhite = 0;
    for (int y = top - 20; y < bottom + 20; ++y)
      for (int x = left - 20; x < right + 20; ++x) {
        const bool nearOutside = x < left - 3 || x > right + 3 || y < top - 3 || y > bottom + 3;
        if (nearOutside && probe.Dark(uint32_t(x), uint32_t(y)) != 255) ++notWhite;
      }
    EXPECT_EQ(notWhite, 0);
  }

  std::unique_ptr<poppler::document> doc;
  std::unique_ptr<poppler::page> page;
  ASSERT_NO_FATAL_FAILURE(GetPdfPage("/GetImage?LAYOUT=Probe&ImageType=PDF", doc, page));
  EXPECT_NEAR(page->page_rect().width(), 210 * 72.0 / 25.4, 0.01);
  EXPECT_NEAR(page->page_rect().height(), 297 * 72.0 / 25.4, 0.01);

  const THttpAnswer emf = HttpGet(httpPort_, "/GetImage?LAYOUT=Probe&ImageType=EMF");
  ASSERT_EQ(emf.Status, 200) << emf.Head;
  ASSERT_GE(emf.Body.size(), sizeof(U_EMRHEADER));
  U_EMRHEADER header;
  std::memcpy(&header, emf.Body.data(), sizeof header);
  EXPECT_EQ(header.emr.iType, uint32_t(U_EMR_HEADER));
  EXPECT_EQ(header.dSignature, uint32_t(U_ENHMETA_SIGNATURE));
  EXPECT_EQ(header.nBytes, emf.Body.size());

  // The portal page and the page image it names.
  const THttpAnswer portal = HttpGet(httpPort_, "/GetPortalPage?LAYOUT=Probe");
  ASSERT_EQ(portal.Status, 200) << portal.Head << portal.Body.substr(0, 2000);
  EXPECT_EQ(portal.Body.rfind("<HTML><HEAD><TITLE>Stavix-Portal</TITLE></HEAD>\r\n<BODY BGCOLOR=#FFFFFF>\r\n", 0), 0u)
      << portal.Body;
  EXPECT_NE(portal.Body.find("USEMAP=\"#LinkMap\""), std::string::npos);
  const std::string marker = "<IMG SRC=\"";
  const size_t src = portal.Body.find(marker);
  ASSERT_NE(src, std::string::npos) << portal.Body;
  const size_t end = portal.Body.find('"', src + marker.size());
  const std::string url = portal.Body.substr(src + marker.size(), end - src - marker.size());
  const size_t path = url.find("/getportalfile?");
  ASSERT_NE(path, std::string::npos) << url;
  const THttpAnswer image = HttpGet(httpPort_, url.substr(path));
  ASSERT_EQ(image.Status, 200) << image.Head;
  EXPECT_EQ(E2EPngSize(image.Body), (std::pair<uint32_t, uint32_t>(566, 800))) << image.Head << image.Body.size();

  // The same page bound to demo borehole 1: its frame's text block shows the
  // borehole's head data, is valid HTML, and the title links to the start page.
  const THttpAnswer bound = HttpGet(httpPort_, "/GetPortalPage?LAYOUT=Probe&ObjectID1=DEMO010001%3F%3F%3F000");
  ASSERT_EQ(bound.Status, 200) << bound.Head << bound.Body.substr(0, 2000);
  const size_t divStart = bound.Body.find("<div ");
  const size_t divEnd = bound.Body.find("</div>", divStart);
  ASSERT_NE(divEnd, std::string::npos) << bound.Body;
  const std::string block = bound.Body.substr(divStart, divEnd + 6 - divStart);
  const std::string probeTitle = "Probe: " + stavix::ToUtf8(stavix::DemoDriller(1)) + " (RC)";
  EXPECT_NE(block.find(probeTitle), std::string::npos) << block;
  EXPECT_NE(bound.Body.find("<AREA SHAPE=RECT COORDS=\""), std::string::npos) << bound.Body;
  const TToolCheck tidy = CheckBody(dir_ / "block.html",
                                    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                                    "\"http://www.w3.org/TR/html4/loose.dtd\">\n<html><head><title>Probe</title></head>"
                                    "<body>\n" +
                                        block + "\n</body></html>\n",
                                    {"/usr/bin/tidy", "-q", "-e"});
  EXPECT_EQ(tidy.Exit, 0) << tidy.Output << block;

  // The service's own page: valid to tidy (its site list stands in the
  // content box, no paragraph inside a paragraph), its masthead the header's
  // background rather than an image of a few pixels, which would show as a
  // stray dash.
  const THttpAnswer info = HttpGet(httpPort_, "/Info");
  const TToolCheck infoTidy = CheckBody(dir_ / "info.html", info.Body, {"/usr/bin/tidy", "-q", "-e"});
  EXPECT_EQ(infoTidy.Exit, 0) << infoTidy.Output << info.Body;
  EXPECT_EQ(info.Body.find("<img"), std::string::npos) << info.Body;
  EXPECT_NE(info.Body.find("/Info?Image=masthead) repeat"), std::string::npos) << info.Body;
  EXPECT_NE(HttpGet(httpPort_, "/Info?Image=masthead").Head.find("image/png"), std::string::npos);
  // The site link of the start page shows the start layout.
  const size_t href = info.Body.find("/getportalpage?WEBSITE=Demo");
  ASSERT_NE(href, std::string::npos) << info.Body;
  const THttpAnswer start = HttpGet(httpPort_, "/getportalpage?WEBSITE=Demo");
  EXPECT_EQ(start.Status, 200) << start.Head;
  EXPECT_NE(start.Body.find("Stavix-Portal"), std::string::npos) << start.Body.substr(0, 2000);
  EXPECT_EQ(start.Body.find("Error page"), std::string::npos);

  // The site's requests read its database "Demo": a document it lacks is
  // looked for there (the server log names the archive's answer).
  const THttpAnswer document = HttpGet(httpPort_, "/ShowDocument?WEBSITE=Demo&DOCUMENT=Missing");
  EXPECT_NE(document.Status, 200) << document.Head;
  const std::string serverLog = ReadFile((dir_ / "demo" / "log" / "HTTP-Server.log").string());
  EXPECT_NE(serverLog.find("The document 'Missing' could not be found!"), std::string::npos) << serverLog;

  // Data of a layout without report tables: the service's error page.
  const THttpAnswer data = HttpGet(httpPort_, "/GetPortalData?WEBSITE=Demo&LAYOUT=Probe");
  EXPECT_NE(data.Status, 200) << data.Head;
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// A layer of a demo borehole as the developer tool prints its pictures:
// top and bottom depth in metres and the number of its fill sign.
struct TE2ELayer {
  double Top = 0, Bottom = 0;
  int Sign = 0;
};

// The layers of a borehole of the root's demo project as the developer tool
// reads them from the project database.
std::vector<TE2ELayer> DevToolLayers(const std::string& root, int location, const std::string& out) {
  const pid_t pid = Spawn({STAVIX_DEV_EXE, root, "layers", std::to_string(location)}, out);
  std::vector<TE2ELayer> layers;
  if (WaitExit(pid, std::chrono::seconds(60)) != 0) return layers;
  std::ifstream in(out);
  TE2ELayer l;
  while (in >> l.Top >> l.Bottom >> l.Sign) layers.push_back(l);
  return layers;
}

// Checks the borehole log of the layout "Log": one band per layer from top
// to bottom at the depths of the layer table (the log's top is the top of
// the first layer, 1:100 below the top of the element), each band bordered
// by dark lines across the column and hatched inside, with no line across
// the column inside a band; nothing below the last layer. Column answers the
// pixel columns of the log column's side borders.
void ExpectLogBands(const TE2EImage& image, const std::vector<TE2ELayer>& layers,
                    std::pair<int, int>* column = nullptr) {
  using stavix::kDemoLogRectangle;
  ASSERT_FALSE(layers.empty());
  const auto px = [&image](double units) { return int(units * image.Height / 2970); };
  const auto depthY = [&](double depth) {
    return px(kDemoLogRectangle.YPos + depth * 10000.0 / stavix::kDemoLogScale);
  };
  const int top = depthY(layers.front().Top), bottom = depthY(layers.back().Bottom);
  // The column's side borders: the columns of the element dark over the whole log.
  int left = -1, right = -1;
  for (int x = px(kDemoLogRectangle.XPos) - 5; x <= px(kDemoLogRectangle.XPos + kDemoLogRectangle.XWide); ++x) {
    int dark = 0;
    for (int y = top; y <= bottom; ++y) dark += image.Dark(uint32_t(x), uint32_t(y)) < 160;
    if (dark >= (bottom - top) * 9 / 10) {
      if (left < 0) left = x;
      right = x;
    }
  }
  ASSERT_GE(left, 0);
  ASSERT_GT(right - left, 20) << left << " " << right;
  if (column) *column = {left, right};
  // A row dark across the inside of the column.
  const auto lineAcross = [&](int y) {
    int dark = 0;
    for (int x = left + 2; x <= right - 2; ++x) dark += image.Dark(uint32_t(x), uint32_t(y)) < 160;
    return dark >= (right - left - 3) * 9 / 10;
  };
  const auto lineNear = [&](int y) { return lineAcross(y - 1) || lineAcross(y) || lineAcross(y + 1); };
  for (const TE2ELayer& l : layers) {
    SCOPED_TRACE("layer " + std::to_string(l.Top) + " - " + std::to_string(l.Bottom));
    const int y0 = depthY(l.Top), y1 = depthY(l.Bottom);
    EXPECT_TRUE(lineNear(y0)) << y0;
    EXPECT_TRUE(lineNear(y1)) << y1;
    int dark = 0, light = 0, across = 0;
    for (int y = y0 + 3; y <= y1 - 3; ++y) {
      across += lineAcross(y);
      for (int x = left + 3; x <= right - 3; ++x) (image.Dark(uint32_t(x), uint32_t(y)) < 96 ? dark : light) += 1;
    }
    EXPECT_GT(dark, (dark + light) / 50) << dark << " of " << dark + light;
    EXPECT_GT(light, (dark + light) / 2) << light << " of " << dark + light;
    // no sign, clay's rows of dashes included, draws a line that could be
    // taken for a boundary
    EXPECT_EQ(across, 0);
  }
  int below = 0;
  for (int y = bottom + 3; y < px(kDemoLogRectangle.YPos + kDemoLogRectangle.YWide); ++y)
    for (int x = left - 3; x <= right + 3; ++x) below += image.Dark(uint32_t(x), uint32_t(y)) != 255;
  EXPECT_EQ(below, 0);
}

// Checks the filter band of the demo log: with a filter, the pixels of the
// filter's light blue ground lie in the middle fifth of the log column (its
// side borders at the pixel columns Column) from 5 to 7 m below the log's top
// and fill most of that box (the filter sign's circles are drawn over it);
// without one, no pixel above the legend has that colour.
void ExpectFilterBand(const TE2EImage& image, bool hasFilter, std::pair<int, int> column) {
  using stavix::kDemoLogRectangle;
  const auto px = [&image](double units) { return units * image.Height / 2970; };
  const uint32_t colour = stavix::kDemoFilterBackColor;  // 0xBBGGRR
  const auto isFilter = [&](uint32_t x, uint32_t y) {
    const uint8_t* p = &image.Pixels[(size_t(y) * image.Width + x) * 3];
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(p[c]) - int((colour >> (8 * c)) & 0xFF)) > 12) return false;
    return true;
  };
  uint32_t left = image.Width, right = 0, top = image.Height, bottom = 0, count = 0;
  // above the legend of the page "Log", which shows the filter's sign too
  const uint32_t legendTop = uint32_t(px(stavix::kDemoLogLegendRectangle.YPos));
  for (uint32_t y = 0; y < legendTop; ++y)
    for (uint32_t x = 0; x < image.Width; ++x)
      if (isFilter(x, y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
        ++count;
      }
  if (!hasFilter) {
    EXPECT_EQ(count, 0u);
    return;
  }
  ASSERT_GT(count, 0u);
  const double logTop = kDemoLogRectangle.YPos, perMetre = 10000.0 / stavix::kDemoLogScale;
  EXPECT_NEAR(top, px(logTop + 5 * perMetre), 2);
  EXPECT_NEAR(bottom, px(logTop + 7 * perMetre), 2);
  EXPECT_NEAR((left + right) / 2.0, (column.first + column.second) / 2.0, 2);
  EXPECT_NEAR(right - left, (column.second - column.first) / 5.0, 2);
  EXPECT_GT(count, (right - left + 1) * (bottom - top + 1) / 2) << count;
}

// The borehole log of the demo: the layout "Log" bound through the request's
// project and location id draws the layer table of that borehole, as the
// developer tool reads it from the project database; borehole 1's well
// filter is a light blue band in the column.
TEST_F(ServiceProgram, TheDemoLogDrawsTheLayersOfTheRequestedBorehole) {
  const std::string root = (dir_ / "demo").string();
  const auto layersOf = [&](int location) {
    return DevToolLayers(root, location, (dir_ / ("log" + std::to_string(location) + ".txt")).string());
  };
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);

  std::string pictures[2];
  for (int location : {1, 2}) {
    SCOPED_TRACE("location " + std::to_string(location));
    const std::vector<TE2ELayer> layers = layersOf(location);
    ASSERT_EQ(layers.size(), size_t(3 + location));
    const THttpAnswer png =
        HttpGet(httpPort_, "/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=" + std::to_string(location));
    ASSERT_EQ(png.Status, 200) << png.Head << png.Body.substr(0, 2000);
    EXPECT_NE(png.Head.find("image/png"), std::string::npos) << png.Head;
    const TE2EImage image = E2EPng(png.Body);
    ASSERT_EQ((std::pair<uint32_t, uint32_t>(image.Width, image.Height)), (std::pair<uint32_t, uint32_t>(707, 1000)));
    std::pair<int, int> column;
    ExpectLogBands(image, layers, &column);
    ExpectFilterBand(image, location == 1, column);
    pictures[location - 1] = png.Body;
  }
  EXPECT_NE(pictures[0], pictures[1]);

  // The PDF: the log fits on one A4 page.
  std::unique_ptr<poppler::document> doc;
  std::unique_ptr<poppler::page> page;
  ASSERT_NO_FATAL_FAILURE(GetPdfPage("/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=1&ImageType=PDF", doc, page));
  EXPECT_NEAR(page->page_rect().width(), 210 * 72.0 / 25.4, 0.01);
  EXPECT_NEAR(page->page_rect().height(), 297 * 72.0 / 25.4, 0.01);
  // The title above the column names the borehole.
  const poppler::byte_array title = page->text(poppler::rectf(0, 0, page->page_rect().width(), 30 * 72.0 / 25.4))
                                        .to_utf8();
  EXPECT_EQ(std::string(title.begin(), title.end()).find("Borehole B1"), 0u) << std::string(title.begin(), title.end());

  // Bad project or location ids are refused as bad requests.
  for (const char* bad : {"PRJID=DEMO01&LOCID=x", "PRJID=DEMO%2701&LOCID=1", "PRJID=DEMO01&LOCID=10000"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(HttpGet(httpPort_, std::string("/GetImage?LAYOUT=Log&") + bad).Status, 400);
  }
}

// The log of the ground-description table: the layout "LogGD" draws the
// layers of the demo borehole's ground description, which has the depths and
// soil codes of its coded layer table, as the same bands.
TEST_F(ServiceProgram, TheGroundDescriptionLogDrawsTheLayersOfTheBorehole) {
  const std::string root = (dir_ / "demo").string();
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const std::vector<TE2ELayer> layers = DevToolLayers(root, 3, (dir_ / "loggd3.txt").string());
  ASSERT_EQ(layers.size(), 6u);
  const THttpAnswer png = HttpGet(httpPort_, "/GetImage?LAYOUT=LogGD&PRJID=DEMO01&LOCID=3");
  ASSERT_EQ(png.Status, 200) << png.Head << png.Body.substr(0, 2000);
  EXPECT_NE(png.Head.find("image/png"), std::string::npos) << png.Head;
  const std::string file = (dir_ / "loggd3.png").string();
  std::ofstream(file, std::ios::binary) << png.Body;
  if (std::system("command -v pngcheck > /dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("pngcheck -q " + file + " > /dev/null").c_str()), 0);
  }
  const TE2EImage image = E2EPng(png.Body);
  ASSERT_EQ((std::pair<uint32_t, uint32_t>(image.Width, image.Height)), (std::pair<uint32_t, uint32_t>(707, 1000)));
  std::pair<int, int> column;
  ExpectLogBands(image, layers, &column);
  // the same soil codes give the same column as the coded layer table (the
  // texts beside the columns come from different tables; the page "Log" has
  // its head above the log and its legend below it)
  const THttpAnswer coded = HttpGet(httpPort_, "/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=3");
  ASSERT_EQ(coded.Status, 200);
  const TE2EImage codedImage = E2EPng(coded.Body);
  ASSERT_EQ(codedImage.Width, image.Width);
  std::pair<int, int> codedColumn;
  ExpectLogBands(codedImage, layers, &codedColumn);
  ASSERT_EQ(codedColumn, column);
  int differing = 0;
  const auto rowOf = [&image](double units) { return uint32_t(units * image.Height / 2970); };
  const uint32_t logTop = rowOf(stavix::kDemoLogRectangle.YPos) - 3,
                 logBottom = rowOf(stavix::kDemoLogRectangle.YPos + layers.back().Bottom * 10000.0 / stavix::kDemoLogScale) + 3;
  for (uint32_t y = logTop; y <= logBottom; ++y)
    for (int x = column.first - 2; x <= column.second + 2; ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t at = (size_t(y) * image.Width + uint32_t(x)) * 3 + size_t(c);
        differing += image.Pixels[at] != codedImage.Pixels[at];
      }
  EXPECT_EQ(differing, 0);
}

// The developer tool's ground-description listing of demo borehole 3: one
// block per layer of its table, each layer XML well formed (xmllint) with the
// ground type and the soil and colour coded through the demo dictionaries,
// and each text the one xsltproc makes of that XML with the demo's sheet.
TEST_F(ServiceProgram, TheDevToolPrintsEachGroundDescriptionLayersXMLAndText) {
  const std::string root = (dir_ / "demo").string();
  const std::string out = (dir_ / "geoldesc3.txt").string();
  const pid_t pid = Spawn({STAVIX_DEV_EXE, root, "geoldesc", "3"}, out);
  ASSERT_EQ(WaitExit(pid, std::chrono::seconds(60)), 0) << ReadFile(out);
  const std::string sheet = (dir_ / "main.xsl").string();
  std::ofstream(sheet) << stavix::kDemoGroundMainSheet;
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "borehole 1: Demo standard");
  // the depths and codes of the coded layer table of borehole 3
  const std::vector<std::string> expected = {
      "Natural ground, Sand, brown (0.00-2.00 m)",   "Natural ground, Gravel, brown (2.00-4.00 m)",
      "Natural ground, Silt, brown (4.00-6.00 m)",   "Natural ground, Clay, brown (6.00-8.00 m)",
      "Natural ground, Sand, brown (8.00-10.00 m)", "Natural ground, Gravel, brown (10.00-12.00 m)"};
  size_t count = 0;
  while (std::getline(in, line)) {
    ASSERT_EQ(line.rfind("layer ", 0), 0u) << line;
    std::string declaration, xml, text;
    ASSERT_TRUE(std::getline(in, declaration) && std::getline(in, xml) && std::getline(in, text)) << line;
    SCOPED_TRACE(line);
    EXPECT_NE(xml.find("<GROUNDTYPE ID="), std::string::npos) << xml;
    // each code names its code type first; the demo's codes have none
    EXPECT_NE(xml.find("<PROPERTY ID=\"1\" Name=\"Soil\"><CONTENT Type=\"UNKNOWN\" Code="), std::string::npos) << xml;
    EXPECT_NE(xml.find("<PROPERTY ID=\"2\" Name=\"Colour\"><CONTENT Type=\"UNKNOWN\" Code=\"br\" Value=\"brown\"/>"),
              std::string::npos)
        << xml;
    const std::string file = (dir_ / ("layer" + std::to_string(count) + ".xml")).string();
    std::ofstream(file) << declaration << "\n" << xml << "\n";
    EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0) << xml;
    const std::string generated = file + ".txt";
    ASSERT_EQ(std::system(("xsltproc --nonet --nowrite --nomkdir '" + sheet + "' '" + file + "' > '" + generated + "'")
                              .c_str()),
              0);
    EXPECT_EQ(text, "text: " + ReadFile(generated));
    if (count < expected.size()) {
      EXPECT_EQ(text, "text: " + expected[count]);
    }
    ++count;
  }
  EXPECT_EQ(count, expected.size());
}

// The demo writes the ground description of borehole 1 as class XML: with the
// system library's configuration, "geoldesc --file" lists it as "geoldesc"
// lists the borehole's table.
TEST_F(ServiceProgram, TheDevToolListsTheDemosGroundDescriptionFile) {
  const std::string root = (dir_ / "demo").string();
  const std::string file = (dir_ / "demo" / stavix::ToUtf8(stavix::kDemoGroundDescriptionFile)).string();
  ASSERT_TRUE(fs::is_regular_file(file)) << file;
  const std::string fromTable = (dir_ / "geoldesc-table.txt").string();
  const std::string fromFile = (dir_ / "geoldesc-file.txt").string();
  ASSERT_EQ(WaitExit(Spawn({STAVIX_DEV_EXE, root, "geoldesc", "1"}, fromTable), std::chrono::seconds(60)), 0)
      << ReadFile(fromTable);
  ASSERT_EQ(WaitExit(Spawn({STAVIX_DEV_EXE, root, "geoldesc", "--file", file, root + "/SYSLIB/BHGROUND.UGL"}, fromFile),
                     std::chrono::seconds(60)),
            0)
      << ReadFile(fromFile);
  EXPECT_NE(ReadFile(fromFile).find("text: Natural ground, "), std::string::npos) << ReadFile(fromFile);
  EXPECT_EQ(ReadFile(fromFile), ReadFile(fromTable));
}

// The ground description of every demo borehole agrees with its DIN 4022
// layers, read from the project database: layer for layer the same depths and
// natural ground of the soil the sheet names the deposit of (loess loam a
// silt, basin clay a clay, river sand a sand, gravel a gravel), none of it
// made ground.
TEST_F(ServiceProgram, TheGroundDescriptionAgreesWithTheDIN4022Layers) {
  const std::string root = (dir_ / "demo").string();
  const struct {
    const char* Deposit;
    const char* Soil;
  } deposits[] = {{"L\xc3\xb6sslehm", "Silt"}, {"Beckenton", "Clay"}, {"Flusssand", "Sand"}, {"Schotter", "Gravel"}};
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir_ / "demo" / "DEMO.db").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* din = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "select DEPTH, GENESE from STAVIX_LOC_BHDINLAY where LOCID = ? order by DEPTH", -1,
                               &din, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("borehole " + std::to_string(n));
    const std::string out = (dir_ / ("geoldesc-din" + std::to_string(n) + ".txt")).string();
    ASSERT_EQ(WaitExit(Spawn({STAVIX_DEV_EXE, root, "geoldesc", std::to_string(n)}, out), std::chrono::seconds(60)), 0)
        << ReadFile(out);
    std::vector<std::string> texts, expected;
    std::istringstream in(ReadFile(out));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("text: ", 0) == 0) texts.push_back(line.substr(6));
    sqlite3_reset(din);
    sqlite3_bind_int(din, 1, n);
    double top = 0;
    while (sqlite3_step(din) == SQLITE_ROW) {
      const double bottom = sqlite3_column_double(din, 0);
      const unsigned char* deposit = sqlite3_column_text(din, 1);
      const std::string name = deposit ? reinterpret_cast<const char*>(deposit) : "";
      const auto known = std::find_if(std::begin(deposits), std::end(deposits),
                                      [&name](const auto& d) { return name == d.Deposit; });
      ASSERT_NE(known, std::end(deposits)) << name;
      char range[64];
      std::snprintf(range, sizeof range, "(%.2f-%.2f m)", top, bottom);
      expected.push_back(std::string("Natural ground, ") + known->Soil + ", " + range);
      top = bottom;
    }
    ASSERT_EQ(texts.size(), expected.size()) << ReadFile(out);
    // the colour between soil and depths is the description's own
    for (size_t i = 0; i < texts.size(); ++i) {
      const std::string& e = expected[i];
      const std::string soil = e.substr(0, e.find(", (") + 2), depths = e.substr(e.find('('));
      EXPECT_TRUE(texts[i].starts_with(soil) && texts[i].ends_with(depths)) << texts[i] << " / " << e;
    }
  }
  sqlite3_finalize(din);
  sqlite3_close(db);
}

// A file that is no ground description stored as class XML exits with 1 and
// a line that says why: well-formed XML without the element (a bare element,
// a location's class XML) names the elements it lacks; XML that is not well
// formed names the parser's reason.
TEST_F(ServiceProgram, TheDevToolSaysWhyAFileIsNoGroundDescription) {
  const std::string root = (dir_ / "demo").string();
  const std::string config = root + "/SYSLIB/BHGROUND.UGL";
  const std::string lacking = "holds no ground description: no element UGL_ObjectGroundDescription (nor "
                              "UGL_Borehole, the older form of a single borehole) could be read from its class XML\n";
  const struct {
    const char* File;
    const char* Content;
    std::string Said;
  } cases[] = {
      {"bare.xml", "<x/>\n", lacking},
      {"location.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<StavixClass Version=\"1.0\"><DatabaseObject>"
       "<StavixObjectParams ID=\"1\" P01ST=\"DEMO01\" P02WL=\"1\" P03ST=\"DEMO010001BOH000\"/></DatabaseObject>"
       "</StavixClass>\n",
       lacking},
      {"broken.xml", "<x\n", "cannot be read as a ground description: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string file = (dir_ / c.File).string();
    std::ofstream(file) << c.Content;
    const std::string out = file + ".txt";
    const pid_t pid = Spawn({STAVIX_DEV_EXE, root, "geoldesc", "--file", file, config}, out);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid, std::chrono::seconds(30)), 1) << ReadFile(out);
    const std::string said = ReadFile(out), start = "stavix-dev geoldesc: " + file + " " + c.Said;
    EXPECT_EQ(said.rfind(start, 0), 0u) << said;
    // the parser's reason follows its lead-in
    if (c.Said != lacking) EXPECT_GT(said.size(), start.size() + 1) << said;
  }
  // A file that is not there, or a folder, is named, whichever of the two it is.
  const std::string missing = (dir_ / "nonexist.xml").string(), folder = dir_.string();
  const struct {
    std::string ClassXml, Config, Said;
  } absent[] = {
      {missing, config, "stavix-dev geoldesc: The file " + missing + " does not exist.\n"},
      {(dir_ / "bare.xml").string(), missing, "stavix-dev geoldesc: The file " + missing + " does not exist.\n"},
      {folder, config, "stavix-dev geoldesc: " + folder + " is a folder, not a file.\n"},
  };
  for (const auto& c : absent) {
    SCOPED_TRACE(c.ClassXml + " " + c.Config);
    const std::string out = (dir_ / "absent.txt").string();
    fs::remove(out);
    const pid_t pid = Spawn({STAVIX_DEV_EXE, root, "geoldesc", "--file", c.ClassXml, c.Config}, out);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid, std::chrono::seconds(30)), 1) << ReadFile(out);
    EXPECT_EQ(ReadFile(out), c.Said);
  }
}

// The dev tool's layer-query run over a copy of the demo database: each
// call adds one run and prints its id (1, then 2); each run holds SLQ_LAYER
// rows of the three demo boreholes (read back with the sqlite3 shell).
TEST_F(ServiceProgram, TheDevToolsLayerQueryRunsCountUpAndClassifyTheThreeBoreholes) {
  const std::string root = (dir_ / "demo").string();
  const std::string copy = (dir_ / "slqrun.db").string();
  fs::copy_file(dir_ / "demo" / "DEMO.db", copy);
  for (const char* expected : {"1", "2"}) {
    const std::string out = (dir_ / (std::string("slqrun") + expected + ".txt")).string();
    const pid_t pid = Spawn({STAVIX_DEV_EXE, root, "slqrun", copy}, out);
    ASSERT_EQ(WaitExit(pid, std::chrono::seconds(120)), 0) << ReadFile(out);
    EXPECT_EQ(ReadFile(out), std::string(expected) + "\n");
  }
  const std::string rows = (dir_ / "slqrows.txt").string();
  ASSERT_EQ(std::system(("sqlite3 '" + copy +
                         "' \"SELECT SLQ_ID || ':' || COUNT(DISTINCT LOCID) || ':' || (COUNT(*) > 0) FROM "
                         "STAVIX_SLQ_LAYER WHERE PRJ_ID = 'DEMO01' GROUP BY SLQ_ID ORDER BY SLQ_ID\" > '" +
                         rows + "'")
                            .c_str()),
            0);
  EXPECT_EQ(ReadFile(rows), "1:3:1\n2:3:1\n");
}

// The demo cross-section: the layout "Section" draws, without any object in
// the request, the logs of the three demo boreholes left to right in the
// order of the line through them, each at its distance along the line
// (1:2500) with its top at the borehole's ground elevation (1:100, the
// highest at the section's paper origin): two side borders dark over the
// whole column and a line across it at its top, with nothing of the column
// just above that line.
TEST_F(ServiceProgram, TheDemoSectionDrawsTheLogsAtTheirDistancesAndElevations) {
  using stavix::kDemoBoreholePositions;
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const THttpAnswer png = HttpGet(httpPort_, "/GetImage?LAYOUT=Section");
  ASSERT_EQ(png.Status, 200) << png.Head << png.Body.substr(0, 2000);
  EXPECT_NE(png.Head.find("image/png"), std::string::npos) << png.Head;
  const TE2EImage image = E2EPng(png.Body);
  ASSERT_EQ((std::pair<uint32_t, uint32_t>(image.Width, image.Height)), (std::pair<uint32_t, uint32_t>(707, 1000)));
  const auto px = [&image](double units) { return int(std::lround(units * image.Height / 2970)); };

  double highest = -1e9, along = 0;
  for (const auto& at : kDemoBoreholePositions) highest = std::max(highest, at.Elevation);
  int previousRight = -1;
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("borehole " + std::to_string(n));
    const auto& at = kDemoBoreholePositions[n - 1];
    if (n > 1) {
      const auto& before = kDemoBoreholePositions[n - 2];
      along += std::hypot(at.X - before.X, at.Y - before.Y);
    }
    const double x = stavix::kDemoSectionXPosition + along * 10000 / stavix::kDemoSectionHorizontalScale;
    const double units = 10000.0 / stavix::kDemoSectionScale;  // page units per metre
    const int top = px(stavix::kDemoSectionYPosition + (highest - at.Elevation) * units);
    const int bottom = px(stavix::kDemoSectionYPosition + (highest - at.Elevation + (3 + n) * 2) * units);
    // the side borders of the column near the borehole's distance
    int left = -1, right = -1;
    for (int cx = px(x - 150); cx <= px(x + 150); ++cx) {
      if (cx < 0 || cx >= int(image.Width)) continue;
      int dark = 0;
      for (int y = top + 3; y <= bottom - 3; ++y) dark += image.Dark(uint32_t(cx), uint32_t(y)) < 160;
      if (dark >= (bottom - top - 6) * 9 / 10) {
        if (left < 0) left = cx;
        right = cx;
      }
    }
    ASSERT_GE(left, 0) << "no column near x " << px(x);
    ASSERT_GT(right - left, 10) << left << " " << right;
    EXPECT_GT(left, previousRight) << "the columns follow the line from left to right";
    previousRight = right;
    const auto lineAcross = [&](int y) {
      int dark = 0;
      for (int cx = left + 2; cx <= right - 2; ++cx) dark += image.Dark(uint32_t(cx), uint32_t(y)) < 160;
      return dark >= (right - left - 3) * 9 / 10;
    };
    EXPECT_TRUE(lineAcross(top - 1) || lineAcross(top) || lineAcross(top + 1)) << "top " << top;
    int above = 0;
    for (int y = top - 6; y <= top - 3; ++y)
      for (int cx = left + 3; cx <= right - 3; ++cx) above += image.Dark(uint32_t(cx), uint32_t(y)) < 160;
    EXPECT_LT(above, (right - left) * 2) << "the column starts at the elevation";
  }
  // pngcheck, an outside reader of the whole file, accepts it
  const std::string file = (dir_ / "section.png").string();
  std::ofstream(file, std::ios::binary) << png.Body;
  if (std::system("command -v pngcheck > /dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("pngcheck -q " + file + " > /dev/null").c_str()), 0);
  }
}

// The depth profile of the demo: the layout "Profile" binds borehole 1 through
// the request and draws its log and, beside it on the same depth scale, the
// pH of its samples as the developer tool reads the sounding: a depth axis
// with labels left of the graph, a value axis from 6.5 to 7.5 labelled above
// it, and the curve through each sample's value at the sample's bottom depth.
TEST_F(ServiceProgram, TheDemoProfileDrawsThePHOfTheSamplesBesideTheLog) {
  using stavix::kDemoProfileRectangle;
  const std::string root = (dir_ / "demo").string();
  // the sounding: "W01:PH", then one line a point: depth and value
  const std::string soundingOut = (dir_ / "profile-sounding.txt").string();
  pid_t pid = Spawn({STAVIX_DEV_EXE, root, "sounding"}, soundingOut);
  ASSERT_EQ(WaitExit(pid, std::chrono::seconds(30)), 0) << ReadFile(soundingOut);
  std::vector<std::pair<double, double>> points;
  {
    std::istringstream in(ReadFile(soundingOut));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream row(line);
      double depth = 0, value = 0;
      if (row >> depth >> value) points.emplace_back(depth, value);
    }
  }
  ASSERT_EQ(points.size(), size_t(stavix::kDemoSampleCount));
  const std::vector<TE2ELayer> layers = DevToolLayers(root, 1, (dir_ / "profile-layers.txt").string());
  ASSERT_FALSE(layers.empty());
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const THttpAnswer png = HttpGet(httpPort_, "/GetImage?LAYOUT=Profile&PRJID=DEMO01&LOCID=1");
  ASSERT_EQ(png.Status, 200) << png.Head << png.Body.substr(0, 2000);
  EXPECT_NE(png.Head.find("image/png"), std::string::npos) << png.Head;
  const TE2EImage image = E2EPng(png.Body);
  ASSERT_EQ((std::pair<uint32_t, uint32_t>(image.Width, image.Height)), (std::pair<uint32_t, uint32_t>(707, 1000)));
  // the log of the layout "Log", unchanged beside the profile
  ExpectLogBands(image, layers);

  const auto px = [&image](double units) { return int(std::lround(units * image.Height / 2970)); };
  const double origin = kDemoProfileRectangle.YPos;  // depth 0, as the log's
  const auto depthY = [&](double depth) { return px(origin + depth * 10000.0 / stavix::kDemoLogScale); };
  const auto valueX = [&](double value) {
    return px(kDemoProfileRectangle.XPos + (value - stavix::kDemoProfileFrom) /
                                               (stavix::kDemoProfileTo - stavix::kDemoProfileFrom) *
                                               stavix::kDemoProfileAxisLength);
  };
  const int left = valueX(stavix::kDemoProfileFrom), right = valueX(stavix::kDemoProfileTo);
  const int top = depthY(0), bottom = depthY(points.back().first);
  const auto darkNear = [&](int x, int y, int r) {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (image.Dark(uint32_t(x + dx), uint32_t(y + dy)) < 128) return true;
    return false;
  };
  // the axes: the value axis along the top of the graph, the depth axis down its left edge
  int topLine = 0, leftLine = 0;
  for (int x = left; x <= right; ++x) topLine += darkNear(x, top, 1);
  for (int y = top; y <= bottom; ++y) leftLine += darkNear(left, y, 1);
  EXPECT_GE(topLine, (right - left + 1) * 9 / 10);
  EXPECT_GE(leftLine, (bottom - top + 1) * 9 / 10);
  // the value labels above the graph and the depth labels left of it
  int valueLabels = 0, depthLabels = 0;
  for (int y = top - px(120); y < top - 3; ++y)
    for (int x = left - 10; x <= right + 10; ++x) valueLabels += image.Dark(uint32_t(x), uint32_t(y)) < 96;
  for (int y = top; y <= bottom; ++y)
    for (int x = left - px(150); x < left - 3; ++x) depthLabels += image.Dark(uint32_t(x), uint32_t(y)) < 96;
  EXPECT_GT(valueLabels, 30) << "the labels 6.5, 7.0 and 7.5";
  EXPECT_GT(depthLabels, 30) << "the depth labels";
  // the curve: through each point, and inside the graph
  for (const auto& [depth, value] : points) {
    SCOPED_TRACE("point " + std::to_string(depth) + " " + std::to_string(value));
    EXPECT_TRUE(darkNear(valueX(value), depthY(depth), 2)) << valueX(value) << " " << depthY(depth);
  }
  // between two points the curve runs between their values: a third of the
  // way down from the first to the second sample (off the grid's lines), a
  // dark pixel between 7.2 and 7.4 and none near the left edge of the graph
  const int midY = (2 * depthY(points[0].first) + depthY(points[1].first)) / 3;
  int between = 0;
  for (int x = valueX(points[0].second) - 3; x <= valueX(points[1].second) + 3; ++x)
    between += image.Dark(uint32_t(x), uint32_t(midY)) < 128;
  EXPECT_GT(between, 0);
  EXPECT_FALSE(darkNear(valueX(6.6), midY, 2));
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The sounding of the demo: the layout "Sounding" binds borehole 1 and draws
// its stored data sequence "CPT 1" (cone resistance over depth, read from the
// project through the sequence's BLOB) as a curve against a value axis from
// 0 to 30 labelled every 5. The PNG is decoded with libpng; the PDF is
// checked by qpdf and its text, read by poppler, holds the axis numbers.
TEST_F(ServiceProgram, TheDemoSoundingDrawsTheStoredConeResistance) {
  using stavix::kDemoSoundingRectangle;
  // the sequence's register record, as the sqlite3 shell dumps it
  const std::string dumpOut = (dir_ / "demo-dump.sql").string();
  ASSERT_EQ(WaitExit(Spawn({"/usr/bin/sqlite3", (dir_ / "demo" / "DEMO.db").string(), ".dump"}, dumpOut),
                     std::chrono::seconds(30)),
            0);
  EXPECT_NE(ReadFile(dumpOut).find("'CPT 1'"), std::string::npos);
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const THttpAnswer png = HttpGet(httpPort_, "/GetImage?LAYOUT=Sounding&PRJID=DEMO01&LOCID=1");
  ASSERT_EQ(png.Status, 200) << png.Head << png.Body.substr(0, 2000);
  EXPECT_NE(png.Head.find("image/png"), std::string::npos) << png.Head;
  const std::string pngFile = (dir_ / "sounding.png").string();
  std::ofstream(pngFile, std::ios::binary) << png.Body;
  const std::string pngcheckOut = (dir_ / "pngcheck.txt").string();
  EXPECT_EQ(WaitExit(Spawn({"/usr/bin/pngcheck", pngFile}, pngcheckOut), std::chrono::seconds(30)), 0)
      << ReadFile(pngcheckOut);
  const TE2EImage image = E2EPng(png.Body);
  const auto px = [&image](double units) { return int(std::lround(units * image.Height / 2970)); };
  const auto depthY = [&](double depth) {
    return px(kDemoSoundingRectangle.YPos + depth * 10000.0 / stavix::kDemoLogScale);
  };
  const auto valueX = [&](double value) {
    return px(kDemoSoundingRectangle.XPos + (value - stavix::kDemoSoundingFrom) /
                                                (stavix::kDemoSoundingTo - stavix::kDemoSoundingFrom) *
                                                stavix::kDemoSoundingAxisLength);
  };
  const auto darkNear = [&](int x, int y, int r) {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (image.Dark(uint32_t(x + dx), uint32_t(y + dy)) < 128) return true;
    return false;
  };
  const int left = valueX(stavix::kDemoSoundingFrom), right = valueX(stavix::kDemoSoundingTo);
  const int top = depthY(0);
  // the value axis along the top of the graph, its labels above it
  int topLine = 0;
  for (int x = left; x <= right; ++x) topLine += darkNear(x, top, 1);
  EXPECT_GE(topLine, (right - left + 1) * 9 / 10);
  int valueLabels = 0;
  for (int y = top - px(120); y < top - 3; ++y)
    for (int x = left - 10; x <= right + 10; ++x) valueLabels += image.Dark(uint32_t(x), uint32_t(y)) < 96;
  EXPECT_GT(valueLabels, 50) << "the labels 0 to 30";
  // the curve passes the stored values; inside each layer, away from the
  // steps of the curve, nothing is drawn far off it
  int passed = 0, checked = 0;
  for (int step = 5; step <= 75; step += 5) {
    const double depth = step / 10.0;
    const double value = stavix::DemoConeResistance(depth);
    ++checked;
    passed += darkNear(valueX(value), depthY(depth), 2);
  }
  EXPECT_GE(passed, checked - 1) << passed << " of " << checked;
  // between the grid lines, far right of the soft clay, nothing is drawn
  EXPECT_FALSE(darkNear(valueX(23.75), depthY(4.75), 2)) << "the soft clay lies near the axis";

  const THttpAnswer pdf = HttpGet(httpPort_, "/GetImage?LAYOUT=Sounding&PRJID=DEMO01&LOCID=1&ImageType=PDF");
  ASSERT_EQ(pdf.Status, 200) << pdf.Head << pdf.Body.substr(0, 2000);
  const std::string pdfFile = (dir_ / "sounding.pdf").string();
  std::ofstream(pdfFile, std::ios::binary) << pdf.Body;
  const std::string qpdfOut = (dir_ / "sounding-qpdf.txt").string();
  EXPECT_EQ(WaitExit(Spawn({"/usr/bin/qpdf", "--check", pdfFile}, qpdfOut), std::chrono::seconds(30)), 0)
      << ReadFile(qpdfOut);
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(pdf.Body.data(), int(pdf.Body.size())));
  ASSERT_TRUE(doc);
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  const std::string text = PageText(*page);
  std::set<std::string> tokens;
  std::istringstream in(text);
  for (std::string t; in >> t;) tokens.insert(t);
  for (const char* label : {"0", "5", "10", "15", "20", "25", "30"})
    EXPECT_TRUE(tokens.count(label)) << label << " in " << text.substr(0, 2000);
  EXPECT_NE(text.find("CPT 1"), std::string::npos) << text.substr(0, 2000);
  // the value axis says what it measures; the parameter's link to the
  // sequence (">DS:CPT 1") is the layout's own and shows nowhere
  EXPECT_NE(text.find(stavix::ToUtf8(stavix::kDemoSoundingCaption)), std::string::npos) << text.substr(0, 2000);
  EXPECT_EQ(text.find(">DS:"), std::string::npos) << text.substr(0, 2000);
  // borehole 2 has no sounding: its page says so and names none
  std::unique_ptr<poppler::document> none;
  std::unique_ptr<poppler::page> nonePage;
  ASSERT_NO_FATAL_FAILURE(
      GetPdfPage("/GetImage?LAYOUT=Sounding&PRJID=DEMO01&LOCID=2&ImageType=PDF", none, nonePage));
  const std::string noneText = PageText(*nonePage);
  EXPECT_NE(noneText.find("Borehole B2: no cone penetration test"), std::string::npos) << noneText.substr(0, 2000);
  EXPECT_EQ(noneText.find("CPT 1"), std::string::npos) << noneText.substr(0, 2000);
  EXPECT_EQ(noneText.find(">DS:"), std::string::npos) << noneText.substr(0, 2000);
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The report of the demo: the layout "Report" binds borehole 1 and lists its
// layers (read through the frame's query over BHLAYERS) and the statistics
// of the pH of its samples. The PDF is checked by qpdf and its text read by
// poppler; the portal data of the first report table is read as CSV by
// Python's csv module and as JSON by nlohmann/json.
std::vector<std::string> E2ETokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::istringstream in(text);
  for (std::string t; in >> t;) tokens.push_back(t);
  return tokens;
}

TEST_F(ServiceProgram, TheDemoReportListsTheLayersAndThePHStatistics) {
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const std::vector<double> depths{2, 4, 6, 8};

  const THttpAnswer pdf = HttpGet(httpPort_, "/GetImage?LAYOUT=Report&PRJID=DEMO01&LOCID=1&ImageType=PDF");
  ASSERT_EQ(pdf.Status, 200) << pdf.Head << pdf.Body.substr(0, 2000);
  const std::string pdfFile = (dir_ / "report.pdf").string();
  std::ofstream(pdfFile, std::ios::binary) << pdf.Body;
  const std::string qpdfOut = (dir_ / "qpdf.txt").string();
  EXPECT_EQ(WaitExit(Spawn({"/usr/bin/qpdf", "--check", pdfFile}, qpdfOut), std::chrono::seconds(30)), 0)
      << ReadFile(qpdfOut);
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(pdf.Body.data(), int(pdf.Body.size())));
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->pages(), 1);
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  const std::string text = PageText(*page);
  const std::vector<std::string> tokens = E2ETokens(text);
  // the layers in table order: depth, soil code, colour code
  const auto heading = std::find(tokens.begin(), tokens.end(), "Colour");
  ASSERT_NE(heading, tokens.end()) << text;
  ASSERT_GE(tokens.end() - heading, 13) << text;
  for (size_t i = 0; i < depths.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(std::stod(*(heading + 1 + 3 * i)), depths[i]) << text;
  }
  // the statistics of the pH: one row over all five samples
  const auto mean = std::find(tokens.begin(), tokens.end(), "Mean");
  ASSERT_NE(mean, tokens.end()) << text;
  ASSERT_GE(tokens.end() - mean, 4) << text;
  EXPECT_EQ(*(mean + 1), "PH") << text;
  EXPECT_EQ(std::stod(*(mean + 2)), 5) << text;
  EXPECT_NEAR(std::stod(*(mean + 3)), 7.08, 1e-9) << text;

  // CSV: the heading line and one row per layer, fields separated by ";"
  const THttpAnswer csv =
      HttpGet(httpPort_, "/GetPortalData?LAYOUT=Report&ObjectID1=DEMO010001%3F%3F%3F000&Dataformat=csv");
  ASSERT_EQ(csv.Status, 200) << csv.Head << csv.Body.substr(0, 2000);
  const std::string csvFile = (dir_ / "report.csv").string();
  std::ofstream(csvFile, std::ios::binary) << csv.Body;
  const std::string rowsOut = (dir_ / "rows.txt").string();
  ASSERT_EQ(WaitExit(Spawn({"/usr/bin/python3", "-c",
                            "import csv, sys\n"
                            "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                            "    for row in csv.reader(f, delimiter=';', strict=True):\n"
                            "        print(len(row), *row)\n",
                            csvFile},
                           rowsOut),
                     std::chrono::seconds(30)),
            0)
      << ReadFile(rowsOut);
  std::vector<std::vector<std::string>> rows;
  {
    std::istringstream in(ReadFile(rowsOut));
    for (std::string line; std::getline(in, line);) rows.push_back(E2ETokens(line));
  }
  ASSERT_EQ(rows.size(), 1 + depths.size()) << ReadFile(rowsOut);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"3", "Depth", "Soil", "Colour"}));
  for (size_t i = 0; i < depths.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(rows[i + 1].size(), 4u);
    EXPECT_EQ(rows[i + 1][0], "3");
    EXPECT_DOUBLE_EQ(std::stod(rows[i + 1][1]), depths[i]);
  }

  // JSON: the column titles and one entry per layer
  const THttpAnswer json =
      HttpGet(httpPort_, "/GetPortalData?LAYOUT=Report&ObjectID1=DEMO010001%3F%3F%3F000&Dataformat=json");
  ASSERT_EQ(json.Status, 200) << json.Head << json.Body.substr(0, 2000);
  std::string body = json.Body;
  if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);  // the byte-order mark of the text
  const nlohmann::json parsed = nlohmann::json::parse(body);
  ASSERT_TRUE(parsed.contains("Layers")) << body;
  const nlohmann::json& layers = parsed["Layers"];
  ASSERT_EQ(layers.size(), depths.size()) << body;
  for (size_t i = 0; i < depths.size(); ++i) {
    ASSERT_EQ(layers[i].size(), 3u) << body;
    EXPECT_DOUBLE_EQ(std::stod(layers[i][0].get<std::string>()), depths[i]);
  }
  ASSERT_EQ(parsed["valuedef"].size(), 3u) << body;
  EXPECT_EQ(parsed["valuedef"][0]["title"], "Depth");
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The demo site plan places the boreholes the demo query finds at their
// coordinates: the PDF's text holds their short names, each once, west to
// east in the order of their eastings, and the grid labels of the frame.
TEST_F(ServiceProgram, TheDemoSitePlanLabelsTheBoreholesAtTheirCoordinates) {
  std::unique_ptr<poppler::document> doc;
  std::unique_ptr<poppler::page> page;
  ASSERT_NO_FATAL_FAILURE(StartAndGetPdfPage("/GetImage?LAYOUT=SitePlan&ImageType=PDF", doc, page));
  const std::string text = PageText(*page);
  const std::vector<std::string> tokens = E2ETokens(text);
  for (const char* name : {"B1", "B2", "B3"})
    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), name), 1) << name << "\n" << text;
  // each label lies right of the one of the borehole west of it
  std::vector<double> lefts;
  const std::vector<poppler::text_box> boxes = page->text_list();
  for (const char* name : {"B1", "B2", "B3"})
    for (const poppler::text_box& box : boxes)
      if (box.text().to_latin1() == name) lefts.push_back(box.bbox().left());
  ASSERT_EQ(lefts.size(), 3u) << text;
  EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end())) << text;
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// Where the demo map lies on a page of the given height (the A4 page is 2970
// layout units high): the picture element's map area, the shown extent
// (the site's extent rounded outward to the map's rounding step) fitted into
// the element and centred, and the page pixel of a map point.
struct TDemoMapPlacement {
  double Scale = 0;  // pixels per page unit
  double Left = 0, Top = 0, Width = 0, Height = 0;  // the map's area in pixels
  double XMin = 0, YMax = 0, PixelsPerMetre = 0;
  stavix::gk::GkExtent Shown;

  explicit TDemoMapPlacement(uint32_t pageHeight) {
    using namespace stavix;
    Scale = pageHeight / 2970.0;
    double xmin = kDemoBoreholePositions[0].X, xmax = xmin, ymin = kDemoBoreholePositions[0].Y, ymax = ymin;
    for (const TDemoBoreholePosition& p : kDemoBoreholePositions) {
      xmin = std::min(xmin, p.X), xmax = std::max(xmax, p.X);
      ymin = std::min(ymin, p.Y), ymax = std::max(ymax, p.Y);
    }
    const double m = kDemoSiteMargin, step = kDemoMapRoundStep;
    Shown = {std::floor((xmin - m) / step) * step, std::floor((ymin - m) / step) * step,
             std::ceil((xmax + m) / step) * step, std::ceil((ymax + m) / step) * step};
    const double unitsPerMetre = std::min(kDemoMapWidth / (Shown.XMax - Shown.XMin), kDemoMapHeight / (Shown.YMax - Shown.YMin));
    const double w = (Shown.XMax - Shown.XMin) * unitsPerMetre, h = (Shown.YMax - Shown.YMin) * unitsPerMetre;
    Left = (kDemoMapLeft + (kDemoMapWidth - w) / 2) * Scale;
    Top = (kDemoMapTop + (kDemoMapHeight - h) / 2) * Scale;
    Width = w * Scale, Height = h * Scale;
    XMin = Shown.XMin, YMax = Shown.YMax, PixelsPerMetre = unitsPerMetre * Scale;
  }
  std::pair<double, double> Pixel(double x, double y) const {
    return {Left + (x - XMin) * PixelsPerMetre, Top + (YMax - y) * PixelsPerMetre};
  }
};

bool E2ENear(const TE2EImage& image, uint32_t x, uint32_t y, uint32_t color, int tolerance) {
  const uint8_t* p = &image.Pixels[(size_t(y) * image.Width + x) * 3];
  return std::abs(p[0] - int(color & 0xFF)) <= tolerance && std::abs(p[1] - int((color >> 8) & 0xFF)) <= tolerance &&
         std::abs(p[2] - int((color >> 16) & 0xFF)) <= tolerance;
}

// The demo GIS map as the generator stores it: the site outline read back
// by OGR, and the database's document archive holding the outline (linked to
// the file), the map document "Site map", whose stored layers are the
// outline's document layer under the query layer of the boreholes, and its
// web-map template "Site map.smt" (linked to the file).
TEST_F(ServiceProgram, TheDemoStoresItsGISMapInTheDocumentArchive) {
  using namespace stavix;
  const std::string shape = (dir_ / "demo" / kDemoSiteShapeFile).string();
  const std::string ogrOut = (dir_ / "ogrinfo.log").string();
  const pid_t ogr = Spawn({"/usr/bin/ogrinfo", "-so", "-al", shape}, ogrOut);
  ASSERT_GT(ogr, 0);
  ASSERT_EQ(WaitExit(ogr, std::chrono::seconds(30)), 0) << ReadFile(ogrOut);
  const std::string info = ReadFile(ogrOut);
  EXPECT_NE(info.find("Geometry: Polygon"), std::string::npos) << info;
  EXPECT_NE(info.find("Feature Count: 1"), std::string::npos) << info;
  EXPECT_NE(info.find("Extent: (3500060.000000, 5800150.000000) - (3500470.000000, 5800355.000000)"),
            std::string::npos) << info;

  AddProjectStoreClasses();
  AddMapClasses();
  CreateSystemStructures();
  const String ini = FromUtf8((dir_ / "demo" / "STAVIX.INI").string());
  PJO_OpenServices().MainConfigFileName = [ini] { return ini; };
  {
    TPJO_Database db(TSDO_DataBaseType::FDC_DataBase, u"Demo");
    db.StavixOpen(true, String());
    ASSERT_TRUE(db.HasADCTabs);
    TADCObjects list;
    list.PRJID = u"DBDEF";
    list.INVID = u"DATABASE";
    db.DOCUMENTS_GetADCObjects(list);
    ASSERT_EQ(list.Count(), 3);
    const TADCObject* site = list.FindFirstDokumentByName(kDemoMapSiteLayerName);
    TADCObject* map = list.FindFirstDokumentByName(kDemoMapDocumentName);
    // the map's web-map template, a name of its own beside the map's
    const TADCObject* webMap = list.FindFirstDokumentByName(String(kDemoMapDocumentName) + u".smt");
    ASSERT_TRUE(site && map && webMap);
    EXPECT_EQ(ToUtf8(site->ADC_TYPE), "SHP");
    EXPECT_EQ(fs::path(ToUtf8(site->ADC_FILE)), fs::path(shape));
    EXPECT_EQ(ToUtf8(webMap->ADC_TYPE), "SMT");
    EXPECT_EQ(fs::path(ToUtf8(webMap->ADC_FILE)), dir_ / "demo" / kDemoWebMapTemplateFile);
    EXPECT_EQ(ToUtf8(map->ADC_TYPE), "SGM");
    db.DOCUMENTS_ReadDocumentData(*map, true);
    ASSERT_TRUE(map->ADC_DATA);
    map->ADC_DATA->SetPosition(0);
    auto stored = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
    stored->LoadStavixClassFromStream(*map->ADC_DATA);
    EXPECT_EQ(stored->GetMapSettings()->EPSGCode(), uint32_t(kDemoEPSG));
    ASSERT_EQ(stored->EGIS_Layers()->Count(), 2);
    const auto* outline = dynamic_cast<const TSClass_EGIS_LayerADC*>(stored->GetLayer(0));
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->LayerType(), lt_SHP);
    EXPECT_EQ(int32_t(outline->ADC_ID()), site->ADC_ID);
    const TSClass_EGIS_LayerElementar* holes = stored->GetLayer(1);
    ASSERT_NE(holes, nullptr);
    EXPECT_TRUE(holes->IsStavixQueryLayer());
    EXPECT_EQ(ToUtf8(holes->DisplayName()), ToUtf8(kDemoMapQueryLayerName));
  }
  PJO_OpenServices().MainConfigFileName = nullptr;
}

// The pixels of the map's borehole colour within 3 pixels of (x, y).
int DemoMarkerPixels(const TE2EImage& page, double x, double y) {
  int red = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      if (E2ENear(page, uint32_t(std::lround(x) + dx), uint32_t(std::lround(y) + dy), stavix::kDemoMapBoreholeColor,
                  40))
        ++red;
  return red;
}

// The layout "Map" draws the three boreholes, each labelled with its short
// name, over the site outline with a scale bar and a north arrow (the site's
// pixels compared with the kit's own drawing of the shape file, within a
// tolerance), and its portal page links each borehole to its own log through
// one area of the image map, centred on the borehole.
TEST_F(ServiceProgram, TheDemoMapShowsTheBoreholesOverTheSiteOutline) {
  using namespace stavix;
  const std::string shape = (dir_ / "demo" / kDemoSiteShapeFile).string();
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const THttpAnswer png = HttpGet(httpPort_, "/GetImage?LAYOUT=Map");
  ASSERT_EQ(png.Status, 200) << png.Head << png.Body.substr(0, 2000);
  EXPECT_NE(png.Head.find("image/png"), std::string::npos) << png.Head;
  const TE2EImage page = E2EPng(png.Body);
  ASSERT_GT(page.Height, 0u);
  const TDemoMapPlacement at(page.Height);

  // the boreholes: a marker of their colour on each
  for (const TDemoBoreholePosition& p : kDemoBoreholePositions) {
    const auto [x, y] = at.Pixel(p.X, p.Y);
    EXPECT_GT(DemoMarkerPixels(page, x, y), 20) << "borehole at " << x << ", " << y;
    // its label (the short name) above and to the right of the marker
    int text = 0;
    for (int dy = -24; dy <= -9; ++dy)
      for (int dx = 6; dx <= 30; ++dx) text += page.Dark(uint32_t(std::lround(x) + dx), uint32_t(std::lround(y) + dy)) < 80;
    EXPECT_GT(text, 5) << "label of the borehole at " << x << ", " << y;
  }

  // the site: the kit draws the generator's shape file at the same place;
  // the pixels of the site's colour agree in at least 97 % of the map area
  // (markers, labels and furniture make the rest)
  {
    gk::MapView view;
    gk::GkLayer& site = view.Add(gk::GkOpenFileLayer(FromUtf8(shape), u"Site"));
    site.SetParam(gk::kGkAreaColor, u"#C8E6C0");
    gfx::CairoRasterDC reference(int32_t(page.Width), int32_t(page.Height), 96);
    const TRect rect{int32_t(std::lround(at.Left)), int32_t(std::lround(at.Top)),
                     int32_t(std::lround(at.Left + at.Width)), int32_t(std::lround(at.Top + at.Height))};
    view.Print(reference, rect, at.Shown, 96);
    const Bytes referencePng = reference.EncodePNG();
    const TE2EImage expected =
        E2EPng(std::string(reinterpret_cast<const char*>(referencePng.data()), referencePng.size()));
    int same = 0, all = 0, siteInExpected = 0;
    for (int32_t y = rect.Top + 2; y < rect.Bottom - 2; ++y)
      for (int32_t x = rect.Left + 2; x < rect.Right - 2; ++x) {
        const bool e = E2ENear(expected, uint32_t(x), uint32_t(y), kDemoMapSiteColor, 12);
        const bool a = E2ENear(page, uint32_t(x), uint32_t(y), kDemoMapSiteColor, 12);
        siteInExpected += e;
        same += e == a;
        ++all;
      }
    EXPECT_GT(siteInExpected, all / 2);
    EXPECT_GE(same, all * 97 / 100) << same << " of " << all;
  }

  // the north arrow (near the element's corner) and the scale bar (along the
  // map's top edge, a fifth of its width) above the site
  const auto dark = [&page](double l, double t, double r, double b) {
    int n = 0;
    for (uint32_t y = uint32_t(t); y < uint32_t(b); ++y)
      for (uint32_t x = uint32_t(l); x < uint32_t(r); ++x) n += page.Dark(x, y) < 80;
    return n;
  };
  const double elementLeft = kDemoMapLeft * at.Scale, elementTop = kDemoMapTop * at.Scale;
  EXPECT_GT(dark(elementLeft, elementTop, elementLeft + 150 * at.Scale, elementTop + 150 * at.Scale), 10);
  EXPECT_GT(dark(at.Left, at.Top - 2, at.Left + at.Width / 5, at.Top + 20 * at.Scale + 2), 20);

  // the portal page: one area per borehole, centred on it in the portal image
  const THttpAnswer portal = HttpGet(httpPort_, "/GetPortalPage?LAYOUT=Map");
  ASSERT_EQ(portal.Status, 200) << portal.Head << portal.Body.substr(0, 2000);
  const std::string marker = "<IMG SRC=\"";
  const size_t src = portal.Body.find(marker);
  ASSERT_NE(src, std::string::npos) << portal.Body;
  const std::string url = portal.Body.substr(src + marker.size(), portal.Body.find('"', src + marker.size()) - src - marker.size());
  const THttpAnswer image = HttpGet(httpPort_, url.substr(url.find("/getportalfile?")));
  ASSERT_EQ(image.Status, 200) << image.Head;
  const TDemoMapPlacement portalAt(E2EPngSize(image.Body).second);
  std::vector<std::pair<double, double>> centres;
  std::set<std::string> targets;
  const std::string area = "<AREA SHAPE=RECT COORDS=\"";
  for (size_t pos = portal.Body.find(area); pos != std::string::npos; pos = portal.Body.find(area, pos + 1)) {
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(portal.Body.c_str() + pos + area.size(), "%d,%d,%d,%d", &l, &t, &r, &b), 4);
    const size_t href = portal.Body.find("HREF=\"", pos);
    const std::string target = portal.Body.substr(href + 6, portal.Body.find('"', href + 6) - href - 6);
    if (target == "NULL") continue;
    targets.insert(target);
    centres.push_back({(l + r) / 2.0, (t + b) / 2.0});
  }
  ASSERT_EQ(centres.size(), 3u) << portal.Body;
  EXPECT_EQ(targets.size(), 3u) << portal.Body;
  // each area opens the log of its borehole
  for (const std::string& target : targets) {
    const size_t path = target.find("/getportalpage?");
    ASSERT_NE(path, std::string::npos) << target;
    const THttpAnswer log = HttpGet(httpPort_, target.substr(path));
    EXPECT_EQ(log.Status, 200) << target << "\n" << log.Body.substr(0, 2000);
    EXPECT_NE(log.Body.find("<IMG SRC=\""), std::string::npos) << log.Body.substr(0, 2000);
  }
  for (const TDemoBoreholePosition& p : kDemoBoreholePositions) {
    const auto [x, y] = portalAt.Pixel(p.X, p.Y);
    EXPECT_TRUE(std::any_of(centres.begin(), centres.end(), [&](const auto& c) {
      return std::abs(c.first - x) <= 3 && std::abs(c.second - y) <= 3;
    })) << "no area at " << x << ", " << y << "\n" << portal.Body;
  }
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// Ids that name nothing, or lie out of range, are the request's fault: a 4xx
// answer, and the server log holds the system's message naming the id (a
// project id without a location id, or the other way round, names the
// field the request lacks; an unknown site or layout its name).
TEST_F(ServiceProgram, UnknownOrOutOfRangeIdsAreAnsweredAsBadRequests) {
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const struct {
    const char* Query;
    int Status;
    const char* Message;
  } cases[] = {
      {"/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=0", 400, "The location id 0 lies outside 1 to 9998."},
      {"/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=9999", 400, "The location id 9999 lies outside 1 to 9998."},
      {"/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=4", 404, "The object with the ID: 4 could not be found."},
      {"/GetImage?LAYOUT=Log&PRJID=DEMO02&LOCID=3", 404, "The project DEMO02 could not be found."},
      {"/GetPortalPage?LAYOUT=Probe&ObjectID1=DEMO010007%3F%3F%3F000", 404,
       "The object with the ID: 7 could not be found."},
      {"/GetImage?LAYOUT=Log&ObjectID1=XYZ", 400, "XYZ is not a valid Object-ID."},
      {"/GetImage?LAYOUT=Log&PRJID=DEMO01", 400,
       "The request gives PRJID but no LOCID: the two name a location together."},
      {"/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=", 400,
       "The request gives PRJID but no LOCID: the two name a location together."},
      {"/GetImage?LAYOUT=Log&LOCID=1", 400, "The request gives LOCID but no PRJID: the two name a location together."},
      {"/GetImage?WEBSITE=Nope&LAYOUT=Log", 404, "The requested site Nope does not exist."},
      {"/GetImage?LAYOUT=Nope", 404, "The requested layout [Nope] has not been configured for the website."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Query);
    const THttpAnswer answer = HttpGet(httpPort_, c.Query);
    EXPECT_EQ(answer.Status, c.Status) << answer.Head;
    EXPECT_NE(answer.Body.find("Error page"), std::string::npos);
  }
  const std::string serverLog = ReadFile((dir_ / "demo" / "log" / "HTTP-Server.log").string());
  for (const auto& c : cases) EXPECT_NE(serverLog.find(c.Message), std::string::npos) << c.Message << "\n" << serverLog;
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The demo's registry in this process: the demo root's main configuration
// and the application root, as a second client of the project database.
class TE2ERegistry {
 public:
  explicit TE2ERegistry(const std::string& root) {
    using namespace stavix;
    AddProjectStoreClasses();
    AddObjectsClasses();
    AddObjectManagerClasses();
    CreateSystemStructures();
    CreateStavixConfig(FromUtf8(root + "/"));
    PJO_OpenServices().MainConfigFileName = [] { return StavixConfig()->GetStavixIniFileName(); };
    Registry = CreateStavixApplication()->GetDatabases();
    Registry->InitConfigDataBases();
  }
  ~TE2ERegistry() {
    using namespace stavix;
    FreeStavixApplication();
    FreeStavixConfig();
    PJO_OpenServices().MainConfigFileName = nullptr;
  }
  // The demo project, opened through the registry (inside the caller's request scope).
  stavix::TSClass_DatabaseProject& Demo() {
    auto params = stavix::TS_Stavix::CreateRoot<stavix::TSClass_ProjectParams>();
    params->SetPrjID(u"DEMO01");
    params->SetPrjDatabaseName(u"Demo");
    return *Registry->ProjectNeeded(*params);
  }
  // A new borehole of the demo project with the name as its driller and
  // layers of two metres each; its location id.
  int32_t AddBorehole(const std::string& name, int layerCount) {
    using namespace stavix;
    TRequestScope request(TRequestScope::TClock::now() + std::chrono::seconds(60));
    TSClass_DatabaseProject& project = Demo();
    const int32_t id = project.OBJECT_AddNew(u"BOREHOLE", TUnitType::tuc_metric, true, -1);
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project.OBJECT_LoadByID(*o, id, TTableTypeSet(), TTableTypeSet());
    TSClass_Record* head = o->TABLES_TableNeeded(u"BHHEAD")->GetRecord(0);
    head->SetValueByFieldName(u"DRILLER", FromUtf8(name));
    head->SetRecordState(TRecordState::trst_update);
    TSClass_Table* layers = o->TABLES_TableNeeded(u"BHLAYERS");
    const char16_t* soils[] = {u"S", u"G", u"U", u"T"};
    for (int k = 1; k <= layerCount; ++k) {
      TSClass_Record* r = layers->AppendObjectRecord(false);
      r->RecordID = k;
      r->SetValueByFieldName(u"DEPTH", IntToStr(k * 2));
      r->SetValueByFieldName(u"SOIL", soils[k % 4]);
      r->SetValueByFieldName(u"COLOUR", u"br");
    }
    o->TABLES_CalculateUpdated();
    o->LocRegUpdate = true;
    project.OBJECT_SaveUpdates(*o);
    return id;
  }
  // A new driller of a borehole, saved as another writer would.
  void EditBorehole(int32_t id, const std::string& driller) {
    using namespace stavix;
    TRequestScope request(TRequestScope::TClock::now() + std::chrono::seconds(60));
    TSClass_DatabaseProject& project = Demo();
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project.OBJECT_LoadByID(*o, id, TTableTypeSet(), TTableTypeSet());
    TSClass_Record* head = o->TABLES_TableNeeded(u"BHHEAD")->GetRecord(0);
    head->SetValueByFieldName(u"DRILLER", FromUtf8(driller));
    head->SetRecordState(TRecordState::trst_update);
    o->TABLES_CalculateUpdated();
    o->LocRegUpdate = true;
    project.OBJECT_SaveUpdates(*o);
  }
  // Deletes a borehole with all its data, or only its register rows.
  void DeleteBorehole(int32_t id, bool registerOnly) {
    using namespace stavix;
    TRequestScope request(TRequestScope::TClock::now() + std::chrono::seconds(60));
    if (registerOnly)
      Demo().OBJECT_DeleteRegisterRecords(id);
    else
      Demo().OBJECT_DeleteObject(id, TPJ_DeleteObjectOptions(0));
  }
  // The driller and the number of layers of a borehole as read back.
  std::pair<std::string, int> ReadBorehole(int32_t id) {
    using namespace stavix;
    TRequestScope request(TRequestScope::TClock::now() + std::chrono::seconds(60));
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    Demo().OBJECT_LoadByID(*o, id, TTableTypeSet(), TTableTypeSet());
    return {ToUtf8(o->TABLES_TableNeeded(u"BHHEAD")->GetRecord(0)->GetValue(u"DRILLER")),
            o->TABLES_TableNeeded(u"BHLAYERS")->RecordCount()};
  }
  stavix::TSClass_Databases* Registry = nullptr;
};

std::string LogTarget(int location) {
  return "/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=" + std::to_string(location);
}

// Eight clients ask for the demo log at once while this process writes new
// boreholes into the demo project and reads boreholes back: every image is
// the log of its borehole, every borehole reads back as written, and the
// service draws the boreholes written beside it although it has the project
// open already.
TEST_F(ServiceProgram, ParallelLogsBesideLocationWritesAndReads) {
  const std::string root = (dir_ / "demo").string();
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  // the images of boreholes 1 and 2, asked one at a time
  std::vector<uint8_t> reference[2];
  for (int location : {1, 2}) {
    const THttpAnswer png = HttpGet(httpPort_, LogTarget(location));
    ASSERT_EQ(png.Status, 200) << png.Head << png.Body.substr(0, 2000);
    const TE2EImage image = E2EPng(png.Body);
    ExpectLogBands(image, DevToolLayers(root, location, (dir_ / ("ref" + std::to_string(location) + ".txt")).string()));
    reference[location - 1] = image.Pixels;
  }

  TE2ERegistry registry(root);
  std::atomic<int> wrongImages{0}, wrongReads{0};
  std::mutex writtenLock;
  std::vector<std::pair<int32_t, std::string>> written;
  std::vector<std::thread> threads;
  for (int client = 0; client < 8; ++client)
    threads.emplace_back([&, client] {
      for (int k = 0; k < 4; ++k) {
        const int location = 1 + (client + k) % 2;
        const THttpAnswer png = HttpGet(httpPort_, LogTarget(location));
        if (png.Status != 200 || E2EPng(png.Body).Pixels != reference[location - 1]) ++wrongImages;
      }
    });
  const auto guarded = [](const std::function<void()>& work) {
    try {
      work();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  };
  for (int writer = 0; writer < 2; ++writer)
    threads.emplace_back([&, writer] {
      guarded([&] {
        for (int n = 0; n < 6; ++n) {
          const std::string name = "P" + std::to_string(writer) + "-" + std::to_string(n);
          const int32_t id = registry.AddBorehole(name, 2 + n % 3);
          std::lock_guard lock(writtenLock);
          written.emplace_back(id, name);
        }
      });
    });
  for (int reader = 0; reader < 2; ++reader)
    threads.emplace_back([&] {
      guarded([&] {
        for (int n = 0; n < 6; ++n) {
          const int location = 1 + n % 3;
          if (registry.ReadBorehole(location) !=
              std::pair<std::string, int>(stavix::ToUtf8(stavix::DemoDriller(location)), 3 + location))
            ++wrongReads;
        }
      });
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrongImages, 0);
  EXPECT_EQ(wrongReads, 0);

  ASSERT_EQ(written.size(), 12u);
  std::set<int32_t> ids;
  for (const auto& [id, name] : written) {
    ids.insert(id);
    EXPECT_EQ(registry.ReadBorehole(id), (std::pair<std::string, int>(name, 2 + (name.back() - '0') % 3)));
  }
  EXPECT_EQ(ids.size(), written.size()) << "distinct location ids";
  // The service, which opened the project before, draws a new borehole.
  const int32_t last = written.back().first;
  const THttpAnswer png = HttpGet(httpPort_, LogTarget(last));
  ASSERT_EQ(png.Status, 200) << png.Head << png.Body.substr(0, 2000);
  ExpectLogBands(E2EPng(png.Body), DevToolLayers(root, last, (dir_ / "new.txt").string()));
}

// The text of all pages of a PDF, one line per page.
std::string PdfText(const std::string& bytes) {
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(bytes.data(), int(bytes.size())));
  std::string text;
  for (int i = 0; doc && i < doc->pages(); ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    const poppler::byte_array utf8 = page->text().to_utf8();
    text.append(utf8.begin(), utf8.end());
    text += '\n';
  }
  return text;
}

// Two service processes on one PostgreSQL project database (the server of
// the test run): the demo's project moves to a database of its own there and
// both services serve it, each on its own port, while this process writes
// 2 x 50 boreholes at once. Every borehole is registered exactly once with
// an id of its own, and each service draws boreholes written after it had
// opened the project (its open-project cache keeps the project's
// definitions only, never its locations).
TEST_F(ServiceProgram, TwoServicesShareOnePostgreSQLProjectDatabase) {
  using namespace stavix;
  namespace st = stavix::sdotest;
  st::TestServers servers;
  bool ownServers = false;
  if (const char* file = std::getenv(st::kServersFileVariable); file && *file) {
    ASSERT_TRUE(st::ReadServersFile(file, servers)) << file;
  } else {
    servers.dir = st::MakeServersDir();
    st::StartPostgres(servers);
    ownServers = true;
  }
  struct TStop {
    st::TestServers& servers;
    bool own;
    ~TStop() {
      if (own) st::StopTestServers(servers);
    }
  } stop{servers, ownServers};
  if (!servers.pg.running) {
    if (servers.pg.failed) FAIL() << servers.pg.reason;
    GTEST_SKIP() << servers.pg.reason;
  }
  const std::string database = "e2e_" + std::to_string(::getpid());
  const String port = IntToStr(servers.pg.port), user = FromUtf8(servers.pg.user),
               password = servers.pg.password.empty() ? String(u"unused") : FromUtf8(servers.pg.password);
  SDO_OpenODBCConnection(u"Driver={PostgreSQL Unicode};Database=postgres;Server=127.0.0.1;Port=" + port + u";UID=" +
                         user + u";PWD=" + FromUtf8(servers.pg.password) + u";")
      ->ExecuteDirect(u"CREATE DATABASE " + FromUtf8(database));
  const String connection = u"DriverID=PG;Server=127.0.0.1;Port=" + port + u";Database=" + FromUtf8(database) +
                            u";User_Name=" + user + u";Password=" + password;

  // The demo project in the PostgreSQL database, its object types taken from the SQLite demo.
  const std::string root = (dir_ / "demo").string();
  {
    AddProjectStoreClasses();
    CreateSystemStructures();
    const String ini = FromUtf8(root + "/STAVIX.INI");
    PJO_OpenServices().MainConfigFileName = [ini] { return ini; };
    TPJO_Database demo(TSDO_DataBaseType::FDC_DataBase, u"Demo");
    demo.StavixOpen(true, String());
    {
      TMemIniFile config(ini);
      config.WriteString(u"Demo", u"FireDACConnection", connection);
      config.UpdateFile();
    }
    TPJO_Database db(TSDO_DataBaseType::FDC_DataBase, u"Demo");
    db.SDO_OpenConnection(connection, String(), true);
    db.TABLES_CheckSystemTables(true);
    db.LOCTYPE_Register(u"BOREHOLE", demo.DatabaseOTD(),
                        TObjectTypeRegisterOptions(TObjectTypeRegisterOption::otrop_WithoutLoadingDictionaries));
    db.TABLES_CheckObjectTypeLOCTables(u"BOREHOLE");
    db.PRJMAN_Prepare();
    auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    String errorText;
    ASSERT_TRUE(db.PRJMAN_PrepareProjectParams(*params, u"DEMO01", u"Demo project", u"STAVIX", u"DEMO", {}, false,
                                               errorText))
        << ToUtf8(errorText);
    params->SetPrjDatabaseName(u"Demo");
    db.PRJMAN_HandleProjectParams(TExeCmdAction::tecmd_insert, *params);
    PJO_OpenServices().MainConfigFileName = nullptr;
  }
  TE2ERegistry registry(root);
  const int32_t first = registry.AddBorehole("first", 3);

  // Two services on the same root, each on its own ports; each opens the project.
  uint16_t ports[2];
  pid_t pids[2];
  for (int i = 0; i < 2; ++i) {
    Start();
    ports[i] = httpPort_;
    pids[i] = pid_;
    ASSERT_TRUE(WaitForPort(ports[i], true)) << ReadFile(log_);
    const THttpAnswer png = HttpGet(ports[i], LogTarget(first));
    ASSERT_EQ(png.Status, 200) << png.Head << png.Body.substr(0, 2000);
  }
  struct TKill {
    pid_t pid;
    ~TKill() {
      kill(pid, SIGKILL);
      WaitExit(pid, std::chrono::seconds(10));
    }
  } other{pids[0]};

  // 2 x 50 boreholes written at once, while both services draw the first one.
  std::mutex writtenLock;
  std::vector<std::pair<int32_t, std::string>> written;
  std::atomic<int> wrongImages{0};
  std::vector<std::thread> threads;
  for (int writer = 0; writer < 2; ++writer)
    threads.emplace_back([&, writer] {
      try {
        for (int n = 0; n < 50; ++n) {
          const std::string name = "W" + std::to_string(writer) + "-" + std::to_string(n);
          const int32_t id = registry.AddBorehole(name, 2 + n % 3);
          std::lock_guard lock(writtenLock);
          written.emplace_back(id, name);
        }
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    });
  for (int client = 0; client < 4; ++client)
    threads.emplace_back([&, client] {
      for (int k = 0; k < 5; ++k)
        if (HttpGet(ports[client % 2], LogTarget(first)).Status != 200) ++wrongImages;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrongImages, 0);
  ASSERT_EQ(written.size(), 100u);

  // Every borehole registered exactly once, with distinct ids.
  std::vector<String> rows;
  {
    TRequestScope request;
    TPJO_Database& db = *registry.Demo().ProjectDatabase;
    db.GetValueListUserSQL(u"SELECT LOCID FROM " + db.SDO_GetPrefixTabName(u"LOC_LOCREG") + u" ORDER BY LOCID", &rows);
  }
  std::multiset<int32_t> registered;
  for (const String& r : rows) registered.insert(Ext_Str::TextToInt(r));
  std::set<int32_t> ids{first};
  for (const auto& [id, name] : written) {
    ids.insert(id);
    EXPECT_EQ(registered.count(id), 1u) << id;
    EXPECT_EQ(registry.ReadBorehole(id), (std::pair<std::string, int>(name, 2 + std::stoi(name.substr(3)) % 3)));
  }
  EXPECT_EQ(ids.size(), 101u) << "distinct location ids";
  EXPECT_EQ(registered.size(), 101u);

  // Each service draws boreholes of both writers, written after it opened the project.
  for (int i = 0; i < 2; ++i)
    for (int writer = 0; writer < 2; ++writer) {
      const auto& [id, name] = written[size_t(writer == 0 ? 0 : written.size() - 1)];
      SCOPED_TRACE("service " + std::to_string(i) + ", borehole " + name);
      const THttpAnswer png = HttpGet(ports[i], LogTarget(id));
      ASSERT_EQ(png.Status, 200) << png.Head << png.Body.substr(0, 2000);
      ExpectLogBands(E2EPng(png.Body),
                     DevToolLayers(root, id, (dir_ / ("two" + std::to_string(i) + name + ".txt")).string()));
    }

  // This process edits one borehole both services have drawn, deletes the
  // register rows of another and the whole of a third: each service answers
  // the change at its next request (a request reads the location register
  // afresh, a worker keeps nothing of it for its next request).
  const int32_t edited = written[0].first, unregistered = written[1].first, deleted = written.back().first;
  const auto logPdf = [&](int service, int32_t id) {
    return HttpGet(ports[service], LogTarget(id) + "&ImageType=PDF");
  };
  for (int i = 0; i < 2; ++i)
    for (int32_t id : {edited, unregistered, deleted}) {
      const THttpAnswer pdf = logPdf(i, id);
      ASSERT_EQ(pdf.Status, 200) << pdf.Head << pdf.Body.substr(0, 2000);
      if (id == edited) EXPECT_NE(PdfText(pdf.Body).find("Driller: " + written[0].second + ","), std::string::npos);
    }
  registry.EditBorehole(edited, "Edited Drilling");
  registry.DeleteBorehole(unregistered, true);
  registry.DeleteBorehole(deleted, false);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("service " + std::to_string(i));
    const THttpAnswer pdf = logPdf(i, edited);
    ASSERT_EQ(pdf.Status, 200) << pdf.Head << pdf.Body.substr(0, 2000);
    EXPECT_NE(PdfText(pdf.Body).find("Driller: Edited Drilling, page 1"), std::string::npos) << PdfText(pdf.Body);
    for (int32_t id : {unregistered, deleted}) {
      const THttpAnswer gone = logPdf(i, id);
      EXPECT_EQ(gone.Status, 404) << id << "\n" << gone.Head << PdfText(gone.Body);
    }
  }
}

// The portal page in a real browser: headless Chromium, driven through
// WebDriver by the browser check, loads the page image and clicks the
// title where its link lies, which leads to the start page. Skipped with the
// check's message where no browser can be started.
TEST_F(ServiceProgram, ThePortalPageLoadsInARealBrowser) {
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const std::string out = (dir_ / "browser.log").string();
  const std::string url = "http://127.0.0.1:" + std::to_string(httpPort_) +
                          "/GetPortalPage?LAYOUT=Probe&ObjectID1=DEMO010001%3F%3F%3F000";
  const pid_t check = Spawn({STAVIX_BROWSER_CHECK, url, "--follow-link"}, out);
  ASSERT_GT(check, 0);
  const int rc = WaitExit(check, std::chrono::seconds(90));
  if (rc < 0) {
    kill(check, SIGKILL);
    WaitExit(check, std::chrono::seconds(10));
  }
  EXPECT_EQ(Stop(), 0);
  if (rc == 77) GTEST_SKIP() << ReadFile(out);
  EXPECT_EQ(rc, 0) << ReadFile(out);
}

TEST_F(ServiceProgram, ListensOnEveryInterfaceUnlessTold) {
  const std::string other = OtherAddress();
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  if (!other.empty()) {
    EXPECT_TRUE(CanConnect(httpPort_, other)) << other;
    EXPECT_FALSE(CanConnect(adminPort_, other)) << "the control server stays on loopback";
  }
  EXPECT_EQ(Stop(), 0);
  Start({"--listen", "127.0.0.1"});
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  EXPECT_EQ(HttpGet(httpPort_, "/Info").Status, 200);
  if (!other.empty()) {
    EXPECT_FALSE(CanConnect(httpPort_, other)) << other;
  }
  EXPECT_EQ(Stop(), 0);
}

TEST_F(ServiceProgram, RequestsAreAnsweredAroundReloads) {
  Start({"--listen", "127.0.0.1"});
  ASSERT_TRUE(WaitForPort(adminPort_, true)) << ReadFile(log_);
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  std::atomic<bool> done{false};
  std::atomic<int> answered{0}, refused{0}, other{0};
  std::thread client([&] {
    while (!done) {
      const int status = HttpGet(httpPort_, "/Info").Status;
      (status == 200 ? answered : status == 0 ? refused : other)++;
    }
  });
  {
    ControlClient control(adminPort_);
    for (int i = 0; i < 3; ++i) {
      const int before = answered;
      // Each reload runs while requests arrive; between reloads they are answered.
      for (int k = 0; k < 20000 && answered < before + 3; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_NE(control.Line("RELOADCONFIG").find(": Configuration reloaded."), std::string::npos);
      EXPECT_FALSE(control.Line("GET_STAVIX_INI").empty());
    }
    const int before = answered;
    for (int k = 0; k < 20000 && answered < before + 3; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  done = true;
  client.join();
  EXPECT_GE(answered.load(), 12);
  EXPECT_EQ(other.load(), 0);  // a request is answered or, while the port is closed, refused or reset
  EXPECT_EQ(HttpGet(httpPort_, "/Info").Status, 200);
  EXPECT_EQ(Stop(), 0);
}

// A start that fails ends the process by itself with status 1 before either
// server listens; its log (the service's standard error) holds each expected
// text, the end of the start and the stop, and never the misleading
// "Unable to open file" of a file that exists.
void ExpectFailedStart(pid_t& pid, const std::string& logFile, uint16_t httpPort, uint16_t adminPort,
                       const std::vector<std::string>& logged, bool fileExists = true) {
  const int rc = WaitExit(pid, std::chrono::seconds(60));
  if (rc >= 0) pid = -1;
  std::ifstream in(logFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  EXPECT_EQ(rc, 1) << log;
  for (const std::string& expected : logged)
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
  EXPECT_NE(log.find("Stavix Service could not start."), std::string::npos) << log;
  EXPECT_NE(log.find("Stavix Service stopped."), std::string::npos) << log;
  if (fileExists) {
    EXPECT_EQ(log.find("Unable to open file"), std::string::npos) << log;
  }
  EXPECT_FALSE(CanConnect(adminPort));
  EXPECT_FALSE(CanConnect(httpPort));
}

TEST_F(ServiceProgram, AMissingSystemLibraryLogsTheErrorAndStartsNoServer) {
  // Each file missing in turn: the object types, the standard sign and
  // symbol libraries and the exchange-format filters of the previous
  // generation (the log names the file that could not be loaded).
  const struct {
    std::string File, Logged;
  } cases[] = {{"LTPDEF.SYS", "LTPDEF.SYS"},
               {"MSKREG.SYS", "MSKREG.SYS"},
               {"STAVDEF.SGN", "STAVDEF.SGN"},
               {"STAVDEF.SYM", "STAVDEF.SYM"},
               {"IMEXFLTR.SYS", "IMEXFLTR.SYS"}};
  const fs::path syslib = dir_ / "demo" / "SYSLIB";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    fs::rename(syslib / c.File, dir_ / c.File);
    log_ = (dir_ / (c.File + ".log")).string();
    Start();
    // The start-up error reaches the log and the process ends with neither server.
    ExpectFailedStart(pid_, log_, httpPort_, adminPort_, {c.Logged}, false);
    fs::rename(dir_ / c.File, syslib / c.File);
  }
}

TEST_F(ServiceProgram, TheFirstStartTakesInTheMethodListAndDamagedMeasurementFilesDoNotStopIt) {
  const fs::path syslib = dir_ / "demo" / "SYSLIB";
  ASSERT_TRUE(fs::exists(syslib / "Methoden_Import.txt"));
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  EXPECT_TRUE(fs::exists(syslib / "MESVALEXT.SYS"));
  EXPECT_FALSE(fs::exists(syslib / "Methoden_Import.txt"));
  const std::string extensions = ReadFile((syslib / "MESVALEXT.SYS").string());
  EXPECT_NE(extensions.find("Stavix-MESVALEXT"), std::string::npos);
  EXPECT_EQ(Stop(), 0);

  // A damaged value-extension file and filter file: the start goes on (the
  // first without value extensions, the second with the built-in filters)
  // and the log names the value-extension file.
  std::ofstream(syslib / "MESVALEXT.SYS", std::ios::binary | std::ios::trunc) << "damaged";
  std::ofstream(syslib / "SONIFLTR.SYS", std::ios::binary | std::ios::trunc) << "damaged";
  log_ = (dir_ / "damaged.log").string();
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  EXPECT_NE(ReadFile(log_).find("MESVALEXT.SYS"), std::string::npos) << ReadFile(log_);
  EXPECT_EQ(HttpGet(httpPort_, "/Info").Status, 200);
  EXPECT_EQ(Stop(), 0);
}

TEST_F(ServiceProgram, ADamagedMaskRegistrationEndsTheStartWithTheLoadersMessage) {
  const fs::path file = dir_ / "demo" / "SYSLIB" / "MSKREG.SYS";
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Logged;  // the loader's message
  } cases[] = {
      {"foreign header", std::string("\x23\x08\x0f", 3) + std::string(1, '\0') + "Stavix20-XXXXXX" + std::string("\x02\x00", 2) + "garbage",
       "Upon checking the file"},
      {"cut after the header", ReadFile(file.string()).substr(0, 40), "The file has an internal error (bad block)."},
  };
  const std::string original = ReadFile(file.string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.Bytes;
    log_ = (dir_ / (std::string(c.Name) + ".log")).string();
    Start();
    ExpectFailedStart(pid_, log_, httpPort_, adminPort_,
                      {c.Logged, "The file " + file.string() + " exists but is damaged: it cannot be read."});
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
}

TEST_F(ServiceProgram, WithoutAutostartOnlyTheControlServerStarts) {
  {
    using namespace stavix;
    InitServiceClasses();
    auto service = TS_Stavix::CreateRoot<TSClass_StavixService>();
    service->ProgramFolder = FromUtf8((dir_ / "demo").string() + "/");
    service->LoadAllConfig();
    service->SetAutostartHTTP(false);
    service->SaveAllConfig();
  }
  Start();
  ASSERT_TRUE(WaitForPort(adminPort_, true)) << ReadFile(log_);
  ControlClient control(adminPort_);
  EXPECT_EQ(control.Line("GET_HTTPSTATE"), "0");
  EXPECT_FALSE(CanConnect(httpPort_));
  EXPECT_NE(control.Line("START_HTTP").find(": HTTP start"), std::string::npos);
  EXPECT_EQ(HttpGet(httpPort_, "/Info").Status, 200);
  EXPECT_EQ(Stop(), 0);
  const std::string log = ReadFile(log_);
  // One start, and the stop of the process writes no HTTP stop entry.
  EXPECT_EQ(log.find("HTTP-Server started."), log.rfind("HTTP-Server started.")) << log;
  EXPECT_EQ(log.find("HTTP-Server stopped."), std::string::npos) << log;
}

TEST_F(ServiceProgram, TheDemoProjectDatabaseOpensWithItsProjectAndObjectTypes) {
  using namespace stavix;
  AddProjectStoreClasses();
  CreateSystemStructures();
  const String ini = FromUtf8((dir_ / "demo" / "STAVIX.INI").string());
  PJO_OpenServices().MainConfigFileName = [ini] { return ini; };
  {
    TPJO_Database db(TSDO_DataBaseType::FDC_DataBase, u"Demo");
    db.StavixOpen(true, String());
    EXPECT_FALSE(db.EmptyDatabase());
    // the stored ground descriptions of the demo boreholes raised the version to 3
    EXPECT_EQ(db.FCheckedDBVersion, 3);
    EXPECT_TRUE(db.DatabaseOTD()->HasObjectType(u"BOREHOLE", false));
    EXPECT_TRUE(db.DatabaseOTD()->HasObjectType(u"WELL", false));
    auto list = TS_Stavix::CreateRoot<TSClass_ProjectList>();
    db.PRJMAN_ReadProjectList(*list, true, true);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(ToUtf8(list->Project(0)->PrjID()), "DEMO01");
    EXPECT_EQ(ToUtf8(list->Project(0)->PrjName()), "Demo project");
    // the register keeps each borehole's names and its creation date
    std::vector<String> names;
    db.GetValueListUserSQL(
        u"SELECT SHORTNAME || '|' || LONGNAME || '|' || LENGTH(PHYSFILE) FROM STAVIX_LOC_LOCREG ORDER BY LOCID", &names);
    std::vector<std::string> utf8;
    for (const String& n : names) utf8.push_back(ToUtf8(n));
    EXPECT_EQ(utf8, (std::vector<std::string>{"B1|Borehole 1|8", "B2|Borehole 2|8", "B3|Borehole 3|8"}));
    std::vector<String> rows;
    db.GetValueListUserSQL(u"PRAGMA integrity_check", &rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(ToUtf8(rows[0]), "ok");
  }
  PJO_OpenServices().MainConfigFileName = nullptr;
}

// The road of a request to its data: the main configuration of the demo, the
// application root's registry, the project DEMO01 opened through it, and
// borehole 1 loaded by its inventory id with its head data and layers.
TEST_F(ServiceProgram, TheDemoBoreholeLoadsThroughTheRegistryByItsInventoryId) {
  using namespace stavix;
  AddProjectStoreClasses();
  AddObjectsClasses();
  AddObjectManagerClasses();
  CreateSystemStructures();
  CreateStavixConfig(FromUtf8((dir_ / "demo").string() + "/"));
  PJO_OpenServices().MainConfigFileName = [] { return StavixConfig()->GetStavixIniFileName(); };
  TSClass_Databases* registry = CreateStavixApplication()->GetDatabases();
  registry->InitConfigDataBases();
  {
    auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
    params->SetPrjID(u"DEMO01");
    params->SetPrjDatabaseName(u"Demo");
    TSClass_DatabaseProject* project = registry->ProjectNeeded(*params);
    ASSERT_NE(project, nullptr);
    params->SetPrjID(u"demo01");
    EXPECT_EQ(registry->ProjectNeeded(*params), project);  // opened once, found in any case
    EXPECT_EQ(ToUtf8(project->ProjectID()), "DEMO01");

    // Inventory id: project id, four digits of location id, type and counter.
    const String invid = u"DEMO010001BOH000";
    auto borehole = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project->OBJECT_LoadByID(*borehole, Ext_Str::TextToInt(StringView(invid).substr(6, 4)), TTableTypeSet(), TTableTypeSet());
    EXPECT_EQ(ToUtf8(borehole->LocationINVID()), ToUtf8(invid));
    EXPECT_EQ(borehole->TABLES_TableNeeded(u"BHHEAD")->GetRecord(0)->GetValue(u"DRILLER"), DemoDriller(1));
    TSClass_Table* layers = borehole->TABLES_TableNeeded(u"BHLAYERS");
    ASSERT_EQ(layers->RecordCount(), 4);
    for (int i = 0; i < layers->RecordCount(); ++i) {
      EXPECT_FALSE(layers->GetRecord(i)->GetValue(u"SOIL").empty()) << i;
      EXPECT_FALSE(layers->GetRecord(i)->GetValue(u"COLOUR").empty()) << i;
    }
  }
  FreeStavixApplication();
  FreeStavixConfig();
  PJO_OpenServices().MainConfigFileName = nullptr;
}

// The developer tool's commands over the demo: what each prints, and the
// usage line or error with which it refuses wrong arguments.
TEST_F(ServiceProgram, TheDevToolCommandsPrintTheDemoData) {
  const std::string root = (dir_ / "demo").string();
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string output;
    bool whole = true;  // else the start of what it writes
  } cases[] = {
      // conversions with the demo's unit catalogue
      {{"units", "km", "m"}, 0, "x->x*1000\n"},
      {{"units", "km", "m", "2.5"}, 0, "2500\n"},
      {{"units", "\xC2\xB0" "C", "K"}, 0, "x->(x+273.15)\n"},
      {{"units", "\xC2\xB0" "C", "K", "20"}, 0, "293.15\n"},
      {{"units", "K", "\xC2\xB0" "C", "0"}, 0, "-273.15\n"},
      {{"units", "h / min", "1"}, 0, "x->x*60\n"},
      {{"units", "m", "s"}, 1, "stavix-dev units: Es konnte keine Konvertierung von 'm' nach 's' gefunden werden.", false},
      {{"units", "m*", "m"}, 1, "stavix-dev units: Literal oder Literal und Operator erwartet", false},
      {{"units", "km"}, 2, "usage: stavix-dev ROOT units", false},
      {{"units", "km", "m", "abc"}, 2, "stavix-dev units: 'abc' is no number", false},
      {{"nothing"}, 2, "stavix-dev: unknown command", false},
      // the generated measurement description
      {{"mesdesc"}, 0,
       "inventory type PRB \"Samples\" register 3: W01, WAS\n"
       "inventory type FIL \"Filters\" register 2: W01\n"
       "data type W01 \"Water analysis\": PH N(5.2), LF N(8.1), TEMP N(5.1)\n"
       "data type WAS \"Main ions\": CA N(8.1), MG N(8.1), NA N(8.1), K N(8.1), HCO3 N(8.1), CL N(8.1), SO4 N(8.1)\n"},
      {{"mesdesc", "extra"}, 2, "usage: stavix-dev ROOT mesdesc\n"},
      // the demo query finds the three boreholes
      {{"query"}, 0, "DEMO010001BOH000\nDEMO010002BOH000\nDEMO010003BOH000\n"},
      // the samples of borehole 1, or those whose inventory ids follow, in
      // the order given
      {{"samples"}, 0,
       "DEMO010001PRB001 3.20-4.00 m 04.03.2024: PH=7.2 LF=512 TEMP=10.5\n"
       "DEMO010001PRB002 4.00-5.00 m 04.03.2024: PH=7.4 LF=498 TEMP=10.1\n"
       "DEMO010001PRB003 5.00-6.00 m 05.03.2024: PH=7.1 LF=530 TEMP=9.8\n"
       "DEMO010001PRB004 6.00-7.00 m 05.03.2024: PH=6.9 LF=575 TEMP=9.6\n"
       "DEMO010001PRB005 7.00-8.00 m 06.03.2024: PH=6.8 LF=601 TEMP=9.5\n"},
      {{"samples", "DEMO010001PRB004", "DEMO010001PRB002"}, 0,
       "DEMO010001PRB004 6.00-7.00 m 05.03.2024: PH=6.9 LF=575 TEMP=9.6\n"
       "DEMO010001PRB002 4.00-5.00 m 04.03.2024: PH=7.4 LF=498 TEMP=10.1\n"},
      // the sounding of W01's first parameter: each sample's depth interval
      // as a step, the top of a sample that starts where the last ended not
      // repeated
      {{"sounding"}, 0, "W01:PH\n3.2\n4 7.2\n5 7.4\n6 7.1\n7 6.9\n8 6.8\n"},
      // a report of sample and pH with a footer for the whole report
      {{"report"}, 0,
       "3.20-4.00 m;7.20\n"
       "4.00-5.00 m;7.40\n"
       "5.00-6.00 m;7.10\n"
       "6.00-7.00 m;6.90\n"
       "7.00-8.00 m;6.80\n"
       "Count;5\n"
       "Mean;7.08\n"},
      {{"report", "extra"}, 2, "usage: stavix-dev ROOT report\n"},
      // the coded layers translated with the dictionaries bound to their fields
      {{"translate"}, 0,
       "2: U -> Silt; gr -> grey\n"
       "4: T -> Clay; ye -> yellow\n"
       "6: S -> Sand; br -> brown\n"
       "8: G -> Gravel; gr -> grey\n"},
      {{"translate", "extra"}, 2, "usage: stavix-dev ROOT translate\n"},
      // the layer pictures: four layers every 2 m, each with its soil's sign
      {{"layers"}, 0, "0.00 2.00 103\n2.00 4.00 104\n4.00 6.00 101\n6.00 8.00 102\n"},
      {{"layers", "x"}, 2, "stavix-dev layers: 'x' is no location id\n"},
      // the layers classified by the demo layer query: soil group and hatch
      {{"classify"}, 0,
       "0.0000 2.0000 3 Silt 103\n"
       "2.0000 4.0000 4 Clay 104\n"
       "4.0000 6.0000 1 Sand 101\n"
       "6.0000 8.0000 2 Gravel 102\n"},
      // a file of the previous generation printed as class XML (the
      // conversion itself: TheDevToolPrintsALegacyFileAsClassXML)
      {{"legacy"}, 2, "usage: stavix-dev ROOT legacy FILE\n"},
      {{"legacy", root + "/SYSLIB/IMEXFLTR.SYS"}, 1,
       "stavix-dev legacy: no conversion for the file kind 'Stavix20-IXFLTS'\n"},
      {{"legacy", root + "/SYSLIB/NOSUCH.SYS"}, 1, "stavix-dev legacy: ", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "") + " (" + std::to_string(c.args.size()) + " arguments)");
    const std::string out = (dir_ / ("devtool" + std::to_string(n++) + ".log")).string();
    std::vector<std::string> args{STAVIX_DEV_EXE, root};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const pid_t pid = Spawn(args, out);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid, std::chrono::seconds(30)), c.exitCode) << ReadFile(out);
    const std::string written = ReadFile(out);
    EXPECT_EQ(c.whole ? written : written.substr(0, c.output.size()), c.output) << written;
  }
}

// The developer tool converts files of the previous generation (written
// here: an object-type file with one object type "BOHR" and no table
// structures, and a symbol library with one symbol) as their loaders do and
// prints their class XML, which xmllint accepts.
TEST_F(ServiceProgram, TheDevToolPrintsALegacyFileAsClassXML) {
  const std::string root = (dir_ / "demo").string();
  struct Case {
    std::string File;
    std::function<void(std::string&)> Write;
    std::vector<std::string> Expected;
  };
  auto u16 = [](std::string& b, uint16_t v) { b += char(v & 0xFF), b += char(v >> 8); };
  auto u32 = [&](std::string& b, uint32_t v) { u16(b, uint16_t(v)), u16(b, uint16_t(v >> 16)); };
  auto text = [&](std::string& b, const std::string& t) { u16(b, uint16_t(t.size())), b += t; };
  const Case cases[] = {
      {"LTPDEF-legacy.SYS",
       [&](std::string& b) {
         u16(b, 2081), text(b, "Stavix20-LTPDEF"), b += char(1), b += char(0);
         u16(b, 50), u32(b, 1), u16(b, 2076), b += std::string("BOHR\0\0\0\0\0", 9), text(b, "Borehole"), u32(b, 0);
         u16(b, 69), u32(b, 0), b += char(0), u16(b, 50), u32(b, 0);
         u16(b, 50), u32(b, 0);
       },
       {"P01ST=\"BOHR\"", "P02ST=\"Borehole\""}},
      {"symbols-legacy.SYM",
       [&](std::string& b) {
         u16(b, 1605), text(b, "Stavix20-SYMLIB"), b += char(1), b += char(0);
         b += std::string("OLDSYM\0\0\0", 9), text(b, "Old"), u32(b, 0);
         u16(b, 50), u32(b, 1), u16(b, 1604), u16(b, 3), text(b, "");
         u16(b, 50), u32(b, 1), u16(b, 1602), b += char(5);
         for (uint16_t v = 1; v <= 8; ++v) u16(b, v);
         u16(b, 50), u32(b, 1), u16(b, 1603), b += char(4);
         for (uint16_t v : {2, 10, 11, 12, 13}) u16(b, v);
       },
       {"OLDSYM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    std::string bytes;
    c.Write(bytes);
    const std::string file = (dir_ / c.File).string();
    std::ofstream(file, std::ios::binary) << bytes;
    const std::string out = (dir_ / (c.File + ".xml")).string();
    const pid_t pid = Spawn({STAVIX_DEV_EXE, root, "legacy", file}, out);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(WaitExit(pid, std::chrono::seconds(30)), 0) << ReadFile(out);
    const std::string xml = ReadFile(out);
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << xml;
    for (const std::string& e : c.Expected) EXPECT_NE(xml.find(e), std::string::npos) << e << "\n" << xml;
    const pid_t lint = Spawn({"/usr/bin/xmllint", "--noout", out}, (dir_ / "xmllint.log").string());
    ASSERT_GT(lint, 0);
    EXPECT_EQ(WaitExit(lint, std::chrono::seconds(30)), 0) << ReadFile((dir_ / "xmllint.log").string());
  }
}

// The developer tool loads the demo query "All boreholes" as the point layer
// of a map in EPSG 4326 and exports it as a shape file (1152) and as GeoJSON
// (1156): OGR reads three points with their short names from the shape file,
// a JSON parser three point features from the GeoJSON, each at the
// longitude and latitude that gdaltransform gives for the register's
// Gauss-Krueger coordinates (EPSG 31467).
TEST_F(ServiceProgram, TheDevToolExportsTheDemoQueryAsAMapLayer) {
  static_assert(stavix::kDemoEPSG == 31467, "the expected points below are those of EPSG 31467");
  struct Expected {
    const char* Name;
    double Lon, Lat;
  };
  // gdaltransform -s_srs EPSG:31467 -t_srs EPSG:4326 -output_xy of kDemoBoreholePositions
  const Expected expected[] = {{"B1", 9.00069693458873, 52.3355497295268},
                               {"B2", 9.00282422596958, 52.3360439554589},
                               {"B3", 9.00495139496649, 52.3352799816487}};
  const std::string root = (dir_ / "demo").string();
  const fs::path outDir = dir_ / "maplayer";
  const std::string out = (dir_ / "maplayer.log").string();
  const pid_t pid = Spawn({STAVIX_DEV_EXE, root, "maplayer", outDir.string()}, out);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(WaitExit(pid, std::chrono::seconds(60)), 0) << ReadFile(out);

  std::unique_ptr<stavix::gk::GkLayer> shp =
      stavix::gk::GkOpenFileLayer(stavix::FromUtf8((outDir / "boreholes.shp").string()), u"boreholes");
  ASSERT_TRUE(shp && shp->IsVector());
  const auto& vector = static_cast<const stavix::gk::GkVectorLayer&>(*shp);
  ASSERT_EQ(vector.ShapeCount(), 3u);
  EXPECT_EQ(vector.CS().EPSG(), 4326);
  for (const Expected& e : expected) {
    SCOPED_TRACE(std::string("shape file ") + e.Name);
    const stavix::gk::GkShape* found = nullptr;
    for (const auto& shape : vector.Shapes())
      if (stavix::ToUtf8(shape->GetField(u"SHORTNAME").AsString()) == e.Name) found = shape.get();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Kind(), stavix::gk::GkShapeKind::Point);
    ASSERT_EQ(found->PointCount(), 1u);
    EXPECT_NEAR(found->Parts()[0][0].X, e.Lon, 1e-6);
    EXPECT_NEAR(found->Parts()[0][0].Y, e.Lat, 1e-6);
  }

  const nlohmann::json geojson = nlohmann::json::parse(ReadFile((outDir / "boreholes.geojson").string()));
  ASSERT_EQ(geojson.at("type"), "FeatureCollection");
  const nlohmann::json& features = geojson.at("features");
  ASSERT_EQ(features.size(), 3u);
  for (const Expected& e : expected) {
    SCOPED_TRACE(std::string("GeoJSON ") + e.Name);
    const nlohmann::json* found = nullptr;
    for (const nlohmann::json& f : features)
      if (f.at("properties").value("SHORTNAME", "") == e.Name) found = &f;
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->at("geometry").at("type"), "Point");
    EXPECT_NEAR(found->at("geometry").at("coordinates").at(0).get<double>(), e.Lon, 1e-6);
    EXPECT_NEAR(found->at("geometry").at("coordinates").at(1).get<double>(), e.Lat, 1e-6);
  }
}

// The symbol program writes the CGM files of the demo's standard symbol
// library; a folder without the library or wrong arguments are refused.
TEST_F(ServiceProgram, TheSymbolProgramWritesTheCgmFilesOfTheDemoLibrary) {
  const fs::path syslib = dir_ / "demo" / "SYSLIB";
  const fs::path out = dir_ / "cgm" / "symbols";
  const std::string log = (dir_ / "symcgm.log").string();
  pid_t pid = Spawn({STAVIX_SYMCGM_EXE, syslib.string(), out.string()}, log);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitExit(pid, std::chrono::seconds(30)), 0) << ReadFile(log);
  EXPECT_EQ(ReadFile(log), "3\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"STAVDEF_00001.cgm", "STAVDEF_00002.cgm", "STAVDEF_00129.cgm"}));
  const std::string arrow = ReadFile((out / "STAVDEF_00129.cgm").string());
  EXPECT_EQ(arrow.rfind("BEGMF;\r\nBEGPIC \"North arrow\";\r\n", 0), 0u) << arrow;
  EXPECT_NE(arrow.find("ENDPIC;\r\nENDMF;\r\n"), std::string::npos) << arrow;

  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string output;  // the start of what it writes
  } cases[] = {
      {{(dir_ / "demo").string(), out.string()}, 1, "stavix-symcgm: "},
      {{syslib.string()}, 2, "usage: stavix-symcgm SYSLIB OUTDIR\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string caseLog = (dir_ / ("symcgm" + std::to_string(n++) + ".log")).string();
    std::vector<std::string> args{STAVIX_SYMCGM_EXE};
    args.insert(args.end(), c.args.begin(), c.args.end());
    pid = Spawn(args, caseLog);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid, std::chrono::seconds(30)), c.exitCode) << ReadFile(caseLog);
    EXPECT_EQ(ReadFile(caseLog).substr(0, c.output.size()), c.output) << ReadFile(caseLog);
  }
}

// A portal page as the browser reads it: the path of its page image and, for
// each area of its link map, the rectangle in image pixels and the path the
// link opens (from the service's action on, the markup's "&amp;" undone).
struct TE2EPortalLink {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  std::string Target;
};
struct TE2EPortalPage {
  std::string Image;
  std::vector<TE2EPortalLink> Links;
};

std::string E2EServicePath(std::string url) {
  for (size_t amp; (amp = url.find("&amp;")) != std::string::npos;) url.replace(amp, 5, "&");
  const size_t scheme = url.find("://");
  const size_t path = scheme == std::string::npos ? 0 : url.find('/', scheme + 3);
  return path == std::string::npos ? std::string() : url.substr(path);
}

TE2EPortalPage E2EPortalPage(const std::string& html) {
  TE2EPortalPage page;
  const std::string image = "<IMG SRC=\"";
  if (const size_t at = html.find(image); at != std::string::npos)
    page.Image = E2EServicePath(html.substr(at + image.size(), html.find('"', at + image.size()) - at - image.size()));
  const std::string area = "<AREA SHAPE=RECT COORDS=\"";
  for (size_t at = html.find(area); at != std::string::npos; at = html.find(area, at + 1)) {
    TE2EPortalLink link;
    char comma = 0;
    std::istringstream(html.substr(at + area.size())) >> link.Left >> comma >> link.Top >> comma >> link.Right >>
        comma >> link.Bottom;
    const std::string href = "HREF=\"";
    const size_t h = html.find(href, at);
    if (h == std::string::npos) break;
    link.Target = E2EServicePath(html.substr(h + href.size(), html.find('"', h + href.size()) - h - href.size()));
    page.Links.push_back(link);
  }
  return page;
}

// The way back of a demo portal page: the text block "Back to the start
// page" over the page image and its rectangle in pixels (empty, at -1, on a
// page without one), and whether an area of the link map lies on the text.
struct TE2EBackLink {
  std::string Block;
  int Left = -1, Top = -1, Width = 0, Height = 0;
  bool Covers(const TE2EPortalLink& link) const {
    return !Block.empty() && link.Left <= Left + 1 && link.Top <= Top + 1 && link.Right >= Left + Width / 2 &&
           link.Bottom >= Top + Height / 2;
  }
};

TE2EBackLink E2EBackLink(const std::string& html) {
  TE2EBackLink back;
  const size_t text = html.find(stavix::ToUtf8(stavix::kDemoStartPageLinkText));
  const size_t start = text == std::string::npos ? text : html.rfind("<div ", text);
  const size_t end = text == std::string::npos ? text : html.find("</div>", text);
  if (start == std::string::npos || end == std::string::npos) return back;
  back.Block = html.substr(start, end + 6 - start);
  const auto pixels = [&back](const char* key) {
    const size_t at = back.Block.find(key);
    return at == std::string::npos ? -1 : std::atoi(back.Block.c_str() + at + std::strlen(key));
  };
  back.Left = pixels("left:");
  back.Top = pixels("top:");
  back.Width = pixels("width:");
  back.Height = pixels("height:");
  return back;
}

// The start page of the demo site, the first page a newcomer opens from /Info:
// its image shows the title and one link text each for the portal page and the
// log of every demo borehole, and the pH profile, report, water charts and
// pH time line of the borehole with samples, the site plan and the web map,
// drawn where the link map's areas lie; each link opens the page of its own
// borehole.
TEST_F(ServiceProgram, TheStartPageLinksToThePortalPageAndTheLogOfEachBorehole) {
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const THttpAnswer start = HttpGet(httpPort_, "/getportalpage?WEBSITE=Demo");
  ASSERT_EQ(start.Status, 200) << start.Head;
  const TE2EPortalPage page = E2EPortalPage(start.Body);
  ASSERT_FALSE(page.Image.empty()) << start.Body;
  const THttpAnswer png = HttpGet(httpPort_, page.Image);
  ASSERT_EQ(png.Status, 200) << png.Head;
  const TE2EImage image = E2EPng(png.Body);
  ASSERT_GT(image.Width, 0u) << png.Body.size();
  // link texts are blue, the title black
  const auto blue = [&image](uint32_t x, uint32_t y) {
    const uint8_t* p = &image.Pixels[(size_t(y) * image.Width + x) * 3];
    return p[2] > 128 && p[0] < 96 && p[1] < 96;
  };
  int black = 0;
  for (uint32_t y = 0; y < image.Height / 10; ++y)
    for (uint32_t x = 0; x < image.Width; ++x) black += image.Dark(x, y) < 96 && !blue(x, y);
  EXPECT_GT(black, 200) << "the title";

  ASSERT_EQ(page.Links.size(), 12u) << start.Body;
  int probes = 0, webMaps = 0;
  std::vector<std::string> methods, logs;
  for (const TE2EPortalLink& link : page.Links) {
    SCOPED_TRACE(link.Target);
    ASSERT_TRUE(link.Left >= 0 && link.Top >= 0 && link.Right <= int(image.Width) && link.Bottom <= int(image.Height));
    int linkPixels = 0;
    for (int y = link.Top; y < link.Bottom; ++y)
      for (int x = link.Left; x < link.Right; ++x) linkPixels += blue(uint32_t(x), uint32_t(y));
    EXPECT_GT(linkPixels, 40);
    const THttpAnswer opened = HttpGet(httpPort_, link.Target);
    ASSERT_EQ(opened.Status, 200) << opened.Head << opened.Body.substr(0, 2000);
    EXPECT_EQ(opened.Body.find("Error page"), std::string::npos) << opened.Body.substr(0, 2000);
    // the web map is a page of its own: the map and its script
    if (link.Target == "/GetMap?WEBSITE=Demo&MapName=Site%20map") {
      ++webMaps;
      EXPECT_NE(opened.Body.find("<div id=\"map\""), std::string::npos) << opened.Body.substr(0, 2000);
      EXPECT_NE(opened.Body.find("/getportalfile?WEBSITE=Demo&amp;FILE=STAVIX_"), std::string::npos)
          << opened.Body.substr(0, 2000);
      continue;
    }
    const TE2EPortalPage target = E2EPortalPage(opened.Body);
    const THttpAnswer targetPng = HttpGet(httpPort_, target.Image);
    ASSERT_EQ(targetPng.Status, 200) << targetPng.Head;
    {
      // The page leads back to the start page: a blue, underlined text over
      // the page (a block tidy accepts) on an area of the link map that
      // opens the start page again.
      SCOPED_TRACE("the way back");
      const TE2EBackLink back = E2EBackLink(opened.Body);
      ASSERT_FALSE(back.Block.empty()) << opened.Body.substr(0, 3000);
      EXPECT_NE(back.Block.find("color:#0000C0;"), std::string::npos) << back.Block;
      EXPECT_NE(back.Block.find("<u>"), std::string::npos) << back.Block;
      const TToolCheck tidy = CheckBody(dir_ / "back.html",
                                        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                                        "\"http://www.w3.org/TR/html4/loose.dtd\">\n<html><head><title>Back</title>"
                                        "</head><body>\n" +
                                            back.Block + "\n</body></html>\n",
                                        {"/usr/bin/tidy", "-q", "-e"});
      EXPECT_EQ(tidy.Exit, 0) << tidy.Output << back.Block;
      ASSERT_TRUE(back.Left >= 0 && back.Top >= 0 && back.Width > 0 && back.Height > 0) << back.Block;
      int startPages = 0;
      for (const TE2EPortalLink& link : target.Links) {
        if (!back.Covers(link)) continue;
        const THttpAnswer again = HttpGet(httpPort_, link.Target);
        EXPECT_EQ(again.Status, 200) << again.Head;
        startPages += E2EPortalPage(again.Body).Links.size() == page.Links.size();
      }
      EXPECT_EQ(startPages, 1) << opened.Body.substr(0, 3000);
    }
    // the portal page of a borehole shows its head data; its log, the layers
    const size_t probe = opened.Body.find("Probe: ");
    const size_t method = probe == std::string::npos ? probe : opened.Body.find(" (", probe);
    if (method != std::string::npos) {
      ++probes;
      methods.push_back(opened.Body.substr(method + 2, 2));
    } else {
      logs.push_back(targetPng.Body);
      const TE2EImage log = E2EPng(targetPng.Body);
      int dark = 0;
      for (uint32_t y = 0; y < log.Height; ++y)
        for (uint32_t x = 0; x < log.Width; ++x) dark += log.Dark(x, y) < 96;
      EXPECT_GT(dark, 500) << "the log column";
    }
  }
  EXPECT_EQ(probes, 3);
  EXPECT_EQ(webMaps, 1);
  std::sort(methods.begin(), methods.end());
  EXPECT_EQ(methods, (std::vector<std::string>{"PD", "RC", "RC"}));
  ASSERT_EQ(logs.size(), 8u);  // three logs, the profile, the report, the charts, the time line and the site plan
  for (size_t i = 0; i < logs.size(); ++i)
    for (size_t k = i + 1; k < logs.size(); ++k) EXPECT_NE(logs[i], logs[k]) << i << " " << k;
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

TEST_F(ServiceProgram, BadArgumentsAreRefused) {
  const std::string root = (dir_ / "demo").string();
  const std::vector<std::vector<std::string>> cases = {
      {STAVIX_SERVICE_EXE},
      {STAVIX_SERVICE_EXE, "--root", (dir_ / "nowhere").string()},
      {STAVIX_SERVICE_EXE, "--root", root, "--port", "0"},
      {STAVIX_SERVICE_EXE, "--root", root, "--admin-port", "70000"},
      {STAVIX_SERVICE_EXE, "--root", root, "--port", "80x"},
      {STAVIX_SERVICE_EXE, "--root", root, "--unknown"},
      {STAVIX_SERVICE_EXE, "--root", root, "--listen", "not-an-address"},
  };
  for (const auto& args : cases) {
    pid_t pid = Spawn(args, log_);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid, std::chrono::seconds(10)), 2) << args.back();
  }
}

}  // namespace

TEST_F(ServiceProgram, ADamagedUsersFileEndsTheStartAMissingOneStartsWithoutUsers) {
  // The configuration files of the start: the users (cut short) and the
  // grain-size configuration (no object stream); the log says that the
  // file exists but is damaged, with the reader's reason.
  const fs::path config = dir_ / "demo" / "CONFIG";
  const fs::path users = config / "StavixUsers.set";
  ASSERT_TRUE(fs::exists(users));
  const std::string original = ReadFile(users.string());
  const struct {
    fs::path File;
    std::string Bytes, Reason;
  } cases[] = {
      {users, original.substr(0, original.size() - 7), "The file has an internal error (bad block)."},
      {config / "GrainConf.sxk", "damaged", "The file has an internal error (bad block)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File.filename().string());
    const std::string kept = fs::exists(c.File) ? ReadFile(c.File.string()) : std::string();
    std::ofstream(c.File, std::ios::binary | std::ios::trunc) << c.Bytes;
    log_ = (dir_ / ("damaged-" + c.File.filename().string() + ".log")).string();
    Start();
    ExpectFailedStart(pid_, log_, httpPort_, adminPort_,
                      {c.Reason, "The file " + c.File.string() + " exists but is damaged: it cannot be read."});
    if (kept.empty())
      fs::remove(c.File);
    else
      std::ofstream(c.File, std::ios::binary | std::ios::trunc) << kept;
  }

  fs::remove(users);
  log_ = (dir_ / "missing-users.log").string();
  Start();
  EXPECT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  EXPECT_EQ(Stop(), 0);
}

namespace {

// Points converted by PROJ's cs2cs, the outside reference: each input line
// in the axis order of the source system, each output in that of the target
// (EPSG:4326 latitude first, EPSG:31467 northing first, EPSG:25832 easting
// first). Empty when cs2cs fails.
std::vector<std::pair<double, double>> E2ECs2cs(const fs::path& dir, const std::string& from, const std::string& to,
                                                const std::vector<std::pair<double, double>>& points) {
  const std::string in = (dir / "cs2cs.in").string(), out = (dir / "cs2cs.out").string();
  {
    std::ofstream f(in);
    f.precision(12);
    for (const auto& [a, b] : points) f << a << ' ' << b << '\n';
  }
  if (std::system(("cs2cs -f %.9f " + from + " " + to + " < '" + in + "' > '" + out + "'").c_str()) != 0) return {};
  std::vector<std::pair<double, double>> result;
  std::ifstream f(out);
  double a = 0, b = 0, c = 0;
  while (f >> a >> b >> c) result.emplace_back(a, b);
  return result.size() == points.size() ? result : std::vector<std::pair<double, double>>{};
}

// The location entries of a map page: name, latitude, longitude, id.
struct TE2EMapEntry {
  std::string Name, Id;
  double Lat = 0, Lon = 0;
};
std::vector<TE2EMapEntry> E2EMapEntries(const std::string& page) {
  std::vector<TE2EMapEntry> entries;
  for (size_t at = page.find("\n['"); at != std::string::npos; at = page.find("\n['", at + 1)) {
    const size_t end = page.find(']', at);
    std::string line = page.substr(at + 2, end - at - 2);
    std::replace(line.begin(), line.end(), ',', ' ');
    std::replace(line.begin(), line.end(), '\'', ' ');
    TE2EMapEntry e;
    std::istringstream(line) >> e.Name >> e.Lat >> e.Lon >> e.Id;
    entries.push_back(e);
  }
  return entries;
}

}  // namespace

// The demo map page places each borehole by WGS 84 latitude and longitude,
// converted from the system of its register entry (EPSG 31467), never by its
// grid metres.
TEST_F(ServiceProgram, TheDevToolPrintsTheMapPageOfTheDemoQuery) {
  const std::string root = (dir_ / "demo").string();
  const std::string out = (dir_ / "mappage.html").string();
  const pid_t pid = Spawn({STAVIX_DEV_EXE, root, "mappage"}, out);
  ASSERT_EQ(WaitExit(pid, std::chrono::seconds(60)), 0) << ReadFile(out);
  const std::string page = ReadFile(out);
  // One location entry per demo borehole, the last without a comma.
  const std::vector<TE2EMapEntry> entries = E2EMapEntries(page);
  ASSERT_EQ(entries.size(), 3u) << page;
  EXPECT_NE(page.find("'DEMO010003BOH000']\r\n];"), std::string::npos) << page;
  EXPECT_EQ(std::system(("xmllint --html --noout '" + out + "'").c_str()), 0) << page;
  std::vector<std::pair<double, double>> grid;
  for (const stavix::TDemoBoreholePosition& p : stavix::kDemoBoreholePositions) grid.emplace_back(p.Y, p.X);
  const auto expected = E2ECs2cs(dir_, "EPSG:31467", "EPSG:4326", grid);
  ASSERT_EQ(expected.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(entries[i].Name);
    EXPECT_EQ(entries[i].Name, "B" + std::to_string(i + 1));
    EXPECT_EQ(entries[i].Id, "DEMO01000" + std::to_string(i + 1) + "BOH000");
    EXPECT_NEAR(entries[i].Lat, expected[i].first, 1e-6) << page;
    EXPECT_NEAR(entries[i].Lon, expected[i].second, 1e-6) << page;
  }
}

// The demo log writes the depth of every layer boundary left of its column
// (two decimals, the display format of the layer depths) and each layer's
// soil and colour in words right of it, level with the layer's top: the
// PDF's words with their positions, and the PNG's text pixels on both sides.
TEST_F(ServiceProgram, TheDemoLogWritesDepthAndLayerTextsBesideTheColumn) {
  using stavix::kDemoLogRectangle;
  const std::string root = (dir_ / "demo").string();
  const std::vector<TE2ELayer> layers = DevToolLayers(root, 1, (dir_ / "textlayers.txt").string());
  ASSERT_EQ(layers.size(), 4u);
  // the soil words as the developer tool translates the codes: "2: U -> Silt; gr -> grey"
  const std::string translated = (dir_ / "translate.txt").string();
  ASSERT_EQ(WaitExit(Spawn({STAVIX_DEV_EXE, root, "translate"}, translated), std::chrono::seconds(60)), 0);
  std::vector<std::string> soils;
  {
    std::ifstream in(translated);
    for (std::string line; std::getline(in, line);) {
      const size_t arrow = line.find("-> ");
      if (arrow != std::string::npos) soils.push_back(line.substr(arrow + 3, line.find(';', arrow) - arrow - 3));
    }
  }
  ASSERT_EQ(soils, (std::vector<std::string>{"Silt", "Clay", "Sand", "Gravel"}));
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);

  const THttpAnswer png = HttpGet(httpPort_, "/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=1");
  ASSERT_EQ(png.Status, 200) << png.Head;
  const TE2EImage image = E2EPng(png.Body);
  ASSERT_GT(image.Height, 0u);
  std::pair<int, int> column;
  ExpectLogBands(image, layers, &column);

  std::unique_ptr<poppler::document> doc;
  std::unique_ptr<poppler::page> page;
  ASSERT_NO_FATAL_FAILURE(GetPdfPage("/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=1&ImageType=PDF", doc, page));
  const double ptPerUnit = page->page_rect().height() / 2970;
  const double columnLeft = column.first * page->page_rect().width() / image.Width;
  const double columnRight = (column.second + 1) * page->page_rect().width() / image.Width;
  const auto depthY = [&](double depth) {
    return (kDemoLogRectangle.YPos + depth * 10000.0 / stavix::kDemoLogScale) * ptPerUnit;
  };
  const std::vector<poppler::text_box> boxes = page->text_list();
  std::string words;
  for (const poppler::text_box& box : boxes) words += box.text().to_latin1() + " ";
  // the boxes of a word (a trailing comma dropped) inside a box of the page
  const auto find = [&](const std::string& word, double left, double right) {
    std::vector<const poppler::text_box*> found;
    for (const poppler::text_box& box : boxes) {
      std::string text = box.text().to_latin1();
      if (!text.empty() && text.back() == ',') text.pop_back();
      if (text == word && box.bbox().left() > left && box.bbox().right() < right &&
          box.bbox().top() < stavix::kDemoLogLegendRectangle.YPos * ptPerUnit)  // beside the log, not in its legend
        found.push_back(&box);
    }
    return found;
  };
  // the depth of each boundary, right-aligned before the column, its top at the boundary
  for (const TE2ELayer& l : layers) {
    char depth[16];
    std::snprintf(depth, sizeof depth, "%.2f", l.Bottom);
    SCOPED_TRACE(depth);
    const auto found = find(depth, kDemoLogRectangle.XPos * ptPerUnit, columnLeft);
    ASSERT_EQ(found.size(), 1u) << words;
    EXPECT_NEAR(found[0]->bbox().top(), depthY(l.Bottom), 3);
  }
  // each layer's soil in words after the column, level with the layer's top
  for (size_t i = 0; i < soils.size(); ++i) {
    SCOPED_TRACE(soils[i]);
    const auto found = find(soils[i], columnRight, 1250 * ptPerUnit);
    ASSERT_EQ(found.size(), 1u) << words;
    EXPECT_NEAR(found[0]->bbox().top(), depthY(layers[i].Top), 3);
  }

  // text pixels on both sides of the column over the log's depth range
  const auto px = [&image](double units) { return int(units * image.Height / 2970); };
  const int top = px(depthY(0) / ptPerUnit), bottom = px(depthY(layers.back().Bottom) / ptPerUnit) + 15;
  const auto darkIn = [&](int x0, int x1) {
    int dark = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = x0; x <= x1; ++x) dark += image.Dark(uint32_t(x), uint32_t(y)) < 128;
    return dark;
  };
  EXPECT_GT(darkIn(px(kDemoLogRectangle.XPos), column.first - 8), 100);
  EXPECT_GT(darkIn(column.second + 8, px(1250)), 200);
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The groundwater column of the demo log: the developer tool lists the water
// levels of borehole 1 (its head data: two levels); the PDF of the log holds
// each depth with two decimals inside the column's x range, at the height of
// its level (the depth's text sits on its level or, pushed apart from the
// level above, at most a text height below).
TEST_F(ServiceProgram, TheDemoLogMarksTheWaterLevelsInItsGroundwaterColumn) {
  using stavix::kDemoGWaterRectangle;
  using stavix::kDemoLogRectangle;
  const std::string root = (dir_ / "demo").string();
  const std::string wellsOut = (dir_ / "gwater-wells.txt").string();
  const pid_t pid = Spawn({STAVIX_DEV_EXE, root, "wells", "1"}, wellsOut);
  ASSERT_EQ(WaitExit(pid, std::chrono::seconds(60)), 0) << ReadFile(wellsOut);
  std::vector<std::string> depths, levels;
  {
    std::istringstream in(ReadFile(wellsOut));
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("groundwater ", 0) == 0) {
        depths.push_back(line.substr(12, line.find(' ', 12) - 12));
        levels.push_back(line);
      }
  }
  ASSERT_EQ(depths.size(), 2u) << ReadFile(wellsOut);
  // struck at 3.20 m, risen to 2.75 m at the end of drilling: a pair the
  // column draws as the rise
  EXPECT_EQ(levels, (std::vector<std::string>{"groundwater 2.75 kind 3", "groundwater 3.20 kind 1"}));

  std::unique_ptr<poppler::document> doc;
  std::unique_ptr<poppler::page> page;
  ASSERT_NO_FATAL_FAILURE(StartAndGetPdfPage("/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=1&ImageType=PDF", doc, page));
  // page units (0.1 mm) to PDF points
  const auto pt = [](double units) { return units / 10.0 * 72.0 / 25.4; };
  const double left = pt(kDemoGWaterRectangle.XPos), right = pt(kDemoGWaterRectangle.XPos + kDemoGWaterRectangle.XWide);
  const std::vector<poppler::text_box> boxes = page->text_list();
  std::string words;
  for (const poppler::text_box& box : boxes) words += box.text().to_latin1() + " ";
  for (const std::string& depth : depths) {
    SCOPED_TRACE(depth);
    ASSERT_NE(depth.find('.'), std::string::npos);
    EXPECT_EQ(depth.size() - depth.find('.') - 1, 2u) << "two decimals";
    const double levelY = pt(kDemoLogRectangle.YPos + std::stod(depth) * 10000.0 / stavix::kDemoLogScale);
    int found = 0;
    for (const poppler::text_box& box : boxes) {
      if (box.text().to_latin1() != depth) continue;
      const poppler::rectf b = box.bbox();
      if (b.left() < left || b.right() > right) continue;
      EXPECT_GT(b.bottom(), levelY - pt(10)) << "not above its level";
      EXPECT_LT(b.bottom(), levelY + pt(60)) << "at most a text height below its level";
      ++found;
    }
    EXPECT_EQ(found, 1) << words;
  }
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The depth scale of the demo log: left of the log column, the labels "0.0"
// to "8.0" (one decimal) of borehole 1's depths, each standing on its tick one
// metre below the last, the first written below the top tick; the PNG shows
// the scale's axis along the log.
TEST_F(ServiceProgram, TheDemoLogHasADepthScaleLeftOfTheColumn) {
  using stavix::kDemoDepthScaleRectangle;
  using stavix::kDemoLogRectangle;
  const std::string layoutFile = (dir_ / "demo" / "web" / "Log.slo").string();
  const std::string stored = ReadFile(layoutFile);
  ASSERT_FALSE(stored.empty());
  std::unique_ptr<poppler::document> doc;
  std::unique_ptr<poppler::page> page;
  ASSERT_NO_FATAL_FAILURE(StartAndGetPdfPage("/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=1&ImageType=PDF", doc, page));
  // layout units are 0.1 mm; the log's top is the top of the first layer (0 m)
  const double pt = 72.0 / 254.0;
  const double perMetre = 10000.0 / stavix::kDemoLogScale;
  const double columnLeft = kDemoLogRectangle.XPos * pt;
  const std::vector<poppler::text_box> boxes = page->text_list();
  std::string words;
  for (const poppler::text_box& box : boxes) words += box.text().to_latin1() + " ";
  for (int m = 0; m <= 8; ++m) {
    const std::string label = std::to_string(m) + ".0";
    SCOPED_TRACE(label);
    const poppler::text_box* found = nullptr;
    for (const poppler::text_box& box : boxes)
      if (box.text().to_latin1() == label && box.bbox().right() < columnLeft) found = &box;
    ASSERT_NE(found, nullptr) << words;
    const poppler::rectf r = found->bbox();
    EXPECT_GE(r.left(), kDemoDepthScaleRectangle.XPos * pt - 1);
    const double tick = (kDemoLogRectangle.YPos + m * perMetre) * pt;
    if (m == 0) {
      EXPECT_NEAR(r.top(), tick, 2.0) << "below the top tick";
    } else {
      EXPECT_NEAR(r.bottom(), tick, 2.0) << "on its tick";
    }
  }

  // the axis: a dark pixel column at the scale's left edge along the log
  const THttpAnswer png = HttpGet(httpPort_, "/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=1");
  ASSERT_EQ(png.Status, 200) << png.Head;
  const TE2EImage image = E2EPng(png.Body);
  const auto px = [&image](double units) { return int(units * image.Height / 2970); };
  const int top = px(kDemoLogRectangle.YPos + 0.2 * perMetre), bottom = px(kDemoLogRectangle.YPos + 7.8 * perMetre);
  int best = 0;
  for (int x = px(kDemoDepthScaleRectangle.XPos) - 2; x <= px(kDemoDepthScaleRectangle.XPos) + 2; ++x) {
    int dark = 0;
    for (int y = top; y <= bottom; ++y) dark += image.Dark(uint32_t(x), uint32_t(y)) < 160;
    best = std::max(best, dark);
  }
  EXPECT_GE(best, (bottom - top + 1) * 9 / 10);

  // The width and tick lengths the scale works out belong to each request's
  // copy of the layout: a second request draws the same words, and the
  // layout file is as the generator wrote it.
  const THttpAnswer again = HttpGet(httpPort_, "/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=1&ImageType=PDF");
  ASSERT_EQ(again.Status, 200) << again.Head;
  std::unique_ptr<poppler::document> doc2(
      poppler::document::load_from_raw_data(again.Body.data(), int(again.Body.size())));
  ASSERT_TRUE(doc2);
  std::unique_ptr<poppler::page> page2(doc2->create_page(0));
  const std::vector<poppler::text_box> boxes2 = page2->text_list();
  ASSERT_EQ(boxes2.size(), boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes2[i].text().to_latin1(), boxes[i].text().to_latin1());
    EXPECT_NEAR(boxes2[i].bbox().left(), boxes[i].bbox().left(), 0.01);
    EXPECT_NEAR(boxes2[i].bbox().top(), boxes[i].bbox().top(), 0.01);
  }
  EXPECT_EQ(ReadFile(layoutFile), stored);
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The samples column of the demo log: the PDF of borehole 1 writes the
// names of its five water samples (their depth ranges) right of the log,
// each within the depth range it names, in depth order.
TEST_F(ServiceProgram, TheDemoLogWritesTheSampleNamesBesideTheLogAtTheirDepths) {
  std::unique_ptr<poppler::document> doc;
  std::unique_ptr<poppler::page> page;
  ASSERT_NO_FATAL_FAILURE(StartAndGetPdfPage("/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=1&ImageType=PDF", doc, page));
  const std::vector<poppler::text_box> boxes = page->text_list();
  // layout units (0.1 mm) to PDF points; depth 0 at the top of the log column
  const auto pt = [](double units) { return units * 72.0 / 254.0; };
  const double origin = stavix::kDemoLogRectangle.YPos;
  const auto depthY = [&](double depth) { return pt(origin + depth * 10000.0 / stavix::kDemoLogScale); };
  struct TName {
    const char* text;
    double top, bottom;
  };
  const TName names[] = {{"3.20-4.00", 3.2, 4}, {"4.00-5.00", 4, 5}, {"5.00-6.00", 5, 6},
                         {"6.00-7.00", 6, 7}, {"7.00-8.00", 7, 8}};
  std::string all;
  for (const poppler::text_box& box : boxes) all += box.text().to_latin1() + " ";
  double lastY = -1;
  for (const TName& n : names) {
    SCOPED_TRACE(n.text);
    const poppler::text_box* found = nullptr;
    int count = 0;
    for (const poppler::text_box& box : boxes)
      if (box.text().to_latin1() == n.text) {
        found = &box;
        ++count;
      }
    ASSERT_EQ(count, 1) << all;
    const poppler::rectf r = found->bbox();
    // right of the log, inside the samples column
    EXPECT_GT(r.left(), pt(stavix::kDemoLogRectangle.XPos + stavix::kDemoLogRectangle.XWide));
    EXPECT_GE(r.left(), pt(stavix::kDemoSamplesRectangle.XPos));
    EXPECT_LE(r.right(), pt(stavix::kDemoSamplesRectangle.XPos + stavix::kDemoSamplesRectangle.XWide));
    // the name stands within its sample's depth range, at its bottom
    const double middle = (r.top() + r.bottom()) / 2;
    EXPECT_GT(middle, depthY(n.top)) << middle;
    EXPECT_LT(middle, depthY(n.bottom)) << middle;
    EXPECT_LT(depthY(n.bottom) - r.bottom(), pt(60)) << r.bottom();
    EXPECT_GT(middle, lastY);
    lastY = middle;
  }
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The layout "Well" draws the construction of borehole 1's well: its plain
// pipe (0-5 m) and filter pipe (5-7 m) with their walls in the wall colour,
// grey 200/200/200 (0xC8C8C8). The PNG is decoded with libpng: the grey
// pixels form two walls left and right of the pipe from the top of the
// column (depth 0) down to 7 m; borehole 2 has no well and no grey.
TEST_F(ServiceProgram, TheDemoWellDrawsTheCasingWallsInGrey) {
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  std::string first;
  const auto greyOf = [&](int location) {
    const THttpAnswer png = HttpGet(httpPort_, "/GetImage?LAYOUT=Well&PRJID=DEMO01&LOCID=" + std::to_string(location));
    EXPECT_EQ(png.Status, 200) << png.Head << png.Body.substr(0, 2000);
    if (location == 1) first = png.Body;
    return E2EPng(png.Body);
  };
  const TE2EImage image = greyOf(1);
  // The calculation places the column in the request's copy of the layout:
  // a second request draws the same page.
  const std::string firstPng = first;
  (void)greyOf(1);
  EXPECT_EQ(first, firstPng);
  ASSERT_EQ((std::pair<uint32_t, uint32_t>(image.Width, image.Height)), (std::pair<uint32_t, uint32_t>(707, 1000)));
  // The grey runs of a row at least 3 pixels long (the edges of smoothed
  // text give single grey pixels, a wall a run).
  const auto wallRuns = [](const TE2EImage& im, uint32_t y) {
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    uint32_t start = 0;
    bool in = false;
    for (uint32_t x = 0; x <= im.Width; ++x) {
      const uint8_t* p = x < im.Width ? &im.Pixels[(size_t(y) * im.Width + x) * 3] : nullptr;
      const bool grey = p && p[0] == 200 && p[1] == 200 && p[2] == 200;
      if (grey && !in) start = x;
      if (!grey && in && x - start >= 3) runs.emplace_back(start, x - 1);
      in = grey;
    }
    return runs;
  };
  uint32_t top = image.Height, bottom = 0;
  for (uint32_t y = 0; y < image.Height; ++y)
    if (!wallRuns(image, y).empty()) {
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  ASSERT_LT(top, bottom);
  // Page units to pixels: 707 pixels for 2100 units; depth 0 at the column's
  // top, 100 units a metre at 1:100.
  const double px = 707.0 / 2100.0;
  const double y0 = stavix::kDemoWellRectangle.YPos * px;
  EXPECT_NEAR(top, y0, 3);
  EXPECT_NEAR(bottom, y0 + 700 * px, 3);
  // At 4.6 m two grey runs: the left and the right wall of the plain pipe,
  // each 8 mm at twice the size (16 units, about 5 pixels).
  const std::vector<std::pair<uint32_t, uint32_t>> runs = wallRuns(image, uint32_t(y0 + 460 * px));
  ASSERT_EQ(runs.size(), 2u);
  for (const auto& [from, to] : runs) EXPECT_NEAR(double(to - from + 1), 16 * px, 2.5);
  // 200 units of pipe (100 mm at twice the size) from the left wall's left edge to the right wall's right edge
  EXPECT_NEAR(double(runs[1].second + 1 - runs[0].first), 200 * px, 3);

  const TE2EImage none = greyOf(2);
  ASSERT_EQ(none.Width, 707u);
  size_t walls2 = 0;
  for (uint32_t y = 0; y < none.Height; ++y) walls2 += wallRuns(none, y).size();
  EXPECT_EQ(walls2, 0u);
}

// The well design as an engineer reads it: the water level in the well is
// the one the water rose to (2.75 m, as the log and the DIN 4022 sheet say),
// not where it was struck (3.20 m), and its depth mark stands at that depth;
// the texts beside the well are all English, the backfill's too. The PDF is
// read with poppler: the depth marks are the words left of the well, the
// labels the lines right of it, both below the title.
TEST_F(ServiceProgram, TheDemoWellShowsTheRisenWaterLevelAndEnglishLabels) {
  using stavix::kDemoWellRectangle;
  std::unique_ptr<poppler::document> doc;
  std::unique_ptr<poppler::page> page;
  ASSERT_NO_FATAL_FAILURE(StartAndGetPdfPage("/GetImage?LAYOUT=Well&PRJID=DEMO01&LOCID=1&ImageType=PDF", doc, page));
  // page units (0.1 mm) to PDF points; the well is drawn at 1:100 from the top of its rectangle
  const auto pt = [](double units) { return units / 10.0 * 72.0 / 25.4; };
  const double left = pt(kDemoWellRectangle.XPos), below = pt(kDemoWellRectangle.YPos - 40);
  std::vector<std::string> marks;
  std::vector<std::pair<double, std::string>> lines;  // the labels: the top of their line and its words
  double waterMark = -1;
  for (const poppler::text_box& box : page->text_list()) {
    const poppler::rectf b = box.bbox();
    if (b.top() < below) continue;
    const std::string word = box.text().to_latin1();
    if (b.right() <= left) {
      marks.push_back(word);
      if (word == "2.75") waterMark = b.bottom();
      continue;
    }
    auto line = std::find_if(lines.begin(), lines.end(),
                             [&b](const auto& l) { return std::fabs(l.first - b.top()) < 2; });
    if (line == lines.end())
      lines.emplace_back(b.top(), word);
    else
      line->second += " " + word;
  }
  EXPECT_EQ(marks, (std::vector<std::string>{"0.00", "1.00", "2.75", "5.00", "7.00", "7.30", "8.00"}));
  const double level = pt(kDemoWellRectangle.YPos + 275);
  EXPECT_NEAR(waterMark, level, pt(40)) << "the mark of 2.75 m at its depth";
  std::vector<std::string> labels;
  std::sort(lines.begin(), lines.end());
  for (const auto& line : lines) labels.push_back(line.second);
  EXPECT_EQ(labels, (std::vector<std::string>{"Protective pipe", "Plain pipe", "Water level", "Borehole diameter 300 mm",
                                              "Gravel pack", "Filter pipe", "Sump cap"}));
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The quick view of the demo log: the variable text below the log names the
// driller of the requested borehole and the printed page; a request's
// vertical scale (class 447) draws the log at 1:5 on more pages than the
// stored 1:100, and a scale that is no integer is a bad request.
TEST_F(ServiceProgram, TheLogNamesItsDrillerAndTakesTheRequestsVerticalScale) {
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  // the text of every page of the PDF, one line of text per page
  const auto pdfPages = [&](const std::string& query) {
    const THttpAnswer pdf = HttpGet(httpPort_, "/GetImage?LAYOUT=Log&PRJID=DEMO01&ImageType=PDF&" + query);
    EXPECT_EQ(pdf.Status, 200) << pdf.Head << pdf.Body.substr(0, 2000);
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(pdf.Body.data(), int(pdf.Body.size())));
    std::vector<std::string> pages;
    for (int i = 0; doc && i < doc->pages(); ++i) {
      std::unique_ptr<poppler::page> page(doc->create_page(i));
      const poppler::byte_array text = page->text().to_utf8();
      pages.emplace_back(text.begin(), text.end());
    }
    return pages;
  };
  const auto driller = [](int location) { return stavix::ToUtf8(stavix::DemoDriller(location)); };
  for (int location : {1, 2}) {
    SCOPED_TRACE(location);
    const std::vector<std::string> pages = pdfPages("LOCID=" + std::to_string(location));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Driller: " + driller(location) + ", page 1"), std::string::npos) << pages[0];
    EXPECT_EQ(pages[0].find(driller(3 - location)), std::string::npos) << pages[0];
  }
  const std::vector<std::string> large = pdfPages("LOCID=1&QLConfig1=447~Param1=5");
  EXPECT_GT(large.size(), 1u);
  // every page names the driller and its own number
  for (size_t i = 0; i < large.size(); ++i)
    EXPECT_NE(large[i].find("Driller: " + driller(1) + ", page " + std::to_string(i + 1)), std::string::npos)
        << large[i];
  // the request changed only its own copy of the layout
  EXPECT_EQ(pdfPages("LOCID=1").size(), 1u);
  const THttpAnswer bad =
      HttpGet(httpPort_, "/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=1&ImageType=PDF&QLConfig1=447~Param1=abc");
  EXPECT_EQ(bad.Status, 400) << bad.Head << bad.Body.substr(0, 2000);
}

// A borehole registered in another coordinate system (UTM zone 32, EPSG
// 25832) lies where it is: the demo map's query layer asks for each
// borehole's EPSG and converts it into the map's system, so the map keeps
// the site's extent and draws borehole 3's marker at its place; the map page
// converts it from its own system to the same latitude and longitude. A
// borehole whose register names no system is left off the map page with
// the reason.
TEST_F(ServiceProgram, ABoreholeOfAnotherCoordinateSystemLiesWhereItIs) {
  using namespace stavix;
  const TDemoBoreholePosition& b3 = kDemoBoreholePositions[2];
  const auto utm = E2ECs2cs(dir_, "EPSG:31467", "EPSG:25832", {{b3.Y, b3.X}});
  ASSERT_EQ(utm.size(), 1u);
  const std::string db = (dir_ / "demo" / "DEMO.db").string();
  char sql[512];
  std::snprintf(sql, sizeof sql,
                "UPDATE STAVIX_LOC_LOCREG SET XCOORD=%.4f, YCOORD=%.4f, EPSG=25832 WHERE PRJ_ID='DEMO01' AND LOCID=3",
                utm[0].first, utm[0].second);
  ASSERT_EQ(std::system(("sqlite3 '" + db + "' \"" + sql + "\"").c_str()), 0);

  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const THttpAnswer png = HttpGet(httpPort_, "/GetImage?LAYOUT=Map");
  ASSERT_EQ(png.Status, 200) << png.Head << png.Body.substr(0, 2000);
  const TE2EImage page = E2EPng(png.Body);
  ASSERT_GT(page.Height, 0u);
  const TDemoMapPlacement at(page.Height);
  for (const TDemoBoreholePosition& p : kDemoBoreholePositions) {
    const auto [x, y] = at.Pixel(p.X, p.Y);
    EXPECT_GT(DemoMarkerPixels(page, x, y), 20) << "borehole at " << x << ", " << y;
  }
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);

  ASSERT_EQ(std::system(("sqlite3 '" + db + "' \"UPDATE STAVIX_LOC_LOCREG SET EPSG=NULL WHERE PRJ_ID='DEMO01' AND "
                         "LOCID=2\"").c_str()),
            0);
  const std::string out = (dir_ / "mappage.html").string();
  ASSERT_EQ(WaitExit(Spawn({STAVIX_DEV_EXE, (dir_ / "demo").string(), "mappage"}, out), std::chrono::seconds(60)), 0)
      << ReadFile(out);
  const std::string mapPage = ReadFile(out);
  const std::vector<TE2EMapEntry> entries = E2EMapEntries(mapPage);
  ASSERT_EQ(entries.size(), 2u) << mapPage;
  EXPECT_EQ(entries[0].Name, "B1");
  EXPECT_EQ(entries[1].Name, "B3");
  const auto geographic = E2ECs2cs(dir_, "EPSG:31467", "EPSG:4326", {{b3.Y, b3.X}});
  ASSERT_EQ(geographic.size(), 1u);
  EXPECT_NEAR(entries[1].Lat, geographic[0].first, 1e-6) << mapPage;
  EXPECT_NEAR(entries[1].Lon, geographic[0].second, 1e-6) << mapPage;
  EXPECT_NE(mapPage.find("The location DEMO010002BOH000 is left off the map page: its register entry names no "
                         "coordinate system (EPSG)."),
            std::string::npos)
      << mapPage;
}

// A map whose outline file is missing still draws its healthy layer: the
// three boreholes with their labels (and the portal page's areas lie over
// them), while the service's log names the layer and the missing file.
TEST_F(ServiceProgram, AMapWithAMissingLayerFileDrawsItsOtherLayersAndLogsTheFile) {
  using namespace stavix;
  const fs::path shape = dir_ / "demo" / kDemoSiteShapeFile;
  ASSERT_TRUE(fs::remove(shape));
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const THttpAnswer png = HttpGet(httpPort_, "/GetImage?LAYOUT=Map");
  ASSERT_EQ(png.Status, 200) << png.Head << png.Body.substr(0, 2000);
  const TE2EImage page = E2EPng(png.Body);
  ASSERT_GT(page.Height, 0u);
  int red = 0, site = 0;
  for (uint32_t y = 0; y < page.Height; ++y)
    for (uint32_t x = 0; x < page.Width; ++x) {
      red += E2ENear(page, x, y, kDemoMapBoreholeColor, 40);
      site += E2ENear(page, x, y, kDemoMapSiteColor, 12);
    }
  EXPECT_GT(red, 3 * 20) << "the boreholes are drawn";
  EXPECT_EQ(site, 0) << "the outline is not";

  // each area of the portal page lies over a drawn borehole
  const THttpAnswer portal = HttpGet(httpPort_, "/GetPortalPage?LAYOUT=Map");
  ASSERT_EQ(portal.Status, 200) << portal.Head << portal.Body.substr(0, 2000);
  const std::string marker = "<IMG SRC=\"";
  const size_t src = portal.Body.find(marker);
  ASSERT_NE(src, std::string::npos) << portal.Body;
  const std::string url =
      portal.Body.substr(src + marker.size(), portal.Body.find('"', src + marker.size()) - src - marker.size());
  const THttpAnswer image = HttpGet(httpPort_, url.substr(url.find("/getportalfile?")));
  ASSERT_EQ(image.Status, 200) << image.Head;
  const TE2EImage portalImage = E2EPng(image.Body);
  const std::string area = "<AREA SHAPE=RECT COORDS=\"";
  int areas = 0;
  for (size_t pos = portal.Body.find(area); pos != std::string::npos; pos = portal.Body.find(area, pos + 1)) {
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(portal.Body.c_str() + pos + area.size(), "%d,%d,%d,%d", &l, &t, &r, &b), 4);
    const size_t href = portal.Body.find("HREF=\"", pos);
    if (portal.Body.compare(href + 6, 5, "NULL\"") == 0) continue;
    ++areas;
    int under = 0;
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x)
        if (x >= 0 && y >= 0 && uint32_t(x) < portalImage.Width && uint32_t(y) < portalImage.Height)
          under += E2ENear(portalImage, uint32_t(x), uint32_t(y), kDemoMapBoreholeColor, 40);
    EXPECT_GT(under, 10) << "area " << l << "," << t << "," << r << "," << b;
  }
  EXPECT_EQ(areas, 3) << portal.Body;
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
  const std::string serverLog = ReadFile((dir_ / "demo" / "log" / "HTTP-Server.log").string());
  EXPECT_NE(serverLog.find("The map contains layers that could not be created. (" + ToUtf8(kDemoMapDocumentName) + ")"),
            std::string::npos)
      << serverLog;
  EXPECT_NE(serverLog.find(shape.string()), std::string::npos) << serverLog;
}

// A query of a SQLite file read back: the rows of the statement, each
// column's text joined by "|".
std::vector<std::string> SQLiteRows(const std::string& file, const std::string& sql) {
  std::vector<std::string> rows;
  auto connection = stavix::SDO_OpenSQLiteConnection(stavix::FromUtf8(file), true);
  auto cursor = connection->Prepare(stavix::FromUtf8(sql));
  cursor->Execute();
  while (cursor->Fetch()) {
    std::string row;
    for (int i = 0; i < cursor->ColumnCount(); ++i) {
      stavix::String value;
      cursor->GetText(i, value);
      row += (i ? "|" : "") + stavix::ToUtf8(value);
    }
    rows.push_back(row);
  }
  return rows;
}

// The developer tool's exchange: the copy's project EXCH01 holds the
// borehole inserted as class XML and the three boreholes of the SEP text,
// each registered with the short and long name of its head data, and the
// SEP text carried each borehole's layers (depth, soil, colour) and the
// samples of borehole 1 through the SEP reader.
TEST_F(ServiceProgram, TheDevToolsExchangeRegistersTheImportedBoreholesByName) {
  const std::string root = (dir_ / "demo").string();
  const fs::path out = dir_ / "exchange";
  const std::string printed = (dir_ / "exchange.txt").string();
  ASSERT_EQ(WaitExit(Spawn({STAVIX_DEV_EXE, root, "exchange", out.string()}, printed), std::chrono::seconds(120)), 0)
      << ReadFile(printed);
  const std::string text = ReadFile(printed);
  for (const char* line : {"wrote DEMO010001BOH000: ", "imported EXCH010002BOH000 B1 Borehole 1: 4 layers, 5 samples\n",
                           "imported EXCH010003BOH000 B2 Borehole 2: 5 layers, 0 samples\n",
                           "imported EXCH010004BOH000 B3 Borehole 3: 6 layers, 0 samples\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("head only"), std::string::npos) << text;

  const std::string copy = (out / "DEMO.db").string();
  EXPECT_EQ(SQLiteRows(copy, "SELECT LOCID, SHORTNAME, LONGNAME FROM STAVIX_LOC_LOCREG WHERE PRJ_ID = 'EXCH01' "
                             "ORDER BY LOCID"),
            (std::vector<std::string>{"1|B1|Borehole 1", "2|B1|Borehole 1", "3|B2|Borehole 2", "4|B3|Borehole 3"}));
  // each imported borehole's layers are those of its original, the codes
  // recoded by the SEP reader into the form of their SEP field (the soil
  // stands in the first, "S:", the colour in the second, "P:")
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const auto layers = [&](const std::string& project, int location, const std::string& soil,
                            const std::string& colour) {
      return SQLiteRows(copy, "SELECT DEPTH, '" + soil + "' || SOIL, '" + colour +
                                  "' || COLOUR FROM STAVIX_LOC_BHLAYERS WHERE PRJ_ID = '" + project +
                                  "' AND LOCID = " + std::to_string(location) + " ORDER BY DEPTH");
    };
    const std::vector<std::string> original = layers("DEMO01", n, "S:", "P:");
    EXPECT_EQ(original.size(), size_t(3 + n));
    EXPECT_EQ(layers("EXCH01", n + 1, "", ""), original);
  }
  EXPECT_EQ(SQLiteRows(copy, "SELECT INVZBEG, INVZEND FROM STAVIX_LOC_BHSAMPLE WHERE PRJ_ID = 'EXCH01' AND LOCID = 2 "
                             "ORDER BY INVZBEG"),
            SQLiteRows(copy, "SELECT INVZBEG, INVZEND FROM STAVIX_LOC_BHSAMPLE WHERE PRJ_ID = 'DEMO01' AND LOCID = 1 "
                             "ORDER BY INVZBEG"));
}

// The developer tool's spreadsheet of borehole 1's layers, read back from
// the .xlsx file: the short field names, then one row a layer with its
// location id, record id, depth and codes.
TEST_F(ServiceProgram, TheDevToolsSheetFillsTheKeyColumnsOfEveryRow) {
  const std::string root = (dir_ / "demo").string();
  const std::string file = (dir_ / "layers.xlsx").string();
  const std::string printed = (dir_ / "sheet.txt").string();
  ASSERT_EQ(WaitExit(Spawn({STAVIX_DEV_EXE, root, "sheet", file}, printed), std::chrono::seconds(60)), 0)
      << ReadFile(printed);
  EXPECT_EQ(ReadFile(printed), "5\n");
  const stavix::xlsxtest::ReadBook book = stavix::xlsxtest::ReadSheet(file, 1);
  const auto text = [&](const std::string& ref) {
    auto it = book.Cells.find(ref);
    return it == book.Cells.end() ? std::string("<none>") : it->second.Text;
  };
  const auto number = [&](const std::string& ref) {
    auto it = book.Cells.find(ref);
    return it == book.Cells.end() || !it->second.Number ? -1.0 : *it->second.Number;
  };
  EXPECT_EQ(text("A1"), "LOCID");
  EXPECT_EQ(text("B1"), "RECID");
  EXPECT_EQ(text("C1"), "DEPTH");
  const char* soils[] = {"U", "T", "S", "G"};
  for (int row = 2; row <= 5; ++row) {
    SCOPED_TRACE(row);
    const std::string r = std::to_string(row);
    EXPECT_EQ(number("A" + r), 1);
    EXPECT_EQ(number("B" + r), row - 1);
    EXPECT_EQ(number("C" + r), 2 * (row - 1));
    EXPECT_EQ(text("D" + r), soils[row - 2]);
  }
  EXPECT_EQ(book.Cells.count("A6"), 0u);
}

// The demo's configuration names its database file relative to the root:
// a copy of the demo folder serves its own database, also when the
// original folder is gone.
TEST_F(ServiceProgram, ACopiedDemoFolderServesItsOwnDatabase) {
  const std::string ini = ReadFile((dir_ / "demo" / "STAVIX.INI").string());
  EXPECT_NE(ini.find("FireDACConnection=DriverID=SQLite;Database=DEMO.db"), std::string::npos) << ini;
  EXPECT_EQ(ini.find(dir_.string()), std::string::npos) << "no absolute path of the folder: " << ini;
  const fs::path copy = dir_ / "moved";
  fs::copy(dir_ / "demo", copy, fs::copy_options::recursive);
  fs::remove_all(dir_ / "demo");
  httpPort_ = FreePort();
  adminPort_ = FreePort();
  pid_ = Spawn({STAVIX_SERVICE_EXE, "--root", copy.string(), "--port", std::to_string(httpPort_), "--admin-port",
                std::to_string(adminPort_)},
               log_);
  ASSERT_GT(pid_, 0);
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  std::unique_ptr<poppler::document> doc;
  std::unique_ptr<poppler::page> page;
  ASSERT_NO_FATAL_FAILURE(GetPdfPage("/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=2&ImageType=PDF", doc, page));
  EXPECT_NE(PageText(*page).find("Borehole B2"), std::string::npos) << PageText(*page);
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The head of the log page: above the log the borehole's short and long
// name, the project, the date and method of drilling, the coordinates with
// their system, the ground elevation and the scale; below the log columns
// the legend of what the log draws, each soil by its name beside its sign.
TEST_F(ServiceProgram, TheDemoLogPageHasAHeadAndASoilLegend) {
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const double ptPerUnit = 72.0 / 254.0;
  struct Word {
    std::string Text;
    poppler::rectf Box;
  };
  const auto wordsOf = [&](int location, std::vector<Word>& words) {
    std::unique_ptr<poppler::document> doc;
    std::unique_ptr<poppler::page> page;
    GetPdfPage("/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=" + std::to_string(location) + "&ImageType=PDF", doc, page);
    if (!page) return;
    for (const poppler::text_box& box : page->text_list()) {
      const poppler::byte_array utf8 = box.text().to_utf8();
      words.push_back({std::string(utf8.begin(), utf8.end()), box.bbox()});
    }
  };
  // the words in a band of the page, in reading order, joined by blanks
  const auto band = [&](const std::vector<Word>& words, int32_t from, int32_t to) {
    std::string text;
    for (const Word& w : words)
      if (w.Box.top() >= from * ptPerUnit - 1 && w.Box.bottom() <= to * ptPerUnit + 1) text += w.Text + " ";
    return text;
  };
  for (int location : {1, 2}) {
    SCOPED_TRACE(location);
    std::vector<Word> words;
    ASSERT_NO_FATAL_FAILURE(wordsOf(location, words));
    const stavix::TDemoBoreholePosition& at = stavix::kDemoBoreholePositions[location - 1];
    char position[160];
    std::snprintf(position, sizeof position, "E %.2f N %.2f (EPSG %d) Ground elevation: %.2f m Scale 1:%u ", at.X,
                  at.Y, int(stavix::kDemoEPSG), at.Elevation, unsigned(stavix::kDemoLogScale));
    const std::string n = std::to_string(location);
    EXPECT_EQ(band(words, stavix::kDemoLogTitleRectangle.YPos, stavix::kDemoLogHeadLine1.YPos),
              "Borehole B" + n + ": Borehole " + n + " ");
    const std::string head1 = band(words, stavix::kDemoLogHeadLine1.YPos, stavix::kDemoLogHeadLine2.YPos);
    EXPECT_EQ(head1.find("Project: DEMO01"), 0u) << head1;
    EXPECT_NE(head1.find("Drilled: " + stavix::ToUtf8(stavix::DemoDrillDate(location)) + " "), std::string::npos)
        << head1;
    EXPECT_NE(head1.find(location == 1 ? "Method: Rotary core " : "Method: Percussion "), std::string::npos) << head1;
    EXPECT_EQ(band(words, stavix::kDemoLogHeadLine2.YPos, stavix::kDemoLogRectangle.YPos), position);
    // the legend: the soils of the borehole's layers, each once, beside a hatched sign
    const std::string legend = band(words, stavix::kDemoLogLegendRectangle.YPos,
                                    stavix::kDemoLogLegendRectangle.YPos + stavix::kDemoLogLegendRectangle.YWide);
    for (const char* soil : {"Sand", "Gravel", "Silt", "Clay"}) {
      size_t count = 0;
      for (size_t at = legend.find(std::string(soil) + " "); at != std::string::npos;
           at = legend.find(std::string(soil) + " ", at + 1))
        ++count;
      EXPECT_EQ(count, 1u) << soil << ": " << legend;
    }
    EXPECT_EQ(legend.find("Filter pipe") != std::string::npos, location == 1) << legend;
    // the samples' kind and the groundwater levels are named beside their
    // symbols too (only borehole 1 has samples and levels)
    for (const char* entry : {"Water sample", "Groundwater struck", "Groundwater risen"})
      EXPECT_EQ(legend.find(entry) != std::string::npos, location == 1) << entry << ": " << legend;
    // the level struck while drilling is named as struck, not as a level in general
    EXPECT_EQ(legend.find("Groundwater level"), std::string::npos) << legend;
  }

  // each soil's sign stands left of its name in the legend: dark and light
  // pixels of a hatch in the cell before the word
  const THttpAnswer png = HttpGet(httpPort_, "/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=1&Resolution=2000");
  ASSERT_EQ(png.Status, 200) << png.Head;
  const TE2EImage image = E2EPng(png.Body);
  ASSERT_GT(image.Height, 0u);
  std::vector<Word> words;
  ASSERT_NO_FATAL_FAILURE(wordsOf(1, words));
  const double pxPerPt = image.Height / (2970 * ptPerUnit);
  for (const Word& w : words) {
    if (w.Text != "Sand" && w.Text != "Clay" && w.Text != "Silt" && w.Text != "Gravel") continue;
    if (w.Box.top() < stavix::kDemoLogLegendRectangle.YPos * ptPerUnit) continue;
    SCOPED_TRACE(w.Text);
    const int y0 = int(w.Box.top() * pxPerPt), y1 = int(w.Box.bottom() * pxPerPt);
    const int x1 = int(w.Box.left() * pxPerPt) - 8, x0 = x1 - int(100 * ptPerUnit * pxPerPt) + 8;
    int dark = 0, light = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) (image.Dark(uint32_t(x), uint32_t(y)) < 128 ? dark : light) += 1;
    EXPECT_GT(dark, (dark + light) / 50) << dark << " of " << dark + light;
    EXPECT_GT(light, (dark + light) / 4) << light << " of " << dark + light;
  }
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The log of the ground description writes each layer boundary's depth with
// two decimals and keeps each description's depth range "(from-to m)" on
// one line.
TEST_F(ServiceProgram, TheGroundDescriptionLogShowsDepthsWithTwoDecimals) {
  std::unique_ptr<poppler::document> doc;
  std::unique_ptr<poppler::page> page;
  ASSERT_NO_FATAL_FAILURE(StartAndGetPdfPage("/GetImage?LAYOUT=LogGD&PRJID=DEMO01&LOCID=3&ImageType=PDF", doc, page));
  const double columnLeft = stavix::kDemoLogRectangle.XPos * 72.0 / 254.0;
  std::set<std::string> depths;
  for (const poppler::text_box& box : page->text_list())
    if (box.bbox().left() >= columnLeft - 1 && box.text().to_latin1().find('.') != std::string::npos &&
        box.text().to_latin1().front() != '(')
      depths.insert(box.text().to_latin1());
  const std::string text = PageText(*page);
  for (int m = 0; m <= 12; m += 2) {
    char depth[16];
    std::snprintf(depth, sizeof depth, "%d.00", m);
    EXPECT_EQ(depths.count(depth), 1u) << depth << "\n" << text;
    if (m < 12) {
      char range[32];
      std::snprintf(range, sizeof range, "(%d.00-%d.00 m)", m, m + 2);
      EXPECT_NE(text.find(range), std::string::npos) << range << "\n" << text;
    }
  }
  EXPECT_EQ(text.find(".0000"), std::string::npos) << text;
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The log offers the vertical-scale control, and a request's scale still
// holds: "8.00" (borehole 1's last boundary) stands 8 m below the log's top at
// the request's scale. A control value that gives no drawing answers 400; a
// drawing that would need more than 1000 pages (a layer at 300 m drawn at 1:1)
// answers the page limit's error at once, not a document; a layout without a
// report table has no data to give (404).
TEST_F(ServiceProgram, TheLogTakesTheRequestsScaleAndRefusesDrawingsItCannotMake) {
  using stavix::kDemoLogRectangle;
  const std::string db = (dir_ / "demo" / "DEMO.db").string();
  ASSERT_EQ(std::system(("sqlite3 '" + db +
                         "' \"update STAVIX_LOC_BHLAYERS set DEPTH=300 where LOCID=3 and "
                         "RECID=(select max(RECID) from STAVIX_LOC_BHLAYERS where LOCID=3)\"")
                            .c_str()),
            0);
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  for (int scale : {100, 50, 80}) {
    SCOPED_TRACE(scale);
    std::unique_ptr<poppler::document> doc;
    std::unique_ptr<poppler::page> page;
    ASSERT_NO_FATAL_FAILURE(GetPdfPage(
        "/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=1&ImageType=PDF&Scale=" + std::to_string(scale), doc, page));
    const double ptPerUnit = page->page_rect().height() / 2970;
    std::vector<double> tops;
    for (const poppler::text_box& box : page->text_list())
      if (box.text().to_latin1() == "8.00") tops.push_back(box.bbox().top());
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_NEAR(tops[0], (kDemoLogRectangle.YPos + 8 * 10000.0 / scale) * ptPerUnit, 3);
  }
  for (const char* value : {"0", "-5", "1000001", "2147483648"}) {
    SCOPED_TRACE(value);
    const THttpAnswer bad = HttpGet(
        httpPort_, std::string("/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=1&ImageType=PDF&QLConfig1=447~Param1=") + value);
    EXPECT_EQ(bad.Status, 400) << bad.Head;
  }
  // borehole 3 reaches 300 m: 15 pages at 1:100, more than 1000 at 1:1
  const THttpAnswer deep = HttpGet(httpPort_, "/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=3&ImageType=PDF");
  ASSERT_EQ(deep.Status, 200) << deep.Head;
  const auto start = std::chrono::steady_clock::now();
  const THttpAnswer tooLong =
      HttpGet(httpPort_, "/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=3&ImageType=PDF&QLConfig1=447~Param1=1");
  // answered within the request's time-out (30 s)
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(tooLong.Status, 422) << tooLong.Head;
  EXPECT_EQ(tooLong.Body.find("%PDF"), std::string::npos);
  EXPECT_NE(tooLong.Body.find("Error page"), std::string::npos);
  const THttpAnswer noTable =
      HttpGet(httpPort_, "/GetPortalData?LAYOUT=Log&ObjectID1=DEMO010001%3F%3F%3F000&Dataformat=csv");
  EXPECT_EQ(noTable.Status, 404) << noTable.Head;
  const std::string serverLog = ReadFile((dir_ / "demo" / "log" / "HTTP-Server.log").string());
  for (const char* message : {"The graphic element can be shown on a maximum of 20 pages.",
                              "There were no data collected.", "is not a valid value for the layout interface"})
    EXPECT_NE(serverLog.find(message), std::string::npos) << message << "\n" << serverLog;
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// A start whose servers cannot listen: with only the HTTP port taken the
// control server answers (the operator sees why and can start HTTP later);
// with both ports taken the process ends as a failed start.
TEST_F(ServiceProgram, AStartOnNeitherPortEndsTheProcessAStartWithTheControlServerRuns) {
  for (const bool controlTaken : {false, true}) {
    SCOPED_TRACE(controlTaken ? "both ports taken" : "the HTTP port taken");
    asio::io_context io;
    // the HTTP server listens on every interface unless told
    tcp::acceptor http(io, tcp::endpoint(tcp::v4(), 0));
    const uint16_t httpPort = http.local_endpoint().port();
    std::unique_ptr<tcp::acceptor> control;
    uint16_t adminPort = FreePort();
    if (controlTaken) {
      control = std::make_unique<tcp::acceptor>(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
      adminPort = control->local_endpoint().port();
    }
    log_ = (dir_ / (controlTaken ? "both-taken.log" : "http-taken.log")).string();
    pid_ = Spawn({STAVIX_SERVICE_EXE, "--root", (dir_ / "demo").string(), "--port", std::to_string(httpPort),
                  "--admin-port", std::to_string(adminPort)},
                 log_);
    ASSERT_GT(pid_, 0);
    if (controlTaken) {
      const int rc = WaitExit(pid_, std::chrono::seconds(60));
      if (rc >= 0) pid_ = -1;
      EXPECT_EQ(rc, 1) << ReadFile(log_);
      EXPECT_NE(ReadFile(log_).find("Stavix Service could not start."), std::string::npos) << ReadFile(log_);
      continue;
    }
    ASSERT_TRUE(WaitForPort(adminPort, true)) << ReadFile(log_);
    {
      ControlClient client(adminPort);
      EXPECT_EQ(client.Line("GET_HTTPSTATE"), "0");
    }
    EXPECT_EQ(WaitExit(pid_, std::chrono::seconds(1)), -1) << "still running";
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(ReadFile(log_).find("could not start"), std::string::npos) << ReadFile(log_);
  }
}

// The developer tool registers the dictionary services as the service's
// start-up does: the layer texts of demo borehole 1 name the soil and the
// colour in words, as the service's log draws them, not by their codes.
TEST_F(ServiceProgram, TheDevToolTranslatesTheLayerCodesAsTheServiceDoes) {
  const std::string out = (dir_ / "wells-layers.txt").string();
  ASSERT_EQ(WaitExit(Spawn({STAVIX_DEV_EXE, (dir_ / "demo").string(), "wells", "1"}, out), std::chrono::seconds(60)),
            0)
      << ReadFile(out);
  std::vector<std::string> layers;
  std::istringstream in(ReadFile(out));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("layer ", 0) == 0) layers.push_back(line);
  EXPECT_EQ(layers, (std::vector<std::string>{"layer 2.00 2.00  Silt, grey", "layer 4.00 4.00  Clay, yellow",
                                              "layer 6.00 6.00  Sand, brown", "layer 8.00 8.00  Gravel, grey"}))
      << ReadFile(out);
}

// A second web site "Demo2" on a copy of the demo's project database in which
// every value beginning with the demo's project id DEMO01 begins with DEMO02
// instead: the project DEMO02 lives only in Demo2's database.
static void AddSecondDemoSite(const fs::path& root) {
  using namespace stavix;
  const std::string copy = (root / "Demo2.db").string();
  fs::copy_file(root / "DEMO.db", copy, fs::copy_options::overwrite_existing);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
  const auto column = [](sqlite3_stmt* s, int i) {
    const unsigned char* text = sqlite3_column_text(s, i);
    return std::string(text ? reinterpret_cast<const char*>(text) : "");
  };
  std::vector<std::pair<std::string, std::string>> columns;
  sqlite3_stmt* tables = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                               "WHERE m.type = 'table'",
                               -1, &tables, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  while (sqlite3_step(tables) == SQLITE_ROW) columns.emplace_back(column(tables, 0), column(tables, 1));
  sqlite3_finalize(tables);
  for (const auto& [table, name] : columns) {
    const std::string sql = "UPDATE \"" + table + "\" SET \"" + name + "\" = 'DEMO02' || substr(\"" + name +
                            "\", 7) WHERE \"" + name + "\" LIKE 'DEMO01%'";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql << sqlite3_errmsg(db);
  }
  sqlite3_close(db);
  {
    TMemIniFile ini(FromUtf8((root / "STAVIX.INI").string()));
    ini.WriteString(u"SystemDataBases", u"DB2", u"Demo2");
    ini.WriteString(u"Demo2", u"FireDACConnection", u"DriverID=SQLite;Database=" + FromUtf8(copy));
    ini.UpdateFile();
  }
  InitServiceClasses();
  auto service = TS_Stavix::CreateRoot<TSClass_StavixService>();
  service->ProgramFolder = FromUtf8(root.string() + "/");
  service->LoadAllConfig();
  TSClass_HTTP_ServerConfig* config = service->GetHTTP_Server()->GetServerConfig();
  auto* site = static_cast<TSClass_StavixConfigWebSite*>(
      config->ConfigWebSites()->AddClassToCollection(TSClass_StavixConfigWebSite::StaticClassInfo()));
  const String web = FromUtf8((root / "web").string() + "/");
  site->SetName(u"Demo2");
  site->SetWebSiteRoot(web);
  site->SetDBAlias(u"Demo2");
  site->SetPVPathString(6, FromUtf8((root / "tmp").string() + "/"));
  for (const char16_t* layout : {u"Log", u"Probe", u"Report"})
    site->GetLayouts()->AddLayout(layout, web + layout + u".slo");
  service->SaveAllConfig();
}

// Two sites on two databases: a project is answered only on the site whose
// database holds it. A request for it on the other site is not found (also
// once the project is open on its own site, and through portal pages and
// portal data), and never keeps the project from being answered filled on
// its own site, before or after a reload of the configuration. A location
// id needs its project id and the other way round.
TEST_F(ServiceProgram, AProjectIsAnsweredOnlyOnTheSiteWhoseDatabaseHoldsIt) {
  AddSecondDemoSite(dir_ / "demo");
  if (HasFatalFailure()) return;
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const auto log = [](const std::string& project, int location, const std::string& site) {
    return "/GetImage?LAYOUT=Log&ImageType=PDF&PRJID=" + project + "&LOCID=" + std::to_string(location) +
           "&WEBSITE=" + site;
  };
  const std::string driller2 = "Driller: " + stavix::ToUtf8(stavix::DemoDriller(2)) + ", page 1";
  const struct {
    std::string Query;
    int Status;  // 200: the log of borehole 2, filled
  } steps[] = {
      {log("DEMO02", 2, "Demo"), 404},  // on a fresh service
      {log("DEMO02", 2, "Demo2"), 200},
      {log("DEMO02", 2, "Demo"), 404},  // while DEMO02 is open in Demo2
      {"/GetPortalPage?WEBSITE=Demo&LAYOUT=Probe&ObjectID1=DEMO020002%3F%3F%3F000", 404},
      {"/GetPortalData?WEBSITE=Demo&LAYOUT=Report&ObjectID1=DEMO020002%3F%3F%3F000&Dataformat=csv", 404},
      {log("DEMO02", 2, "Demo2"), 200},
      {log("DEMO01", 2, "Demo2"), 404},
      {log("DEMO01", 2, "Demo"), 200},
      {"/GetImage?LAYOUT=Log&ImageType=PDF&LOCID=1&WEBSITE=Demo", 400},
      {"/GetImage?LAYOUT=Log&ImageType=PDF&PRJID=DEMO01&WEBSITE=Demo", 400},
      {"/GetImage?LAYOUT=Log&ImageType=PDF&PRJID=&LOCID=1&WEBSITE=Demo", 400},
  };
  const auto run = [&] {
    for (const auto& step : steps) {
      SCOPED_TRACE(step.Query);
      const THttpAnswer answer = HttpGet(httpPort_, step.Query);
      EXPECT_EQ(answer.Status, step.Status) << answer.Head;
      if (step.Status == 200) EXPECT_NE(PdfText(answer.Body).find(driller2), std::string::npos) << PdfText(answer.Body);
    }
  };
  run();
  {
    ControlClient control(adminPort_);
    EXPECT_NE(control.Line("RELOADCONFIG").find(": Configuration reloaded."), std::string::npos);
  }
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  run();
  const std::string serverLog = ReadFile((dir_ / "demo" / "log" / "HTTP-Server.log").string());
  for (const char* message : {"The project DEMO02 could not be found.", "The project DEMO01 could not be found."})
    EXPECT_NE(serverLog.find(message), std::string::npos) << message << "\n" << serverLog;
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The print file of the demo log: printed on the built-in PDF printer that
// the configuration's alias "PDF" names, it shows the same page as the log's
// PDF image, A4 as the layout; the temporary print file is gone afterwards.
// With the alias emptied the request fails with the alias's message and
// prints nothing.
TEST_F(ServiceProgram, ThePrintFileOfTheDemoLogIsAPDFAndLeavesNoTemporaryFile) {
  const fs::path spool = dir_ / "spool";
  StartWithTempFolder(spool);
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const auto spoolFiles = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(spool))
      if (e.path().filename().string().rfind("STV", 0) == 0) names.push_back(e.path().filename().string());
    return names;
  };
  const std::string target = "/GetPrintFile?LAYOUT=Log&PRJID=DEMO01&LOCID=1";
  const THttpAnswer print = HttpGet(httpPort_, target);
  ASSERT_EQ(print.Status, 200) << print.Head << print.Body.substr(0, 2000);
  EXPECT_NE(print.Head.find("application/pdf"), std::string::npos) << print.Head;
  poppler::byte_array bytes(print.Body.begin(), print.Body.end());
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_data(&bytes));
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->pages(), 1);
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  const poppler::rectf box = page->page_rect(poppler::media_box);
  EXPECT_NEAR(box.width(), 2100 * 72 / 254.0, 0.5);
  EXPECT_NEAR(box.height(), 2970 * 72 / 254.0, 0.5);
  // the words of the page, as the log's PDF image has them
  const auto words = [](const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
  };
  const std::string text = PdfText(print.Body);
  EXPECT_NE(text.find("Driller: " + stavix::ToUtf8(stavix::DemoDriller(1)) + ", page 1"), std::string::npos) << text;
  const THttpAnswer image = HttpGet(httpPort_, "/GetImage?LAYOUT=Log&ImageType=PDF&PRJID=DEMO01&LOCID=1");
  ASSERT_EQ(image.Status, 200) << image.Head;
  EXPECT_EQ(words(text), words(PdfText(image.Body)));
  EXPECT_EQ(spoolFiles(), std::vector<std::string>{});
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);

  EmptyPdfAlias();
  StartWithTempFolder(spool);
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const THttpAnswer undefined = HttpGet(httpPort_, target);
  EXPECT_GE(undefined.Status, 400) << undefined.Head;
  const std::string serverLog = ReadFile((dir_ / "demo" / "log" / "HTTP-Server.log").string());
  EXPECT_NE(serverLog.find("The output device 'PDF' is not defined."), std::string::npos) << serverLog;
  EXPECT_EQ(spoolFiles(), std::vector<std::string>{});
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The demo's report "Logs" of the layout list Demo and of its reference list
// DemoRefs: one PDF holding the pages of the log, then of the pH profile, of
// borehole 1, each page as large as the layout's own PDF image; eight such
// requests at once each get the whole PDF. An unknown report and a layout
// named as a list are errors, and no temporary file of a run stays behind.
TEST_F(ServiceProgram, TheDemoReportPrintsTheLogThenTheProfileIntoOnePdf) {
  // the service's temporary files go to a folder of this test alone
  const fs::path tmp = dir_ / "tmp-reports";
  StartWithTempFolder(tmp);
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);

  struct TPage {
    double W = 0, H = 0;
    std::string Text;
  };
  const auto pages = [](const std::string& body) {
    std::vector<TPage> result;
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(body.data(), int(body.size())));
    for (int i = 0; doc && i < doc->pages(); ++i) {
      std::unique_ptr<poppler::page> page(doc->create_page(i));
      result.push_back({page->page_rect().width(), page->page_rect().height(), PageText(*page)});
    }
    return result;
  };
  std::vector<TPage> expected;
  for (const char* layout : {"Log", "Profile"}) {
    const THttpAnswer image =
        HttpGet(httpPort_, std::string("/GetImage?LAYOUT=") + layout + "&PRJID=DEMO01&LOCID=1&ImageType=PDF");
    ASSERT_EQ(image.Status, 200) << image.Head;
    for (const TPage& p : pages(image.Body)) expected.push_back(p);
  }
  ASSERT_GE(expected.size(), 2u);
  const auto report = [](const std::string& list) {
    return "/GetPortalReport?LAYOUTLIST=" + list + "&REPORTNAME=Logs&ObjectID1=DEMO010001%3F%3F%3F000";
  };
  const auto checkReport = [&](const THttpAnswer& answer) {
    ASSERT_EQ(answer.Status, 200) << answer.Head << answer.Body.substr(0, 2000);
    EXPECT_NE(answer.Head.find("application/pdf"), std::string::npos) << answer.Head;
    const std::vector<TPage> got = pages(answer.Body);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].W, expected[i].W, 0.5) << i;
      EXPECT_NEAR(got[i].H, expected[i].H, 0.5) << i;
    }
    // the log of borehole 1 first, then its profile
    EXPECT_NE(got.front().Text.find("Borehole B1"), std::string::npos) << got.front().Text;
    // the report's pages are numbered from 1 on
    EXPECT_NE(got.front().Text.find("Driller: " + stavix::ToUtf8(stavix::DemoDriller(1)) + ", page 1"),
              std::string::npos)
        << got.front().Text;
    EXPECT_EQ(got.front().Text.find("Driller: " + stavix::ToUtf8(stavix::DemoDriller(2))), std::string::npos);
  };
  for (const char* list : {"Demo", "DemoRefs"}) {
    SCOPED_TRACE(list);
    checkReport(HttpGet(httpPort_, report(list)));
  }
  {
    std::vector<THttpAnswer> answers(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < answers.size(); ++i)
      threads.emplace_back([&, i] { answers[i] = HttpGet(httpPort_, report(i % 2 ? "DemoRefs" : "Demo")); });
    for (std::thread& t : threads) t.join();
    for (const THttpAnswer& answer : answers) checkReport(answer);
  }
  for (const std::string& bad :
       {std::string("/GetPortalReport?LAYOUTLIST=Demo&REPORTNAME=Nope&ObjectID1=DEMO010001%3F%3F%3F000"),
        std::string("/GetPortalReport?LAYOUTLIST=DemoRefs&REPORTNAME=Nope"),
        std::string("/GetPortalReport?LAYOUTLIST=Log&REPORTNAME=Logs&ObjectID1=DEMO010001%3F%3F%3F000")}) {
    const THttpAnswer answer = HttpGet(httpPort_, bad);
    // an unknown report (3304) and a name that is no list (8511) are the
    // request's fault
    EXPECT_EQ(answer.Status, 404) << bad << "\n" << answer.Head;
    EXPECT_EQ(answer.Head.find("application/pdf"), std::string::npos) << bad;
  }
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);

  // With the alias "PDF" emptied the report fails with the alias's message
  // before anything is printed.
  EmptyPdfAlias();
  StartWithTempFolder(tmp);
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const THttpAnswer undefined = HttpGet(httpPort_, report("Demo"));
  EXPECT_GE(undefined.Status, 400) << undefined.Head;
  const std::string serverLog = ReadFile((dir_ / "demo" / "log" / "HTTP-Server.log").string());
  EXPECT_NE(serverLog.find("The output device 'PDF' is not defined."), std::string::npos) << serverLog;
  for (const auto& entry : fs::directory_iterator(tmp))
    EXPECT_NE(entry.path().filename().string().rfind("STV", 0), 0u) << entry.path();
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The developer tool converts SEP layer texts of the petrography into SEP3
// with the demo's dictionaries and code list: an unknown code is reported
// with its field and message 1857; a quoted free text becomes a supplement
// listed among the removed free texts; a code of the code list is converted
// and a former cuts out a sub-layer.
TEST_F(ServiceProgram, TheDeveloperToolConvertsSepLayerTextsIntoSep3) {
  const std::string root = (dir_ / "demo").string();
  const auto run = [&](const std::vector<std::string>& args, int expected) {
    const std::string out = (dir_ / "sep3text.txt").string();
    fs::remove(out);
    std::vector<std::string> all{STAVIX_DEV_EXE, root, "sep3text"};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_EQ(WaitExit(Spawn(all, out), std::chrono::seconds(60)), expected) << ReadFile(out);
    return ReadFile(out);
  };
  // a code the dictionary does not know remains an error: the command fails
  const std::string unknown = run({"S3PETRO", "xq9"}, 1);
  EXPECT_NE(unknown.find("Petrografie => xq9: The code could not be found in the dictionary."), std::string::npos)
      << unknown;
  EXPECT_NE(unknown.find("error: 1857"), std::string::npos) << unknown;
  const std::string free = run({"S3PETRO", "'grauer Ton, fest'"}, 0);
  EXPECT_NE(free.find("erratum: E:grauer Ton, fest"), std::string::npos) << free;
  EXPECT_NE(free.find("entfernte Klartexte:\nPetrografie => 'grauer Ton, fest'"), std::string::npos) << free;
  const std::string coded = run({"S3PETRO", "Ton,lag,Schl,u", "0", "5"}, 0);
  EXPECT_NE(coded.find("SEP3: T\n"), std::string::npos) << coded;
  EXPECT_NE(coded.find("sub-layer lag: U(u)"), std::string::npos) << coded;
  run({"S3NONE", "T"}, 1);
  run({"S3PETRO", "T", "5", "1"}, 2);
  // The demo's petrography knows the main soils of its standard and their
  // secondary components: the texts an engineer types first convert.
  for (const char* typed : {"T,s", "S,g", "G,s", "U,t", "mS,fs", "gS,mg", "fG,gs", "X,y", "H,o", "F,u", "A,x"}) {
    SCOPED_TRACE(typed);
    const std::string out = run({"S3PETRO", typed}, 0);
    EXPECT_NE(out.find("error: 0\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("could not be found in the dictionary"), std::string::npos) << out;
  }

  // The code tree takes a list of 512 codes and brackets nested 511 deep,
  // and its refusal of one more names these bounds (a list of 513 codes is
  // refused as a whole, one nested 512 deep too; either fails the command).
  const auto list = [](int codes) {
    std::string text = "T";
    for (int i = 1; i < codes; ++i) text += ",T";
    return text;
  };
  const auto brackets = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "T(";
    return text + "T" + std::string(size_t(depth), ')');
  };
  const std::string bounds = "a list may hold at most 512 codes, and brackets may be nested at most 511 deep.";
  const std::string longest = run({"S3PETRO", list(512)}, 0);
  EXPECT_NE(longest.find("SEP3: " + list(512) + "\n"), std::string::npos) << longest.substr(0, 200);
  EXPECT_NE(longest.find("error: 0\n"), std::string::npos) << longest.substr(0, 200);
  for (const std::string& refused : {list(513), brackets(512)}) {
    const std::string out = run({"S3PETRO", refused}, 1);
    EXPECT_NE(out.find("error: 61922\n"), std::string::npos) << out.substr(0, 2000);
    EXPECT_NE(out.find(bounds), std::string::npos) << out.substr(0, 2000);
  }
  // nested to the bound, the text is the tree's: whatever the codes say of
  // it, it is not too deep
  const std::string out = (dir_ / "sep3text.txt").string();
  fs::remove(out);
  WaitExit(Spawn({STAVIX_DEV_EXE, root, "sep3text", "S3PETRO", brackets(511)}, out), std::chrono::seconds(60));
  EXPECT_EQ(ReadFile(out).find("61922"), std::string::npos) << ReadFile(out).substr(0, 2000);
}

// The layout "Charts" of a borehole as PDF: the XY chart of its samples'
// pH against their electrical conductivity shows the axis labels and titles
// (the conductivity's with its unit) and a conductivity label beside each of
// the five samples, the Piper diagram of their main ions its titles and a
// chloride label at each of the three points of a sample, each label clear of
// the others and of the diagram's texts; borehole 2, without samples, gets
// the bare frames.
TEST_F(ServiceProgram, TheChartsOfABoreholeShowItsWaterAnalyses) {
  std::unique_ptr<poppler::document> doc;
  std::unique_ptr<poppler::page> page;
  StartAndGetPdfPage("/GetImage?LAYOUT=Charts&PRJID=DEMO01&LOCID=1&ImageType=PDF", doc, page);
  const std::string text = PageText(*page);
  for (const char* t : {"6.5", "7.0", "7.5", "400", "500", "600", "700", "pH value",
                        "Electrical conductivity [\xC2\xB5S/cm]", "512.0", "498.0", "530.0", "575.0", "601.0"})
    EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
  // The Piper diagram below: its eight titles, six "50%" labels and each
  // sample's chloride beside its three points.
  const auto count = [](const std::string& in, const std::string& what) {
    size_t n = 0;
    for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + what.size())) ++n;
    return n;
  };
  for (const char* t : {"Cl+SO4+NO3", "Ca+Mg+Fe", "Mg", "SO4+NO3", "Ca+Fe", "Na+K", "HCO3", "Cl"})
    EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
  EXPECT_EQ(count(text, "50%"), 6u) << text;
  const char* const chlorides[] = {"19.0", "20.0", "67.0", "107.0", "150.0"};
  for (const char* chloride : chlorides) EXPECT_EQ(count(text, chloride), 3u) << chloride;
  // Each label stands free: it covers no other label and no other text of
  // the diagram.
  const std::vector<poppler::text_box> boxes = page->text_list();
  const auto overlap = [](const poppler::rectf& a, const poppler::rectf& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
  };
  size_t labels = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const std::string label = boxes[i].text().to_latin1();
    if (std::find(std::begin(chlorides), std::end(chlorides), label) == std::end(chlorides)) continue;
    ++labels;
    for (size_t j = 0; j < boxes.size(); ++j)
      EXPECT_TRUE(j == i || !overlap(boxes[i].bbox(), boxes[j].bbox()))
          << label << " at " << boxes[i].bbox().left() << "," << boxes[i].bbox().top() << " covers "
          << boxes[j].text().to_latin1() << " at " << boxes[j].bbox().left() << "," << boxes[j].bbox().top();
  }
  EXPECT_EQ(labels, 15u);
  GetPdfPage("/GetImage?LAYOUT=Charts&PRJID=DEMO01&LOCID=2&ImageType=PDF", doc, page);
  const std::string empty = PageText(*page);
  EXPECT_NE(empty.find("pH value"), std::string::npos) << empty;
  EXPECT_NE(empty.find("700"), std::string::npos) << empty;
  EXPECT_EQ(empty.find("512.0"), std::string::npos) << empty;
  EXPECT_NE(empty.find("Ca+Mg+Fe"), std::string::npos) << empty;
  EXPECT_EQ(empty.find("19.0"), std::string::npos) << empty;
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// Every water analysis of the demo is complete and plausible by the check
// of the hydrochemical diagrams: the main ions converted into mmol(eq)/l,
// the ion balance error (cations - anions) / (half the ion sum) stays below
// 2 % where the ion sum reaches 5 mmol(eq)/l, below 5 % under it. The values
// are read from the project database as the generator stored them.
TEST_F(ServiceProgram, TheDemoWaterAnalysesAreCompleteAndPlausible) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir_ / "demo" / "DEMO.db").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  std::string table;
  {
    sqlite3_stmt* find = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "select name from sqlite_master where type='table' and upper(name) like '%MES\\_WAS%' "
                                 "escape '\\' order by length(name)",
                                 -1, &find, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    if (sqlite3_step(find) == SQLITE_ROW) table = reinterpret_cast<const char*>(sqlite3_column_text(find, 0));
    sqlite3_finalize(find);
  }
  ASSERT_FALSE(table.empty()) << "no table of the data type WAS";
  // Ca, Mg, Na, K (cations), HCO3, Cl, SO4 (anions): mg/l to mmol(eq)/l
  const double factor[7] = {0.0499, 0.0822, 0.0435, 0.0256, 0.0164, 0.0282, 0.0208};
  sqlite3_stmt* rows = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, ("select CA, MG, NA, K, HCO3, CL, SO4 from " + table).c_str(), -1, &rows, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  int count = 0;
  while (sqlite3_step(rows) == SQLITE_ROW) {
    ++count;
    double cations = 0, anions = 0;
    for (int i = 0; i < 7; ++i) {
      ASSERT_NE(sqlite3_column_type(rows, i), SQLITE_NULL) << "analysis " << count << " lacks ion " << i;
      const double v = sqlite3_column_double(rows, i) * factor[i];
      (i < 4 ? cations : anions) += v;
    }
    const double sum = cations + anions;
    const double error = (cations - anions) / (0.5 * sum);
    EXPECT_LT(std::fabs(error), sum >= 5 ? 0.02 : 0.05) << "analysis " << count << ": " << error * 100 << " %";
  }
  sqlite3_finalize(rows);
  sqlite3_close(db);
  EXPECT_EQ(count, 5);
}

// The demo boreholes as an engineer reads them, from the project database
// as the generator stored them: every water sample lies at or below the
// groundwater struck; a sand or gravel layer of the DIN 4022 table below the
// higher water level is not moist; no Tertiary layer lies above a Quaternary
// one; each struck level stands in its layer's readings before the level it
// rose to.
TEST_F(ServiceProgram, TheDemoBoreholesAgreeWithThemselves) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir_ / "demo" / "DEMO.db").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  using Row = std::vector<std::string>;
  const auto select = [db](const std::string& sql) {
    std::vector<Row> result;
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << "\n" << sql;
    while (s && sqlite3_step(s) == SQLITE_ROW) {
      Row row;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const unsigned char* t = sqlite3_column_text(s, i);
        row.push_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      result.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    return result;
  };
  int checkedLevels = 0;
  for (const Row& head : select("select LOCID, GWSTART, GWEND from STAVIX_LOC_BHHEAD order by LOCID")) {
    const std::string location = head[0];
    SCOPED_TRACE("location " + location);
    // the stratigraphy from the top down
    bool quaternaryBelow = false;
    const std::vector<Row> layers =
        select("select DEPTH, PETRO, BESCHBG, STRAT, WASSER from STAVIX_LOC_BHDINLAY where LOCID = " + location +
               " order by DEPTH desc");
    for (const Row& layer : layers) {
      const bool tertiary = layer[3].find("Terti") != std::string::npos;
      EXPECT_FALSE(tertiary && quaternaryBelow) << layer[1] << " (" << layer[3] << ") above a Quaternary layer";
      quaternaryBelow = quaternaryBelow || layer[3].find("Quart") != std::string::npos ||
                        layer[3].find("Pleistoz") != std::string::npos || layer[3].find("Holoz") != std::string::npos;
    }
    if (head[1].empty()) {
      EXPECT_TRUE(head[2].empty());
      continue;
    }
    ++checkedLevels;
    const double struck = std::stod(head[1]), level = std::min(struck, head[2].empty() ? struck : std::stod(head[2]));
    for (const Row& sample : select("select INVID, INVZBEG, INVZEND from STAVIX_LOC_BHSAMPLE where LOCID = " +
                                    location + " and SAMPLEKIND = 'W'"))
      EXPECT_GE(std::stod(sample[1]), struck) << sample[0] << " " << sample[1] << "-" << sample[2] << " m";
    double top = 0;
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
      const double bottom = std::stod((*layer)[0]);
      const std::string& moisture = (*layer)[2];
      const bool granular = (*layer)[1].rfind("Sand", 0) == 0 || (*layer)[1].rfind("Kies", 0) == 0;
      if (granular && top >= level)
        EXPECT_EQ(moisture, "nass") << (*layer)[1] << " " << top << "-" << bottom << " m";
      if (granular && bottom <= level) EXPECT_NE(moisture, "nass") << (*layer)[1] << " " << top << "-" << bottom;
      // the readings in the order they were taken: struck, then risen
      const std::string& water = (*layer)[4];
      if (water.find("GWS") != std::string::npos) {
        EXPECT_NE(water.find("GWA"), std::string::npos) << water;
        EXPECT_LT(water.find("GWA"), water.find("GWS")) << water;
      }
      top = bottom;
    }
  }
  EXPECT_EQ(checkedLevels, 1);
  sqlite3_close(db);
}

// The layout "Photos" shows the core photograph of borehole 1 beside its
// log: its red, green, blue and yellow bands lie top to bottom in one
// column; borehole 2 has no photograph and shows none of these colours.
TEST_F(ServiceProgram, TheDemoPhotosShowTheCorePhotographBesideTheLog) {
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  struct TBand {
    const char* Name;
    uint8_t R, G, B;
  };
  const TBand bands[] = {{"red", 255, 0, 0}, {"green", 0, 255, 0}, {"blue", 0, 0, 255}, {"yellow", 255, 255, 0}};
  for (int location : {1, 2}) {
    SCOPED_TRACE("location " + std::to_string(location));
    const THttpAnswer png =
        HttpGet(httpPort_, "/GetImage?LAYOUT=Photos&PRJID=DEMO01&LOCID=" + std::to_string(location));
    ASSERT_EQ(png.Status, 200) << png.Head << png.Body.substr(0, 2000);
    const TE2EImage image = E2EPng(png.Body);
    ASSERT_GT(image.Width, 0u);
    // the rows and columns each band's colour covers
    double meanY[4] = {0, 0, 0, 0};
    int count[4] = {0, 0, 0, 0};
    uint32_t left = image.Width, right = 0;
    for (uint32_t y = 0; y < image.Height; ++y)
      for (uint32_t x = 0; x < image.Width; ++x) {
        const uint8_t* p = &image.Pixels[(size_t(y) * image.Width + x) * 3];
        for (int b = 0; b < 4; ++b)
          if (p[0] == bands[b].R && p[1] == bands[b].G && p[2] == bands[b].B) {
            meanY[b] += y;
            ++count[b];
            left = std::min(left, x);
            right = std::max(right, x);
          }
      }
    for (int b = 0; b < 4; ++b) {
      if (location == 2) {
        EXPECT_EQ(count[b], 0) << bands[b].Name;
        continue;
      }
      ASSERT_GT(count[b], 100) << bands[b].Name;
      meanY[b] /= count[b];
      if (b > 0) EXPECT_LT(meanY[b - 1] + 20, meanY[b]) << bands[b - 1].Name << " above " << bands[b].Name;
    }
    // one strip of the photograph, right of the log column
    if (location == 1) {
      EXPECT_GT(left, image.Width / 4);
      EXPECT_LT(right - left, image.Width / 4);
    }
  }
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The layout "DIN4022" prints borehole 1's layer description on the DIN 4022
// form: an A4 portrait PDF headed "Schichtenverzeichnis" on every page, the
// layer bottoms 2.00 to 8.00 top to bottom in the depth column.
TEST_F(ServiceProgram, TheDemoDIN4022SheetListsTheLayersOfTheBorehole) {
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const THttpAnswer pdf = HttpGet(httpPort_, "/GetPrintFile?LAYOUT=DIN4022&PRJID=DEMO01&LOCID=1");
  ASSERT_EQ(pdf.Status, 200) << pdf.Head << pdf.Body.substr(0, 2000);
  EXPECT_NE(pdf.Head.find("application/pdf"), std::string::npos) << pdf.Head;
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(pdf.Body.data(), int(pdf.Body.size())));
  ASSERT_TRUE(doc);
  ASSERT_GE(doc->pages(), 1);
  for (int p = 0; p < doc->pages(); ++p) {
    std::unique_ptr<poppler::page> page(doc->create_page(p));
    ASSERT_TRUE(page);
    // A4 portrait in points
    EXPECT_NEAR(page->page_rect().width(), 595.3, 2.0);
    EXPECT_NEAR(page->page_rect().height(), 841.9, 2.0);
    EXPECT_NE(PageText(*page).find("Schichtenverzeichnis"), std::string::npos) << p;
  }
  // the depth column spans 30 to 42 mm from the left edge of the form; the
  // layer blocks begin 92.5 mm from the top
  std::unique_ptr<poppler::page> first(doc->create_page(0));
  std::vector<std::pair<double, std::string>> depths;
  const double mm = 72.0 / 25.4;
  for (const poppler::text_box& box : first->text_list()) {
    const std::string t = box.text().to_latin1();
    const double centre = (box.bbox().left() + box.bbox().right()) / 2;
    const bool number = !t.empty() && t.find_first_not_of("0123456789.") == std::string::npos;
    if (centre > 28 * mm && centre < 44 * mm && box.bbox().top() > 92.5 * mm && number) depths.emplace_back(box.bbox().top(), t);
  }
  std::sort(depths.begin(), depths.end());
  std::vector<std::string> ordered;
  for (const auto& d : depths) ordered.push_back(d.second);
  EXPECT_EQ(ordered, (std::vector<std::string>{"2.00", "4.00", "6.00", "8.00"}));
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// A damaged publication file in the configuration folder: the service still
// starts and answers, and the publication methods of DEMO01's "All objects"
// are the same as without it (the damaged publication is never offered).
// The demo report template with its picture placeholder "LAYOUT=Log.slo" once
// for each of the layouts given (an empty one, a folder, a missing file), in
// a copy of the demo root's web/DemoReport.odt.
void E2EReportTemplateNaming(const fs::path& odt, const std::vector<std::string>& layouts) {
  int error = 0;
  zip_t* z = zip_open(odt.c_str(), 0, &error);
  ASSERT_NE(z, nullptr) << error;
  std::string content = stavix::xlsxtest::ZipEntry(z, "content.xml");
  const size_t start = content.find("<text:p text:style-name=\"P1\">#Stavix:getimage");
  const size_t end = content.find("</text:p>", start);
  ASSERT_TRUE(start != std::string::npos && end != std::string::npos) << content;
  const std::string placeholder = content.substr(start, end + 9 - start);
  std::string added;
  for (const std::string& layout : layouts) {
    std::string p = placeholder;
    p.replace(p.find("LAYOUT=Log.slo"), 14, "LAYOUT=" + layout);
    added += p;
  }
  content.insert(end + 9, added);
  // the archive reads the buffer at zip_close, which comes before its end
  zip_source_t* source = zip_source_buffer(z, content.data(), content.size(), 0);
  ASSERT_NE(source, nullptr);
  ASSERT_GE(zip_file_add(z, "content.xml", source, ZIP_FL_OVERWRITE), 0) << zip_strerror(z);
  ASSERT_EQ(zip_close(z), 0);
}

// The developer tool's report says each protocol entry on one line: the
// kind, the layout when the text does not name it already, and the text
// (an error of several lines folded into one); and how many errors the
// protocol holds, in a number that agrees with its noun.
TEST_F(ServiceProgram, TheDevToolsReportSaysEachProtocolEntryOnOneLine) {
  const fs::path root = dir_ / "demo";
  fs::create_directories(root / "web" / "Sub");
  const fs::path odt = root / "web" / "DemoReport.odt";
  const fs::path original = dir_ / "DemoReport.odt";
  fs::copy_file(odt, original);
  const auto run = [&](const std::vector<std::string>& layouts) {
    fs::copy_file(original, odt, fs::copy_options::overwrite_existing);
    E2EReportTemplateNaming(odt, layouts);
    const std::string out = (dir_ / "odtreport.txt").string();
    fs::remove(out);
    EXPECT_EQ(WaitExit(Spawn({STAVIX_DEV_EXE, root.string(), "odtreport", (dir_ / "report.odt").string()}, out),
                       std::chrono::seconds(120)),
              1);
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(out));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  const std::vector<std::string> one = run({""});
  EXPECT_NE(std::find(one.begin(), one.end(), "error: No layout is named: LAYOUT= is empty."), one.end())
      << ::testing::PrintToString(one);
  EXPECT_NE(std::find(one.begin(), one.end(), "stavix-dev odtreport: the protocol holds 1 error"), one.end())
      << ::testing::PrintToString(one);

  const std::vector<std::string> three = run({"", "Sub", "Missing.slo"});
  const std::vector<std::string> expected = {
      "success: Log.slo Executed successfully",
      "error: No layout is named: LAYOUT= is empty.",
      "error: Sub is a folder, not a file.",
      "error: Unable to open file Missing.slo. The file Missing.slo does not exist.",
  };
  for (const std::string& line : expected)
    EXPECT_NE(std::find(three.begin(), three.end(), line), three.end()) << line << "\n"
                                                                       << ::testing::PrintToString(three);
  EXPECT_NE(std::find(three.begin(), three.end(), "stavix-dev odtreport: the protocol holds 3 errors"), three.end())
      << ::testing::PrintToString(three);
  // no entry breaks over lines or doubles a blank
  for (const std::string& line : three) {
    EXPECT_FALSE(line.empty()) << ::testing::PrintToString(three);
    EXPECT_EQ(line.find("  "), std::string::npos) << line;
    const bool known = line.rfind("success: ", 0) == 0 || line.rfind("error: ", 0) == 0 ||
                       line.rfind("warning: ", 0) == 0 || line.rfind("Pictures/log.png: ", 0) == 0 ||
                       line.rfind("stavix-dev odtreport: ", 0) == 0;
    EXPECT_TRUE(known) << line;
  }
}

// The fields of one line of an AGS 4 file, each in double quotes (a quote
// inside doubled) and separated by commas; false when the line is not so.
bool E2EAGSFields(const std::string& line, std::vector<std::string>& fields) {
  fields.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '"') return false;
    std::string field;
    for (++i;; ++i) {
      if (i >= line.size()) return false;
      if (line[i] == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          field += '"';
          ++i;
          continue;
        }
        ++i;
        break;
      }
      field += line[i];
    }
    fields.push_back(field);
    if (i == line.size()) return true;
    if (line[i++] != ',') return false;
  }
  return !fields.empty();
}

// The AGS 4 file the developer tool's AGS export writes of the demo is
// complete: it holds the project (PROJ), the transmission (TRAN), the
// locations (LOCA), the layers (GEOL, DETL), the abbreviations (ABBR), the
// types (TYPE) and the units (UNIT); each group's heading, unit and type
// lines and its rows have one field a heading; every unit and every type a
// group uses is defined in UNIT and TYPE, every value of a heading of type
// PA in ABBR, and every location GEOL names in LOCA.
TEST_F(ServiceProgram, TheDevToolsAGSExportIsACompleteAGS4File) {
  const std::string root = (dir_ / "demo").string();
  const std::string copy = (dir_ / "ags.db").string();
  fs::copy_file(dir_ / "demo" / "DEMO.db", copy);
  const std::string out = (dir_ / "publish.txt").string();
  ASSERT_EQ(WaitExit(Spawn({STAVIX_DEV_EXE, root, "publish", copy, (dir_ / "pub").string()}, out),
                     std::chrono::seconds(120)),
            0)
      << ReadFile(out);
  const std::string text = ReadFile((dir_ / "pub" / "DEMO01.ags").string());
  ASSERT_FALSE(text.empty()) << ReadFile(out);
  struct TGroup {
    std::vector<std::string> Heading, Unit, Type;
    std::vector<std::vector<std::string>> Rows;
  };
  std::map<std::string, TGroup> groups;
  std::vector<std::string> order;
  TGroup* current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF at " << start;
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    if (line.empty()) {
      current = nullptr;
      continue;
    }
    std::vector<std::string> fields;
    ASSERT_TRUE(E2EAGSFields(line, fields)) << line;
    const std::string kind = fields.front();
    fields.erase(fields.begin());
    if (kind == "GROUP") {
      ASSERT_EQ(fields.size(), 1u) << line;
      ASSERT_EQ(groups.count(fields[0]), 0u) << "the group " << fields[0] << " twice";
      order.push_back(fields[0]);
      current = &groups[fields[0]];
      continue;
    }
    ASSERT_NE(current, nullptr) << "a line outside a group: " << line;
    if (kind == "HEADING") current->Heading = fields;
    else if (kind == "UNIT") current->Unit = fields;
    else if (kind == "TYPE") current->Type = fields;
    else if (kind == "DATA") current->Rows.push_back(fields);
    else FAIL() << "a line of the kind " << kind << ": " << line;
  }
  for (const char* name : {"PROJ", "TRAN", "LOCA", "GEOL", "DETL", "ABBR", "TYPE", "UNIT"})
    EXPECT_EQ(groups.count(name), 1u) << name << " in " << ::testing::PrintToString(order);
  if (::testing::Test::HasFailure()) return;
  const auto column = [&](const std::string& group, const std::string& heading) {
    std::vector<std::string> values;
    const TGroup& g = groups.at(group);
    const auto at = std::find(g.Heading.begin(), g.Heading.end(), heading);
    if (at == g.Heading.end()) return values;
    for (const auto& row : g.Rows) values.push_back(row.at(size_t(at - g.Heading.begin())));
    return values;
  };
  const std::vector<std::string> units = column("UNIT", "UNIT_UNIT"), types = column("TYPE", "TYPE_TYPE");
  std::set<std::pair<std::string, std::string>> abbreviations;
  {
    const std::vector<std::string> headings = column("ABBR", "ABBR_HDNG"), codes = column("ABBR", "ABBR_CODE");
    ASSERT_EQ(headings.size(), codes.size());
    for (size_t i = 0; i < codes.size(); ++i) abbreviations.insert({headings[i], codes[i]});
  }
  for (const auto& [name, g] : groups) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(g.Heading.empty());
    EXPECT_EQ(g.Unit.size(), g.Heading.size());
    EXPECT_EQ(g.Type.size(), g.Heading.size());
    for (const auto& row : g.Rows) EXPECT_EQ(row.size(), g.Heading.size()) << ::testing::PrintToString(row);
    for (const std::string& unit : g.Unit)
      if (!unit.empty()) EXPECT_NE(std::find(units.begin(), units.end(), unit), units.end()) << unit;
    for (size_t k = 0; k < g.Type.size(); ++k) {
      EXPECT_NE(std::find(types.begin(), types.end(), g.Type[k]), types.end()) << g.Type[k];
      if (g.Type[k] != "PA" || k >= g.Heading.size()) continue;
      for (const auto& row : g.Rows)
        if (k < row.size() && !row[k].empty())
          EXPECT_EQ(abbreviations.count({g.Heading[k], row[k]}), 1u) << g.Heading[k] << " " << row[k];
    }
  }
  // one project, the demo's; one location a borehole, each that GEOL names
  ASSERT_EQ(groups.at("PROJ").Rows.size(), 1u);
  EXPECT_EQ(column("PROJ", "PROJ_ID"), std::vector<std::string>{"DEMO01"});
  EXPECT_FALSE(column("PROJ", "PROJ_NAME").front().empty());
  const std::vector<std::string> locations = column("LOCA", "LOCA_ID");
  EXPECT_EQ(std::set<std::string>(locations.begin(), locations.end()),
            (std::set<std::string>{"Borehole 1", "Borehole 2", "Borehole 3"}));
  EXPECT_EQ(locations.size(), 3u);
  for (const std::string& layer : column("GEOL", "LOCA_ID"))
    EXPECT_NE(std::find(locations.begin(), locations.end(), layer), locations.end()) << layer;
  EXPECT_EQ(groups.at("GEOL").Rows.size(), 4u + 5u + 6u);
  // the values are written as their types say
  const std::regex twoDecimals("-?[0-9]+\\.[0-9]{2}"), date("[0-9]{4}-[0-9]{2}-[0-9]{2}");
  for (const char* heading : {"LOCA_NATE", "LOCA_NATN", "LOCA_GL"})
    for (const std::string& value : column("LOCA", heading))
      EXPECT_TRUE(std::regex_match(value, twoDecimals)) << heading << " " << value;
  for (const std::string& value : column("LOCA", "LOCA_STAR")) EXPECT_TRUE(std::regex_match(value, date)) << value;
}

TEST_F(ServiceProgram, ADamagedPublicationFileDoesNotStopTheStartNorChangeTheMethodList) {
  const std::string root = (dir_ / "demo").string();
  const fs::path config = dir_ / "demo" / "CONFIG";
  ASSERT_TRUE(fs::exists(config / "Demo.SPC"));
  auto methodList = [&](const std::string& name) {
    const std::string copy = (dir_ / (name + ".db")).string();
    fs::copy_file(dir_ / "demo" / "DEMO.db", copy, fs::copy_options::overwrite_existing);
    const std::string out = (dir_ / (name + ".log")).string();
    const pid_t pid = Spawn({STAVIX_DEV_EXE, root, "publish", copy, (dir_ / name).string()}, out);
    EXPECT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid, std::chrono::seconds(60)), 0) << ReadFile(out);
    // the names before the first report of a run
    std::string names;
    std::istringstream lines(ReadFile(out));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("AGS", 0) == 0) break;
      if (line.rfind("Dialog ", 0) != 0) names += line + "\n";
    }
    return names;
  };
  const std::string before = methodList("before");
  EXPECT_NE(before.find("Export to AGS-format\n"), std::string::npos) << before;
  EXPECT_EQ(before.substr(before.size() - 5), "Demo\n") << before;

  const std::string good = ReadFile((config / "Demo.SPC").string());
  std::ofstream(config / "Damaged.SPC", std::ios::binary) << good.substr(0, good.size() / 2);
  std::ofstream(config / "Foreign.SPC", std::ios::binary) << "no publication";
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  EXPECT_EQ(HttpGet(httpPort_, "/Info").Status, 200);
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
  EXPECT_EQ(methodList("after"), before);
}

// The cells a) to i) of the DIN 4022 sheet show the texts of borehole 1's
// layers (silt, clay, sand, gravel from the top), not the names of the
// macros that read them; the soil names stand top to bottom.
TEST_F(ServiceProgram, TheDemoDIN4022SheetFillsTheCellsOfEachLayer) {
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const THttpAnswer pdf = HttpGet(httpPort_, "/GetPrintFile?LAYOUT=DIN4022&PRJID=DEMO01&LOCID=1");
  ASSERT_EQ(pdf.Status, 200) << pdf.Head << pdf.Body.substr(0, 2000);
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(pdf.Body.data(), int(pdf.Body.size())));
  ASSERT_TRUE(doc);
  std::unique_ptr<poppler::page> first(doc->create_page(0));
  ASSERT_TRUE(first);
  const std::string text = PageText(*first);
  // b) to g) of the sand layer: supplement, condition by material (wet: it
  // lies below the groundwater) and by drilling, colour, usual and
  // geological name; nothing below the water is moist, and the basin clay
  // above the sand is no Tertiary clay
  for (const char* cell : {"mittelsandig", "nass", "leicht zu bohren", "braun", "Flusssand", "Quart"})
    EXPECT_NE(text.find(cell), std::string::npos) << cell << "\n" << text;
  for (const char* wrong : {"erdfeucht", "Terti"}) EXPECT_EQ(text.find(wrong), std::string::npos) << wrong << "\n" << text;
  for (const char* macro : {"PETRO", "ERGBEM", "BESCHB", "FARBE", "GENESE", "STRAT", "GRUPPE", "KALK", "BEMERK"})
    EXPECT_EQ(text.find(macro), std::string::npos) << macro << "\n" << text;
  // the head: the project line from the head data, no macro left raw, and
  // the drilling time from its first to its last day
  EXPECT_EQ(text.find('$'), std::string::npos) << text;
  for (const char* word : {"Projekt:", "DEMO01", "Bohrzeit:", "04.03.2024", "06.03.2024"})
    EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
  // the a) cells, one per layer block, top to bottom
  std::vector<std::pair<double, std::string>> names;
  for (const poppler::text_box& box : first->text_list()) {
    const std::string t = box.text().to_latin1();
    for (const char* soil : {"Schluff,", "Ton,", "Sand,", "Kies,"})
      if (t == soil) names.emplace_back(box.bbox().top(), t);
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> ordered;
  for (const auto& n : names) ordered.push_back(n.second);
  EXPECT_EQ(ordered, (std::vector<std::string>{"Schluff,", "Ton,", "Sand,", "Kies,"}));
  ASSERT_EQ(names.size(), 4u);

  // Sheet units (0.1 mm) to PDF points.
  const auto pt = [](double units) { return units * 72.0 / 254.0; };
  // "Wasserführung": the head's groundwater levels, struck at 3.20 m and
  // risen to 2.75 m, stand in the remarks of the layer from 2 to 4 m (clay).
  std::vector<std::pair<double, std::string>> readings;
  for (const poppler::text_box& box : first->text_list()) {
    const std::string t = box.text().to_latin1();
    if (t == "angetroffen" || t == "gestiegen") {
      readings.emplace_back(box.bbox().top(), t);
      EXPECT_GE(box.bbox().left(), pt(1400)) << t;
      EXPECT_LE(box.bbox().right(), pt(1700)) << t;
    }
  }
  std::sort(readings.begin(), readings.end());
  ASSERT_EQ(readings.size(), 2u) << text;
  // in the order they were taken: struck, then risen
  EXPECT_EQ(readings.front().second, "angetroffen") << text;
  for (const auto& r : readings) {
    EXPECT_GT(r.first, names[1].first) << r.second;  // below the top of the clay layer's block
    EXPECT_LT(r.first, names[2].first) << r.second;  // above the sand layer's
  }
  // each reading's kind, then its depth (the narrow column wraps the line)
  for (const char* reading : {"angetroffen 3.20m", "gestiegen 2.75m"})
    EXPECT_NE(text.find(reading), std::string::npos) << reading << "\n" << text;

  // "Entnommene Proben": each of the five samples with its kind "W" in the
  // column "Art" (x 1700 to 1780) and its number in the column "Nr" (1780
  // to 1860), neither running into the other, below the column headers.
  std::vector<std::pair<double, std::string>> kinds, numbers;
  for (const poppler::text_box& box : first->text_list()) {
    const std::string t = box.text().to_latin1();
    const poppler::rectf r = box.bbox();
    if (r.top() < pt(925)) continue;
    if (r.left() >= pt(1690) && r.right() <= pt(1870)) {
      if (t == "W") {
        EXPECT_GE(r.left(), pt(1700)) << t;
        EXPECT_LE(r.right(), pt(1780)) << t;
        kinds.emplace_back(r.top(), t);
      } else {
        EXPECT_GE(r.left(), pt(1780)) << t;
        EXPECT_LE(r.right(), pt(1860)) << t;
        numbers.emplace_back(r.top(), t);
      }
    }
  }
  std::sort(kinds.begin(), kinds.end());
  std::sort(numbers.begin(), numbers.end());
  ASSERT_EQ(kinds.size(), 5u) << text;
  ASSERT_EQ(numbers.size(), 5u) << text;
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(numbers[i].second, std::to_string(i + 1));
    EXPECT_NEAR(kinds[i].first, numbers[i].first, 1.0) << i;
  }
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The layout "TimeLine": the pH of the first filter of borehole 1 over the
// year of its readings, with the dates of the first and last reading at the
// ends of the time axis, the formula of the linear trend and the mean line
// in the legend; a request's time interval moves the axis ends, and the
// portal page links every labelled date to the same page of an interval with
// readings, from the first day of the date's month.
TEST_F(ServiceProgram, TheTimeLineShowsTheFilterReadingsWithTheirMeanAndTrend) {
  std::unique_ptr<poppler::document> doc;
  std::unique_ptr<poppler::page> page;
  StartAndGetPdfPage("/GetImage?LAYOUT=TimeLine&PRJID=DEMO01&LOCID=1&ImageType=PDF", doc, page);
  double first = -1, last = -1;
  std::string text;
  for (const poppler::text_box& box : page->text_list()) {
    const std::string t = box.text().to_latin1();
    text += t + " ";
    if (t == "15.01.2025") first = box.bbox().left();
    if (t == "15.12.2025") last = box.bbox().left();
  }
  ASSERT_GE(first, 0) << text;
  ASSERT_GE(last, 0) << text;
  EXPECT_LT(first, last) << text;
  // The mean of the twelve readings, and "y = <slope>x + <constant>" (" - " for a negative constant).
  EXPECT_NE(text.find("Mean 7.24666666667"), std::string::npos) << text;
  const size_t formula = text.find("y = ");
  ASSERT_NE(formula, std::string::npos) << text;
  const std::string rest = text.substr(formula, 40);
  EXPECT_TRUE(rest.find("x + ") != std::string::npos || rest.find("x - ") != std::string::npos) << rest;

  GetPdfPage("/GetImage?LAYOUT=TimeLine&PRJID=DEMO01&LOCID=1&ImageType=PDF"
             "&QLConfig1=TimeLineAxisRange~Param1=01.03.2025~Param2=01.09.2025",
             doc, page);
  const std::string moved = PageText(*page);
  EXPECT_NE(moved.find("01.03.2025"), std::string::npos) << moved;
  EXPECT_NE(moved.find("01.09.2025"), std::string::npos) << moved;
  EXPECT_EQ(moved.find("15.12.2025"), std::string::npos) << moved;
  // An interval that does not end after its start holds no reading: refused.
  for (const char* interval : {"Param1=01.09.2025~Param2=01.03.2025", "Param1=15.12.2025~Param2=15.12.2025"}) {
    const THttpAnswer refused = HttpGet(httpPort_, std::string("/GetImage?LAYOUT=TimeLine&PRJID=DEMO01&LOCID=1"
                                                               "&ImageType=PDF&QLConfig1=TimeLineAxisRange~") +
                                                       interval);
    EXPECT_EQ(refused.Status, 400) << interval << "\n" << refused.Head;
  }

  const THttpAnswer portal = HttpGet(httpPort_, "/GetPortalPage?LAYOUT=TimeLine&ObjectID1=DEMO010001%3F%3F%3F000");
  ASSERT_EQ(portal.Status, 200) << portal.Head << portal.Body.substr(0, 2000);
  const std::string area = "<AREA SHAPE=RECT COORDS=\"";
  // the labels' links; the page's way back to the start page is none of them
  const TE2EBackLink back = E2EBackLink(portal.Body);
  std::set<std::string> backTargets;
  for (const TE2EPortalLink& l : E2EPortalPage(portal.Body).Links)
    if (back.Covers(l)) backTargets.insert(l.Target);
  std::vector<std::string> links;
  for (size_t pos = portal.Body.find(area); pos != std::string::npos; pos = portal.Body.find(area, pos + 1)) {
    const size_t href = portal.Body.find("HREF=\"", pos) + 6;
    const std::string link = portal.Body.substr(href, portal.Body.find('"', href) - href);
    if (link == "NULL" || backTargets.count(E2EServicePath(link))) continue;
    links.push_back(link);
  }
  ASSERT_GE(links.size(), 3u) << portal.Body;
  std::vector<std::string> distinct = links;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  EXPECT_EQ(distinct.size(), links.size()) << portal.Body;
  // A label's link opens the page again.
  const THttpAnswer again = HttpGet(httpPort_, links.front().substr(links.front().find("/getportalpage?")));
  EXPECT_EQ(again.Status, 200) << again.Head << again.Body.substr(0, 2000);
  // Every label's link, the last one's included, leads to the chart of an
  // interval that holds readings: its picture shows the pH curve (drawn in
  // blue) in the chart above the legend, whose sample of the curve is left
  // out. A year without readings shows none.
  const auto curvePixels = [](const std::string& png) {
    const TE2EImage image = E2EPng(png);
    int n = 0;
    // the chart ends 1,500 of the page's 2,970 tenths of a millimetre down, the legend starts at 1,600
    const uint32_t legendTop = uint32_t(image.Height * 1550.0 / 2970.0);
    for (uint32_t y = 0; y < legendTop; ++y)
      for (uint32_t x = 0; x < image.Width; ++x) {
        const uint8_t* p = &image.Pixels[(size_t(y) * image.Width + x) * 3];
        n += p[2] >= 100 && p[0] < 60 && p[1] < 60;
      }
    return n;
  };
  const THttpAnswer noReadings = HttpGet(httpPort_, "/GetImage?LAYOUT=TimeLine&PRJID=DEMO01&LOCID=1&ImageType=PNG"
                                                    "&QLConfig1=TimeLineAxisRange~Param1=01.01.2024~Param2=31.12.2024");
  ASSERT_EQ(noReadings.Status, 200) << noReadings.Head;
  EXPECT_EQ(curvePixels(noReadings.Body), 0);
  // The same holds for the labels of the pages the links lead to, whose
  // intervals end after the last reading: a label there after the last
  // reading, or at the interval's end, leads to readings too.
  std::vector<std::string> targets;
  for (const std::string& link : links) targets.push_back(E2EServicePath(link));
  for (int level = 1; level <= 2; ++level) {
    std::set<std::string> next;
    for (const std::string& target : targets) {
      SCOPED_TRACE("level " + std::to_string(level) + ": " + target);
      const THttpAnswer followed = HttpGet(httpPort_, target);
      ASSERT_EQ(followed.Status, 200) << followed.Head << followed.Body.substr(0, 2000);
      const TE2EPortalPage page = E2EPortalPage(followed.Body);
      ASSERT_FALSE(page.Image.empty()) << followed.Body;
      const THttpAnswer png = HttpGet(httpPort_, page.Image);
      ASSERT_EQ(png.Status, 200) << png.Head;
      EXPECT_GT(curvePixels(png.Body), 8);
      const TE2EBackLink pageBack = E2EBackLink(followed.Body);
      for (const TE2EPortalLink& l : page.Links)
        if (l.Target != "NULL" && !pageBack.Covers(l)) next.insert(l.Target);
    }
    targets.assign(next.begin(), next.end());
  }
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The addresses a page refers to: every href and src attribute, as libxml2's
// HTML parser reads them (entities decoded), and every url() of a style
// element or attribute.
std::vector<std::string> E2EPageReferences(const std::string& html) {
  std::vector<std::string> refs;
  const htmlDocPtr doc = htmlReadMemory(html.data(), int(html.size()), nullptr, "UTF-8",
                                        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                            HTML_PARSE_NONET);
  if (!doc) return refs;
  const std::regex cssUrl(R"(url\(\s*['"]?([^'")]+)['"]?\s*\))", std::regex::icase);
  const auto styleUrls = [&](const std::string& css) {
    for (std::sregex_iterator m(css.begin(), css.end(), cssUrl), end; m != end; ++m) refs.push_back((*m)[1]);
  };
  const auto text = [](xmlChar* value) {
    std::string s = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return s;
  };
  std::function<void(xmlNode*)> walk = [&](xmlNode* node) {
    for (; node; node = node->next) {
      if (node->type != XML_ELEMENT_NODE) continue;
      const std::string tag = reinterpret_cast<const char*>(node->name);
      for (xmlAttr* a = node->properties; a; a = a->next) {
        const std::string name = reinterpret_cast<const char*>(a->name);
        const std::string value = text(xmlNodeListGetString(doc, a->children, 1));
        if (strcasecmp(name.c_str(), "href") == 0 || strcasecmp(name.c_str(), "src") == 0) refs.push_back(value);
        if (strcasecmp(name.c_str(), "style") == 0) styleUrls(value);
      }
      if (strcasecmp(tag.c_str(), "style") == 0) styleUrls(text(xmlNodeGetContent(node)));
      walk(node->children);
    }
  };
  walk(xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  return refs;
}

// The request target that an address on a page at target leads to when it
// is one of the service's own on port; empty for an address elsewhere (another
// host, port or scheme), for a bare fragment and for "NULL", which an image
// map writes for an area without link.
std::string E2EOwnTarget(std::string ref, uint16_t port, const std::string& target) {
  while (!ref.empty() && std::isspace(static_cast<unsigned char>(ref.front()))) ref.erase(0, 1);
  while (!ref.empty() && std::isspace(static_cast<unsigned char>(ref.back()))) ref.pop_back();
  ref = ref.substr(0, ref.find('#'));
  if (ref.empty() || strcasecmp(ref.c_str(), "NULL") == 0) return {};
  std::string rest;
  static const std::regex scheme("^([A-Za-z][A-Za-z0-9+.-]*):(.*)$");
  std::smatch m;
  if (ref.rfind("//", 0) == 0) ref = "http:" + ref;
  if (std::regex_match(ref, m, scheme)) {
    if (strcasecmp(m[1].str().c_str(), "http") != 0 || m[2].str().rfind("//", 0) != 0) return {};
    const std::string authority = m[2].str().substr(2);
    const size_t end = authority.find_first_of("/?");
    const std::string host = authority.substr(0, end);
    const std::string p = ":" + std::to_string(port);
    if (strcasecmp(host.c_str(), ("127.0.0.1" + p).c_str()) != 0 && strcasecmp(host.c_str(), ("localhost" + p).c_str()) != 0)
      return {};
    rest = end == std::string::npos ? "/" : authority.substr(end);
    return rest.front() == '?' ? "/" + rest : rest;
  }
  if (ref.front() == '/') return ref;
  // relative to the folder of the page's path
  const std::string path = target.substr(0, target.find('?'));
  return path.substr(0, path.rfind('/') + 1) + ref;
}

// The whole demo site as a user clicks through it: from /Info to the site's
// start page and from there three levels of links down, every link and image
// of every page is fetched once (a getportalfile file is delivered only
// once), and none answers an error. The start page leads, among others, to
// the time line, whose date labels lead to the time line of a shorter
// interval, whose labels lead on again. Only the service's own addresses are
// followed.
TEST_F(ServiceProgram, EveryLinkAndImageOfTheDemoSiteAnswers) {
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  // /Info is level 0, the start page level 1: the links of the pages down to
  // level 3 below the start page are followed
  constexpr int kLastLevel = 4;
  struct TVisit {
    std::string Target, From;
    int Level;
  };
  std::deque<TVisit> queue{{"/Info", "", 0}};
  std::set<std::string> seen{"/Info"};
  std::vector<std::string> failed;
  size_t pages = 0;
  int deepest = 0;
  const std::regex html("\r\nContent-Type:[ \t]*text/html", std::regex::icase);
  const std::regex location("\r\nLocation:[ \t]*([^\r\n]*)", std::regex::icase);
  while (!queue.empty()) {
    const TVisit visit = queue.front();
    queue.pop_front();
    const THttpAnswer answer = HttpGet(httpPort_, visit.Target);
    deepest = std::max(deepest, visit.Level);
    if (answer.Status < 200 || answer.Status >= 400)
      failed.push_back(std::to_string(answer.Status) + " " + visit.Target + " (level " + std::to_string(visit.Level) +
                       ", from " + visit.From + ")");
    if (visit.Level >= kLastLevel) continue;
    std::vector<std::string> refs;
    std::smatch m;
    if (answer.Status >= 300 && answer.Status < 400 && std::regex_search(answer.Head, m, location))
      refs.push_back(m[1]);
    if (answer.Status == 200 && std::regex_search(answer.Head, html)) {
      ++pages;
      for (const std::string& ref : E2EPageReferences(answer.Body)) refs.push_back(ref);
    }
    for (const std::string& ref : refs) {
      const std::string target = E2EOwnTarget(ref, httpPort_, visit.Target);
      if (!target.empty() && seen.insert(target).second) queue.push_back({target, visit.Target, visit.Level + 1});
    }
  }
  EXPECT_TRUE(failed.empty()) << failed.size() << " of " << seen.size() << " addresses failed:\n"
                              << [&failed] {
                                   std::string all;
                                   for (const std::string& f : failed) all += f + "\n";
                                   return all;
                                 }();
  // the crawl went all the way down, through the site's pages and the time
  // line's intervals
  EXPECT_EQ(deepest, kLastLevel);
  EXPECT_GT(pages, 20u);
  EXPECT_GT(seen.size(), 40u);
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// The README's address of the demo's web map answers a page made anew for
// each visit, again and again: a page that tidy accepts, whose script element
// loads the script made with it from the service; the script with the base
// map, the map centre and the link of its GeoJSON; the GeoJSON with the three
// boreholes and their short names and without coordinate or EPSG fields. The
// page, script and data come with their registered media types. stavix-dev's
// webmap command makes the same files.
TEST_F(ServiceProgram, TheDemoWebMapOpensAgainAndAgainAtItsAddress) {
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const std::string service = "http://127.0.0.1:" + std::to_string(httpPort_);
  const std::string address = "/GetMap?WEBSITE=Demo&MapName=Site%20map";
  const std::regex name("STAVIX_[0-9A-F]{32}\\.(html|js|json)");
  const std::regex scriptElement("<script src=\"" + service +
                                 "/getportalfile\\?WEBSITE=Demo&amp;FILE=(STAVIX_[0-9A-F]{32}\\.js)\" "
                                 "type=\"text/javascript\"></script>");
  const std::regex dataLink(service + "/getportalfile\\?WEBSITE=Demo&FILE=(STAVIX_[0-9A-F]{32}\\.json)");
  auto contentType = [](const THttpAnswer& a) {
    std::smatch m;
    static const std::regex type("\r\nContent-Type:[ \t]*([^\r\n;]*)", std::regex::icase);
    return std::regex_search(a.Head, m, type) ? m[1].str() : std::string();
  };
  std::set<std::string> scripts;
  for (int visit = 1; visit <= 2; ++visit) {
    SCOPED_TRACE("visit " + std::to_string(visit));
    const std::string run = std::to_string(visit);
    const THttpAnswer page = HttpGet(httpPort_, address);
    ASSERT_EQ(page.Status, 200) << page.Head << page.Body;
    EXPECT_EQ(contentType(page), "text/html");
    const TToolCheck tidy = CheckBody(dir_ / ("webmap-" + run + ".html"), page.Body, {"/usr/bin/tidy", "-q", "-e"});
    EXPECT_TRUE(tidy.Exit == 0 || tidy.Exit == 1) << "tidy reports errors: " << tidy.Output << page.Body;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page.Body, m, scriptElement)) << page.Body;
    const std::string scriptName = m[1];
    EXPECT_TRUE(scripts.insert(scriptName).second) << "the script " << scriptName << " was made before";

    const THttpAnswer script = HttpGet(httpPort_, "/getportalfile?WEBSITE=Demo&FILE=" + scriptName);
    ASSERT_EQ(script.Status, 200) << script.Head;
    EXPECT_EQ(contentType(script), "text/javascript");
    for (const char* part : {"var BaseMapLayer = new ol.layer.Tile({source: new ol.source.OSM()});",
                             "3500265.00000000,5800252.50000000",
                             // the centre's system declared, and the view in it
                             "ol.proj.proj4.register(proj4);",
                             "new ol.View({projection: 'EPSG:31467', center: MapCenter",
                             // each borehole's short name on the map
                             "feature.get('SHORTNAME')"})
      EXPECT_NE(script.Body.find(part), std::string::npos) << part << "\n" << script.Body;
    ASSERT_TRUE(std::regex_search(script.Body, m, dataLink)) << script.Body;
    const std::string dataName = m[1];

    const THttpAnswer json = HttpGet(httpPort_, "/getportalfile?WEBSITE=Demo&FILE=" + dataName);
    ASSERT_EQ(json.Status, 200) << json.Head;
    EXPECT_EQ(contentType(json), "application/json");
    const TToolCheck ogr = CheckBody(dir_ / ("webmap-" + run + ".geojson"), json.Body, {"/usr/bin/ogrinfo", "-al", "-q"});
    ASSERT_EQ(ogr.Exit, 0) << ogr.Output;
    const std::string& features = ogr.Output;
    size_t count = 0;
    for (size_t at = features.find("OGRFeature("); at != std::string::npos; at = features.find("OGRFeature(", at + 1))
      ++count;
    EXPECT_EQ(count, 3u) << features;
    for (const char* hole : {"SHORTNAME (String) = B1", "SHORTNAME (String) = B2", "SHORTNAME (String) = B3"})
      EXPECT_NE(features.find(hole), std::string::npos) << hole << "\n" << features;
    for (const char* field : {"XCOORD", "YCOORD", "EPSG ("}) EXPECT_EQ(features.find(field), std::string::npos) << field;
  }
  // a map the archive does not hold
  EXPECT_EQ(HttpGet(httpPort_, "/GetMap?WEBSITE=Demo&MapName=No%20such%20map").Status, 404);

  const std::string out = (dir_ / "webmap.log").string();
  const pid_t dev = Spawn({STAVIX_DEV_EXE, (dir_ / "demo").string(), "webmap", (dir_ / "demo" / "tmp").string(),
                           service, "Demo"},
                          out);
  ASSERT_GT(dev, 0);
  ASSERT_EQ(WaitExit(dev, std::chrono::seconds(120)), 0) << ReadFile(out);
  std::vector<std::string> names;
  {
    std::istringstream lines(ReadFile(out));
    std::string line;
    while (std::getline(lines, line))
      if (!line.empty()) names.push_back(fs::path(line).filename().string());
  }
  ASSERT_EQ(names.size(), 3u) << ReadFile(out);
  for (const std::string& n : names) EXPECT_TRUE(std::regex_match(n, name)) << n;

  // In a real browser that opens the README's address twice, with the page,
  // script and GeoJSON from the service and only the map library served
  // locally, all three boreholes lie inside the map's view each time,
  // spreading over a good part of it, each with its short name beside it,
  // and the view centres on them: 3500265 / 5800252.5 in EPSG 31467 is
  // 9.003E 52.336N.
  const std::string webmapCheck = (fs::path(STAVIX_BROWSER_CHECK).parent_path() / "webmap_check.py").string();
  for (int visit = 1; visit <= 2; ++visit) {
    const std::string browserOut = (dir_ / ("webmap-browser-" + std::to_string(visit) + ".log")).string();
    const pid_t browser = Spawn({webmapCheck, service + address, "--features", "3", "--names", "B1,B2,B3", "--lon",
                                 "9.003", "--lat", "52.336", "--tolerance", "0.01"},
                                browserOut);
    ASSERT_GT(browser, 0);
    const int browserRc = WaitExit(browser, std::chrono::seconds(90));
    if (browserRc < 0) {
      kill(browser, SIGKILL);
      WaitExit(browser, std::chrono::seconds(10));
    }
    if (browserRc == 77) {
      EXPECT_EQ(Stop(), 0) << ReadFile(log_);
      GTEST_SKIP() << ReadFile(browserOut);
    }
    EXPECT_EQ(browserRc, 0) << "visit " << visit << ":\n" << ReadFile(browserOut);
  }
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);
}

// A time range without readings draws an empty chart whose legend lists
// nothing; on the page of the year's last reading the legend lists only the
// series, not the mean and trend the chart does not draw there, and no date
// label is printed over another. A "+" between the parts of a quick-view
// setting works as "~" does, and a setting the layout does not take is
// named in the log. A report with nothing to print answers 404 with the
// reason on the error page.
TEST_F(ServiceProgram, QuickViewSettingsTimeLineLegendsAndEmptyReportsSayWhatTheyDo) {
  // The reference list "DemoRefs" without the layouts it refers to, and the
  // layout list "Demo" without its file.
  fs::rename(dir_ / "demo" / "web" / "DemoRefs", dir_ / "demo" / "web" / "DemoRefs.gone");
  fs::remove(dir_ / "demo" / "web" / "Demo.sll");
  Start();
  ASSERT_TRUE(WaitForPort(httpPort_, true)) << ReadFile(log_);
  const auto pdf = [&](const std::string& query, int& pages) {
    const THttpAnswer answer = HttpGet(httpPort_, "/GetImage?PRJID=DEMO01&LOCID=1&ImageType=PDF&" + query);
    EXPECT_EQ(answer.Status, 200) << query << "\n" << answer.Head;
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(answer.Body.data(), int(answer.Body.size())));
    pages = doc ? doc->pages() : 0;
    std::vector<std::pair<std::string, poppler::rectf>> words;
    for (int i = 0; doc && i < doc->pages(); ++i) {
      std::unique_ptr<poppler::page> page(doc->create_page(i));
      for (const poppler::text_box& box : page->text_list()) words.emplace_back(box.text().to_latin1(), box.bbox());
    }
    return words;
  };
  const auto has = [](const auto& words, const std::string& text) {
    return std::any_of(words.begin(), words.end(), [&](const auto& w) { return w.first == text; });
  };
  // "pH" stands in the value axis' title, and in the legend for the series
  // and before its trend.
  const auto count = [](const auto& words, const std::string& text) {
    return std::count_if(words.begin(), words.end(), [&](const auto& w) { return w.first == text; });
  };
  int pages = 0;

  // No readings in 2030: no legend item (the pH series, its mean and trend).
  auto words = pdf("LAYOUT=TimeLine&QLConfig1=TimeLineAxisRange~Param1=01.01.2030~Param2=01.01.2031", pages);
  EXPECT_TRUE(has(words, "01.01.2030"));
  for (const char* item : {"Mean", "Trend"}) EXPECT_FALSE(has(words, item)) << item;
  EXPECT_EQ(count(words, "pH"), 1);
  // From the last reading to the year's end: the reading's mark, no mean or
  // trend; the labels of the time axis do not overlap.
  words = pdf("LAYOUT=TimeLine&QLConfig1=TimeLineAxisRange~Param1=15.12.2025~Param2=31.12.2025", pages);
  EXPECT_EQ(count(words, "pH"), 2);
  EXPECT_FALSE(has(words, "Mean"));
  EXPECT_FALSE(has(words, "Trend"));
  std::vector<poppler::rectf> labels;
  for (const auto& [text, box] : words)
    if (text.size() == 10 && text.compare(2, 8, ".12.2025") == 0) labels.push_back(box);
  ASSERT_GE(labels.size(), 3u);
  for (size_t i = 0; i < labels.size(); ++i)
    for (size_t k = i + 1; k < labels.size(); ++k) {
      const poppler::rectf& a = labels[i];
      const poppler::rectf& b = labels[k];
      const bool cover = std::min(a.right(), b.right()) - std::max(a.left(), b.left()) > 0.5 &&
                         std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) > 0.5;
      EXPECT_FALSE(cover) << a.left() << " " << b.left();
    }
  // Between two readings, with none in the range: the value axis takes
  // neither, and the curve between them and the trend through all readings
  // run far above the chart. Nothing is drawn of the series, so the legend
  // lists nothing, and neither the trend's formula nor the mean is written.
  words = pdf("LAYOUT=TimeLine&QLConfig1=TimeLineAxisRange~Param1=20.01.2025~Param2=10.02.2025", pages);
  EXPECT_TRUE(has(words, "20.01.2025"));
  EXPECT_EQ(count(words, "pH"), 1);
  for (const char* item : {"Mean", "Trend", "y", "="}) EXPECT_FALSE(has(words, item)) << item;
  // The whole year still lists everything.
  words = pdf("LAYOUT=TimeLine", pages);
  for (const char* item : {"Mean", "Trend"}) EXPECT_TRUE(has(words, item)) << item;
  EXPECT_EQ(count(words, "pH"), 3);

  // "+" between the parts, as typed in the address bar.
  int tilde = 0;
  pdf("LAYOUT=Log&QLConfig1=447~Param1=5", tilde);
  pdf("LAYOUT=Log&QLConfig1=447+Param1=5", pages);
  EXPECT_GT(tilde, 1);
  EXPECT_EQ(pages, tilde);
  words = pdf("LAYOUT=TimeLine&QLConfig1=TimeLineAxisRange+Param1=01.03.2025+Param2=01.09.2025", pages);
  EXPECT_TRUE(has(words, "01.03.2025"));
  EXPECT_TRUE(has(words, "01.09.2025"));
  EXPECT_FALSE(has(words, "15.12.2025"));
  const THttpAnswer zero = HttpGet(httpPort_, "/GetImage?LAYOUT=Log&PRJID=DEMO01&LOCID=1&ImageType=PDF&QLConfig1=447+Param1=0");
  EXPECT_EQ(zero.Status, 400) << zero.Head;
  // A setting the layout does not take changes nothing and is named in the log.
  pdf("LAYOUT=Log&QLConfig1=Nope~Param1=5", pages);
  pdf("LAYOUT=Log&QLConfig2=447%20Param1=5", pages);
  EXPECT_EQ(pages, 1);

  // A report whose list holds no layout to print: 404, the reason on the page.
  const THttpAnswer nothing =
      HttpGet(httpPort_, "/GetPortalReport?LAYOUTLIST=DemoRefs&REPORTNAME=Logs&ObjectID1=DEMO010001%3F%3F%3F000");
  EXPECT_EQ(nothing.Status, 404) << nothing.Head;
  EXPECT_NE(nothing.Body.find("Error page"), std::string::npos);
  EXPECT_NE(nothing.Body.find("<p>The layout list DemoRefs contains no layouts.</p>"), std::string::npos)
      << nothing.Body;
  // A layout list whose file is missing: 404, the file named on the page
  // without the server's folders.
  const THttpAnswer noFile =
      HttpGet(httpPort_, "/GetPortalReport?LAYOUTLIST=Demo&REPORTNAME=Logs&ObjectID1=DEMO010001%3F%3F%3F000");
  EXPECT_EQ(noFile.Status, 404) << noFile.Head;
  EXPECT_NE(noFile.Body.find("<p>The file Demo.sll does not exist.</p>"), std::string::npos) << noFile.Body;
  EXPECT_EQ(noFile.Body.find(dir_.string()), std::string::npos) << noFile.Body;
  // so does an unknown layout
  const THttpAnswer unknown = HttpGet(httpPort_, "/GetImage?LAYOUT=Nope&PRJID=DEMO01&LOCID=1");
  EXPECT_EQ(unknown.Status, 404) << unknown.Head;
  EXPECT_NE(unknown.Body.find("[Nope] has not been configured for the website."), std::string::npos) << unknown.Body;
  EXPECT_EQ(Stop(), 0) << ReadFile(log_);

  const std::string serverLog = ReadFile((dir_ / "demo" / "log" / "HTTP-Server.log").string());
  EXPECT_NE(serverLog.find("The quick-view setting \"Nope~Param1=5\" was left out: the layout offers no quick-view "
                           "setting \"Nope\"."),
            std::string::npos)
      << serverLog;
  EXPECT_NE(serverLog.find("The quick-view setting \"447 Param1=5\" was left out"), std::string::npos) << serverLog;
}
