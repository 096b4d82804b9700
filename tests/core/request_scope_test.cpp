// A request's time-out ends its work: the scope's cancel flag is set when the
// deadline passes, and the work's looks at the flag raise the error of a
// stopped request, naming the time-out or the stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/EStavixError.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"

namespace stavix {
namespace {

using namespace std::chrono_literals;

// Waits (at most 10 s) until the flag is set.
bool BecomesSet(const std::atomic<bool>& flag) {
  for (int i = 0; i < 10000 && !flag.load(); ++i) std::this_thread::sleep_for(1ms);
  return flag.load();
}

// The message number ThrowIfCancelled raises, 0 when it raises none.
int StopError() {
  try {
    TRequestScope::ThrowIfCancelled();
  } catch (const EStavixError& e) {
    return e.SDError();
  }
  return 0;
}

TEST(RequestScope, TheDeadlineSetsTheCancelFlagOfAWatchedRequest) {
  EnsureMessageTablesLoaded();
  auto flag = std::make_shared<std::atomic<bool>>(false);
  const auto start = TRequestScope::TClock::now();
  TRequestScope scope(start + 100ms, flag);
  scope.CancelAtDeadline();
  EXPECT_EQ(StopError(), 0);
  ASSERT_TRUE(BecomesSet(*flag));
  EXPECT_GE(TRequestScope::TClock::now() - start, 100ms);
  // the work of the request, also in an inner scope, stops with the time-out's message
  EXPECT_EQ(StopError(), 61170);
  TRequestScope inner;
  EXPECT_EQ(StopError(), 61170);
}

TEST(RequestScope, AStoppedRequestBeforeItsDeadlineNamesTheStop) {
  EnsureMessageTablesLoaded();
  auto flag = std::make_shared<std::atomic<bool>>(false);
  TRequestScope scope(TRequestScope::TClock::now() + 1h, flag);
  scope.CancelAtDeadline();
  flag->store(true);
  EXPECT_EQ(StopError(), 61171);
}

// The watch sleeps until the earliest deadline it knows: a request that comes
// while it sleeps until a far one, and has a near one, still wakes it.
TEST(RequestScope, ANearDeadlineWakesAWatchSleepingUntilAFarOne) {
  auto far = std::make_shared<std::atomic<bool>>(false);
  TRequestScope farScope(TRequestScope::TClock::now() + 1h, far);
  farScope.CancelAtDeadline();
  std::this_thread::sleep_for(20ms);  // the watch now sleeps until the far deadline
  auto near = std::make_shared<std::atomic<bool>>(false);
  std::thread other([&] {
    TRequestScope scope(TRequestScope::TClock::now() + 30ms, near);
    scope.CancelAtDeadline();
    EXPECT_TRUE(BecomesSet(*near));
  });
  other.join();
  EXPECT_FALSE(far->load());
}

TEST(RequestScope, OnlyWatchedRequestsAreCancelledAndAnEndedRequestIsNoLongerWatched) {
  // not watched: the deadline only bounds waits
  auto unwatched = std::make_shared<std::atomic<bool>>(false);
  {
    TRequestScope scope(TRequestScope::TClock::now() + 10ms, unwatched);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(StopError(), 0);
  }
  // a request that ended before its deadline keeps its flag as it was
  auto ended = std::make_shared<std::atomic<bool>>(false);
  {
    TRequestScope scope(TRequestScope::TClock::now() + 50ms, ended);
    scope.CancelAtDeadline();
  }
  // a later request with an earlier deadline is still cancelled in time
  auto later = std::make_shared<std::atomic<bool>>(false);
  {
    TRequestScope scope(TRequestScope::TClock::now() + 20ms, later);
    scope.CancelAtDeadline();
    EXPECT_TRUE(BecomesSet(*later));
  }
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(ended->load());
  EXPECT_FALSE(unwatched->load());
  // outside a request nothing is raised
  EXPECT_EQ(StopError(), 0);
}

}  // namespace
}  // namespace stavix
