// vekra/system/result.hpp
// -----------------------------------------------------------------------------
//
// `result<T>`: the value a function computed, or the error_code that says why
// it could not. A third way of reporting failure beside the `error_code& ec =
// throws` out-parameter and exceptions (system_error.hpp), for code that wants
// the outcome as one return value, in C++11 and later.
//
// Both outcomes convert implicitly, so a function returns either as it is:
//
//   vekra::system::result<int> parse_digit(char c) {
//     if (c < '0' || c > '9') return vekra::system::errc::invalid_argument;
//     return c - '0';
//   }
//
//   vekra::system::result<int> digit = parse_digit(text[0]);
//   if (!digit) {
//     log(digit.error().message());
//   } else {
//     use(*digit);
//   }
//   int d = parse_digit('x').value();  // throws system_error with the EINVAL code
//
// A result holds its value inside itself (no allocation) and destroys it with
// itself. It is a plain value: any number of threads may read one result at
// once; writing needs the caller's own synchronisation, as for T.
//
// Needs exceptions enabled (`value()` throws).

#ifndef VEKRA_SYSTEM_RESULT_HPP_
#define VEKRA_SYSTEM_RESULT_HPP_

#include <cassert>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "vekra/system/errc.hpp"
#include "vekra/system/error_code.hpp"
#include "vekra/system/system_error.hpp"

namespace vekra {
namespace system {

template <typename T>
class result;

namespace detail {

// What a result is made from when it is made from an error.
template <typename U>
struct is_error_source
    : std::integral_constant<bool, std::is_convertible<U, error_code>::value ||
                                       std::is_same<typename std::decay<U>::type, errc>::value> {};

// The enumerations a result accepts as errors: code enumerations, which
// convert to error_code, and errc, whose make_error_code gives the generic
// code of the same value.
template <typename E>
struct is_error_enum
    : std::integral_constant<bool, is_error_code_enum<E>::value || std::is_same<E, errc>::value> {};

// What a result<T> is made from when it is made from a value: anything that
// converts to T and is not an error source or a result<T> itself.
template <typename T, typename U>
struct is_value_source
    : std::integral_constant<bool,
                             std::is_convertible<U, T>::value &&
                                 !std::is_same<typename std::decay<U>::type, result<T>>::value &&
                                 !is_error_source<U>::value> {};

// The error a result<T> keeps for `code`. A code whose value is 0 says "no
// error", and a result<T> without a value must still say why it has none.
error_code failure_for(error_code code) noexcept;

template <typename T>
class result_storage;

template <bool Allowed>
struct copy_construct_gate;
template <bool Allowed>
struct move_construct_gate;
template <bool Allowed>
struct copy_assign_gate;
template <bool Allowed>
struct move_assign_gate;

}  // namespace detail

// result<T>
//
// Either a T (the value) or an error_code (the error), never both and never
// neither.
//
// Made from:
//   * anything that converts to T: a value (`return 42;`);
//   * an error_code (`return error_code(EINVAL, generic_category());`), an
//     enumerator of a code enumeration (`is_error_code_enum`), or an `errc`
//     (the generic code of that value): an error. An error source is always an
//     error, even when it also converts to T (result<error_condition> made from
//     errc::io_error holds the error); make a value of it explicitly instead:
//     `return error_condition(errc::io_error);`.
//   * A code whose value is 0 is no error, so it cannot explain a missing
//     value: a result<T> made from one holds errc::invalid_argument (EINVAL in
//     the generic category) instead, because the argument it was handed does
//     not describe an error. It never holds a value-0 error, so `!r` and
//     `r.error()` always agree (result<void> differs: there a 0 code is
//     success).
//
// There is no default constructor: a result starts with a value or an error.
//
// T is any object type that is not const or volatile and whose destructor
// does not throw. T need not be default constructible and may be move-only. A
// result is copyable, movable and assignable exactly when T is, and moving it
// is noexcept when moving T is. Rejected at compile time, because a result
// could not tell its value from its error: a T that an error_code converts to
// implicitly (error_code itself, result<U>, a class with an implicit
// constructor from a code), so that `return ec;` would be ambiguous; and errc
// or a code enumeration, which would always be taken as the error. A T with
// an explicit constructor from a code is fine: `return ec;` is the error.
//
// Exception safety: an operation that throws leaves the result valid. When an
// assignment turns an error into a value and T's constructor throws, the
// result keeps its error; in all other cases the guarantee is T's own.
//
// Accessors:
//   has_value(), explicit operator bool  whether it holds a value (`if (r)`
//                                         tests this, also for result<bool>)
//   *r, r->member                         the value; there must be one
//   r.value()                             the value, or throws
//                                         system_error(r.error())
//   r.error()                             the error, or error_code() (0 in the
//                                         system category) when there is a value
//   r.value_or(fallback)                  the value, or T(fallback)
//
// Example:
//
//   vekra::system::result<std::unique_ptr<widget>> make_widget(int size) {
//     if (size <= 0) return vekra::system::error_code(EINVAL, vekra::system::generic_category());
//     return std::unique_ptr<widget>(new widget(size));
//   }
//
//   auto made = make_widget(3);
//   if (made) made->draw();
//   std::unique_ptr<widget> owned = std::move(made).value();
template <typename T>
class result : private detail::result_storage<T>,
               private detail::copy_construct_gate<std::is_copy_constructible<T>::value>,
               private detail::move_construct_gate<std::is_move_constructible<T>::value>,
               private detail::copy_assign_gate<std::is_copy_constructible<T>::value &&
                                                std::is_copy_assignable<T>::value>,
               private detail::move_assign_gate<std::is_move_constructible<T>::value &&
                                                std::is_move_assignable<T>::value> {
  typedef detail::result_storage<T> storage;

 public:
  typedef T value_type;

  // A value, constructed from `value`.
  template <typename U = T,
            typename = typename std::enable_if<detail::is_value_source<T, U&&>::value>::type>
  result(U&& value) noexcept(std::is_nothrow_constructible<T, U&&>::value)
      : storage(typename storage::value_tag(), std::forward<U>(value)) {}

  // An error: `code`, or errc::invalid_argument if `code` is 0.
  result(error_code code) noexcept : storage(detail::failure_for(code)) {}

  // An error: the code that `make_error_code(e)` gives, found by
  // argument-dependent lookup as for error_code's own conversion.
  template <typename E, typename = typename std::enable_if<detail::is_error_enum<E>::value>::type>
  result(E e) : result(error_code(make_error_code(e))) {}

  bool has_value() const noexcept { return storage::has_value_; }
  explicit operator bool() const noexcept { return storage::has_value_; }

  // The value. There must be one.
  T& operator*() & noexcept { return checked_value(); }
  const T& operator*() const& noexcept { return checked_value(); }
  T&& operator*() && noexcept { return std::move(checked_value()); }
  T* operator->() noexcept { return std::addressof(checked_value()); }
  const T* operator->() const noexcept { return std::addressof(checked_value()); }

  // The value; throws system_error(error()) when there is none.
  T& value() & {
    if (!storage::has_value_) throw_error();
    return storage::value_;
  }
  const T& value() const& {
    if (!storage::has_value_) throw_error();
    return storage::value_;
  }
  T&& value() && {
    if (!storage::has_value_) throw_error();
    return std::move(storage::value_);
  }

  // The error, or error_code() (0 in the system category) when there is a
  // value. Never a value-0 code when there is no value.
  error_code error() const noexcept { return storage::has_value_ ? error_code() : storage::error_; }

  // A copy of the value (or, from an rvalue result, the value moved out), or
  // T made from `fallback` when there is none.
  template <typename U>
  T value_or(U&& fallback) const& {
    static_assert(std::is_copy_constructible<T>::value && std::is_convertible<U&&, T>::value,
                  "value_or on an lvalue copies the value: T must be copyable, and the fallback "
                  "must convert to T");
    if (storage::has_value_) return storage::value_;
    return static_cast<T>(std::forward<U>(fallback));
  }
  template <typename U>
  T value_or(U&& fallback) && {
    static_assert(std::is_move_constructible<T>::value && std::is_convertible<U&&, T>::value,
                  "value_or on an rvalue moves the value: T must be movable, and the fallback "
                  "must convert to T");
    if (storage::has_value_) return std::move(storage::value_);
    return static_cast<T>(std::forward<U>(fallback));
  }

 private:
  T& checked_value() noexcept {
    assert(storage::has_value_ && "result has no value");
    return storage::value_;
  }
  const T& checked_value() const noexcept {
    assert(storage::has_value_ && "result has no value");
    return storage::value_;
  }
  [[noreturn]] void throw_error() const { throw system_error(storage::error_); }
};

// result<void>
//
// The outcome of an operation that computes nothing: success or an
// error_code. Exactly the code, so a 0 code is success and `return ec;` after
// a call that reported into `ec` hands its outcome on.
//
//   result<void>()  and `return {};`   success
//   result<void>(code)                 an error, or success if code is 0
//   result<void>(errc::...)            an error (a code enumerator likewise)
//
// `value()` returns nothing and throws system_error(error()) on an error;
// `error()` is error_code() (0 in the system category) on success, whatever
// category the 0 code it was made from had.
//
// Example:
//
//   vekra::system::result<void> check_port(int port) {
//     if (port < 1 || port > 65535) return vekra::system::errc::result_out_of_range;
//     return {};
//   }
//   check_port(80).value();  // does not throw
template <>
class result<void> {
 public:
  typedef void value_type;

  result() noexcept {}
  result(error_code code) noexcept : error_(code ? code : error_code()) {}
  template <typename E, typename = typename std::enable_if<detail::is_error_enum<E>::value>::type>
  result(E e) : result(error_code(make_error_code(e))) {}

  bool has_value() const noexcept { return !error_; }
  explicit operator bool() const noexcept { return !error_; }
  void value() const {
    if (error_) throw system_error(error_);
  }
  error_code error() const noexcept { return error_; }

 private:
  error_code error_;
};

// assign_or_throw(ec, outcome, context)
//
// Hands a result's error on to a function's `error_code& ec = throws`
// parameter, as assign_or_throw does for a code (system_error.hpp): when `ec`
// is `throws` and `outcome` holds an error, throws system_error(error,
// context); otherwise assigns outcome.error() to `ec` (error_code() when it
// holds a value), so a reused code does not keep a stale failure. `throws`
// itself is never written. The value stays in `outcome`.
//
// Example:
//
//   vekra::system::result<std::uint16_t> try_parse_port(const char* text);
//
//   std::uint16_t parse_port(const char* text,
//                            vekra::system::error_code& ec = vekra::system::throws) {
//     vekra::system::result<std::uint16_t> port = try_parse_port(text);
//     vekra::system::assign_or_throw(ec, port, "parse_port");
//     return port.value_or(0);
//   }
template <typename T>
void assign_or_throw(error_code& ec, const result<T>& outcome, const char* context) {
  assign_or_throw(ec, outcome.error(), context);
}

template <typename T>
void assign_or_throw(error_code& ec, const result<T>& outcome, const std::string& context) {
  assign_or_throw(ec, outcome.error(), context);
}

// -----------------------------------------------------------------------------
// Implementation details
// -----------------------------------------------------------------------------

namespace detail {

inline error_code failure_for(error_code code) noexcept {
  return code ? code : make_error_code(errc::invalid_argument);
}

// The value or the error in one piece of storage, with the flag that says
// which. The union gives the storage T's alignment and the larger size of the
// two; the active member is always constructed and, for T, destroyed here.
// Copying, moving and assigning are written for every T; the gates beside it
// in result<T> delete those that T lacks.
//
// Codes travel by value, as the two words they are: handed on by reference,
// GCC's AddressSanitizer builds lose track of which member is live and warn
// (-Wmaybe-uninitialized) about reading the value on the dead path.
template <typename T>
class result_storage {
  static_assert(std::is_object<T>::value && !std::is_array<T>::value,
                "result<T> holds an object: use a pointer or std::reference_wrapper for a "
                "reference, and a struct or std::array for an array");
  static_assert(!std::is_const<T>::value && !std::is_volatile<T>::value,
                "result<T> holds a T that is neither const nor volatile; make the result const");
  static_assert(!std::is_convertible<const error_code&, T>::value,
                "result<T> cannot hold a T that an error_code converts to (error_code, result<U>, "
                "...): `return ec;` would be ambiguous");
  static_assert(!is_error_source<T>::value,
                "result<T> cannot hold an errc or a code enumeration: a result made from one "
                "holds it as the error");
  static_assert(std::is_nothrow_destructible<T>::value,
                "result<T> needs T's destructor not to throw");

 protected:
  struct value_tag {};

  template <typename U>
  result_storage(value_tag, U&& value) : has_value_(true) {
    construct_value(std::forward<U>(value));
  }
  explicit result_storage(error_code failure) noexcept : has_value_(false) {
    construct_error(failure);
  }

  result_storage(const result_storage& other) : has_value_(other.has_value_) {
    if (has_value_) {
      construct_value(other.value_);
    } else {
      construct_error(other.error_);
    }
  }
  result_storage(result_storage&& other) noexcept(std::is_nothrow_move_constructible<T>::value)
      : has_value_(other.has_value_) {
    if (has_value_) {
      construct_value(std::move(other.value_));
    } else {
      construct_error(other.error_);
    }
  }

  result_storage& operator=(const result_storage& other) {
    if (other.has_value_) {
      assign_value(other.value_);
    } else {
      assign_error(other.error_);
    }
    return *this;
  }
  result_storage& operator=(result_storage&& other) noexcept(
      std::is_nothrow_move_constructible<T>::value&& std::is_nothrow_move_assignable<T>::value) {
    if (other.has_value_) {
      assign_value(std::move(other.value_));
    } else {
      assign_error(other.error_);
    }
    return *this;
  }

  ~result_storage() {
    if (has_value_) value_.~T();
  }

  union {
    T value_;
    error_code error_;
  };
  bool has_value_;

 private:
  template <typename U>
  void construct_value(U&& value) {
    ::new (static_cast<void*>(std::addressof(value_))) T(std::forward<U>(value));
  }
  void construct_error(error_code failure) noexcept {
    ::new (static_cast<void*>(std::addressof(error_))) error_code(failure);
  }

  template <typename U>
  void assign_value(U&& value) {
    if (has_value_) {
      value_ = std::forward<U>(value);
      return;
    }
    // The error is trivially destructible, so T is built over it directly; if
    // T's constructor throws, the error is put back.
    const error_code previous = error_;
    try {
      construct_value(std::forward<U>(value));
    } catch (...) {
      construct_error(previous);
      throw;
    }
    has_value_ = true;
  }
  // By value: `failure` may live inside the value destroyed here.
  void assign_error(error_code failure) noexcept {
    if (has_value_) {
      value_.~T();
      has_value_ = false;
    }
    construct_error(failure);
  }
};

// Empty bases that delete one special member each when T lacks it, so that
// result<T>'s implicit copy and move operations, and the type traits that ask
// about them, follow T. Allowed gates delete nothing.
template <bool Allowed>
struct copy_construct_gate {};
template <>
struct copy_construct_gate<false> {
  copy_construct_gate() = default;
  copy_construct_gate(const copy_construct_gate&) = delete;
  copy_construct_gate(copy_construct_gate&&) = default;
  copy_construct_gate& operator=(const copy_construct_gate&) = default;
  copy_construct_gate& operator=(copy_construct_gate&&) = default;
};

template <bool Allowed>
struct move_construct_gate {};
template <>
struct move_construct_gate<false> {
  move_construct_gate() = default;
  move_construct_gate(const move_construct_gate&) = default;
  move_construct_gate(move_construct_gate&&) = delete;
  move_construct_gate& operator=(const move_construct_gate&) = default;
  move_construct_gate& operator=(move_construct_gate&&) = default;
};

template <bool Allowed>
struct copy_assign_gate {};
template <>
struct copy_assign_gate<false> {
  copy_assign_gate() = default;
  copy_assign_gate(const copy_assign_gate&) = default;
  copy_assign_gate(copy_assign_gate&&) = default;
  copy_assign_gate& operator=(const copy_assign_gate&) = delete;
  copy_assign_gate& operator=(copy_assign_gate&&) = default;
};

template <bool Allowed>
struct move_assign_gate {};
template <>
struct move_assign_gate<false> {
  move_assign_gate() = default;
  move_assign_gate(const move_assign_gate&) = default;
  move_assign_gate(move_assign_gate&&) = default;
  move_assign_gate& operator=(const move_assign_gate&) = default;
  move_assign_gate& operator=(move_assign_gate&&) = delete;
};

}  // namespace detail
}  // namespace system
}  // namespace vekra

#endif  // VEKRA_SYSTEM_RESULT_HPP_
