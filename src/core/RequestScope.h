// What one request holds while it runs. The request's work runs inside a
// TRequestScope; the first use of a database inside it takes a connection
// from that database's pool, and the connection stays the request's until
// the scope ends, when it goes back to its pool. Outside a request scope
// (start-up, tools, tests) a database uses its own first connection.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace stavix {

// Something a request holds until it ends (a pooled connection).
class TRequestResource {
 public:
  virtual ~TRequestResource() = default;
  // Gives the resource back; failed tells that the request ended by an error.
  virtual void Release(bool failed) noexcept = 0;
};

// A request's cancel flag: whoever abandons the request sets it; the work
// of the request looks at it between its steps.
using TRequestCancelFlag = std::shared_ptr<std::atomic<bool>>;

class TRequestScope {
 public:
  using TClock = std::chrono::steady_clock;
  // A scope without a time-out waits as long as it must. A scope inside
  // another belongs to the same request and shares its cancel flag; an
  // outermost scope gets a flag of its own unless one is given.
  TRequestScope();
  explicit TRequestScope(TClock::time_point deadline, TRequestCancelFlag cancel = nullptr);
  // Gives the held resources back in reverse order.
  ~TRequestScope();
  TRequestScope(const TRequestScope&) = delete;
  TRequestScope& operator=(const TRequestScope&) = delete;

  // The innermost scope of the calling thread; nullptr outside a request.
  static TRequestScope* Current();

  // The resource held under that key (the scope and its outer scopes), or nullptr.
  TRequestResource* Find(const void* key) const;
  void Add(const void* key, std::unique_ptr<TRequestResource> resource);
  // True when the request (with its outer scopes) holds any resource.
  bool HoldsAny() const;
  // Gives the resource of that key back before the request ends.
  void ReleaseEarly(const void* key, bool failed);

  // When a wait of the request for a shared resource gives up.
  TClock::time_point Deadline() const { return deadline_; }
  // Set when the request gave up waiting for a resource: it is answered as
  // "busy, try again" rather than as a failure.
  void MarkResourceExhausted() { exhausted_ = true; }
  bool ResourceExhausted() const { return exhausted_; }
  // Set when the request ended by an error: its resources go back rolled back.
  void MarkFailed() { failed_ = true; }

  // The request's own cancel flag (never null while the scope lives).
  const std::atomic<bool>* CancelFlag() const { return cancel_.get(); }
  // Abandons the request: its work stops at its next look at the flag.
  void Cancel() { cancel_->store(true); }
  bool Cancelled() const { return cancel_->load(); }
  // The cancel flag of the calling thread's request; nullptr outside a request.
  static const std::atomic<bool>* CurrentCancelFlag();

  // The request's time-out ends its work: from now until the scope ends, the
  // cancel flag is set when the deadline passes (by a watch thread, so every
  // look at the flag sees it).
  void CancelAtDeadline();
  bool DeadlinePassed() const { return TClock::now() >= deadline_; }
  // Raises the error of an abandoned request (message 61170 when its time-out
  // passed, else 61171) when the calling thread's request was cancelled;
  // nothing outside a request. Long work (page calculation, drawing page by
  // page) calls it between its steps, so no half result is answered.
  static void ThrowIfCancelled();

 private:
  TRequestScope* outer_ = nullptr;
  TClock::time_point deadline_;
  std::vector<std::pair<const void*, std::unique_ptr<TRequestResource>>> held_;
  bool exhausted_ = false;
  bool failed_ = false;
  TRequestCancelFlag cancel_;
  uint64_t watch_ = 0;  // the entry of CancelAtDeadline, 0 without
};

// The most connections a database keeps open for requests at once (its pool
// size); the service sets it at start-up. At least 1.
int ConnectionPoolSize();
void SetConnectionPoolSize(int size);

// A pooled connection idle at least this long is tried with a round trip
// before a request gets it, so that one the server closed meanwhile (a server
// restart, an idle time-out) is replaced instead of failing the request. Zero
// tries every one; the service sets it at start-up.
inline constexpr std::chrono::milliseconds kDefaultConnectionCheckAfterIdle{5000};
std::chrono::milliseconds ConnectionCheckAfterIdle();
void SetConnectionCheckAfterIdle(std::chrono::milliseconds idle);

}  // namespace stavix
