// vekra/system/error_code.hpp
// -----------------------------------------------------------------------------
//
// One vocabulary for errors. An `error_code` is a number as some facility
// reported it, tagged with the `error_category` that gives the number its
// meaning; an `error_condition` has the same shape and names a portable
// condition that codes are compared with.
//
// Two categories are built into vekra_system, and each exists exactly once per
// process:
//
//   * `generic_category()`, named "generic": the errno numbers of the C
//     runtime library the program runs on;
//   * `system_category()`, named "system": Windows error codes. Its
//     `default_error_condition` maps 75 Windows codes (and the failure HRESULTs
//     that wrap them) onto generic conditions, so that ERROR_ACCESS_DENIED
//     compares equal to EACCES.
//
// The records and their comparisons are compiled into the caller from this
// header; the library supplies the category objects. The record layout (the
// value, then the category's address) and the order of `error_category`'s
// virtual operations are shared between separately built code and never
// change.
//
// Example:
//
//   vekra::system::error_code ec(static_cast<int>(GetLastError()),
//                                vekra::system::system_category());
//   if (ec == vekra::system::error_condition(EACCES,
//                                            vekra::system::generic_category())) {
//     std::fprintf(stderr, "denied: %s\n", ec.message().c_str());
//   }
//
// Header-only companions, none of which adds to the library's exports:
//
//   errc.hpp          `errc`, the generic conditions by name:
//                     `ec == errc::permission_denied`
//   system_error.hpp  `system_error`, and `assign_or_throw` for functions
//                     that take `error_code& ec = throws`
//   result.hpp        `result<T>`: a value or an error_code, returned as one
//   last_error.hpp    `last_error()` (GetLastError, or errno off Windows) and
//                     `errno_code()` as codes
//   std_interop.hpp   `to_std` / `from_std`: std::error_code and
//                     std::error_condition
//   unicode.hpp       `message_utf8` / `message_wide`: the text in UTF-8 or
//                     UTF-16, in the language asked for
//   windows_codes.hpp `to_hresult` / `from_hresult` / `from_ntstatus`:
//                     HRESULTs and NTSTATUS values to codes and back
//   ostream.hpp       `os << ec` writes "system:5"
//   format.hpp        fmt formatters writing the same (needs fmt)
//   hash.hpp          std::hash for both records

#ifndef VEKRA_SYSTEM_ERROR_CODE_HPP_
#define VEKRA_SYSTEM_ERROR_CODE_HPP_

#include <functional>
#include <string>
#include <type_traits>

// Three-way comparison of records and categories, in C++20.
#if defined(__cpp_impl_three_way_comparison) && __cpp_impl_three_way_comparison >= 201907L && \
    defined(__has_include)
#if __has_include(<compare>)
#include <compare>
#if defined(__cpp_lib_three_way_comparison) && __cpp_lib_three_way_comparison >= 201907L
#define VEKRA_SYSTEM_THREE_WAY_ 1
#endif
#endif
#endif

// VEKRA_SYSTEM_API marks what vekra_system exports. The build defines
// VEKRA_SYSTEM_BUILDING (the export list itself is the module-definition file
// on Windows and the version script on ELF); VEKRA_SYSTEM_STATIC links the
// sources into a program directly.
#if defined(VEKRA_SYSTEM_STATIC) || (defined(_WIN32) && defined(VEKRA_SYSTEM_BUILDING))
#define VEKRA_SYSTEM_API
#elif defined(_WIN32)
#define VEKRA_SYSTEM_API __declspec(dllimport)
#else
#define VEKRA_SYSTEM_API __attribute__((visibility("default")))
#endif

namespace vekra {
namespace noncopyable_ {

// noncopyable
//
// Empty base that forbids copying and assigning every class derived from it.
class noncopyable {
 public:
  noncopyable(const noncopyable&) = delete;
  noncopyable& operator=(const noncopyable&) = delete;

 protected:
  constexpr noncopyable() noexcept {}
  ~noncopyable() = default;
};

}  // namespace noncopyable_

namespace system {

class error_code;
class error_condition;

// The enumeration constructors below call make_error_code and
// make_error_condition unqualified, for argument-dependent lookup to find the
// enumeration's own. These two declarations end the ordinary lookup here, so
// that a caller's global variable or type of the same name, which would hide
// every function found by argument-dependent lookup, is never reached. Neither
// takes an argument, so neither is ever chosen.
void make_error_code() = delete;
void make_error_condition() = delete;

// is_error_code_enum, is_error_condition_enum
//
// Opt-in traits for enumerations that name codes or conditions. Specialise one
// as std::true_type for an enumeration E and declare, in E's namespace,
// `error_code make_error_code(E)` or `error_condition make_error_condition(E)`;
// E's enumerators then convert implicitly to the record, so they can be
// passed, assigned and compared wherever a record is expected. `errc`
// (errc.hpp) is such a condition enumeration.
//
// Example:
//
//   namespace http {
//   enum class status { not_found = 404 };
//   vekra::system::error_condition make_error_condition(status s) noexcept;
//   }
//   namespace vekra {
//   namespace system {
//   template <>
//   struct is_error_condition_enum<http::status> : std::true_type {};
//   }  // namespace system
//   }  // namespace vekra
//
//   if (ec == http::status::not_found) { ... }
template <typename T>
struct is_error_code_enum : std::false_type {};
template <typename T>
struct is_error_condition_enum : std::false_type {};
#if __cplusplus >= 201703L
// Their values, from C++17: `is_error_code_enum_v<E>`.
template <typename T>
inline constexpr bool is_error_code_enum_v = is_error_code_enum<T>::value;
template <typename T>
inline constexpr bool is_error_condition_enum_v = is_error_condition_enum<T>::value;
#endif

// error_category
//
// The interface every category implements. A category is identified by its
// object: two categories are the same exactly when they are the same object,
// whatever their names. Categories hold no data, are never copied, and are
// passed by reference.
//
// The virtual operations are laid out in the order declared here, and callers
// depend on it. Do not add, remove or reorder them.
//
// Thread safety: every operation is const and may run on any number of threads
// at once.
//
// Lifetime of a category of the caller's own: a record holds only the
// category's address, so the category must outlive every record, printed item
// (unicode_message) and converted standard record (std_interop.hpp) that
// refers to it. Nothing checks this. Give such a category static storage, as
// the built-in ones have, and it lasts as long as its module. Once it is
// destroyed, every use of a record that refers to it (message(), name(), a
// comparison with a condition) calls into a destroyed object: undefined
// behaviour. And a category created later at the same address is taken for the
// old one:
//
//   * records of the old category compare equal to, and hash like, records of
//     the new one with the same value, since identity is the address;
//   * on the standard side, std_interop.hpp keeps one adapter per category
//     address in each module and never removes it. The new category finds the
//     old one's adapter and is answered through it: std::error_code values
//     converted from the old category then report the new category's name,
//     texts and equivalences, compare equal to codes converted from the new
//     one, and from_std() gives back the new category.
//
// Example (a category of the caller's own):
//
//   class http_category final : public vekra::system::error_category {
//    public:
//     const char* name() const noexcept override { return "http"; }
//     std::string message(int status) const override { ... }
//   };
class error_category : public noncopyable_::noncopyable {
 public:
  virtual ~error_category() {}

  // Static, NUL-terminated text; never null.
  virtual const char* name() const noexcept = 0;

  // The text for `value`. Any value is accepted; the only failure is the
  // allocation of the result, which throws std::bad_alloc. The built-in
  // categories leave the thread's last-error value (GetLastError, errno off
  // Windows) as they found it, also when they throw; a category of the
  // caller's own should do the same.
  virtual std::string message(int value) const = 0;

  // The portable condition for `value`. This body returns `value` in this
  // category unchanged.
  virtual error_condition default_error_condition(int value) const noexcept;

  // Whether code `code` of this category means `condition`: compares
  // `condition` with this category's own default condition for `code`.
  virtual bool equivalent(int code, const error_condition& condition) const noexcept;

  // Whether `code` means condition `condition` of this category: true only
  // for a code of this very category with that value. No mapping happens.
  virtual bool equivalent(const error_code& code, int condition) const noexcept;

  friend constexpr bool operator==(const error_category& a, const error_category& b) noexcept {
    return &a == &b;
  }
  friend constexpr bool operator!=(const error_category& a, const error_category& b) noexcept {
    return &a != &b;
  }
  // An arbitrary but consistent order of the objects' addresses, for ordered
  // containers; the same in every operator, <=> included (C++20).
  friend bool operator<(const error_category& a, const error_category& b) noexcept {
    return std::less<const error_category*>()(&a, &b);
  }
  friend bool operator>(const error_category& a, const error_category& b) noexcept { return b < a; }
  friend bool operator<=(const error_category& a, const error_category& b) noexcept {
    return !(b < a);
  }
  friend bool operator>=(const error_category& a, const error_category& b) noexcept {
    return !(a < b);
  }
#if defined(VEKRA_SYSTEM_THREE_WAY_)
  friend std::strong_ordering operator<=>(const error_category& a,
                                          const error_category& b) noexcept {
    return std::compare_three_way()(&a, &b);
  }
#endif

 protected:
  constexpr error_category() noexcept {}
};

// generic_category()
//
// The category of errno values, named "generic". Every call returns the same
// object. Thread-safe.
VEKRA_SYSTEM_API const error_category& generic_category() noexcept;

// system_category()
//
// The category of Windows error codes, named "system". Every call returns the
// same object. Thread-safe.
VEKRA_SYSTEM_API const error_category& system_category() noexcept;

namespace detail {

// What error_code and error_condition share: a value and the category that
// defines it, the operations on them, and the comparisons between two records
// of one kind. `Record` is the derived record, so these never compare a code
// with a condition. The two fields are the records' whole layout.
template <typename Record>
class error_record {
 public:
  constexpr int value() const noexcept { return value_; }
  constexpr const error_category& category() const noexcept { return *category_; }
  std::string message() const { return category_->message(value_); }

  // True when the value is not 0.
  constexpr explicit operator bool() const noexcept { return value_ != 0; }

  void assign(int value, const error_category& category) noexcept {
    value_ = value;
    category_ = &category;
  }

  // Equal when both name the same category object and the same value; `<`
  // (and in C++20 `<=>`) orders by category, then value.
  friend constexpr bool operator==(const Record& a, const Record& b) noexcept {
    return a.category() == b.category() && a.value() == b.value();
  }
  friend constexpr bool operator!=(const Record& a, const Record& b) noexcept { return !(a == b); }
  friend bool operator<(const Record& a, const Record& b) noexcept {
    return a.category() < b.category() || (a.category() == b.category() && a.value() < b.value());
  }
#if defined(VEKRA_SYSTEM_THREE_WAY_)
  friend std::strong_ordering operator<=>(const Record& a, const Record& b) noexcept {
    const std::strong_ordering by_category = a.category() <=> b.category();
    return by_category != 0 ? by_category : a.value() <=> b.value();
  }
#endif

 protected:
  constexpr error_record(int value, const error_category& category) noexcept
      : value_(value), category_(&category) {}

 private:
  // Field order and types are part of the binary interface.
  int value_;
  const error_category* category_;
};

}  // namespace detail

// error_condition
//
// A portable condition: a value and the category that defines it. A plain
// value; copying copies the two fields. Two conditions are equal when they
// name the same category object and the same value.
//
// Example:
//
//   const vekra::system::error_condition denied(EACCES, vekra::system::generic_category());
class error_condition : public detail::error_record<error_condition> {
 public:
  // No error: 0 in the generic category.
  error_condition() noexcept : error_record(0, generic_category()) {}
  constexpr error_condition(int value, const error_category& category) noexcept
      : error_record(value, category) {}
  // From an enumerator of a condition enumeration, through the
  // make_error_condition that argument-dependent lookup finds for it.
  template <typename Enum,
            typename = typename std::enable_if<is_error_condition_enum<Enum>::value>::type>
  error_condition(Enum e) : error_condition(make_error_condition(e)) {}

  template <typename Enum>
  typename std::enable_if<is_error_condition_enum<Enum>::value, error_condition&>::type operator=(
      Enum e) {
    return *this = make_error_condition(e);
  }
  void clear() noexcept { assign(0, generic_category()); }
};

// error_code
//
// An error as some facility reported it: a value and the category that defines
// it. A plain value with the same layout as `error_condition`.
//
// Compare codes with codes to ask "is this the same report?", and a code with a
// condition to ask "does this report mean that condition?": the latter asks
// both categories through `equivalent`.
//
// Example:
//
//   vekra::system::error_code ec(5, vekra::system::system_category());
//   ec.message();                  // the operating system's text for code 5
//   ec.default_error_condition();  // EACCES in the generic category
class error_code : public detail::error_record<error_code> {
 public:
  // No error: 0 in the system category.
  error_code() noexcept : error_record(0, system_category()) {}
  constexpr error_code(int value, const error_category& category) noexcept
      : error_record(value, category) {}
  // From an enumerator of a code enumeration, through the make_error_code
  // that argument-dependent lookup finds for it.
  template <typename Enum,
            typename = typename std::enable_if<is_error_code_enum<Enum>::value>::type>
  error_code(Enum e) : error_code(make_error_code(e)) {}

  template <typename Enum>
  typename std::enable_if<is_error_code_enum<Enum>::value, error_code&>::type operator=(Enum e) {
    return *this = make_error_code(e);
  }
  void clear() noexcept { assign(0, system_category()); }

  error_condition default_error_condition() const noexcept {
    return category().default_error_condition(value());
  }
};

// throws
//
// An error_code object exported by the library and set to (0, system
// category) when it loads. The library never touches it again; functions of
// callers can take `error_code& ec = throws` and treat "ec is throws" as "report
// by exception". Not synchronised.
VEKRA_SYSTEM_API extern error_code throws;

// A code equals a condition when either category says so: the code's category
// maps the code onto the condition, or the condition's category recognises the
// code.
inline bool operator==(const error_code& code, const error_condition& condition) noexcept {
  return code.category().equivalent(code.value(), condition) ||
         condition.category().equivalent(code, condition.value());
}
inline bool operator==(const error_condition& condition, const error_code& code) noexcept {
  return code == condition;
}
inline bool operator!=(const error_code& code, const error_condition& condition) noexcept {
  return !(code == condition);
}
inline bool operator!=(const error_condition& condition, const error_code& code) noexcept {
  return !(code == condition);
}

// -----------------------------------------------------------------------------
// Implementation details
// -----------------------------------------------------------------------------

// The base bodies live here rather than in the library: categories defined
// outside it need them, and the library exports none of error_category's
// operations.

inline error_condition error_category::default_error_condition(int value) const noexcept {
  return error_condition(value, *this);
}

inline bool error_category::equivalent(int code, const error_condition& condition) const noexcept {
  return default_error_condition(code) == condition;
}

inline bool error_category::equivalent(const error_code& code, int condition) const noexcept {
  return code.category() == *this && code.value() == condition;
}

// The records are shared by address with separately built code: a 32-bit
// value at offset 0, then the category's address, and nothing else.
static_assert(sizeof(int) == 4, "error values are 32 bits");
static_assert(std::is_standard_layout<error_code>::value &&
                  std::is_standard_layout<error_condition>::value,
              "records must keep their declared field order");
static_assert(sizeof(error_code) == 2 * sizeof(void*) && alignof(error_code) == alignof(void*),
              "error_code is a value followed by a pointer");
static_assert(sizeof(error_condition) == 2 * sizeof(void*) &&
                  alignof(error_condition) == alignof(void*),
              "error_condition is a value followed by a pointer");
static_assert(std::is_trivially_copyable<error_code>::value &&
                  std::is_trivially_copyable<error_condition>::value,
              "records are plain values");

}  // namespace system
}  // namespace vekra

#undef VEKRA_SYSTEM_THREE_WAY_

#endif  // VEKRA_SYSTEM_ERROR_CODE_HPP_
