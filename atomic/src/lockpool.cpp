// The pool of 41 spinlocks, the guard that holds one of them, and the fences.
//
// The flags are touched only through the compiler's atomic builtins, so that a
// thread sanitizer sees the acquire and the release. The instruction shapes
// (byte xchg, pause before every read in the wait, one plain store to release,
// lock or for the fence) are checked in the built library.
#include "vekra/atomic/lockpool.hpp"

#include <cstddef>
#include <cstdint>

#if !defined(__i386__) && !defined(__x86_64__)
#error "vekra_atomic supports x86 and x86-64 only"
#endif

namespace vekra {
namespace atomics {
namespace detail {
namespace {

// One slot per 64-byte block, the x86 cache line, so that traffic on one lock
// never touches another's line.
struct alignas(64) lock_slot {
  unsigned char flag;  // 0 free, 1 held
  unsigned char fill[63];
};

static_assert(sizeof(lock_slot) == 64, "a slot fills one 64-byte block");

// A prime, so that addresses of any power-of-two stride spread over all slots.
constexpr std::size_t slot_count = 41;

// Zero-filled static storage: every slot starts free and nothing runs at load
// or unload.
lock_slot g_lock_pool[slot_count];

}  // namespace

lockpool::scoped_lock::scoped_lock(const volatile void* address) noexcept {
  unsigned char* const flag =
      &g_lock_pool[reinterpret_cast<std::uintptr_t>(address) % slot_count].flag;
  slot = flag;
  // The guard names its slot before the first attempt, not after the wait.
  __atomic_signal_fence(__ATOMIC_SEQ_CST);
  while (__atomic_exchange_n(flag, static_cast<unsigned char>(1), __ATOMIC_ACQUIRE) != 0) {
    // Only read while the lock is held elsewhere, so the holder's line is not
    // written to; retry the exchange once a read has seen it free.
    do {
      __builtin_ia32_pause();
    } while (__atomic_load_n(flag, __ATOMIC_RELAXED) != 0);
  }
}

lockpool::scoped_lock::~scoped_lock() {
  // A plain byte store already releases on x86; no fence after it.
  __atomic_store_n(slot, static_cast<unsigned char>(0), __ATOMIC_RELEASE);
}

void lockpool::thread_fence() noexcept {
  // A locked no-op on the stack top rather than the compiler's fence, which
  // some -march/-mtune choices turn into mfence.
#if defined(__x86_64__)
  __asm__ __volatile__("lock orq $0, (%%rsp)" ::: "memory", "cc");
#else
  __asm__ __volatile__("lock orl $0, (%%esp)" ::: "memory", "cc");
#endif
}

void lockpool::signal_fence() noexcept { __atomic_signal_fence(__ATOMIC_SEQ_CST); }

}  // namespace detail
}  // namespace atomics
}  // namespace vekra
