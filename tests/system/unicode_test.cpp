// The Unicode texts where they do not depend on the operating system's
// message tables: the trimming of UTF-16 text, categories of the caller's
// own, printing, and off Windows the texts themselves, which are message()'s.
#include "vekra/system/unicode.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>

#include "caller_category.hpp"
#include "vekra/system/ostream.hpp"

namespace {

using vekra::system::english_language;
using vekra::system::error_code;
using vekra::system::error_condition;
using vekra::system::generic_category;
using vekra::system::message_utf8;
using vekra::system::system_category;
using vekra::system::unicode_message;

const caller_category caller;

TEST(UnicodeTrim, LineBreaksThenOneFullStopOrIdeographicFullStop) {
  struct row {
    const wchar_t* text;
    const wchar_t* expected;
  } const rows[] = {
      {L"Access denied.\r\n", L"Access denied"},
      {L"\u30A2\u30AF\u30BB\u30B9\u3002\r\n", L"\u30A2\u30AF\u30BB\u30B9"},
      {L"\u3002\u3002\r\n", L"\u3002"},
      {L"\u3002.\n", L"\u3002"},
      {L".\u3002", L"."},
      {L"\u3002\n\u3002", L"\u3002\n"},
      {L"Full-width stop stays\uFF0E\r\n", L"Full-width stop stays\uFF0E"},
      {L"\u3002 \r\n", L"\u3002 "},
      {L"\r\n\r\n", L""},
      {L"\u3002", L""},
  };
  for (const row& r : rows) {
    const std::wstring text(r.text);
    const std::size_t length = vekra::system::detail::trimmed_length(text.data(), text.size());
    EXPECT_EQ(text.substr(0, length), r.expected) << r.text;
  }
}

TEST(UnicodeText, OfTheCallersCategoryIsMessageAsItIs) {
  for (const int value : {0, -1, 5}) {
    EXPECT_EQ(message_utf8(value, caller), caller.message(value));
    EXPECT_EQ(message_utf8(error_code(value, caller), english_language), caller.message(value));
    EXPECT_EQ(message_utf8(error_condition(value, caller)), caller.message(value));
  }
}

TEST(UnicodeText, PrintsAsTheTextAndLeavesRecordsAsTheyPrint) {
  const error_code denied(5, system_category());
  std::ostringstream out;
  out << unicode_message(denied) << '|' << unicode_message(denied, english_language) << '|'
      << unicode_message(denied.default_error_condition()) << '|' << unicode_message(7, caller)
      << '|' << denied;
  EXPECT_EQ(out.str(), message_utf8(denied) + '|' + message_utf8(denied, english_language) + '|' +
                           message_utf8(denied.default_error_condition()) + "|caller 7|system:5");
}

#if !defined(_WIN32)
TEST(UnicodeText, OffWindowsIsMessageInEveryCategoryAndLanguage) {
  for (const int value : {0, 2, 5, 10061, 0x7FFFFFF0, static_cast<int>(0x80070005u)}) {
    for (const vekra::system::language_id language : {0x0000u, 0x0409u, 0x0411u}) {
      EXPECT_EQ(message_utf8(value, system_category(), language), system_category().message(value));
      EXPECT_EQ(message_utf8(error_code(value, system_category()), language),
                system_category().message(value));
    }
  }
  for (const int value : {EACCES, ENOENT, 12345}) {
    EXPECT_EQ(message_utf8(error_condition(value, generic_category()), 0x0419),
              generic_category().message(value));
  }
}
#endif

}  // namespace
