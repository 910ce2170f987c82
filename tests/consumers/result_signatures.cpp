// Which calls of result<T> compile, which cannot throw and which are constant
// expressions, checked in every language standard: most rows are
// static_asserts on detectors, so a wrong constraint fails the build of the
// standard it is wrong in. The program itself runs the generic-lambda rows.
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vekra/system/result.hpp"

// Value types whose own swap and move constructor differ in what may throw
// (outside the unnamed namespace: their swaps are only named, never called).
namespace swaps {
struct throwing_move {  // swaps without throwing, moves may throw
  throwing_move() = default;
  throwing_move(throwing_move&&) noexcept(false) {}
  throwing_move& operator=(throwing_move&&) noexcept { return *this; }
};
inline void swap(throwing_move&, throwing_move&) noexcept {}
struct throwing_swap {  // moves without throwing, swaps may throw
  throwing_swap() = default;
  throwing_swap(throwing_swap&&) noexcept {}
  throwing_swap& operator=(throwing_swap&&) noexcept { return *this; }
};
inline void swap(throwing_swap&, throwing_swap&) noexcept(false) {}
struct neither {
  neither() = default;
  neither(neither&&) noexcept {}
  neither& operator=(neither&&) noexcept { return *this; }
};
inline void swap(neither&, neither&) noexcept {}
}  // namespace swaps

namespace {

using vekra::system::errc;
using vekra::system::error_code;
using vekra::system::in_place;
using vekra::system::in_place_t;
using vekra::system::result;

template <typename...>
struct make_void {
  typedef void type;
};
#define DETECTOR(name, expression)                                                       \
  template <typename R, typename A, typename = void>                                     \
  struct name : std::false_type {};                                                      \
  template <typename R, typename A>                                                      \
  struct name<R, A, typename make_void<decltype(expression)>::type> : std::true_type {}; \
  static_assert(true, "")

// R is a reference to a result (result<T>&, const result<T>&&, ...), A the
// argument's type.
DETECTOR(can_or_else, std::declval<R>().or_else(std::declval<A>()));
DETECTOR(can_transform_error, std::declval<R>().transform_error(std::declval<A>()));
DETECTOR(can_emplace, std::declval<R>().emplace(std::declval<A>()));
DETECTOR(can_assign, std::declval<R>() = std::declval<A>());
// value_or with a braced list, which only a fallback type defaulting to T
// takes; A is unused.
DETECTOR(takes_braced_fallback, std::declval<R>().value_or({1, 2}));
// `r = {}`, which must not be taken for an error; A is unused.
DETECTOR(takes_empty_braces, std::declval<R>() = {});
template <typename R>
void take(R);
// Whether `R r = {in_place, a};` compiles: copy-list-initialisation, which
// an explicit constructor refuses.
DETECTOR(takes_in_place_implicitly, take<R>({in_place, std::declval<A>()}));

// or_else and transform_error build the result they return from the value,
// so each overload exists only where T can be made from its kind of
// reference to the value; and only for a function that takes the error.
typedef std::unique_ptr<int> owner;
struct recover_owner {
  result<owner> operator()(error_code) const { return owner(); }
};
struct recover_text {
  result<std::string> operator()(error_code) const { return std::string(); }
};
struct remap {
  errc operator()(error_code) const { return errc::io_error; }
};
struct takes_text {
  errc operator()(const std::string&) const { return errc::io_error; }
};
static_assert(!can_or_else<result<owner>&, recover_owner>::value &&
                  !can_or_else<const result<owner>&, recover_owner>::value &&
                  can_or_else<result<owner>&&, recover_owner>::value &&
                  !can_or_else<const result<owner>&&, recover_owner>::value,
              "or_else only where the value can be copied or moved into the result");
static_assert(!can_transform_error<result<owner>&, remap>::value &&
                  !can_transform_error<const result<owner>&, remap>::value &&
                  can_transform_error<result<owner>&&, remap>::value &&
                  !can_transform_error<const result<owner>&&, remap>::value,
              "transform_error only where the value can be copied or moved into the result");
static_assert(can_or_else<result<std::string>&, recover_text>::value &&
                  can_or_else<const result<std::string>&, recover_text>::value &&
                  can_or_else<result<std::string>&&, recover_text>::value &&
                  can_or_else<const result<std::string>&&, recover_text>::value &&
                  can_transform_error<const result<std::string>&, remap>::value &&
                  can_transform_error<const result<std::string>&&, remap>::value,
              "a copyable value allows every overload");
static_assert(!can_transform_error<result<int>&, int>::value &&
                  !can_transform_error<const result<int>&, takes_text>::value &&
                  !can_transform_error<result<void>&, int>::value &&
                  !can_or_else<result<int>&, int>::value &&
                  !can_or_else<result<void>&, takes_text>::value,
              "no candidate for a function that cannot take the error");

// emplace exists where building T cannot throw, or building it aside and
// moving it in cannot; it is noexcept where building T in place cannot throw.
struct nothrow_move {  // may throw when made from an int; moves never throw
  explicit nothrow_move(int) noexcept(false) {}
  nothrow_move(nothrow_move&&) noexcept {}
};
struct throws_both {  // may throw when made from an int and when moved
  explicit throws_both(int) noexcept(false) {}
  throws_both(throws_both&&) noexcept(false) {}
};
static_assert(can_emplace<result<int>&, int>::value &&
                  can_emplace<result<nothrow_move>&, int>::value &&
                  !can_emplace<result<throws_both>&, int>::value &&
                  !can_emplace<result<throws_both>&, throws_both>::value,
              "no emplace when both T(args) and T(T&&) may throw");
static_assert(noexcept(std::declval<result<int>&>().emplace(1)) && noexcept(
                  std::declval<result<owner>&>().emplace(
                      nullptr)) && noexcept(std::declval<result<void>&>().emplace()) &&
                  !noexcept(std::declval<result<nothrow_move>&>().emplace(1)),
              "emplace is noexcept exactly when building T in place is");

// swap is noexcept when both T's move constructor and T's swap are.
template <typename T>
constexpr bool nothrow_swap() {
  return noexcept(std::declval<result<T>&>().swap(std::declval<result<T>&>()))&& noexcept(
      swap(std::declval<result<T>&>(), std::declval<result<T>&>()));
}
template <typename T>
constexpr bool throwing_swap() {
  return !noexcept(std::declval<result<T>&>().swap(std::declval<result<T>&>())) &&
         !noexcept(swap(std::declval<result<T>&>(), std::declval<result<T>&>()));
}
static_assert(throwing_swap<swaps::throwing_move>() && throwing_swap<swaps::throwing_swap>() &&
                  nothrow_swap<swaps::neither>() && nothrow_swap<int>(),
              "swap's noexcept follows T's move constructor and T's swap");

// The in_place constructor is explicit, for T's explicit constructors too.
struct from_tag_and_int {  // a control: a class whose constructor is not explicit
  from_tag_and_int(in_place_t, int) {}
};
static_assert(takes_in_place_implicitly<from_tag_and_int, int>::value &&
                  !takes_in_place_implicitly<result<int>, int>::value &&
                  !takes_in_place_implicitly<result<std::string>, const char*>::value,
              "result<T>(in_place, ...) is explicit");

// An error is assigned to a result of any T: the value is destroyed, and
// building the error cannot throw. T need not be assignable, nor movable.
struct fixed {  // moves without throwing, has no assignment
  explicit fixed(int v) noexcept : id(v) {}
  fixed(fixed&&) noexcept = default;
  const int id;
};
struct pinned {  // neither moves nor assigns
  pinned() = default;
  pinned(const pinned&) = delete;
  pinned& operator=(const pinned&) = delete;
};
static_assert(can_assign<result<fixed>&, error_code>::value &&
                  can_assign<result<fixed>&, const error_code&>::value &&
                  can_assign<result<fixed>&, errc>::value &&
                  can_assign<result<pinned>&, error_code>::value &&
                  !can_assign<result<fixed>&, fixed>::value &&
                  !can_assign<result<fixed>&, result<fixed>>::value &&
                  !can_assign<const result<fixed>&, error_code>::value,
              "an error is assigned without T's assignment");
static_assert(noexcept(std::declval<result<fixed>&>() = std::declval<error_code>()) && noexcept(
                  std::declval<result<pinned>&>() = errc::io_error),
              "assigning an error_code or an errc cannot throw");

// value_or's fallback type defaults to T; `r = {}` assigns T{} (or, for a
// T made from {} only by a user's constructor, a default-constructed result
// of the same value), never an error.
typedef std::pair<int, int> point;
static_assert(takes_braced_fallback<const result<point>&, void>::value &&
                  takes_braced_fallback<result<point>&&, void>::value &&
                  !takes_braced_fallback<const result<int>&, void>::value,
              "value_or({...}) builds a T");
static_assert(takes_empty_braces<result<int>&, void>::value &&
                  takes_empty_braces<result<std::string>&, void>::value &&
                  takes_empty_braces<result<void>&, void>::value,
              "r = {} is not ambiguous");

// Default construction: a value-initialised T where T has a default
// constructor, noexcept where T's is; result<void> is a success.
struct throwing_default {
  throwing_default() noexcept(false) {}
};
static_assert(std::is_nothrow_default_constructible<result<int>>::value &&
                  std::is_default_constructible<result<throwing_default>>::value &&
                  !std::is_nothrow_default_constructible<result<throwing_default>>::value &&
                  std::is_default_constructible<result<pinned>>::value &&
                  !std::is_default_constructible<result<fixed>>::value &&
                  std::is_nothrow_default_constructible<result<void>>::value,
              "default constructed exactly where T is");
constexpr result<int> defaulted;
static_assert(defaulted.has_value() && *defaulted == 0,
              "value-initialised, in constant evaluation");

// The comparisons of categories and records: `<`, and for categories also
// `>`, `<=` and `>=` (the same order), in every standard; `<=>` from C++20.
DETECTOR(has_greater, std::declval<R>() > std::declval<A>());
DETECTOR(has_less_equal, std::declval<R>() <= std::declval<A>());
DETECTOR(has_greater_equal, std::declval<R>() >= std::declval<A>());
typedef const vekra::system::error_category& category_ref;
static_assert(has_greater<category_ref, category_ref>::value &&
                  has_less_equal<category_ref, category_ref>::value &&
                  has_greater_equal<category_ref, category_ref>::value,
              "categories have every ordering");
#if __cplusplus >= 201703L
static_assert(vekra::system::is_error_condition_enum_v<errc> &&
                  !vekra::system::is_error_code_enum_v<errc> &&
                  !vekra::system::is_error_condition_enum_v<int>,
              "the traits' values as variable templates");
#endif
#if __cplusplus >= 202002L
static_assert(std::is_same<decltype(std::declval<category_ref>() <=> std::declval<category_ref>()),
                           std::strong_ordering>::value &&
                  std::is_same<decltype(std::declval<const error_code&>() <=>
                                        std::declval<const error_code&>()),
                               std::strong_ordering>::value &&
                  std::is_same<decltype(std::declval<const vekra::system::error_condition&>() <=>
                                        std::declval<const vekra::system::error_condition&>()),
                               std::strong_ordering>::value,
              "<=> gives a strong ordering");
#endif

// result<void> has *r, which returns nothing and cannot throw.
static_assert(std::is_same<decltype(*std::declval<const result<void>&>()), void>::value&& noexcept(
                  *std::declval<const result<void>&>()),
              "*r on result<void>");

// The conversions from result<U> in constant expressions: for a value that
// moves trivially in every standard, for any literal value from C++20 on.
class signatures_category final : public vekra::system::error_category {
 public:
  const char* name() const noexcept override { return "signatures"; }
  std::string message(int) const override { return "signatures"; }
};
const signatures_category signatures{};

struct explicit_from_int {
  constexpr explicit explicit_from_int(int v) : value(v) {}
  int value;
};
constexpr result<int> three = 3;
constexpr result<int> zero = 0;
constexpr result<int> failed = error_code(9, signatures);
constexpr result<long> widened = three;
constexpr result<long> widened_failure = failed;
constexpr result<long> from_rvalue = result<int>(4);
constexpr result<explicit_from_int> made_explicitly(three);
constexpr result<bool> from_zero = zero;
constexpr result<bool> from_three = three;
static_assert(*widened == 3 && !widened_failure.has_value() &&
                  widened_failure.error().value() == 9 && *from_rvalue == 4 &&
                  (*made_explicitly).value == 3,
              "converting constructors are constant expressions");
static_assert(from_zero.has_value() && !*from_zero && from_three.has_value() && *from_three,
              "result<bool> takes the value, not whether there is one");
#if __cplusplus >= 201703L
struct counted_copy {  // literal, but neither copies nor moves trivially
  constexpr counted_copy(int v) : copies(v) {}
  constexpr counted_copy(const counted_copy& other) : copies(other.copies + 1) {}
  int copies;
};
constexpr result<counted_copy> counted = result<int>(5);
constexpr result<counted_copy> counted_failure = failed;
static_assert((*counted).copies == 5 && counted_failure.error().value() == 9,
              "a value built in place, not aside and copied in");
#endif

// operator-> is constexpr wherever the other const observers are.
struct located {
  int x;
};
constexpr result<located> here = located{3};
static_assert(here->x == 3 && (*here).x == 3, "-> in a constant expression");

// The comparisons, in every standard.
constexpr result<int> four = 4;
static_assert(three == three && three != four && three != failed && failed == failed &&
                  failed == error_code(9, signatures) && three != error_code(9, signatures) &&
                  three == 3 && 4 == four && three != 4 && widened == three,
              "== and != in constant expressions");
static_assert(result<void>() == result<void>() && result<void>() != result<void>(failed.error()),
              "result<void>'s == in constant expressions");

#if __cplusplus >= 201402L
// The monadic operations from C++14, with function objects that are
// literal (a lambda is from C++17).
struct halve {  // and_then: fails on an odd number
  constexpr result<int> operator()(int v) const {
    return v % 2 == 0 ? result<int>(v / 2) : result<int>(error_code(v, signatures));
  }
};
struct plus_one {
  constexpr long operator()(int v) const { return v + 1L; }
};
struct error_value {
  constexpr result<int> operator()(error_code ec) const { return ec.value(); }
};
struct next_error {
  constexpr error_code operator()(error_code ec) const {
    return error_code(ec.value() + 1, signatures);
  }
};
struct made_one {
  constexpr result<int> operator()() const { return 1; }
};
struct seven {
  constexpr int operator()() const { return 7; }
};
struct recovered {
  constexpr result<void> operator()(error_code) const { return {}; }
};
static_assert(four.and_then(halve()) == 2 && three.and_then(halve()).error().value() == 3 &&
                  result<int>(8).and_then(halve()).and_then(halve()) == 2 &&
                  failed.and_then(halve()).error().value() == 9,
              "and_then in constant expressions");
static_assert(four.transform(plus_one()) == 5L && result<int>(4).transform(plus_one()) == 5L &&
                  failed.transform(plus_one()) == failed.error(),
              "transform in constant expressions");
static_assert(failed.or_else(error_value()) == 9 && four.or_else(error_value()) == 4 &&
                  failed.transform_error(next_error()).error().value() == 10 &&
                  result<int>(failed).transform_error(next_error()).error().value() == 10 &&
                  four.transform_error(next_error()) == 4,
              "or_else and transform_error in constant expressions");
static_assert(result<void>().and_then(made_one()) == 1 &&
                  result<void>(failed.error()).or_else(recovered()) == result<void>() &&
                  result<void>().transform(seven()) == 7 &&
                  result<void>(failed.error()).transform_error(next_error()).error().value() == 10,
              "result<void>'s monadic operations in constant expressions");
#endif

#if __cplusplus >= 202002L
// From C++20 the changes of state too, each between every pair of states,
// with a literal T whose copy, move and destructor are not trivial.
struct tallied {
  constexpr tallied(int v) : value(v) {}
  constexpr tallied(const tallied& other) : value(other.value + 10) {}
  constexpr tallied(tallied&& other) noexcept : value(other.value + 100) {}
  constexpr tallied& operator=(const tallied& other) {
    value = other.value + 1000;
    return *this;
  }
  constexpr tallied& operator=(tallied&& other) noexcept {
    value = other.value + 10000;
    return *this;
  }
  constexpr ~tallied() {}
  int value;
};
constexpr bool changes_state() {
  const error_code lost(9, signatures);
  result<tallied> r = tallied(1);
  r = lost;  // value -> error
  if (r.error() != lost) return false;
  r = tallied(2);  // error -> value, built in place from an rvalue
  if (r->value != 102) return false;
  r = 3;  // value -> value, assigned from a converted int
  if (r->value != 10003) return false;
  const result<tallied> other = lost;
  r = other;  // value -> error, from a result
  if (r.error() != lost) return false;
  const result<int> five = 5;
  r = five;  // error -> value, from a result<int>
  if (r->value != 5) return false;
  r.emplace(6);  // built aside, as tallied(int) may throw, and moved in
  if (r->value != 106) return false;
  result<tallied> failing = lost;
  r.swap(failing);  // value and error trade
  if (r.error() != lost || failing->value != 206) return false;
  swap(r, failing);
  if (r->value != 306 || failing.error() != lost) return false;
  r = result<tallied>(lost);  // move assignment
  result<void> done = lost;
  done.emplace();
  result<void> other_done;
  done.swap(other_done);
  return !r.has_value() && done.has_value();
}
static_assert(changes_state(), "assignments, emplace and swap in constant expressions");
#endif

int failures = 0;
void expect(bool condition) { failures += condition ? 0 : 1; }

#if __cplusplus >= 201402L
// A generic function that takes exactly the reference `Want` to the value and
// fails to compile with any other. Its return type is deduced, so asking for
// it with another kind of reference is the same error: a result must not ask
// on behalf of its overloads that the call does not choose.
template <typename Want>
struct takes_only {
  template <typename V>
  auto operator()(V&& v) const {
    static_assert(std::is_same<V&&, Want>::value, "asked with another kind of reference");
    return v.size();
  }
};
template <typename Want>
struct steps_only {
  template <typename V>
  auto operator()(V&& v) const {
    static_assert(std::is_same<V&&, Want>::value, "asked with another kind of reference");
    return result<std::size_t>(v.size());
  }
};

void generic_lambdas() {
  typedef std::vector<int> numbers;
  result<numbers> r = numbers{1, 2};
  const result<numbers>& c = r;
  expect(r.transform(takes_only<numbers&>()) == 2u);
  expect(c.transform(takes_only<const numbers&>()) == 2u);
  expect(std::move(c).transform(takes_only<const numbers&&>()) == 2u);
  expect(r.and_then(steps_only<numbers&>()) == 2u);
  expect(c.and_then(steps_only<const numbers&>()) == 2u);
  expect(std::move(c).and_then(steps_only<const numbers&&>()) == 2u);
  expect(result<numbers>(numbers{1}).transform(takes_only<numbers&&>()) == 1u);
  expect(result<numbers>(numbers{1}).and_then(steps_only<numbers&&>()) == 1u);

  // The call from the report that found it: changes the value through a
  // non-const result.
  expect(r.transform([](auto& v) {
    v.push_back(3);
    return v.size();
  }) == 3u);
  expect(r.and_then([](auto& v) {
    v.push_back(4);
    return result<std::size_t>(v.size());
  }) == 4u);
  expect(r->size() == 4u);

  // The error comes by value, whichever overload: an `auto&&` sees an rvalue.
  const auto recover = [](auto&& e) {
    static_assert(std::is_same<decltype(e), error_code&&>::value, "the error by value");
    return result<numbers>(numbers(static_cast<std::size_t>(e.value())));
  };
  const auto remap = [](auto&& e) {
    static_assert(std::is_same<decltype(e), error_code&&>::value, "the error by value");
    return e.value() == 9 ? errc::io_error : errc::timed_out;
  };
  result<numbers> lost = error_code(9, signatures);
  const result<numbers>& lost_view = lost;
  expect(lost.or_else(recover)->size() == 9u && lost_view.or_else(recover)->size() == 9u &&
         std::move(lost_view).or_else(recover)->size() == 9u &&
         result<numbers>(error_code(9, signatures)).or_else(recover)->size() == 9u);
  expect(lost.transform_error(remap) == errc::io_error &&
         lost_view.transform_error(remap) == errc::io_error &&
         std::move(lost_view).transform_error(remap) == errc::io_error &&
         result<numbers>(error_code(9, signatures)).transform_error(remap) == errc::io_error);
}
#endif

}  // namespace

// The orderings of categories and records agree with `<`, in every standard.
void orderings() {
  using vekra::system::error_category;
  const error_category* categories[] = {&vekra::system::generic_category(),
                                        &vekra::system::system_category(), &signatures};
  for (const error_category* a : categories) {
    for (const error_category* b : categories) {
      expect((*a > *b) == (*b < *a) && (*a <= *b) == !(*b < *a) && (*a >= *b) == !(*a < *b));
#if __cplusplus >= 202002L
      const std::strong_ordering order = *a <=> *b;
      expect((order < 0) == (*a < *b) && (order == 0) == (*a == *b));
#endif
    }
  }
#if __cplusplus >= 202002L
  const error_code codes[] = {error_code(1, signatures), error_code(2, signatures),
                              error_code(1, vekra::system::generic_category()),
                              error_code(-1, vekra::system::system_category())};
  for (const error_code& a : codes) {
    for (const error_code& b : codes) {
      expect(((a <=> b) < 0) == (a < b) && ((a <=> b) == 0) == (a == b));
      const vekra::system::error_condition x(a.value(), a.category()), y(b.value(), b.category());
      expect(((x <=> y) < 0) == (x < y) && ((x <=> y) > 0) == (y < x));
    }
  }
#endif
}

int main() {
  orderings();
#if __cplusplus >= 201402L
  generic_lambdas();
#endif
  const result<void> ok;
  *ok;
  expect(ok.has_value());
  return failures;
}
