// Deliberately wrong: each thread increments the shared counter under a guard
// on a different slot, so nothing orders the increments. ThreadSanitizer must
// report the race; if it does not, it is not watching the counter, and a clean
// run of the real tests would prove nothing.
#include <cstdint>
#include <cstdio>
#include <thread>

#include "vekra/atomic/lockpool.hpp"

int main() {
  using vekra::atomics::detail::lockpool;
  static std::uint64_t counter = 0;
  const auto count = [](std::uintptr_t offset) {
    for (int i = 0; i < 10000; ++i) {
      lockpool::scoped_lock guard(reinterpret_cast<const char*>(&counter) + offset);
      ++counter;
    }
  };
  std::thread a(count, 0);
  std::thread b(count, 1);
  a.join();
  b.join();
  std::printf("counter %llu\n", static_cast<unsigned long long>(counter));
  return 0;
}
