/*
 * Starts throw-away PostgreSQL and MariaDB servers on loopback ports and records their state in a
 * TestServers object. The object's folder must be set first, because both start functions put
 * data, logs and sockets below it. A start ends as running, as failed with a reason, or with
 * neither flag set when the programs are not installed. WriteServersFile and ReadServersFile carry
 * that state between processes, so a process can stop servers that another one started.
 * StopTestServers deletes the whole folder, so ServerTrouble has to read the logs before that.
 */
#include "SDO_TestServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace stavix::sdotest {

namespace {

// Binding to port 0 lets the kernel choose a free port, which getsockname reads back. The socket
// is closed before the server gets the number, so another process can take the port in between;
// the start loops retry for that reason.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  close(s);
  return port;
}

// Tells only that something completes a TCP connection on the loopback port; no login is tried.
bool Accepts(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// Waits for the shell, so for a command ending in "&" the result covers the launch and not whether
// the server came up.
bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Looks below one folder per installed version. Directory order is unspecified, so with several
// versions any that has pg_ctl may be taken.
std::string PgBin() {
  const fs::path root = "/usr/lib/postgresql";
  std::error_code ec;
  if (!fs::exists(root, ec)) return {};
  for (auto& v : fs::directory_iterator(root, ec))
    if (fs::exists(v.path() / "bin" / "pg_ctl")) return (v.path() / "bin").string();
  return {};
}

// The folder counts before the name: /usr/sbin/mysqld is found ahead of /usr/bin/mariadbd, even
// when mariadbd is the first name asked for. PATH is not consulted.
std::string FindProgram(std::initializer_list<const char*> names) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin"})
    for (const char* n : names)
      if (access((std::string(dir) + "/" + n).c_str(), X_OK) == 0) return std::string(dir) + "/" + n;
  return {};
}

// Gives 21 characters, all lower-case letters and digits, so the password can stand in an SQL
// literal, a connection string or a key=value line without escaping.
std::string RandomPassword() {
  std::random_device rd;
  std::string pw = "t";
  static const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int i = 0; i < 20; ++i) pw += digits[rd() % 36];
  return pw;
}

// A file that cannot be opened reads as empty, so callers may ask for a log that was never
// written.
std::string Tail(const std::string& file) {
  std::ifstream in(file);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  return all.size() > 1500 ? all.substr(all.size() - 1500) : all;
}

// How often a server is started on another free port when the one it was
// given was taken before it could bind it.
constexpr int kStartAttempts = 4;

// True when the server's log ends telling that its port was taken.
bool PortWasTaken(const std::string& serverLog) {
  // One match is enough: the wording depends on which server wrote the log.
  const std::string tail = Tail(serverLog);
  return tail.find("Address already in use") != std::string::npos ||
         tail.find("could not bind") != std::string::npos || tail.find("Can't start server: Bind") != std::string::npos;
}

// A server that could not start: whatever of it runs is killed and its folder
// removed; the reason keeps the end of its log.
void GiveUp(TestServer& s, const std::string& reason) {
  // The caller has already copied the log's end into the reason, since server.log lies in the data
  // folder removed below. The set-up logs pg.log and mariadb.log lie one folder higher and stay.
  s.failed = true;
  s.running = false;
  s.reason = reason;
  // A pid of 0 means unknown here, and kill with 0 would signal this program's own process group.
  if (s.pid > 0) kill(pid_t(s.pid), SIGKILL);
  s.pid = 0;
  if (!s.dataDir.empty()) {
    std::error_code ec;
    fs::remove_all(s.dataDir, ec);
  }
}

// A server started by root runs as the system user of its package: the
// servers refuse root, and that user must own its folder.
void PrepareOwner(TestServers& servers, TestServer& s, const char* user) {
  // Without root runAs stays empty, and the commands it prefixes run as the current user.
  if (geteuid() != 0) return;
  s.runAs = std::string("runuser -u ") + user + " -- ";
  // mkdtemp makes the folder with mode 700, so the other user could not even pass through it to
  // its data folder.
  Run("chmod 755 " + servers.dir + " && chown -R " + user + " " + s.dataDir);
}

}  // namespace

// mkdtemp fills in the X characters in place and creates the folder; an empty result means that it
// failed.
std::string MakeServersDir() {
  std::string t = (fs::temp_directory_path() / "stavix_servers_XXXXXX").string();
  char* d = mkdtemp(t.data());
  return d ? std::string(d) : std::string();
}

// The pid stays 0 for this server: pg_ctl finds the process through the data folder, for stopping
// too.
void StartPostgres(TestServers& servers) {
  TestServer& s = servers.pg;
  s = TestServer{};
  s.kind = "pg";
  s.bin = PgBin();
  // Leaves failed unset, which is how a missing package differs from a broken start: tests skip
  // instead of failing.
  if (s.bin.empty()) {
    s.reason = "PostgreSQL server binaries not installed (package postgresql); PostgreSQL cases skipped";
    return;
  }
  s.dataDir = servers.dir + "/pg";
  std::error_code ec;
  fs::create_directories(s.dataDir, ec);
  if (ec) {
    GiveUp(s, "no folder for the PostgreSQL test cluster: " + s.dataDir + ": " + ec.message());
    return;
  }
  PrepareOwner(servers, s, "postgres");
  s.user = "postgres";
  // The calling shell opens this log before runuser changes the user, so it can lie in a folder
  // the postgres user cannot write. The server's own log goes into the data folder, which that
  // user owns.
  const std::string log = servers.dir + "/pg.log";
  // no sync to disk: the cluster lives for one test run
  const std::string init = s.runAs + s.bin + "/initdb -N -A trust -U postgres -E UTF8 -D " + s.dataDir +
                           "/data >" + log + " 2>&1";
  // When initdb fails the loop is not entered, and the reason below shows its output.
  bool started = Run(init);
  // a free port may be taken by another process (another run's server)
  // before the server binds it: then the server tries another one
  for (int attempt = 1; started; ++attempt) {
    s.port = FreePort();
    // With -w pg_ctl returns only once the server is ready or 60 seconds have passed, so no
    // polling is needed here. The -k option puts the Unix socket into the data folder, away from
    // other servers' sockets.
    const std::string start = s.runAs + s.bin + "/pg_ctl -D " + s.dataDir + "/data -w -t 60 -l " + s.dataDir +
                              "/server.log -o \"-p " + std::to_string(s.port) + " -k " + s.dataDir +
                              " -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off"
                              " -c full_page_writes=off -c max_connections=200\" start >>" +
                              log + " 2>&1 </dev/null";
    if (Run(start)) break;
    // pg_ctl gave up: a postmaster it left behind goes first
    Run(s.runAs + s.bin + "/pg_ctl -D " + s.dataDir + "/data -m immediate stop >/dev/null 2>&1");
    // Only a taken port is worth another round; any other cause would repeat. With four attempts,
    // failures 1 to 3 may lead to a new port and the fourth ends the loop.
    if (attempt >= kStartAttempts || !PortWasTaken(s.dataDir + "/server.log")) started = false;
  }
  if (!started) {
    GiveUp(s, "the PostgreSQL test cluster could not be started (see " + log + "):\n" + Tail(log) + "\n" +
                  Tail(s.dataDir + "/server.log"));
    return;
  }
  s.running = true;
}

// pg_ctl restart reuses the options of the last start, so the port stays the same and clients can
// reconnect with the same connection string.
bool RestartPostgres(TestServers& servers) {
  TestServer& s = servers.pg;
  if (!s.running) return false;
  // a fast stop ends the server's sessions, as an administrator's restart does
  return Run(s.runAs + s.bin + "/pg_ctl -D " + s.dataDir + "/data -w -t 60 -m fast restart >>" + servers.dir +
             "/pg.log 2>&1 </dev/null");
}

// The server is launched in the background, so readiness is found by polling for its process file
// and its port.
void StartMariaDB(TestServers& servers) {
  TestServer& s = servers.mariadb;
  s = TestServer{};
  s.kind = "mariadb";
  const std::string server = FindProgram({"mariadbd", "mysqld"});
  const std::string install = FindProgram({"mariadb-install-db", "mysql_install_db"});
  if (server.empty() || install.empty()) {
    s.reason = "MariaDB server not installed (package mariadb-server); MariaDB cases skipped";
    return;
  }
  s.bin = server;
  s.dataDir = servers.dir + "/mariadb";
  // a temporary folder of its own: servers (and their set-up) sharing the
  // system's one clash over the names of their temporary tables
  std::error_code ec;
  for (const char* sub : {"/data", "/tmp"}) fs::create_directories(s.dataDir + sub, ec);
  if (ec) {
    GiveUp(s, "no folder for the MariaDB test server: " + s.dataDir + ": " + ec.message());
    return;
  }
  s.user = "stavix";
  s.password = RandomPassword();
  const std::string log = servers.dir + "/mariadb.log";
  {
    // the test user, made while the server starts
    std::ofstream init(s.dataDir + "/init.sql");
    // The server runs this file at every start, one statement per line. IF NOT EXISTS lets a retry
    // on another port run it again over the same data folder.
    init << "CREATE USER IF NOT EXISTS '" << s.user << "'@'%' IDENTIFIED BY '" << s.password << "';\n"
         << "GRANT ALL PRIVILEGES ON *.* TO '" << s.user << "'@'%';\n";
  }
  std::string userOption;
  if (geteuid() == 0) {
    // the server changes to its system user itself
    userOption = " --user=mysql";
    // Comes after init.sql is written, so that the file changes owner along with the folders.
    Run("chmod 755 " + servers.dir + " && chown -R mysql " + s.dataDir);
  }
  // Set-up and server must agree on the data folder and the letter case of table names, hence one
  // shared string. --no-defaults keeps the machine's configuration files out and has to be the
  // first option.
  const std::string common = " --no-defaults --datadir=" + s.dataDir + "/data --tmpdir=" + s.dataDir +
                             "/tmp --lower-case-table-names=1 --character-set-server=utf8mb4"
                             " --collation-server=utf8mb4_unicode_ci";
  const std::string init = install + common + userOption + " --skip-test-db --auth-root-authentication-method=socket >" +
                           log + " 2>&1 </dev/null";
  if (!Run(init)) {
    GiveUp(s, "the MariaDB test server could not be started (see " + log + "):\n" + Tail(log));
    return;
  }
  const std::string pidFile = s.dataDir + "/server.pid";
  // a free port may be taken by another process (another run's server)
  // before the server binds it: then the server tries another one
  for (int attempt = 1;; ++attempt) {
    s.port = FreePort();
    // The pid of an earlier attempt belongs to a server that has ended.
    s.pid = 0;
    // setsid gives the server a session of its own, so a Ctrl-C in the terminal does not reach it.
    // The closing "&" lets Run return while the server is still starting.
    const std::string start =
        "setsid " + server + common + userOption + " --port=" + std::to_string(s.port) +
        " --bind-address=127.0.0.1 --socket=" + s.dataDir + "/server.sock --pid-file=" + pidFile +
        " --init-file=" + s.dataDir + "/init.sql --skip-name-resolve --skip-log-bin --innodb-flush-log-at-trx-commit=0"
        " --innodb-doublewrite=0 --innodb-fast-shutdown=2 --innodb-buffer-pool-size=64M --max-connections=300 --log-error=" +
        s.dataDir + "/server.log >>" + log + " 2>&1 </dev/null &";
    if (!Run(start)) {
      GiveUp(s, "the MariaDB test server could not be started (see " + log + "):\n" + Tail(log));
      return;
    }
    // Separates a server that ended, which may be retried, from one that is still silent after 60
    // seconds, which is not.
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      // The file appears some time after the launch; until a number can be read the pid stays 0
      // and the next round looks again.
      if (s.pid == 0) {
        std::ifstream in(pidFile);
        in >> s.pid;
      }
      // An open port alone could belong to another process that took it first, so the process file
      // must be there as well.
      if (s.pid > 0 && Accepts(s.port)) {
        s.running = true;
        return;
      }
      // Signal 0 delivers nothing and only checks that the process can be signalled.
      if (s.pid > 0 && kill(pid_t(s.pid), 0) != 0) {  // the server ended
        ended = true;
        break;
      }
      // it ended before writing its process file (a bad option, a folder it cannot use)
      if (s.pid == 0 && Tail(s.dataDir + "/server.log").find("[ERROR] Aborting") != std::string::npos) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (ended && attempt < kStartAttempts && PortWasTaken(s.dataDir + "/server.log")) {
      std::error_code ec;
      // A leftover file would give the next attempt the pid of the ended server. The data folder
      // itself is kept, so set-up does not run again.
      fs::remove(pidFile, ec);
      continue;
    }
    break;
  }
  // GiveUp can only kill a process whose pid is known.
  if (s.pid == 0) {
    // the process file may have been written since the last look
    std::ifstream in(pidFile);
    in >> s.pid;
  }
  GiveUp(s, "the MariaDB test server did not start:\n" + Tail(s.dataDir + "/server.log"));
}

// Collects the log lines that point to a crash or a full disk. A server that was not installed has
// no data folder, and one that was given up has no log left; both add nothing.
std::string ServerTrouble(const TestServers& servers) {
  std::string found;
  for (const TestServer* s : {&servers.pg, &servers.mariadb}) {
    if (s->dataDir.empty()) continue;
    std::ifstream in(s->dataDir + "/server.log");
    // lines of at most 4 KiB are looked at; the rest of a longer one is skipped
    std::string line;
    // The limit is checked before a line is added, so the result can pass 20000 characters by
    // about one line.
    while (std::getline(in, line) && found.size() < 20000) {
      if (line.size() > 4096) line.resize(4096);
      for (const char* sign : {"PANIC:", "terminated by signal", "No space left on device", "[ERROR] mysqld got signal"})
        if (line.find(sign) != std::string::npos) {
          // A line showing several signs is reported once.
          found += s->kind + ": " + line + "\n";
          break;
        }
    }
  }
  if (!found.empty() && !servers.dir.empty()) {
    std::error_code ec;
    const fs::space_info space = fs::space(servers.dir, ec);
    // Shifting by 20 bits turns bytes into MiB: 5368709120 bytes give 5120.
    if (!ec) found += "free space at " + servers.dir + ": " + std::to_string(space.available >> 20) + " MiB\n";
  }
  return found;
}

// Also works on an object filled by ReadServersFile. PostgreSQL is stopped without a clean
// shutdown, as its data is thrown away next.
void StopTestServers(TestServers& servers) {
  TestServer& pg = servers.pg;
  if (pg.running)
    Run(pg.runAs + pg.bin + "/pg_ctl -D " + pg.dataDir + "/data -m immediate stop >/dev/null 2>&1");
  pg.running = false;
  TestServer& m = servers.mariadb;
  if (m.running && m.pid > 0) {
    // MariaDB gets 20 seconds to end by itself and is killed after that, so that it no longer
    // writes when its folder is removed.
    kill(pid_t(m.pid), SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (kill(pid_t(m.pid), 0) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (kill(pid_t(m.pid), 0) == 0) kill(pid_t(m.pid), SIGKILL);
  }
  m.running = false;
  if (!servers.dir.empty()) {
    std::error_code ec;
    fs::remove_all(servers.dir, ec);
  }
}

// One "key=value" line per field; a reason's line breaks are kept as "\n".
std::string ServersFileOfKey(const std::string& file, long key) {
  // Only the first token is replaced: "runs-", the token and ".env" with key 4711 give
  // "runs-4711.env". A name without the token comes back unchanged, whatever the key.
  const size_t at = file.find(kRunToken);
  if (at == std::string::npos) return file;
  return file.substr(0, at) + std::to_string(key) + file.substr(at + std::strlen(kRunToken));
}

// The key is the parent's process id, so writer and reader find the same file only as children of
// one process, unless the name has no token.
std::string ServersFileOfRun(const std::string& file) { return ServersFileOfKey(file, long(getppid())); }

// The token must be in the file name itself; one that is only in the folder part finds nothing and
// returns 0.
int StopServersOfEndedRuns(const std::string& file) {
  const fs::path pattern(file);
  const std::string name = pattern.filename().string();
  const size_t at = name.find(kRunToken);
  if (at == std::string::npos) return 0;
  const std::string prefix = name.substr(0, at), suffix = name.substr(at + std::strlen(kRunToken));
  const fs::path dir = pattern.has_parent_path() ? pattern.parent_path() : fs::path(".");
  std::vector<fs::path> ended;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    const std::string n = entry.path().filename().string();
    // The length check demands at least one character of key and keeps prefix and suffix from
    // overlapping in a short name.
    if (n.size() <= prefix.size() + suffix.size() || n.compare(0, prefix.size(), prefix) != 0 ||
        n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string key = n.substr(prefix.size(), n.size() - prefix.size() - suffix.size());
    // Nine digits give at most 999999999, which fits a 32-bit process id, so the conversions below
    // cannot overflow.
    if (key.size() > 9 || key.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::atol(key.c_str());
    // a process that still runs (also one of another user) is a run going on
    if (pid <= 0 || kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    // Files are removed after the walk, because whether a directory iterator notices changes made
    // meanwhile is unspecified.
    ended.push_back(entry.path());
  }
  for (const fs::path& f : ended) {
    TestServers servers;
    // The found name holds a number in place of the token, so it is read as it stands. A file that
    // cannot be read is still removed and counted.
    if (ReadServersFile(f.string(), servers)) StopTestServers(servers);
    fs::remove(f, ec);
  }
  return int(ended.size());
}

// Writes a temporary file and renames it, so a reader sees the old content or the complete new
// one.
bool WriteServersFile(const std::string& name, const TestServers& servers) {
  const std::string file = ServersFileOfRun(name);
  std::ofstream out(file + ".tmp");
  // Keeps a reason on one line. Backslashes are doubled so that a backslash followed by n in the
  // text is not read back as a line break.
  auto escape = [](std::string v) {
    std::string r;
    for (char c : v) r += c == '\n' ? std::string("\\n") : c == '\\' ? std::string("\\\\") : std::string(1, c);
    return r;
  };
  out << "dir=" << servers.dir << "\n";
  for (const TestServer* s : {&servers.pg, &servers.mariadb}) {
    // An entry that was never started has no kind yet and is named by its place.
    const std::string k = s->kind.empty() ? (s == &servers.pg ? "pg" : "mariadb") : s->kind;
    out << k << ".running=" << (s->running ? 1 : 0) << "\n"
        << k << ".failed=" << (s->failed ? 1 : 0) << "\n"
        << k << ".reason=" << escape(s->reason) << "\n"
        << k << ".port=" << s->port << "\n"
        << k << ".user=" << s->user << "\n"
        << k << ".password=" << s->password << "\n"
        << k << ".dataDir=" << s->dataDir << "\n"
        << k << ".runAs=" << s->runAs << "\n"
        << k << ".bin=" << s->bin << "\n"
        << k << ".pid=" << s->pid << "\n";
  }
  // Closing flushes the buffer, so the check after it also catches a disk that filled up at the
  // end.
  out.close();
  if (!out) return false;
  // The file holds a password; the rights are narrowed before it appears under its final name.
  fs::permissions(file + ".tmp", fs::perms::owner_read | fs::perms::owner_write);
  std::error_code ec;
  fs::rename(file + ".tmp", file, ec);
  return !ec;
}

// True means that the file could be opened; lines and fields it does not know are passed over. The
// object is left untouched when opening fails.
bool ReadServersFile(const std::string& name, TestServers& servers) {
  std::ifstream in(ServersFileOfRun(name));
  if (!in) return false;
  servers = TestServers{};
  servers.pg.kind = "pg";
  servers.mariadb.kind = "mariadb";
  std::string line;
  while (std::getline(in, line)) {
    // Splits at the first "=", so a value may contain more of them.
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "dir") {
      servers.dir = value;
      continue;
    }
    size_t dot = key.find('.');
    if (dot == std::string::npos) continue;
    // Every prefix other than "pg" goes to the MariaDB entry.
    TestServer& s = key.substr(0, dot) == "pg" ? servers.pg : servers.mariadb;
    const std::string f = key.substr(dot + 1);
    if (f == "running") s.running = value == "1";
    else if (f == "failed") s.failed = value == "1";
    else if (f == "reason") {
      std::string r;
      for (size_t i = 0; i < value.size(); ++i) {
        // Reverses the escaping of WriteServersFile: backslash and n become a line break, a
        // doubled backslash a single one. A lone backslash at the end is kept.
        if (value[i] == '\\' && i + 1 < value.size()) {
          r += value[i + 1] == 'n' ? '\n' : value[i + 1];
          ++i;
        } else {
          r += value[i];
        }
      }
      s.reason = r;
    } else if (f == "port") s.port = std::atoi(value.c_str());
    else if (f == "user") s.user = value;
    else if (f == "password") s.password = value;
    else if (f == "dataDir") s.dataDir = value;
    else if (f == "runAs") s.runAs = value;
    else if (f == "bin") s.bin = value;
    else if (f == "pid") s.pid = std::atol(value.c_str());
  }
  return true;
}

}  // namespace stavix::sdotest
