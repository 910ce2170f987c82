// Waiting in tests. Every wait has a deadline, so a fault that would leave a
// test waiting forever shows as a failure with a message, well before ctest's
// time-out. The deadline is generous: only a hang reaches it, never a slow or
// loaded machine.
#ifndef VEKRA_TESTS_SUPPORT_BOUNDED_WAIT_HPP_
#define VEKRA_TESTS_SUPPORT_BOUNDED_WAIT_HPP_

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace vekra_test {

// How long any one wait in a test may take before it counts as a hang. Well
// under the per-test time-out (120 s), so that a test with a few waits still
// fails by itself.
constexpr std::chrono::seconds kWaitLimit{20};

// Polls `done` every millisecond until it holds or `limit` has passed; the
// answer is whether it held. For waits on another thread's progress.
template <typename Predicate>
bool eventually(Predicate done, std::chrono::steady_clock::duration limit = kWaitLimit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Spins on `done` until it holds or `limit` has passed, yielding once it has
// spun a while so that a machine with fewer free cores than threads stays
// fair. For tight hand-offs between threads, where a sleep would hide the
// overlaps a test looks for; the clock is read only every 1024 spins.
template <typename Predicate>
bool spin_until(Predicate done, std::chrono::steady_clock::duration limit = kWaitLimit) {
  auto deadline = std::chrono::steady_clock::time_point::max();
  for (unsigned spins = 1; !done(); ++spins) {
    if (spins <= 1000) continue;
    std::this_thread::yield();
    if (spins % 1024 != 0) continue;
    const auto now = std::chrono::steady_clock::now();
    if (deadline == std::chrono::steady_clock::time_point::max()) {
      deadline = now + limit;
    } else if (now > deadline) {
      return false;
    }
  }
  return true;
}

// While the caller holds something that `operation` must wait for (a lock
// pool slot, say), runs `operation` on a thread of its own: it must not
// finish within a grace period, during which `while_waiting` runs its own
// checks, and it must finish once `release` has run. A thread that never
// finishes is left behind, detached, and the test fails; the caller's thread
// never waits without a bound.
template <typename Operation, typename Release, typename WhileWaiting>
void expect_waits_until_released(Operation operation, Release release, WhileWaiting while_waiting) {
  // Shared with the thread, which may outlive this frame.
  const auto stage = std::make_shared<std::atomic<int>>(0);
  std::thread waiter([stage, operation] {
    *stage = 1;
    operation();
    *stage = 2;
  });
  const bool started = eventually([&] { return stage->load() >= 1; });
  EXPECT_TRUE(started) << "the waiting thread never started";
  if (started) {
    // However long it is given, the operation must not finish while held.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stage->load(), 1) << "the operation went ahead while it should have waited";
    while_waiting();
  }

  release();
  const bool finished = eventually([&] { return stage->load() == 2; });
  EXPECT_TRUE(finished) << "the operation never finished after the release";
  if (finished) {
    waiter.join();
  } else {
    waiter.detach();
  }
}

template <typename Operation, typename Release>
void expect_waits_until_released(Operation operation, Release release) {
  expect_waits_until_released(operation, release, [] {});
}

}  // namespace vekra_test

#endif  // VEKRA_TESTS_SUPPORT_BOUNDED_WAIT_HPP_
