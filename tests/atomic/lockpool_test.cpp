// The lock pool as callers see it: which slot an address takes, what a held
// slot looks like, and who waits for whom.
#include "vekra/atomic/lockpool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "bounded_wait.hpp"
#include "pool_peer.hpp"

namespace {

using vekra::atomics::detail::lockpool;

constexpr std::size_t kSlots = 41;
constexpr std::size_t kSlotSize = 64;

const volatile void* address(std::uintptr_t n) { return reinterpret_cast<const void*>(n); }

// The guard's only field, read through the one-pointer layout that callers
// allocate.
unsigned char* slot_of(const lockpool::scoped_lock& guard) {
  static_assert(sizeof(lockpool::scoped_lock) == sizeof(unsigned char*), "guard is one pointer");
  unsigned char* slot;
  std::memcpy(&slot, static_cast<const void*>(&guard), sizeof slot);
  return slot;
}

// A slot's flag, read the way waiting guards read it, so that a read while
// another thread waits on the slot is no data race.
unsigned char flag_of(const unsigned char* slot) { return __atomic_load_n(slot, __ATOMIC_RELAXED); }

// Slot 0, the pool's start: where a guard on address 0 points. Found once,
// while this program's static objects are initialised: then no test runs and
// no guard is held, so taking this one cannot wait on the program itself. No
// helper below takes a guard while its test may hold one.
unsigned char* find_pool_start() {
  lockpool::scoped_lock guard(nullptr);
  return slot_of(guard);
}
unsigned char* const g_pool_start = find_pool_start();

unsigned char* slot_at(std::size_t index) { return g_pool_start + index * kSlotSize; }

// The index of the slot that `n` takes, checked to be a slot boundary. It
// takes a guard on `n`, so callers hold none.
std::size_t slot_index(std::uintptr_t n) {
  lockpool::scoped_lock guard(address(n));
  const std::ptrdiff_t offset = slot_of(guard) - g_pool_start;
  EXPECT_EQ(offset % static_cast<std::ptrdiff_t>(kSlotSize), 0) << "address " << n;
  return static_cast<std::size_t>(offset) / kSlotSize;
}

using vekra_test::eventually;

TEST(LockPoolSlots, PoolIsAlignedAndFreeAtRest) {
  unsigned char* const start = g_pool_start;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(start) % kSlotSize, 0u);
  // No guard is held: every flag reads 0, and the fill was never written.
  for (std::size_t byte = 0; byte < kSlots * kSlotSize; ++byte) {
    ASSERT_EQ(start[byte], 0) << "slot " << byte / kSlotSize << " byte " << byte % kSlotSize;
  }
}

TEST(LockPoolSlots, AddressModulo41ChoosesTheSlot) {
  struct row {
    std::uintptr_t address;
    std::size_t slot;
  };
  const row rows[] = {
    {0, 0},
    {1, 1},
    {40, 40},
    {41, 0},
    {42, 1},
    {82, 0},
    {100, 18},
    {141, 18},
    {0xFFFFFFFFu, 36},  // the highest 32-bit address
    {0x80000000u, 39},  // the top bit counts too
#if UINTPTR_MAX > 0xFFFFFFFFu
    {std::uintptr_t{1} << 32, 37},
    {UINTPTR_MAX, 15},
#endif
  };
  for (const row& r : rows) {
    EXPECT_EQ(slot_index(r.address), r.slot) << "address " << r.address;
  }
}

TEST(LockPoolSlots, FortyOneAddressesOfAnyPowerOfTwoStrideTakeEverySlot) {
  constexpr unsigned kBits = sizeof(std::uintptr_t) * 8;
  // Strides up to the largest for which 41 addresses still fit below the top.
  for (unsigned shift = 0; shift + 6 <= kBits; ++shift) {
    const std::uintptr_t stride = std::uintptr_t{1} << shift;
    const std::uintptr_t span = 40 * stride;
    const std::uintptr_t starts[] = {0, 12345, UINTPTR_MAX - span};
    for (std::uintptr_t start : starts) {
      if (start > UINTPTR_MAX - span) continue;
      std::set<std::size_t> slots;
      for (std::uintptr_t i = 0; i < kSlots; ++i) slots.insert(slot_index(start + i * stride));
      EXPECT_EQ(slots.size(), kSlots) << "stride 2^" << shift << " from " << start;
    }
  }
}

TEST(LockPoolGuard, HeldSlotReadsOneAndNothingElseChanges) {
  for (std::size_t k = 0; k < kSlots; ++k) {
    unsigned char* const slot = slot_at(k);
    {
      // 41 * 7 + k lies in slot k; any number will do, nothing is dereferenced.
      lockpool::scoped_lock guard(address(41 * 7 + k));
      ASSERT_EQ(slot_of(guard), slot);
      EXPECT_EQ(slot[0], 1) << "slot " << k;
      for (std::size_t byte = 1; byte < kSlotSize; ++byte) ASSERT_EQ(slot[byte], 0);
      for (std::size_t other = 0; other < kSlots; ++other) {
        if (other != k) {
          ASSERT_EQ(*slot_at(other), 0) << "slot " << other;
        }
      }
    }
    for (std::size_t byte = 0; byte < kSlotSize; ++byte) ASSERT_EQ(slot[byte], 0);
  }
}

TEST(LockPoolGuard, FencesChangeNoMemory) {
  unsigned char before[kSlots * kSlotSize];
  std::memcpy(before, g_pool_start, sizeof before);
  volatile int value = 42;
  lockpool::thread_fence();
  lockpool::signal_fence();
  EXPECT_EQ(value, 42);
  EXPECT_EQ(std::memcmp(before, g_pool_start, sizeof before), 0);
}

// While someone else holds the slot of `held`, a guard on held + 41 (another
// address of that slot) waits without touching the flag, and takes the slot
// once `release` has run. The waiting guard is the only one this takes.
template <typename Release>
void expect_waits_until_released(std::uintptr_t held, Release release) {
  vekra_test::expect_waits_until_released(
      [](std::uintptr_t same_slot) { lockpool::scoped_lock guard(address(same_slot)); }, held + 41,
      release, [held] { EXPECT_EQ(flag_of(slot_at(held % kSlots)), 1); });
}

TEST(LockPoolExclusion, SameSlotWaitsUntilReleased) {
  int object = 0;
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(&object);
  std::unique_ptr<lockpool::scoped_lock> holder(new lockpool::scoped_lock(address(a)));
  EXPECT_EQ(flag_of(slot_of(*holder)), 1);
  expect_waits_until_released(a, [&] { holder.reset(); });
}

TEST(LockPoolExclusion, GuardHeldInAnotherModuleExcludesTheProgram) {
  // The peer is a separate shared library (a DLL on Windows) that links
  // vekra_atomic itself; its guard must lie in the program's pool.
  int object = 0;
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(&object);
  pool_peer_hold(address(a));
  expect_waits_until_released(a, [] { pool_peer_release(); });
  EXPECT_EQ(flag_of(slot_at(a % kSlots)), 0);
}

TEST(LockPoolExclusion, DifferentSlotsNeverWaitOnEachOther) {
  // Each of 41 threads takes its own slot and holds it until all 41 are held
  // at once, which only happens if no slot waits for another.
  const std::uintptr_t base = 1000;
  std::atomic<std::size_t> holding{0};
  std::atomic<std::size_t> all_held{0};
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < kSlots; ++k) {
    threads.emplace_back([&, k] {
      lockpool::scoped_lock guard(address(base + k));
      ++holding;
      if (eventually([&] { return holding.load() == kSlots; })) ++all_held;
    });
  }
  vekra_test::join_all(threads, "41 threads, each holding its own slot until all 41 are held");
  EXPECT_EQ(all_held.load(), kSlots);
}

TEST(LockPoolExclusion, ManyThreadsCountExactlyUnderTheGuard) {
  constexpr int kThreads = 8;
  constexpr int kIncrements = 100000;
  // A plain counter: only the guard keeps the increments apart.
  std::uint64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kIncrements; ++i) {
        lockpool::scoped_lock guard(&counter);
        ++counter;
      }
    });
  }
  vekra_test::join_all(threads, "8 threads counting under a guard on one counter");
  EXPECT_EQ(counter, std::uint64_t{kThreads} * kIncrements);
}

TEST(LockPoolExclusion, ThreadsOnDifferentAddressesOfOneSlotTakeTurns) {
  // Thread k guards base + 41 * k: every thread its own address, all of them
  // one slot. A plain counter, and a count of holders that must never see
  // another holder inside.
  constexpr std::uintptr_t kThreads = 8;
  constexpr int kIncrements = 100000;
  const std::uintptr_t base = 1000;
  for (std::uintptr_t k = 1; k < kThreads; ++k)
    ASSERT_EQ(slot_index(base + 41 * k), slot_index(base));

  std::uint64_t counter = 0;
  std::atomic<int> holders{0};
  std::atomic<std::uint64_t> overlaps{0};
  std::vector<std::thread> threads;
  for (std::uintptr_t k = 0; k < kThreads; ++k) {
    threads.emplace_back([&, k] {
      const volatile void* const mine = address(base + 41 * k);
      for (int i = 0; i < kIncrements; ++i) {
        lockpool::scoped_lock guard(mine);
        if (holders.fetch_add(1, std::memory_order_relaxed) != 0) ++overlaps;
        ++counter;
        holders.fetch_sub(1, std::memory_order_relaxed);
      }
    });
  }
  vekra_test::join_all(threads, "8 threads counting under guards on 8 addresses of one slot");
  EXPECT_EQ(counter, std::uint64_t{kThreads} * kIncrements);
  EXPECT_EQ(overlaps.load(), 0u);
}

}  // namespace
