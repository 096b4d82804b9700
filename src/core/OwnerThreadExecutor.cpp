/*
 * Hands work from other threads to the constructing thread through one queue guarded by a mutex.
 * Synchronize and Queue append an item and signal; ProcessPending takes the items in order, runs
 * them and signals again. One condition variable serves both directions, so each wait checks its
 * own condition.
 */
#include "core/OwnerThreadExecutor.h"

#include <chrono>
#include <utility>

namespace stavix {

TOwnerThreadExecutor::TOwnerThreadExecutor() : owner_(std::this_thread::get_id()) {}

bool TOwnerThreadExecutor::OnOwnerThread() const { return std::this_thread::get_id() == owner_; }

void TOwnerThreadExecutor::Synchronize(const std::function<void()>& work) {
  if (OnOwnerThread()) {
    work();
    return;
  }
  auto item = std::make_shared<TItem>();
  item->Work = work;
  item->Waited = true;
  std::unique_lock<std::mutex> lock(mutex_);
  items_.push_back(item);
  changed_.notify_all();
  changed_.wait(lock, [&] { return item->Done; });
  if (item->Error) std::rethrow_exception(item->Error);
}

void TOwnerThreadExecutor::Queue(std::function<void()> work) {
  auto item = std::make_shared<TItem>();
  item->Work = std::move(work);
  std::lock_guard<std::mutex> lock(mutex_);
  items_.push_back(item);
  changed_.notify_all();
}

int TOwnerThreadExecutor::ProcessPending() {
  int count = 0;
  for (;;) {
    std::shared_ptr<TItem> item;
    {
      // The lock is dropped before the work runs, so the work may queue further items without a
      // deadlock.
      std::lock_guard<std::mutex> lock(mutex_);
      if (items_.empty()) return count;
      item = items_.front();
      items_.pop_front();
    }
    try {
      item->Work();
    } catch (...) {
      if (!item->Waited) throw;
      item->Error = std::current_exception();
    }
    ++count;
    std::lock_guard<std::mutex> lock(mutex_);
    item->Done = true;
    changed_.notify_all();
  }
}

void TOwnerThreadExecutor::RunUntil(const std::function<bool()>& done) {
  for (;;) {
    ProcessPending();
    if (done()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    // The 20 ms limit lets done() be asked again even when its answer changes without an item
    // being queued.
    changed_.wait_for(lock, std::chrono::milliseconds(20), [&] { return !items_.empty(); });
  }
}

}  // namespace stavix
