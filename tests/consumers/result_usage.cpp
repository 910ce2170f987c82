// result<T> used the way callers use it, built in every language standard
// with every warning an error: the header-only templates are checked only
// where they are instantiated, so this instantiates every member for a
// copyable T, a move-only T without a default constructor, and void.
#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include "vekra/system/result.hpp"

namespace {

using vekra::system::errc;
using vekra::system::error_code;
using vekra::system::generic_category;
using vekra::system::result;

struct handle {
  explicit handle(int v) : value(v) {}
  int value;
};

result<std::string> name(bool ok) {
  if (!ok) return error_code(EINVAL, generic_category());
  return "name";
}

result<std::unique_ptr<handle>> open(bool ok) {
  if (!ok) return errc::permission_denied;
  return std::unique_ptr<handle>(new handle(7));
}

result<void> close(bool ok) {
  if (!ok) return errc::io_error;
  return {};
}

int failures = 0;
void expect(bool condition) { failures += condition ? 0 : 1; }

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
  result<std::string> copy = text;
  copy = name(false);
  copy = read_only;
  expect(std::move(copy).value() == "name" && *name(true) == "name");
  expect_throws(name(false));
  const result<std::string> failed = name(false);
  expect_throws(failed);

  result<std::unique_ptr<handle>> opened = open(true);
  expect(opened && (*opened)->value == 7 && opened.value()->value == 7);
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
  closed = close(false);
  expect(!closed && closed.error() == errc::io_error);
  expect_throws(closed);

  vekra::system::error_code ec;
  vekra::system::assign_or_throw(ec, failed, "name");
  vekra::system::assign_or_throw(ec, closed, std::string("close"));
  expect(ec == errc::io_error);
  return failures;
}
