// The process layer: a program run from an argument vector with its
// standard streams on pipes, a time-out, caps on its outputs, and its
// process group killed and reaped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/ChildProcess.h"

using namespace stavix::platform;
using namespace std::chrono_literals;

namespace {

// Runs a small helper program in different modes and checks what the process layer reports about
// its output and its end. Child builds a request whose first argument is --child, followed by the
// mode word and its parameters; a test adjusts input, environment, caps or time-out, passes the
// request to RunChildProcess and compares the result's fields. Start failures are the exception:
// they use bare requests with other program names. Two helpers read /proc to tell whether a killed
// process has really gone.
TChildProcessRequest Child(std::vector<std::string> args) {
  TChildProcessRequest r;
  r.Program = STAVIX_TEST_REPORT_PLUGIN;
  r.Arguments = {"--child"};
  r.Arguments.insert(r.Arguments.end(), args.begin(), args.end());
  // A generous limit, so a slow machine does not fail the ordinary tests; those about the time-out
  // shorten it afterwards.
  r.TimeOut = 20s;
  return r;
}

// Running: present and not a zombie (a killed orphan stays a zombie until
// whoever adopted it reaps it, which may never happen in a container).
bool ProcessRunning(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The name in parentheses may itself hold spaces or ')', so the search runs from the end: in "42
  // (a) b) S 1" the last ')' is followed by a blank and then the state S. If the process does not
  // exist the text is empty, nothing is found and the answer is false.
  const size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
}

// A kill takes effect with some delay, so this polls every 10 ms, up to 200 times or about 2 s,
// and the last look decides.
bool ProcessGone(pid_t pid) {
  for (int i = 0; i < 200 && ProcessRunning(pid); ++i) std::this_thread::sleep_for(10ms);
  return !ProcessRunning(pid);
}

TEST(ChildProcess, InputReachesTheProgramAndItsOutputComesBack) {
  // More than a pipe holds, so that writing and reading must interleave.
  std::string input;
  // Stops just past 3 MiB. The numbered lines make a lost, repeated or swapped block show up in
  // the comparison, and "\r\n" would reveal any newline translation.
  for (int i = 0; input.size() < (3u << 20); ++i) input += "line " + std::to_string(i) + "\r\n";
  TChildProcessRequest r = Child({"cat"});
  r.Input = input;
  const TChildProcessResult result = RunChildProcess(r);
  ASSERT_TRUE(result.Succeeded()) << DescribeChildProcessEnd(r, result);
  EXPECT_EQ(result.Output, input);
  EXPECT_FALSE(result.InputCut);
}

TEST(ChildProcess, ArgumentsGoAsTheyStandWithoutAShell) {
  // A shell would split, expand or run the middle ones and drop the empty one. Here each must come
  // back as a line of its own, the empty one as a bare newline at the end.
  const std::vector<std::string> args = {"args", "a b", "$HOME", "`id`;echo x", "*", ""};
  TChildProcessRequest r = Child(args);
  const TChildProcessResult result = RunChildProcess(r);
  ASSERT_TRUE(result.Succeeded());
  std::string expected = std::string(STAVIX_TEST_REPORT_PLUGIN) + "\n--child\n";
  for (const std::string& a : args) expected += a + "\n";
  EXPECT_EQ(result.Output, expected);
}

TEST(ChildProcess, TheEnvironmentIsTheOneGiven) {
  TChildProcessRequest r = Child({"env"});
  r.Environment = std::vector<std::string>{"A=1", "B=two words"};
  TChildProcessResult result = RunChildProcess(r);
  ASSERT_TRUE(result.Succeeded());
  EXPECT_EQ(result.Output, "A=1\nB=two words\n");

  ::setenv("STAVIX_CHILD_PROCESS_TEST", "inherited", 1);
  // Without a value the program inherits this process's environment. The rest of that is unknown,
  // so the check searches for one entry instead of comparing the whole output.
  r.Environment.reset();
  result = RunChildProcess(r);
  ::unsetenv("STAVIX_CHILD_PROCESS_TEST");
  EXPECT_NE(result.Output.find("STAVIX_CHILD_PROCESS_TEST=inherited\n"), std::string::npos);
}

TEST(ChildProcess, OnlyTheStandardStreamsAreOpenInTheProgram) {
  // A descriptor of this process without close-on-exec does not leak.
  const int leaked = ::dup(1);
  // Below 3 the copy would fill a missing standard stream and the test would prove nothing.
  ASSERT_GE(leaked, 3);
  const TChildProcessResult result = RunChildProcess(Child({"fds"}));
  ::close(leaked);
  ASSERT_TRUE(result.Succeeded());
  EXPECT_EQ(result.Output, "0\n1\n2\n");
}

TEST(ChildProcess, HowTheProgramEnded) {
  struct Case {
    std::vector<std::string> Args;
    TChildProcessEnd End;
    int ExitCode;
    int Signal;
  };
  const Case cases[] = {
      {{"exit", "0"}, TChildProcessEnd::Exited, 0, 0},
      {{"exit", "7"}, TChildProcessEnd::Exited, 7, 0},
      {{"signal"}, TChildProcessEnd::Signalled, -1, SIGTERM},
  };
  for (const Case& c : cases) {
    const TChildProcessResult result = RunChildProcess(Child(c.Args));
    EXPECT_EQ(result.End, c.End) << c.Args[0];
    EXPECT_EQ(result.ExitCode, c.ExitCode) << c.Args[0];
    EXPECT_EQ(result.Signal, c.Signal) << c.Args[0];
  }
}

TEST(ChildProcess, AProgramThatCannotStartGivesItsErrorNumber) {
  struct Case {
    std::string Program;
    int Error;
  };
  const std::string dir = ::testing::TempDir();
  const std::string notExecutable = dir + "/stavix_not_executable_" + std::to_string(::getpid());
  { FILE* f = std::fopen(notExecutable.c_str(), "w"); std::fputs("#!/bin/sh\n", f); std::fclose(f); }
  ::chmod(notExecutable.c_str(), 0644);
  // The explicit length 9 keeps the zero byte and the x after "/bin/sh"; cut at the zero, the name
  // would be a valid program and start.
  const Case cases[] = {
      {"/nonexistent/stavix-plugin", ENOENT},
      {notExecutable, EACCES},
      // A relative name is not searched along PATH.
      {"sh", ENOENT},
      {std::string("/bin/sh\0x", 9), EINVAL},
      {"", EINVAL},
  };
  for (const Case& c : cases) {
    TChildProcessRequest r;
    r.Program = c.Program;
    r.Input = "input";
    const TChildProcessResult result = RunChildProcess(r);
    EXPECT_EQ(result.End, TChildProcessEnd::StartFailed) << c.Program;
    EXPECT_EQ(result.StartError, c.Error) << c.Program;
    EXPECT_NE(DescribeChildProcessEnd(r, result).find("could not be started"), std::string::npos);
  }
  std::remove(notExecutable.c_str());
}

TEST(ChildProcess, AHangingProgramIsKilledWithItsGroupAtTheTimeOut) {
  TChildProcessRequest r = Child({"sleep"});
  r.TimeOut = 300ms;
  const auto start = std::chrono::steady_clock::now();
  TChildProcessResult result = RunChildProcess(r);
  EXPECT_EQ(result.End, TChildProcessEnd::TimedOut);
  // Well above 300 ms for slow machines, yet below the 20 s set by Child, so a lost time-out
  // setting is noticed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);

  // A grandchild that keeps the output open does not keep the call waiting
  // past the time-out, and is killed with the group.
  r = Child({"orphan"});
  r.TimeOut = 300ms;
  result = RunChildProcess(r);
  EXPECT_EQ(result.End, TChildProcessEnd::TimedOut);
  const pid_t grandchild = pid_t(std::atol(result.ErrorOutput.c_str()));
  // atol gives 0 when no number was printed, and process 0 has no /proc entry, so the next check
  // would pass without a grandchild.
  ASSERT_GT(grandchild, 0);
  EXPECT_TRUE(ProcessGone(grandchild));
}

TEST(ChildProcess, OutputBeyondTheCapStopsTheProgramAndErrorOutputIsCut) {
  TChildProcessRequest r = Child({"cat"});
  r.Input = std::string(100000, 'a');
  r.OutputCap = 1000;
  TChildProcessResult result = RunChildProcess(r);
  EXPECT_EQ(result.End, TChildProcessEnd::OutputTooLong);
  EXPECT_EQ(result.Output, std::string(1000, 'a'));

  // Error output past its cap is dropped; the program ends normally.
  r = Child({"stderr", "300000"});
  // Reading must go on past the cap: otherwise the pipe fills, the program blocks in its write and
  // "done" never arrives.
  r.ErrorCap = 100;
  result = RunChildProcess(r);
  ASSERT_TRUE(result.Succeeded()) << DescribeChildProcessEnd(r, result);
  EXPECT_EQ(result.ErrorOutput, std::string(100, 'e'));
  EXPECT_EQ(result.Output, "done");
}

TEST(ChildProcess, AProgramThatClosesItsInputDoesNotEndTheCaller) {
  // Writing into the closed pipe raises SIGPIPE, which must not end this process.
  TChildProcessRequest r = Child({"closein"});
  // At 4 MiB the input cannot fit in the pipe, so part of it is still unwritten when the program
  // closes its end.
  r.Input = std::string(4u << 20, 'i');
  const TChildProcessResult result = RunChildProcess(r);
  ASSERT_TRUE(result.Succeeded()) << DescribeChildProcessEnd(r, result);
  EXPECT_EQ(result.Output, "closed");
  EXPECT_TRUE(result.InputCut);
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  // A SIGPIPE that was merely blocked during the write would remain pending and strike once
  // unblocked.
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(ChildProcess, RunsFromSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so the strings never move; each thread writes only its own
  // element and needs no lock.
  std::vector<std::string> outputs(8);
  for (size_t i = 0; i < outputs.size(); ++i)
    threads.emplace_back([i, &outputs] {
      TChildProcessRequest r = Child({"cat"});
      // Length and letter both depend on i, for example 200003 times 'd' for i = 3, so data
      // crossing between two runs' pipes cannot go unnoticed.
      r.Input = std::string(200000 + i, char('a' + i));
      outputs[i] = RunChildProcess(r).Output;
    });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(outputs[i], std::string(200000 + i, char('a' + i)));
}

}  // namespace
