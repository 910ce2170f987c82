// The full fence, proven on the processor with the store-buffering litmus
// test: two threads each store to their own variable, fence, and load the
// other's. x86 may let a load run ahead of an earlier store still sitting in
// the store buffer, so without a hardware fence both loads can read the old
// values; thread_fence must never allow that. The same test with the
// compiler-only fence shows the reordering, which proves the test can see it.
// Two locked_atomic objects, stored and loaded with no fence at all, must
// never allow it either: their operations are sequentially consistent.
//
// AArch64 allows this reordering too, and many more (load-load, store-store,
// load-store). Under qemu-user on an x86 machine the guest's loads and stores
// run as the host's, so only x86's store-to-load reordering can show: the test
// still proves that dmb ish becomes a full fence there, but nothing about the
// reorderings only real ARM cores make. On AArch64 the instruction checks of
// the built library (tests/abi) are what prove the pool's ordering.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

#include "bounded_wait.hpp"
#include "vekra/atomic/locked_atomic.hpp"
#include "vekra/atomic/lockpool.hpp"

namespace {

using vekra::atomics::locked_atomic;
using vekra::atomics::detail::lockpool;
using fence_function = void (*)();

// One variable per cache line; for locked_atomic also one pool slot each (64
// bytes apart is 23 slots apart).
template <typename Cell>
struct alignas(64) line {
  Cell value{0};
};

// Runs `rounds` rounds of the litmus test and returns in how many of them
// both loads read the value from before the round. `store_then_load(mine,
// theirs, value)` stores `value` into `mine` and returns what `theirs` holds.
template <typename Cell, typename StoreThenLoad>
std::uint64_t rounds_with_both_old(StoreThenLoad store_then_load, std::uint32_t rounds) {
  line<Cell> x, y;
  std::atomic<std::uint32_t> arrivals{0};
  std::atomic<bool> stalled{false};
  std::vector<unsigned char> old_a(rounds), old_b(rounds);

  auto side = [&](line<Cell>& mine, line<Cell>& theirs, std::vector<unsigned char>& old,
                  std::uint32_t seed) {
    std::uint32_t random = seed;
    for (std::uint32_t round = 0; round < rounds; ++round) {
      // Both sides start every round together; a round's stores write
      // round + 1, so a load that sees anything else saw the round before.
      arrivals.fetch_add(1, std::memory_order_acq_rel);
      const bool together = vekra_test::spin_until([&] {
        return arrivals.load(std::memory_order_acquire) >= 2 * (round + 1) || stalled.load();
      });
      if (!together || stalled.load()) {
        stalled = true;
        return;
      }
      // A short random delay on each side lets the two windows overlap in
      // many ways.
      random ^= random << 13;
      random ^= random >> 17;
      random ^= random << 5;
      for (std::uint32_t delay = random % 16; delay != 0; --delay) {
        std::atomic_signal_fence(std::memory_order_seq_cst);
      }
      old[round] = store_then_load(mine.value, theirs.value, round + 1) != round + 1;
    }
  };
  std::vector<std::thread> sides;
  sides.emplace_back(side, std::ref(x), std::ref(y), std::ref(old_a), 0x9e3779b9u);
  sides.emplace_back(side, std::ref(y), std::ref(x), std::ref(old_b), 0x85ebca6bu);
  vekra_test::join_all(sides, "both sides of a batch of the litmus test");
  EXPECT_FALSE(stalled.load()) << "one side of the litmus test waited in vain for the other";

  std::uint64_t both = 0;
  for (std::uint32_t round = 0; round < rounds; ++round) both += old_a[round] && old_b[round];
  return both;
}

// A relaxed store, the fence, a relaxed load.
std::uint64_t rounds_with_both_old(fence_function fence, std::uint32_t rounds) {
  using cell = std::atomic<std::uint32_t>;
  return rounds_with_both_old<cell>(
      [fence](cell& mine, cell& theirs, std::uint32_t value) {
        mine.store(value, std::memory_order_relaxed);
        fence();
        return theirs.load(std::memory_order_relaxed);
      },
      rounds);
}

// How many rounds a test runs: batches until a million rounds have run or its
// time budget is spent, whichever comes first, and at least one batch. A
// loaded machine, a sanitizer or an emulator runs fewer rounds rather than
// running into the time-out; the count run is printed.
constexpr std::uint32_t kBatch = 20000;
constexpr std::uint64_t kTargetRounds = 1000000;
constexpr std::chrono::seconds kBudget{20};

struct tally {
  std::uint64_t both_old = 0;
  std::uint64_t rounds = 0;
};

// `batch(rounds)` runs one batch and returns its both-old rounds; `enough`
// may end the run early.
template <typename Batch, typename Enough>
tally run_batches(Batch batch, Enough enough) {
  const auto deadline = std::chrono::steady_clock::now() + kBudget;
  tally run;
  do {
    run.both_old += batch(kBatch);
    run.rounds += kBatch;
  } while (run.rounds < kTargetRounds && !enough(run) &&
           std::chrono::steady_clock::now() < deadline && !::testing::Test::HasFailure());
  std::cout << run.both_old << " of " << run.rounds << " rounds read both old values\n";
  return run;
}

template <typename Batch>
tally run_batches(Batch batch) {
  return run_batches(batch, [](const tally&) { return false; });
}

#if defined(__aarch64__)
constexpr const char* kWhatThisShows =
    "on AArch64 this shows only the store-to-load reordering (all an emulator on x86 can "
    "show); the instruction checks in tests/abi prove the ordering on this processor";
#else
constexpr const char* kWhatThisShows = "";
#endif

TEST(Fences, ThreadFenceNeverLetsBothLoadsReadOldValues) {
  const tally run = run_batches(
      [](std::uint32_t rounds) { return rounds_with_both_old(&lockpool::thread_fence, rounds); });
  EXPECT_EQ(run.both_old, 0u) << "over " << run.rounds << " rounds";
  if (*kWhatThisShows != '\0') std::cout << "note: " << kWhatThisShows << "\n";
}

TEST(Fences, SignalFenceLeavesTheReorderingToTheProcessor) {
  // The sensitivity half: the processor decides whether it reorders, so a run
  // without any reordering is inconclusive, not a failure.
  const tally run = run_batches(
      [](std::uint32_t rounds) { return rounds_with_both_old(&lockpool::signal_fence, rounds); },
      [](const tally& so_far) { return so_far.both_old != 0; });
  if (run.both_old == 0) {
    GTEST_SKIP() << "no store-load reordering showed in " << run.rounds << " rounds"
                 << (*kWhatThisShows != '\0' ? "; " : "") << kWhatThisShows;
  }
}

TEST(LockedAtomicOrdering, TwoObjectsNeverLetBothLoadsReadOldValues) {
  // No fence: each operation takes and frees a pool slot, and that alone
  // orders a store to one object before a later load from another.
  using cell = locked_atomic<std::uint32_t>;
  const tally run = run_batches([](std::uint32_t rounds) {
    return rounds_with_both_old<cell>(
        [](cell& mine, cell& theirs, std::uint32_t value) {
          mine.store(value);
          return theirs.load();
        },
        rounds);
  });
  EXPECT_EQ(run.both_old, 0u) << "over " << run.rounds << " rounds";
}

}  // namespace
