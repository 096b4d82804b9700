// A report plug-in program for the tests, and a small child program for the
// tests of the process layer.
//
// As a plug-in ("test_report_plugin StavixGetGraphicReport") it reads its
// input, records the input, its arguments and its environment in the folder
// named by STAVIX_TEST_PLUGIN_RECORD (input.txt, args.txt, env.txt) and
// answers as the input's "Module=" line says:
//   report:<file>  the file's bytes (a class-XML report)
//   null           nothing (the Null result)
//   error          a failure: exit code 3, a message on standard error that
//                  repeats the password it was given
//   hang           never answers; a grandchild it starts sleeps as well (its
//                  process id goes to hang.pid)
//   big            answers without end
//
// As a child program ("test_report_plugin --child <action> ...") it does one
// thing: cat (input to output), exit <n>, stderr <bytes>, closein, sleep,
// args, env, fds (its open descriptors), signal, orphan (a grandchild that
// keeps the output open and sleeps; its process id on standard error).
#include <dirent.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

extern char** environ;

namespace {

std::string ReadAll(std::istream& in) { return std::string(std::istreambuf_iterator<char>(in), {}); }

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Environment() {
  std::string text;
  for (char** e = environ; *e; ++e) text += std::string(*e) + "\n";
  return text;
}

std::string Arguments(int argc, char** argv) {
  std::string text;
  for (int i = 0; i < argc; ++i) text += std::string(argv[i]) + "\n";
  return text;
}

// The value of "Key=" in the input text, empty without one.
std::string Value(const std::string& input, const std::string& key) {
  std::istringstream lines(input);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
  }
  return std::string();
}

void WriteEndlessly() {
  std::string block(65536, 'x');
  for (;;)
    if (::write(1, block.data(), block.size()) < 0) _exit(1);
}

[[noreturn]] void SleepForever() {
  for (;;) ::pause();
}

int Child(int argc, char** argv) {
  const std::string action = argc > 2 ? argv[2] : "";
  if (action == "cat") {
    std::cout << ReadAll(std::cin);
    return 0;
  }
  if (action == "exit") return argc > 3 ? std::atoi(argv[3]) : 0;
  if (action == "stderr") {
    std::string block(size_t(argc > 3 ? std::atol(argv[3]) : 0), 'e');
    std::cerr << block;
    std::cout << "done";
    return 0;
  }
  if (action == "closein") {
    ::close(0);
    ::sleep(1);
    std::cout << "closed";
    return 0;
  }
  if (action == "sleep") SleepForever();
  if (action == "args") {
    std::cout << Arguments(argc, argv);
    return 0;
  }
  if (action == "env") {
    std::cout << Environment();
    return 0;
  }
  if (action == "fds") {
    if (DIR* dir = ::opendir("/proc/self/fd")) {
      const int own = ::dirfd(dir);
      while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        if (std::atoi(e->d_name) != own) std::cout << e->d_name << "\n";
      }
      ::closedir(dir);
    }
    return 0;
  }
  if (action == "signal") {
    ::raise(SIGTERM);
    return 0;
  }
  if (action == "orphan") {
    const pid_t pid = ::fork();
    if (pid == 0) SleepForever();
    std::cerr << pid << std::flush;
    return 0;
  }
  return 100;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return Child(argc, argv);
  if (argc != 2 || std::strcmp(argv[1], "StavixGetGraphicReport") != 0) return 2;
  const std::string input = ReadAll(std::cin);
  const char* record = std::getenv("STAVIX_TEST_PLUGIN_RECORD");
  const std::string folder = record ? std::string(record) + "/" : std::string();
  if (record) {
    WriteFile(folder + "input.txt", input);
    WriteFile(folder + "args.txt", Arguments(argc, argv));
    WriteFile(folder + "env.txt", Environment());
  }
  const std::string module = Value(input, "Module");
  if (module.compare(0, 7, "report:") == 0) {
    std::ifstream file(module.substr(7), std::ios::binary);
    if (!file) return 4;
    std::cout << ReadAll(file);
    return 0;
  }
  if (module == "null") return 0;
  if (module == "error") {
    std::cerr << "The test plug-in failed for the password " << Value(input, "Password") << ".\n";
    return 3;
  }
  if (module == "hang") {
    const pid_t pid = ::fork();
    if (pid == 0) SleepForever();
    if (record) WriteFile(folder + "hang.pid", std::to_string(pid));
    SleepForever();
  }
  if (module == "big") WriteEndlessly();
  return 5;
}
