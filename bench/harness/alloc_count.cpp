// A counting replacement of the replaceable global allocation functions, linked
// into the host benchmark binaries. On ELF the executable's definitions take
// the place of the C++ runtime's for every module of the process, so
// allocations made inside libvekra_system.so are counted as well.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "harness.hpp"

namespace {

// Counts each request for memory made through operator new, then serves it from malloc or
// aligned_alloc. All the throwing and nothrow forms, scalar and array, end in one of two helpers
// that add to a single atomic counter, which allocations() reads. The counter is initialised at
// compile time, so allocations made during static initialisation are counted too. The delete forms
// only free and do not change the count.
std::atomic<std::uint64_t> g_allocations{0};

void* allocate(std::size_t size) {
  // Relaxed order is enough, as the count guards no other data. It is raised once per request,
  // before the loop, so retries after a handler do not count again.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which the loop would take for a lack of memory, while operator new
  // must return a real pointer.
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    // A new handler either makes memory available, in which case the loop tries again, or leaves
    // by throwing or ending the program. With no handler installed the request ends in bad_alloc.
    handler();
  }
}

void* allocate_aligned(std::size_t size, std::size_t alignment) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  // Rounds up to a multiple of the alignment, as aligned_alloc asks in C11: 40 bytes at alignment
  // 32 become 71 / 32 * 32 = 64.
  size = (size + alignment - 1) / alignment * alignment;
  for (;;) {
    if (void* p = std::aligned_alloc(alignment, size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

namespace vekra_bench {
std::uint64_t allocations() noexcept { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace vekra_bench

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // The function is noexcept, so bad_alloc, or whatever the handler throws, has to be caught here
  // and turned into null; otherwise the program would terminate.
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return allocate_aligned(size, static_cast<std::size_t>(alignment));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return allocate_aligned(size, static_cast<std::size_t>(alignment));
  } catch (...) {
    return nullptr;
  }
}

// Memory from malloc and from aligned_alloc is released by the same free, so all the delete forms
// can ignore size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
