// *r of a result<void> asserts that there is success, as *r of a result<T>
// asserts that there is a value: built without NDEBUG, unlike the other
// tests. `result_void_assert success` dereferences a success and exits with
// 0; `result_void_assert error` dereferences an error, which must stop at the
// assertion before the program says it went on.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vekra/system/errc.hpp"
#include "vekra/system/result.hpp"

#ifdef NDEBUG
#error "result_void_assert checks an assertion: build it without NDEBUG"
#endif

// A failed assertion aborts; the program then ends with a status instead, so
// that ctest judges it by its message rather than as a crash.
extern "C" void stopped(int) { std::_Exit(3); }

int main(int argc, char** argv) {
  using vekra::system::result;
  std::signal(SIGABRT, stopped);
  const bool error = argc > 1 && std::strcmp(argv[1], "error") == 0;
  result<void> outcome;
  if (error) outcome = vekra::system::errc::io_error;
  *outcome;
  std::printf("*r went on past %s\n", error ? "an error" : "a success");
  return error ? 1 : 0;
}
