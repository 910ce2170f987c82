// vekra/atomic/lockpool.hpp
// -----------------------------------------------------------------------------
//
// Atomicity by locking. vekra_atomic keeps one fixed pool of 41 spinlocks (one
// pool per loaded copy of the library, normally one per process; see below); a
// `scoped_lock` guard takes the lock that an object's address selects and
// holds it for its scope, so an operation on that object done under the guard
// is atomic with respect to every other operation done under a guard on the
// same address. The pool also offers a full memory fence and a compiler-only
// fence.
//
// The address selects slot `address % 41`, all bits counted. Many addresses
// share a slot, so a guard excludes every address equal to its own modulo 41,
// while addresses 1 to 40 apart never share one.
//
// Rules every caller keeps, because the pool records no owner and cannot
// detect misuse:
//
//   * a thread never constructs a guard whose address shares a slot with a
//     guard it already holds (the same address included): it would wait for
//     itself forever;
//   * guards held at once by different threads never wait on each other in a
//     cycle: the pool puts no order on its slots;
//   * every party that guards one object uses the same address for it, for
//     instance the address of its first byte.
//
// Each slot fills one 64-byte block, a cache line on x86 and most ARM cores.
// Some ARM cores have 128-byte lines: there two neighbouring slots share one
// line, so traffic on one can slow a thread working under its neighbour, but
// the two locks stay independent. The 64-byte slot is the binary interface on
// every processor.
//
// Nothing needs initialising: the pool sits in zero-filled static storage and
// every slot starts free. No operation fails, throws, allocates or calls the
// operating system.
//
// One pool per loaded library. Every module of a process that imports
// vekra_atomic by name, plugins loaded later included, binds to the one copy
// already loaded and shares its pool. A second *file* of the library loaded by
// its own full path (LoadLibrary or dlopen of a copy elsewhere) is a second
// module with a pool of its own: guards taken through one copy do not exclude
// guards taken through the other, so code bound to different copies must not
// share guarded objects.
//
// fork() (Linux): the child gets a copy of the pool as it was. A slot that
// another thread held at the fork stays held in the child, where that thread
// does not exist, so a guard on any address of that slot waits forever, as
// with any mutex held across fork(). A guard of the forking thread itself is
// released in the child too, as its scope ends there. The library registers
// no pthread_atfork handlers and offers none: a child of a process whose
// other threads may hold guards takes none before exec(), or the program
// registers handlers of its own that hold the slots it needs across the fork.
//
// Example:
//
//   std::uint64_t total;  // shared by many threads
//
//   void add(std::uint64_t n) {
//     vekra::atomics::detail::lockpool::scoped_lock guard(&total);
//     total += n;
//   }

#ifndef VEKRA_ATOMIC_LOCKPOOL_HPP_
#define VEKRA_ATOMIC_LOCKPOOL_HPP_

// VEKRA_ATOMIC_API marks what vekra_atomic exports. The build defines
// VEKRA_ATOMIC_BUILDING (the export list itself is the module-definition file
// on Windows and the version script on ELF); VEKRA_ATOMIC_STATIC links the
// sources into a program directly.
#if defined(VEKRA_ATOMIC_STATIC) || (defined(_WIN32) && defined(VEKRA_ATOMIC_BUILDING))
#define VEKRA_ATOMIC_API
#elif defined(_WIN32)
#define VEKRA_ATOMIC_API __declspec(dllimport)
#else
#define VEKRA_ATOMIC_API __attribute__((visibility("default")))
#endif

namespace vekra {
namespace atomics {
namespace detail {

// lockpool
//
// Holds no data; groups the guard and the two fences.
struct lockpool {
  // scoped_lock
  //
  // Holds the pool slot of one address from construction to destruction. The
  // constructor waits, spinning, for as long as another guard holds the slot;
  // there is no try-lock, time-out or separate unlock.
  //
  // The caller allocates the guard, normally as a local object, so its layout
  // is part of the binary interface: exactly one pointer, the slot it took.
  // The destructor releases that recorded slot.
  //
  // Taking a slot is an acquire and releasing it a release: everything done
  // under one guard happens before everything done under the next guard that
  // takes the same slot.
  //
  // Since the sections on each slot follow one another this way, what is done
  // under guards, on all slots together, is sequentially consistent, provided
  // every access to the guarded data is made under its guard: if one thread
  // writes x and then reads y, each under a guard, while another writes y and
  // then reads x the same way, at least one of them reads the other's write.
  // Towards memory touched without a guard, the pool promises only the
  // acquire and the release (on x86 taking a slot is in fact a locked xchg, a
  // full barrier, and releasing it a plain store; on AArch64 neither is a full
  // barrier), so put thread_fence() between a release and a later unguarded
  // load that must not overtake it.
  //
  // Thread safety: any thread may construct a guard at any time, within the
  // rules above. A guard itself belongs to the thread that constructed it.
  //
  // Example:
  //
  //   {
  //     vekra::atomics::detail::lockpool::scoped_lock guard(&shared);
  //     shared = update(shared);
  //   }  // released here
  class scoped_lock {
   public:
    // Takes the slot of `address`, which is used only as a number and never
    // read or written through; any value, null included, is accepted.
    VEKRA_ATOMIC_API explicit scoped_lock(const volatile void* address) noexcept;
    VEKRA_ATOMIC_API ~scoped_lock();

    scoped_lock(const scoped_lock&) = delete;
    scoped_lock& operator=(const scoped_lock&) = delete;

   private:
    // The flag byte of the slot this guard holds; the only field.
    unsigned char* slot;
  };

  // thread_fence()
  //
  // Full memory fence: no load or store before the call is reordered, by the
  // compiler or the processor, with a load or store after it, a store followed
  // by a load included. Changes no value in memory.
  VEKRA_ATOMIC_API static void thread_fence() noexcept;

  // signal_fence()
  //
  // Compiler-only fence: executes nothing. Accesses are ordered only as the
  // calling thread itself observes them (for example from a signal handler that
  // interrupts it), not as other processors observe them.
  VEKRA_ATOMIC_API static void signal_fence() noexcept;
};

// -----------------------------------------------------------------------------
// Implementation details
// -----------------------------------------------------------------------------

// Callers allocate the guard; its size is shared with separately built code.
static_assert(sizeof(lockpool::scoped_lock) == sizeof(void*) &&
                  alignof(lockpool::scoped_lock) == alignof(void*),
              "a guard is exactly one pointer");

}  // namespace detail
}  // namespace atomics
}  // namespace vekra

#endif  // VEKRA_ATOMIC_LOCKPOOL_HPP_
