// The four-step chain of the result<T> benchmarks, in a shared library of its
// own so that every form pays the same call into another module and the
// Windows instruction counter can tell its instructions from the caller's.
//
// Every chain runs parse -> validate -> lookup -> format, each step a
// function the compiler may not inline, and each able to fail. An input
// (see chain_input) says whether the chain fails and at which step. The
// forms differ only in how a step reports and how the chain passes it on:
//
//   *_if        result<T> (or std::expected<T, std::error_code>), tested
//               after each step by hand
//   *_monadic   the same steps joined with and_then
//   outparam    int, with the error in an error_code& that a step sets only
//               when it fails
//   throwing    int, with a system_error thrown by the failing step
//
// The value types are int, std::string (eight characters, held inline, so
// that no allocation hides the cost of passing it on) and void.
//
// consume_* take a result<int> (or expected) by value or by const&, for the
// cost of passing one.
#ifndef VEKRA_BENCH_CHAIN_CHAIN_HPP_
#define VEKRA_BENCH_CHAIN_CHAIN_HPP_

#include <string>
#include <system_error>

#include "vekra/system/error_code.hpp"
#include "vekra/system/result.hpp"

#if defined(__has_include)
#if __has_include(<expected>)
#include <expected>
#endif
#endif
// std::expected itself; its monadic operations came a revision later (GCC 13).
#if defined(__cpp_lib_expected) && __cpp_lib_expected >= 202202L
#define VEKRA_BENCH_HAS_EXPECTED 1
#endif
#if defined(__cpp_lib_expected) && __cpp_lib_expected >= 202211L
#define VEKRA_BENCH_HAS_EXPECTED_MONADIC 1
#endif

#if defined(_WIN32) && defined(VEKRA_BENCH_CHAIN_BUILDING)
#define VEKRA_BENCH_CHAIN_API __declspec(dllexport)
#elif defined(_WIN32)
#define VEKRA_BENCH_CHAIN_API __declspec(dllimport)
#else
#define VEKRA_BENCH_CHAIN_API __attribute__((visibility("default")))
#endif

namespace vekra_bench {

// An input for the chain: a small number that succeeds, or one marked to fail
// at step 0 (parse) to 3 (format).
constexpr int chain_fails = 1 << 20;
constexpr int chain_step_shift = 16;
constexpr int chain_input(int value, int failing_step) {
  return failing_step < 0 ? value : (value | chain_fails | (failing_step << chain_step_shift));
}

namespace vs = vekra::system;

VEKRA_BENCH_CHAIN_API vs::result<int> chain_int_if(int input);
VEKRA_BENCH_CHAIN_API vs::result<int> chain_int_monadic(int input);
VEKRA_BENCH_CHAIN_API vs::result<std::string> chain_string_if(int input);
VEKRA_BENCH_CHAIN_API vs::result<std::string> chain_string_monadic(int input);
VEKRA_BENCH_CHAIN_API vs::result<void> chain_void_if(int input);
VEKRA_BENCH_CHAIN_API vs::result<void> chain_void_monadic(int input);
VEKRA_BENCH_CHAIN_API int chain_outparam(int input, vs::error_code& ec);
VEKRA_BENCH_CHAIN_API int chain_throwing(int input);

VEKRA_BENCH_CHAIN_API int consume_by_value(vs::result<int> r);
VEKRA_BENCH_CHAIN_API int consume_by_ref(const vs::result<int>& r);

#if defined(VEKRA_BENCH_HAS_EXPECTED)
VEKRA_BENCH_CHAIN_API std::expected<int, std::error_code> chain_expected_int_if(int input);
#if defined(VEKRA_BENCH_HAS_EXPECTED_MONADIC)
VEKRA_BENCH_CHAIN_API std::expected<int, std::error_code> chain_expected_int_monadic(int input);
#endif
VEKRA_BENCH_CHAIN_API std::expected<std::string, std::error_code> chain_expected_string_if(
    int input);
#if defined(VEKRA_BENCH_HAS_EXPECTED_MONADIC)
VEKRA_BENCH_CHAIN_API std::expected<std::string, std::error_code> chain_expected_string_monadic(
    int input);
#endif
VEKRA_BENCH_CHAIN_API std::expected<void, std::error_code> chain_expected_void_if(int input);
// The same code as chain_expected_void_if, it and its steps at other addresses.
VEKRA_BENCH_CHAIN_API std::expected<void, std::error_code> chain_expected_void_if_copy(int input);
#if defined(VEKRA_BENCH_HAS_EXPECTED_MONADIC)
VEKRA_BENCH_CHAIN_API std::expected<void, std::error_code> chain_expected_void_monadic(int input);
#endif

VEKRA_BENCH_CHAIN_API int consume_expected_by_value(std::expected<int, std::error_code> r);
VEKRA_BENCH_CHAIN_API int consume_expected_by_ref(const std::expected<int, std::error_code>& r);
#endif

}  // namespace vekra_bench

#endif  // VEKRA_BENCH_CHAIN_CHAIN_HPP_
