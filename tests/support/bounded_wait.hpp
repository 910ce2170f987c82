// Waiting in tests. Every wait has a deadline, so a fault that would leave a
// test waiting forever shows as a failure with a message, well before ctest's
// time-out. The deadline is generous: only a hang reaches it, never a slow or
// loaded machine.
#ifndef VEKRA_TESTS_SUPPORT_BOUNDED_WAIT_HPP_
#define VEKRA_TESTS_SUPPORT_BOUNDED_WAIT_HPP_

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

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

// A scope that must end within `limit`, for the waits that cannot give up
// by themselves: a thread's join, or a guard's constructor on the test's own
// thread. When it has not ended by then, the watchdog reports the test and
// `what` it waited for as a failure and ends the program with status 1. It
// cannot let the test go on: the threads it waited for may still run, and
// use the test's locals. (Under Wine, where a program runs all its tests,
// the program's later tests then do not run; the failure names the one that
// hung.)
//
// Example:
//
//   const vekra_test::watchdog dog("the writer to publish its payload");
//   writer.join();
class watchdog {
 public:
  explicit watchdog(const char* what, std::chrono::steady_clock::duration limit = kWaitLimit)
      : what_(what), limit_(limit), ended_(false), thread_([this] { watch(); }) {}
  watchdog(const watchdog&) = delete;
  watchdog& operator=(const watchdog&) = delete;
  ~watchdog() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    ended_changed_.notify_one();
    thread_.join();
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (ended_changed_.wait_for(lock, limit_, [this] { return ended_; })) return;
    const ::testing::TestInfo* const test = ::testing::UnitTest::GetInstance()->current_test_info();
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(limit_).count();
    std::fflush(stdout);
    std::fprintf(stderr,
                 "Failure: hung: after %lld s still waiting for %s\n"
                 "[  FAILED  ] %s.%s (hung; the program ends here)\n",
                 seconds, what_, test ? test->test_suite_name() : "?", test ? test->name() : "?");
    std::fflush(stderr);
    std::_Exit(1);
  }

  const char* const what_;
  const std::chrono::steady_clock::duration limit_;
  std::mutex mutex_;
  std::condition_variable ended_changed_;
  bool ended_;
  std::thread thread_;
};

// Joins every thread of `threads`, all within `limit`, or fails the test as a
// watchdog does, saying that it waited for `what`. For threads that use the
// test's locals: they are always joined, never left behind.
//
// Example:
//
//   vekra_test::join_all(threads, "8 threads counting under one guard");
inline void join_all(std::vector<std::thread>& threads, const char* what,
                     std::chrono::steady_clock::duration limit = kWaitLimit) {
  const watchdog dog(what, limit);
  for (std::thread& thread : threads) thread.join();
}

namespace detail {

template <typename T>
struct as_is {
  using type = T;
};

// The waiting thread's part of expect_waits_until_released, given a `task`
// that owns everything it touches.
template <typename Task, typename Release, typename WhileWaiting>
void expect_task_waits_until_released(Task task, Release release, WhileWaiting while_waiting) {
  // Shared with the thread, which may outlive this frame.
  const auto stage = std::make_shared<std::atomic<int>>(0);
  std::thread waiter([stage, task] {
    *stage = 1;
    task();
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

}  // namespace detail

// While the caller holds something that `operation` must wait for (a lock
// pool slot, say), runs `operation` on a thread of its own: it must not
// finish within a grace period, during which `while_waiting` runs its own
// checks, and it must finish once `release` has run. A thread that never
// finishes is left behind, detached, and the test fails; the caller's thread
// never waits without a bound.
//
// Because that thread may outlive the test, it owns everything it touches:
// `operation` is a plain function (a lambda without captures converts to
// one), so it cannot refer to the test's locals, and what it needs comes as
// `state`, copied into the thread: a value, never a pointer, and of a type
// that is trivially copyable so that it holds no reference either. (A
// structure with a pointer inside would get past the checks: don't.) It may
// use static objects, which outlive the test. `release` and `while_waiting`
// run on the caller's thread and may use anything.
//
// Example:
//
//   vekra_test::expect_waits_until_released(
//       [](std::uintptr_t a) { lockpool::scoped_lock guard(address(a)); }, held + 41,
//       [&] { holder.reset(); });
template <typename State, typename Release, typename WhileWaiting>
void expect_waits_until_released(void (*operation)(typename detail::as_is<State>::type),
                                 State state, Release release, WhileWaiting while_waiting) {
  static_assert(std::is_trivially_copyable<State>::value && !std::is_pointer<State>::value &&
                    !std::is_member_pointer<State>::value,
                "the waiting thread may outlive the test: hand it values, not addresses");
  detail::expect_task_waits_until_released([operation, state] { operation(state); }, release,
                                           while_waiting);
}

template <typename State, typename Release>
void expect_waits_until_released(void (*operation)(typename detail::as_is<State>::type),
                                 State state, Release release) {
  expect_waits_until_released(operation, state, release, [] {});
}

template <typename Release, typename WhileWaiting>
void expect_waits_until_released(void (*operation)(), Release release, WhileWaiting while_waiting) {
  detail::expect_task_waits_until_released(operation, release, while_waiting);
}

template <typename Release>
void expect_waits_until_released(void (*operation)(), Release release) {
  expect_waits_until_released(operation, release, [] {});
}

}  // namespace vekra_test

#endif  // VEKRA_TESTS_SUPPORT_BOUNDED_WAIT_HPP_
