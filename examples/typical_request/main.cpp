// A Windows call fails with "access denied"; the program turns the code into
// text and compares it with the portable condition EACCES.
#include <cerrno>
#include <cstdio>
#include <string>

#include "vekra/system/error_code.hpp"

int main() {
  using vekra::system::error_code;
  using vekra::system::error_condition;

  const int last_error = 5;  // ERROR_ACCESS_DENIED, as GetLastError() reports it
  const error_code code(last_error, vekra::system::system_category());
  const error_condition condition = code.default_error_condition();
  const error_condition denied(EACCES, vekra::system::generic_category());

  std::printf("code:      %s:%d \"%s\"\n", code.category().name(), code.value(),
              code.message().c_str());
  std::printf("condition: %s:%d \"%s\"\n", condition.category().name(), condition.value(),
              condition.message().c_str());
  std::printf("code == EACCES: %s\n", code == denied ? "yes" : "no");

  const bool ok = condition == denied && code == denied && !code.message().empty() &&
                  &vekra::system::throws.category() == &vekra::system::system_category();
  return ok ? 0 : 1;
}
