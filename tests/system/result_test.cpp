// result<T>: a value or an error_code, and its bridge to the throws idiom.
#include "vekra/system/result.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "caller_category.hpp"

namespace {

using vekra::system::assign_or_throw;
using vekra::system::errc;
using vekra::system::error_code;
using vekra::system::error_condition;
using vekra::system::generic_category;
using vekra::system::make_error_code;
using vekra::system::result;
using vekra::system::system_category;
using vekra::system::system_error;
using vekra::system::throws;

const caller_category caller;

}  // namespace

// An unscoped code enumeration of the caller's: its enumerators also convert
// to int, so result<int> must still take them as errors.
namespace device {
enum failure { none = 0, jammed = 7 };
inline error_code make_error_code(failure f) noexcept { return error_code(f, caller); }
}  // namespace device

namespace vekra {
namespace system {
template <>
struct is_error_code_enum<device::failure> : std::true_type {};
}  // namespace system
}  // namespace vekra

namespace {

// Returns each kind of outcome the way callers write it.
result<int> outcome(int kind) {
  switch (kind) {
    case 0: return 42;
    case 1: return error_code(EINVAL, generic_category());
    case 2: return errc::io_error;
    case 3: return device::jammed;
    default: return error_code(5, system_category());
  }
}

TEST(Result, ValuesAndErrorsConvertImplicitly) {
  const result<int> value = outcome(0);
  ASSERT_TRUE(value.has_value());
  EXPECT_TRUE(static_cast<bool>(value));
  EXPECT_EQ(*value, 42);
  EXPECT_EQ(value.value(), 42);
  EXPECT_EQ(value.error(), error_code()) << "a value's error is (0, system)";
  EXPECT_EQ(&value.error().category(), &system_category());

  const error_code errors[] = {error_code(EINVAL, generic_category()),
                               make_error_code(errc::io_error), error_code(7, caller),
                               error_code(5, system_category())};
  for (int kind = 1; kind <= 4; ++kind) {
    const result<int> failed = outcome(kind);
    EXPECT_FALSE(failed.has_value()) << kind;
    EXPECT_FALSE(static_cast<bool>(failed)) << kind;
    EXPECT_EQ(failed.error(), errors[kind - 1]) << kind;
  }

  // An error source is an error even where it also converts to T.
  const result<error_condition> condition_or_error = errc::io_error;
  EXPECT_FALSE(condition_or_error.has_value());
  EXPECT_EQ(condition_or_error.error(), make_error_code(errc::io_error));
  const result<long> number_or_error = device::jammed;
  EXPECT_EQ(number_or_error.error(), error_code(7, caller));
  // Only an implicit conversion from a code would be ambiguous.
  const result<system_error> explicit_from_code = error_code(5, system_category());
  EXPECT_EQ(explicit_from_code.error(), error_code(5, system_category()));

  struct point {
    int x, y;
  };
  result<point> where = point{3, 4};
  where->y = 5;
  EXPECT_EQ(where->x + where.value().y, 8);
  const result<std::string> text = "converted";
  EXPECT_EQ(*text, "converted");
}

// A code of value 0 cannot explain a missing value: result<T> takes
// errc::invalid_argument instead; result<void> takes it as success.
TEST(Result, ZeroCodes) {
  const error_code zeros[] = {error_code(), error_code(0, generic_category()),
                              error_code(0, caller), make_error_code(device::none)};
  for (const error_code& zero : zeros) {
    const result<int> no_value = zero;
    EXPECT_FALSE(no_value.has_value()) << zero.category().name();
    EXPECT_EQ(no_value.error(), error_code(EINVAL, generic_category()));
    EXPECT_THROW(no_value.value(), system_error);

    const result<void> success = zero;
    EXPECT_TRUE(success.has_value());
    EXPECT_EQ(success.error(), error_code()) << "normalised to (0, system)";
    EXPECT_NO_THROW(success.value());
  }
  const result<int> from_enum = device::none;
  EXPECT_EQ(from_enum.error(), error_code(EINVAL, generic_category()));
}

TEST(Result, ValueThrowsTheErrorFromEveryOverload) {
  const error_code denied(5, system_category());
  result<std::string> failed = denied;
  const result<std::string>& read_only = failed;
  const auto expect_denied = [&denied](const system_error& e) {
    EXPECT_EQ(e.code(), denied);
    EXPECT_EQ(std::string(e.what()), denied.message());
  };
  try {
    failed.value();
    ADD_FAILURE() << "& did not throw";
  } catch (const system_error& e) {
    expect_denied(e);
  }
  try {
    read_only.value();
    ADD_FAILURE() << "const& did not throw";
  } catch (const system_error& e) {
    expect_denied(e);
  }
  try {
    std::move(failed).value();
    ADD_FAILURE() << "&& did not throw";
  } catch (const system_error& e) {
    expect_denied(e);
  }
  try {
    result<void>(denied).value();
    ADD_FAILURE() << "result<void> did not throw";
  } catch (const system_error& e) {
    expect_denied(e);
  }
}

result<void> check_port(int port) {
  if (port < 1 || port > 65535) return errc::result_out_of_range;
  return {};
}

TEST(Result, VoidIsSuccessOrAnError) {
  EXPECT_TRUE(check_port(80).has_value());
  EXPECT_EQ(check_port(80).error(), error_code());
  const result<void> failed = check_port(0);
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error(), make_error_code(errc::result_out_of_range));
  EXPECT_EQ(result<void>(error_code(7, caller)).error(), error_code(7, caller));
  static_assert(sizeof(result<void>) == sizeof(error_code), "result<void> is just the code");
}

TEST(Result, ValueOr) {
  result<std::string> name = "kept";
  EXPECT_EQ(name.value_or("fallback"), "kept");
  EXPECT_EQ(*name, "kept") << "an lvalue's value_or copies";
  EXPECT_EQ(std::move(name).value_or("fallback"), "kept");
  EXPECT_EQ(result<std::string>(errc::io_error).value_or("fallback"), "fallback");

  result<std::unique_ptr<int>> owned = std::unique_ptr<int>(new int(9));
  const std::unique_ptr<int> moved = std::move(owned).value_or(nullptr);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(*moved, 9);
  EXPECT_EQ(result<std::unique_ptr<int>>(errc::io_error).value_or(nullptr), nullptr);
}

// Special members and traits follow T.
struct no_default {
  explicit no_default(int v) : value(v) {}
  int value;
};
struct copy_only {
  copy_only() = default;
  copy_only(const copy_only&) = default;
  copy_only& operator=(const copy_only&) = default;
};
struct immovable {
  immovable() = default;
  immovable(const immovable&) = delete;
  immovable& operator=(const immovable&) = delete;
};
struct throwing_move {
  throwing_move() = default;
  throwing_move(throwing_move&&) noexcept(false) {}
  throwing_move& operator=(throwing_move&&) noexcept(false) { return *this; }
};
template <typename R, typename T>
constexpr bool same_special_members() {
  return std::is_copy_constructible<R>::value == std::is_copy_constructible<T>::value &&
         std::is_move_constructible<R>::value == std::is_move_constructible<T>::value &&
         std::is_copy_assignable<R>::value == std::is_copy_assignable<T>::value &&
         std::is_move_assignable<R>::value == std::is_move_assignable<T>::value &&
         std::is_nothrow_move_constructible<R>::value ==
             std::is_nothrow_move_constructible<T>::value;
}
static_assert(same_special_members<result<int>, int>(), "int");
static_assert(same_special_members<result<std::string>, std::string>(), "string");
static_assert(same_special_members<result<std::unique_ptr<int>>, std::unique_ptr<int>>(),
              "move-only");
static_assert(same_special_members<result<no_default>, no_default>(), "no default constructor");
static_assert(same_special_members<result<copy_only>, copy_only>(), "copy-only");
static_assert(same_special_members<result<immovable>, immovable>(), "immovable");
static_assert(same_special_members<result<throwing_move>, throwing_move>(), "throwing move");
// Assigning a value over an error constructs a T: assignment needs T's
// constructor as well as its assignment.
struct assign_only {
  assign_only() = default;
  assign_only(const assign_only&) = delete;
  assign_only& operator=(const assign_only&) = default;
};
struct move_assign_only {
  move_assign_only() = default;
  move_assign_only(move_assign_only&&) = delete;
  move_assign_only& operator=(move_assign_only&&) = default;
};
static_assert(std::is_copy_assignable<assign_only>::value &&
                  !std::is_copy_assignable<result<assign_only>>::value,
              "copy assignment needs copy construction");
static_assert(std::is_move_assignable<move_assign_only>::value &&
                  !std::is_move_assignable<result<move_assign_only>>::value,
              "move assignment needs move construction");
static_assert(!std::is_default_constructible<result<int>>::value, "no empty result<T>");
static_assert(std::is_convertible<int, result<long>>::value &&
                  std::is_convertible<error_code, result<long>>::value &&
                  std::is_convertible<errc, result<long>>::value &&
                  !std::is_convertible<error_condition, result<long>>::value &&
                  !std::is_convertible<result<long>, long>::value &&
                  !std::is_convertible<result<long>, bool>::value,
              "conversions");

struct alignas(64) cache_line {
  char bytes[64];
};
static_assert(alignof(result<cache_line>) == 64 && sizeof(result<cache_line>) == 128,
              "the value keeps its alignment");
static_assert(sizeof(result<char>) == sizeof(error_code) + alignof(error_code),
              "the code, the flag and nothing for the empty bases");

// Counts live objects; copies throw while `fail_copies` is set.
struct tracked {
  static int live;
  static bool fail_copies;
  explicit tracked(int v) : value(v) { ++live; }
  tracked(const tracked& other) : value(other.value) {
    if (fail_copies) throw std::runtime_error("copy failed");
    ++live;
  }
  tracked(tracked&& other) noexcept : value(other.value) { ++live; }
  tracked& operator=(const tracked&) = default;
  tracked& operator=(tracked&&) = default;
  ~tracked() { --live; }
  int value;
};
int tracked::live = 0;
bool tracked::fail_copies = false;

TEST(Result, EveryValueIsDestroyedOnceAndAssignmentsSwitchState) {
  {
    result<tracked> a = tracked(1);
    result<tracked> b = errc::io_error;
    EXPECT_EQ(tracked::live, 1);
    b = a;  // error -> value
    EXPECT_EQ(tracked::live, 2);
    EXPECT_EQ(b->value, 1);
    a = error_code(5, system_category());  // value -> error destroys the value
    EXPECT_EQ(tracked::live, 1);
    EXPECT_EQ(a.error(), error_code(5, system_category()));
    result<tracked> c = std::move(b);
    c = tracked(3);               // value -> value assigns
    EXPECT_EQ(tracked::live, 2);  // b's moved-from value and c's
    EXPECT_EQ(c->value, 3);
    result<tracked>& c_again = c;
    c = c_again;
    EXPECT_EQ(c->value, 3);
    result<tracked>& a_again = a;
    a = std::move(a_again);
    EXPECT_EQ(a.error(), error_code(5, system_category()));
  }
  EXPECT_EQ(tracked::live, 0);
}

TEST(Result, AFailedCopyLeavesTheErrorInPlace) {
  {
    const result<tracked> source = tracked(1);
    result<tracked> target = error_code(7, caller);
    tracked::fail_copies = true;
    EXPECT_THROW(target = source, std::runtime_error);
    EXPECT_THROW(result<tracked> copy(source), std::runtime_error);
    tracked::fail_copies = false;
    EXPECT_FALSE(target.has_value());
    EXPECT_EQ(target.error(), error_code(7, caller));
    EXPECT_EQ(tracked::live, 1);
  }
  EXPECT_EQ(tracked::live, 0);
}

// A function in the throws style built on one that returns a result.
int parse_digit(char c, error_code& ec = throws) {
  const result<int> digit =
      c >= '0' && c <= '9' ? result<int>(c - '0') : result<int>(errc::invalid_argument);
  assign_or_throw(ec, digit, "parse_digit");
  return digit.value_or(-1);
}
void check(int port, error_code& ec = throws) {
  assign_or_throw(ec, check_port(port), std::string("check ") + std::to_string(port));
}

TEST(Result, AssignOrThrowHandsTheErrorOn) {
  const error_code throws_before = throws;
  try {
    parse_digit('x');
    ADD_FAILURE() << "no exception";
  } catch (const system_error& e) {
    EXPECT_EQ(e.code(), make_error_code(errc::invalid_argument));
    EXPECT_EQ(std::string(e.what()), "parse_digit: " + e.code().message());
  }
  try {
    check(0);
    ADD_FAILURE() << "no exception";
  } catch (const system_error& e) {
    EXPECT_EQ(std::string(e.what()).find("check 0: "), 0u) << e.what();
  }
  EXPECT_EQ(parse_digit('4'), 4);
  EXPECT_NO_THROW(check(80));

  error_code ec(99, caller);  // a stale failure
  EXPECT_EQ(parse_digit('x', ec), -1);
  EXPECT_EQ(ec, make_error_code(errc::invalid_argument));
  EXPECT_EQ(parse_digit('4', ec), 4);
  EXPECT_EQ(ec, error_code()) << "success clears the caller's code";
  check(0, ec);
  EXPECT_EQ(ec, make_error_code(errc::result_out_of_range));
  EXPECT_EQ(throws, throws_before) << "the helper wrote to throws";
}

}  // namespace
