// result<T>'s copies, conversions and comparisons where each language
// standard takes a path of its own, run in every standard: before C++17 a
// result is copied and converted in the constructor's body, from C++17 on
// through a prvalue of its storage. Checked here:
//
//   * a copy, move or conversion of a result whose T is not trivial keeps the
//     error's number whole, even and odd, negative and at the ends of int;
//   * a result<T> of a T that can neither be copied nor moved is made from
//     another result's value or error;
//   * result<bool> made directly from an lvalue result<int> takes its value,
//     never whether it has one;
//   * two errors of one category compare by their numbers, for result<void>
//     as for result<int>.
//
// Each failed check prints its line; the program exits with 1 after any.
#include <climits>
#include <cstdio>
#include <string>
#include <utility>

#include "vekra/system/result.hpp"

namespace {

using vekra::system::error_category;
using vekra::system::error_code;
using vekra::system::result;

int failures = 0;

void check(bool condition, int line, const char* what, int number) {
  if (condition) return;
  std::printf("result_conversions.cpp:%d (C++%ld): %s, error number %d\n", line,
              static_cast<long>(__cplusplus / 100 % 100), what, number);
  ++failures;
}
#define CHECK(condition, number) check((condition), __LINE__, #condition, (number))

class own_category final : public error_category {
 public:
  const char* name() const noexcept override { return "own"; }
  std::string message(int) const override { return "own"; }
};
const own_category own{};

// Made from an int, and then never copied or moved.
struct pinned {
  explicit pinned(int v) : value(v) {}
  pinned(const pinned&) = delete;
  pinned(pinned&&) = delete;
  pinned& operator=(const pinned&) = delete;
  pinned& operator=(pinned&&) = delete;
  int value;
};

// Numbers whose every bit matters: even ones lose nothing to a dropped low
// bit, negative ones to a lost sign, and the ends of int to a narrowing.
const int numbers[] = {2, 7, 6, -2, INT_MIN, INT_MAX, INT_MAX - 1, 0x10000};

bool holds(const result<std::string>& r, int number) {
  return !r.has_value() && r.error() == error_code(number, own);
}

void copies_of_a_non_trivial_t(int number) {
  const error_code failure(number, own);
  const result<std::string> original = failure;
  const result<std::string> copied(original);
  CHECK(holds(copied, number), number);
  result<std::string> source = failure;
  const result<std::string> moved(std::move(source));
  CHECK(holds(moved, number), number);

  result<std::string> assigned = std::string("a value");
  assigned = original;
  CHECK(holds(assigned, number), number);
  result<std::string> over_error = error_code(number == 1 ? 3 : 1, own);
  over_error = original;
  CHECK(holds(over_error, number), number);
  result<std::string> move_assigned = std::string("a value");
  result<std::string> source2 = failure;
  move_assigned = std::move(source2);
  CHECK(holds(move_assigned, number), number);

  // From a result<U>: converting construction and assignment.
  const result<const char*> pointer = failure;
  const result<std::string> converted(pointer);
  CHECK(holds(converted, number), number);
  const result<std::string> converted_rvalue(result<const char*>{failure});
  CHECK(holds(converted_rvalue, number), number);
  result<std::string> converted_assigned = std::string("a value");
  converted_assigned = pointer;
  CHECK(holds(converted_assigned, number), number);
  // And the value still comes across.
  const result<std::string> text(result<const char*>("text"));
  CHECK(text.has_value() && *text == "text", number);
}

void conversions_into_a_pinned_t(int number) {
  const result<int> value = number;
  const result<pinned> from_lvalue(value);
  CHECK(from_lvalue.has_value() && from_lvalue->value == number, number);
  const result<pinned> from_rvalue(result<int>{number});
  CHECK(from_rvalue.has_value() && from_rvalue->value == number, number);
  const result<int> failed = error_code(number, own);
  const result<pinned> error_from_lvalue(failed);
  CHECK(!error_from_lvalue.has_value() && error_from_lvalue.error() == error_code(number, own),
        number);
  const result<pinned> error_from_rvalue(result<int>{error_code(number, own)});
  CHECK(!error_from_rvalue.has_value() && error_from_rvalue.error() == error_code(number, own),
        number);
}

void bool_from_an_lvalue_result(int number) {
  const result<int> source = number;
  const result<bool> direct(source);
  CHECK(direct.has_value() && *direct == (number != 0), number);
  const result<bool> braced{source};
  CHECK(braced.has_value() && *braced == (number != 0), number);
  result<int> mutable_source = number;
  const result<bool> from_mutable(mutable_source);
  CHECK(from_mutable.has_value() && *from_mutable == (number != 0), number);
  // An even number, also where the value was 0.
  const int even = number == 0 ? 2 : number * 2;
  const result<int> failed = error_code(even, own);
  const result<bool> error(failed);
  CHECK(!error.has_value() && error.error() == error_code(even, own), even);
}

void errors_of_one_category(int number) {
  const int other = number == INT_MAX ? INT_MAX - 1 : number + 1;
  const result<void> a = error_code(number, own), b = error_code(other, own);
  const result<void> a_again = error_code(number, own);
  CHECK(a != b && b != a && !(a == b) && !(b == a), number);
  CHECK(a == a_again && !(a != a_again), number);
  const result<int> i = error_code(number, own), j = error_code(other, own);
  CHECK(i != j && !(i == j), number);
}

}  // namespace

int main() {
  for (const int number : numbers) {
    copies_of_a_non_trivial_t(number);
    conversions_into_a_pinned_t(number);
    errors_of_one_category(number);
  }
  for (const int number : {0, 1, 7, -1}) bool_from_an_lvalue_result(number);
  if (failures == 0) std::printf("result conversions: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
