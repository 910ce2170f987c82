// The pool of 41 spinlocks, the guard that holds one of them, and the fences.
//
// The flags are touched only through the compiler's atomic builtins, so that a
// thread sanitizer sees the acquire and the release. What each processor adds
// (its spin-wait hint and its full fence) is the short section below. The
// instruction shapes are checked in the built library:
//
//   x86:     byte xchg; pause before every read in the wait; one plain byte
//            store to release; lock or of 0 into the stack top for the fence.
//   AArch64: byte exchange with acquire ordering (ldaxrb/stxrb, or swpab where
//            the build targets LSE); yield before every read in the wait; one
//            stlrb to release; dmb ish for the fence.
#include "vekra/atomic/lockpool.hpp"

#include <cstddef>
#include <cstdint>

namespace vekra {
namespace atomics {
namespace detail {
namespace {

// -----------------------------------------------------------------------------
// What each processor contributes. Both helpers are forced inline: no path of
// the pool calls anything.
// -----------------------------------------------------------------------------

#if defined(__i386__) || defined(__x86_64__)

__attribute__((always_inline)) inline void spin_wait_hint() noexcept { __builtin_ia32_pause(); }

// A locked no-op on the stack top rather than the compiler's fence, which some
// -march/-mtune choices turn into mfence.
__attribute__((always_inline)) inline void full_fence() noexcept {
#if defined(__x86_64__)
  __asm__ __volatile__("lock orq $0, (%%rsp)" ::: "memory", "cc");
#else
  __asm__ __volatile__("lock orl $0, (%%esp)" ::: "memory", "cc");
#endif
}

#elif defined(__aarch64__)

// The exchange and the release store come from the builtins: the ARMv8.0
// baseline gets ldaxrb/stxrb, which every 64-bit ARM core runs, and a build
// for LSE cores gets swpab. The library is built with -mno-outline-atomics,
// since the default would call a helper (__aarch64_swp1_acq) that picks one
// of the two at run time.
// yield is the architecture's hint for a spin-wait loop. isb, which some
// runtimes use instead to slow the loop down, is a pipeline flush whose cost
// differs from core to core; a waiter here only reads, so its spinning makes
// no coherence traffic that a longer pause would save.
__attribute__((always_inline)) inline void spin_wait_hint() noexcept {
  __asm__ __volatile__("yield" ::: "memory");
}

// Orders every earlier load and store with every later one, store-to-load
// included, among all the cores of the inner shareable domain.
__attribute__((always_inline)) inline void full_fence() noexcept {
  __asm__ __volatile__("dmb ish" ::: "memory");
}

#else
// A new processor needs its hint and fence here and its instruction checks in
// tests/abi/check_lockpool.py.
#error "vekra_atomic: no spin-wait hint or full fence for this processor (x86, AArch64)"
#endif

// One slot per 64-byte block, the x86 cache line (and most ARM cores'), so
// that traffic on one lock never touches another's line.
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
      spin_wait_hint();
    } while (__atomic_load_n(flag, __ATOMIC_RELAXED) != 0);
  }
}

lockpool::scoped_lock::~scoped_lock() {
  // One store with release ordering and no fence after it: a plain byte store
  // on x86, which already releases; stlrb on AArch64.
  __atomic_store_n(slot, static_cast<unsigned char>(0), __ATOMIC_RELEASE);
}

void lockpool::thread_fence() noexcept { full_fence(); }

void lockpool::signal_fence() noexcept { __atomic_signal_fence(__ATOMIC_SEQ_CST); }

}  // namespace detail
}  // namespace atomics
}  // namespace vekra
