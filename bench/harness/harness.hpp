// What every benchmark program includes: Google Benchmark, and what it lacks,
// a count of the allocations a benchmark makes.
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

#include <cstdint>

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

}  // namespace vekra_bench

#endif  // VEKRA_BENCH_HARNESS_HPP_
