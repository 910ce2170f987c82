// Built with hidden visibility, as a careful library would be: the pool must
// still be the program's.
#include "pool_peer.hpp"

#include "vekra/atomic/lockpool.hpp"

namespace {

vekra::atomics::detail::lockpool::scoped_lock* held = nullptr;

}  // namespace

void pool_peer_hold(const volatile void* address) {
  held = new vekra::atomics::detail::lockpool::scoped_lock(address);
}

void pool_peer_release() {
  delete held;
  held = nullptr;
}
