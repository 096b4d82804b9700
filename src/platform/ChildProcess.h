// External programs: one run of a program started from an argument vector
// (never through a shell), fed a text on its standard input, with its
// standard output and standard error read back under caps and a time-out
// after which the program and everything it started are killed and reaped.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace stavix::platform {

struct TChildProcessRequest {
  // The program to run: a path used as it stands (no search along PATH).
  std::string Program;
  // The arguments after the program name (the program gets Program as argv[0]).
  std::vector<std::string> Arguments;
  // The whole environment of the program, "NAME=value" each; unset: the
  // environment of this process.
  std::optional<std::vector<std::string>> Environment;
  // Written to the program's standard input, which is then closed.
  std::string Input;
  // True: the program's standard input is the null device (Input unused).
  bool NullInput = false;
  // The folder the program starts in; empty: the current folder.
  std::string WorkingFolder;
  // Asked about every 100 ms while the program runs; true kills the
  // program with its process group (End Cancelled). Called on the thread
  // of RunChildProcess.
  std::function<bool()> Cancelled;
  // The whole run, from the start to the program's end; a program still
  // running then is killed.
  std::chrono::milliseconds TimeOut{60000};
  // Most bytes kept of standard output; a program that writes more is
  // killed (the bytes up to the cap are kept).
  size_t OutputCap = size_t(64) << 20;
  // Most bytes kept of standard error; what comes after them is read and
  // dropped, so a chatty program never stalls and never fails for it.
  size_t ErrorCap = size_t(64) << 10;
};

enum class TChildProcessEnd : uint8_t {
  Exited,         // ended by itself: ExitCode holds its exit status
  Signalled,      // ended by a signal it did not get from us: Signal holds it
  TimedOut,       // still running at the time-out: killed
  OutputTooLong,  // wrote more than the output cap: killed
  StartFailed,    // could not be started: StartError holds the error number
  Cancelled,      // the cancel test answered true: killed
};

struct TChildProcessResult {
  TChildProcessEnd End = TChildProcessEnd::StartFailed;
  int ExitCode = -1;
  int Signal = 0;
  int StartError = 0;
  std::string Output;
  std::string ErrorOutput;
  // True when the program did not read all of its input before it closed
  // its standard input or ended.
  bool InputCut = false;

  bool Succeeded() const { return End == TChildProcessEnd::Exited && ExitCode == 0; }
};

// Runs the program and waits for its end. The program starts in a process
// group of its own with the default signal handling, its standard streams
// bound to pipes (standard input to the null device when asked) and no other
// descriptor of this process; on a time-out, a cancel or an over-long output
// the whole group is killed. The child is always reaped
// before the call returns. Safe to call from several threads at once.
TChildProcessResult RunChildProcess(const TChildProcessRequest& request);

// A short English description of the end ("exit code 3", "timed out after
// 2000 ms", ...), without the program's input or output.
std::string DescribeChildProcessEnd(const TChildProcessRequest& request, const TChildProcessResult& result);

}  // namespace stavix::platform
