// The categories stay usable after the library's teardown list has run, for
// as long as the library is mapped. A probe module loaded before the library
// is finalised after it at process exit and calls back into this program,
// which then uses the categories.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vekra/system/error_code.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using vekra::system::error_category;

const error_category* generic = nullptr;
const error_category* system_cat = nullptr;

void use_categories_after_teardown() {
  const bool intact =
      std::strcmp(generic->name(), "generic") == 0 &&
      std::strcmp(system_cat->name(), "system") == 0 &&
      system_cat->default_error_condition(5) == vekra::system::error_condition(EACCES, *generic) &&
      !system_cat->message(5).empty() && !generic->message(EACCES).empty();
  std::printf("categories after teardown: %s\n", intact ? "intact" : "BROKEN");
  std::fflush(stdout);
  if (!intact) {
#if defined(_WIN32)
    TerminateProcess(GetCurrentProcess(), 1);
#else
    std::_Exit(1);
#endif
  }
}

#if defined(_WIN32)
void* open_module(const char* name) { return reinterpret_cast<void*>(LoadLibraryA(name)); }
void* find(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
#else
void* open_module(const char* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
void* find(void* module, const char* name) { return dlsym(module, name); }
#endif

}  // namespace

int main() {
  void* probe = open_module(VEKRA_TEARDOWN_PROBE);
  void* library = open_module(VEKRA_SYSTEM_LIBRARY);
  if (probe == nullptr || library == nullptr) {
    std::puts("cannot load the probe or the library");
    return 1;
  }
  using accessor = const error_category& (*)();
  using arm = void (*)(void (*)());
  generic = &reinterpret_cast<accessor>(find(library, "_ZN5vekra6system16generic_categoryEv"))();
  system_cat = &reinterpret_cast<accessor>(find(library, "_ZN5vekra6system15system_categoryEv"))();
  generic->message(EACCES);  // creates the fallback text and registers its teardown
  reinterpret_cast<arm>(find(probe, "arm_teardown_probe"))(&use_categories_after_teardown);
  return 0;
}
