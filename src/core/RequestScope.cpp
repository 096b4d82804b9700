#include "core/RequestScope.h"
#include "core/RequestOwned.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace stavix {
namespace {
thread_local TRequestScope* tCurrentRequestScope = nullptr;
// The functions that free the calling thread's request-owned values, one per value type.
thread_local std::vector<void (*)()> tRequestOwnedClears;
std::atomic<int> gConnectionPoolSize{0};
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
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) it->second->Release(failed_);
  held_.clear();
  tCurrentRequestScope = outer_;
  // what the request read is never seen by the next one
  if (!outer_) ClearRequestOwnedValues();
}

TRequestScope* TRequestScope::Current() { return tCurrentRequestScope; }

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

}  // namespace stavix
