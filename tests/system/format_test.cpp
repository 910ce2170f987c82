// Records formatted with fmt: the same "category:value" text as operator<<,
// with fmt's string specifiers applied to the whole item.
#include "vekra/system/format.hpp"

#include <fmt/xchar.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <sstream>
#include <string>

#include "caller_category.hpp"
#include "streamed.hpp"
#include "thread_last_error.hpp"
#include "vekra/system/ostream.hpp"
#include "vekra/system/unicode.hpp"

namespace {

using vekra::system::error_code;
using vekra::system::error_condition;
using vekra::system::generic_category;
using vekra::system::system_category;

// Formats error codes and conditions with fmt and compares the results with stream output, fixed
// literals and message_utf8. A code or condition prints as one "category:value" item, so
// alignment, width and precision act on that finished text. Wrapped in unicode_message, it prints
// its message instead, which a local category with multi-byte letters puts to the test. The tests
// share only this constant category.
const caller_category caller;

TEST(Format, PrintsWhatTheStreamOperatorWrites) {
  const error_code codes[] = {
      error_code(5, system_category()),
      error_code(0, system_category()),
      error_code(static_cast<int>(0x80070005u), system_category()),
      error_code(13, generic_category()),
      error_code(INT_MIN, caller),
      error_code(INT_MAX, caller),
  };
  for (const error_code& code : codes) {
    // The condition takes over the code's own value and category, so no mapping to a generic value
    // happens here.
    const error_condition condition(code.value(), code.category());
    EXPECT_EQ(fmt::format("{}", code), streamed(code));
    EXPECT_EQ(fmt::format("{}", condition), streamed(condition));
    EXPECT_EQ(fmt::to_string(code), streamed(code));
  }
  // The loop compares two outputs with each other; these literals pin the text itself.
  // default_error_condition() turns system 5 into generic EACCES.
  EXPECT_EQ(fmt::format("{}", error_code(5, system_category())), "system:5");
  EXPECT_EQ(fmt::format("{}", error_code(5, system_category()).default_error_condition()),
            "generic:" + std::to_string(EACCES));
}

TEST(Format, StringSpecifiersApplyToTheWholeItem) {
  const error_code denied(5, system_category());
  const error_condition condition(13, generic_category());
  // system:5 has 8 characters, so width 12 adds four dots; generic:13 has 10 and gets two spaces;
  // caller:255 already fills its width of 10.
  EXPECT_EQ(fmt::format("[{:.<12}|{:>12}|{:^10}]", denied, condition, error_code(255, caller)),
            "[system:5....|  generic:13|caller:255]");
  EXPECT_EQ(fmt::format("[{:*^12}|{:.3}]", denied, denied), "[**system:5**|sys]");
  EXPECT_EQ(fmt::format("{:{}}", denied, 10), "system:5  ") << "dynamic width";
  // runtime() leaves the check of the format string to the call, so the bad specifier throws
  // instead of stopping the build where fmt checks at compile time.
  EXPECT_THROW(static_cast<void>(fmt::format(fmt::runtime("{:x}"), denied)), fmt::format_error)
      << "no number base";
  EXPECT_EQ(fmt::format(L"{:>10}", denied), L"  system:5");
  EXPECT_EQ(fmt::format(L"{}", condition), L"generic:13");
}

// A text of six letters in twelve bytes of UTF-8.
class cyrillic_category final : public vekra::system::error_category {
 public:
  const char* name() const noexcept override { return "cyrillic"; }
  std::string message(int) const override {
    return "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0";
  }
};

TEST(Format, UnicodeMessageIsTheUtf8TextAsAString) {
  using vekra::system::unicode_message;
  const error_code denied(5, system_category());
  EXPECT_EQ(fmt::format("{}", unicode_message(denied)), vekra::system::message_utf8(denied));
  EXPECT_EQ(fmt::format("{} {}", denied, unicode_message(denied.default_error_condition(), 0x0409)),
            "system:5 " + vekra::system::message_utf8(denied.default_error_condition()));
  // fmt counts the width and precision of UTF-8 text in characters.
  const cyrillic_category cyrillic;
  EXPECT_EQ(
      fmt::format("[{:>8}|{:.3}]", unicode_message(1, cyrillic), unicode_message(1, cyrillic)),
      "[  \xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0|\xD0\x9E\xD1\x88\xD0\xB8]");
  EXPECT_EQ(fmt::format("{}", denied), "system:5");
  // The text leaves the thread's last error as it found it, whatever the
  // category's message() does to it.
  const clobbering_category clobbering;
  set_thread_last_error(1234);
  EXPECT_EQ(fmt::format("{:>9}", unicode_message(7, clobbering)), " caller 7");
  EXPECT_EQ(thread_last_error(), 1234);
}

}  // namespace
