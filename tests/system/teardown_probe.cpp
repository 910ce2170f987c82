// A module with no link to vekra_system. Loaded before the library, it is
// finalised after it at process exit, and then runs the check it was armed
// with: by that time the library's teardown list has run.
#if defined(_WIN32)
#include <windows.h>
#define PROBE_API extern "C" __declspec(dllexport)
#else
#define PROBE_API extern "C" __attribute__((visibility("default")))
#endif

namespace {
void (*armed_check)() = nullptr;
}

PROBE_API void arm_teardown_probe(void (*check)()) { armed_check = check; }

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH && armed_check != nullptr) armed_check();
  return TRUE;
}
#else
__attribute__((destructor)) static void run_armed_check() {
  if (armed_check != nullptr) armed_check();
}
#endif
