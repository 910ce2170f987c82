// vekra/system/detail/result_storage.hpp
// -----------------------------------------------------------------------------
//
// The machinery behind result.hpp, not for callers: how a result<T> stores its
// value or error, the layers over that storage that make each copy and move
// operation trivial exactly when T's is, the gates that delete the ones T
// lacks, the traits that sort a result's arguments into values and errors, and
// the call helper of the monadic operations. Include result.hpp instead.

#ifndef VEKRA_SYSTEM_DETAIL_RESULT_STORAGE_HPP_
#define VEKRA_SYSTEM_DETAIL_RESULT_STORAGE_HPP_

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "vekra/system/errc.hpp"
#include "vekra/system/error_code.hpp"

namespace vekra {
namespace system {

template <typename T>
class result;
struct in_place_t;

namespace detail {

template <typename X>
using remove_cvref_t = typename std::remove_cv<typename std::remove_reference<X>::type>::type;

template <typename...>
struct make_void {
  typedef void type;
};

// Conjunction and negation that stop at the first answer, so that a trait
// further on (is_constructible of T from a result, say) is only asked when
// it matters.
template <typename... Conditions>
struct all_of : std::true_type {};
template <typename First, typename... Rest>
struct all_of<First, Rest...>
    : std::conditional<First::value, all_of<Rest...>, std::false_type>::type {};
template <typename Condition>
struct negation : std::integral_constant<bool, !Condition::value> {};

template <typename X>
struct is_result : std::false_type {};
template <typename X>
struct is_result<result<X>> : std::true_type {};

// Whether R is result<T>.
template <typename R, typename T>
struct is_result_of : std::false_type {};
template <typename T>
struct is_result_of<result<T>, T> : std::true_type {};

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

// What a result<T> is made from when it is made from a value: anything T can
// be constructed from that is not an error source, the tag or a result<T>.
// result<bool> takes no result as its value, although bool can be made from
// one.
template <typename T, typename U>
struct is_value_source
    : all_of<negation<std::is_same<remove_cvref_t<U>, result<T>>>,
             negation<std::is_same<remove_cvref_t<U>, in_place_t>>, negation<is_error_source<U>>,
             negation<all_of<std::is_same<T, bool>, is_result<remove_cvref_t<U>>>>,
             std::is_constructible<T, U>> {};

template <typename T, typename U>
struct is_constructible_from_result
    : std::integral_constant<bool, std::is_constructible<T, result<U>&>::value ||
                                       std::is_constructible<T, const result<U>&>::value ||
                                       std::is_constructible<T, result<U>>::value ||
                                       std::is_constructible<T, const result<U>>::value> {};

// Whether a result<T> converts from a result<U> whose value it takes as
// `Source` (const U& or U): T is made from that, and not from the result
// itself, which would make "take the value" and "take the result as a value"
// two meanings of one conversion.
template <typename T, typename U, typename Source>
struct is_result_conversion
    : all_of<
          negation<std::is_same<T, U>>, negation<std::is_void<U>>, std::is_constructible<T, Source>,
          negation<all_of<negation<std::is_same<T, bool>>, is_constructible_from_result<T, U>>>> {};

template <typename T, typename U, typename = void>
struct is_equality_comparable : std::false_type {};
template <typename T, typename U>
struct is_equality_comparable<T, U,
                              typename make_void<decltype(static_cast<bool>(
                                  std::declval<const T&>() == std::declval<const U&>()))>::type>
    : std::true_type {};

// What a result<T> compares with as a value: anything T compares equal with
// that is neither a result nor an error source, which compare as results and
// as errors.
template <typename T, typename U>
struct is_value_comparand : all_of<negation<std::is_void<T>>, negation<is_result<U>>,
                                   negation<is_error_source<U>>, is_equality_comparable<T, U>> {};

namespace swap_lookup {
using std::swap;

template <typename T, typename = void>
struct is_swappable : std::false_type {};
template <typename T>
struct is_swappable<
    T, typename make_void<decltype(swap(std::declval<T&>(), std::declval<T&>()))>::type>
    : std::true_type {};

template <typename T, bool = is_swappable<T>::value>
struct is_nothrow_swappable
    : std::integral_constant<bool, noexcept(swap(std::declval<T&>(), std::declval<T&>()))> {};
template <typename T>
struct is_nothrow_swappable<T, false> : std::false_type {};
}  // namespace swap_lookup

// Two result<T> swap when T is movable and swappable.
template <typename T>
struct can_swap : all_of<std::is_move_constructible<T>, swap_lookup::is_swappable<T>> {};
template <typename T>
struct is_nothrow_swap
    : std::integral_constant<bool, std::is_nothrow_move_constructible<T>::value &&
                                       swap_lookup::is_nothrow_swappable<T>::value> {};

// emplace either builds T in place without throwing, or builds it aside and
// moves it in without throwing: either way a failure leaves the result as it
// was.
template <typename T, typename... Args>
struct can_emplace
    : all_of<std::is_constructible<T, Args...>,
             std::integral_constant<bool, std::is_nothrow_constructible<T, Args...>::value ||
                                              std::is_nothrow_move_constructible<T>::value>> {};

// std::addressof, which is constexpr only from C++17.
template <typename X>
constexpr X* address_of(X& object) noexcept {
#if defined(__GNUC__)
  return __builtin_addressof(object);
#else
  return std::addressof(object);
#endif
}

// The error a result<T> keeps for `code`. A code whose value is 0 says "no
// error", and a result<T> without a value must still say why it has none.
constexpr error_code failure_for(error_code code) noexcept {
  return code ? code : make_error_code(errc::invalid_argument);
}

// An error source as the code a result holds.
constexpr error_code to_error_code(error_code code) noexcept { return code; }
inline error_code to_error_code(errc e) noexcept { return make_error_code(e); }

// invoke(f, args...): calls f, or applies a pointer to member to an object
// given as itself, a reference_wrapper or a pointer (smart ones included).
template <typename X>
struct is_reference_wrapper : std::false_type {};
template <typename X>
struct is_reference_wrapper<std::reference_wrapper<X>> : std::true_type {};

template <typename C, typename O,
          typename std::enable_if<std::is_base_of<C, remove_cvref_t<O>>::value, int>::type = 0>
constexpr O&& member_owner(O&& owner) noexcept {
  return std::forward<O>(owner);
}
template <typename C, typename O,
          typename std::enable_if<is_reference_wrapper<remove_cvref_t<O>>::value, int>::type = 0>
constexpr auto member_owner(O&& owner) noexcept -> decltype(owner.get()) {
  return owner.get();
}
template <typename C, typename O,
          typename std::enable_if<!std::is_base_of<C, remove_cvref_t<O>>::value &&
                                      !is_reference_wrapper<remove_cvref_t<O>>::value,
                                  int>::type = 0>
constexpr auto member_owner(O&& owner) -> decltype(*std::forward<O>(owner)) {
  return *std::forward<O>(owner);
}

template <typename F, typename... Args>
constexpr auto invoke(F&& f, Args&&... args)
    -> decltype(std::forward<F>(f)(std::forward<Args>(args)...)) {
  return std::forward<F>(f)(std::forward<Args>(args)...);
}
template <typename M, typename C, typename O, typename... Args,
          typename std::enable_if<std::is_function<M>::value, int>::type = 0>
constexpr auto invoke(M C::*member, O&& owner, Args&&... args)
    -> decltype((detail::member_owner<C>(std::forward<O>(owner)).*
                 member)(std::forward<Args>(args)...)) {
  return (detail::member_owner<C>(std::forward<O>(owner)).*member)(std::forward<Args>(args)...);
}
// A pointer to a data member reads the member, even one of a callable type.
// (Told apart by M rather than by which expression compiles: i686 GCC lets
// `object.*member_function` name a method type.)
template <typename M, typename C, typename O,
          typename std::enable_if<!std::is_function<M>::value, int>::type = 0>
constexpr auto invoke(M C::*member, O&& owner)
    -> decltype(detail::member_owner<C>(std::forward<O>(owner)).*member) {
  return detail::member_owner<C>(std::forward<O>(owner)).*member;
}

template <typename F, typename... Args>
using invoke_result_t = decltype(detail::invoke(std::declval<F>(), std::declval<Args>()...));

// The results the monadic operations return, for a function F called with
// the value (Value..., nothing for result<void>) or with the error. Aliases,
// so that an overload whose F cannot take that kind of reference to the
// value drops out rather than failing the call.
template <typename F, typename... Value>
using and_then_result_t = remove_cvref_t<invoke_result_t<F, Value...>>;
template <typename F, typename... Value>
using transform_result_t = result<typename std::remove_cv<invoke_result_t<F, Value...>>::type>;
template <typename F>
using or_else_result_t = remove_cvref_t<invoke_result_t<F, error_code>>;
// Result, for an F that can be called with the error.
template <typename F, typename Result>
using transform_error_result_t =
    typename std::conditional<true, Result, invoke_result_t<F, error_code>>::type;

// Tags for the storage's constructors.
struct value_tag {};  // the value, from constructor arguments
struct call_tag {};   // the value, from what a function returns
struct from_tag {};   // the value or the error of another storage

// What T must be, checked before anything is built of it.
template <typename T>
struct result_value_check {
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
  static_assert(!std::is_same<T, in_place_t>::value, "result<T> cannot hold in_place_t");
  static_assert(std::is_nothrow_destructible<T>::value,
                "result<T> needs T's destructor not to throw");
};

// A storage is built from another one's prvalue parts only where the
// language guarantees that the prvalue is the object itself (C++17), which
// is what lets a copy of a T with a non-trivial but constexpr copy run in
// constant evaluation. Before, the copy is made in the constructor's body.
#if __cplusplus >= 201703L
#define VEKRA_SYSTEM_DETAIL_CONSTEXPR_COPY constexpr
#else
#define VEKRA_SYSTEM_DETAIL_CONSTEXPR_COPY
#endif
// A destructor that destroys the value is constexpr where destructors can
// be (C++20); so are the state changes, which construct a member of the
// union with std::construct_at where the placement new cannot run in
// constant evaluation, and may catch an exception (C++20 too).
#if defined(__cpp_constexpr) && __cpp_constexpr >= 201907L
#define VEKRA_SYSTEM_DETAIL_CONSTEXPR_DESTROY constexpr
#else
#define VEKRA_SYSTEM_DETAIL_CONSTEXPR_DESTROY
#endif
#if defined(__cpp_constexpr) && __cpp_constexpr >= 201907L && \
    defined(__cpp_lib_constexpr_dynamic_alloc) && __cpp_lib_constexpr_dynamic_alloc >= 201907L
#define VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE constexpr
#else
#define VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE
#endif

// Constructs a T at `where`, storage that holds no object (or one that needs
// no destruction): std::construct_at where constant evaluation may change a
// union's member, which compiles to the same placement new.
template <typename X, typename... Args>
VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE void construct_in(X* where, Args&&... args) {
#if defined(__cpp_lib_constexpr_dynamic_alloc) && __cpp_lib_constexpr_dynamic_alloc >= 201907L
  std::construct_at(where, std::forward<Args>(args)...);
#else
  ::new (static_cast<void*>(where)) X(std::forward<Args>(args)...);
#endif
}

// On 64-bit Windows a 16-byte result comes back through memory, and GCC
// treats a 16-byte aggregate of scalars as one 128-bit integer: it reads the
// returned object back, and builds one to pass by value, as two 8-byte
// words. A value or error number stored in 4 bytes (or fewer) just before
// such a read cannot be forwarded from that store, which stalls the caller
// for some ten cycles on every step of a chain. So there the first word is
// written whole: the error's number is kept sign-extended in 8 bytes, and a
// small trivially copyable value is written with the rest of its word, once
// it is built (outside constant evaluation; from C++14, whose constexpr
// constructors may have a body). Neither changes the layout: the pointer
// after the word aligns it to 8 bytes anyway.
#if defined(_WIN64) && defined(__GNUC__)
#define VEKRA_SYSTEM_DETAIL_WHOLE_WORDS 1
typedef long long error_number_type;
#else
typedef int error_number_type;
#endif
// The body of the constructors that build a value: empty where values are
// written as they are (and in C++11, whose constexpr constructors must have
// an empty body).
#if defined(VEKRA_SYSTEM_DETAIL_WHOLE_WORDS) && __cplusplus >= 201402L
#define VEKRA_SYSTEM_DETAIL_WHOLE_VALUES 1
#define VEKRA_SYSTEM_DETAIL_WRITE_VALUE_WORD \
  if (!__builtin_is_constant_evaluated()) write_value_word(is_small_trivial());
#else
#define VEKRA_SYSTEM_DETAIL_WRITE_VALUE_WORD
#endif

// The value, or the number of the error code: the same bytes, told apart by
// the category beside them (see result_storage). Trivially destructible when
// T is, so that such a result is trivially copyable and a literal type.
template <typename T, bool = std::is_trivially_destructible<T>::value>
union result_payload {
  template <typename... Args>
  constexpr explicit result_payload(value_tag, Args&&... args)
      : value(std::forward<Args>(args)...) {}
  template <typename F, typename... Args>
  constexpr result_payload(call_tag, F&& f, Args&&... args)
      : value(detail::invoke(std::forward<F>(f), std::forward<Args>(args)...)) {}
  constexpr explicit result_payload(int error) noexcept : error_value(error) {}

  T value;
  error_number_type error_value;
};
template <typename T>
union result_payload<T, false> {
  template <typename... Args>
  constexpr explicit result_payload(value_tag, Args&&... args)
      : value(std::forward<Args>(args)...) {}
  template <typename F, typename... Args>
  constexpr result_payload(call_tag, F&& f, Args&&... args)
      : value(detail::invoke(std::forward<F>(f), std::forward<Args>(args)...)) {}
  constexpr explicit result_payload(int error) noexcept : error_value(error) {}
  // The storage destroys the value when there is one.
  VEKRA_SYSTEM_DETAIL_CONSTEXPR_DESTROY ~result_payload() {}

  T value;
  error_number_type error_value;
};

// The address of a code's category, which is never null: said to the
// optimiser, which cannot see it through a pointer read from a code, so that
// it knows a result made from a code holds no value (and does not warn that
// the value a destructor would destroy may be uninitialised).
constexpr const error_category* known_category(const error_category* category) noexcept {
#if defined(__GNUC__)
  return category != nullptr ? category : (__builtin_unreachable(), nullptr);
#else
  return category;
#endif
}
constexpr const error_category* category_address(const error_code& code) noexcept {
  return known_category(&code.category());
}
// The same for the number of an error a result holds, which is never 0 (a 0
// code is no error): a result handed on from another, as and_then hands on
// an error, then tests nothing again.
constexpr int known_error_value(int value) noexcept {
#if defined(__GNUC__)
  return value != 0 ? value : (__builtin_unreachable(), 0);
#else
  return value;
#endif
}

// Whether a result holds its value, hinted as the usual case: GCC otherwise
// guesses that a pointer it tests is not null, which here means an error,
// and lays a chain of results out with every success a taken branch.
constexpr bool holds_value_at(const error_category* category) noexcept {
#if defined(__GNUC__)
  return __builtin_expect(category == nullptr, 1);
#else
  return category == nullptr;
#endif
}

// The layout of every result<T>: the payload, then the error's category, a
// null pointer when there is a value. A code's category is a reference, never
// null, so the pointer is the flag, and result<int> is exactly as large as an
// error_code: nothing in the library reads a result, so the layout is the
// headers' own. A value is built and tested without calling into the library
// for a category.
template <typename T>
struct result_storage : result_value_check<T> {
  template <typename... Args>
  constexpr explicit result_storage(value_tag tag, Args&&... args)
      : payload_(tag, std::forward<Args>(args)...), category_(nullptr) {
    VEKRA_SYSTEM_DETAIL_WRITE_VALUE_WORD
  }
  template <typename F, typename... Args>
  constexpr result_storage(call_tag tag, F&& f, Args&&... args)
      : payload_(tag, std::forward<F>(f), std::forward<Args>(args)...), category_(nullptr) {
    VEKRA_SYSTEM_DETAIL_WRITE_VALUE_WORD
  }
  constexpr explicit result_storage(error_code failure) noexcept
      : payload_(failure.value()), category_(category_address(failure)) {}

  // From the storage of a result<T> or result<U>, an lvalue or an rvalue
  // whose value is then moved.
#if __cplusplus >= 201703L
  template <typename Other>
  constexpr result_storage(from_tag, Other&& other)
      : payload_(payload_of(std::forward<Other>(other))), category_(other.category_) {}
#else
  template <typename Other>
  result_storage(from_tag, Other&& other) : payload_(0), category_(other.category_) {
    // If T's constructor throws, no storage was made and nothing is destroyed.
    if (other.holds_value()) {
      ::new (static_cast<void*>(std::addressof(payload_.value)))
          T(std::forward<Other>(other).payload_.value);
    } else {
      payload_.error_value = other.payload_.error_value;
    }
  }
#endif

  constexpr bool holds_value() const noexcept { return holds_value_at(category_); }

  result_payload<T> payload_;
  const error_category* category_;

#if defined(VEKRA_SYSTEM_DETAIL_WHOLE_VALUES)
  // A value smaller than the word, copied with the bytes after it in one
  // store: a trivially copyable T is its bytes, and copying them in brings it
  // back as it was. An empty T has no bytes to copy (its one byte is never
  // written, so reading it back stalls nothing), and copying that byte would
  // read what nothing wrote.
  typedef std::integral_constant<bool, std::is_trivially_copyable<T>::value &&
                                           !std::is_empty<T>::value &&
                                           sizeof(T) < sizeof(error_number_type)>
      is_small_trivial;
  void write_value_word(std::false_type) noexcept {}
  void write_value_word(std::true_type) noexcept {
    error_number_type word = 0;
    std::memcpy(&word, std::addressof(payload_.value), sizeof(T));
    std::memcpy(static_cast<void*>(std::addressof(payload_)), &word, sizeof word);
  }
#endif

#if __cplusplus >= 201703L
  // Either member, as a prvalue that becomes payload_ itself.
  template <typename Other>
  static constexpr result_payload<T> payload_of(Other&& other) {
    return other.holds_value()
               ? result_payload<T>(value_tag(), std::forward<Other>(other).payload_.value)
               : result_payload<T>(static_cast<int>(other.payload_.error_value));
  }
#endif
};

// The same for a T with a destructor, which runs when the value is there.
template <typename T, bool = std::is_trivially_destructible<T>::value>
struct result_destroy : result_storage<T> {
  using result_storage<T>::result_storage;
};
template <typename T>
struct result_destroy<T, false> : result_storage<T> {
  using result_storage<T>::result_storage;
  // Trivial where the payload's are, deleted where T's are not trivial: the
  // layers above write those.
  result_destroy(const result_destroy&) = default;
  result_destroy(result_destroy&&) = default;
  result_destroy& operator=(const result_destroy&) = default;
  result_destroy& operator=(result_destroy&&) = default;
  VEKRA_SYSTEM_DETAIL_CONSTEXPR_DESTROY ~result_destroy() {
    if (this->holds_value()) this->payload_.value.~T();
  }
};

// The state changes, written once for every T.
template <typename T>
struct result_base : result_destroy<T> {
  using result_destroy<T>::result_destroy;

  // The error; there must be one. Every read of it goes through here. GCC
  // cannot always follow the category that guards the read through the union
  // (an empty T, which writes no byte of the storage, under AddressSanitizer
  // is the usual case) and warns that the error may be uninitialised; the
  // warning is silenced for this one read only, never for the caller's code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
  constexpr error_code stored_error() const noexcept {
    return error_code(known_error_value(static_cast<int>(this->payload_.error_value)),
                      *this->category_);
  }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

  // Both build over storage that holds nothing or the error, which needs no
  // destruction.
  template <typename... Args>
  VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE void construct_value(Args&&... args) {
    detail::construct_in(std::addressof(this->payload_.value), std::forward<Args>(args)...);
    this->category_ = nullptr;
  }
  VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE void construct_error(error_code failure) noexcept {
    detail::construct_in(std::addressof(this->payload_.error_value),
                         static_cast<error_number_type>(failure.value()));
    this->category_ = category_address(failure);
  }

  // From another storage (of this T or another), an lvalue or an rvalue
  // whose value is then moved.
  template <typename Other>
  VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE void assign_from(Other&& other) {
    if (other.holds_value()) {
      assign_value(std::forward<Other>(other).payload_.value);
    } else {
      assign_error(other.stored_error());
    }
  }

  template <typename U>
  VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE void assign_value(U&& value) {
    if (this->holds_value()) {
      this->payload_.value = std::forward<U>(value);
    } else {
      replace_error(std::forward<U>(value));
    }
  }
  // T is built over the error; if its constructor throws, the error is put
  // back.
  template <typename... Args>
  VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE void replace_error(Args&&... args) {
    const error_code previous = this->stored_error();
    try {
      construct_value(std::forward<Args>(args)...);
    } catch (...) {
      construct_error(previous);
      throw;
    }
  }
  // By value: `failure` may live inside the value destroyed here.
  VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE void assign_error(error_code failure) noexcept {
    if (this->holds_value()) this->payload_.value.~T();
    construct_error(failure);
  }

  // Building T cannot throw here: either the arguments say so, or they are
  // one T that is moved in (see can_emplace).
  template <typename... Args>
  VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE void emplace_value(std::true_type, Args&&... args) noexcept {
    if (this->holds_value()) this->payload_.value.~T();
    construct_value(std::forward<Args>(args)...);
  }
  template <typename... Args>
  VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE void emplace_value(std::false_type, Args&&... args) {
    T made(std::forward<Args>(args)...);
    emplace_value(std::true_type(), std::move(made));
  }

  VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE void swap_with(result_base& other) noexcept(
      is_nothrow_swap<T>::value) {
    if (this->holds_value() && other.holds_value()) {
      using std::swap;
      swap(this->payload_.value, other.payload_.value);
    } else if (!this->holds_value() && !other.holds_value()) {
      const error_code failure = this->stored_error();
      construct_error(other.stored_error());
      other.construct_error(failure);
    } else if (this->holds_value()) {
      move_value_into(other);
    } else {
      other.move_value_into(*this);
    }
  }

 private:
  // This holds the value and `failed` an error: they trade. If T's move
  // throws, `failed` keeps its error, and this its value as far as the move
  // left it.
  VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE void move_value_into(result_base& failed) noexcept(
      std::is_nothrow_move_constructible<T>::value) {
    const error_code failure = failed.stored_error();
    failed.replace_error(std::move(this->payload_.value));
    this->payload_.value.~T();
    construct_error(failure);
  }
};

// result<void>'s layout, the same idea without a value: an error code's
// value and category, with a null category for success. A success leaves the
// number unset, as a result<T> leaves it for its value, so that `return {};`
// is one store and testing it reads one pointer, with no call into the
// library for a category.
struct void_result_storage {
  constexpr void_result_storage() noexcept : error_value_(), category_(nullptr) {}
  // A code whose value is 0 is success, whatever its category.
  constexpr explicit void_result_storage(error_code code) noexcept
      : error_value_(code.value()), category_(code ? &code.category() : nullptr) {}

  constexpr bool holds_value() const noexcept { return holds_value_at(category_); }
  // The error; there must be one.
  constexpr error_code stored_error() const noexcept {
    return error_code(known_error_value(static_cast<int>(error_value_.value)), *category_);
  }
  // Both succeeded, or both hold the same error.
  constexpr bool same_outcome(const void_result_storage& other) const noexcept {
    return category_ == other.category_ &&
           (category_ == nullptr || error_value_.value == other.error_value_.value);
  }

  // The error's number, or nothing for success.
  struct nothing {};
  union error_number {
    constexpr error_number() noexcept : none() {}
    constexpr explicit error_number(int number) noexcept : value(number) {}
    nothing none;
    error_number_type value;
#if defined(VEKRA_SYSTEM_DETAIL_WHOLE_WORDS)
    // Three bytes, which no integer mode fits, so that GCC keeps this
    // result a block of memory and reads a returned one member by member:
    // a success writes the category alone, and testing it then reads that
    // alone, one load where a 128-bit integer would be two.
    unsigned char as_block[3];
#endif
  };
  error_number error_value_;
  const error_category* category_;
};

// One layer per copy or move operation: the default, trivial where T's are,
// or one written with the state changes above. Each layer defaults the
// operations the others provide.
template <typename T, bool = std::is_trivially_copy_constructible<T>::value>
struct result_copy : result_base<T> {
  using result_base<T>::result_base;
};
template <typename T>
struct result_copy<T, false> : result_base<T> {
  using result_base<T>::result_base;
  VEKRA_SYSTEM_DETAIL_CONSTEXPR_COPY result_copy(const result_copy& other) noexcept(
      std::is_nothrow_copy_constructible<T>::value)
      : result_base<T>(from_tag(), static_cast<const result_base<T>&>(other)) {}
  result_copy(result_copy&&) = default;
  result_copy& operator=(const result_copy&) = default;
  result_copy& operator=(result_copy&&) = default;
};

template <typename T, bool = std::is_trivially_move_constructible<T>::value>
struct result_move : result_copy<T> {
  using result_copy<T>::result_copy;
};
template <typename T>
struct result_move<T, false> : result_copy<T> {
  using result_copy<T>::result_copy;
  result_move(const result_move&) = default;
  VEKRA_SYSTEM_DETAIL_CONSTEXPR_COPY result_move(result_move&& other) noexcept(
      std::is_nothrow_move_constructible<T>::value)
      : result_copy<T>(from_tag(), static_cast<result_base<T>&&>(other)) {}
  result_move& operator=(const result_move&) = default;
  result_move& operator=(result_move&&) = default;
};

// An assignment may destroy one member and construct the other, so it is
// trivial only where construction and destruction are too.
template <typename T,
          bool = std::is_trivially_copy_constructible<T>::value&& std::is_trivially_copy_assignable<
              T>::value&& std::is_trivially_destructible<T>::value>
struct result_copy_assign : result_move<T> {
  using result_move<T>::result_move;
};
template <typename T>
struct result_copy_assign<T, false> : result_move<T> {
  using result_move<T>::result_move;
  result_copy_assign(const result_copy_assign&) = default;
  result_copy_assign(result_copy_assign&&) = default;
  VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE result_copy_assign&
  operator=(const result_copy_assign& other) noexcept(
      std::is_nothrow_copy_constructible<T>::value&& std::is_nothrow_copy_assignable<T>::value) {
    this->assign_from(other);
    return *this;
  }
  result_copy_assign& operator=(result_copy_assign&&) = default;
};

template <typename T,
          bool = std::is_trivially_move_constructible<T>::value&& std::is_trivially_move_assignable<
              T>::value&& std::is_trivially_destructible<T>::value>
struct result_move_assign : result_copy_assign<T> {
  using result_copy_assign<T>::result_copy_assign;
};
template <typename T>
struct result_move_assign<T, false> : result_copy_assign<T> {
  using result_copy_assign<T>::result_copy_assign;
  result_move_assign(const result_move_assign&) = default;
  result_move_assign(result_move_assign&&) = default;
  result_move_assign& operator=(const result_move_assign&) = default;
  VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE result_move_assign&
  operator=(result_move_assign&& other) noexcept(
      std::is_nothrow_move_constructible<T>::value&& std::is_nothrow_move_assignable<T>::value) {
    this->assign_from(std::move(other));
    return *this;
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

// A result against an error source, for result<T> and result<void> alike:
// equal when the result holds an error equal to it (errc compares as a
// condition, by equivalence). Found through the result by argument-dependent
// lookup.
template <typename Result>
struct error_comparisons {
  template <typename E, typename std::enable_if<is_error_source<E>::value, int>::type = 0>
  friend constexpr bool operator==(const Result& r, const E& error) {
    return !r.has_value() && r.error() == error;
  }
  template <typename E, typename std::enable_if<is_error_source<E>::value, int>::type = 0>
  friend constexpr bool operator==(const E& error, const Result& r) {
    return r == error;
  }
  template <typename E, typename std::enable_if<is_error_source<E>::value, int>::type = 0>
  friend constexpr bool operator!=(const Result& r, const E& error) {
    return !(r == error);
  }
  template <typename E, typename std::enable_if<is_error_source<E>::value, int>::type = 0>
  friend constexpr bool operator!=(const E& error, const Result& r) {
    return !(r == error);
  }
};

}  // namespace detail
}  // namespace system
}  // namespace vekra

#undef VEKRA_SYSTEM_DETAIL_CONSTEXPR_COPY
#undef VEKRA_SYSTEM_DETAIL_CONSTEXPR_DESTROY
#undef VEKRA_SYSTEM_DETAIL_CONSTEXPR_CHANGE
#undef VEKRA_SYSTEM_DETAIL_WHOLE_WORDS
#undef VEKRA_SYSTEM_DETAIL_WHOLE_VALUES
#undef VEKRA_SYSTEM_DETAIL_WRITE_VALUE_WORD

#endif  // VEKRA_SYSTEM_DETAIL_RESULT_STORAGE_HPP_
