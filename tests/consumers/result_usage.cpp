// result<T> used the way callers use it, built in every language standard
// with every warning an error: the header-only templates are checked only
// where they are instantiated, so this instantiates every member for a
// copyable T, a move-only T without a default constructor, and void, each
// monadic operation on every kind of reference, and the constexpr members of
// a literal result<int>.
#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "vekra/system/result.hpp"

namespace {

using vekra::system::errc;
using vekra::system::error_code;
using vekra::system::generic_category;
using vekra::system::in_place;
using vekra::system::result;

// Has no default constructor, and its constructor is explicit, so a result has to be told how to
// build one: through in_place, or by adopting a pointer that already exists.
struct handle {
  explicit handle(int v) : value(v) {}
  int get() const { return value; }
  int value;
};

// A category of static storage, so that a code of it is a constant.
class usage_category final : public vekra::system::error_category {
 public:
  const char* name() const noexcept override { return "usage"; }
  std::string message(int) const override { return "usage"; }
};
const usage_category usage{};

constexpr result<int> seven = 7;
constexpr result<int> also_seven(in_place, 7);
constexpr result<int> failed_seven = error_code(7, usage);
// std::move on a constexpr object gives a const rvalue, so the last three moves reach the const&&
// forms of the observers and still leave `seven` unchanged.
static_assert(seven.has_value() && static_cast<bool>(seven) && *seven == 7 && seven.value() == 7 &&
                  seven.value_or(0) == 7 && *std::move(seven) == 7 &&
                  std::move(seven).value() == 7 && *also_seven == 7,
              "a constexpr result<int> and its const observers");
static_assert(!failed_seven.has_value() && failed_seven.error().value() == 7 &&
                  failed_seven.value_or(0) == 0,
              "a constexpr result<int> with an error");
#if __cplusplus >= 201402L
// The two increments take r from 1 to 3. Moving out of an int leaves it as it was, so each of the
// three reads gives 3 and the sum is 9.
constexpr int changed() {
  result<int> r = 1;
  *r += 1;
  r.value() += 1;
  return *std::move(r) + std::move(r).value() + std::move(r).value_or(0);
}
static_assert(changed() == 9, "the non-const observers are constexpr from C++14");
#endif

result<std::string> name(bool ok) {
  if (!ok) return error_code(EINVAL, generic_category());
  return "name";
}

result<std::unique_ptr<handle>> open(bool ok) {
  if (!ok) return errc::permission_denied;
  return std::unique_ptr<handle>(new handle(7));
}

// The empty braces build a default-constructed result<void>, which counts as success.
result<void> close(bool ok) {
  if (!ok) return errc::io_error;
  return {};
}

// Doubles as the exit status: a failed check only adds one, so the later checks still run and main
// returns the total.
int failures = 0;
void expect(bool condition) { failures += condition ? 0 : 1; }

// T is deduced as an lvalue reference for a named result and as a plain type for a temporary, so
// the forward calls value() on the same kind of reference as the caller passed. If value() returns
// normally, that counts as a failure. The handler reads r again, so the error must still be there
// after the throw.
template <typename T>
void expect_throws(T&& r) {
  try {
    std::forward<T>(r).value();
    expect(false);
  } catch (const vekra::system::system_error& e) {
    expect(e.code() == r.error());
  }
}

}  // namespace

int main() {
  result<std::string> text = name(true);
  const result<std::string>& read_only = text;
  expect(text.has_value() && static_cast<bool>(read_only) && !text.error());
  expect(*text == "name" && *read_only == "name" && text->size() == 4 && read_only->size() == 4);
  expect(text.value() == "name" && read_only.value() == "name");
  expect(read_only.value_or("other") == "name" && name(false).value_or("other") == "other");
  // Goes from value to error and back, so assignment is run across both changes of state.
  result<std::string> copy = text;
  copy = name(false);
  copy = read_only;
  expect(std::move(copy).value() == "name" && *name(true) == "name");
  expect_throws(name(false));
  const result<std::string> failed = name(false);
  expect_throws(failed);

  result<std::unique_ptr<handle>> opened = open(true);
  expect(opened && (*opened)->value == 7 && opened.value()->value == 7);
  // One handle passes from opened to moved, back into opened after that has held an error, and
  // finally to owned. opened is left holding a null pointer, which the later swap with adopted
  // relies on.
  result<std::unique_ptr<handle>> moved = std::move(opened);
  opened = open(false);
  opened = std::move(moved);
  std::unique_ptr<handle> owned = std::move(opened).value();
  expect(owned->value == 7 && !open(false).value_or(nullptr) &&
         open(true).value_or(nullptr) != nullptr);
  expect_throws(open(false));

  result<void> closed = close(true);
  expect(closed.has_value() && static_cast<bool>(closed) && !closed.error());
  closed.value();
  // Stays failed with io_error from here on; the assign_or_throw call near the end reads it.
  closed = close(false);
  expect(!closed && closed.error() == errc::io_error);
  expect_throws(closed);

  // The monadic operations on each kind of reference to a result.
  const auto size = [](const std::string& s) { return s.size(); };
  const auto sized = [](const std::string& s) { return result<std::size_t>(s.size()); };
  const auto same = [](error_code e) { return e; };
  const auto recover = [](error_code) { return result<std::string>("recovered"); };
  // read_only refers to text as const, so std::move on it selects the const&& overload but cannot
  // take the string away; text is still "name" for the checks below.
  expect(text.transform(size) == 4u && read_only.transform(size) == 4u &&
         name(true).transform(size) == 4u && std::move(read_only).transform(size) == 4u);
  expect(text.and_then(sized) == 4u && read_only.and_then(sized) == 4u &&
         name(true).and_then(sized) == 4u && std::move(read_only).and_then(sized) == 4u);
  // The first two hold a value, so recover's answer must not replace it; the last two hold an
  // error and take the recovered string.
  expect(text.or_else(recover) == "name" && read_only.or_else(recover) == "name" &&
         name(false).or_else(recover) == "recovered" &&
         std::move(failed).or_else(recover) == "recovered");
  expect(text.transform_error(same) == "name" && failed.transform_error(same) == failed &&
         name(false).transform_error(same) == errc::invalid_argument &&
         std::move(read_only).transform_error(same) == text);
  expect(text.error_or(errc::io_error) == errc::io_error &&
         failed.error_or(errc::io_error) == failed.error());

  // Construction, assignment, emplace, swap and comparisons.
  result<std::string> dashes(in_place, 3, '-');
  // A braced list has no type a forwarding parameter could deduce, so this needs a constructor
  // that takes an initializer_list; emplace({'c'}) below needs the same.
  result<std::string> letters(in_place, {'a', 'b'});
  const result<const char*> literal = "literal";
  result<std::string> converted = literal;
  converted = result<const char*>("other");
  converted = literal;
  expect(dashes == "---" && letters.emplace({'c'}) == "c" && dashes.emplace(2, '+') == "++");
  // The second swap undoes the first, so dashes is "++" and letters is "c" again when compared.
  swap(dashes, letters);
  dashes.swap(letters);
  expect(dashes != letters && dashes == result<const char*>("++") &&
         converted == read_only.transform([](const std::string&) { return "literal"; }) &&
         "literal" == converted && failed != "name");
  expect(failed == error_code(EINVAL, generic_category()) && errc::invalid_argument == failed &&
         text != errc::invalid_argument && error_code() != failed);

  const auto get = [](const std::unique_ptr<handle>& h) { return h->get(); };
  // Takes the pointer by value, so and_then has to hand it an rvalue; that is why it is called on
  // a temporary and not on kept.
  const auto take = [](std::unique_ptr<handle> h) { return result<int>(h->value); };
  const auto reopen = [](error_code) { return open(true); };
  const result<std::unique_ptr<handle>> kept = open(true);
  expect(kept.transform(get) == 7 && open(true).and_then(take) == 7 &&
         open(false).or_else(reopen).transform(get) == 7 &&
         open(false).transform_error(same) == errc::permission_denied);
  // unique_ptr's constructor from a raw pointer is explicit, hence the direct initialisation.
  // adopted owns handle 3 until emplace replaces it with handle 4.
  result<std::unique_ptr<handle>> adopted(result<handle*>(new handle(3)));
  adopted.emplace(new handle(4));
  // Gives handle 4 to opened and the null pointer to adopted, which still has a value: one that
  // equals nullptr.
  swap(adopted, opened);
  expect(opened.transform(get) == 4 && adopted == nullptr && adopted != kept);
  expect(result<handle>(in_place, 5).transform(&handle::get) == 5);

  const auto succeed = [] { return result<void>(); };
  const auto nothing = [] {};
  const auto eight = [] { return 8; };
  const auto resolved = [](error_code) { return result<void>(); };
  // emplace turns this failure into success. The two swaps with other cancel out, so done ends as
  // success and other as io_error.
  result<void> done = close(false);
  done.emplace();
  result<void> other = close(false);
  swap(done, other);
  done.swap(other);
  expect(done.and_then(succeed) == result<void>() && done.transform(nothing) == done &&
         done.transform(eight) == 8 && !other.transform(eight) && other.or_else(resolved) &&
         other.transform_error(same) == other && other.error_or(error_code()) == errc::io_error &&
         done.error_or(errc::io_error) == errc::io_error && other != done);

  vekra::system::error_code ec;
  vekra::system::assign_or_throw(ec, failed, "name");
  // Overwrites the invalid_argument that the call above stored in ec, so io_error is what remains.
  vekra::system::assign_or_throw(ec, closed, std::string("close"));
  expect(ec == errc::io_error);
  return failures;
}
