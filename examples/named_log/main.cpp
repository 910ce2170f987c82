// A log line that reads the same on every machine: the code by name, not by
// the system's text in the user's language.
#include <cerrno>
#include <iostream>
#include <sstream>
#include <string>

#include "vekra/names/names.hpp"

int main() {
  using vekra::system::error_code;
  const error_code denied(5, vekra::system::system_category());
  const error_code missing(ENOENT, vekra::system::generic_category());

  std::ostringstream line;
  line << "open failed: " << vekra::names::named(denied) << "; " << vekra::names::named(missing);
  std::cout << line.str() << '\n';
  const bool ok = line.str() == "open failed: ERROR_ACCESS_DENIED (system 5); ENOENT (generic " +
                                    std::to_string(ENOENT) + ")" &&
                  vekra::names::values_of("E_ACCESSDENIED").size() == 1;
  return ok ? 0 : 1;
}
