// Every compare-exchange of an empty type succeeds: it has no value bytes, so
// any two of its values are equal, whatever the stack held before.
#include <cstdio>
#include <cstring>

#include "vekra/atomic/locked_atomic.hpp"

namespace {

struct empty {};
using object_type = vekra::atomics::locked_atomic<empty>;
using exchange_type = bool (object_type::*)(empty&, empty);

__attribute__((noinline)) void dirty_stack(unsigned char garbage) {
  unsigned char area[2048];
  std::memset(area, garbage, sizeof area);
  __asm__ __volatile__("" : : "r"(area) : "memory");
}

// In a frame of its own, so the compiler sees nothing of `expected`.
__attribute__((noinline)) bool exchange_once(object_type& object, exchange_type exchange) {
  empty expected;
  return (object.*exchange)(expected, empty{});
}

}  // namespace

int main() {
  object_type object;
  const exchange_type both[] = {&object_type::compare_exchange_strong,
                                &object_type::compare_exchange_weak};
  int failed = 0, attempts = 0;
  for (exchange_type exchange : both) {
    for (unsigned garbage = 0; garbage < 256; garbage += 17) {
      dirty_stack(static_cast<unsigned char>(garbage));
      failed += exchange_once(object, exchange) ? 0 : 1;
      ++attempts;
    }
  }
  std::printf("empty-type compare-exchange: %d of %d attempts failed\n", failed, attempts);
  return failed == 0 ? 0 : 1;
}
