// Runs PROJ's cs2cs, the outside reference of the coordinate tests.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Runs the program as a child process whose standard input and output are files in a temporary
// directory named by process id, so the output is read after the child ends and no pipe has to be
// drained.
extern char** environ;

namespace stavix::testsupport {

// cs2cs with the arguments on the input lines; its output, empty when the
// program is missing.
inline std::string RunCs2cs(const std::vector<std::string>& args, const std::string& input) {
  const char* candidates[] = {"/usr/bin/cs2cs", "/usr/local/bin/cs2cs"};
  std::string program;
  // The loop has no break, so with both present the /usr/local/bin one wins.
  for (const char* c : candidates)
    if (::access(c, X_OK) == 0) program = c;
  if (program.empty()) return std::string();
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("stavix_cs2cs_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string in = (dir / "in.txt").string(), out = (dir / "out.txt").string();
  // The unnamed stream closes at the end of this statement, which flushes the input before the
  // child opens it.
  std::ofstream(in) << input;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The pointers borrow from program and args, which outlive the spawn; argv must end in a null.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  std::string result;
  // A failed spawn leaves result empty and still reaches the cleanup below.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::stringstream ss;
    ss << std::ifstream(out).rdbuf();
    result = ss.str();
  }
  posix_spawn_file_actions_destroy(&actions);
  fs::remove_all(dir);
  return result;
}

}  // namespace stavix::testsupport
