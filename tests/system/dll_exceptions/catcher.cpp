// The program side: loads each DLL named on the command line (module.cpp,
// built by either compiler), catches the system_error it throws, and has it
// catch one this program throws. Exit status 0 when every crossing arrived
// intact: the same code, the same category object, the same text.
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "vekra/system/errc.hpp"
#include "vekra/system/system_error.hpp"

namespace {

using vekra::system::error_code;
using vekra::system::system_category;
using vekra::system::system_error;

const char* const program_compiler =
#if defined(__clang__)
    "clang";
#else
    "gcc";
#endif

void throw_here(int value) { throw system_error(value, system_category(), "program"); }

// The DLL's exception, caught here as system_error and as its standard base.
std::string out_of_the_dll(void (*module_throw)(int)) {
  const error_code denied(5, system_category());
  try {
    module_throw(5);
    return "nothing thrown";
  } catch (const system_error& e) {
    if (e.code() != denied) return "another code";
    if (e.code() != vekra::system::errc::permission_denied) return "another condition";
    if (e.what() != "module: " + denied.message()) return std::string("another text: ") + e.what();
  } catch (...) {
    return "caught as something else";
  }
  try {
    module_throw(5);
  } catch (const std::runtime_error& e) {
    if (e.what() != "module: " + denied.message()) return "another text as runtime_error";
    return "caught";
  } catch (...) {
  }
  return "not caught as std::runtime_error";
}

std::string into_the_dll(int (*module_catch)(void (*)(int), int)) {
  const int sharing_violation = 32;
  const int got = module_catch(&throw_here, sharing_violation);
  if (got == sharing_violation) return "caught";
  return "the DLL saw " + std::to_string(got);
}

template <typename Function>
Function find(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: catcher DLL...\n");
    return 2;
  }
  int failures = 0;
  for (int i = 1; i < argc; ++i) {
    const HMODULE module = LoadLibraryExA(argv[i], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const auto compiler = find<const char* (*)()>(module, "module_compiler");
    const auto module_throw = find<void (*)(int)>(module, "module_throw");
    const auto module_catch = find<int (*)(void (*)(int), int)>(module, "module_catch");
    if (module == nullptr || compiler == nullptr || module_throw == nullptr ||
        module_catch == nullptr) {
      std::printf("%s: cannot load it (error %lu)\n", argv[i], GetLastError());
      ++failures;
      continue;
    }
    const std::string out = out_of_the_dll(module_throw);
    const std::string in = into_the_dll(module_catch);
    std::printf("%s program, %s DLL: out of the DLL %s; into the DLL %s\n", program_compiler,
                compiler(), out.c_str(), in.c_str());
    failures += (out == "caught" ? 0 : 1) + (in == "caught" ? 0 : 1);
  }
  return failures == 0 ? 0 : 1;
}
