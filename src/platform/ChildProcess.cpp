#include "platform/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace stavix::platform {

namespace {

using Clock = std::chrono::steady_clock;

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int Get() const { return fd_; }
  bool Open() const { return fd_ >= 0; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A pipe whose two ends are close-on-exec and above the standard
// descriptors (so that binding them to 0, 1 and 2 in the child always
// takes effect, even when this process runs with a standard stream closed).
bool MakePipe(Fd& readEnd, Fd& writeEnd, int& error) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    error = errno;
    return false;
  }
  for (int& fd : fds) {
    if (fd > 2) continue;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int saved = errno;
    ::close(fd);
    fd = moved;
    if (moved < 0) {
      error = saved;
      if (fds[0] > 2) ::close(fds[0]);
      if (fds[1] > 2) ::close(fds[1]);
      return false;
    }
  }
  readEnd.Reset(fds[0]);
  writeEnd.Reset(fds[1]);
  return true;
}

bool SetNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The spawn attributes and file actions, freed at the end of the scope.
struct SpawnSetup {
  posix_spawnattr_t Attr;
  posix_spawn_file_actions_t Actions;
  bool HasAttr = false;
  bool HasActions = false;
  ~SpawnSetup() {
    if (HasAttr) posix_spawnattr_destroy(&Attr);
    if (HasActions) posix_spawn_file_actions_destroy(&Actions);
  }
};

// Blocks SIGPIPE in the calling thread while the input is written, so that
// a program that closes its input early gives EPIPE instead of ending this
// process; a SIGPIPE raised meanwhile is taken back before the old mask
// returns.
class SigPipeBlock {
 public:
  SigPipeBlock() {
    sigemptyset(&pipeSet_);
    sigaddset(&pipeSet_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    blocked_ = pthread_sigmask(SIG_BLOCK, &pipeSet_, &old_) == 0;
  }
  ~SigPipeBlock() {
    if (!blocked_) return;
    if (raised_ && !wasPending_) {
      const timespec zero{0, 0};
      while (sigtimedwait(&pipeSet_, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  void Raised() { raised_ = true; }

 private:
  sigset_t pipeSet_;
  sigset_t old_;
  bool blocked_ = false;
  bool wasPending_ = false;
  bool raised_ = false;
};

// The started child: killed with its process group and reaped when the run
// leaves early (an exception, a time-out, an over-long output).
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      Kill();
      int status = 0;
      Reap(status);
    }
  }

  // Kills the group while the leader is not reaped yet, so its id cannot
  // have passed on to another process.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
  }

  // True when the leader has ended (it is left a zombie, not reaped).
  bool HasEnded() {
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    while (::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      if (errno != EINTR) return true;  // nothing to wait for
    }
    return info.si_pid == pid_;
  }

  void Reap(int& status) {
    while (::waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) break;
    }
    pid_ = -1;
  }

 private:
  pid_t pid_;
};

// How long a wait lasts at most between two calls of the cancel test.
constexpr int kCancelSliceMs = 100;

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return 0;
  return left > 60000 ? 60000 : int(left);
}

std::vector<char*> CStrings(const std::vector<std::string>& items, const std::string* first) {
  std::vector<char*> result;
  result.reserve(items.size() + 2);
  if (first) result.push_back(const_cast<char*>(first->c_str()));
  for (const std::string& s : items) result.push_back(const_cast<char*>(s.c_str()));
  result.push_back(nullptr);
  return result;
}

bool HasNul(const std::string& s) { return s.find('\0') != std::string::npos; }

}  // namespace

TChildProcessResult RunChildProcess(const TChildProcessRequest& request) {
  TChildProcessResult result;
  // Texts holding a NUL byte cannot be passed whole: refuse instead of cutting.
  bool badText = request.Program.empty() || HasNul(request.Program);
  for (const std::string& a : request.Arguments) badText = badText || HasNul(a);
  if (request.Environment)
    for (const std::string& e : *request.Environment) badText = badText || HasNul(e);
  if (badText) {
    result.StartError = EINVAL;
    return result;
  }

  if (HasNul(request.WorkingFolder)) {
    result.StartError = EINVAL;
    return result;
  }

  Fd inRead, inWrite, outRead, outWrite, errRead, errWrite;
  if (request.NullInput) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      result.StartError = errno;
      return result;
    }
    inRead.Reset(fd);
    if (fd <= 2) {
      // keep the standard descriptors free so that the binding below takes effect
      const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
      if (moved < 0) {
        result.StartError = errno;
        return result;
      }
      inRead.Reset(moved);
    }
  }
  if ((!request.NullInput && !MakePipe(inRead, inWrite, result.StartError)) ||
      !MakePipe(outRead, outWrite, result.StartError) || !MakePipe(errRead, errWrite, result.StartError))
    return result;

  SpawnSetup setup;
  int rc = posix_spawnattr_init(&setup.Attr);
  setup.HasAttr = rc == 0;
  if (rc == 0) rc = posix_spawn_file_actions_init(&setup.Actions);
  setup.HasActions = setup.HasAttr && rc == 0;
  if (rc == 0) {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    rc = posix_spawnattr_setflags(&setup.Attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (rc == 0) rc = posix_spawnattr_setpgroup(&setup.Attr, 0);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&setup.Attr, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&setup.Attr, &all);
  }
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&setup.Actions, inRead.Get(), STDIN_FILENO);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&setup.Actions, outWrite.Get(), STDOUT_FILENO);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&setup.Actions, errWrite.Get(), STDERR_FILENO);
  // No other descriptor of this process (sockets, database files) reaches the program.
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&setup.Actions, 3);
  if (rc == 0 && !request.WorkingFolder.empty())
    rc = posix_spawn_file_actions_addchdir_np(&setup.Actions, request.WorkingFolder.c_str());
  if (rc != 0) {
    result.StartError = rc;
    return result;
  }

  std::vector<char*> argv = CStrings(request.Arguments, &request.Program);
  std::vector<char*> envp;
  if (request.Environment) envp = CStrings(*request.Environment, nullptr);
  char** env = request.Environment ? envp.data() : environ;

  pid_t pid = -1;
  rc = posix_spawn(&pid, request.Program.c_str(), &setup.Actions, &setup.Attr, argv.data(), env);
  if (rc != 0) {
    result.StartError = rc;
    return result;
  }
  Child child(pid);
  const Clock::time_point deadline = Clock::now() + request.TimeOut;
  inRead.Close();
  outWrite.Close();
  errWrite.Close();
  if ((inWrite.Open() && !SetNonBlocking(inWrite.Get())) || !SetNonBlocking(outRead.Get()) ||
      !SetNonBlocking(errRead.Get())) {
    result.StartError = errno;
    return result;  // the child is killed and reaped on the way out
  }

  SigPipeBlock sigPipe;
  size_t written = 0;
  if (request.Input.empty()) inWrite.Close();
  bool killed = false;
  char buffer[65536];
  while (outRead.Open() || errRead.Open()) {
    pollfd fds[3];
    int n = 0;
    int inIdx = -1, outIdx = -1, errIdx = -1;
    if (inWrite.Open()) {
      inIdx = n;
      fds[n++] = pollfd{inWrite.Get(), POLLOUT, 0};
    }
    if (outRead.Open()) {
      outIdx = n;
      fds[n++] = pollfd{outRead.Get(), POLLIN, 0};
    }
    if (errRead.Open()) {
      errIdx = n;
      fds[n++] = pollfd{errRead.Get(), POLLIN, 0};
    }
    int timeout = RemainingMs(deadline);
    if (timeout == 0) {
      result.End = TChildProcessEnd::TimedOut;
      killed = true;
      break;
    }
    if (request.Cancelled) {
      if (request.Cancelled()) {
        result.End = TChildProcessEnd::Cancelled;
        killed = true;
        break;
      }
      timeout = std::min(timeout, kCancelSliceMs);
    }
    const int ready = ::poll(fds, nfds_t(n), timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      result.StartError = errno;
      result.End = TChildProcessEnd::TimedOut;
      killed = true;
      break;
    }
    if (ready == 0) continue;  // the deadline and cancel checks above end the loop

    if (inIdx >= 0 && fds[inIdx].revents) {
      if (fds[inIdx].revents & (POLLERR | POLLHUP)) {
        inWrite.Close();
        result.InputCut = written < request.Input.size();
      } else {
        const ssize_t w = ::write(inWrite.Get(), request.Input.data() + written, request.Input.size() - written);
        if (w > 0) {
          written += size_t(w);
          if (written == request.Input.size()) inWrite.Close();
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
          if (errno == EPIPE) sigPipe.Raised();
          inWrite.Close();
          result.InputCut = true;
        }
      }
    }
    if (outIdx >= 0 && fds[outIdx].revents) {
      const ssize_t r = ::read(outRead.Get(), buffer, sizeof buffer);
      if (r > 0) {
        const size_t room = request.OutputCap - result.Output.size();
        if (size_t(r) > room) {
          result.Output.append(buffer, room);
          result.End = TChildProcessEnd::OutputTooLong;
          killed = true;
          break;
        }
        result.Output.append(buffer, size_t(r));
      } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
        outRead.Close();
      }
    }
    if (errIdx >= 0 && fds[errIdx].revents) {
      const ssize_t r = ::read(errRead.Get(), buffer, sizeof buffer);
      if (r > 0) {
        const size_t room = request.ErrorCap - std::min(request.ErrorCap, result.ErrorOutput.size());
        result.ErrorOutput.append(buffer, std::min(room, size_t(r)));
      } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
        errRead.Close();
      }
    }
  }
  if (inWrite.Open()) {
    // Both outputs closed before the program took all of its input.
    inWrite.Close();
    result.InputCut = true;
  }

  // The outputs are closed: wait for the program's end up to the deadline.
  if (!killed) {
    int delayUs = 500;
    while (!child.HasEnded()) {
      if (RemainingMs(deadline) == 0) {
        result.End = TChildProcessEnd::TimedOut;
        killed = true;
        break;
      }
      if (request.Cancelled && request.Cancelled()) {
        result.End = TChildProcessEnd::Cancelled;
        killed = true;
        break;
      }
      ::usleep(useconds_t(delayUs));
      if (delayUs < 20000) delayUs *= 2;
    }
  }
  // Whatever the program left running in its group ends with it.
  child.Kill();
  int status = 0;
  child.Reap(status);
  if (!killed) {
    if (WIFEXITED(status)) {
      result.End = TChildProcessEnd::Exited;
      result.ExitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      result.End = TChildProcessEnd::Signalled;
      result.Signal = WTERMSIG(status);
    }
  }
  return result;
}

std::string DescribeChildProcessEnd(const TChildProcessRequest& request, const TChildProcessResult& result) {
  switch (result.End) {
    case TChildProcessEnd::Exited:
      return "exit code " + std::to_string(result.ExitCode);
    case TChildProcessEnd::Signalled:
      return "ended by signal " + std::to_string(result.Signal);
    case TChildProcessEnd::TimedOut:
      return "no answer within " + std::to_string(request.TimeOut.count()) + " ms";
    case TChildProcessEnd::OutputTooLong:
      return "answer longer than " + std::to_string(request.OutputCap) + " bytes";
    case TChildProcessEnd::StartFailed:
      return "could not be started: " + std::error_code(result.StartError, std::generic_category()).message();
    case TChildProcessEnd::Cancelled:
      return "cancelled";
  }
  return std::string();
}

}  // namespace stavix::platform
