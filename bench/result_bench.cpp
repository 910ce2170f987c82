// result<T> against the other ways of reporting failure, on the four-step
// chain of chain/chain.hpp, and the cost of passing a result<int>:
//
//   chain_<type>_<form>/<percent>  the chain over 65536 inputs of which that
//                                  percentage fails (at a step picked at
//                                  random); type int, string or void; form if
//                                  (tested by hand) or monadic (and_then)
//   chain_expected_<type>_<form>   the same with std::expected<T,
//                                  std::error_code>, where the standard
//                                  library has it (C++23; the monadic form
//                                  from GCC 13 on)
//   chain_outparam                 int + error_code& out-parameter
//   chain_throwing                 exceptions; /0 is the success path alone,
//                                  /100 a throw and catch every time
//   pass_<type>_by_value, _by_ref  a result<int> (or expected) built in the
//                                  loop and passed to a function of the
//                                  library, by value or by const&
//   paired_<a>_vs_<b>[/<percent>]  two of the above timed in alternation, in
//                                  blocks of 1024 calls; the counter "ratio"
//                                  is their time ratio a / b (see run_paired)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "chain/chain.hpp"
#include "harness.hpp"
#include "vekra/system/system_error.hpp"

namespace {

namespace vs = vekra::system;
using vekra_bench::chain_input;

constexpr std::size_t input_count = 65536;

// range(0) is the percentage of inputs that fail.
const std::vector<int>& inputs(std::int64_t percent) {
  static std::map<std::int64_t, std::vector<int>> made;
  std::vector<int>& values = made[percent];
  if (values.empty()) {
    std::mt19937 engine(20261220u + static_cast<unsigned>(percent));
    std::uniform_int_distribution<int> hundred(0, 99), step(0, 3), value(0, 999);
    for (std::size_t i = 0; i < input_count; ++i) {
      const bool fails = hundred(engine) < percent;
      values.push_back(chain_input(value(engine), fails ? step(engine) : -1));
    }
  }
  return values;
}

// What the loop keeps of an outcome, so that the compiler must produce it.
template <typename R>
int observe_int(const R& r) {
  return r.has_value() ? *r : -1;
}
template <typename R>
int observe_text(const R& r) {
  return r.has_value() ? static_cast<unsigned char>((*r)[4]) : -1;
}
template <typename R>
int observe_void(const R& r) {
  return r.has_value() ? 1 : 0;
}

template <typename Chain, typename Observe>
void run_chain(benchmark::State& state, Chain chain, Observe observe) {
  const std::vector<int>& in = inputs(state.range(0));
  const int* const data = in.data();
  std::size_t i = 0;
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) {
    const auto outcome = chain(data[i++ & (input_count - 1)]);
    benchmark::DoNotOptimize(observe(outcome));
  }
}

#define VEKRA_CHAIN_BENCHMARK(name, observe)                                      \
  void name(benchmark::State& state) {                                            \
    run_chain(state, vekra_bench::name, observe<decltype(vekra_bench::name(0))>); \
  }                                                                               \
  BENCHMARK(name)->Arg(0)->Arg(1)->Arg(50)

VEKRA_CHAIN_BENCHMARK(chain_int_if, observe_int);
VEKRA_CHAIN_BENCHMARK(chain_int_monadic, observe_int);
VEKRA_CHAIN_BENCHMARK(chain_string_if, observe_text);
VEKRA_CHAIN_BENCHMARK(chain_string_monadic, observe_text);
VEKRA_CHAIN_BENCHMARK(chain_void_if, observe_void);
VEKRA_CHAIN_BENCHMARK(chain_void_monadic, observe_void);
#if defined(VEKRA_BENCH_HAS_EXPECTED)
VEKRA_CHAIN_BENCHMARK(chain_expected_int_if, observe_int);
#if defined(VEKRA_BENCH_HAS_EXPECTED_MONADIC)
VEKRA_CHAIN_BENCHMARK(chain_expected_int_monadic, observe_int);
#endif
VEKRA_CHAIN_BENCHMARK(chain_expected_string_if, observe_text);
#if defined(VEKRA_BENCH_HAS_EXPECTED_MONADIC)
VEKRA_CHAIN_BENCHMARK(chain_expected_string_monadic, observe_text);
#endif
VEKRA_CHAIN_BENCHMARK(chain_expected_void_if, observe_void);
#if defined(VEKRA_BENCH_HAS_EXPECTED_MONADIC)
VEKRA_CHAIN_BENCHMARK(chain_expected_void_monadic, observe_void);
#endif
#endif

// The caller declares the code for the call, as the idiom has it.
void chain_outparam(benchmark::State& state) {
  run_chain(
      state,
      [](int input) {
        vs::error_code ec;
        const int v = vekra_bench::chain_outparam(input, ec);
        return ec ? -1 : v;
      },
      [](int v) { return v; });
}
BENCHMARK(chain_outparam)->Arg(0)->Arg(1)->Arg(50);

void chain_throwing(benchmark::State& state) {
  run_chain(
      state,
      [](int input) {
        try {
          return vekra_bench::chain_throwing(input);
        } catch (const vs::system_error& e) {
          return -e.code().value();
        }
      },
      [](int v) { return v; });
}
BENCHMARK(chain_throwing)->Arg(0)->Arg(1)->Arg(50)->Arg(100);

template <typename Made, typename Consume>
void pass(benchmark::State& state, Consume consume) {
  const std::vector<int>& in = inputs(0);
  const int* const data = in.data();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(consume(Made(data[i++ & (input_count - 1)])));
  }
}

void pass_result_by_value(benchmark::State& state) {
  pass<vs::result<int>>(state, vekra_bench::consume_by_value);
}
BENCHMARK(pass_result_by_value);
void pass_result_by_ref(benchmark::State& state) {
  pass<vs::result<int>>(state, vekra_bench::consume_by_ref);
}
BENCHMARK(pass_result_by_ref);
#if defined(VEKRA_BENCH_HAS_EXPECTED)
void pass_expected_by_value(benchmark::State& state) {
  pass<std::expected<int, std::error_code>>(state, vekra_bench::consume_expected_by_value);
}
BENCHMARK(pass_expected_by_value);
void pass_expected_by_ref(benchmark::State& state) {
  pass<std::expected<int, std::error_code>>(state, vekra_bench::consume_expected_by_ref);
}
BENCHMARK(pass_expected_by_ref);
#endif

// Two forms of the same work, timed in alternation. On a shared machine the
// time a repetition takes moves by 10-20 % with what else runs, and apart
// repetitions catch different bursts; blocks of a few microseconds side by
// side see the same ones, so the ratio of a pair of blocks keeps little of
// them, and the median over thousands of pairs drops the pairs a burst split.
// Both blocks of a pair run the same inputs, and every other pair runs the
// forms in the other order, so that neither is always the one to go first.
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

template <typename Work>
std::uint64_t time_block(const Work& work, const int* data, std::size_t start) {
  const std::uint64_t begin = ticks();
  for (std::size_t k = 0; k < paired_block; ++k) {
    benchmark::DoNotOptimize(work(data[(start + k) & (input_count - 1)]));
  }
  return ticks() - begin;
}

double median(std::vector<double>& values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

template <typename A, typename B>
void run_paired(benchmark::State& state, std::int64_t percent, A a, B b) {
  const int* const data = inputs(percent).data();
  // The ratios of the pairs that ran a first, and of those that ran b first.
  std::vector<double> ratios[2];
  std::size_t start = 0;
  bool b_first = false;
  for (auto _ : state) {
    std::uint64_t ta, tb;
    if (b_first) {
      tb = time_block(b, data, start);
      ta = time_block(a, data, start);
    } else {
      ta = time_block(a, data, start);
      tb = time_block(b, data, start);
    }
    ratios[b_first].push_back(static_cast<double>(ta) / static_cast<double>(tb ? tb : 1));
    b_first = !b_first;
    start += paired_block;
  }
  if (ratios[1].empty()) return;
  // Whatever going first or second does to a block is a factor on one median
  // and its inverse on the other, which their geometric mean cancels.
  state.counters["ratio"] = std::sqrt(median(ratios[0]) * median(ratios[1]));
}

#define VEKRA_PAIRED_CHAIN_BENCHMARK(a, b, observe)                              \
  void paired_##a##_vs_##b(benchmark::State& state) {                            \
    run_paired(                                                                  \
        state, state.range(0), [](int x) { return observe(vekra_bench::a(x)); }, \
        [](int x) { return observe(vekra_bench::b(x)); });                       \
  }                                                                              \
  BENCHMARK(paired_##a##_vs_##b)->Arg(0)->Arg(1)->Arg(50)

// The control: one form against itself, which should come out at 1.
VEKRA_PAIRED_CHAIN_BENCHMARK(chain_int_if, chain_int_if, observe_int);
#if defined(VEKRA_BENCH_HAS_EXPECTED)
VEKRA_PAIRED_CHAIN_BENCHMARK(chain_int_if, chain_expected_int_if, observe_int);
VEKRA_PAIRED_CHAIN_BENCHMARK(chain_int_monadic, chain_expected_int_if, observe_int);
VEKRA_PAIRED_CHAIN_BENCHMARK(chain_void_if, chain_expected_void_if, observe_void);
#endif

void paired_pass_result_by_value_vs_pass_result_by_ref(benchmark::State& state) {
  run_paired(
      state, 0, [](int x) { return vekra_bench::consume_by_value(vs::result<int>(x)); },
      [](int x) { return vekra_bench::consume_by_ref(vs::result<int>(x)); });
}
BENCHMARK(paired_pass_result_by_value_vs_pass_result_by_ref);

}  // namespace

BENCHMARK_MAIN();
