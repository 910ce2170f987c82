// The libraries, found through pkg-config: a guarded update of a record,
// reported through the error vocabulary and by name.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "vekra/atomic/lockpool.hpp"
#include "vekra/names/names.hpp"
#include "vekra/system/error_code.hpp"

int main() {
  using vekra::atomics::detail::lockpool;
  using vekra::system::error_code;
  using vekra::system::error_condition;

  error_code last;
  {
    const lockpool::scoped_lock guard(&last);
    last.assign(2, vekra::system::system_category());  // ERROR_FILE_NOT_FOUND
    lockpool::thread_fence();
  }
  const bool missing = last == error_condition(ENOENT, vekra::system::generic_category());
  const char* name = vekra::names::name_of(last);
  std::printf("%s:%d (%s) means ENOENT: %s\n", last.category().name(), last.value(),
              name ? name : "no name", missing ? "yes" : "no");
  return missing && name && std::strcmp(name, "ERROR_FILE_NOT_FOUND") == 0 ? 0 : 1;
}
