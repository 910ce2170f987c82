// What vekra-err's output does with text that no system's messages hold
// today: control characters and bytes that are not UTF-8 in JSON, case
// folding outside ASCII, a text of several lines.
#include "err.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using vekra::err::fold_case;
using vekra::err::json_string;

TEST(ErrJson, EscapesControlCharactersAndReplacesWhatIsNotUtf8) {
  struct row {
    std::string text;
    std::string expected;
  } const rows[] = {
      {"plain", "\"plain\""},
      {"quote \" backslash \\ slash /", "\"quote \\\" backslash \\\\ slash /\""},
      {"\r\n\t", "\"\\r\\n\\t\""},
      {std::string("nul \0 bell \a esc \x1B del \x7F", 24),
       "\"nul \\u0000 bell \\u0007 esc \\u001B del \x7F\""},
      {"Файл не найден", "\"Файл не найден\""},
      {"\xF0\x9F\x98\x80 and \xE3\x80\x82", "\"\xF0\x9F\x98\x80 and \xE3\x80\x82\""},
      // A stray continuation byte, a cut sequence, '/' overlong in two and
      // three bytes, an encoded surrogate, a value above U+10FFFF, a byte
      // never in UTF-8.
      {"a\x80z", "\"a\xEF\xBF\xBDz\""},
      {"cut \xD0", "\"cut \xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xE0\x80\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xFF", "\"\xEF\xBF\xBD\""},
  };
  for (const row& r : rows) EXPECT_EQ(json_string(r.text), r.expected) << r.text;
}

TEST(ErrSearch, FoldsLatinGreekAndCyrillicCaseAndKeepsOtherBytes) {
  EXPECT_EQ(fold_case("ACCESS Denied"), "access denied");
  EXPECT_EQ(fold_case("ÉCHEC ÀÞ ×"), "échec àþ ×");
  EXPECT_EQ(fold_case("ΣΦΑΛΜΑ"), "σφαλμα");
  EXPECT_EQ(fold_case("ФАЙЛ НЕ НАЙДЕН ЁЖ"), "файл не найден ёж");
  EXPECT_EQ(fold_case("アクセス\xFF"
                      "A"),
            "アクセス\xFF"
            "a");
}

TEST(ErrText, KeepsTheLaterLinesOfATextUnderItsFirst) {
  vekra::err::reading r{};
  r.kind = vekra::err::reading_kind::windows;
  r.value = 5;
  r.names = {"ERROR_ACCESS_DENIED"};
  r.text_is = vekra::err::text_state::available;
  r.text = "first\r\nsecond\nthird";
  EXPECT_EQ(vekra::err::render_text({{"5", {r}}}),
            "5: Windows error code 5 (0x00000005)\n"
            "  names      ERROR_ACCESS_DENIED\n"
            "  text       first\n"
            "             second\n"
            "             third\n"
            "  condition  no portable condition\n");
}

// Wine's ntdll.dll has no texts; Windows' has, with inserts left as they are.
TEST(ErrText, ShowsAnNtstatusWithNtdllsTextAndTheCodeItMapsOnto) {
  using vekra::err::reading_kind;
  vekra::err::reading mapped{};
  mapped.kind = reading_kind::windows;
  mapped.value = 998;
  mapped.names = {"ERROR_NOACCESS"};
  mapped.headers = {"winerror.h"};
  mapped.text_is = vekra::err::text_state::available;
  mapped.text = "Invalid access to memory location";
  vekra::err::reading r{};
  r.kind = reading_kind::ntstatus;
  r.value = 0xC0000005u;
  r.names = {"STATUS_ACCESS_VIOLATION"};
  r.headers = {"ntstatus.h"};
  r.text_is = vekra::err::text_state::available;
  r.text = "The instruction at 0x%p referenced memory at 0x%p.\r\nThe memory could not be %s";
  r.severity = 3;
  r.code = 5;
  r.maps_is = vekra::err::text_state::available;
  r.carried = {mapped};
  EXPECT_EQ(vekra::err::render_text({{"0xC0000005", {r}}}),
            "0xC0000005: NTSTATUS -1073741819 (0xC0000005)\n"
            "  names      STATUS_ACCESS_VIOLATION (ntstatus.h)\n"
            "  text       The instruction at 0x%p referenced memory at 0x%p.\n"
            "             The memory could not be %s\n"
            "  severity   3 (error)\n"
            "  facility   0 (no name)\n"
            "  code       5 (0x0005)\n"
            "  maps onto the Windows error code 998 (0x000003E6)\n"
            "    names      ERROR_NOACCESS (winerror.h)\n"
            "    text       Invalid access to memory location\n"
            "    condition  no portable condition\n");
}

}  // namespace
