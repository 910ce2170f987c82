// vekra/atomic/locked_atomic.hpp
// -----------------------------------------------------------------------------
//
// An atomic object of any trivially copyable type, made atomic by locking
// rather than by the processor's atomic instructions: every operation holds
// the lock-pool slot of the object's address (see lockpool.hpp) while it
// copies the object's bytes, and for nothing else. Use it for values that are
// too large or too oddly shaped for a lock-free std::atomic, such as a struct
// of three 64-bit fields.
//
// Header-only: it needs nothing from vekra_atomic beyond the guard the library
// already exports.
//
// Guarantees:
//
//   * Every operation on one object is atomic with respect to every other
//     operation on the same object: none sees a torn or half-written value.
//   * Operations on locked_atomic objects are sequentially consistent among
//     themselves, on one object or on many: every run behaves as if the
//     operations of all threads took place one at a time, in a single order
//     that keeps each thread's program order, each load seeing the last store
//     before it in that order. If one thread stores to `a` and then loads `b`
//     while another stores to `b` and then loads `a`, at least one of them
//     sees the other's store; no fence is needed for that. This follows from
//     the locks alone, so it holds on every processor: each operation is a
//     critical section on its slot, the critical sections on one slot follow
//     one another, each synchronising with the next (the exchange that takes
//     the slot is an acquire, the store that frees it a release), and the
//     object is touched nowhere else. Sections under lockpool guards of your
//     own are part of the same order.
//   * Towards memory that is not a locked_atomic (plain variables, std::atomic
//     objects), an operation is an acquire at its start and a release at its
//     end, and no more: what a thread wrote before a store is visible to the
//     thread whose later load sees that store, but a store to a locked_atomic
//     followed by a load of such other memory may be reordered. Put
//     detail::lockpool::thread_fence() between them. Per processor:
//       - x86 (i686 and x86-64): the start is a locked xchg, a full barrier,
//         so everything the thread did before an operation takes effect before
//         the operation reads anything; the end is a plain store, which a
//         later load may overtake. The compiler keeps accesses on their side of
//         the guard's constructor and destructor only because they are calls
//         into vekra_atomic that it cannot see into; the language itself
//         promises only the acquire, so portable code puts thread_fence()
//         wherever it needs a full barrier.
//       - AArch64: the start is an acquire exchange (ldaxrb/stxrb, or swpab)
//         and the end a store-release (stlrb); neither is a full barrier. A store-release is
//         never reordered with a later load-acquire, so there too one
//         operation's end stays before the next one's start.
//   * compare_exchange_* compares value representations, as C++20's
//     std::atomic does: the value's bytes, not operator== and not padding. A
//     float holding -0.0 does not match an expected +0.0, a NaN matches the
//     same NaN, and two values of a padded struct that are equal field by
//     field match whatever their padding holds. A failed exchange writes the
//     stored value into `expected`, so a retry loop converges.
//     Where the compiler cannot clear the padding of any type
//     (VEKRA_ATOMIC_CLEARS_PADDING is 0, as with clang 14), only long
//     double's unused bytes are ignored; the padding of other types is
//     compared too, so an exchange may fail although the values are equal.
//     It then writes the stored bytes, padding included, into `expected`, and
//     the next attempt succeeds unless the object changed meanwhile.
//     An empty class has no value bytes at all, so two of its values always
//     match. A union is compared by every byte that some member's value
//     covers, whichever member is active: where the active member is smaller
//     than another, the bytes beyond it take part as they are, and an
//     exchange may fail although the active members are equal. It then hands
//     back the stored bytes, and the retry succeeds unless the object changed
//     meanwhile.
//   * compare_exchange_weak never fails spuriously (padding aside, as above,
//     where VEKRA_ATOMIC_CLEARS_PADDING is 0, and unions); it is the same
//     operation as compare_exchange_strong.
//   * An object of static storage duration is constant-initialised whenever
//     its initialiser is a constant: it holds its value before any code runs,
//     so start-up code in other files may use it.
//
// The pool's rules, which the template keeps itself and its callers must keep
// too:
//
//   * An operation holds one guard, on the address of the object's first
//     byte, and runs no code of the caller's while holding it. It never holds
//     two guards at once.
//   * A thread that holds a lockpool guard of its own must not operate on a
//     locked_atomic whose address shares that guard's slot (the address modulo
//     41): it would wait for itself forever. For the same reason a signal
//     handler must not operate on a locked_atomic (the interrupted thread may
//     hold its slot).
//   * The pool exists once per process, so objects in memory shared between
//     processes are not protected against the other process.
//
// Thread safety: every operation may run on any number of threads at once.
// The object cannot be copied or moved.
//
// Example:
//
//   struct position { double x, y, z; };
//   vekra::atomics::locked_atomic<position> where(position{0, 0, 0});
//
//   void move_right(double dx) {
//     position seen = where.load();
//     position next;
//     do {
//       next = seen;
//       next.x += dx;
//     } while (!where.compare_exchange_weak(seen, next));
//   }

#ifndef VEKRA_ATOMIC_LOCKED_ATOMIC_HPP_
#define VEKRA_ATOMIC_LOCKED_ATOMIC_HPP_

#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

#include "vekra/atomic/lockpool.hpp"

// VEKRA_ATOMIC_CLEARS_PADDING is 1 where the compiler can zero the padding of
// any type (__builtin_clear_padding: GCC 11 and later), so compare_exchange
// ignores the padding of every T; 0 elsewhere (clang 14, for one), where it
// ignores only long double's.
#if defined(__has_builtin)
#if __has_builtin(__builtin_clear_padding)
#define VEKRA_ATOMIC_CLEARS_PADDING 1
#endif
#endif
#if !defined(VEKRA_ATOMIC_CLEARS_PADDING)
#define VEKRA_ATOMIC_CLEARS_PADDING 0
#endif

namespace vekra {
namespace atomics {
namespace detail {

template <typename T>
struct is_locked_arithmetic
    : std::integral_constant<bool,
                             std::is_arithmetic<T>::value &&
                                 !std::is_same<typename std::remove_cv<T>::type, bool>::value> {};

inline void clear_long_double_tail(unsigned char*, std::false_type) noexcept {}
// x87's 80-bit extended format (64 digits) keeps its value in the first 10
// bytes.
inline void clear_long_double_tail(unsigned char* bytes, std::true_type) noexcept {
  const std::size_t value_bytes =
      std::numeric_limits<long double>::digits == 64 ? 10 : sizeof(long double);
  std::memset(bytes + value_bytes, 0, sizeof(long double) - value_bytes);
}

// Zeroes the bytes of a T, held in `bytes`, that belong to no part of its
// value (padding, and x87's unused bytes after a long double's 10), so that
// equal values have equal bytes. Works on bytes, not on a T, because a copy of
// an empty class made by its own copy constructor copies no byte at all.
template <typename T>
inline void clear_padding(unsigned char* bytes) noexcept {
  if (std::is_empty<T>::value) {
    // Every byte of an empty class is padding: equal values, equal bytes.
    std::memset(bytes, 0, sizeof(T));
    return;
  }
#if VEKRA_ATOMIC_CLEARS_PADDING
  __builtin_clear_padding(reinterpret_cast<T*>(bytes));
#else
  // Without the builtin only the one padded arithmetic type is known.
  clear_long_double_tail(bytes, std::is_same<typename std::remove_cv<T>::type, long double>());
#endif
}

}  // namespace detail

// locked_atomic<T>
//
// An object of type T whose every operation is atomic. T must be trivially
// copyable (and copy- and move-constructible and -assignable, as std::atomic
// demands). fetch_add and fetch_sub exist for arithmetic types other than
// bool; integers wrap around in two's complement, signed ones included.
//
// is_lock_free() is always false: every operation takes a spinlock.
template <typename T>
class locked_atomic {
  static_assert(std::is_trivially_copyable<T>::value, "locked_atomic needs a trivially copyable T");
  static_assert(std::is_copy_constructible<T>::value && std::is_move_constructible<T>::value &&
                    std::is_copy_assignable<T>::value && std::is_move_assignable<T>::value,
                "locked_atomic needs a copyable and assignable T");

 public:
  using value_type = T;
  static constexpr bool is_always_lock_free = false;

  // Value-initialised: zero for scalars. Both constructors are constexpr, so
  // an object of static storage duration is initialised before any code runs
  // (constant initialisation) whenever T allows it: a store that another
  // file's start-up code makes into it is never overwritten by a late
  // initialiser.
  constexpr locked_atomic() noexcept : value_() {}
  constexpr locked_atomic(T desired) noexcept : value_(desired) {}

  locked_atomic(const locked_atomic&) = delete;
  locked_atomic& operator=(const locked_atomic&) = delete;

  bool is_lock_free() const noexcept { return false; }

  T load() const noexcept {
    guard held(&value_);
    return value_;
  }

  void store(T desired) noexcept {
    guard held(&value_);
    std::memcpy(&value_, &desired, sizeof(T));
  }

  // Stores `desired` and returns the value it replaced.
  T exchange(T desired) noexcept {
    guard held(&value_);
    T previous(value_);
    std::memcpy(&value_, &desired, sizeof(T));
    return previous;
  }

  // If the object's value representation equals `expected`'s (padding
  // ignored), stores `desired` and returns true. Otherwise copies the stored
  // value into `expected` and returns false. `expected` itself is read and
  // written outside the lock.
  bool compare_exchange_strong(T& expected, T desired) noexcept {
    // Both sides are compared as bytes copied with memcpy (see clear_padding).
    alignas(T) unsigned char wanted[sizeof(T)];
    std::memcpy(wanted, &expected, sizeof(T));
    detail::clear_padding<T>(wanted);
    {
      guard held(&value_);
      // The stored padding is whatever the last store copied in; zeroing it
      // changes no value, and the lock is held.
      unsigned char* const stored = reinterpret_cast<unsigned char*>(&value_);
      detail::clear_padding<T>(stored);
      if (std::memcmp(stored, wanted, sizeof(T)) == 0) {
        std::memcpy(stored, &desired, sizeof(T));
        return true;
      }
      std::memcpy(wanted, stored, sizeof(T));
    }
    std::memcpy(&expected, wanted, sizeof(T));
    return false;
  }

  bool compare_exchange_weak(T& expected, T desired) noexcept {
    return compare_exchange_strong(expected, desired);
  }

  // Adds `operand` and returns the value before the addition.
  template <typename U = T,
            typename = typename std::enable_if<detail::is_locked_arithmetic<U>::value>::type>
  T fetch_add(T operand) noexcept {
    guard held(&value_);
    const T previous = value_;
    value_ = plus(previous, operand);
    return previous;
  }

  // Subtracts `operand` and returns the value before the subtraction: adds
  // its negation, which for integers wraps and for floating point is exact.
  template <typename U = T,
            typename = typename std::enable_if<detail::is_locked_arithmetic<U>::value>::type>
  T fetch_sub(T operand) noexcept {
    return fetch_add(negated(operand));
  }

  operator T() const noexcept { return load(); }
  T operator=(T desired) noexcept {
    store(desired);
    return desired;
  }

 private:
  using guard = detail::lockpool::scoped_lock;

  // Integers wrap: computed in the unsigned type of the same width.
  template <typename U>
  static typename std::enable_if<std::is_integral<U>::value, U>::type plus(U a, U b) noexcept {
    using word = typename std::make_unsigned<U>::type;
    return static_cast<U>(static_cast<word>(static_cast<word>(a) + static_cast<word>(b)));
  }
  template <typename U>
  static typename std::enable_if<std::is_integral<U>::value, U>::type negated(U b) noexcept {
    using word = typename std::make_unsigned<U>::type;
    return static_cast<U>(static_cast<word>(0u - static_cast<word>(b)));
  }
  template <typename U>
  static typename std::enable_if<std::is_floating_point<U>::value, U>::type plus(U a,
                                                                                 U b) noexcept {
    return a + b;
  }
  template <typename U>
  static typename std::enable_if<std::is_floating_point<U>::value, U>::type negated(U b) noexcept {
    return -b;
  }

  // Every operation guards this address, the object's first byte.
  T value_;
};

#if __cplusplus < 201703L
// Before C++17 an odr-used static constexpr member needs a definition.
template <typename T>
constexpr bool locked_atomic<T>::is_always_lock_free;
#endif

}  // namespace atomics
}  // namespace vekra

#endif  // VEKRA_ATOMIC_LOCKED_ATOMIC_HPP_
