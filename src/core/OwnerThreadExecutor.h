// Runs work on the thread that owns objects a worker thread may not touch
// (a map's viewer and database connection, the layout catalogue's entries).
// A worker calls Synchronize (waits until the owner ran the work; an
// exception of the work passes to the caller) and Queue (for instance its
// end notification). The owner thread calls ProcessPending in its loop, or
// RunUntil while it waits for the workers.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace stavix {

class TOwnerThreadExecutor {
 public:
  // The constructing thread is the owner.
  TOwnerThreadExecutor();
  bool OnOwnerThread() const;
  // On the owner thread the work runs at once.
  void Synchronize(const std::function<void()>& work);
  void Queue(std::function<void()> work);
  // Runs the queued work; answers how many items ran. An exception of queued
  // (not waited-for) work passes to the caller; the items after it stay queued.
  int ProcessPending();
  // Processes work until done() answers true.
  void RunUntil(const std::function<bool()>& done);

 private:
  struct TItem {
    std::function<void()> Work;
    std::exception_ptr Error;
    bool Done = false;
    bool Waited = false;
  };
  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<TItem>> items_;
};

}  // namespace stavix
