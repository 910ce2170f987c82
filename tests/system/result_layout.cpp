// result<T>'s layout and its constexpr copies, checked at compile time in
// every language standard (the program itself does nothing):
//
//   * the value shares its bytes with the error's number, and the category's
//     address beside them is the only flag, so a result is T (at least an
//     int) rounded up to a pointer's alignment, plus a pointer;
//   * a result of a T whose copy and move are not trivial but constexpr is
//     copied and moved in constant evaluation from C++17 on, a value and an
//     error alike, and one whose destructor is not trivial from C++20 on.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "vekra/system/result.hpp"

namespace {

using vekra::system::error_code;
using vekra::system::in_place;
using vekra::system::result;

constexpr std::size_t pointer = sizeof(void*);

template <typename T, std::size_t Size, std::size_t Align>
constexpr bool laid_out_as() {
  return sizeof(result<T>) == Size && alignof(result<T>) == Align;
}

struct empty {};
struct alignas(64) cache_line {
  char bytes[64];
};
struct int_and_long {
  int i;
  long l;
};

static_assert(laid_out_as<char, 2 * pointer, pointer>(), "char: an error_code's size");
static_assert(laid_out_as<int, 2 * pointer, pointer>(), "int: an error_code's size");
static_assert(laid_out_as<empty, 2 * pointer, pointer>(), "an empty T: an error_code's size");
static_assert(laid_out_as<int*, 2 * pointer, pointer>(), "a pointer: an error_code's size");
static_assert(sizeof(result<void>) == sizeof(error_code) &&
                  alignof(result<void>) == alignof(error_code),
              "result<void>: an error_code's size");
static_assert(laid_out_as<std::uint64_t, (alignof(std::uint64_t) > pointer ? 16 : 8 + pointer),
                          (alignof(std::uint64_t) > pointer ? alignof(std::uint64_t) : pointer)>(),
              "a 64-bit integer, then a pointer");
static_assert(laid_out_as<int_and_long, sizeof(int_and_long) + pointer, pointer>(),
              "a struct of a pointer's alignment, then a pointer");
static_assert(laid_out_as<std::string, sizeof(std::string) + pointer, pointer>(),
              "std::string, then a pointer");
static_assert(laid_out_as<cache_line, 128, 64>(), "the value keeps its alignment");
static_assert(std::is_trivially_copyable<result<int>>::value &&
                  std::is_trivially_copyable<result<void>>::value,
              "returned in registers wherever the platform's convention allows its size");

#if __cplusplus >= 201703L

// A category of static storage, so that a code of it is a constant.
class layout_category final : public vekra::system::error_category {
 public:
  const char* name() const noexcept override { return "layout"; }
  std::string message(int) const override { return "layout"; }
};
const layout_category layout{};

// Each copy adds 1 and each move 10 to what it was made from: the count says
// which constructor ran, and how often.
struct counted {
  constexpr explicit counted(int start) : copies(start) {}
  constexpr counted(const counted& other) : copies(other.copies + 1) {}
  constexpr counted(counted&& other) : copies(other.copies + 10) {}
  int copies;
};
static_assert(!std::is_trivially_copy_constructible<counted>::value &&
                  !std::is_trivially_move_constructible<counted>::value,
              "a T whose copy and move are not trivial");

constexpr result<counted> original(in_place, 0);
constexpr result<counted> copied = original;
static_assert(copied.has_value() && (*copied).copies == 1, "a value, copied");
constexpr result<counted> failed = error_code(7, layout);
constexpr result<counted> failed_copy = failed;
static_assert(!failed_copy.has_value() && failed_copy.error().value() == 7 &&
                  &failed_copy.error().category() == &layout,
              "an error, copied");

constexpr int moved_value() {
  result<counted> from(in_place, 0);
  const result<counted> to = std::move(from);
  return to.has_value() ? (*to).copies : -1;
}
static_assert(moved_value() == 10, "a value, moved");
constexpr int moved_error() {
  result<counted> from = error_code(9, layout);
  const result<counted> to = std::move(from);
  return to.has_value() ? -1 : to.error().value();
}
static_assert(moved_error() == 9, "an error, moved");

#endif

#if __cplusplus >= 202002L

// Not trivially destructible: the result's destructor destroys the value,
// in constant evaluation too.
struct destroyed {
  constexpr explicit destroyed(int* count) : destructions(count) {}
  constexpr destroyed(const destroyed& other) = default;
  constexpr ~destroyed() { ++*destructions; }
  int* destructions;
};

constexpr int destructions_of_a_copy() {
  int count = 0;
  {
    const result<destroyed> made(in_place, &count);
    const result<destroyed> copy = made;
  }
  return count;
}
static_assert(destructions_of_a_copy() == 2, "each value destroyed once");

// clang 14 cannot move a libstdc++ 12 string in constant evaluation (its
// short-string buffer), with or without a result around it.
#if defined(__cpp_lib_constexpr_string) && __cpp_lib_constexpr_string >= 201907L && \
    !defined(__clang__)
constexpr std::size_t copied_string_length() {
  const result<std::string> made = std::string("a longer text than fits inline");
  const result<std::string> copy = made;
  return (*copy).size();
}
static_assert(copied_string_length() == 30, "result<std::string>, copied");
#endif

#endif

}  // namespace

int main() { return 0; }
