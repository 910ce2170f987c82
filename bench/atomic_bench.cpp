// vekra_atomic's hot paths beside what a program would use instead:
//
//   * a guard on a free slot, against ref_guard (the same work in a shared
//     library of the benchmarks' own), std::mutex and a plain test-and-set
//     spinlock;
//   * N threads, each on a slot of its own, N = 1 to cores - 1;
//   * 1, 2, 4 and 8 threads incrementing one counter under one slot, against
//     ref_guard and std::mutex;
//   * a 24-byte load and store through locked_atomic (one guard around a
//     copy), against the compiler's own lock-based path for that size
//     (__atomic_load / __atomic_store, which call libatomic);
//   * thread_fence against a bare `lock or` on the stack (inline, and behind
//     the same call in the reference library, on the stack top and one word
//     below it) and `mfence`; signal_fence.
//
// Every single-threaded run reports "allocs_per_call" on the host.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "harness.hpp"
#include "ref.hpp"
#include "vekra/atomic/locked_atomic.hpp"
#include "vekra/atomic/lockpool.hpp"

namespace {

using vekra::atomics::detail::lockpool;

int max_threads() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, cores - 1);
}

char g_object;  // any address will do; the guard never touches it

// A program that locks has more than one thread, and glibc drops the lock
// prefix from its mutex while a process has only ever had one: start and join
// a thread before anything is measured, so that std::mutex is timed as such a
// program sees it.
[[maybe_unused]] const bool g_multithreaded = [] {
  std::thread([] {}).join();
  return true;
}();

// --- a free slot ------------------------------------------------------------

void guard_free_slot(benchmark::State& state) {
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) {
    lockpool::scoped_lock guard(&g_object);
  }
}
BENCHMARK(guard_free_slot);

void ref_guard_free_slot(benchmark::State& state) {
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) {
    vekra_bench::ref_guard guard(&g_object);
  }
}
BENCHMARK(ref_guard_free_slot);

void std_mutex_free(benchmark::State& state) {
  static std::mutex mutex;
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) {
    mutex.lock();
    mutex.unlock();
  }
}
BENCHMARK(std_mutex_free);

// A plain test-and-set spinlock, inline: one xchg to take, one store to release.
class tas_spinlock {
 public:
  void lock() noexcept {
    while (flag_.test_and_set(std::memory_order_acquire)) __builtin_ia32_pause();
  }
  void unlock() noexcept { flag_.clear(std::memory_order_release); }

 private:
  std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

void tas_spinlock_free(benchmark::State& state) {
  static tas_spinlock spinlock;
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) {
    spinlock.lock();
    spinlock.unlock();
  }
}
BENCHMARK(tas_spinlock_free);

// --- distinct slots -----------------------------------------------------------

// Thread i guards address i, which is slot i.
void guard_distinct_slots(benchmark::State& state) {
  const void* const address =
      reinterpret_cast<const void*>(static_cast<std::uintptr_t>(state.thread_index()));
  for (auto _ : state) {
    lockpool::scoped_lock guard(address);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(guard_distinct_slots)->DenseThreadRange(1, max_threads())->UseRealTime();

// --- one slot -------------------------------------------------------------------

struct alignas(64) shared_counter {
  std::uint64_t value;
};
shared_counter g_guard_counter, g_ref_counter, g_mutex_counter;

// A contended spinlock's throughput varies by a quarter from one repetition to
// the next (how long the releasing thread keeps winning), so these runs take
// three times the default number of repetitions, whatever the command line says.
constexpr int contended_repetitions = 45;

// 1, 2, 4 and 8 threads on the one slot.
void contended(benchmark::internal::Benchmark* run) {
  run->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime()->Repetitions(
      contended_repetitions);
}

template <typename Lock>
void one_slot(benchmark::State& state, shared_counter& counter) {
  for (auto _ : state) {
    Lock guard(&counter);
    counter.value = counter.value + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void guard_one_slot(benchmark::State& state) {
  one_slot<lockpool::scoped_lock>(state, g_guard_counter);
}
BENCHMARK(guard_one_slot)->Apply(contended);

void ref_guard_one_slot(benchmark::State& state) {
  one_slot<vekra_bench::ref_guard>(state, g_ref_counter);
}
BENCHMARK(ref_guard_one_slot)->Apply(contended);

std::mutex g_counter_mutex;

class mutex_guard {
 public:
  explicit mutex_guard(const void*) { g_counter_mutex.lock(); }
  ~mutex_guard() { g_counter_mutex.unlock(); }
};

void std_mutex_one_slot(benchmark::State& state) { one_slot<mutex_guard>(state, g_mutex_counter); }
BENCHMARK(std_mutex_one_slot)->Apply(contended);

// --- a 24-byte object -------------------------------------------------------------

// Integer fields: on i686 GCC copies doubles through the x87 unit, where a
// stale denormal or NaN in a copy costs a microcode assist of its own.
struct position {
  std::uint64_t x, y, z;
};
static_assert(sizeof(position) == 24, "a 24-byte object");

vekra::atomics::locked_atomic<position> g_locked_position(position{1, 2, 3});
position g_plain_position{1, 2, 3};

void load24_locked_atomic(benchmark::State& state) {
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) {
    position seen = g_locked_position.load();
    benchmark::DoNotOptimize(seen);
  }
}
BENCHMARK(load24_locked_atomic);

void load24_libatomic(benchmark::State& state) {
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) {
    position seen;
    __atomic_load(&g_plain_position, &seen, __ATOMIC_SEQ_CST);
    benchmark::DoNotOptimize(seen);
  }
}
BENCHMARK(load24_libatomic);

void store24_locked_atomic(benchmark::State& state) {
  position next{4, 5, 6};
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(next);
    g_locked_position.store(next);
  }
}
BENCHMARK(store24_locked_atomic);

void store24_libatomic(benchmark::State& state) {
  position next{4, 5, 6};
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(next);
    __atomic_store(&g_plain_position, &next, __ATOMIC_SEQ_CST);
  }
}
BENCHMARK(store24_libatomic);

// --- fences -----------------------------------------------------------------------

void fence_thread_fence(benchmark::State& state) {
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) lockpool::thread_fence();
}
BENCHMARK(fence_thread_fence);

void fence_lock_or_inline(benchmark::State& state) {
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) {
#if defined(__x86_64__)
    __asm__ __volatile__("lock orq $0, (%%rsp)" ::: "memory", "cc");
#else
    __asm__ __volatile__("lock orl $0, (%%esp)" ::: "memory", "cc");
#endif
  }
}
BENCHMARK(fence_lock_or_inline);

void fence_lock_or_call(benchmark::State& state) {
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) vekra_bench::ref_lock_or();
}
BENCHMARK(fence_lock_or_call);

// The same call, with the locked no-op one word below the top of the stack
// instead of on the return address that the call has just stored there.
void fence_lock_or_below_call(benchmark::State& state) {
  for (auto _ : state) vekra_bench::ref_lock_or_below();
}
BENCHMARK(fence_lock_or_below_call);

void fence_mfence(benchmark::State& state) {
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) __asm__ __volatile__("mfence" ::: "memory");
}
BENCHMARK(fence_mfence);

void fence_signal_fence(benchmark::State& state) {
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) lockpool::signal_fence();
}
BENCHMARK(fence_signal_fence);

}  // namespace

BENCHMARK_MAIN();
