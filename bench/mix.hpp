// The input of the default_error_condition runs: a fixed pseudo-random mix of
// `size` values (a power of two), a third each of
//
//   * Windows codes that have a row in the system category's mapping,
//   * failure HRESULTs (0x8007xxxx) that wrap such a code,
//   * values without a row: half of them 16-bit codes below 10100 that have no
//     row (7, 9, 10044 and the like), half arbitrary 32-bit values.
//
// The rows are read off system_category() itself, so the mix follows the
// library's table. The runs go through the mix again and again: a cycle of
// 4096 values the processor's branch predictor learns to a large part, one of
// 65536 it does not, which is what a random mix means.
#ifndef VEKRA_BENCH_MIX_HPP_
#define VEKRA_BENCH_MIX_HPP_

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "vekra/system/error_code.hpp"

namespace vekra_bench {

constexpr std::size_t unlearnt_mix = 65536;
constexpr std::size_t learnt_mix = 4096;

inline std::vector<int> condition_mix(std::size_t size) {
  const vekra::system::error_category& system = vekra::system::system_category();
  std::vector<int> rows, no_rows;
  for (int code = 0; code < 10100; ++code) {
    (&system.default_error_condition(code).category() == &system ? no_rows : rows).push_back(code);
  }
  std::mt19937 engine(20240601u);
  auto pick = [&engine](const std::vector<int>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(engine)];
  };
  std::vector<int> mix;
  mix.reserve(size);
  while (mix.size() < size) {
    switch (mix.size() % 6) {
      case 0:
      case 1: mix.push_back(pick(rows)); break;
      case 2:
      case 3:
        mix.push_back(static_cast<int>(0x80070000u | static_cast<std::uint32_t>(pick(rows))));
        break;
      case 4: mix.push_back(pick(no_rows)); break;
      default: mix.push_back(static_cast<int>(engine())); break;
    }
  }
  std::shuffle(mix.begin(), mix.end(), engine);
  return mix;
}

}  // namespace vekra_bench

#endif  // VEKRA_BENCH_MIX_HPP_
