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
// Fallible steps chain without an `if` per step: each runs only when the one
// before it succeeded, and the first error travels to the end.
//
//   vekra::system::result<int> sum = parse_digit(a)
//       .and_then([&](int x) { return parse_digit(b).transform([x](int y) { return x + y; }); })
//       .or_else([](vekra::system::error_code ec) -> vekra::system::result<int> {
//         if (ec == vekra::system::errc::invalid_argument) return 0;
//         return ec;
//       });
//
// A result holds its value inside itself (no allocation) and destroys it with
// itself. It is the value, then the error's category address, null for a
// value: result<int> and result<void> are as large as an error_code, come back
// in registers where the calling convention allows that size, and a success is
// made and tested without a call into the library. It is a plain value: any
// number of threads may read one result at once; writing needs the caller's
// own synchronisation, as for T.
//
// Needs exceptions enabled (`value()` throws).

#ifndef VEKRA_SYSTEM_RESULT_HPP_
#define VEKRA_SYSTEM_RESULT_HPP_

#include <cassert>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "vekra/system/detail/result_storage.hpp"
#include "vekra/system/errc.hpp"
#include "vekra/system/error_code.hpp"
#include "vekra/system/system_error.hpp"

// Members that C++14 lets be constexpr and C++11 does not (in C++11 a
// constexpr member function is const, which the non-const overloads are not).
#if __cplusplus >= 201402L
#define VEKRA_SYSTEM_CONSTEXPR14 constexpr
#else
#define VEKRA_SYSTEM_CONSTEXPR14
#endif

// Members that change the value or the error: constexpr from C++20, where
// constant evaluation may change which member of a union holds an object.
#if defined(__cpp_constexpr) && __cpp_constexpr >= 201907L && \
    defined(__cpp_lib_constexpr_dynamic_alloc) && __cpp_lib_constexpr_dynamic_alloc >= 201907L
#define VEKRA_SYSTEM_CONSTEXPR20 constexpr
#else
#define VEKRA_SYSTEM_CONSTEXPR20
#endif

// A result that is made and dropped is most likely an error left unread:
// [[nodiscard]] from C++17, and before where the compiler has the attribute
// on a class (GCC takes [[nodiscard]] itself, clang its own spelling).
#if __cplusplus >= 201703L || (defined(__GNUC__) && !defined(__clang__))
#define VEKRA_SYSTEM_NODISCARD [[nodiscard]]
#elif defined(__clang__)
#define VEKRA_SYSTEM_NODISCARD [[clang::warn_unused_result]]
#else
#define VEKRA_SYSTEM_NODISCARD
#endif

// A return type that C++14 deduces from the body and C++11 spells out.
#if __cplusplus >= 201402L
#define VEKRA_SYSTEM_DEDUCED(...) auto
#else
#define VEKRA_SYSTEM_DEDUCED(...) __VA_ARGS__
#endif

namespace vekra {
namespace system {

// in_place_t, in_place
//
// Asks a result<T> to construct its value from the arguments that follow,
// with T's own constructor, explicit ones included:
//
//   vekra::system::result<std::string> dashes(vekra::system::in_place, 3, '-');  // "---"
struct in_place_t {
  explicit in_place_t() = default;
};
#if __cplusplus >= 201703L
inline constexpr in_place_t in_place{};
#else
constexpr in_place_t in_place{};
#endif

// result<T>
//
// Either a T (the value) or an error_code (the error), never both and never
// neither.
//
// Made from:
//   * a value: anything T can be constructed from (`return 42;`), implicitly
//     when T converts from it implicitly and explicitly otherwise, as T itself
//     would be; `result<T>(in_place, args...)` constructs T from `args`;
//   * an error_code (`return error_code(EINVAL, generic_category());`), an
//     enumerator of a code enumeration (`is_error_code_enum`), or an `errc`
//     (the generic code of that value): an error. An error source is always an
//     error, even when T could also be made from it (result<error_condition>
//     made from errc::io_error holds the error); make a value of it explicitly
//     instead: `return error_condition(errc::io_error);`.
//   * A code whose value is 0 is no error, so it cannot explain a missing
//     value: a result<T> made from one holds errc::invalid_argument (EINVAL in
//     the generic category) instead, because the argument it was handed does
//     not describe an error. It never holds a value-0 error, so `!r` and
//     `r.error()` always agree (result<void> differs: there a 0 code is
//     success). The same holds wherever a result<T> takes an error: from an
//     assignment, or from what transform_error's function returns.
//   * a result<U> of another value type: its value converted (implicitly when
//     U converts to T implicitly), or its error.
//
// Default constructed (`result<T> r;`, `return {};`) where T is default
// constructible: a value-initialised T (0 for an int), as std::expected.
//
// T is any object type that is not const or volatile and whose destructor
// does not throw. T need not be default constructible and may be move-only. A
// result is copyable, movable and assignable exactly when T is, and moving it
// is noexcept when moving T is. Its copy and move constructors are trivial
// when T's are, its destructor when T's is, and its assignments when T's
// assignment, constructor and destructor all are; so result<int> is trivially
// copyable, and a literal type: `constexpr result<int> r = 5;` compiles, and
// the constructors and the const observers are constexpr (the non-const ones
// from C++14). The conversions from a result<U> are constant expressions for
// any literal T from C++17 on, and before where T moves trivially. From C++14
// the comparisons and the monadic operations are constexpr too (constant
// where T's own operations and f are), and from C++20 the assignments,
// emplace and swap.
//
// Marked [[nodiscard]] (from C++17, and where the compiler has it earlier):
// a call whose result is dropped warns, since it is most likely an error no
// one looked at. Write `(void)f();` where dropping it is meant.
//
// Rejected at compile time, because a result could not tell its value from
// its error: a T that an error_code converts to implicitly (error_code
// itself, result<U>, a class with an implicit constructor from a code), so
// that `return ec;` would be ambiguous; and errc or a code enumeration, which
// would always be taken as the error. A T with an explicit constructor from a
// code is fine: `return ec;` is the error.
//
// Exception safety: an operation that throws leaves the result valid. When an
// assignment, emplace or swap turns an error into a value and T's constructor
// throws, the result keeps its error; emplace also keeps an old value (it
// builds the new one aside when that may throw); swap of a value with an error
// leaves both as they were if T's move constructor does. In all other cases
// the guarantee is T's own.
//
// Accessors:
//   has_value(), explicit operator bool  whether it holds a value (`if (r)`
//                                         tests this, also for result<bool>)
//   *r, r->member                         the value; there must be one
//   r.value()                             the value, or throws
//                                         system_error(r.error())
//   r.error()                             the error, or error_code() (0 in the
//                                         system category) when there is a value
//   r.value_or(fallback)                  the value, or T(fallback); the
//                                         fallback may be a braced list of
//                                         T's (`r.value_or({0, 0})`)
//   r.error_or(fallback)                  the error, or `fallback` (an error
//                                         source) when there is a value
// On an rvalue result, *r, value() and value_or move the value out.
//
// Changes:
//   r = value, r = other_result           assign; other_result may be a
//                                         result<U> of another value type
//   r = error                             an error_code, errc or code
//                                         enumerator: the error, for any T
//                                         (T need not be assignable; the value
//                                         is destroyed), errc::invalid_argument
//                                         for a 0 code; never throws for the
//                                         first two
//   r.emplace(args...)                    destroys what it holds and constructs
//                                         T from `args`; returns the new value.
//                                         Only where T's construction from
//                                         `args`, or T's move, cannot throw;
//                                         noexcept where the construction is
//   r.swap(other), swap(a, b)             trade contents
//
// Monadic operations, each on lvalues and rvalues (from an rvalue the value is
// moved on, into f or into the result returned), with f called only when it
// is needed:
//   r.and_then(f)        f(value), which returns a result<U>; or r's error
//   r.transform(f)       result<U> holding f(value) (result<void> if f returns
//                        void); or r's error
//   r.or_else(f)         r's value; or f(error), which returns a result<T>
//   r.transform_error(f) r's value; or f(error), an error_code (or errc) that
//                        becomes the error
// The error is handed to f as error() gives it, an error_code by value.
// or_else and transform_error copy the value into the result they return (or
// move it, from an rvalue), so they exist only where T allows that: not on a
// const result<std::unique_ptr<X>>, nor on an lvalue one. f may be a generic
// lambda that works only with the kind of reference the call passes (from
// C++14 on, where the return types of and_then and transform are deduced):
//
//   result<std::vector<int>> numbers = std::vector<int>{};
//   numbers.transform([](auto& v) { v.push_back(1); return v.size(); });  // 1
//
// Comparisons (== and !=, in either order):
//   two results    equal when both hold values that compare equal, or both
//                  hold errors that are the same code
//   a value        equal when r holds a value equal to it
//   an error_code, a code enumerator or an errc
//                  equal when r holds an error equal to it; errc compares as
//                  a condition, so a system code can equal errc::...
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
//   vekra::system::result<int> area = make_widget(4).transform(&widget::area);
//   std::unique_ptr<widget> owned = std::move(made).value();
template <typename T>
class VEKRA_SYSTEM_NODISCARD result
    : private detail::result_move_assign<T>,
      private detail::copy_construct_gate<std::is_copy_constructible<T>::value>,
      private detail::move_construct_gate<std::is_move_constructible<T>::value>,
      private detail::copy_assign_gate<std::is_copy_constructible<T>::value &&
                                       std::is_copy_assignable<T>::value>,
      private detail::move_assign_gate<std::is_move_constructible<T>::value &&
                                       std::is_move_assignable<T>::value>,
      private detail::error_comparisons<result<T>> {
  typedef detail::result_move_assign<T> storage;
  template <typename>
  friend class result;

 public:
  typedef T value_type;
  typedef error_code error_type;
  template <typename U>
  using rebind = result<U>;

  // A value-initialised T.
  template <typename U = T,
            typename std::enable_if<std::is_default_constructible<U>::value, int>::type = 0>
  constexpr result() noexcept(std::is_nothrow_default_constructible<T>::value)
      : storage(detail::value_tag()) {}

  // A value, constructed from `value`.
  template <typename U = T,
            typename std::enable_if<
                detail::all_of<detail::is_value_source<T, U&&>, std::is_convertible<U&&, T>>::value,
                int>::type = 0>
  constexpr result(U&& value) noexcept(std::is_nothrow_constructible<T, U&&>::value)
      : storage(detail::value_tag(), std::forward<U>(value)) {}
  template <
      typename U = T,
      typename std::enable_if<detail::all_of<detail::is_value_source<T, U&&>,
                                             detail::negation<std::is_convertible<U&&, T>>>::value,
                              int>::type = 0>
  constexpr explicit result(U&& value) noexcept(std::is_nothrow_constructible<T, U&&>::value)
      : storage(detail::value_tag(), std::forward<U>(value)) {}

  // A value, constructed from `args`.
  template <typename... Args,
            typename std::enable_if<std::is_constructible<T, Args&&...>::value, int>::type = 0>
  constexpr explicit result(in_place_t, Args&&... args)
      : storage(detail::value_tag(), std::forward<Args>(args)...) {}
  template <
      typename U, typename... Args,
      typename std::enable_if<std::is_constructible<T, std::initializer_list<U>&, Args&&...>::value,
                              int>::type = 0>
  constexpr explicit result(in_place_t, std::initializer_list<U> list, Args&&... args)
      : storage(detail::value_tag(), list, std::forward<Args>(args)...) {}

  // An error: `code`, or errc::invalid_argument if `code` is 0.
  constexpr result(error_code code) noexcept : storage(detail::failure_for(code)) {}

  // An error: the code that `make_error_code(e)` gives, found by
  // argument-dependent lookup as for error_code's own conversion.
  template <typename E, typename = typename std::enable_if<detail::is_error_enum<E>::value>::type>
  constexpr result(E e) : result(error_code(make_error_code(e))) {}

  // Another result's value, converted to T, or its error.
  template <typename U,
            typename std::enable_if<detail::all_of<detail::is_result_conversion<T, U, const U&>,
                                                   std::is_convertible<const U&, T>>::value,
                                    int>::type = 0>
  constexpr result(const result<U>& other)
      : result(conversion_tag(), built_aside(), storage_of(other)) {}
  template <typename U,
            typename std::enable_if<
                detail::all_of<detail::is_result_conversion<T, U, const U&>,
                               detail::negation<std::is_convertible<const U&, T>>>::value,
                int>::type = 0>
  constexpr explicit result(const result<U>& other)
      : result(conversion_tag(), built_aside(), storage_of(other)) {}
  template <typename U,
            typename std::enable_if<detail::all_of<detail::is_result_conversion<T, U, U&&>,
                                                   std::is_convertible<U&&, T>>::value,
                                    int>::type = 0>
  constexpr result(result<U>&& other)
      : result(conversion_tag(), built_aside(), storage_of(static_cast<result<U>&&>(other))) {}
  template <typename U, typename std::enable_if<
                            detail::all_of<detail::is_result_conversion<T, U, U&&>,
                                           detail::negation<std::is_convertible<U&&, T>>>::value,
                            int>::type = 0>
  constexpr explicit result(result<U>&& other)
      : result(conversion_tag(), built_aside(), storage_of(static_cast<result<U>&&>(other))) {}

  // The value `value`: assigned to the value there is, or constructed in
  // place of the error.
  template <typename U = T,
            typename std::enable_if<
                detail::all_of<detail::is_value_source<T, U&&>, std::is_assignable<T&, U&&>>::value,
                int>::type = 0>
  VEKRA_SYSTEM_CONSTEXPR20 result& operator=(U&& value) noexcept(
      std::is_nothrow_constructible<T, U&&>::value&& std::is_nothrow_assignable<T&, U&&>::value) {
    this->assign_value(std::forward<U>(value));
    return *this;
  }
  // Another result's value or error, as assigning each of them would.
  template <typename U,
            typename std::enable_if<detail::all_of<detail::is_result_conversion<T, U, const U&>,
                                                   std::is_assignable<T&, const U&>>::value,
                                    int>::type = 0>
  VEKRA_SYSTEM_CONSTEXPR20 result& operator=(const result<U>& other) {
    this->assign_from(storage_of(other));
    return *this;
  }
  template <typename U,
            typename std::enable_if<detail::all_of<detail::is_result_conversion<T, U, U&&>,
                                                   std::is_assignable<T&, U&&>>::value,
                                    int>::type = 0>
  VEKRA_SYSTEM_CONSTEXPR20 result& operator=(result<U>&& other) {
    this->assign_from(storage_of(std::move(other)));
    return *this;
  }
  // The error `error` (errc::invalid_argument if it is a 0 code), in place of
  // what there was. Needs nothing of T but its destructor, which cannot
  // throw. A template, so that `r = {}` is not taken for an error.
  template <typename E, typename std::enable_if<detail::is_error_source<E>::value, int>::type = 0>
  VEKRA_SYSTEM_CONSTEXPR20 result& operator=(const E& error) noexcept(
      std::is_same<E, error_code>::value || std::is_same<E, errc>::value) {
    this->assign_error(detail::failure_for(detail::to_error_code(error)));
    return *this;
  }

  // A new value constructed from `args`, in place of what there was.
  template <typename... Args,
            typename std::enable_if<detail::can_emplace<T, Args&&...>::value, int>::type = 0>
  VEKRA_SYSTEM_CONSTEXPR20 T& emplace(Args&&... args) noexcept(
      std::is_nothrow_constructible<T, Args&&...>::value) {
    this->emplace_value(
        std::integral_constant<bool, std::is_nothrow_constructible<T, Args&&...>::value>(),
        std::forward<Args>(args)...);
    return this->payload_.value;
  }
  template <typename U, typename... Args,
            typename std::enable_if<
                detail::can_emplace<T, std::initializer_list<U>&, Args&&...>::value, int>::type = 0>
  VEKRA_SYSTEM_CONSTEXPR20 T& emplace(std::initializer_list<U> list, Args&&... args) noexcept(
      std::is_nothrow_constructible<T, std::initializer_list<U>&, Args&&...>::value) {
    this->emplace_value(
        std::integral_constant<
            bool, std::is_nothrow_constructible<T, std::initializer_list<U>&, Args&&...>::value>(),
        list, std::forward<Args>(args)...);
    return this->payload_.value;
  }

  template <typename U = T, typename std::enable_if<detail::can_swap<U>::value, int>::type = 0>
  VEKRA_SYSTEM_CONSTEXPR20 void swap(result& other) noexcept(detail::is_nothrow_swap<T>::value) {
    this->swap_with(other);
  }
  template <typename U = T, typename std::enable_if<detail::can_swap<U>::value, int>::type = 0>
  friend VEKRA_SYSTEM_CONSTEXPR20 void swap(result& a,
                                            result& b) noexcept(detail::is_nothrow_swap<T>::value) {
    a.swap_with(b);
  }

  constexpr bool has_value() const noexcept { return this->holds_value(); }
  constexpr explicit operator bool() const noexcept { return this->holds_value(); }

  // The value. There must be one.
  VEKRA_SYSTEM_CONSTEXPR14 T& operator*() & noexcept {
    return assert(this->has_value() && "result has no value"), this->payload_.value;
  }
  constexpr const T& operator*() const& noexcept {
    return assert(this->has_value() && "result has no value"), this->payload_.value;
  }
  VEKRA_SYSTEM_CONSTEXPR14 T&& operator*() && noexcept { return static_cast<T&&>(**this); }
  constexpr const T&& operator*() const&& noexcept { return static_cast<const T&&>(**this); }
  VEKRA_SYSTEM_CONSTEXPR14 T* operator->() noexcept { return detail::address_of(**this); }
  constexpr const T* operator->() const noexcept { return detail::address_of(**this); }

  // The value; throws system_error(error()) when there is none.
  VEKRA_SYSTEM_CONSTEXPR14 T& value() & {
    return this->has_value() ? this->payload_.value : (throw_error(), this->payload_.value);
  }
  constexpr const T& value() const& {
    return this->has_value() ? this->payload_.value : (throw_error(), this->payload_.value);
  }
  VEKRA_SYSTEM_CONSTEXPR14 T&& value() && { return static_cast<T&&>(value()); }
  constexpr const T&& value() const&& { return static_cast<const T&&>(value()); }

  // The error, or error_code() (0 in the system category) when there is a
  // value. Never a value-0 code when there is no value.
  constexpr error_code error() const noexcept {
    return this->has_value() ? error_code() : this->stored_error();
  }

  // A copy of the value (or, from an rvalue result, the value moved out), or
  // T made from `fallback` when there is none. Under AddressSanitizer GCC can
  // lose the category that guards the read and warn that a value made over an
  // error (a std::pair, whose second half no error writes) may be
  // uninitialised; silenced for these reads only, as for stored_error().
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
  template <typename U = T>
  constexpr T value_or(U&& fallback) const& {
    static_assert(std::is_copy_constructible<T>::value && std::is_convertible<U&&, T>::value,
                  "value_or on an lvalue copies the value: T must be copyable, and the fallback "
                  "must convert to T");
    return this->has_value() ? this->payload_.value : static_cast<T>(std::forward<U>(fallback));
  }
  template <typename U = T>
  VEKRA_SYSTEM_CONSTEXPR14 T value_or(U&& fallback) && {
    static_assert(std::is_move_constructible<T>::value && std::is_convertible<U&&, T>::value,
                  "value_or on an rvalue moves the value: T must be movable, and the fallback "
                  "must convert to T");
    return this->has_value() ? std::move(this->payload_.value)
                             : static_cast<T>(std::forward<U>(fallback));
  }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

  // The error, or `fallback` as a code when there is a value.
  template <typename G = error_code,
            typename std::enable_if<detail::is_error_source<G>::value, int>::type = 0>
  error_code error_or(G&& fallback) const {
    return this->has_value() ? detail::to_error_code(std::forward<G>(fallback))
                             : this->stored_error();
  }

  // The return types of and_then and transform are deduced from C++14 on:
  // spelled out, the return type of every overload would call f's type with
  // that overload's kind of reference during overload resolution, so a
  // generic lambda that only works on a non-const value would fail the call
  // through the const overloads it is never meant for.
  template <typename F>
  VEKRA_SYSTEM_CONSTEXPR14 VEKRA_SYSTEM_DEDUCED(detail::and_then_result_t<F, T&>)
      and_then(F&& f) & {
    return and_then_of<T&>(*this, std::forward<F>(f));
  }
  template <typename F>
  VEKRA_SYSTEM_CONSTEXPR14 VEKRA_SYSTEM_DEDUCED(detail::and_then_result_t<F, const T&>)
      and_then(F&& f) const& {
    return and_then_of<const T&>(*this, std::forward<F>(f));
  }
  template <typename F>
  VEKRA_SYSTEM_CONSTEXPR14 VEKRA_SYSTEM_DEDUCED(detail::and_then_result_t<F, T&&>)
      and_then(F&& f) && {
    return and_then_of<T&&>(*this, std::forward<F>(f));
  }
  template <typename F>
  VEKRA_SYSTEM_CONSTEXPR14 VEKRA_SYSTEM_DEDUCED(detail::and_then_result_t<F, const T&&>)
      and_then(F&& f) const&& {
    return and_then_of<const T&&>(*this, std::forward<F>(f));
  }

  template <typename F>
  VEKRA_SYSTEM_CONSTEXPR14 VEKRA_SYSTEM_DEDUCED(detail::transform_result_t<F, T&>)
      transform(F&& f) & {
    return transform_of<T&>(*this, std::forward<F>(f));
  }
  template <typename F>
  VEKRA_SYSTEM_CONSTEXPR14 VEKRA_SYSTEM_DEDUCED(detail::transform_result_t<F, const T&>)
      transform(F&& f) const& {
    return transform_of<const T&>(*this, std::forward<F>(f));
  }
  template <typename F>
  VEKRA_SYSTEM_CONSTEXPR14 VEKRA_SYSTEM_DEDUCED(detail::transform_result_t<F, T&&>)
      transform(F&& f) && {
    return transform_of<T&&>(*this, std::forward<F>(f));
  }
  template <typename F>
  VEKRA_SYSTEM_CONSTEXPR14 VEKRA_SYSTEM_DEDUCED(detail::transform_result_t<F, const T&&>)
      transform(F&& f) const&& {
    return transform_of<const T&&>(*this, std::forward<F>(f));
  }

  // or_else and transform_error copy (or move) the value into the result
  // they return, so each overload exists only where T can be made from its
  // kind of reference to the value: `const result<std::unique_ptr<X>>&` has
  // neither. f is called with the error alone, the same call for every
  // overload, so their return types name it: a call with an f that cannot
  // take an error_code is no candidate at all.
  template <typename F, typename Value = T&,
            typename std::enable_if<std::is_constructible<T, Value>::value, int>::type = 0>
  VEKRA_SYSTEM_CONSTEXPR14 detail::or_else_result_t<F> or_else(F&& f) & {
    return or_else_of<Value>(*this, std::forward<F>(f));
  }
  template <typename F, typename Value = const T&,
            typename std::enable_if<std::is_constructible<T, Value>::value, int>::type = 0>
  VEKRA_SYSTEM_CONSTEXPR14 detail::or_else_result_t<F> or_else(F&& f) const& {
    return or_else_of<Value>(*this, std::forward<F>(f));
  }
  template <typename F, typename Value = T&&,
            typename std::enable_if<std::is_constructible<T, Value>::value, int>::type = 0>
  VEKRA_SYSTEM_CONSTEXPR14 detail::or_else_result_t<F> or_else(F&& f) && {
    return or_else_of<Value>(*this, std::forward<F>(f));
  }
  template <typename F, typename Value = const T&&,
            typename std::enable_if<std::is_constructible<T, Value>::value, int>::type = 0>
  VEKRA_SYSTEM_CONSTEXPR14 detail::or_else_result_t<F> or_else(F&& f) const&& {
    return or_else_of<Value>(*this, std::forward<F>(f));
  }

  template <typename F, typename Value = T&,
            typename std::enable_if<std::is_constructible<T, Value>::value, int>::type = 0>
  VEKRA_SYSTEM_CONSTEXPR14 detail::transform_error_result_t<F, result> transform_error(F&& f) & {
    return transform_error_of<Value>(*this, std::forward<F>(f));
  }
  template <typename F, typename Value = const T&,
            typename std::enable_if<std::is_constructible<T, Value>::value, int>::type = 0>
  VEKRA_SYSTEM_CONSTEXPR14 detail::transform_error_result_t<F, result> transform_error(
      F&& f) const& {
    return transform_error_of<Value>(*this, std::forward<F>(f));
  }
  template <typename F, typename Value = T&&,
            typename std::enable_if<std::is_constructible<T, Value>::value, int>::type = 0>
  VEKRA_SYSTEM_CONSTEXPR14 detail::transform_error_result_t<F, result> transform_error(F&& f) && {
    return transform_error_of<Value>(*this, std::forward<F>(f));
  }
  template <typename F, typename Value = const T&&,
            typename std::enable_if<std::is_constructible<T, Value>::value, int>::type = 0>
  VEKRA_SYSTEM_CONSTEXPR14 detail::transform_error_result_t<F, result> transform_error(
      F&& f) const&& {
    return transform_error_of<Value>(*this, std::forward<F>(f));
  }

  // Equal when both hold equal values or both the same error.
  template <typename U,
            typename std::enable_if<detail::is_equality_comparable<T, U>::value, int>::type = 0>
  friend constexpr bool operator==(const result& a, const result<U>& b) {
    return a.has_value() == b.has_value() &&
           (a.has_value() ? static_cast<bool>(*a == *b) : a.error() == b.error());
  }
  template <typename U,
            typename std::enable_if<detail::is_equality_comparable<T, U>::value, int>::type = 0>
  friend constexpr bool operator!=(const result& a, const result<U>& b) {
    return !(a == b);
  }
  // Equal when r holds a value equal to `value`.
  template <typename U,
            typename std::enable_if<detail::is_value_comparand<T, U>::value, int>::type = 0>
  friend constexpr bool operator==(const result& r, const U& value) {
    return r.has_value() && static_cast<bool>(*r == value);
  }
  template <typename U,
            typename std::enable_if<detail::is_value_comparand<T, U>::value, int>::type = 0>
  friend constexpr bool operator==(const U& value, const result& r) {
    return r == value;
  }
  template <typename U,
            typename std::enable_if<detail::is_value_comparand<T, U>::value, int>::type = 0>
  friend constexpr bool operator!=(const result& r, const U& value) {
    return !(r == value);
  }
  template <typename U,
            typename std::enable_if<detail::is_value_comparand<T, U>::value, int>::type = 0>
  friend constexpr bool operator!=(const U& value, const result& r) {
    return !(r == value);
  }

 private:
  // The value of T from what f returns; for transform.
  template <typename F, typename... Args>
  constexpr result(detail::call_tag tag, F&& f, Args&&... args)
      : storage(tag, std::forward<F>(f), std::forward<Args>(args)...) {}

  // The conversions from a result<U>, given its storage. The value is built
  // in place, which constant evaluation allows from C++17 on (see the
  // storage's from_tag constructor). Before, a T whose move is trivial is
  // built aside and moved in, which it allows in every standard.
  struct conversion_tag {};
#if __cplusplus >= 201703L
  typedef std::false_type built_aside;
#else
  typedef std::integral_constant<bool, std::is_trivially_move_constructible<T>::value> built_aside;
#endif
  template <typename Other>
  constexpr result(conversion_tag, std::true_type, Other&& other)
      : result(other.holds_value() ? result(in_place_t(), std::forward<Other>(other).payload_.value)
                                   : result(other.stored_error())) {}
  template <typename Other>
  constexpr result(conversion_tag, std::false_type, Other&& other)
      : storage(detail::from_tag(), std::forward<Other>(other)) {}

  template <typename U>
  static constexpr const detail::result_base<U>& storage_of(const result<U>& other) noexcept {
    return other;
  }
  template <typename U>
  static constexpr detail::result_base<U>&& storage_of(result<U>&& other) noexcept {
    return static_cast<detail::result_base<U>&&>(other);
  }

  [[noreturn]] void throw_error() const { throw system_error(this->stored_error()); }

  // The monadic operations, for each kind of reference `Value` to the value.
  template <typename Value, typename Self, typename F>
  static VEKRA_SYSTEM_CONSTEXPR14 detail::and_then_result_t<F, Value> and_then_of(Self& self,
                                                                                  F&& f) {
    typedef detail::and_then_result_t<F, Value> next;
    static_assert(detail::is_result<next>::value, "and_then's function must return a result");
    if (self.has_value())
      return detail::invoke(std::forward<F>(f), static_cast<Value>(self.payload_.value));
    return next(self.stored_error());
  }
  template <typename Value, typename Self, typename F>
  static VEKRA_SYSTEM_CONSTEXPR14 detail::transform_result_t<F, Value> transform_of(Self& self,
                                                                                    F&& f) {
    typedef detail::transform_result_t<F, Value> next;
    if (self.has_value()) {
      return next(detail::call_tag(), std::forward<F>(f), static_cast<Value>(self.payload_.value));
    }
    return next(self.stored_error());
  }
  template <typename Value, typename Self, typename F>
  static VEKRA_SYSTEM_CONSTEXPR14 detail::or_else_result_t<F> or_else_of(Self& self, F&& f) {
    typedef detail::or_else_result_t<F> next;
    static_assert(detail::is_result_of<next, T>::value,
                  "or_else's function must return a result of the same value type");
    if (self.has_value()) return next(in_place_t(), static_cast<Value>(self.payload_.value));
    return detail::invoke(std::forward<F>(f), self.error());
  }
  template <typename Value, typename Self, typename F>
  static VEKRA_SYSTEM_CONSTEXPR14 result transform_error_of(Self& self, F&& f) {
    typedef detail::invoke_result_t<F, error_code> mapped;
    static_assert(detail::is_error_source<mapped>::value,
                  "transform_error's function must return an error_code or an errc");
    if (self.has_value()) return result(in_place_t(), static_cast<Value>(self.payload_.value));
    return result(detail::invoke(std::forward<F>(f), self.error()));
  }
};

// result<void>
//
// The outcome of an operation that computes nothing: success or an
// error_code. Exactly the code, so a 0 code is success and `return ec;` after
// a call that reported into `ec` hands its outcome on.
//
//   result<void>()  and `return {};`   success (also result<void>(in_place))
//   result<void>(code)                 an error, or success if code is 0
//   result<void>(errc::...)            an error (a code enumerator likewise)
//
// `value()` returns nothing and throws system_error(error()) on an error;
// `error()` is error_code() (0 in the system category) on success, whatever
// category the 0 code it was made from had. `emplace()` makes it a success.
// `*r` does nothing and needs success, as `*r` of a result<T> needs a value,
// so that generic code can write `*r` for any result.
// error_or, swap and the comparisons with results and errors work as for
// result<T>; so do the monadic operations, which call f with no argument
// where result<T> passes the value (and_then's f returns a result<U>,
// transform's f a U or nothing). A 0 code from transform_error's f is
// success, as from any other source. Trivially copyable and destructible.
//
// Example:
//
//   vekra::system::result<void> check_port(int port) {
//     if (port < 1 || port > 65535) return vekra::system::errc::result_out_of_range;
//     return {};
//   }
//   check_port(80).value();  // does not throw
//   check_port(0).and_then(open_listener);  // open_listener is not called
template <>
class VEKRA_SYSTEM_NODISCARD result<void> : private detail::void_result_storage,
                                            private detail::error_comparisons<result<void>> {
  typedef detail::void_result_storage storage;
  template <typename>
  friend class result;

 public:
  typedef void value_type;
  typedef error_code error_type;
  template <typename U>
  using rebind = result<U>;

  constexpr result() noexcept {}
  constexpr explicit result(in_place_t) noexcept {}
  constexpr result(error_code code) noexcept : storage(code) {}
  template <typename E, typename = typename std::enable_if<detail::is_error_enum<E>::value>::type>
  constexpr result(E e) : result(error_code(make_error_code(e))) {}

  VEKRA_SYSTEM_CONSTEXPR14 void emplace() noexcept { *this = result(); }
  VEKRA_SYSTEM_CONSTEXPR14 void swap(result& other) noexcept {
    const result held = *this;
    *this = other;
    other = held;
  }
  friend VEKRA_SYSTEM_CONSTEXPR14 void swap(result& a, result& b) noexcept { a.swap(b); }

  constexpr bool has_value() const noexcept { return this->holds_value(); }
  constexpr explicit operator bool() const noexcept { return this->holds_value(); }
  // Nothing, as `*r` for generic code written for any result<T>. There must
  // be success.
  VEKRA_SYSTEM_CONSTEXPR14 void operator*() const noexcept {
    assert(this->holds_value() && "result has no value");
  }
  void value() const {
    if (!this->holds_value()) throw system_error(this->stored_error());
  }
  constexpr error_code error() const noexcept {
    return this->holds_value() ? error_code() : this->stored_error();
  }
  template <typename G = error_code,
            typename std::enable_if<detail::is_error_source<G>::value, int>::type = 0>
  error_code error_or(G&& fallback) const {
    return this->holds_value() ? detail::to_error_code(std::forward<G>(fallback))
                               : this->stored_error();
  }

  template <typename F>
  VEKRA_SYSTEM_CONSTEXPR14 detail::and_then_result_t<F> and_then(F&& f) const {
    typedef detail::and_then_result_t<F> next;
    static_assert(detail::is_result<next>::value, "and_then's function must return a result");
    if (this->holds_value()) return detail::invoke(std::forward<F>(f));
    return next(this->stored_error());
  }
  template <typename F>
  VEKRA_SYSTEM_CONSTEXPR14 detail::transform_result_t<F> transform(F&& f) const {
    typedef detail::transform_result_t<F> next;
    if (this->holds_value()) return next(detail::call_tag(), std::forward<F>(f));
    return next(this->stored_error());
  }
  template <typename F>
  VEKRA_SYSTEM_CONSTEXPR14 detail::or_else_result_t<F> or_else(F&& f) const {
    static_assert(detail::is_result_of<detail::or_else_result_t<F>, void>::value,
                  "or_else's function must return a result of the same value type");
    if (this->holds_value()) return result();
    return detail::invoke(std::forward<F>(f), this->stored_error());
  }
  template <typename F>
  VEKRA_SYSTEM_CONSTEXPR14 detail::transform_error_result_t<F, result> transform_error(
      F&& f) const {
    static_assert(detail::is_error_source<detail::invoke_result_t<F, error_code>>::value,
                  "transform_error's function must return an error_code or an errc");
    if (this->holds_value()) return result();
    return result(detail::invoke(std::forward<F>(f), this->stored_error()));
  }

  // Equal when both succeeded or both hold the same error.
  friend constexpr bool operator==(const result& a, const result& b) noexcept {
    return a.same_outcome(b);
  }
  friend constexpr bool operator!=(const result& a, const result& b) noexcept { return !(a == b); }

 private:
  // Success, after calling f; for transform to void.
  template <typename F, typename... Args>
  VEKRA_SYSTEM_CONSTEXPR14 result(detail::call_tag, F&& f, Args&&... args) {
    detail::invoke(std::forward<F>(f), std::forward<Args>(args)...);
  }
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

}  // namespace system
}  // namespace vekra

#undef VEKRA_SYSTEM_CONSTEXPR14
#undef VEKRA_SYSTEM_CONSTEXPR20
#undef VEKRA_SYSTEM_NODISCARD
#undef VEKRA_SYSTEM_DEDUCED

#endif  // VEKRA_SYSTEM_RESULT_HPP_
