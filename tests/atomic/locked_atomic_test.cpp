// locked_atomic<T>: its operations, compare_exchange's comparison of value
// bytes (padding ignored), namespace-scope objects written by start-up code,
// and many threads on one object.
#include "vekra/atomic/locked_atomic.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "bounded_wait.hpp"
#include "startup_objects.hpp"

namespace {

using vekra::atomics::locked_atomic;
using vekra::atomics::detail::lockpool;

// Three 64-bit fields, 24 bytes on every target, with no padding: far too big
// for a lock-free atomic on 32-bit x86. `check` is a function of the other two,
// so a torn read or a lost write shows.
struct triple {
  std::uint64_t count;
  std::uint64_t sum;
  std::uint64_t check;
};
static_assert(sizeof(triple) == 24, "a 24-byte struct");

std::uint64_t check_of(std::uint64_t count, std::uint64_t sum) {
  return (count * 0x9e3779b97f4a7c15u) ^ (sum << 7) ^ 0x5bd1e995u;
}

triple make_triple(std::uint64_t count, std::uint64_t sum) {
  return triple{count, sum, check_of(count, sum)};
}

bool same_bytes(const triple& a, const triple& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(LockedAtomic, LoadStoreAndExchangeCarryTheWholeValue) {
  locked_atomic<triple> value(make_triple(1, 2));
  EXPECT_TRUE(same_bytes(value.load(), make_triple(1, 2)));
  value.store(make_triple(3, 4));
  EXPECT_TRUE(same_bytes(value.load(), make_triple(3, 4)));
  EXPECT_TRUE(same_bytes(value.exchange(make_triple(5, 6)), make_triple(3, 4)));
  EXPECT_TRUE(same_bytes(static_cast<triple>(value), make_triple(5, 6)));

  locked_atomic<int> zero;
  EXPECT_EQ(zero.load(), 0);  // value-initialised
  EXPECT_FALSE(zero.is_lock_free());
  EXPECT_FALSE(locked_atomic<char>::is_always_lock_free);
}

TEST(LockedAtomic, StoresMadeByEarlierStartUpCodeSurvive) {
  // startup_store.cpp wrote these before startup_objects.cpp's initialisers
  // would have run.
  ASSERT_TRUE(startup_stores_done);
  EXPECT_EQ(startup_counter.load(), 42);
  const startup_pair pair = startup_pairs.load();
  EXPECT_EQ(pair.first, -1);
  EXPECT_EQ(pair.second, 2);
  EXPECT_EQ(startup_seeded.load(), 8);
}

TEST(LockedAtomic, CompareExchangeSucceedsOnlyOnEqualBytes) {
  using exchange = bool (locked_atomic<triple>::*)(triple&, triple);
  const exchange both[] = {&locked_atomic<triple>::compare_exchange_strong,
                           &locked_atomic<triple>::compare_exchange_weak};
  for (exchange compare_exchange : both) {
    locked_atomic<triple> value(make_triple(1, 1));

    triple expected = make_triple(1, 1);
    EXPECT_TRUE((value.*compare_exchange)(expected, make_triple(2, 2)));
    EXPECT_TRUE(same_bytes(expected, make_triple(1, 1)));  // untouched on success
    EXPECT_TRUE(same_bytes(value.load(), make_triple(2, 2)));

    // A mismatch in any field fails, reports the current value and stores nothing.
    expected = make_triple(2, 3);
    EXPECT_FALSE((value.*compare_exchange)(expected, make_triple(9, 9)));
    EXPECT_TRUE(same_bytes(expected, make_triple(2, 2)));
    EXPECT_TRUE(same_bytes(value.load(), make_triple(2, 2)));
  }
}

TEST(LockedAtomic, CompareExchangeComparesRepresentationsNotValues) {
  // -0.0 == +0.0, but their value bytes differ.
  locked_atomic<double> zero(0.0);
  double expected = -0.0;
  EXPECT_FALSE(zero.compare_exchange_strong(expected, 1.0));
  EXPECT_FALSE(std::signbit(expected));  // now the stored +0.0
  EXPECT_TRUE(zero.compare_exchange_strong(expected, 1.0));

  // NaN != NaN, but the same NaN has the same bytes.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  locked_atomic<double> not_a_number(nan);
  expected = nan;
  EXPECT_TRUE(not_a_number.compare_exchange_strong(expected, 2.0));
  EXPECT_EQ(not_a_number.load(), 2.0);
}

// Types with bytes that are no part of their value: long double (x87's 10
// value bytes in 12 on i686 and 16 on x86-64) and a struct with padding.
// make(n) builds value n field by field, so what ends up in those bytes is
// whatever the stack held.
struct padded {
  char tag;
  double number;
  char mark;
};
static_assert(sizeof(padded) > 2 * sizeof(char) + sizeof(double), "has padding");

template <typename T>
struct value_case;

template <>
struct value_case<long double> {
  static long double make(int n) { return static_cast<long double>(n) + 0.25L; }
  static bool same(long double a, long double b) { return a == b; }
};

template <>
struct value_case<padded> {
  static padded make(int n) {
    padded value;
    value.tag = static_cast<char>('a' + n);
    value.number = n + 0.5;
    value.mark = static_cast<char>('z' - n);
    return value;
  }
  static bool same(const padded& a, const padded& b) {
    return a.tag == b.tag && a.number == b.number && a.mark == b.mark;
  }
};

// What dirty_stack leaves behind, in turn.
const unsigned char kStackGarbage[] = {0x00, 0x5A, 0xA5, 0xFF};

// Fills the stack below the caller with `garbage`, so that the next call's
// frame starts out holding it. The array is the only local (no loop counter
// left above it at -O0), and the empty asm keeps the fill at -O2.
__attribute__((noinline)) void dirty_stack(unsigned char garbage) {
  unsigned char area[2048];
  std::memset(area, garbage, sizeof area);
  __asm__ __volatile__("" : : "r"(area) : "memory");
}

template <typename T>
__attribute__((noinline)) void store_value(locked_atomic<T>& object, int n) {
  object.store(value_case<T>::make(n));
}

// compare_exchange_strong(make(expected), make(desired)); `seen` receives
// what `expected` held afterwards.
template <typename T>
__attribute__((noinline)) bool exchange_value(locked_atomic<T>& object, int expected, int desired,
                                              T& seen) {
  T wanted = value_case<T>::make(expected);
  const bool exchanged = object.compare_exchange_strong(wanted, value_case<T>::make(desired));
  seen = wanted;
  return exchanged;
}

template <typename T>
void expect_values_compared() {
  using values = value_case<T>;
  for (unsigned char stored_garbage : kStackGarbage) {
    for (unsigned char expected_garbage : kStackGarbage) {
      locked_atomic<T> object(values::make(0));
      dirty_stack(stored_garbage);
      store_value(object, 1);

      // The same value succeeds at the first attempt, whatever the padding,
      // and leaves `expected` alone.
      T seen;
      dirty_stack(expected_garbage);
      EXPECT_TRUE(exchange_value(object, 1, 2, seen))
          << "stack bytes " << int{stored_garbage} << " then " << int{expected_garbage};
      EXPECT_TRUE(values::same(seen, values::make(1)));
      EXPECT_TRUE(values::same(object.load(), values::make(2)));

      // A different value still fails, stores nothing and hands back the
      // stored value.
      dirty_stack(expected_garbage);
      EXPECT_FALSE(exchange_value(object, 3, 4, seen));
      EXPECT_TRUE(values::same(seen, values::make(2)));
      EXPECT_TRUE(values::same(object.load(), values::make(2)));
    }
  }
}

TEST(LockedAtomic, CompareExchangeIgnoresPadding) {
  {
    SCOPED_TRACE("long double");
    expect_values_compared<long double>();
  }
  // Without a way to clear any type's padding only long double's is ignored
  // (see the header).
#if VEKRA_ATOMIC_CLEARS_PADDING
  {
    SCOPED_TRACE("padded struct");
    expect_values_compared<padded>();
  }
#endif
}

struct empty {};

// One attempt, in a frame of its own so that the compiler sees nothing of
// what `expected` holds.
template <typename Exchange>
__attribute__((noinline)) bool exchange_empty(locked_atomic<empty>& object, Exchange exchange) {
  empty expected;
  return (object.*exchange)(expected, empty{});
}

TEST(LockedAtomic, CompareExchangeOfAnEmptyTypeAlwaysSucceeds) {
  // An empty class has no value bytes, so any two of its values are equal.
  using exchange = bool (locked_atomic<empty>::*)(empty&, empty);
  const exchange both[] = {&locked_atomic<empty>::compare_exchange_strong,
                           &locked_atomic<empty>::compare_exchange_weak};
  locked_atomic<empty> object;
  for (exchange compare_exchange : both) {
    for (unsigned char garbage : kStackGarbage) {
      dirty_stack(garbage);
      EXPECT_TRUE(exchange_empty(object, compare_exchange)) << "stack bytes " << int{garbage};
    }
  }
}

template <typename T>
void expect_fetch(T start, T operand, T after_add, T after_sub) {
  locked_atomic<T> value(start);
  EXPECT_EQ(value.fetch_add(operand), start);
  EXPECT_EQ(value.load(), after_add);
  value.store(start);
  EXPECT_EQ(value.fetch_sub(operand), start);
  EXPECT_EQ(value.load(), after_sub);
}

TEST(LockedAtomic, FetchAddAndSubWrapIntegersAndAddFloats) {
  expect_fetch<std::uint8_t>(255, 1, 0, 254);
  expect_fetch<std::int8_t>(127, 1, -128, 126);
  expect_fetch<std::int8_t>(-128, 1, -127, 127);
  expect_fetch<std::uint16_t>(0, 65535, 65535, 1);
  expect_fetch<std::int32_t>(std::numeric_limits<std::int32_t>::max(), 1,
                             std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max() - 1);
  expect_fetch<std::uint32_t>(0, 1, 1, 0xFFFFFFFFu);
  expect_fetch<std::int64_t>(-5, 3, -2, -8);
  expect_fetch<std::uint64_t>(~std::uint64_t{0}, 2, 1, ~std::uint64_t{0} - 2);
  expect_fetch<double>(1.5, 2.25, 3.75, -0.75);
  expect_fetch<float>(-1.0f, 0.5f, -0.5f, -1.5f);
}

// fetch_add and fetch_sub exist for the arithmetic types other than bool, as
// std::atomic has them.
template <typename A, typename = void>
struct has_fetch_add : std::false_type {};
template <typename A>
struct has_fetch_add<A, decltype(std::declval<A&>().fetch_add(typename A::value_type()), void())>
    : std::true_type {};
template <typename A, typename = void>
struct has_fetch_sub : std::false_type {};
template <typename A>
struct has_fetch_sub<A, decltype(std::declval<A&>().fetch_sub(typename A::value_type()), void())>
    : std::true_type {};
template <typename T>
constexpr bool adds_and_subtracts() {
  return has_fetch_add<locked_atomic<T>>::value && has_fetch_sub<locked_atomic<T>>::value;
}
template <typename T>
constexpr bool neither_adds_nor_subtracts() {
  return !has_fetch_add<locked_atomic<T>>::value && !has_fetch_sub<locked_atomic<T>>::value;
}
static_assert(adds_and_subtracts<int>() && adds_and_subtracts<std::uint8_t>() &&
                  adds_and_subtracts<double>(),
              "arithmetic types add and subtract");
static_assert(neither_adds_nor_subtracts<bool>() && neither_adds_nor_subtracts<triple>(),
              "bool and structs neither add nor subtract");

TEST(LockedAtomic, ObjectsSharingASlotWorkFromOneThread) {
  // locked_atomic<char> objects 41 bytes apart share a pool slot. Each
  // operation holds its slot only while it runs, so one thread can use both
  // in any order without waiting for itself.
  static locked_atomic<char> cells[42];
  ASSERT_EQ(
      reinterpret_cast<std::uintptr_t>(&cells[41]) - reinterpret_cast<std::uintptr_t>(&cells[0]),
      41u);
  cells[0].store('a');
  cells[41].store(cells[0].exchange('b'));
  char expected = 'a';
  EXPECT_TRUE(cells[41].compare_exchange_strong(expected, cells[0].fetch_add(1)));
  EXPECT_EQ(cells[0].load(), 'c');
  EXPECT_EQ(cells[41].load(), 'b');
}

TEST(LockedAtomic, StoreReleasesAndLoadAcquires) {
  // A plain payload published through the object: the reader that sees the
  // flag must see the payload (and a thread sanitizer must see no race).
  std::uint64_t payload[4] = {};
  locked_atomic<bool> ready(false);
  std::thread writer([&] {
    for (std::uint64_t& word : payload) word = 0x1234;
    ready.store(true);
  });
  const bool published = vekra_test::eventually([&] { return ready.load(); });
  EXPECT_TRUE(published) << "the writer's store never showed";
  if (published) {
    for (std::uint64_t word : payload) EXPECT_EQ(word, 0x1234u);
  }
  const vekra_test::watchdog dog("the writer to finish");
  writer.join();
}

TEST(LockedAtomic, EveryOperationWaitsForAGuardOnTheObject) {
  // Each operation guards the object's own address: while the test holds
  // that slot, it must wait. (`desired` and `expected` live elsewhere, so an
  // operation that guarded one of them instead would go ahead.)
  static locked_atomic<triple> object(make_triple(1, 1));
  static locked_atomic<std::int64_t> number(0);
  struct row {
    const char* name;
    const volatile void* guarded;
    void (*operation)();
  } const rows[] = {
      {"load", &object, [] { static_cast<void>(object.load()); }},
      {"store", &object, [] { object.store(make_triple(2, 2)); }},
      {"exchange", &object, [] { static_cast<void>(object.exchange(make_triple(3, 3))); }},
      {"compare_exchange", &object,
       [] {
         triple expected = object.load();
         static_cast<void>(object.compare_exchange_strong(expected, make_triple(4, 4)));
       }},
      {"fetch_add", &number, [] { static_cast<void>(number.fetch_add(1)); }},
      {"fetch_sub", &number, [] { static_cast<void>(number.fetch_sub(1)); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::unique_ptr<lockpool::scoped_lock> held(new lockpool::scoped_lock(r.guarded));
    vekra_test::expect_waits_until_released(r.operation, [&] { held.reset(); });
  }
  EXPECT_TRUE(same_bytes(object.load(), make_triple(4, 4)));
  EXPECT_EQ(number.load(), 0);
}

TEST(LockedAtomic, ConcurrentStoresAndLoadsOfA24ByteStructAreNeverTorn) {
  constexpr int kWriters = 2;
  constexpr int kStores = 100000;
  locked_atomic<triple> shared(make_triple(0, 0));
  std::atomic<int> writing{kWriters};
  std::atomic<std::uint64_t> loads{0}, torn{0};
  std::vector<std::thread> threads;
  for (int r = 0; r < 2; ++r) {
    threads.emplace_back([&] {
      // At least one load after the writers have stopped.
      bool last;
      do {
        last = writing.load() == 0;
        const triple seen = shared.load();
        if (seen.check != check_of(seen.count, seen.sum)) ++torn;
        ++loads;
      } while (!last);
    });
  }
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      // The writers' values differ in every field.
      const std::uint64_t sign = w == 0 ? 0 : ~std::uint64_t{0};
      for (std::uint64_t i = 1; i <= kStores; ++i) shared.store(make_triple(i ^ sign, ~i ^ sign));
      --writing;
    });
  }
  vekra_test::join_all(threads, "2 readers and 2 writers of one 24-byte object");
  EXPECT_EQ(torn.load(), 0u) << "of " << loads.load() << " loads";
}

TEST(LockedAtomic, ManyThreadsCompareExchangeLoopOnA24ByteStruct) {
  constexpr int kThreads = 8;
  constexpr int kUpdates = 20000;
  locked_atomic<triple> shared(make_triple(0, 0));
  std::atomic<bool> done{false};
  std::atomic<std::uint64_t> torn{0};

  // Readers check every value they see for consistency while writers run.
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      while (!done.load()) {
        const triple seen = shared.load();
        if (seen.check != check_of(seen.count, seen.sum)) ++torn;
      }
    });
  }
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      triple seen = shared.load();
      for (int i = 0; i < kUpdates; ++i) {
        triple next;
        do {
          next = make_triple(seen.count + 1, seen.sum + static_cast<std::uint64_t>(t) + 1);
        } while (!shared.compare_exchange_weak(seen, next));
        seen = next;
      }
    });
  }
  vekra_test::join_all(writers, "8 threads compare-exchanging one object");
  done = true;
  vekra_test::join_all(readers, "2 readers of one object to see the writers done");

  const triple end = shared.load();
  const std::uint64_t per_thread_sum = kThreads * (kThreads + 1) / 2;  // 1 + 2 + ... + kThreads
  EXPECT_EQ(end.count, std::uint64_t{kThreads} * kUpdates);
  EXPECT_EQ(end.sum, per_thread_sum * kUpdates);
  EXPECT_EQ(end.check, check_of(end.count, end.sum));
  EXPECT_EQ(torn.load(), 0u);
}

TEST(LockedAtomic, ManyThreadsFetchAddExactly) {
  constexpr int kThreads = 8;
  constexpr int kAdds = 50000;
  locked_atomic<std::int64_t> total(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kAdds; ++i) {
        if (t % 2) {
          total.fetch_sub(1);
        } else {
          total.fetch_add(3);
        }
      }
    });
  }
  vekra_test::join_all(threads, "8 threads adding to one object");
  EXPECT_EQ(total.load(), std::int64_t{kThreads / 2} * kAdds * (3 - 1));
}

}  // namespace
