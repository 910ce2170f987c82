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
using vekra_bench::run_paired;

constexpr std::size_t input_count = 65536;

// The i-th of the inputs, going round them again after the last.
inline int cycled(const int* data, std::size_t i) { return data[i & (input_count - 1)]; }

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
    const auto outcome = chain(cycled(data, i++));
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
    benchmark::DoNotOptimize(consume(Made(cycled(data, i++))));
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

// Paired timing (see run_paired) of two chains on the same inputs.
#define VEKRA_PAIRED_CHAIN_BENCHMARK(a, b, observe)                                        \
  void paired_##a##_vs_##b(benchmark::State& state) {                                      \
    const int* const data = inputs(state.range(0)).data();                                 \
    run_paired(                                                                            \
        state, [data](std::size_t i) { return observe(vekra_bench::a(cycled(data, i))); }, \
        [data](std::size_t i) { return observe(vekra_bench::b(cycled(data, i))); });       \
  }                                                                                        \
  BENCHMARK(paired_##a##_vs_##b)->Arg(0)->Arg(1)->Arg(50)

// The controls, which should come out at 1: one form against itself, and
// against the same machine code at other addresses.
VEKRA_PAIRED_CHAIN_BENCHMARK(chain_int_if, chain_int_if, observe_int);
#if defined(VEKRA_BENCH_HAS_EXPECTED)
VEKRA_PAIRED_CHAIN_BENCHMARK(chain_expected_void_if, chain_expected_void_if_copy, observe_void);
VEKRA_PAIRED_CHAIN_BENCHMARK(chain_int_if, chain_expected_int_if, observe_int);
VEKRA_PAIRED_CHAIN_BENCHMARK(chain_int_monadic, chain_expected_int_if, observe_int);
VEKRA_PAIRED_CHAIN_BENCHMARK(chain_void_if, chain_expected_void_if, observe_void);
#endif

void paired_pass_result_by_value_vs_pass_result_by_ref(benchmark::State& state) {
  const int* const data = inputs(0).data();
  run_paired(
      state,
      [data](std::size_t i) {
        return vekra_bench::consume_by_value(vs::result<int>(cycled(data, i)));
      },
      [data](std::size_t i) {
        return vekra_bench::consume_by_ref(vs::result<int>(cycled(data, i)));
      });
}
BENCHMARK(paired_pass_result_by_value_vs_pass_result_by_ref);

}  // namespace

BENCHMARK_MAIN();
