// The executor through which worker threads run work on the thread that owns
// their objects.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/OwnerThreadExecutor.h"

namespace stavix {
namespace {

TEST(OwnerThreadExecutorTest, WorkersWaitForTheOwnerAndGetItsErrors) {
  TOwnerThreadExecutor owner;
  EXPECT_TRUE(owner.OnOwnerThread());
  const std::thread::id ownerId = std::this_thread::get_id();
  std::vector<std::thread::id> ranOn;
  std::atomic<bool> done{false};
  bool errorPassed = false;
  std::thread worker([&] {
    EXPECT_FALSE(owner.OnOwnerThread());
    // Synchronize blocks the worker until the owner has run the work, so pushing to ranOn from the
    // lambda needs no lock.
    owner.Synchronize([&] { ranOn.push_back(std::this_thread::get_id()); });
    try {
      owner.Synchronize([] { throw std::runtime_error("owner failed"); });
    } catch (const std::runtime_error&) {
      errorPassed = true;
    }
    // Queued after both synchronous calls, so done cannot turn true, and RunUntil cannot end,
    // while the worker still waits for an answer.
    owner.Queue([&] { done = true; });
  });
  // The owner has to process work before it joins; joining first would leave the worker blocked in
  // Synchronize.
  owner.RunUntil([&] { return done.load(); });
  worker.join();
  EXPECT_EQ(ranOn, (std::vector<std::thread::id>{ownerId}));
  EXPECT_TRUE(errorPassed);
  // on the owner thread the work runs at once
  bool inline_ = false;
  owner.Synchronize([&] { inline_ = true; });
  EXPECT_TRUE(inline_);
}

TEST(OwnerThreadExecutorTest, AFailingQueuedItemReachesTheOwnerAndTheRestStays) {
  TOwnerThreadExecutor owner;
  int ran = 0;
  owner.Queue([] { throw std::runtime_error("end notification failed"); });
  owner.Queue([&] { ++ran; });
  // The throwing item leaves the queue together with its error, so the next call finds just the
  // counter item and returns 1.
  EXPECT_THROW(owner.ProcessPending(), std::runtime_error);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(owner.ProcessPending(), 1);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace stavix
