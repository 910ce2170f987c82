// Prints what works when the program is linked this way: its own exception,
// a call into vekra, and an exception thrown in another DLL.
#include <cstdio>
#include <stdexcept>

#include "vekra/system/system_error.hpp"

extern "C" __declspec(dllimport) void probe_throw();

int main() {
  try {
    throw std::runtime_error("own");
  } catch (const std::runtime_error&) {
    std::puts("own exception: caught");
  }
  vekra::system::error_code access_denied(5, vekra::system::system_category());
  std::printf("vekra: %s\n", access_denied.message().empty() ? "no message" : "message");
  try {
    probe_throw();
  } catch (const vekra::system::system_error& e) {
    std::printf("DLL's exception: caught %d\n", e.code().value());
  } catch (...) {
    std::puts("DLL's exception: caught as something else");
  }
  return 0;
}
