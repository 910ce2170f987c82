// The benchmarks' own reference code, built as a shared library of its own so
// that every call into it costs what a call into vekra_atomic or vekra_system
// costs: an exported function of another module, reached through the PLT on
// ELF and through the import table on Windows.
//
//   * ref_guard: the guard's work written out once more (remainder by 41, the
//     slot stored into the guard, a byte xchg with a pause-and-read wait, a
//     byte store to release) on a pool of its own, compiled with the same
//     options as the library's. It is also the reference test-and-test-and-set
//     lock for the contended runs.
//   * ref_lock_or: a bare `lock or` of 0 into the top of the stack, which
//     inside the function is the return address; ref_lock_or_below: the same
//     one word below it.
//   * flat_category(): a category whose default_error_condition applies the
//     system category's mapping through one flat array indexed by the Windows
//     code (the array is read off system_category() once, for every code from
//     0 to 65535), behind the same virtual call.
#ifndef VEKRA_BENCH_REF_REF_HPP_
#define VEKRA_BENCH_REF_REF_HPP_

#include "vekra/system/error_code.hpp"

#if defined(_WIN32) && defined(VEKRA_BENCH_REF_BUILDING)
#define VEKRA_BENCH_REF_API __declspec(dllexport)
#elif defined(_WIN32)
#define VEKRA_BENCH_REF_API __declspec(dllimport)
#else
#define VEKRA_BENCH_REF_API __attribute__((visibility("default")))
#endif

namespace vekra_bench {

class ref_guard {
 public:
  VEKRA_BENCH_REF_API explicit ref_guard(const volatile void* address) noexcept;
  VEKRA_BENCH_REF_API ~ref_guard();
  ref_guard(const ref_guard&) = delete;
  ref_guard& operator=(const ref_guard&) = delete;

 private:
  unsigned char* slot;
};

VEKRA_BENCH_REF_API void ref_lock_or() noexcept;
VEKRA_BENCH_REF_API void ref_lock_or_below() noexcept;

VEKRA_BENCH_REF_API const vekra::system::error_category& flat_category() noexcept;

}  // namespace vekra_bench

#endif  // VEKRA_BENCH_REF_REF_HPP_
