/*
 * Drives a control server over real loopback sockets and checks its answers byte for byte.
 * Commands run on a main loop that the fixture keeps going on a thread of its own, so the test
 * thread can block on its client socket while they are carried out there. A fake listener stands
 * in for the HTTP side and only records starts. The order of steps matters: an answer read by the
 * client is the signal that the state behind it may be checked, and shutdown stops the control
 * server before the loop is allowed to end. Tests that need a stalled loop or a blocking root
 * build their own setup instead of using the fixture.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
// (the Asio headers need <utility> first)
#include <boost/asio.hpp>
#include <optional>
#include <thread>

#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "core/TS_StringList.h"
#include "service/ControlServer.h"
#include "service/ServiceClasses.h"
#include "service/TS_HTTP_Server.h"
#include "service/TS_MessageStack.h"

using namespace stavix;
namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Opens no port: a start notes the requested port and sets a flag, a stop clears it. The flag is
// atomic because the main loop's thread writes it while the test thread may ask for the state.
struct FakeListener : IHTTPListener {
  std::atomic<bool> running{false};
  // Borrowed, so the vector has to outlive the listener. It has no lock; tests read it only after
  // the answer to a command that follows the start.
  std::vector<uint16_t>* starts;
  explicit FakeListener(std::vector<uint16_t>* s) : starts(s) {}
  void Start(uint16_t port) override {
    starts->push_back(port);
    running = true;
  }
  void Stop() override { running = false; }
  bool IsRunning() const override { return running; }
};

// The interim root with a database list and a reload that can be made to fail.
struct TestRoot : TInterimControlServiceRoot {
  using TInterimControlServiceRoot::TInterimControlServiceRoot;
  // One plain name, one with a space and one with a quote, so that the list answer has to show
  // bare, quoted and doubled-quote forms.
  std::vector<String> DatabaseNames() override { return {u"DEMO", u"Two Words", u"a\"b"}; }
  void ReloadServiceConfiguration() override {
    // Counted and sampled before the possible throw, so a failed reload still leaves its traces
    // for the test.
    ++reloads;
    httpActiveDuringReload = HTTPServer()->IsActive();
    if (failReload) throw EStavixError(1, u"unreadable configuration");
  }
  // Read by the test thread after answers that the main loop's thread made.
  std::atomic<int> reloads{0};
  std::atomic<bool> failReload{false};
  // Starts as true so that a reload that never happened cannot pass for one that found HTTP
  // stopped.
  std::atomic<bool> httpActiveDuringReload{true};
};

// Formats the current time with the same pattern and locale settings the answers are compared
// against.
String Now() { return Ext_Str::FormatDateTime(u"c", Ext_Str::NowDateTime(), Ext_Str::DefaultLocaleSettings()); }

class ControlServerSession : public ::testing::Test {
 protected:
  // The listener is in place before a command can start HTTP, and the loop already runs when the
  // control server begins to listen. Port 0 lets the system pick a free port, so Port() has to be
  // asked for the real one.
  void SetUp() override {
    InitServiceClasses();
    server_ = TS_Stavix::CreateRoot<TSClass_HTTP_Server>();
    server_->SetListener(std::make_unique<FakeListener>(&starts_));
    root_ = std::make_unique<TestRoot>(server_.get());
    mainThread_ = std::thread([this] { mainLoop_.run(); });
    control_ = std::make_unique<TControlServer>(mainLoop_, *root_);
    control_->Start(0);
    ASSERT_NE(control_->Port(), 0);
  }
  // The control server stops while the loop still runs. Only then is the work guard dropped, which
  // lets run() return; without that the join would wait forever.
  void TearDown() override {
    control_->Stop();
    work_.reset();
    mainThread_.join();
  }

  tcp::socket Connect() {
    tcp::socket s(clientIoc_);
    s.connect(tcp::endpoint(asio::ip::address_v4::loopback(), control_->Port()));
    timeval tv{5, 0};  // a missing answer fails the test instead of hanging it
    ::setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return s;
  }
  static void Send(tcp::socket& s, const std::string& text) { asio::write(s, asio::buffer(text)); }
  // One answer line with its CR LF.
  std::string ReadLine(tcp::socket& s) {
    boost::system::error_code ec;
    // read_until may fetch more than one line. Only n bytes are consumed, and the surplus stays in
    // buffer_ for the next ReadLine or ReadBytes. The buffer is shared by the fixture's sockets,
    // so finish reading one connection's answers before turning to another.
    size_t n = asio::read_until(s, buffer_, "\r\n", ec);
    // A failure comes back as text in angle brackets, so the comparison in the test fails and
    // prints the cause.
    if (ec) return "<" + ec.message() + ">";
    std::string line(asio::buffers_begin(buffer_.data()), asio::buffers_begin(buffer_.data()) + std::ptrdiff_t(n));
    buffer_.consume(n);
    return line;
  }
  std::string ReadBytes(tcp::socket& s, size_t n) {
    boost::system::error_code ec;
    // Asks the socket only for what is missing: with 3 of 4 bytes already buffered, 1 more is
    // read. Reading n again would wait for bytes that never come.
    if (buffer_.size() < n) asio::read(s, buffer_, asio::transfer_exactly(n - buffer_.size()), ec);
    if (buffer_.size() < n) return "<short>";
    std::string out(asio::buffers_begin(buffer_.data()), asio::buffers_begin(buffer_.data()) + std::ptrdiff_t(n));
    buffer_.consume(n);
    return out;
  }
  // An object answer: the length bytes and the object's bytes.
  std::pair<std::string, std::string> ReadObject(tcp::socket& s) {
    std::string len = ReadBytes(s, 4);
    // The failure text is longer than four characters, so the size check also catches a short
    // read.
    if (len.size() != 4) return {len, ""};
    // Low byte first: 2C 01 00 00 gives 44 + 256 = 300. The casts to uint8_t keep bytes from 80
    // upwards from being sign-extended. A length of 0 then returns an empty object without
    // touching the socket.
    uint32_t n = uint8_t(len[0]) | uint32_t(uint8_t(len[1])) << 8 | uint32_t(uint8_t(len[2])) << 16 |
                 uint32_t(uint8_t(len[3])) << 24;
    return {len, ReadBytes(s, n)};
  }
  // Reads from the socket itself, not from buffer_. A byte that arrives leaves ec empty and gives
  // false, so earlier answers must have been read first. A reset counts as closed too, since TCP
  // sends one when a socket is closed with received data still unread.
  bool ClosedByServer(tcp::socket& s) {
    char c;
    boost::system::error_code ec;
    s.read_some(asio::buffer(&c, 1), ec);
    return ec == asio::error::eof || ec == asio::error::connection_reset;
  }
  // A line answer that starts with the current date and time.
  void ExpectTimed(const std::string& answer, const char16_t* suffix, const String& before) {
    // The caller took the time before sending, this one is taken after the answer. The answer may
    // carry either, so a clock tick in between does not fail the test.
    const String after = Now();
    const std::string a = ToUtf8(before + suffix) + "\r\n", b = ToUtf8(after + suffix) + "\r\n";
    EXPECT_TRUE(answer == a || answer == b) << answer;
  }

  // Members are destroyed in reverse order: the control server goes before the loop, the root and
  // the HTTP server it works with, and this vector goes last because the listener points to it.
  std::vector<uint16_t> starts_;
  StavixPtr<TSClass_HTTP_Server> server_;
  std::unique_ptr<TestRoot> root_;
  asio::io_context mainLoop_;
  // Keeps run() from returning while nothing is queued. It exists before SetUp starts the thread.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_{mainLoop_.get_executor()};
  std::thread mainThread_;
  std::unique_ptr<TControlServer> control_;
  asio::io_context clientIoc_;
  asio::streambuf buffer_;
};

// The steps build on each other over a single connection: HTTP is stopped, started, reloaded and
// stopped again, so moving one changes what later ones expect.
TEST_F(ControlServerSession, ScriptedSession) {
  tcp::socket s = Connect();
  Send(s, "STARTUPTIME\n");
  EXPECT_EQ(ReadLine(s), "30.12.1899\r\n");  // never started: the zero date-time
  // Lower case and CR LF here, upper case and a bare LF before: both spellings and both line ends
  // have to work.
  Send(s, "get_httpstate\r\n");
  EXPECT_EQ(ReadLine(s), "0\r\n");
  Send(s, "STOP_HTTP\n");
  EXPECT_EQ(ReadLine(s), "HTTP in not running\r\n");

  String before = Now();
  Send(s, "START_HTTP\n");
  ExpectTimed(ReadLine(s), u": HTTP start", before);
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0], server_->GetServerConfig()->Port());
  Send(s, "STARTUPTIME\n");
  EXPECT_EQ(ReadLine(s),
            ToUtf8(Ext_Str::FormatDateTime(u"c", root_->StartupTime(), Ext_Str::DefaultLocaleSettings())) + "\r\n");

  // START_HTTP on a running server and an unknown command get no answer;
  // the next answer is that of the command after them.
  Send(s, "START_HTTP\nHELLO\nGET_HTTPSTATE\n");
  EXPECT_EQ(ReadLine(s), "1\r\n");
  EXPECT_EQ(starts_.size(), 1u);

  // Several commands on one write are answered in order.
  Send(s, "GET_DatabaseList\nGET_STAVIX_INI\nGET_STAVIXSERVICE_EXE\n");
  // A name with a space is put in quotes, and a quote inside a name is doubled: a"b becomes
  // "a""b".
  EXPECT_EQ(ReadLine(s), "DEMO,\"Two Words\",\"a\"\"b\"\r\n");
  EXPECT_EQ(ReadLine(s), "\r\n");  // no main configuration loaded in this process
  char exe[4096] = {};
  // readlink adds no terminating zero. The zeroed array and the one byte held back supply it.
  ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  EXPECT_EQ(ReadLine(s), std::string(exe) + "\r\n");

  // The server information: a copy of the live object.
  server_->CountRequest(THTTPStatisticCounter::GetPortalData, true);
  server_->SetLastSQLLog(u"SELECT 1");
  Send(s, "GET_HTTPSERVERINFOOBJECT\n");
  auto [len, bytes] = ReadObject(s);
  // A second copy is made and saved here and must match the received bytes exactly, so nothing may
  // change the server's counters or log between the command and this copy.
  TMemoryStream expected;
  server_->CopyServerInfo()->SaveStavixClassToStream(expected);
  const uint32_t n = uint32_t(expected.Size());
  EXPECT_EQ(len, std::string({char(n & 0xFF), char(n >> 8 & 0xFF), char(n >> 16 & 0xFF), char(n >> 24 & 0xFF)}));
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected.Memory()), expected.Size()));
  TMemoryStream in(Bytes(bytes.begin(), bytes.end()));
  // Loading the received bytes shows that they form a readable object carrying the two values set
  // above.
  auto info = TS_Stavix::CreateRoot<TSClass_HTTP_ServerInfo>();
  info->LoadStavixClassFromStream(in);
  EXPECT_EQ(info->STATISTIC_GetPortalData(), 1u);
  EXPECT_EQ(info->LastSQLLog(), u"SELECT 1");

  // The message stack: empty is the length 0 alone; else sent once, then cleared.
  Send(s, "GET_ServiceMessages\n");
  EXPECT_EQ(ReadObject(s).first, std::string(4, '\0'));
  {
    auto* stack = root_->MessageStack();
    // The inner scope gives the lock back before the next command is sent; a handler needing it on
    // the main loop's thread would otherwise block.
    std::lock_guard<std::mutex> lock(stack->MessageStackLock());
    stack->GetMessages()->AddString(u"first");
    stack->GetMessages()->AddString(u"second");
  }
  // Both commands go out in one write: the first takes the two messages, the second must find the
  // stack empty and answer with four zero bytes.
  Send(s, "get_servicemessages\nGET_SERVICEMESSAGES\n");
  auto [mlen, mbytes] = ReadObject(s);
  TMemoryStream min(Bytes(mbytes.begin(), mbytes.end()));
  auto messages = TS_Stavix::CreateRoot<TSClass_MessageStack>();
  messages->LoadStavixClassFromStream(min);
  EXPECT_EQ(messages->GetMessages()->GetItems(), (std::vector<String>{u"first", u"second"}));
  EXPECT_EQ(ReadObject(s).first, std::string(4, '\0'));

  // Reload: stop, re-read, answer, start again.
  before = Now();
  Send(s, "RELOADCONFIG\n");
  ExpectTimed(ReadLine(s), u": Configuration reloaded.", before);
  EXPECT_EQ(root_->reloads, 1);
  EXPECT_FALSE(root_->httpActiveDuringReload);
  // The reload is answered before HTTP is up again, but commands of one connection run in order,
  // so this one sees the finished restart.
  Send(s, "GET_HTTPSTATE\n");
  EXPECT_EQ(ReadLine(s), "1\r\n");

  before = Now();
  Send(s, "STOP_HTTP\n");
  ExpectTimed(ReadLine(s), u": HTTP stop", before);
  Send(s, "STOP_HTTP\n");
  EXPECT_EQ(ReadLine(s), "HTTP in not running\r\n");
}

TEST_F(ControlServerSession, FailedReloadRestartsHTTPAndClosesWithoutAnswer) {
  tcp::socket s = Connect();
  Send(s, "START_HTTP\n");
  // Takes the start's answer off the socket; left there, it would make ClosedByServer report an
  // open connection.
  ReadLine(s);
  root_->failReload = true;
  Send(s, "RELOADCONFIG\n");
  EXPECT_TRUE(ClosedByServer(s));
  EXPECT_EQ(root_->reloads, 1);
  // Checked without waiting, so the restart has to be complete by the time the client sees the
  // close.
  EXPECT_TRUE(server_->IsActive());
  // The server still takes new connections.
  tcp::socket again = Connect();
  Send(again, "GET_HTTPSTATE\n");
  EXPECT_EQ(ReadLine(again), "1\r\n");
}

TEST_F(ControlServerSession, OverlongCommandLineClosesTheConnection) {
  tcp::socket s = Connect();
  Send(s, "GET_HTTPSTATE\n");
  EXPECT_EQ(ReadLine(s), "0\r\n");
  // No line end is sent, so the limit has to act on an unfinished line. The answered command
  // before it shows that the connection was being served.
  Send(s, std::string(TControlServer::kMaxCommandLine + 10, 'A'));
  EXPECT_TRUE(ClosedByServer(s));
}

TEST_F(ControlServerSession, ListensOnLoopbackOnly) {
  // The listening socket's own address is 127.0.0.1.
  tcp::socket s = Connect();
  EXPECT_EQ(s.remote_endpoint().address(), asio::ip::address_v4::loopback());
  // No other address of this host reaches it.
  asio::io_context ioc;
  tcp::resolver resolver(ioc);
  boost::system::error_code ec;
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  for (const auto& entry : resolver.resolve(host, "", ec)) {
    auto address = entry.endpoint().address();
    // A host name often resolves to a loopback address, which would prove nothing here. If no
    // other IPv4 address is left, or the name does not resolve, the loop checks nothing.
    if (address.is_loopback() || !address.is_v4()) continue;
    tcp::socket other(ioc);
    boost::system::error_code connectError;
    other.connect(tcp::endpoint(address, control_->Port()), connectError);
    EXPECT_TRUE(connectError) << address.to_string();
  }
}

TEST_F(ControlServerSession, PortInUseRaises) {
  asio::io_context other;
  TControlServer second(other, *root_);
  // The first server still holds the port, so Start must throw on the calling thread and leave
  // Port() at 0.
  EXPECT_THROW(second.Start(control_->Port()), std::runtime_error);
  EXPECT_EQ(second.Port(), 0);
}

TEST(ControlServerStop, StopEndsACommandWaitingForAStalledMainLoop) {
  InitServiceClasses();
  auto server = TS_Stavix::CreateRoot<TSClass_HTTP_Server>();
  TInterimControlServiceRoot root(server.get());
  asio::io_context stalled;  // never run
  TControlServer control(stalled, root);
  control.Start(0);
  asio::io_context ioc;
  tcp::socket s(ioc);
  s.connect(tcp::endpoint(asio::ip::address_v4::loopback(), control.Port()));
  asio::write(s, asio::buffer(std::string("GET_HTTPSTATE\n")));
  // Gives the command time to get from the socket to the loop, so that Stop meets a waiting
  // command and not an idle connection.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  control.Stop();  // returns although the command never ran
  EXPECT_EQ(control.Port(), 0);
  char c;
  boost::system::error_code ec;
  s.read_some(asio::buffer(&c, 1), ec);
  EXPECT_TRUE(ec);  // closed without an answer
}

TEST_F(ControlServerSession, AFloodOfConnectionsIsCappedAndEndedConnectionsFreeTheirPlace) {
  // 20 connections: the first 16 are served, each further one is closed at once.
  std::vector<tcp::socket> sockets;
  for (int i = 0; i < 16; ++i) {
    sockets.push_back(Connect());
    Send(sockets.back(), "GET_HTTPSTATE\n");
    // Reading the answer before the next connect makes sure this connection has been accepted and
    // counted. The literal 16 has to match kMaxConnections.
    EXPECT_EQ(ReadLine(sockets.back()), "0\r\n") << i;
  }
  EXPECT_EQ(control_->Connections(), TControlServer::kMaxConnections);
  for (int i = 16; i < 20; ++i) {
    tcp::socket extra = Connect();
    Send(extra, "GET_HTTPSTATE\n");
    EXPECT_TRUE(ClosedByServer(extra)) << i;
  }
  // A connection that ends frees its place without waiting for another accept.
  sockets.front().close();
  // The server notices the close on its own time, so the count is polled. The bound turns a place
  // that is never freed into a failed check instead of a hang.
  for (int i = 0; i < 100000 && control_->Connections() == TControlServer::kMaxConnections; ++i)
    std::this_thread::yield();
  EXPECT_EQ(control_->Connections(), TControlServer::kMaxConnections - 1);
  tcp::socket again = Connect();
  Send(again, "get_httpstate\n");
  EXPECT_EQ(ReadLine(again), "0\r\n");
  // The line limit still holds on a served connection.
  Send(sockets.back(), std::string(TControlServer::kMaxCommandLine + 10, 'A'));
  EXPECT_TRUE(ClosedByServer(sockets.back()));
}

// The reload's answer reaches the client before the HTTP server starts again.
struct ReloadOrderRoot : TestRoot {
  using TestRoot::TestRoot;
  std::mutex lock;
  std::condition_variable changed;
  bool answerRead = false;
  bool answerReadBeforeStart = false;
  void StartHTTPServer(bool reloading) override {
    if (reloading) {
      std::unique_lock l(lock);
      // Holds the main loop's thread until the client has the answer. If the answer were sent only
      // after the start, the wait would run out after 10 seconds, store false and let the start go
      // on. With the predicate, a flag set before the wait began counts as well.
      answerReadBeforeStart = changed.wait_for(l, std::chrono::seconds(10), [&] { return answerRead; });
    }
    TestRoot::StartHTTPServer(reloading);
  }
};

TEST(ControlServerReload, AnswersAfterTheRereadAndBeforeTheRestart) {
  InitServiceClasses();
  auto server = TS_Stavix::CreateRoot<TSClass_HTTP_Server>();
  std::vector<uint16_t> starts;
  server->SetListener(std::make_unique<FakeListener>(&starts));
  ReloadOrderRoot root(server.get());
  asio::io_context mainLoop;
  auto work = asio::make_work_guard(mainLoop);
  std::thread mainThread([&] { mainLoop.run(); });
  TControlServer control(mainLoop, root);
  control.Start(0);
  asio::io_context ioc;
  tcp::socket s(ioc);
  s.connect(tcp::endpoint(asio::ip::address_v4::loopback(), control.Port()));
  // The second command is answered only after the restart, which gives the test a point from which
  // the results can be read.
  asio::write(s, asio::buffer(std::string("RELOADCONFIG\nGET_HTTPSTATE\n")));
  asio::streambuf buffer;
  asio::read_until(s, buffer, "\r\n");
  EXPECT_EQ(root.reloads, 1);
  EXPECT_FALSE(server->IsActive());  // not restarted yet
  {
    // The flag is set under the lock so that the change cannot fall between the waiter's check and
    // its sleep and be missed.
    std::lock_guard l(root.lock);
    root.answerRead = true;
  }
  root.changed.notify_all();
  // The first answer was not consumed and is still in the buffer. It ends in "reloaded." before
  // its CR LF, so this search cannot match there and waits for the state answer 1.
  asio::read_until(s, buffer, "1\r\n");
  EXPECT_TRUE(root.answerReadBeforeStart);
  EXPECT_TRUE(server->IsActive());
  control.Stop();
  work.reset();
  mainThread.join();
}

}  // namespace
