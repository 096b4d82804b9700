#include "service/TS_HTTP_WebModule.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "core/EStavixError.h"

namespace stavix {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

// ---- web module

TStavixHTTPModule::TStavixHTTPModule(TRequestManagerProvider provider) : provider_(std::move(provider)) {
  WebModuleCreate();
}

void TStavixHTTPModule::WebModuleCreate() { FRequestManager = provider_ ? provider_() : nullptr; }

void TStavixHTTPModule::WebModuleDestroy() { FRequestManager.reset(); }

TStavixHTTPRequestType TStavixHTTPModule::RequestTypeOfPath(const String& pathInfo) {
  for (const TPathInfoMapping& row : PathInfoMappings)
    if (SameText(pathInfo, row.Path)) return row.Type;
  return TStavixHTTPRequestType::hrt_GetDefaultPage;
}

void TStavixHTTPModule::HandleRequest(const TStavixHTTPRequest& request, TStavixHTTPResponse& response) {
  // The manager of the current server object: a reload may have replaced it.
  std::shared_ptr<TSClass_HTTP_RequestManager> manager = provider_ ? provider_() : nullptr;
  if (!manager) {
    response.StatusCode = 503;
    response.ContentType = "text/plain";
    response.Content = "Service not available";
    return;
  }
  manager->ManageRequest(request, response, RequestTypeOfPath(request.PathInfo));
}

// ---- listener

namespace {

// The host name of a "Host" header without its port; empty when it is no plain host name.
std::string HostOfHeader(std::string_view host) {
  std::string_view name = host;
  if (!name.empty() && name[0] == '[') {
    size_t end = name.find(']');
    name = end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
  } else if (size_t colon = name.find(':'); colon != std::string_view::npos) {
    name = name.substr(0, colon);
  }
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
          c == '_' || c == '[' || c == ']' || c == ':'))
      return {};
  return std::string(name);
}

class TSession : public std::enable_shared_from_this<TSession> {
 public:
  TSession(tcp::socket&& socket, TStavixHTTPModule& module, const THTTPListenerOptions& options)
      : stream_(std::move(socket)), module_(module), options_(options) {}

  void Run() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Read(); });
  }

 private:
  void Read() {
    parser_.emplace();
    parser_->header_limit(options_.HeaderLimit);
    parser_->body_limit(options_.BodyLimit);
    stream_.expires_after(options_.Timeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted) {
      Close();
      return;
    }
    if (ec) {
      // A request over the limits or malformed gets a short refusal, then the connection closes.
      http::status status = http::status::bad_request;
      if (ec == http::error::body_limit) status = http::status::payload_too_large;
      if (ec == http::error::header_limit) status = http::status::request_header_fields_too_large;
      auto res = std::make_shared<http::response<http::string_body>>(status, 11);
      res->set(http::field::content_type, "text/plain");
      res->body() = std::string(http::obsolete_reason(status));
      res->keep_alive(false);
      res->prepare_payload();
      Write(res);
      return;
    }
    http::request<http::string_body> req = parser_->release();
    TStavixHTTPRequest request;
    request.Method = FromUtf8(std::string(req.method_string()));
    request.SetTarget(std::string_view(req.target().data(), req.target().size()));
    beast::error_code epErr;
    const tcp::endpoint local = stream_.socket().local_endpoint(epErr);
    request.ServerPort = epErr ? 0 : local.port();
    std::string host = HostOfHeader(std::string_view(req[http::field::host].data(), req[http::field::host].size()));
    if (host.empty() && !epErr) host = local.address().to_string();
    request.Host = FromUtf8(host);
    const std::string_view contentType(req[http::field::content_type].data(), req[http::field::content_type].size());
    if (req.method() == http::verb::post && contentType.substr(0, 33) == "application/x-www-form-urlencoded")
      request.ContentFields = TStavixHTTPRequest::DecodeFormText(req.body());

    TStavixHTTPResponse response;
    try {
      module_.HandleRequest(request, response);
    } catch (...) {
      response = TStavixHTTPResponse();
      response.StatusCode = 500;
      response.ContentType = "text/plain";
      response.Content = "Internal server error";
    }
    auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(response.StatusCode),
                                                                   req.version());
    if (!response.ContentType.empty()) res->set(http::field::content_type, response.ContentType);
    if (!response.ContentEncoding.empty()) res->set(http::field::content_encoding, response.ContentEncoding);
    for (const auto& [name, value] : response.CustomHeaders) res->set(name, value);
    res->body() = std::move(response.Content);
    res->keep_alive(req.keep_alive());
    res->prepare_payload();
    Write(res);
  }

  void Write(const std::shared_ptr<http::response<http::string_body>>& res) {
    stream_.expires_after(options_.Timeout);
    http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, size_t) {
      if (ec || !res->keep_alive()) {
        self->Close();
        return;
      }
      self->Read();
    });
  }

  void Close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.socket().close(ec);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  TStavixHTTPModule& module_;
  const THTTPListenerOptions& options_;
};

}  // namespace

struct TStavixHTTPListener::Impl {
  Impl(TStavixHTTPModule& m, THTTPListenerOptions o) : module(m), options(std::move(o)) {}
  TStavixHTTPModule& module;
  THTTPListenerOptions options;
  std::unique_ptr<asio::io_context> loop;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::vector<std::thread> threads;
  std::atomic<bool> active{false};
  uint16_t port = 0;

  void Accept() {
    acceptor->async_accept(asio::make_strand(*loop), [this](beast::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
      if (!ec) std::make_shared<TSession>(std::move(socket), module, options)->Run();
      Accept();
    });
  }
};

TStavixHTTPListener::TStavixHTTPListener(TStavixHTTPModule& module, THTTPListenerOptions options)
    : impl_(std::make_unique<Impl>(module, std::move(options))) {}

TStavixHTTPListener::~TStavixHTTPListener() { Stop(); }

void TStavixHTTPListener::Start() {
  if (impl_->active) return;
  Impl& m = *impl_;
  m.loop = std::make_unique<asio::io_context>(std::max(1, m.options.Threads));
  try {
    const tcp::endpoint endpoint(asio::ip::make_address(m.options.BindAddress), m.options.Port);
    m.acceptor = std::make_unique<tcp::acceptor>(*m.loop);
    m.acceptor->open(endpoint.protocol());
    m.acceptor->set_option(asio::socket_base::reuse_address(true));
    m.acceptor->bind(endpoint);
    m.acceptor->listen(asio::socket_base::max_listen_connections);
    m.port = m.acceptor->local_endpoint().port();
  } catch (const std::exception& e) {
    m.acceptor.reset();
    m.loop.reset();
    throw EStavixError(0,
                       u"The HTTP server cannot listen on " + FromUtf8(m.options.BindAddress) + u":" +
                           IntToStr(m.options.Port) + u": " + FromUtf8(e.what()),
                       TStavixErrorCategorie::EC_WebService_System_Error);
  }
  m.Accept();
  m.active = true;
  for (int i = 0; i < std::max(1, m.options.Threads); ++i) m.threads.emplace_back([&m] { m.loop->run(); });
}

void TStavixHTTPListener::Stop() {
  Impl& m = *impl_;
  if (!m.active.exchange(false)) return;
  asio::dispatch(*m.loop, [&m] {
    beast::error_code ec;
    m.acceptor->close(ec);
  });
  m.loop->stop();
  for (std::thread& t : m.threads) t.join();
  m.threads.clear();
  m.acceptor.reset();
  m.loop.reset();  // frees the open connections
}

bool TStavixHTTPListener::Active() const { return impl_->active; }

uint16_t TStavixHTTPListener::Port() const { return impl_->port; }

}  // namespace stavix
