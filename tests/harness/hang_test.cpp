// Test cases that hang on purpose, for check_watchdog.py, which runs each in
// a process of its own and checks from outside that the watchdog ends it
// within its limit, naming the case and what it waited for. Not part of the
// suite's own test programs: run alone, every case but the first hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "bounded_wait.hpp"

namespace {

constexpr std::chrono::seconds limit{1};

// A thread that never ends: it waits on a promise that is never kept, which
// it shares, so that the promise lives on after this function returns.
std::thread stuck_thread() {
  const std::shared_ptr<std::promise<void>> never = std::make_shared<std::promise<void>>();
  return std::thread([never] { never->get_future().wait(); });
}

TEST(Hang, NoneWhenEveryWaitEnds) {
  std::thread quick([] {});
  {
    const vekra_test::watchdog dog("a thread that ends at once", limit);
    quick.join();
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) threads.emplace_back([] {});
  vekra_test::join_all(threads, "three threads that end at once", limit);
  // Past the limit: a watchdog whose scope has ended stays quiet.
  std::this_thread::sleep_for(limit + std::chrono::milliseconds(500));
}

TEST(Hang, InAWatchdogsScope) {
  std::thread stuck = stuck_thread();
  const vekra_test::watchdog dog("a thread that never ends", limit);
  stuck.join();
}

TEST(Hang, InJoinAllOnItsLastThread) {
  std::vector<std::thread> threads;
  threads.emplace_back([] {});
  threads.emplace_back([] {});
  threads.push_back(stuck_thread());
  vekra_test::join_all(threads, "three threads, the last one stuck", limit);
}

}  // namespace
