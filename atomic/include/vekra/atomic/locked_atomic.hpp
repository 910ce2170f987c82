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
//   * Each operation is an acquire and a release on the object: what a thread
//     did before an operation happens before what another thread does after a
//     later operation on the same object. Operations on different objects are
//     ordered only through such pairs; where a store to one must be ordered
//     before a load from another (sequential consistency), put
//     detail::lockpool::thread_fence() between them.
//   * compare_exchange_* compares object representations (bytes, as memcmp
//     does), not operator==. A float holding -0.0 does not match an expected
//     +0.0, a NaN matches the same NaN, and for a type with padding two values
//     that are equal field by field may differ in their padding. A failed
//     exchange writes the current bytes into `expected`, so a retry loop
//     converges.
//   * compare_exchange_weak never fails spuriously; it is the same operation as
//     compare_exchange_strong.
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

#include <cstring>
#include <type_traits>

#include "vekra/atomic/lockpool.hpp"

namespace vekra {
namespace atomics {
namespace detail {

template <typename T>
struct is_locked_arithmetic
    : std::integral_constant<bool,
                             std::is_arithmetic<T>::value &&
                                 !std::is_same<typename std::remove_cv<T>::type, bool>::value> {};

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

  // Value-initialised: zero for scalars.
  locked_atomic() noexcept : value_() {}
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

  // If the object's bytes equal `expected`'s, stores `desired` and returns
  // true. Otherwise copies the object's bytes into `expected` and returns
  // false. `expected` itself is read and written outside the lock.
  bool compare_exchange_strong(T& expected, T desired) noexcept {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &expected, sizeof(T));
    {
      guard held(&value_);
      if (std::memcmp(&value_, bytes, sizeof(T)) == 0) {
        std::memcpy(&value_, &desired, sizeof(T));
        return true;
      }
      std::memcpy(bytes, &value_, sizeof(T));
    }
    std::memcpy(&expected, bytes, sizeof(T));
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
