// vekra_names's name_of beside the least a program could do instead: a bare
// switch over the 75 Windows codes the system category maps, returning their
// names. Both read the same codes in turn, in a cycle the branch predictor
// learns; the switch knows nothing else, name_of knows every name.
//
// Part of bench_system; every run reports "allocs_per_call" on the host.
#include <cstddef>
#include <string>
#include <vector>

#include "harness.hpp"
#include "vekra/names/names.hpp"
#include "vekra/system/error_code.hpp"

namespace {

namespace vs = vekra::system;

// Returns a string literal, so the caller frees nothing and no call allocates. Null means either a
// code of another category or a value without a case. noinline keeps the lookup a real call, so
// the compiler cannot merge its body into the timed loop.
__attribute__((noinline)) const char* switch_name_of(const vs::error_code& code) noexcept {
  // The number alone does not identify an error: 2 is ERROR_FILE_NOT_FOUND only in the system
  // category, so the category is tested before the value.
  if (code.category() != vs::system_category()) return nullptr;
  switch (code.value()) {
    // Success has a name as well, so 0 is one of the 75 codes and a null return never stands for
    // "no error".
    case 0: return "ERROR_SUCCESS";
    case 1: return "ERROR_INVALID_FUNCTION";
    case 2: return "ERROR_FILE_NOT_FOUND";
    case 3: return "ERROR_PATH_NOT_FOUND";
    case 4: return "ERROR_TOO_MANY_OPEN_FILES";
    case 5: return "ERROR_ACCESS_DENIED";
    case 6: return "ERROR_INVALID_HANDLE";
    case 8: return "ERROR_NOT_ENOUGH_MEMORY";
    case 12: return "ERROR_INVALID_ACCESS";
    case 14: return "ERROR_OUTOFMEMORY";
    case 15: return "ERROR_INVALID_DRIVE";
    case 16: return "ERROR_CURRENT_DIRECTORY";
    case 17: return "ERROR_NOT_SAME_DEVICE";
    case 19: return "ERROR_WRITE_PROTECT";
    case 20: return "ERROR_BAD_UNIT";
    case 21: return "ERROR_NOT_READY";
    case 25: return "ERROR_SEEK";
    case 29: return "ERROR_WRITE_FAULT";
    case 30: return "ERROR_READ_FAULT";
    case 32: return "ERROR_SHARING_VIOLATION";
    case 33: return "ERROR_LOCK_VIOLATION";
    case 39: return "ERROR_HANDLE_DISK_FULL";
    case 55: return "ERROR_DEV_NOT_EXIST";
    case 80: return "ERROR_FILE_EXISTS";
    case 82: return "ERROR_CANNOT_MAKE";
    case 110: return "ERROR_OPEN_FAILED";
    case 111: return "ERROR_BUFFER_OVERFLOW";
    case 112: return "ERROR_DISK_FULL";
    case 123: return "ERROR_INVALID_NAME";
    case 131: return "ERROR_NEGATIVE_SEEK";
    case 142: return "ERROR_BUSY_DRIVE";
    case 145: return "ERROR_DIR_NOT_EMPTY";
    case 170: return "ERROR_BUSY";
    case 183: return "ERROR_ALREADY_EXISTS";
    case 212: return "ERROR_LOCKED";
    case 267: return "ERROR_DIRECTORY";
    case 995: return "ERROR_OPERATION_ABORTED";
    case 998: return "ERROR_NOACCESS";
    case 1011: return "ERROR_CANTOPEN";
    case 1012: return "ERROR_CANTREAD";
    case 1013: return "ERROR_CANTWRITE";
    case 1237: return "ERROR_RETRY";
    case 2401: return "ERROR_OPEN_FILES";
    case 2404: return "ERROR_DEVICE_IN_USE";
    case 10004: return "WSAEINTR";
    case 10009: return "WSAEBADF";
    case 10013: return "WSAEACCES";
    case 10014: return "WSAEFAULT";
    case 10022: return "WSAEINVAL";
    case 10024: return "WSAEMFILE";
    case 10035: return "WSAEWOULDBLOCK";
    case 10036: return "WSAEINPROGRESS";
    case 10037: return "WSAEALREADY";
    case 10038: return "WSAENOTSOCK";
    case 10039: return "WSAEDESTADDRREQ";
    case 10040: return "WSAEMSGSIZE";
    case 10041: return "WSAEPROTOTYPE";
    case 10042: return "WSAENOPROTOOPT";
    case 10043: return "WSAEPROTONOSUPPORT";
    case 10045: return "WSAEOPNOTSUPP";
    case 10047: return "WSAEAFNOSUPPORT";
    case 10048: return "WSAEADDRINUSE";
    case 10049: return "WSAEADDRNOTAVAIL";
    case 10050: return "WSAENETDOWN";
    case 10051: return "WSAENETUNREACH";
    case 10052: return "WSAENETRESET";
    case 10053: return "WSAECONNABORTED";
    case 10054: return "WSAECONNRESET";
    case 10055: return "WSAENOBUFS";
    case 10056: return "WSAEISCONN";
    case 10057: return "WSAENOTCONN";
    case 10060: return "WSAETIMEDOUT";
    case 10061: return "WSAECONNREFUSED";
    case 10063: return "WSAENAMETOOLONG";
    case 10065: return "WSAEHOSTUNREACH";
    // Gaps between the cases, such as 7 and 9, end here; mapped_codes() relies on the null to
    // leave them out.
    default: return nullptr;
  }
}

// The 75 mapped codes, read off the switch itself.
const std::vector<vs::error_code>& mapped_codes() {
  // Built on the first call and kept until the program exits, so the returned reference stays
  // valid and later calls do no scanning.
  static const std::vector<vs::error_code> codes = [] {
    std::vector<vs::error_code> found;
    // Probes 0 to 65535 in ascending order, well past the highest case, 10065; a case added above
    // that range would be missed.
    for (int v = 0; v < 0x10000; ++v) {
      if (switch_name_of(vs::error_code(v, vs::system_category())) != nullptr) {
        found.emplace_back(v, vs::system_category());
      }
    }
    return found;
  }();
  return codes;
}

// Checks the two lookups against each other, then times the one passed in. Both benchmarks go
// through the same checks and loop, so they differ only in name_of.
template <typename NameOf>
void name_over_mapped(benchmark::State& state, NameOf name_of) {
  const std::vector<vs::error_code>& codes = mapped_codes();
  // Adding or dropping a case without adjusting this number stops both benchmarks. It also ensures
  // that codes[0] exists for the loop below.
  if (codes.size() != 75) {
    state.SkipWithError("the switch does not hold the 75 mapped codes");
    return;
  }
  for (const vs::error_code& code : codes) {
    const char* theirs = switch_name_of(code);
    const char* ours = vekra::names::name_of(code);
    // Null is tested first because a std::string must not be built from it. theirs cannot be null,
    // as each code was collected for having a name in the switch.
    if (ours == nullptr || std::string(ours) != theirs) {
      state.SkipWithError("name_of and the switch disagree");
      return;
    }
  }
  // Declared after the checks, so that the vector filled by mapped_codes() and the temporary
  // strings of the comparison fall outside its lifetime.
  vekra_bench::count_allocations counting(state);
  std::size_t i = 0;
  for (auto _ : state) {
    const char* name = name_of(codes[i]);
    // Forces the returned pointer to be produced; the characters it points to are not read.
    benchmark::DoNotOptimize(name);
    // Wraps by comparison, 74 going back to 0, which spares the timed loop the division that a
    // remainder by 75 could cost.
    i = i + 1 == codes.size() ? 0 : i + 1;
  }
}

void name_of_vekra(benchmark::State& state) {
  name_over_mapped(state, [](const vs::error_code& code) { return vekra::names::name_of(code); });
}
BENCHMARK(name_of_vekra);

void name_of_switch(benchmark::State& state) { name_over_mapped(state, switch_name_of); }
BENCHMARK(name_of_switch);

}  // namespace
