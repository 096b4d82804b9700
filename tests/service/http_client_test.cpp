// The HTTP client against local servers: a plain origin (python), a TLS
// origin with a certificate made for the test (openssl s_server) and a
// forward proxy (python); the proxy settings come from the settings store.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/StavixZip.h"
#include "platform/HttpTransfer.h"
#include "service/ServiceClasses.h"
#include "service/Stavix_HTTP.h"
#include "service/TS_HTTP_ProxyConfig.h"

// The program has to declare environ itself; Spawn passes it on so that the children run with the
// same environment as the test.
extern char** environ;

using namespace stavix;
namespace fs = std::filesystem;

namespace {

// One script plays three servers; its first argument picks the role: origin, proxy or tls.
const std::string kFixture = std::string(STAVIX_TEST_DATA) + "/http_fixture.py";

// Starts a program found through PATH and returns at once with its process id, or -1 if it could
// not be started. The child has to be reaped later, which RunToEnd, Stop and Exited do.
pid_t Spawn(const std::vector<std::string>& args) {
  // The pointers borrow the strings of args, which outlive the call. The list ends with a null
  // pointer, as the exec family requires.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The servers' and tools' chatter stays out of the test output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself instead of setting errno. A program that cannot
  // be run may also show up later, as a child that exits with 127.
  return rc == 0 ? pid : -1;
}

// Runs a program and blocks until it ends. The answer is its exit code, or -1 if it did not start
// or was ended by a signal.
int RunToEnd(const std::vector<std::string>& args) {
  const pid_t pid = Spawn(args);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Asks the process to end and waits for it, so no zombie stays behind. The guard matters because
// kill with 0 or -1 would signal a whole group of processes. Setting pid to -1 makes a second call
// do nothing.
void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// With WNOHANG waitpid returns 0 while the child runs and its id once it has ended. That second
// answer also reaps the child, so true comes at most once for each process.
bool Exited(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }

// Probes a loopback port by opening a connection and closing it without sending a byte.
bool CanConnect(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// Finds a port that was unused a moment ago. The socket is closed before the caller uses the
// number, so another process can still take it; the start of s_server therefore tries several
// ports. Some tests use the number as an address where nobody listens.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still 0 here, which makes the kernel choose the port; getsockname then tells which
  // one it took.
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

// Waits (generously: the machine may be loaded) for the port file of a fixture server.
int WaitForPortFile(const std::string& file, pid_t pid) {
  // 600 rounds of 100 ms make about a minute before giving up.
  for (int i = 0; i < 600; ++i) {
    std::ifstream in(file);
    int port = 0;
    // The file may be missing, empty or half written at this moment, so a number counts once
    // something accepts connections on it. Otherwise the next round reads the file afresh.
    if (in >> port && port > 0 && CanConnect(port)) return port;
    // A server that has died will not write its port any more, so waiting out the minute would be
    // useless. The answer 0 stands for "not running".
    if (Exited(pid)) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}

// Returns the bytes unchanged. A file that does not exist reads as an empty string, which ProxyLog
// relies on when the proxy was not used.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The servers are started once for the whole suite because starting them is slow, so their state
// is static: gtest makes a new fixture object for each test. Each test gets its own settings file
// and starts without a proxy log.
class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitServiceClasses();
    // The process id keeps test runs that go on at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("stavix_http_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "www");
    // Every byte value, so that any recoding shows.
    std::string bytes;
    // 7 has no common factor with 256, so the values 0, 7, 14 ... 252, 3, 10 ... pass through all
    // 256 bytes before they repeat. 70000 bytes hold that cycle 273 times and a part of it.
    for (int i = 0; i < 70000; ++i) bytes.push_back(char(i * 7 % 256));
    std::ofstream(dir_ / "www" / "data.bin", std::ios::binary) << bytes;
    // A zip archive made by an outside writer.
    RunToEnd({"python3", "-c",
              "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); z.writestr('sub/a.txt','alpha'); "
              "z.writestr('b.txt','beta'); z.close()",
              (dir_ / "www" / "pack.zip").string()});
    // A small archive that unpacks to 3 MiB of one byte.
    RunToEnd({"python3", "-c",
              "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED); "
              "z.writestr('readme.txt','fine'); z.writestr('zeros.bin',bytes(3<<20)); z.close()",
              (dir_ / "www" / "bomb.zip").string()});
    origin_ = Spawn({"python3", kFixture, "origin", (dir_ / "www").string(), (dir_ / "origin.port").string()});
    // The port travels back through the file, so the test does not have to choose one for the
    // python servers.
    originPort_ = WaitForPortFile((dir_ / "origin.port").string(), origin_);
    proxy_ = Spawn({"python3", kFixture, "proxy", (dir_ / "proxy.port").string(), (dir_ / "proxy.log").string()});
    proxyPort_ = WaitForPortFile((dir_ / "proxy.port").string(), proxy_);
    // The TLS origin: a self-signed certificate for 127.0.0.1, made now.
    const std::string cert = (dir_ / "cert.pem").string(), key = (dir_ / "key.pem").string();
    // If openssl is missing or fails, both TLS ports stay 0 and the TLS tests skip themselves
    // instead of failing.
    if (RunToEnd({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                  "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}) == 0) {
      // s_server is told its port from outside, so a port lost to another process between FreePort
      // and here is answered with a new one, up to five times.
      for (int attempt = 0; attempt < 5 && !tlsPort_; ++attempt) {
        const int port = FreePort();
        tls_ = Spawn({"openssl", "s_server", "-accept", std::to_string(port), "-cert", cert, "-key", key, "-www",
                      "-quiet"});
        // Again about a minute at most for each attempt, cut short when s_server exits.
        for (int i = 0; i < 600 && !tlsPort_; ++i) {
          if (CanConnect(port)) tlsPort_ = port;
          else if (Exited(tls_)) break;
          else std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!tlsPort_) Stop(tls_);
      }
      // A TLS origin that redirects (python, the same certificate).
      pyTls_ = Spawn({"python3", kFixture, "tls", cert, key, (dir_ / "www").string(), (dir_ / "tls.port").string()});
      pyTlsPort_ = WaitForPortFile((dir_ / "tls.port").string(), pyTls_);
    }
  }
  // The servers are stopped first, as they use files in the directory removed below. The
  // error_code form of remove_all reports a failure without throwing.
  static void TearDownTestSuite() {
    Stop(origin_);
    Stop(proxy_);
    Stop(tls_);
    Stop(pyTls_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The two python servers are required by the suite; the TLS ones are checked by the tests that
  // need them. A numbered settings file for each test keeps a stored proxy from reaching the next
  // test.
  void SetUp() override {
    ASSERT_GT(originPort_, 0) << "the python origin did not start";
    ASSERT_GT(proxyPort_, 0) << "the python proxy did not start";
    SetSettingsFileName((dir_ / ("settings_" + std::to_string(++settingsCount_) + ".ini")).string());
    fs::remove(dir_ / "proxy.log");
  }
  static String Origin(const std::string& path) {
    return FromUtf8("http://127.0.0.1:" + std::to_string(originPort_) + path);
  }
  // Saves the proxy settings the way the program does, through REGSave, so the client under test
  // meets them in the settings store and not through a parameter.
  static void StoreProxy(bool use, const String& user, const String& password) {
    auto config = TS_Stavix::CreateRoot<TSClass_HTTP_ProxyConfig>();
    config->SetUseProxy(use);
    config->SetProxyServer(u"127.0.0.1");
    config->SetProxyPort(uint16_t(proxyPort_));
    config->SetProxyUserName(user);
    // An empty password skips the setter, so the configuration is saved without one.
    if (!password.empty()) config->SetDecodedProxyPassword(password);
    config->REGSave();
  }
  static std::string ProxyLog() { return ReadFile(dir_ / "proxy.log"); }
  // The one error of a failed call: URL, empty line, 3015, empty line, 5444 with 5451.
  static void ExpectTransferError(const std::function<void()>& call, const String& url) {
    // Catches EStavixError alone; an exception of another type leaves the helper and fails the
    // test through gtest.
    try {
      call();
      ADD_FAILURE() << "no error for " << ToUtf8(url);
    } catch (const EStavixError& e) {
      const std::string text = e.what();
      const std::string expected = ToUtf8(url + u"\r\n\r\n" + GetMessage(3015) + u"\r\n\r\n" +
                                          GetMessageFmt(5444, {GetMessage(5451)}));
      // A search instead of a comparison allows text around the expected block.
      EXPECT_NE(text.find(expected), std::string::npos) << text;
    }
  }

  static inline fs::path dir_;
  // -1 means that no process is running, which Stop takes as nothing to do.
  static inline pid_t origin_ = -1, proxy_ = -1, tls_ = -1, pyTls_ = -1;
  // A port of 0 means that the server is not available. settingsCount_ numbers the settings files.
  static inline int originPort_ = 0, proxyPort_ = 0, tlsPort_ = 0, pyTlsPort_ = 0, settingsCount_ = 0;
};

TEST_F(HttpClientTest, FetchesUnchangedIntoStreamTextAndFile) {
  TStavixHTTP http;
  const std::string expected = ReadFile(dir_ / "www" / "data.bin");
  TMemoryStream stream;
  ASSERT_TRUE(http.Get(2492, Origin("/data.bin"), &stream));
  // The stream is handed back rewound, so a caller can read it from the start at once.
  EXPECT_EQ(stream.Position(), 0u);
  EXPECT_EQ(std::string(stream.Data().begin(), stream.Data().end()), expected);
  const fs::path target = dir_ / "copy.bin";
  EXPECT_TRUE(http.GetFile(2492, Origin("/data.bin"), FromUtf8(target.string())));
  EXPECT_EQ(ReadFile(target), expected);
  // The bytes FC and DF are ü and ß in Latin-1. The literal is split before the "e" because a hex
  // escape takes in every hex digit that follows and would read DFe as one number.
  std::ofstream(dir_ / "www" / "umlaut.txt", std::ios::binary) << "Gr\xFC\xDF" "e";  // 8-bit text
  EXPECT_EQ(http.Get(2492, Origin("/umlaut.txt")), u"Grüße");
  // No proxy was stored in this test's settings file, so the calls must have gone direct.
  EXPECT_TRUE(ProxyLog().empty());
}

// Three different causes, a missing file, a port without a listener and a scheme that is not HTTP,
// must give the same form of error.
TEST_F(HttpClientTest, FailuresRaiseOneErrorAndWriteNothing) {
  TStavixHTTP http;
  const fs::path target = dir_ / "never.bin";
  const String missing = Origin("/missing.bin");
  ExpectTransferError([&] { http.GetFile(2492, missing, FromUtf8(target.string())); }, missing);
  // The target must not even exist as an empty file after a failed download.
  EXPECT_FALSE(fs::exists(target));
  const String closed = FromUtf8("http://127.0.0.1:" + std::to_string(FreePort()) + "/x");
  ExpectTransferError([&] { http.Get(2492, closed); }, closed);
  const String badScheme = u"file:///etc/hostname";
  ExpectTransferError([&] { http.Get(2492, badScheme); }, badScheme);
}

TEST_F(HttpClientTest, TlsIsUsedForEitherCaseOfTheSchemeAndSelfSignedOriginsFail) {
  if (!tlsPort_) GTEST_SKIP() << "openssl s_server did not start";
  const std::string rest = "://127.0.0.1:" + std::to_string(tlsPort_) + "/";
  for (const char* scheme : {"https", "HTTPS"}) {
    TStavixHTTP http;
    const String url = FromUtf8(scheme + rest);
    ExpectTransferError([&] { http.Get(2492, url); }, url);  // the certificate is nobody's
    http.ExtraCAFile = (dir_ / "cert.pem").string();
    TMemoryStream page;
    EXPECT_TRUE(http.Get(2492, url, &page)) << scheme;  // trusted: the TLS page of s_server arrives
    // The -www option makes s_server answer with a status page that mentions its own name.
    EXPECT_NE(std::string(page.Data().begin(), page.Data().end()).find("s_server"), std::string::npos);
  }
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyFromHttpsToHttps) {
  if (!pyTlsPort_) GTEST_SKIP() << "the python TLS origin did not start";
  TStavixHTTP http;
  http.ExtraCAFile = (dir_ / "cert.pem").string();
  const std::string tls = "https://127.0.0.1:" + std::to_string(pyTlsPort_);
  TMemoryStream body;
  EXPECT_TRUE(http.Get(2492, FromUtf8(tls + "/to-https/data.bin"), &body));
  EXPECT_EQ(body.Size(), 70000u);
  // The three refused ways are https to http, http to http and http to https. The error has to
  // name the address that was asked for, not the target of the redirect.
  for (const String& url : {FromUtf8(tls + "/to-http/data.bin"), Origin("/to-http/data.bin"),
                            Origin("/to-https/data.bin")})
    ExpectTransferError([&] { http.Get(2492, url); }, url);  // not followed
}

// Four threads share one client, but each has its own stream, so a mixed-up body can come only
// from state inside the client or the transfer.
TEST_F(HttpClientTest, CallsOfOneClientMayOverlap) {
  TStavixHTTP http;
  const std::string expected = ReadFile(dir_ / "www" / "data.bin");
  std::vector<std::thread> threads;
  // The threads just count their successes; the check follows after all have been joined.
  std::atomic<int> good{0};
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      TMemoryStream body;
      if (http.Get(2492, Origin("/data.bin"), &body) && std::string(body.Data().begin(), body.Data().end()) == expected)
        ++good;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(good.load(), 4);
}

TEST_F(HttpClientTest, ProxyOnlyWhenTheSettingsSaySoAndPasswordOnlyWhenStored) {
  TStavixHTTP http;
  const String url = Origin("/data.bin");
  // A single client runs through all cases, so it must pick up settings that were saved after it
  // was made. The second password holds a colon and an umlaut: the log shows that only the first
  // colon divides name from password and that the text goes out as UTF-8.
  struct Case {
    bool use;
    const char16_t* user;
    const char16_t* password;
    std::string log;  // the proxy's record; empty: the call went direct
  } cases[] = {
      {false, u"anna", u"pw", ""},
      {true, u"anna", u"p:w\u00e4", ToUtf8(url) + " anna:p:wä\n"},
      {true, u"anna", u"", ToUtf8(url) + " anna:\n"},
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "proxy.log");
    StoreProxy(c.use, c.user, c.password);
    // The proxy answers with a text of its own instead of fetching the file, so the body shows the
    // route as clearly as the log does.
    const String body = http.Get(2492, url);
    EXPECT_EQ(ProxyLog(), c.log);
    if (c.use) EXPECT_EQ(body, u"via proxy");
    else EXPECT_EQ(body.size(), 70000u);
  }
  // The stored password is the encoded form, never the password itself.
  EXPECT_EQ(ReadRegString(u"UserSettings\\", u"Proxy", u"ProxyPassword", u"-"), u"");
  StoreProxy(true, u"anna", u"secret");
  const String stored = ReadRegString(u"UserSettings\\", u"Proxy", u"ProxyPassword", u"");
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored.find(u"secret"), String::npos);
  // A new configuration object has nothing but the settings store to read from, so the decoded
  // password proves that the stored form can be turned back.
  auto restored = TS_Stavix::CreateRoot<TSClass_HTTP_ProxyConfig>();
  restored->REGRestore();
  EXPECT_TRUE(restored->UseProxy());
  EXPECT_EQ(restored->ProxyPort(), proxyPort_);
  EXPECT_EQ(restored->DecodedProxyPassword(), u"secret");
}

TEST_F(HttpClientTest, AbortedCallAnswersFalseAndGetFileWritesWhatArrived) {
  TStavixHTTP http;
  const fs::path target = dir_ / "partial.bin";
  // GetFile blocks this thread, so the abort has to come from another one. The client is declared
  // before the thread and the thread is joined before the client goes away.
  std::thread aborter([&] {
    // The origin sends the first half at once and then waits 30 s.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    http.Abort();
  });
  const auto start = std::chrono::steady_clock::now();
  const bool ok = http.GetFile(2492, Origin("/slow"), FromUtf8(target.string()));
  aborter.join();
  EXPECT_FALSE(ok);
  // Less than 29 s shows that the abort ended the call and not the end of the origin's 30 s pause.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(29));
  // Unlike a failed transfer, an aborted one leaves its data: the first half, 64 KiB of "a", is in
  // the file.
  EXPECT_EQ(ReadFile(target), std::string(64 * 1024, 'a'));
}

TEST_F(HttpClientTest, TheTransferLayerHoldsTheBodyToItsCap) {
  // Goes below TStavixHTTP, because this layer reports failure in its result and the flags can be
  // looked at one by one.
  platform::HttpGetRequest request;
  request.Url = ToUtf8(Origin("/data.bin"));
  request.MaxBodyBytes = 1000;
  const platform::HttpGetResult capped = platform::HttpGet(request);
  EXPECT_FALSE(capped.Ok);
  EXPECT_FALSE(capped.Aborted);
  EXPECT_LE(capped.Body.size(), 1000u);
  EXPECT_NE(capped.Error.find("larger than 1000 bytes"), std::string::npos) << capped.Error;
  // The limit is inclusive: the body is exactly 70000 bytes long and passes.
  request.MaxBodyBytes = 70000;
  EXPECT_TRUE(platform::HttpGet(request).Ok);
}

TEST_F(HttpClientTest, DownloadAndUnzipUnpacksTheArchive) {
  TStavixHTTP http;
  const fs::path folder = dir_ / "unpacked";
  fs::create_directories(folder);
  ASSERT_TRUE(http.DownloadAndUnzip(2492, Origin("/pack.zip"), false, FromUtf8(folder.string() + "/")));
  EXPECT_EQ(ReadFile(folder / "sub" / "a.txt"), "alpha");
  EXPECT_EQ(ReadFile(folder / "b.txt"), "beta");
  // Not a zip archive: the zip layer's error, nothing unpacked.
  EXPECT_ANY_THROW(http.DownloadAndUnzip(2492, Origin("/data.bin"), false, FromUtf8(folder.string() + "/x/")));
  // An archive beyond the core's limits (a 3 KB archive of 3 MiB of one byte):
  // refused, and not even its harmless first entry is written.
  ASSERT_LT(fs::file_size(dir_ / "www" / "bomb.zip"), 20000u);
  // The archive is under 20000 bytes but would unpack to 3145728, more than 157 times as much, so
  // the refusal concerns the unpacked size and not the download.
  EXPECT_THROW(http.DownloadAndUnzip(2492, Origin("/bomb.zip"), false, FromUtf8(folder.string() + "/bomb/")),
               EZipException);
  EXPECT_FALSE(fs::exists(folder / "bomb"));
}

TEST_F(HttpClientTest, ATransferEndsAtItsTimeLimitHoweverSlowlyBytesArrive) {
  // The origin sends 2 bytes a second: the stall limit never ends it.
  TStavixHTTP http;
  // The limit covers the whole transfer, however regularly data comes in.
  http.TotalTimeoutSeconds = 2;
  const auto start = std::chrono::steady_clock::now();
  try {
    http.Get(2492, Origin("/trickle"));
    ADD_FAILURE() << "the call did not end at its time limit";
  } catch (const EStavixError& e) {
    EXPECT_NE(std::string(e.what()).find("did not end within 2 seconds"), std::string::npos) << e.what();
  }
  // Far above the 2 s limit, to leave room for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  // The transfer layer has the limit with a sound default.
  EXPECT_EQ(TStavixHTTP().TotalTimeoutSeconds, platform::kDefaultHttpTotalTimeoutSeconds);
  // If the total were not the longer one, the stall limit could not take effect before it.
  EXPECT_GT(platform::kDefaultHttpTotalTimeoutSeconds, platform::HttpGetRequest().StallTimeoutSeconds);
}

TEST_F(HttpClientTest, ErrorsNameTheUrlWithoutItsCredentials) {
  const std::string host = "127.0.0.1:" + std::to_string(originPort_);
  const std::string closed = "127.0.0.1:" + std::to_string(FreePort());
  TStavixHTTP http;
  // One address fails after the server has answered, the other while connecting, so both ways to
  // an error are covered.
  for (const std::string& rest : {host + "/missing.bin", closed + "/x?user=anna"}) {
    const String url = FromUtf8("http://anna:s%40cret@" + rest);
    try {
      http.Get(2492, url);
      ADD_FAILURE() << rest;
    } catch (const EStavixError& e) {
      const std::string text = e.what();
      // The line break after the address proves that nothing was cut off its end, the query
      // included.
      EXPECT_NE(text.find("http://" + rest + "\r\n"), std::string::npos) << text;
      EXPECT_EQ(text.find("s%40cret"), std::string::npos) << text;
      // Searches for the name with its colon, since "anna" alone rightly stays in the query of the
      // second address.
      EXPECT_EQ(text.find("anna:"), std::string::npos) << text;
    }
  }
  // Credentials reach up to the last "@" before the path begins. In us@er:p@w@host:8080 that is
  // the third "@", which leaves host:8080. An "@" in a path, query or fragment stays, and an
  // address without a scheme is cut the same way.
  struct Case {
    const char* url;
    const char* shown;
  } const cases[] = {
      {"https://user:pw@example.org/a@b?c=d@e#f@g", "https://example.org/a@b?c=d@e#f@g"},
      {"http://us@er:p@w@host:8080", "http://host:8080"},
      {"http://user@host/", "http://host/"},
      {"user:pw@host/path", "host/path"},
      {"http://host/path?mail=a@b", "http://host/path?mail=a@b"},
      {"file:///etc/a@b", "file:///etc/a@b"},
      {"/relative/a:b@c", "/relative/a:b@c"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::UrlWithoutCredentials(c.url), c.shown) << c.url;
}

}  // namespace
