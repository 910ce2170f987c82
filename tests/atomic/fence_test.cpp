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

using steady = std::chrono::steady_clock;

// How many rounds a test runs: a million, or as many as fit in its time
// budget, whichever is fewer. The budget is checked inside a batch as well as
// between batches, so a loaded machine, a sanitizer or an emulator runs fewer
// rounds rather than running into the time-out: on one processor shared with
// other tests each rendezvous waits for the scheduler to run the other side.
// The count run is printed.
constexpr std::uint32_t kBatch = 20000;
constexpr std::uint64_t kTargetRounds = 1000000;
constexpr std::chrono::seconds kBudget{20};
// A batch that has not ended this long after the budget has hung: both sides
// give up within moments of the budget's end unless a store or load never
// returns. Far above the budget, and under ctest's time-out.
constexpr std::chrono::seconds kHangLimit{90};
static_assert(kHangLimit >= 4 * kBudget, "a slow batch must never look like a hung one");

struct tally {
  std::uint64_t both_old = 0;
  std::uint64_t rounds = 0;
};

// Runs up to `rounds` rounds of the litmus test, ending early once
// `deadline` has passed, and counts the rounds in which both loads read the
// value from before the round. `store_then_load(mine, theirs, value)` stores
// `value` into `mine` and returns what `theirs` holds.
template <typename Cell, typename StoreThenLoad>
tally run_batch(StoreThenLoad store_then_load, std::uint32_t rounds, steady::time_point deadline) {
  line<Cell> x, y;
  std::atomic<std::uint32_t> arrivals{0};
  std::atomic<bool> out_of_time{false};
  std::vector<unsigned char> old_a(rounds), old_b(rounds);
  // Each written by its own side only, and read after the join.
  std::uint32_t done_a = 0, done_b = 0;

  auto side = [&](line<Cell>& mine, line<Cell>& theirs, std::vector<unsigned char>& old,
                  std::uint32_t& done, std::uint32_t seed) {
    std::uint32_t random = seed;
    for (std::uint32_t round = 0; round < rounds; ++round) {
      if (round % 256 == 0 && steady::now() >= deadline) out_of_time = true;
      // Both sides start every round together; a round's stores write
      // round + 1, so a load that sees anything else saw the round before.
      // Spinning shows the most overlaps; once the other side is late it is
      // not running, so yield to it, and read the clock each time, for a
      // yield can take a whole time slice of every other busy program.
      arrivals.fetch_add(1, std::memory_order_acq_rel);
      for (unsigned spins = 1; arrivals.load(std::memory_order_acquire) < 2 * (round + 1);
           ++spins) {
        if (out_of_time.load(std::memory_order_relaxed)) return;
        if (spins <= 1000) continue;
        std::this_thread::yield();
        if (steady::now() >= deadline) out_of_time = true;
      }
      if (out_of_time.load(std::memory_order_relaxed)) return;
      // A short random delay on each side lets the two windows overlap in
      // many ways.
      random ^= random << 13;
      random ^= random >> 17;
      random ^= random << 5;
      for (std::uint32_t delay = random % 16; delay != 0; --delay) {
        std::atomic_signal_fence(std::memory_order_seq_cst);
      }
      old[round] = store_then_load(mine.value, theirs.value, round + 1) != round + 1;
      done = round + 1;
    }
  };
  std::vector<std::thread> sides;
  sides.emplace_back(side, std::ref(x), std::ref(y), std::ref(old_a), std::ref(done_a),
                     0x9e3779b9u);
  sides.emplace_back(side, std::ref(y), std::ref(x), std::ref(old_b), std::ref(done_b),
                     0x85ebca6bu);
  vekra_test::join_all(sides, "both sides of a batch of the litmus test", kHangLimit);

  // A round counts once both sides have run it: a side that ran out of time
  // at a rendezvous leaves the other's last round without a partner.
  tally batch;
  batch.rounds = done_a < done_b ? done_a : done_b;
  for (std::uint32_t round = 0; round < batch.rounds; ++round) {
    batch.both_old += old_a[round] && old_b[round];
  }
  return batch;
}

// A relaxed store, the fence, a relaxed load.
tally run_batch(fence_function fence, std::uint32_t rounds, steady::time_point deadline) {
  using cell = std::atomic<std::uint32_t>;
  return run_batch<cell>(
      [fence](cell& mine, cell& theirs, std::uint32_t value) {
        mine.store(value, std::memory_order_relaxed);
        fence();
        return theirs.load(std::memory_order_relaxed);
      },
      rounds, deadline);
}

// `batch(rounds, deadline)` runs one batch; `enough` may end the run early.
template <typename Batch, typename Enough>
tally run_batches(Batch batch, Enough enough) {
  const auto deadline = steady::now() + kBudget;
  tally run;
  do {
    const tally one = batch(kBatch, deadline);
    run.both_old += one.both_old;
    run.rounds += one.rounds;
  } while (run.rounds < kTargetRounds && !enough(run) && steady::now() < deadline &&
           !::testing::Test::HasFailure());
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
  const tally run = run_batches([](std::uint32_t rounds, steady::time_point deadline) {
    return run_batch(&lockpool::thread_fence, rounds, deadline);
  });
  EXPECT_EQ(run.both_old, 0u) << "over " << run.rounds << " rounds";
  if (*kWhatThisShows != '\0') std::cout << "note: " << kWhatThisShows << "\n";
}

TEST(Fences, SignalFenceLeavesTheReorderingToTheProcessor) {
  // The sensitivity half: the processor decides whether it reorders, so a run
  // without any reordering is inconclusive, not a failure.
  const tally run = run_batches(
      [](std::uint32_t rounds, steady::time_point deadline) {
        return run_batch(&lockpool::signal_fence, rounds, deadline);
      },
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
  const tally run = run_batches([](std::uint32_t rounds, steady::time_point deadline) {
    return run_batch<cell>(
        [](cell& mine, cell& theirs, std::uint32_t value) {
          mine.store(value);
          return theirs.load();
        },
        rounds, deadline);
  });
  EXPECT_EQ(run.both_old, 0u) << "over " << run.rounds << " rounds";
}

}  // namespace
