// The reference guard and the bare full fence. Built with the same options as
// vekra_atomic's lockpool.cpp (see CMakeLists.txt), so that the two differ in
// nothing but the module they live in.
#include <cstddef>
#include <cstdint>

#include "ref.hpp"

namespace vekra_bench {
namespace {

struct alignas(64) ref_slot {
  unsigned char flag;
  unsigned char fill[63];
};

constexpr std::size_t ref_slot_count = 41;

ref_slot g_ref_pool[ref_slot_count];

}  // namespace

ref_guard::ref_guard(const volatile void* address) noexcept {
  unsigned char* const flag =
      &g_ref_pool[reinterpret_cast<std::uintptr_t>(address) % ref_slot_count].flag;
  slot = flag;
  __atomic_signal_fence(__ATOMIC_SEQ_CST);
  while (__atomic_exchange_n(flag, static_cast<unsigned char>(1), __ATOMIC_ACQUIRE) != 0) {
    do {
      __builtin_ia32_pause();
    } while (__atomic_load_n(flag, __ATOMIC_RELAXED) != 0);
  }
}

ref_guard::~ref_guard() { __atomic_store_n(slot, static_cast<unsigned char>(0), __ATOMIC_RELEASE); }

void ref_lock_or() noexcept {
#if defined(__x86_64__)
  __asm__ __volatile__("lock orq $0, (%%rsp)" ::: "memory", "cc");
#else
  __asm__ __volatile__("lock orl $0, (%%esp)" ::: "memory", "cc");
#endif
}

void ref_lock_or_below() noexcept {
#if defined(__x86_64__)
  __asm__ __volatile__("lock orq $0, -8(%%rsp)" ::: "memory", "cc");
#else
  __asm__ __volatile__("lock orl $0, -4(%%esp)" ::: "memory", "cc");
#endif
}

}  // namespace vekra_bench
