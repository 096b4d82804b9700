#include "core/RequestScope.h"
#include "core/EStavixError.h"
#include "core/RequestOwned.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace stavix {
namespace {
thread_local TRequestScope* tCurrentRequestScope = nullptr;
// The functions that free the calling thread's request-owned values, one per value type.
thread_local std::vector<void (*)()> tRequestOwnedClears;
std::atomic<int> gConnectionPoolSize{0};
std::atomic<int64_t> gConnectionCheckAfterIdleMs{kDefaultConnectionCheckAfterIdle.count()};

// Sets the cancel flags of requests whose deadline passed. One thread for the
// process, started with the first watched request; it sleeps until the
// earliest deadline (the entries are the running requests, a handful).
class TDeadlineWatch {
 public:
  static TDeadlineWatch& Instance() {
    static TDeadlineWatch watch;
    return watch;
  }
  ~TDeadlineWatch() {
    {
      std::lock_guard lock(lock_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  uint64_t Add(TRequestScope::TClock::time_point deadline, TRequestCancelFlag flag) {
    std::lock_guard lock(lock_);
    const uint64_t id = ++lastId_;
    entries_.emplace(id, TEntry{deadline, std::move(flag)});
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    // Woken only when the new deadline comes before the one it sleeps until:
    // with one time-out for all, a request's deadline is almost always later.
    if (deadline < wakeAt_) changed_.notify_all();
    return id;
  }

  void Remove(uint64_t id) {
    std::lock_guard lock(lock_);
    entries_.erase(id);
  }

 private:
  struct TEntry {
    TRequestScope::TClock::time_point Deadline;
    TRequestCancelFlag Flag;
  };

  void Run() {
    std::unique_lock lock(lock_);
    while (!stopping_) {
      const auto now = TRequestScope::TClock::now();
      auto next = TRequestScope::TClock::time_point::max();
      for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.Deadline <= now) {
          it->second.Flag->store(true);
          it = entries_.erase(it);
        } else {
          next = std::min(next, it->second.Deadline);
          ++it;
        }
      }
      wakeAt_ = next;
      if (next == TRequestScope::TClock::time_point::max())
        changed_.wait(lock);
      else
        changed_.wait_until(lock, next);
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::map<uint64_t, TEntry> entries_;
  uint64_t lastId_ = 0;
  // The time the thread sleeps until (the earliest deadline it saw), under lock_.
  TRequestScope::TClock::time_point wakeAt_ = TRequestScope::TClock::time_point::max();
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

TRequestScope::TRequestScope() : TRequestScope(TClock::time_point::max()) {}

TRequestScope::TRequestScope(TClock::time_point deadline, TRequestCancelFlag cancel)
    : outer_(tCurrentRequestScope), deadline_(deadline), cancel_(std::move(cancel)) {
  if (!cancel_) cancel_ = outer_ ? outer_->cancel_ : std::make_shared<std::atomic<bool>>(false);
  // a request starts with none of the values another request or the thread kept
  if (!outer_) ClearRequestOwnedValues();
  tCurrentRequestScope = this;
}

const std::atomic<bool>* TRequestScope::CurrentCancelFlag() {
  return tCurrentRequestScope ? tCurrentRequestScope->CancelFlag() : nullptr;
}

TRequestScope::~TRequestScope() {
  if (watch_) TDeadlineWatch::Instance().Remove(watch_);
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) it->second->Release(failed_);
  held_.clear();
  tCurrentRequestScope = outer_;
  // what the request read is never seen by the next one
  if (!outer_) ClearRequestOwnedValues();
}

TRequestScope* TRequestScope::Current() { return tCurrentRequestScope; }

void TRequestScope::CancelAtDeadline() {
  if (watch_ || deadline_ == TClock::time_point::max()) return;
  watch_ = TDeadlineWatch::Instance().Add(deadline_, cancel_);
}

void TRequestScope::ThrowIfCancelled() {
  const TRequestScope* scope = tCurrentRequestScope;
  if (!scope || !scope->Cancelled()) return;
  // the outermost scope holds the request's time-out
  while (scope->outer_) scope = scope->outer_;
  throw EStavixError::CreateRes(scope->DeadlinePassed() ? 61170 : 61171);
}

TRequestResource* TRequestScope::Find(const void* key) const {
  for (const TRequestScope* s = this; s; s = s->outer_)
    for (const auto& [k, r] : s->held_)
      if (k == key) return r.get();
  return nullptr;
}

bool TRequestScope::HoldsAny() const {
  for (const TRequestScope* s = this; s; s = s->outer_)
    if (!s->held_.empty()) return true;
  return false;
}

void TRequestScope::Add(const void* key, std::unique_ptr<TRequestResource> resource) {
  held_.emplace_back(key, std::move(resource));
}

void TRequestScope::ReleaseEarly(const void* key, bool failed) {
  for (auto it = held_.begin(); it != held_.end(); ++it)
    if (it->first == key) {
      std::unique_ptr<TRequestResource> r = std::move(it->second);
      held_.erase(it);
      r->Release(failed);
      return;
    }
}

uint64_t NextRequestOwnedId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void RegisterRequestOwnedClear(void (*clear)()) { tRequestOwnedClears.push_back(clear); }

void ClearRequestOwnedValues() {
  // by index: freeing a value may register the clear function of another type
  for (size_t i = 0; i < tRequestOwnedClears.size(); ++i) tRequestOwnedClears[i]();
}

int ConnectionPoolSize() {
  const int n = gConnectionPoolSize.load(std::memory_order_relaxed);
  return n > 0 ? n : int(std::max(1u, std::thread::hardware_concurrency()));
}

void SetConnectionPoolSize(int size) { gConnectionPoolSize.store(std::max(0, size), std::memory_order_relaxed); }

std::chrono::milliseconds ConnectionCheckAfterIdle() {
  return std::chrono::milliseconds(gConnectionCheckAfterIdleMs.load(std::memory_order_relaxed));
}

void SetConnectionCheckAfterIdle(std::chrono::milliseconds idle) {
  gConnectionCheckAfterIdleMs.store(std::max<int64_t>(0, idle.count()), std::memory_order_relaxed);
}

}  // namespace stavix
