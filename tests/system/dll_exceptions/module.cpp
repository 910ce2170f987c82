// The DLL side of a system_error crossing a module boundary: it throws one
// out to its caller, and catches one that its caller's callback throws. Built
// by GCC and by clang; catcher.cpp loads each copy.
#include "vekra/system/system_error.hpp"

#define MODULE_API extern "C" __declspec(dllexport)

MODULE_API const char* module_compiler() {
#if defined(__clang__)
  return "clang";
#else
  return "gcc";
#endif
}

MODULE_API void module_throw(int value) {
  throw vekra::system::system_error(value, vekra::system::system_category(), "module");
}

// Runs `call(value)`; the value of the system-category system_error that
// reached this catch, -1 when nothing was thrown, -2 for a system_error of
// another category, -3 for anything else.
MODULE_API int module_catch(void (*call)(int), int value) {
  try {
    call(value);
  } catch (const vekra::system::system_error& e) {
    return e.code().category() == vekra::system::system_category() ? e.code().value() : -2;
  } catch (...) {
    return -3;
  }
  return -1;
}
