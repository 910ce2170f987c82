// result<T>: a value or an error_code, and its bridge to the throws idiom.
#include "vekra/system/result.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "caller_category.hpp"

namespace {

using vekra::system::assign_or_throw;
using vekra::system::errc;
using vekra::system::error_code;
using vekra::system::error_condition;
using vekra::system::generic_category;
using vekra::system::in_place;
using vekra::system::make_error_code;
using vekra::system::result;
using vekra::system::system_category;
using vekra::system::system_error;
using vekra::system::throws;

// Shared by device::make_error_code and by the codes the tests build by hand, so an error that
// passes through a result can be checked for its category as well as its number.
const caller_category caller;

}  // namespace

// An unscoped code enumeration of the caller's: its enumerators also convert
// to int, so result<int> must still take them as errors.
namespace device {
// jammed is expected back as error_code(7, caller). none has value 0 and so falls under the
// zero-code rule that ZeroCodes checks.
enum failure { none = 0, jammed = 7 };
// Has to live in namespace device: the unqualified make_error_code(device::none) in ZeroCodes
// finds it by argument-dependent lookup, through the enum's own namespace.
inline error_code make_error_code(failure f) noexcept { return error_code(f, caller); }
}  // namespace device

namespace vekra {
namespace system {
// Must come before the first use that instantiates the trait for device::failure, since the
// language forbids specialising a template after its implicit instantiation.
template <>
struct is_error_code_enum<device::failure> : std::true_type {};
}  // namespace system
}  // namespace vekra

namespace {

// Returns each kind of outcome the way callers write it.
result<int> outcome(int kind) {
  // Kinds 1 to 4 are listed in the same order as the errors array in the next test, which looks up
  // kind k at index k - 1. Adding or moving a case means changing that array too.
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
  // ASSERT rather than EXPECT, because the lines below dereference the result and that needs a
  // value.
  ASSERT_TRUE(value.has_value());
  EXPECT_TRUE(static_cast<bool>(value));
  EXPECT_EQ(*value, 42);
  EXPECT_EQ(value.value(), 42);
  EXPECT_EQ(value.error(), error_code()) << "a value's error is (0, system)";
  EXPECT_EQ(&value.error().category(), &system_category());

  // Expected codes for kinds 1 to 4. For kind 3, outcome returns device::jammed and errors[2] is
  // error_code(7, caller), so the enum has to arrive with both its number and its category.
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
  // errc could also build the error_condition that is T here, so has_value() tells which of the
  // two readings was chosen.
  EXPECT_FALSE(condition_or_error.has_value());
  EXPECT_EQ(condition_or_error.error(), make_error_code(errc::io_error));
  // jammed converts to int and from there to long. Were it taken as a value, this result would
  // hold 7L instead of an error.
  const result<long> number_or_error = device::jammed;
  EXPECT_EQ(number_or_error.error(), error_code(7, caller));
  // Only an implicit conversion from a code would be ambiguous.
  const result<system_error> explicit_from_code = error_code(5, system_category());
  // T can itself be built from an error_code, but the test expects the code to be stored as the
  // error and not wrapped in a system_error value.
  EXPECT_EQ(explicit_from_code.error(), error_code(5, system_category()));

  // An aggregate without constructors, so the result has to take a finished point. Writing y = 5
  // through operator-> must change the stored object: 3 + 5 gives 8.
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
  // Zero in three categories, and once more by way of the enum. The category must make no
  // difference to the outcome, so the loop expects the same two results from each.
  const error_code zeros[] = {error_code(), error_code(0, generic_category()),
                              error_code(0, caller), make_error_code(device::none)};
  for (const error_code& zero : zeros) {
    const result<int> no_value = zero;
    EXPECT_FALSE(no_value.has_value()) << zero.category().name();
    EXPECT_EQ(no_value.error(), error_code(EINVAL, generic_category()));
    // The replaced code is a real failure: value() throws for it as it does for any other error.
    EXPECT_THROW(no_value.value(), system_error);

    const result<void> success = zero;
    EXPECT_TRUE(success.has_value());
    EXPECT_EQ(success.error(), error_code()) << "normalised to (0, system)";
    EXPECT_NO_THROW(success.value());
  }
  // Same rule when the enumerator is converted directly, without an error_code variable in
  // between.
  const result<int> from_enum = device::none;
  EXPECT_EQ(from_enum.error(), error_code(EINVAL, generic_category()));
}

// Calls value() on an lvalue, a const lvalue and an rvalue, then on result<void>. Each must throw
// a system_error carrying the stored code unchanged.
TEST(Result, ValueThrowsTheErrorFromEveryOverload) {
  const error_code denied(5, system_category());
  result<std::string> failed = denied;
  const result<std::string>& read_only = failed;
  // what() is expected to be the bare message here, as value() has no context to add. Compare
  // parse_digit below, whose text gets a "parse_digit: " prefix.
  const auto expect_denied = [&denied](const system_error& e) {
    EXPECT_EQ(e.code(), denied);
    EXPECT_EQ(std::string(e.what()), denied.message());
  };
  try {
    failed.value();
    // Reached if value() returns normally. Without this line a missing throw would let the test
    // pass, because the checks sit in the handler.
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
    // Comes after the two lvalue calls because read_only refers to the same object, which may be
    // moved from here.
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

// Accepts ports 1 to 65535, both ends included. check_port(80) is a success and check_port(0) an
// error; check() below hands the same outcome on in the throws style.
result<void> check_port(int port) {
  if (port < 1 || port > 65535) return errc::result_out_of_range;
  // Empty braces value-initialise result<void>, which means success.
  return {};
}

TEST(Result, VoidIsSuccessOrAnError) {
  EXPECT_TRUE(check_port(80).has_value());
  EXPECT_EQ(check_port(80).error(), error_code());
  const result<void> failed = check_port(0);
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error(), make_error_code(errc::result_out_of_range));
  EXPECT_EQ(result<void>(error_code(7, caller)).error(), error_code(7, caller));
  // Success needs no flag of its own: code value 0 already stands for it, so nothing is stored
  // beside the code.
  static_assert(sizeof(result<void>) == sizeof(error_code), "result<void> is just the code");
}

// A default constructed result holds a value, not an error, and that value is initialised: the int
// is 0 and not indeterminate.
TEST(Result, DefaultConstructsAValueInitialisedT) {
  const result<int> number;
  ASSERT_TRUE(number.has_value());
  EXPECT_EQ(*number, 0);
  result<std::string> text;
  EXPECT_EQ(text, "");
  // outcome(2) is an error, so the lambda does not run. transform still changes the type from
  // result<int> to result<std::string> and carries io_error across, which then replaces the empty
  // string.
  text = outcome(2).transform([](int v) { return std::to_string(v); });  // declared, then set
  EXPECT_EQ(text, errc::io_error);
  EXPECT_TRUE(result<void>().has_value());
}

TEST(Result, ValueOr) {
  // The fallback's type defaults to T, so a braced list builds a T.
  typedef std::pair<int, int> point;
  EXPECT_EQ(result<point>(errc::io_error).value_or({1, 2}), point(1, 2));
  const result<point> kept = point(3, 4);
  // The fallback is ignored when there is a value, so {3, 4} comes back and not {1, 2}.
  EXPECT_EQ(kept.value_or({1, 2}), point(3, 4));

  result<std::string> name = "kept";
  EXPECT_EQ(name.value_or("fallback"), "kept");
  EXPECT_EQ(*name, "kept") << "an lvalue's value_or copies";
  // The rvalue call may move the string out, so it follows the check that the lvalue call left
  // name intact.
  EXPECT_EQ(std::move(name).value_or("fallback"), "kept");
  EXPECT_EQ(result<std::string>(errc::io_error).value_or("fallback"), "fallback");

  result<std::unique_ptr<int>> owned = std::unique_ptr<int>(new int(9));
  // A unique_ptr cannot be copied, so value_or has to be called on an rvalue. nullptr is converted
  // to the pointer type if the fallback is needed; here the 9 is returned.
  const std::unique_ptr<int> moved = std::move(owned).value_or(nullptr);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(*moved, 9);
  EXPECT_EQ(result<std::unique_ptr<int>>(errc::io_error).value_or(nullptr), nullptr);
}

// Special members and traits follow T.
struct no_default {
  // Declaring this constructor suppresses the implicit default one, which is what the default
  // construction checks below rely on.
  explicit no_default(int v) : value(v) {}
  int value;
};
// Declaring the copy operations suppresses the implicit moves. A move then falls back on the copy,
// so the move traits are still true for this type.
struct copy_only {
  copy_only() = default;
  copy_only(const copy_only&) = default;
  copy_only& operator=(const copy_only&) = default;
};
// Deleting the copies also leaves no implicit moves, yet the type can be default constructed. A
// result of it can therefore be created but not copied or moved.
struct immovable {
  immovable() = default;
  immovable(const immovable&) = delete;
  immovable& operator=(const immovable&) = delete;
};
// Nothing here actually throws; noexcept(false) matters to the traits alone. The declared moves
// also delete the implicit copies.
struct throwing_move {
  throwing_move() noexcept(false) {}
  throwing_move(throwing_move&&) noexcept(false) {}
  throwing_move& operator=(throwing_move&&) noexcept(false) { return *this; }
};
struct trivial_pair {
  int x;
  long y;
};
// Whether each special member of R exists, cannot throw and is trivial
// exactly as T's does. An assignment may also destroy one member and
// construct the other, so it is trivial when all three of T's are.
template <typename R, typename T>
constexpr bool same_special_members() {
  // Compares copy and move operations and destruction; default construction is asserted separately
  // below. For own_copy_assignment, copy construction and destruction are trivial but assignment
  // is not, so the expected triviality of the result's copy assignment is false && true && true,
  // which is false.
  return std::is_copy_constructible<R>::value == std::is_copy_constructible<T>::value &&
         std::is_move_constructible<R>::value == std::is_move_constructible<T>::value &&
         std::is_copy_assignable<R>::value == std::is_copy_assignable<T>::value &&
         std::is_move_assignable<R>::value == std::is_move_assignable<T>::value &&
         std::is_nothrow_move_constructible<R>::value ==
             std::is_nothrow_move_constructible<T>::value &&
         std::is_nothrow_move_assignable<R>::value == std::is_nothrow_move_assignable<T>::value &&
         std::is_trivially_copy_constructible<R>::value ==
             std::is_trivially_copy_constructible<T>::value &&
         std::is_trivially_move_constructible<R>::value ==
             std::is_trivially_move_constructible<T>::value &&
         std::is_trivially_destructible<R>::value == std::is_trivially_destructible<T>::value &&
         std::is_trivially_copy_assignable<R>::value ==
             (std::is_trivially_copy_assignable<T>::value &&
              std::is_trivially_copy_constructible<T>::value &&
              std::is_trivially_destructible<T>::value) &&
         std::is_trivially_move_assignable<R>::value ==
             (std::is_trivially_move_assignable<T>::value &&
              std::is_trivially_move_constructible<T>::value &&
              std::is_trivially_destructible<T>::value);
}
static_assert(same_special_members<result<int>, int>(), "int");
static_assert(same_special_members<result<trivial_pair>, trivial_pair>(), "trivial struct");
static_assert(same_special_members<result<std::string>, std::string>(), "string");
// Copying must be reported as impossible for the result too. A copy constructor that merely failed
// to compile when used would still make the trait true and break this.
static_assert(same_special_members<result<std::unique_ptr<int>>, std::unique_ptr<int>>(),
              "move-only");
static_assert(same_special_members<result<no_default>, no_default>(), "no default constructor");
static_assert(same_special_members<result<copy_only>, copy_only>(), "copy-only");
static_assert(same_special_members<result<immovable>, immovable>(), "immovable");
static_assert(same_special_members<result<throwing_move>, throwing_move>(), "throwing move");
// Copies trivially, assigns by its own code (and has no implicit move).
struct own_copy_assignment {
  // With no implicit move, a move assignment uses the operator below. So neither kind of
  // assignment is trivial, although construction from either kind of source is.
  own_copy_assignment() = default;
  own_copy_assignment(const own_copy_assignment&) = default;
  own_copy_assignment& operator=(const own_copy_assignment&) { return *this; }
};
static_assert(same_special_members<result<own_copy_assignment>, own_copy_assignment>() &&
                  std::is_trivially_copy_constructible<result<own_copy_assignment>>::value,
              "trivial copy construction beside a user-provided copy assignment");
// Trivially copyable types may be copied as bytes, for example with memcpy. A user-provided copy,
// move or destructor in result would take that property away.
static_assert(std::is_trivially_copyable<result<int>>::value &&
                  std::is_trivially_copyable<result<trivial_pair>>::value &&
                  std::is_trivially_copyable<result<void>>::value,
              "trivially copyable where T is");
// Assigning a value over an error constructs a T: assignment needs T's
// constructor as well as its assignment.
struct assign_only {
  // Its copy assignment works on an existing object, but no new object can be made from another
  // one. A result holding an error has no T to assign to, so its copy assignment has to be
  // unavailable.
  assign_only() = default;
  assign_only(const assign_only&) = delete;
  assign_only& operator=(const assign_only&) = default;
};
// The same case for moves. The declared move operations delete the copies, so there is no copy for
// a move to fall back on.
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
// Default constructed where T is: a value-initialised T, never an empty result.
static_assert(std::is_nothrow_default_constructible<result<int>>::value &&
                  std::is_default_constructible<result<std::string>>::value &&
                  !std::is_nothrow_default_constructible<result<throwing_move>>::value &&
                  std::is_default_constructible<result<immovable>>::value &&
                  !std::is_default_constructible<result<no_default>>::value,
              "default constructed exactly where T is, noexcept where T's is");
// An int becomes a value, while error_code and errc become errors. An error_condition is neither
// an error source nor convertible to long. In the other direction a result gives up neither its
// value nor its bool state implicitly, so it cannot slip into arithmetic.
static_assert(std::is_convertible<int, result<long>>::value &&
                  std::is_convertible<error_code, result<long>>::value &&
                  std::is_convertible<errc, result<long>>::value &&
                  !std::is_convertible<error_condition, result<long>>::value &&
                  !std::is_convertible<result<long>, long>::value &&
                  !std::is_convertible<result<long>, bool>::value,
              "conversions");
// Explicit exactly where T's own construction is.
static_assert(std::is_constructible<result<std::vector<int>>, int>::value &&
                  !std::is_convertible<int, result<std::vector<int>>>::value &&
                  std::is_constructible<result<std::unique_ptr<int>>, result<int*>>::value &&
                  !std::is_convertible<result<int*>, result<std::unique_ptr<int>>>::value &&
                  std::is_convertible<result<const char*>, result<std::string>>::value &&
                  !std::is_constructible<result<int>, result<std::string>>::value,
              "explicit and implicit construction follow T");

// The value fills 64 bytes and the result must store more than that. As a size is a multiple of
// the alignment, the next possible one is 128.
struct alignas(64) cache_line {
  char bytes[64];
};
static_assert(alignof(result<cache_line>) == 64 && sizeof(result<cache_line>) == 128,
              "the value keeps its alignment");
static_assert(sizeof(result<char>) == sizeof(error_code),
              "the value over the code's number, the category and nothing for the empty bases");

// Counts live objects; copies throw while `fail_copies` is set, moves while
// `fail_moves` is.
struct tracked {
  // Goes up in each constructor and down in the destructor, so a value destroyed twice, or not at
  // all, shows as a wrong count once the results are gone.
  static int live;
  static bool fail_copies;
  static bool fail_moves;
  explicit tracked(int v) : value(v) { ++live; }
  tracked(const tracked& other) : value(other.value) {
    // The throw has to come before ++live. An object whose constructor throws is never destroyed,
    // so counting it first would leave live one too high.
    if (fail_copies) throw std::runtime_error("copy failed");
    ++live;
  }
  // Not noexcept, so a result<tracked> cannot promise a noexcept swap. SwapTradesEveryPairOfStates
  // asserts that at its end.
  tracked(tracked&& other) : value(other.value) {
    if (fail_moves) throw std::runtime_error("move failed");
    ++live;
  }
  // Assignments neither create nor end an object, so they leave live alone and ignore both fail
  // flags.
  tracked& operator=(const tracked&) = default;
  tracked& operator=(tracked&&) = default;
  // Moved-from objects are destroyed too, so they count as live until then.
  ~tracked() { --live; }
  int value;
};
// These statics are shared by several tests. Each test has to leave live at 0 and both flags false
// for the next one.
int tracked::live = 0;
bool tracked::fail_copies = false;
bool tracked::fail_moves = false;

// The inner block ends the lifetime of all the results before the last check, which then expects
// no live object.
TEST(Result, EveryValueIsDestroyedOnceAndAssignmentsSwitchState) {
  {
    // The temporary is destroyed at the end of this statement, leaving the one object inside a.
    // Since b holds an error, live is 1.
    result<tracked> a = tracked(1);
    result<tracked> b = errc::io_error;
    EXPECT_EQ(tracked::live, 1);
    b = a;  // error -> value
    EXPECT_EQ(tracked::live, 2);
    EXPECT_EQ(b->value, 1);
    a = error_code(5, system_category());  // value -> error destroys the value
    EXPECT_EQ(tracked::live, 1);
    EXPECT_EQ(a.error(), error_code(5, system_category()));
    // Moving from b leaves it with a moved-from value rather than without one, so b and c together
    // account for the 2 expected below.
    result<tracked> c = std::move(b);
    c = tracked(3);               // value -> value assigns
    EXPECT_EQ(tracked::live, 2);  // b's moved-from value and c's
    EXPECT_EQ(c->value, 3);
    // The reference makes the next line a self-assignment. Destroying the old value before copying
    // from the source would read a dead object here.
    result<tracked>& c_again = c;
    c = c_again;
    EXPECT_EQ(c->value, 3);
    result<tracked>& a_again = a;
    // Self-move of a result that holds an error: the code must survive.
    a = std::move(a_again);
    EXPECT_EQ(a.error(), error_code(5, system_category()));
  }
  EXPECT_EQ(tracked::live, 0);
}

// An error is assigned to a result of any T, one without an assignment of its
// own or any move too: the value is destroyed and the error put in its place.
struct fixed_id {
  // The const member deletes the implicit assignment, and the declared copy constructor and
  // destructor suppress the moves. What is left is copy construction and destruction.
  static int live;
  explicit fixed_id(int v) noexcept : id(v) { ++live; }
  fixed_id(const fixed_id& other) noexcept : id(other.id) { ++live; }
  ~fixed_id() { --live; }
  const int id;  // no assignment
};
int fixed_id::live = 0;
// Storing an error needs only the destruction of the T, so it can be noexcept even here. Assigning
// a fixed_id stays impossible, because value over value would need T's own assignment.
static_assert(!std::is_copy_assignable<fixed_id>::value &&
                  std::is_nothrow_assignable<result<fixed_id>&, error_code>::value &&
                  std::is_nothrow_assignable<result<fixed_id>&, errc>::value &&
                  std::is_assignable<result<fixed_id>&, device::failure>::value &&
                  std::is_assignable<result<immovable>&, error_code>::value &&
                  !std::is_assignable<result<fixed_id>&, fixed_id>::value,
              "an error is assigned whatever T's assignments");

TEST(Result, AnErrorIsAssignedWithoutTsAssignment) {
  {
    result<fixed_id> r = fixed_id(1);
    EXPECT_EQ(fixed_id::live, 1);
    // The step from value to error; live drops to 0 at once and not when r goes out of scope.
    r = error_code(5, caller);
    EXPECT_EQ(fixed_id::live, 0) << "the value is destroyed";
    EXPECT_EQ(r, error_code(5, caller));
    r = errc::io_error;
    EXPECT_EQ(r.error(), make_error_code(errc::io_error));
    r = device::jammed;
    EXPECT_EQ(r.error(), error_code(7, caller));
    // The zero-code rule holds for assignment as well as for construction: 0 in the caller's
    // category is stored as invalid_argument.
    r = error_code(0, caller);
    EXPECT_EQ(r.error(), make_error_code(errc::invalid_argument)) << "a 0 code is no error";
    // emplace constructs the value from the argument, so it works where assignment from a fixed_id
    // does not. It also brings r back from an error to a value.
    r.emplace(2);
    EXPECT_EQ(r->id, 2);
  }
  EXPECT_EQ(fixed_id::live, 0);
  // Built in place by the default constructor, as no immovable could be moved or copied in. It
  // holds a value until the next line replaces it with the error.
  result<immovable> nothing_moves;
  nothing_moves = errc::timed_out;
  EXPECT_EQ(nothing_moves, errc::timed_out);
}

TEST(Result, AFailedCopyLeavesTheErrorInPlace) {
  {
    const result<tracked> source = tracked(1);
    result<tracked> target = error_code(7, caller);
    // Both statements below copy source's value. Neither may leave a half-built object behind,
    // which the count of 1 for source alone confirms.
    tracked::fail_copies = true;
    EXPECT_THROW(target = source, std::runtime_error);
    EXPECT_THROW(result<tracked> copy(source), std::runtime_error);
    tracked::fail_copies = false;
    // Copying a value over an error must not give up the error before the copy has succeeded;
    // target still reads error_code(7, caller).
    EXPECT_FALSE(target.has_value());
    EXPECT_EQ(target.error(), error_code(7, caller));
    EXPECT_EQ(tracked::live, 1);
  }
  EXPECT_EQ(tracked::live, 0);
}

// A function in the throws style built on one that returns a result.
int parse_digit(char c, error_code& ec = throws) {
  // Both branches are spelled result<int> because the conditional operator needs a common type,
  // which an int and an errc do not offer. For '4' the value is '4' - '0', which is 4.
  const result<int> digit =
      c >= '0' && c <= '9' ? result<int>(c - '0') : result<int>(errc::invalid_argument);
  // Must come before the return. With the default ec it throws on an error, so -1 reaches only
  // callers who passed a code of their own to inspect.
  assign_or_throw(ec, digit, "parse_digit");
  return digit.value_or(-1);
}
void check(int port, error_code& ec = throws) {
  // The context string is an argument and so is built on success too. On failure it starts the
  // exception's text: check(0) gives "check 0: " and then the message.
  assign_or_throw(ec, check_port(port), std::string("check ") + std::to_string(port));
}

TEST(Result, AssignOrThrowHandsTheErrorOn) {
  // throws is an object whose address selects the throwing behaviour in these functions, so a
  // write to it would be visible everywhere. The copy is compared with it at the end.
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
    // A find position of 0 means that the text starts with the context.
    EXPECT_EQ(std::string(e.what()).find("check 0: "), 0u) << e.what();
  }
  EXPECT_EQ(parse_digit('4'), 4);
  EXPECT_NO_THROW(check(80));

  // Starts with an unrelated error, so the later checks show that failure overwrites the code and
  // success resets it.
  error_code ec(99, caller);  // a stale failure
  EXPECT_EQ(parse_digit('x', ec), -1);
  EXPECT_EQ(ec, make_error_code(errc::invalid_argument));
  EXPECT_EQ(parse_digit('4', ec), 4);
  EXPECT_EQ(ec, error_code()) << "success clears the caller's code";
  check(0, ec);
  EXPECT_EQ(ec, make_error_code(errc::result_out_of_range));
  EXPECT_EQ(throws, throws_before) << "the helper wrote to throws";
}

// Each monadic operation from a value and from an error: what it gives, and
// how often it calls its function (only when the outcome needs it).
TEST(Result, MonadicOperationsRunOnlyOnTheirSide) {
  // The lambdas below capture calls and seen by reference, so the table's functions all write to
  // the same two variables. The loop has to reset them before each use.
  int calls = 0;
  error_code seen;
  const auto call = [&calls](int x) {
    ++calls;
    return x;
  };
  // Returns the code it was given, so a row can record the call and use the error in one
  // expression.
  const auto see = [&calls, &seen](error_code e) {
    ++calls;
    seen = e;
    return e;
  };
  const error_code io = make_error_code(errc::io_error);
  const error_code timed_out = make_error_code(errc::timed_out);
  const error_code einval = make_error_code(errc::invalid_argument);
  // std::function gives the differently typed lambdas one type, so that they fit in one array.
  struct row {
    const char* name;
    std::function<result<int>(const result<int>&)> apply;
    result<int> from_value;  // starting from 4
    result<int> from_error;  // starting from io_error
    bool on_error;           // whether f runs for an error rather than a value
  };
  const row rows[] = {
      {"and_then",
       [&](const result<int>& r) {
         return r.and_then([&](int x) { return result<int>(call(x) * 2); });
       },
       8, io, false},
      {"and_then failing",
       [&](const result<int>& r) {
         // Turns the value 4 into the error error_code(4, caller): and_then may change the
         // outcome, where transform only changes the value.
         return r.and_then([&](int x) { return result<int>(error_code(call(x), caller)); });
       },
       error_code(4, caller), io, false},
      {"transform",
       [&](const result<int>& r) { return r.transform([&](int x) { return call(x) + 1; }); }, 5, io,
       false},
      {"or_else",
       [&](const result<int>& r) {
         // From io_error this yields the plain number EIO, which is an int and hence a value. The
         // result has recovered, though the number came from an error.
         return r.or_else([&](error_code e) { return result<int>(see(e).value()); });
       },
       4, static_cast<int>(EIO), true},
      {"or_else failing",
       [&](const result<int>& r) {
         // The return type is written out because both branches are error_codes and or_else is to
         // receive a result<int>.
         return r.or_else(
             [&](error_code e) -> result<int> { return see(e) == io ? timed_out : e; });
       },
       4, timed_out, true},
      {"or_else with 0",
       [&](const result<int>& r) {
         // Returning a 0 code does not mean recovery here. It becomes an invalid_argument error as
         // it is converted to result<int>.
         return r.or_else([&](error_code e) -> result<int> {
           see(e);
           return error_code();
         });
       },
       4, einval, true},
      {"transform_error",
       [&](const result<int>& r) {
         // The function may return an errc instead of an error_code. Its other branch gives
         // io_error, which differs from the expected timed_out if the wrong error was handed in.
         return r.transform_error(
             [&](error_code e) { return see(e) == io ? errc::timed_out : errc::io_error; });
       },
       4, timed_out, true},
      {"transform_error to 0",
       [&](const result<int>& r) {
         // For result<int> a 0 code still cannot stand for a value, so invalid_argument is
         // expected. For result<void> the same step gives success, as the next test shows.
         return r.transform_error([&](error_code e) {
           see(e);
           return error_code(0, generic_category());
         });
       },
       4, einval, true},
  };
  for (const row& r : rows) {
    calls = 0;
    // The 4 converts to a temporary result<int> holding a value; further down, io converts to one
    // holding an error. Rows whose function runs on errors must return the 4 untouched.
    EXPECT_EQ(r.apply(4), r.from_value) << r.name;
    EXPECT_EQ(calls, r.on_error ? 0 : 1) << r.name << " from a value";
    calls = 0;
    seen = error_code();
    EXPECT_EQ(r.apply(io), r.from_error) << r.name;
    EXPECT_EQ(calls, r.on_error ? 1 : 0) << r.name << " from an error";
    if (r.on_error) {
      EXPECT_EQ(seen, io) << r.name << " hands the error on";
    }
  }
  // error_or mirrors value_or: a value yields the fallback, an error yields itself.
  EXPECT_EQ(result<int>(4).error_or(errc::timed_out), timed_out);
  EXPECT_EQ(result<int>(io).error_or(errc::timed_out), io);
}

// result<void>: the functions of and_then and transform take nothing, and a
// 0 code from transform_error is success.
TEST(Result, VoidMonadicOperations) {
  int calls = 0;
  const result<void> ok;
  const result<void> failed = errc::io_error;
  // Returns nothing, so besides counting it serves as the function whose transform gives a
  // result<void>.
  const auto count = [&calls] { ++calls; };
  EXPECT_EQ(ok.and_then([&] {
    count();
    return result<int>(3);
  }),
            3);
  EXPECT_EQ(failed.and_then([&] {
    count();
    return result<int>(3);
  }),
            errc::io_error);
  // A function that returns a char turns result<void> into result<char>, so success now carries a
  // value.
  EXPECT_EQ(ok.transform([&] {
    count();
    return 'x';
  }),
            'x');
  EXPECT_EQ(ok.transform(count), ok);
  EXPECT_EQ(failed.transform(count), failed);
  // Three calls came from ok: and_then, the transform to 'x' and the transform by count. The two
  // operations on failed that use count must not have run it.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(failed.or_else([](error_code) { return result<void>(); }), ok);
  EXPECT_EQ(ok.or_else([](error_code e) { return result<void>(e); }), ok);
  // Unlike in result<int>, the 0 code is success here, so transform_error can recover.
  EXPECT_EQ(failed.transform_error([](error_code) { return error_code(0, caller); }), ok);
  EXPECT_EQ(failed.transform_error([](error_code) { return errc::timed_out; }), errc::timed_out);
  EXPECT_EQ(ok.transform_error([](error_code) { return errc::timed_out; }), ok);
  EXPECT_EQ(ok.error_or(errc::timed_out), make_error_code(errc::timed_out));
  EXPECT_EQ(failed.error_or(errc::timed_out), make_error_code(errc::io_error));
}

// level and reading differ by one on purpose of the checks: gauge 5 gives 5 through read and 6
// through reading, so a mix-up of the two members would show.
struct gauge {
  explicit gauge(int v) : level(v), reading(v + 1) {}
  int read() const { return level; }
  int level;
  result<int> reading;
};

// An rvalue result moves its value into f; an lvalue hands f the value
// itself. A pointer to a member function or a data member works as f.
TEST(Result, MonadicOperationsPassTheValueAsTheResultIs) {
  result<std::unique_ptr<int>> owned = std::unique_ptr<int>(new int(7));
  // The address identifies the int itself. Comparing it later shows that the same object was
  // passed along and not a new one with an equal value.
  const int* address = owned->get();
  EXPECT_EQ(owned.transform([&](std::unique_ptr<int>& p) { return p.get() == address; }), true);
  EXPECT_EQ(owned.and_then([](const std::unique_ptr<int>& p) { return result<int>(*p); }), 7);
  // owned holds a value, so the lambda does not run and the pointer is moved into the returned
  // result.
  const result<std::unique_ptr<int>> taken =
      std::move(owned).or_else([](error_code e) { return result<std::unique_ptr<int>>(e); });
  EXPECT_EQ(taken->get(), address);
  // owned still has a value, namely a moved-from unique_ptr, which the standard guarantees to be
  // null. Dereferencing the result is therefore valid.
  EXPECT_EQ(*owned, nullptr) << "or_else on an rvalue moves the value on";
  result<std::unique_ptr<int>> again = std::unique_ptr<int>(new int(8));
  // The lambda takes the pointer by value, which compiles only if f receives an rvalue.
  EXPECT_EQ(std::move(again).transform([](std::unique_ptr<int> p) { return *p; }), 8);
  EXPECT_EQ(*again, nullptr) << "transform on an rvalue moves the value into f";

  EXPECT_EQ(result<gauge>(in_place, 5).transform(&gauge::read), 5);
  EXPECT_EQ(result<gauge>(in_place, 5).and_then(&gauge::reading), 6);
  const gauge g(6);
  // A member function pointer also works when the value is a pointer or a reference_wrapper to the
  // object, as with std::invoke.
  EXPECT_EQ(result<const gauge*>(&g).transform(&gauge::read), 6);
  EXPECT_EQ(result<std::reference_wrapper<const gauge>>(std::cref(g)).transform(&gauge::read), 6);
}

// An lvalue result hands f its value as an lvalue and copies it into what it
// returns: whatever f takes it as, the value stays where it was.
TEST(Result, OperationsOnAnLvalueLeaveTheValueInPlace) {
  const std::string text(40, 'v');  // longer than any in-object buffer
  struct row {
    const char* name;
    std::function<bool(result<std::string>&)> apply;  // whether f's outcome is right
  };
  const row rows[] = {
      {"and_then",
       [&](result<std::string>& r) {
         // Taking the string by value is the critical case: if f were handed an rvalue, s would
         // empty the stored string.
         return r.and_then([](std::string s) { return result<std::size_t>(s.size()); }) == 40u;
       }},
      {"transform",
       [&](result<std::string>& r) {
         return r.transform([](std::string s) { return s.size(); }) == 40u;
       }},
      {"or_else",
       [&](result<std::string>& r) {
         // With a value present f does not run, but the returned result needs the string as well.
         // It has to be copied, or held would lose it.
         return r.or_else([](error_code e) { return result<std::string>(e); }) == text;
       }},
      {"transform_error",
       [&](result<std::string>& r) {
         return r.transform_error([](error_code e) { return e; }) == text;
       }},
  };
  for (const row& r : rows) {
    // A fresh string for each row, so that one operation's damage cannot affect the next row.
    result<std::string> held = text;
    EXPECT_TRUE(r.apply(held)) << r.name;
    EXPECT_EQ(held, text) << r.name << " moved the value out of an lvalue";
  }
}

// The virtual destructor is needed below, where a unique_ptr<base> deletes a derived. The
// differing ids show that the object kept its dynamic type.
struct base {
  virtual ~base() = default;
  virtual int id() const { return 1; }
};
struct derived : base {
  int id() const override { return 2; }
};

TEST(Result, InPlaceAndConvertingConstruction) {
  // The arguments after in_place go to T's constructor: three times '-' gives "---".
  EXPECT_EQ(result<std::string>(in_place, std::size_t(3), '-'), "---");
  // A braced list has no type that a forwarding template could deduce, so it needs an
  // initializer_list overload.
  EXPECT_EQ(result<std::vector<int>>(in_place, {1, 2, 3}).value().size(), 3u);
  EXPECT_EQ(result<std::vector<int>>(std::size_t(2))->size(), 2u) << "explicit, as vector's is";
  EXPECT_EQ(result<int>(in_place), 0);

  const result<int> four = 4;
  const result<long> widened = four;
  EXPECT_EQ(widened, 4L);
  EXPECT_EQ(result<long>(result<int>(5)), 5L);
  const result<long> failed = result<int>(errc::io_error);
  EXPECT_EQ(failed, errc::io_error);
  // Direct initialisation, since unique_ptr's constructor from a raw pointer is explicit. Below,
  // the first * reaches the pointer and the second one the int.
  const result<std::unique_ptr<int>> adopted(result<int*>(new int(2)));
  EXPECT_EQ(**adopted, 2);
  // result<bool> takes another result's value, not whether it has one, from
  // every kind of source.
  for (const int number : {0, 7}) {
    // With 0 the source has a value, so a conversion through its own bool test would store true.
    // The expected flag holds false; with 7 both readings would agree.
    const result<int> source = number;
    const result<bool> from_lvalue = source;
    const result<bool> from_rvalue = result<int>(number);
    result<bool> assigned = errc::io_error;
    assigned = source;
    for (const result<bool>& flag : {from_lvalue, from_rvalue, assigned}) {
      ASSERT_TRUE(flag.has_value()) << number;
      EXPECT_EQ(*flag, number != 0) << number;
    }
  }
  // An error in the source stays an error and does not become false.
  EXPECT_EQ(result<bool>(result<int>(errc::io_error)), errc::io_error);

  // From an rvalue the value is moved: a move-only pointer converts.
  result<std::unique_ptr<derived>> made = std::unique_ptr<derived>(new derived);
  const derived* address = made->get();
  const result<std::unique_ptr<base>> as_base = std::move(made);
  ASSERT_TRUE(as_base.has_value());
  EXPECT_EQ(as_base->get(), address);
  EXPECT_EQ((*as_base)->id(), 2);
  EXPECT_EQ(*made, nullptr) << "the source gave its value up";
  const result<std::unique_ptr<base>> no_base =
      result<std::unique_ptr<derived>>(error_code(7, caller));
  EXPECT_EQ(no_base, error_code(7, caller));

  result<std::string> text = errc::io_error;
  // Assignment converts from another result type as well: first error to value, then value to
  // error two lines on.
  text = result<const char*>("assigned");
  EXPECT_EQ(text, "assigned");
  text = result<const char*>(errc::timed_out);
  EXPECT_EQ(text, errc::timed_out);
  text = "value";
  EXPECT_EQ(text, "value");
  text = {};
  EXPECT_EQ(text, "") << "r = {} assigns T{}";
}

// Builds from an int and throws for a negative one; its move never throws.
struct picky {
  // As in tracked, the increment follows the throw, so a failed construction is not counted.
  static int live;
  explicit picky(int v) : value(v) {
    if (v < 0) throw std::invalid_argument("negative");
    ++live;
  }
  picky(picky&& other) noexcept : value(other.value) { ++live; }
  picky& operator=(picky&&) = default;
  ~picky() { --live; }
  int value;
};
int picky::live = 0;

TEST(Result, EmplaceReplacesTheValueOrKeepsTheOldOne) {
  {
    result<picky> r = errc::io_error;
    EXPECT_EQ(r.emplace(1).value, 1);
    EXPECT_EQ(r.emplace(2).value, 2);
    EXPECT_EQ(picky::live, 1);
    // The old value can survive only if the new one is constructed before the old one is given up.
    // Destroying first would leave r with nothing once the constructor throws.
    EXPECT_THROW(r.emplace(-1), std::invalid_argument);
    ASSERT_TRUE(r.has_value()) << "a failed emplace keeps the old value";
    EXPECT_EQ(r->value, 2);
    result<picky> failed = errc::io_error;
    EXPECT_THROW(failed.emplace(-1), std::invalid_argument);
    // The same guarantee when there was an error to keep: it is still there after the failed
    // emplace.
    EXPECT_EQ(failed, errc::io_error);
    EXPECT_EQ(picky::live, 1);
  }
  EXPECT_EQ(picky::live, 0);
  result<std::vector<int>> numbers = errc::io_error;
  EXPECT_EQ(numbers.emplace({4, 5}).size(), 2u);
  result<void> done = errc::io_error;
  // result<void> has no value to build, so emplace takes no arguments and simply turns the failure
  // into success.
  done.emplace();
  EXPECT_TRUE(done);
}

TEST(Result, SwapTradesEveryPairOfStates) {
  const error_code io = make_error_code(errc::io_error);
  const error_code busy(16, caller);
  struct row {
    result<int> a, b;
  };
  // Value with value, value with error, error with value, error with error. The mixed pairs are
  // the hard ones, as a T has to move from one result to the other.
  const row rows[] = {{1, 2}, {1, io}, {io, 2}, {io, busy}};
  for (const row& r : rows) {
    result<int> a = r.a, b = r.b;
    swap(a, b);
    EXPECT_TRUE(a == r.b && b == r.a);
    // The member swap undoes the free one, so both forms are tested and a and b end as they began.
    a.swap(b);
    EXPECT_TRUE(a == r.a && b == r.b);

    // Turns the row's int into a tracked and keeps an error as it is. value_of goes the other way,
    // so the outcome can be compared with the original results.
    const auto make = [](const result<int>& x) {
      return x.transform([](int v) { return tracked(v); });
    };
    const auto value_of = [](const tracked& f) { return f.value; };
    {
      result<tracked> fa = make(r.a), fb = make(r.b);
      swap(fa, fb);
      EXPECT_EQ(fa.transform(value_of), r.b);
      EXPECT_EQ(fb.transform(value_of), r.a);
      if (fa.has_value() != fb.has_value()) {
        // A value and an error: a move that throws leaves both as they were.
        tracked::fail_moves = true;
        // fa and fb are already swapped at this point, so after the failed swap they must still
        // match r.b and r.a.
        EXPECT_THROW(fa.swap(fb), std::runtime_error);
        tracked::fail_moves = false;
        EXPECT_EQ(fa.transform(value_of), r.b);
        EXPECT_EQ(fb.transform(value_of), r.a);
      }
      // Each bool adds 0 or 1. For {1, io} the sum is 1 + 0, so exactly one tracked may be alive
      // after the swaps.
      EXPECT_EQ(tracked::live, r.a.has_value() + r.b.has_value());
    }
    EXPECT_EQ(tracked::live, 0);
  }
  result<void> ok, failed = io;
  swap(ok, failed);
  EXPECT_EQ(ok, io);
  EXPECT_TRUE(failed);
  static_assert(
      noexcept(std::declval<result<int>&>().swap(std::declval<result<int>&>())) &&
          !noexcept(std::declval<result<tracked>&>().swap(std::declval<result<tracked>&>())),
      "swap is noexcept when T's move and swap are");
}

TEST(Result, Comparisons) {
  const error_code io = make_error_code(errc::io_error);
  const error_code denied(5, system_category());
  // The sides have different value types, int and long, so the loop tests comparison between
  // distinct result types, in both orders.
  struct row {
    result<int> a;
    result<long> b;
    bool equal;
  };
  const row rows[] = {
      {1, 1L, true},  {1, 2L, false},      {1, io, false},         {io, 1L, false},
      {io, io, true}, {io, denied, false}, {denied, denied, true},
  };
  for (const row& r : rows) {
    EXPECT_EQ(r.a == r.b, r.equal);
    EXPECT_EQ(r.b == r.a, r.equal);
    EXPECT_EQ(r.a != r.b, !r.equal);
    EXPECT_EQ(r.b != r.a, !r.equal);
  }
  const result<int> one = 1, failed = denied;
  EXPECT_TRUE(one == 1 && 1 == one && one != 2 && 2 != one && failed != 1 && 1 != failed);
  // A value and an error whose value has the same bits: still unequal, also
  // without the assertion that *r has a value (these tests build with NDEBUG).
  const result<int> five = 5, failed_five = error_code(5, caller);
  EXPECT_TRUE(five != failed_five && failed_five != five && !(five == failed_five));
  EXPECT_TRUE(failed_five != 5 && 5 != failed_five && !(failed_five == 5));
  EXPECT_TRUE(failed == denied && denied == failed && one != denied && failed != io);
  // errc compares as a condition: system code 5 means permission denied.
  EXPECT_TRUE(failed == errc::permission_denied && errc::permission_denied == failed);
  EXPECT_TRUE(one != errc::permission_denied && failed != errc::io_error);
  EXPECT_TRUE(result<int>(device::jammed) == device::jammed);
  // An error source is an error here too, as when constructing.
  const result<error_condition> condition = error_condition(errc::io_error);
  // The stored condition equals errc::io_error, yet a bare errc stands for an error and a result
  // with a value equals no error. Wrapping it in error_condition makes it a value, and then the
  // two are equal.
  EXPECT_TRUE(condition != errc::io_error && condition == error_condition(errc::io_error));

  const result<void> ok, broken = io;
  EXPECT_TRUE(ok == result<void>() && ok != broken && broken == result<void>(io));
  // ok.error() equals error_code(), but ok itself does not: comparing a result with a code asks
  // whether it failed with that code.
  EXPECT_TRUE(broken == io && broken == errc::io_error && ok != error_code() && ok != io);
  // A success keeps no number, whatever it was made from or held before.
  result<void> recovered = io;
  recovered.emplace();
  // Success reached by emplace, from a 0 code in another category and through in_place must all
  // compare equal, so no trace of the earlier code may remain.
  EXPECT_TRUE(recovered == ok && recovered == result<void>(error_code(0, caller)) &&
              result<void>(in_place) == recovered);
}

}  // namespace
