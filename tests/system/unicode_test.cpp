// The Unicode texts where they do not depend on the operating system's
// message tables: the trimming of UTF-16 text, categories of the caller's
// own, printing, and off Windows the texts themselves, which are message()'s.
#include "vekra/system/unicode.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string>

#include "caller_category.hpp"
#include "thread_last_error.hpp"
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

// `text` trimmed, checked to come out the same whether the buffer it is
// handed over in holds a line break or a full stop right before its start: a
// trim that read before the start of its text would take either for its own
// and come back with another length, or wrap around.
template <typename Char>
std::basic_string<Char> trimmed(const Char* text) {
  const Char ends_in_break[] = {Char('.'), Char('\r'), Char('\n'), Char(0)};
  const Char ends_in_stop[] = {Char('\r'), Char('\n'), Char('.'), Char(0)};
  std::basic_string<Char> results[2];
  for (int i = 0; i < 2; ++i) {
    const std::basic_string<Char> buffer =
        std::basic_string<Char>(i == 0 ? ends_in_break : ends_in_stop) + text;
    const std::size_t start = buffer.size() - std::char_traits<Char>::length(text);
    const std::size_t length =
        vekra::system::detail::trimmed_length(buffer.data() + start, buffer.size() - start);
    EXPECT_LE(length, buffer.size() - start) << "the trim wrapped around";
    results[i] = buffer.substr(start, std::min(length, buffer.size() - start));
  }
  EXPECT_EQ(results[0], results[1]) << "the trim read before the start of its text";
  return results[0];
}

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
      {L"\n", L""},
      {L"\r", L""},
      {L"", L""},
      {L"\u3002", L""},
      {L"\u3002\r\n", L""},
  };
  for (const row& r : rows) EXPECT_EQ(trimmed(r.text), r.expected) << r.text;
}

TEST(UnicodeTrim, NarrowTextIsTrimmedAlike) {
  // message()'s trim of the system's ANSI text; U+3002 is no unit there.
  struct row {
    const char* text;
    const char* expected;
  } const rows[] = {
      {"Access denied.\r\n", "Access denied"},
      {"\r\n\r\n", ""},
      {"\n", ""},
      {"", ""},
      {".", ""},
      {".\r\n", ""},
      {"\r\n.\r\n", "\r\n"},
      {"..\n", "."},
  };
  for (const row& r : rows) EXPECT_EQ(trimmed(r.text), r.expected) << r.text;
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

// A stream whose writes change the thread's last error, as a file's may.
class clobbering_buffer : public std::stringbuf {
 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    set_thread_last_error(317);
    return std::stringbuf::xsputn(text, count);
  }
};

// Whatever the category's text or the stream does to the thread's last error,
// the caller's value is there afterwards.
TEST(UnicodeText, LeavesTheThreadsLastErrorAsItFoundIt) {
  const clobbering_category clobbering;
  const error_code ec(7, clobbering);
  set_thread_last_error(1234);
  EXPECT_EQ(message_utf8(ec), "caller 7");
  EXPECT_EQ(message_utf8(error_condition(7, clobbering), english_language), "caller 7");
  EXPECT_EQ(thread_last_error(), 1234);
#if defined(_WIN32)
  EXPECT_EQ(vekra::system::message_wide(ec), L"caller 7");
  EXPECT_EQ(thread_last_error(), 1234);
#endif
  clobbering_buffer buffer;
  std::ostream out(&buffer);
  out << unicode_message(7, caller);
  EXPECT_EQ(thread_last_error(), 1234) << "the stream's write";
  out << unicode_message(ec);
  EXPECT_EQ(buffer.str(), "caller 7caller 7");
  EXPECT_EQ(thread_last_error(), 1234);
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
