// Several threads keep one tally under the lock pool's guard, and each ends
// with a failure reported by exception: a vekra::system::system_error thrown
// by the header-only helper, whose text comes from vekra_system. The main
// thread also catches a std::out_of_range thrown inside the C++ runtime's DLL.
// All of it holds only when the program and the DLLs share one C++ runtime
// and one unwinder, whichever compiler built the program.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "vekra/atomic/lockpool.hpp"
#include "vekra/system/system_error.hpp"

namespace {

using vekra::atomics::detail::lockpool;
using vekra::system::error_code;

// Guarded as a whole, always by its own address.
struct tally {
  long long additions;
  int failures_caught;
};

// Fails the way a Windows call denied access would.
void open_resource(error_code& ec = vekra::system::throws) {
  const error_code denied(5, vekra::system::system_category());  // ERROR_ACCESS_DENIED
  vekra::system::assign_or_throw(ec, denied, "open_resource");
}

bool is_access_denied(const vekra::system::system_error& failure) {
  const char prefix[] = "open_resource: ";
  return failure.code() ==
             vekra::system::error_condition(EACCES, vekra::system::generic_category()) &&
         std::strncmp(failure.what(), prefix, sizeof prefix - 1) == 0 &&
         std::strlen(failure.what()) > sizeof prefix - 1;
}

}  // namespace

int main() {
  constexpr int thread_count = 4;
  constexpr int additions = 50000;
  tally shared = {0, 0};

  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < additions; ++i) {
        const lockpool::scoped_lock guard(&shared);
        ++shared.additions;
      }
      try {
        open_resource();
      } catch (const vekra::system::system_error& failure) {
        if (is_access_denied(failure)) {
          const lockpool::scoped_lock guard(&shared);
          ++shared.failures_caught;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  bool runtime_exception_caught = false;
  try {
    const std::string empty;
    static_cast<void>(empty.at(1));
  } catch (const std::out_of_range&) {
    runtime_exception_caught = true;
  }

  const long long expected = static_cast<long long>(thread_count) * additions;
  std::printf("additions: %lld (expected %lld)\n", shared.additions, expected);
  std::printf("access-denied failures caught: %d of %d\n", shared.failures_caught, thread_count);
  std::printf("std::out_of_range from the C++ runtime caught: %s\n",
              runtime_exception_caught ? "yes" : "no");
  return shared.additions == expected && shared.failures_caught == thread_count &&
                 runtime_exception_caught
             ? 0
             : 1;
}
