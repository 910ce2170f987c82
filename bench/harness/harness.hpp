// What every benchmark program includes: Google Benchmark, and what it lacks,
// a count of the allocations a benchmark makes and paired timing of two forms
// of the same work (run_paired).
//
// On the host the benchmark binaries link a counting replacement of the global
// allocation functions (alloc_count.cpp), and a single-threaded benchmark that
// holds a count_allocations object for the length of its loop reports
// allocations per iteration as the counter "allocs_per_call". On Windows,
// where a replacement in the executable does not reach the DLLs, the object
// does nothing.
#ifndef VEKRA_BENCH_HARNESS_HPP_
#define VEKRA_BENCH_HARNESS_HPP_

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vekra_bench {

#if defined(VEKRA_BENCH_COUNT_ALLOCATIONS)

// Calls of any replaceable global allocation function since the program
// started, from every thread.
std::uint64_t allocations() noexcept;

class count_allocations {
 public:
  explicit count_allocations(benchmark::State& state) noexcept
      : state_(state), start_(allocations()) {}
  count_allocations(const count_allocations&) = delete;
  count_allocations& operator=(const count_allocations&) = delete;
  ~count_allocations() {
    const double made = static_cast<double>(allocations() - start_);
    state_.counters["allocs_per_call"] =
        benchmark::Counter(made, benchmark::Counter::kAvgIterations);
  }

 private:
  benchmark::State& state_;
  std::uint64_t start_;
};

#else

class count_allocations {
 public:
  explicit count_allocations(benchmark::State&) noexcept {}
  count_allocations(const count_allocations&) = delete;
  count_allocations& operator=(const count_allocations&) = delete;
};

#endif

// Two forms of the same work, timed in alternation. On a shared machine the
// time a repetition takes moves by 10-20 % with what else runs, and apart
// repetitions catch different bursts; blocks of a few microseconds side by
// side see the same ones, so the ratio of a pair of blocks keeps little of
// them, and the median over thousands of pairs drops the pairs a burst split.
// Both blocks of a pair make the same calls, and every other pair runs the
// forms in the other order, so that neither is always the one to go first.
//
// a(i) and b(i) each do the work once, i being the number of the call, from
// which they may pick an input; what they return is kept. run_paired sets the
// counter "ratio" to the time of a over the time of b.
constexpr std::size_t paired_block = 1024;

// A fine-grained clock that is cheap to read: the time-stamp counter, which
// runs at a constant rate, on x86; the steady clock elsewhere.
inline std::uint64_t ticks() noexcept {
#if defined(__i386__) || defined(__x86_64__)
  return __builtin_ia32_rdtsc();
#else
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

namespace detail {

// Each form's loop is a function of its own at the start of a cache line,
// not one inlined into run_paired's two orders: a loop's place alone moves its
// time by a few hundredths, and this way both forms' loops are placed alike.
template <typename Work>
__attribute__((noinline, aligned(64))) std::uint64_t time_block(const Work& work, std::size_t start,
                                                                std::size_t calls) {
  const std::uint64_t begin = ticks();
  for (std::size_t k = 0; k < calls; ++k) benchmark::DoNotOptimize(work(start + k));
  return ticks() - begin;
}

inline double median(std::vector<double>& values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

}  // namespace detail

// `block` calls of each form per pair: fewer for work that takes microseconds.
template <typename A, typename B>
void run_paired(benchmark::State& state, A a, B b, std::size_t block = paired_block) {
  // The ratios of the pairs that ran a first, and of those that ran b first.
  std::vector<double> ratios[2];
  std::size_t start = 0;
  bool b_first = false;
  for (auto _ : state) {
    std::uint64_t ta, tb;
    if (b_first) {
      tb = detail::time_block(b, start, block);
      ta = detail::time_block(a, start, block);
    } else {
      ta = detail::time_block(a, start, block);
      tb = detail::time_block(b, start, block);
    }
    ratios[b_first].push_back(static_cast<double>(ta) / static_cast<double>(tb ? tb : 1));
    b_first = !b_first;
    start += block;
  }
  if (ratios[1].empty()) return;
  // Whatever going first or second does to a block is a factor on one median
  // and its inverse on the other, which their geometric mean cancels.
  state.counters["ratio"] = std::sqrt(detail::median(ratios[0]) * detail::median(ratios[1]));
}

}  // namespace vekra_bench

#endif  // VEKRA_BENCH_HARNESS_HPP_
