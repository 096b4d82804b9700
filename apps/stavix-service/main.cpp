// stavix-service --root DIR [--listen ADDRESS] [--port N] [--admin-port N]
// Runs the HTTP service in the foreground until SIGINT or SIGTERM (exit
// status 0). A start that fails ends it with status 1 and the reason on
// standard error and in the system log; bad arguments end it with status 2.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/signal_set.hpp>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "StartupSteps.h"
#include "dictionaries/DictionaryClasses.h"
#include "model/ModelClasses.h"
#include "projectstore/ProjectStoreClasses.h"
#include "service/StavixServiceMainForm.h"

namespace {

void Usage() { std::fprintf(stderr, "usage: stavix-service --root DIR [--listen ADDRESS] [--port N] [--admin-port N]\n"); }

std::optional<uint16_t> ParsePort(const char* text) {
  unsigned value = 0;
  const char* end = text + std::strlen(text);
  auto [p, ec] = std::from_chars(text, end, value);
  if (ec != std::errc() || p != end || value == 0 || value > 65535) return std::nullopt;
  return uint16_t(value);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace stavix;
  // Without TZ the C library checks /etc/localtime again at every local time
  // conversion (the zip reader converts the date of each entry it opens);
  // naming that zone file once spares the checks. A TZ of the operator stays.
  setenv("TZ", ":/etc/localtime", 0);
  TServiceOptions options;
  options.ProgramName = argc > 0 ? argv[0] : "stavix-service";
  std::string root;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--root" || arg == "--listen" || arg == "--port" || arg == "--admin-port") && i + 1 < argc) {
      const char* value = argv[++i];
      if (arg == "--root") {
        root = value;
        continue;
      }
      if (arg == "--listen") {
        boost::system::error_code ec;
        boost::asio::ip::make_address(value, ec);
        if (ec) {
          std::fprintf(stderr, "stavix-service: --listen needs an IP address, not \"%s\"\n", value);
          return 2;
        }
        options.ListenAddress = value;
        continue;
      }
      std::optional<uint16_t> port = ParsePort(value);
      if (!port) {
        std::fprintf(stderr, "stavix-service: %s needs a port number from 1 to 65535, not \"%s\"\n", arg.c_str(), value);
        return 2;
      }
      (arg == "--port" ? options.HTTPPort : options.AdminPort) = port;
    } else {
      Usage();
      return 2;
    }
  }
  std::error_code ec;
  if (root.empty() || !std::filesystem::is_directory(root, ec)) {
    std::fprintf(stderr, "stavix-service: the root folder \"%s\" does not exist\n", root.c_str());
    Usage();
    return 2;
  }
  options.RootFolder = FromUtf8(std::filesystem::absolute(root, ec).lexically_normal().string() + "/");

  AddModelClasses();
  AddProjectStoreClasses();
  AddDictionaryClasses();
  RegisterStartupSteps();

  boost::asio::io_context loop;
  TStavixServiceMainForm form(loop, options);
  boost::asio::signal_set signals(loop, SIGINT, SIGTERM);
  signals.async_wait([&form](const boost::system::error_code& error, int) {
    if (!error) form.PostServiceMessage(6);
  });
  form.FormCreate();
  loop.run();
  // A failed start has logged its reason (also on standard error).
  const int status = form.StartFailed() ? 1 : 0;
  if (form.Abandoned()) {
    // A request still runs on what the destructors would free.
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
