// vekra_system's hot paths beside what a program would use instead:
//
//   * default_error_condition on the mixes of mix.hpp (one the branch predictor
//     cannot learn, one it can), through system_category() and through
//     flat_category(), the same mapping as one flat array behind the same
//     virtual call;
//   * code == condition (a mapped code and an unmapped one) and code == code,
//     against std::error_code and std::error_condition;
//   * system_category().message(v), and on Windows the bare FormatMessageA and
//     LocalFree that it wraps;
//   * on Windows, message_utf8(v, system_category()) against the same text
//     written by hand (FormatMessageW allocating, trimmed, WideCharToMultiByte
//     into a std::string, LocalFree when there is a buffer) and against the
//     least a caller can do (both calls into buffers on the stack), and
//     paired with the hand-written form (paired_*, see run_paired);
//   * the accessors and generic_category().message(v), for the allocation
//     counts.
//
// Every single-threaded run reports "allocs_per_call" on the host.
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "harness.hpp"
#include "mix.hpp"
#include "ref.hpp"
#include "vekra/system/error_code.hpp"
#include "vekra/system/unicode.hpp"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

namespace vs = vekra::system;

// A value that no message table knows, so that message() takes its
// "Unknown error" path. Checked under Wine before it is timed.
constexpr int no_text = 0x2A2A2A2A;

// range(0) is the size of the mix: vekra_bench::unlearnt_mix or learnt_mix.
const std::vector<int>& mix(std::size_t size) {
  static std::map<std::size_t, std::vector<int>> mixes;
  std::vector<int>& values = mixes[size];
  if (values.empty()) values = vekra_bench::condition_mix(size);
  return values;
}

void default_condition_over_mix(benchmark::State& state, const vs::error_category& category) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  const std::vector<int>& values = mix(size);
  const vs::error_category& system = vs::system_category();
  for (int v : values) {
    if (category.default_error_condition(v) != system.default_error_condition(v)) {
      state.SkipWithError("the flat array disagrees with the library");
      return;
    }
  }
  const int* const data = values.data();
  const std::size_t mask = size - 1;
  std::size_t i = 0;
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) {
    vs::error_condition c = category.default_error_condition(data[i++ & mask]);
    benchmark::DoNotOptimize(c);
  }
}

void default_condition_vekra(benchmark::State& state) {
  default_condition_over_mix(state, vs::system_category());
}
BENCHMARK(default_condition_vekra)->Arg(vekra_bench::unlearnt_mix)->Arg(vekra_bench::learnt_mix);

void default_condition_flat_array(benchmark::State& state) {
  default_condition_over_mix(state, vekra_bench::flat_category());
}
BENCHMARK(default_condition_flat_array)
    ->Arg(vekra_bench::unlearnt_mix)
    ->Arg(vekra_bench::learnt_mix);

template <typename A, typename B>
void compare(benchmark::State& state, A a, B b, bool expected) {
  if ((a == b) != expected) {
    state.SkipWithError("the comparison gave the wrong answer");
    return;
  }
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    bool equal = a == b;
    benchmark::DoNotOptimize(equal);
  }
}

// A mapped code: ERROR_ACCESS_DENIED against EACCES.
void code_eq_condition_mapped_vekra(benchmark::State& state) {
  compare(state, vs::error_code(5, vs::system_category()),
          vs::error_condition(EACCES, vs::generic_category()), true);
}
BENCHMARK(code_eq_condition_mapped_vekra);

// The standard library's system category maps its own numbering: the first of
// these values that it maps onto EACCES is the same question.
int std_mapped_value() {
  for (int v : {5, EACCES}) {
    if (std::error_code(v, std::system_category()) == std::errc::permission_denied) return v;
  }
  return EACCES;
}

void code_eq_condition_mapped_std(benchmark::State& state) {
  compare(state, std::error_code(std_mapped_value(), std::system_category()),
          std::error_condition(EACCES, std::generic_category()), true);
}
BENCHMARK(code_eq_condition_mapped_std);

// A code without a row: both hooks are asked and both say no.
void code_eq_condition_unmapped_vekra(benchmark::State& state) {
  compare(state, vs::error_code(7, vs::system_category()),
          vs::error_condition(EACCES, vs::generic_category()), false);
}
BENCHMARK(code_eq_condition_unmapped_vekra);

int std_unmapped_value() {
  for (int v : {7, 100000}) {
    if (std::system_category().default_error_condition(v).category() == std::system_category()) {
      return v;
    }
  }
  return 100000;
}

void code_eq_condition_unmapped_std(benchmark::State& state) {
  compare(state, std::error_code(std_unmapped_value(), std::system_category()),
          std::error_condition(EACCES, std::generic_category()), false);
}
BENCHMARK(code_eq_condition_unmapped_std);

void code_eq_code_vekra(benchmark::State& state) {
  compare(state, vs::error_code(5, vs::system_category()), vs::error_code(5, vs::system_category()),
          true);
}
BENCHMARK(code_eq_code_vekra);

void code_eq_code_std(benchmark::State& state) {
  compare(state, std::error_code(5, std::system_category()),
          std::error_code(5, std::system_category()), true);
}
BENCHMARK(code_eq_code_std);

void accessors_vekra(benchmark::State& state) {
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) {
    const vs::error_category* g = &vs::generic_category();
    const vs::error_category* s = &vs::system_category();
    benchmark::DoNotOptimize(g);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(accessors_vekra);

// message(v): range(0) is 5 (a text) or no_text.
void message_vekra(benchmark::State& state) {
  const vs::error_category& system = vs::system_category();
  const int value = static_cast<int>(state.range(0));
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) {
    std::string text = system.message(value);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(message_vekra)->Arg(5)->Arg(no_text);

void generic_message_vekra(benchmark::State& state) {
  const vs::error_category& generic = vs::generic_category();
  (void)generic.message(ENOENT);  // the first call also creates the fallback text
  vekra_bench::count_allocations counting(state);
  for (auto _ : state) {
    std::string text = generic.message(ENOENT);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(generic_message_vekra);

#if defined(_WIN32)
// What message() wraps, and nothing else: the call with the same arguments and
// the release of its buffer.
void message_format_message(benchmark::State& state) {
  const DWORD value = static_cast<DWORD>(state.range(0));
  {
    char* buffer = nullptr;
    const DWORD stored = FormatMessageA(0x1300, nullptr, value, 0x0400,
                                        reinterpret_cast<char*>(&buffer), 0, nullptr);
    LocalFree(buffer);
    if ((stored != 0) != (value != static_cast<DWORD>(no_text))) {
      state.SkipWithError("FormatMessageA does not behave as this run assumes");
      return;
    }
  }
  for (auto _ : state) {
    char* buffer = nullptr;
    DWORD stored = FormatMessageA(0x1300, nullptr, value, 0x0400, reinterpret_cast<char*>(&buffer),
                                  0, nullptr);
    benchmark::DoNotOptimize(stored);
    benchmark::DoNotOptimize(buffer);
    LocalFree(buffer);
  }
}
BENCHMARK(message_format_message)->Arg(5)->Arg(no_text);

// The least a caller who wants the text as a string does by hand: the same
// call, a copy of the whole text into a std::string, and the release.
void message_format_message_string(benchmark::State& state) {
  const DWORD value = static_cast<DWORD>(state.range(0));
  for (auto _ : state) {
    char* buffer = nullptr;
    const DWORD stored = FormatMessageA(0x1300, nullptr, value, 0x0400,
                                        reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = stored != 0 ? std::string(buffer) : std::string("Unknown error");
    LocalFree(buffer);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(message_format_message_string)->Arg(5)->Arg(no_text);

void message_utf8_vekra(benchmark::State& state) {
  const vs::error_category& system = vs::system_category();
  const int value = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::string text = vs::message_utf8(value, system);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(message_utf8_vekra)->Arg(5)->Arg(no_text);

// The length of a text without its trailing line breaks and one full stop.
int trimmed(const wchar_t* text, int length) {
  while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r')) --length;
  if (length > 0 && text[length - 1] == L'.') --length;
  return length;
}

// What a careful caller writes for the same string: the system's buffer,
// converted into the string, released only when there is one.
std::string utf8_by_hand(DWORD value) {
  wchar_t* buffer = nullptr;
  const DWORD stored = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM,
      nullptr, value, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (stored == 0) return std::string("Unknown error");
  const int length = trimmed(buffer, static_cast<int>(stored));
  const int size = WideCharToMultiByte(CP_UTF8, 0, buffer, length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, buffer, length, &text[0], size, nullptr, nullptr);
  LocalFree(buffer);
  return text;
}

void message_utf8_by_hand(benchmark::State& state) {
  const DWORD value = static_cast<DWORD>(state.range(0));
  if (utf8_by_hand(value) != vs::message_utf8(static_cast<int>(value), vs::system_category())) {
    state.SkipWithError("the hand-written text differs from message_utf8's");
    return;
  }
  for (auto _ : state) {
    std::string text = utf8_by_hand(value);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(message_utf8_by_hand)->Arg(5)->Arg(no_text);

// The two in alternation (see run_paired), which the summary judges: Wine's
// FormatMessageW moves by more from one repetition to the next than the two
// differ. Blocks of 16 calls, each a few microseconds.
void paired_message_utf8_vekra_vs_message_utf8_by_hand(benchmark::State& state) {
  const vs::error_category& system = vs::system_category();
  const int value = static_cast<int>(state.range(0));
  vekra_bench::run_paired(
      state, [&](std::size_t) { return vs::message_utf8(value, system).size(); },
      [&](std::size_t) { return utf8_by_hand(static_cast<DWORD>(value)).size(); }, 16);
}
BENCHMARK(paired_message_utf8_vekra_vs_message_utf8_by_hand)->Arg(5)->Arg(no_text);

// Both calls into buffers on the stack: no allocation at all, and a text cut
// at the buffers' sizes.
void message_utf8_stack_buffer(benchmark::State& state) {
  const DWORD value = static_cast<DWORD>(state.range(0));
  for (auto _ : state) {
    wchar_t wide[512];
    char utf8[1536];
    const DWORD stored =
        FormatMessageW(FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, value,
                       0, wide, sizeof wide / sizeof wide[0], nullptr);
    int size = 0;
    if (stored != 0) {
      size = WideCharToMultiByte(CP_UTF8, 0, wide, trimmed(wide, static_cast<int>(stored)), utf8,
                                 sizeof utf8, nullptr, nullptr);
    } else {
      std::memcpy(utf8, "Unknown error", size = 13);
    }
    benchmark::DoNotOptimize(size);
    benchmark::DoNotOptimize(utf8);
  }
}
BENCHMARK(message_utf8_stack_buffer)->Arg(5)->Arg(no_text);
#endif

}  // namespace

BENCHMARK_MAIN();
