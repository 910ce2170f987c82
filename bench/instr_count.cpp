// Counts the instructions of default_error_condition per call:
//
//   instr_count <vekra|flat> <all|rows|hresults|others> <calls>
//
// calls the operation of system_category() (or of flat_category()) <calls>
// times over the 65536-value mix of mix.hpp, or over one of its three parts.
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

#include "mix.hpp"
#include "ref.hpp"

#if defined(_WIN32)
#include <windows.h>

namespace {

std::uintptr_t g_module_begin, g_module_end;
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
  if (next >= g_module_begin && next < g_module_end) {
    g_state = 2;
    ++g_steps;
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

// The image that holds the category's class (its vtable).
void find_module(const void* object) {
  HMODULE module = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      *static_cast<const char* const*>(object), &module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(module) +
                                                             dos->e_lfanew);
  g_module_begin = reinterpret_cast<std::uintptr_t>(module);
  g_module_end = g_module_begin + nt->OptionalHeader.SizeOfImage;
}

}  // namespace
#endif

int main(int argc, char** argv) {
  namespace vs = vekra::system;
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
  find_module(&category);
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
