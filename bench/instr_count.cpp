// Counts the instructions of default_error_condition per call:
//
//   instr_count <vekra|flat> <all|rows|hresults|others> <calls>
//
// calls the operation of system_category() (or of flat_category()) <calls>
// times over the 65536-value mix of mix.hpp, or over one of its three parts.
// And of one form of the four-step chain of chain/chain.hpp:
//
//   instr_count chain <form> <ok|fail> <calls>
//
// calls chain_<form> (int_if, string_monadic, ...) <calls> times on inputs
// that succeed, or that fail at each step in turn. On the host the callgrind
// toggle is then 'vekra_bench::chain_<form>*'; on Windows every instruction
// outside this program counts, from the call until it returns here, so that
// what the chain calls in the C++ runtime or in vekra_system counts too.
//
// On the host it only makes the calls: run it under `valgrind --tool=callgrind
// --toggle-collect='*::default_error_condition(int) const'` once with <calls>
// and once with 0, and divide the difference by <calls>.
//
// On Windows, where valgrind cannot go, it counts by itself: it sets the
// processor's trap flag before each call and counts, in a vectored exception
// handler, one single-step trap per instruction executed inside the module
// that holds the category, until the call returns to this program. It prints
// the instructions per call. Under Wine that is slow (a trap per instruction),
// but exact, and it counts the same thing as callgrind: the operation and its
// callees, not the call instruction of the caller.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chain/chain.hpp"
#include "mix.hpp"
#include "ref.hpp"

#if defined(_WIN32)
#include <windows.h>

namespace {

std::uintptr_t g_module_begin, g_module_end;
bool g_count_outside;  // count outside the module rather than inside it
volatile long g_steps;
volatile int g_state;  // 0 idle, 1 before the call, 2 inside the module

LONG CALLBACK count_step(EXCEPTION_POINTERS* info) {
  if (info->ExceptionRecord->ExceptionCode != EXCEPTION_SINGLE_STEP || g_state == 0) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
#if defined(_WIN64)
  const std::uintptr_t next = static_cast<std::uintptr_t>(info->ContextRecord->Rip);
#else
  const std::uintptr_t next = static_cast<std::uintptr_t>(info->ContextRecord->Eip);
#endif
  if ((next >= g_module_begin && next < g_module_end) != g_count_outside) {
    g_state = 2;
    g_steps = g_steps + 1;
    info->ContextRecord->EFlags |= 0x100;
  } else if (g_state == 2) {
    g_state = 0;  // back in this program: the call has returned
    info->ContextRecord->EFlags &= ~0x100u;
  } else {
    info->ContextRecord->EFlags |= 0x100;  // still setting up the call
  }
  return EXCEPTION_CONTINUE_EXECUTION;
}

// Traps after the next instruction, and after every one until a handler clears
// the flag again in the saved context.
inline void set_trap_flag() {
#if defined(_WIN64)
  __asm__ __volatile__("pushfq\n\torq $0x100, (%%rsp)\n\tpopfq" ::: "cc", "memory");
#else
  __asm__ __volatile__("pushfl\n\torl $0x100, (%%esp)\n\tpopfl" ::: "cc", "memory");
#endif
}

// The image that holds `address`.
void find_module(const char* address) {
  HMODULE module = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      address, &module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(module) +
                                                             dos->e_lfanew);
  g_module_begin = reinterpret_cast<std::uintptr_t>(module);
  g_module_end = g_module_begin + nt->OptionalHeader.SizeOfImage;
}

}  // namespace
#endif

namespace {

namespace vs = vekra::system;

// One call of a chain, its outcome reduced to a number.
using chain_call = int (*)(int);

template <typename R, R (*Chain)(int)>
int call_chain(int input) {
  return Chain(input).has_value() ? 1 : 0;
}

// The code starts at 0 in the system category, found before the calls are
// counted: on Windows the call of system_category() that error_code() makes
// would leave this program and end the count before the chain runs.
const vs::error_category* g_system;

int call_outparam(int input) {
  vs::error_code ec(0, *g_system);
  return vekra_bench::chain_outparam(input, ec);
}

chain_call find_chain(const std::string& form) {
#define VEKRA_CHAIN(name) \
  if (form == #name)      \
  return call_chain<decltype(vekra_bench::chain_##name(0)), vekra_bench::chain_##name>
  VEKRA_CHAIN(int_if);
  VEKRA_CHAIN(int_monadic);
  VEKRA_CHAIN(string_if);
  VEKRA_CHAIN(string_monadic);
  VEKRA_CHAIN(void_if);
  VEKRA_CHAIN(void_monadic);
#if defined(VEKRA_BENCH_HAS_EXPECTED)
  VEKRA_CHAIN(expected_int_if);
  VEKRA_CHAIN(expected_string_if);
  VEKRA_CHAIN(expected_void_if);
#endif
#if defined(VEKRA_BENCH_HAS_EXPECTED_MONADIC)
  VEKRA_CHAIN(expected_int_monadic);
  VEKRA_CHAIN(expected_string_monadic);
  VEKRA_CHAIN(expected_void_monadic);
#endif
#undef VEKRA_CHAIN
  if (form == "outparam") return call_outparam;
  return nullptr;
}

int count_chain(int argc, char** argv) {
  const chain_call chain = argc == 5 ? find_chain(argv[2]) : nullptr;
  if (chain == nullptr) {
    std::fprintf(stderr, "usage: %s chain <form> <ok|fail> <calls>\n", argv[0]);
    return 2;
  }
  g_system = &vs::system_category();
  const bool failing = std::strcmp(argv[3], "fail") == 0;
  const long calls = std::atol(argv[4]);
  long succeeded = 0;
#if defined(_WIN32)
  find_module(reinterpret_cast<const char*>(&count_chain));
  g_count_outside = true;
  AddVectoredExceptionHandler(1, count_step);
#endif
  for (long i = 0; i < calls; ++i) {
    const int input = vekra_bench::chain_input(static_cast<int>(i % 1000),
                                               failing ? static_cast<int>(i % 4) : -1);
#if defined(_WIN32)
    g_state = 1;
    set_trap_flag();
#endif
    succeeded += chain(input);
  }
#if defined(_WIN32)
  std::printf("%ld calls, %ld succeeded, %.2f instructions per call\n", calls, succeeded,
              calls ? static_cast<double>(g_steps) / static_cast<double>(calls) : 0.0);
#else
  std::printf("%ld calls, %ld succeeded\n", calls, succeeded);
#endif
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "chain") == 0) return count_chain(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <vekra|flat> <all|rows|hresults|others> <calls>\n", argv[0]);
    return 2;
  }
  const vs::error_category& category =
      std::strcmp(argv[1], "flat") == 0 ? vekra_bench::flat_category() : vs::system_category();
  const vs::error_category& system = vs::system_category();
  const std::string part = argv[2];
  std::vector<int> values;
  for (int v : vekra_bench::condition_mix(vekra_bench::unlearnt_mix)) {
    const bool hresult = v < 0 && ((static_cast<unsigned>(v) >> 16) & 0x1FFFu) == 7u;
    const bool row = &system.default_error_condition(v).category() != &system;
    if (part == "all" || (part == "rows" && row && !hresult) || (part == "hresults" && hresult) ||
        (part == "others" && !row && !hresult)) {
      values.push_back(v);
    }
  }
  const long calls = std::atol(argv[3]);
  long mapped = 0;
#if defined(_WIN32)
  find_module(*reinterpret_cast<const char* const*>(&category));
  AddVectoredExceptionHandler(1, count_step);
#endif
  for (long i = 0; i < calls; ++i) {
    const int value = values[static_cast<std::size_t>(i) % values.size()];
#if defined(_WIN32)
    g_state = 1;
    set_trap_flag();
#endif
    const vs::error_condition c = category.default_error_condition(value);
    mapped += &c.category() != &system;
  }
#if defined(_WIN32)
  std::printf("%zu values, %ld calls, %ld mapped, %.2f instructions per call\n", values.size(),
              calls, mapped,
              calls ? static_cast<double>(g_steps) / static_cast<double>(calls) : 0.0);
#else
  std::printf("%zu values, %ld calls, %ld mapped\n", values.size(), calls, mapped);
#endif
  return 0;
}
