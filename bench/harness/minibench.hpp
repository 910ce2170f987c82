// A small benchmark harness for targets without a build of Google Benchmark
// (the Windows programs, run under Wine). It implements the part of that
// library's interface the programs in bench/ use, with the same meaning:
//
//   * `for (auto _ : state)` runs the timed loop; `state.iterations()`,
//     `state.range(0)`, `state.threads()`, `state.thread_index()`,
//     `state.SetItemsProcessed(n)`, `state.SkipWithError(text)`;
//   * BENCHMARK(fn)->Arg(a)->Threads(n)->DenseThreadRange(lo, hi)->UseRealTime()
//     ->Repetitions(n)->Apply(configure) and BENCHMARK_MAIN();
//   * DoNotOptimize and ClobberMemory;
//   * --benchmark_filter, --benchmark_min_time (seconds), --benchmark_repetitions,
//     --benchmark_enable_random_interleaving, --benchmark_out (JSON, the same
//     fields and names: run_name, aggregate_name, real_time in ns, iterations
//     summed over threads, items_per_second).
//
// With N threads every thread runs the same number of iterations and times its
// own loop; the run's time is the mean of the threads' times, and real_time
// that divided by the iterations of all threads. Times are wall-clock only:
// cpu_time repeats real_time.
#ifndef VEKRA_BENCH_MINIBENCH_HPP_
#define VEKRA_BENCH_MINIBENCH_HPP_

#include <chrono>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace benchmark {

class State;

namespace internal {
class Benchmark;
struct thread_timing;
}  // namespace internal

// Scalars may stay in a register; anything larger is handed over in memory.
template <typename T>
inline void DoNotOptimize(T const& value) {
  if constexpr (sizeof(T) <= sizeof(void*) && std::is_trivially_copyable<T>::value) {
    __asm__ __volatile__("" : : "r,m"(value) : "memory");
  } else {
    __asm__ __volatile__("" : : "m"(value) : "memory");
  }
}

template <typename T>
inline void DoNotOptimize(T& value) {
  if constexpr (sizeof(T) <= sizeof(void*) && std::is_trivially_copyable<T>::value) {
    __asm__ __volatile__("" : "+r,m"(value) : : "memory");
  } else {
    __asm__ __volatile__("" : "+m"(value) : : "memory");
  }
}

inline void ClobberMemory() { __asm__ __volatile__("" : : : "memory"); }

class State {
 public:
  struct __attribute__((unused)) Value {};

  class Iterator {
   public:
    explicit Iterator(State* state) noexcept
        : state_(state), left_(state ? state->iterations_ : 0) {}
    Value operator*() const noexcept { return Value(); }
    Iterator& operator++() noexcept {
      --left_;
      return *this;
    }
    bool operator!=(const Iterator&) noexcept {
      if (__builtin_expect(left_ != 0, 1)) return true;
      state_->finish();
      return false;
    }

   private:
    State* state_;
    std::int64_t left_;
  };

  Iterator begin() {
    start();
    return Iterator(this);
  }
  Iterator end() noexcept { return Iterator(nullptr); }

  std::int64_t iterations() const noexcept { return iterations_; }
  std::int64_t range(std::size_t index = 0) const { return args_.at(index); }
  int threads() const noexcept { return threads_; }
  int thread_index() const noexcept { return thread_index_; }
  void SetItemsProcessed(std::int64_t items) noexcept { items_ = items; }
  void SkipWithError(const char* message);

 private:
  friend class internal::Benchmark;
  State(std::int64_t iterations, std::vector<std::int64_t> args, int threads, int thread_index,
        internal::thread_timing* timing)
      : iterations_(iterations),
        args_(std::move(args)),
        threads_(threads),
        thread_index_(thread_index),
        timing_(timing) {}

  void start();
  void finish();

  std::int64_t iterations_;
  std::vector<std::int64_t> args_;
  int threads_;
  int thread_index_;
  internal::thread_timing* timing_;
  std::int64_t items_ = 0;
};

namespace internal {

using function = void (*)(State&);

class Benchmark {
 public:
  Benchmark(std::string name, function fn) : name_(std::move(name)), fn_(fn) {}

  Benchmark* Arg(std::int64_t value) {
    args_.push_back({value});
    return this;
  }
  Benchmark* Threads(int count) {
    threads_.push_back(count);
    return this;
  }
  Benchmark* DenseThreadRange(int low, int high, int stride = 1) {
    for (int n = low; n <= high; n += stride) threads_.push_back(n);
    return this;
  }
  Benchmark* UseRealTime() {
    real_time_ = true;
    return this;
  }
  // Overrides --benchmark_repetitions for this benchmark.
  Benchmark* Repetitions(int count) {
    repetitions_ = count;
    return this;
  }
  Benchmark* Apply(void (*configure)(Benchmark*)) {
    configure(this);
    return this;
  }

  // Internal: one instance per argument list and thread count.
  struct instance {
    Benchmark* owner;
    std::string name;
    std::vector<std::int64_t> args;
    int threads;
    int repetitions;  // 0: as --benchmark_repetitions says
    std::int64_t iterations;
    std::vector<double> seconds;  // wall time of each repetition
    std::vector<double> items;    // items processed in each repetition
    std::string error;
  };
  void instances(std::vector<instance>& out);
  // Runs `iterations` per thread; returns the mean of the threads' wall times
  // in seconds.
  double run(instance& which, std::int64_t iterations, double* items);

 private:
  std::string name_;
  function fn_;
  std::vector<std::vector<std::int64_t>> args_;
  std::vector<int> threads_;
  bool real_time_ = false;
  int repetitions_ = 0;
};

Benchmark* register_benchmark(const char* name, function fn);

}  // namespace internal

void Initialize(int* argc, char** argv);
void run_benchmarks();
void Shutdown();

}  // namespace benchmark

#define VEKRA_MINIBENCH_CONCAT2(a, b) a##b
#define VEKRA_MINIBENCH_CONCAT(a, b) VEKRA_MINIBENCH_CONCAT2(a, b)
#define BENCHMARK(fn)                                                                              \
  static ::benchmark::internal::Benchmark* VEKRA_MINIBENCH_CONCAT(minibench_registered_, __LINE__) \
      __attribute__((unused)) = ::benchmark::internal::register_benchmark(#fn, fn)
#define BENCHMARK_MAIN()                  \
  int main(int argc, char** argv) {       \
    ::benchmark::Initialize(&argc, argv); \
    ::benchmark::run_benchmarks();        \
    ::benchmark::Shutdown();              \
    return 0;                             \
  }

#endif  // VEKRA_BENCH_MINIBENCH_HPP_
