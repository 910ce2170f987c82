// What vekra-err's output does with text that no system's messages hold
// today: control characters and bytes that are not UTF-8 in JSON, case
// folding outside ASCII, a text of several lines.
#include "err.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using vekra::err::fold_case;
using vekra::err::json_string;

// Each rejected byte gets its own U+FFFD (EF BF BD), not each broken sequence: E0 80 AF comes back
// as three of them, and so does the cut F0 90 80. DEL and '/' pass through, since JSON demands
// escapes just for the quote, the backslash and what lies below U+0020.
TEST(ErrJson, EscapesControlCharactersAndReplacesWhatIsNotUtf8) {
  struct row {
    // A std::string rather than a char pointer, so that the row holding \0 keeps its 24 bytes;
    // built from the bare literal it would end at the NUL.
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
      // The first character of each length is kept; the last surrogate
      // (ED BF BF) and a four-byte sequence cut short are not characters.
      {"\xC2\x80|\xE0\xA0\x80|\xF0\x90\x80\x80", "\"\xC2\x80|\xE0\xA0\x80|\xF0\x90\x80\x80\""},
      {"\xED\xBF\xBF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xF0\x90\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const row& r : rows) EXPECT_EQ(json_string(r.text), r.expected) << r.text;
}

// × (U+00D7) lies among the capitals À to Þ but has no lower case, so folding that range by a
// fixed offset would spoil it.
TEST(ErrSearch, FoldsLatinGreekAndCyrillicCaseAndKeepsOtherBytes) {
  EXPECT_EQ(fold_case("ACCESS Denied"), "access denied");
  EXPECT_EQ(fold_case("ÉCHEC ÀÞ ×"), "échec àþ ×");
  EXPECT_EQ(fold_case("ΣΦΑΛΜΑ"), "σφαλμα");
  EXPECT_EQ(fold_case("ФАЙЛ НЕ НАЙДЕН ЁЖ"), "файл не найден ёж");
  // The literal is split after \xFF because a hexadecimal escape takes in as many digits as
  // follow: joined, the A would become part of the escape. The byte FF is not UTF-8 and must come
  // through unchanged, while the A after it still folds.
  EXPECT_EQ(fold_case("アクセス\xFF"
                      "A"),
            "アクセス\xFF"
            "a");
}

// Unicode's simple folding for every script, from its own table: accented
// and extended letters, Greek final sigma, Cyrillic beyond А-Я, and the
// table's first and last rows with their neighbours outside it.
TEST(ErrSearch, FoldsCaseAsUnicodesTableDoes) {
  // Folding joins forms rather than just lowering capitals: Σ, σ and ς end as σ, and the titlecase
  // ǅ as ǆ. The characters @ and [ are the neighbours of A and Z. U+1E921 becomes U+1E943, an
  // offset of 0x22, while U+1E922 is already folded and stays.
  struct row {
    const char* text;
    const char* folded;
  } const rows[] = {
      {"DOSTĘPU Łódź ŻÓŁW", "dostępu łódź żółw"},
      {"ΣΦΆΛΜΑΣ σφάλμας", "σφάλμασ σφάλμασ"},
      {"ҐАНОК Ѣ Ӂ Ԁ", "ґанок ѣ ӂ ԁ"},
      {"Ǆ ǅ ǆ", "ǆ ǆ ǆ"},
      {"@A Z[", "@a z["},
      {"\xF0\x9E\xA4\x80 \xF0\x9E\xA4\xA1 \xF0\x9E\xA4\xA2",  // U+1E900, U+1E921, U+1E922
       "\xF0\x9E\xA4\xA2 \xF0\x9E\xA5\x83 \xF0\x9E\xA4\xA2"},
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF, past the last row
  };
  for (const row& r : rows) EXPECT_EQ(fold_case(r.text), r.folded) << r.text;
}

// A label such as "error" comes off as a whole word, so "errors" stays as it is. A token of
// nothing but label or punctuation cleans to an empty string, which gather_codes in cli.cpp relies
// on to skip such words of standard input.
TEST(ErrInput, TakesOffWhatALogPutsAroundACode) {
  struct row {
    const char* pasted;
    const char* code;
  } const rows[] = {
      {"hr=0x80070005,", "0x80070005"},
      {"(0x80070005)", "0x80070005"},
      {"[0x80070005];", "0x80070005"},
      {"\"E_FAIL\".", "E_FAIL"},
      {"Error code: 5", "5"},
      {"error(5)", "5"},
      {"HRESULT=0x80004005", "0x80004005"},
      {"errno 2", "2"},
      {"exit code -1", "-1"},
      {"ERROR_ACCESS_DENIED", "ERROR_ACCESS_DENIED"},
      {"errors", "errors"},
      {"error", ""},
      {" , ", ""},
      {"hr=", ""},
  };
  for (const row& r : rows) EXPECT_EQ(vekra::err::clean_token(r.pasted), r.code) << r.pasted;
}

// Eight decimal digits may be hexadecimal pasted without 0x: 80070005 gives the decimal reading
// first and then 0x80070005, but 70070005, whose top bit would be clear in hexadecimal, gives the
// decimal one alone. 18446744073709551621 is 2^64 + 5 and must not wrap round to 5. Negative input
// becomes its 32-bit two's complement, so -0x5 is 0xFFFFFFFB.
TEST(ErrInput, ReadsNumbersAsTheyAreWritten) {
  using value = vekra::err::parsed_number::value;
  struct row {
    const char* token;
    bool is_number;
    std::vector<std::pair<std::uint32_t, bool>> values;  // bits, read as bare hexadecimal
  } const rows[] = {
      {"5", true, {{5, false}}},
      {"+5", true, {{5, false}}},
      {"-1", true, {{0xFFFFFFFF, false}}},
      {"0X1f", true, {{0x1F, false}}},
      {"-0x5", true, {{0xFFFFFFFB, false}}},
      {"C0000005", true, {{0xC0000005, true}}},
      {"8024402c", true, {{0x8024402C, true}}},
      {"80070005", true, {{80070005, false}, {0x80070005, true}}},
      {"99999999", true, {{99999999, false}, {0x99999999, true}}},
      {"70070005", true, {{70070005, false}}},
      {"800700050", true, {{800700050, false}}},
      {"4294967295", true, {{0xFFFFFFFF, false}}},
      {"-2147483648", true, {{0x80000000, false}}},
      {"5a", true, {}},
      {"18446744073709551621", true, {}},
      {"0x", true, {}},
      {"E_FAIL", false, {}},
      {"deadbeef0", true, {}},
      {"deadbeef", true, {{0xDEADBEEF, true}}},
      {"beef", false, {}},
  };
  for (const row& r : rows) {
    const vekra::err::parsed_number parsed = vekra::err::parse_number(r.token);
    EXPECT_EQ(parsed.is_number, r.is_number) << r.token;
    // An error goes with a token that looks like a number but has no value to offer, such as 5a. A
    // token that is no number, such as E_FAIL, leaves the error empty.
    EXPECT_EQ(parsed.error.empty(), !r.values.empty() || !r.is_number) << r.token;
    std::vector<std::pair<std::uint32_t, bool>> got;
    for (const value& v : parsed.values) got.emplace_back(v.bits, v.bare_hexadecimal);
    EXPECT_EQ(got, r.values) << r.token;
  }
}

// The limit counts characters, while the suffix gives the bytes of the whole argument. At exactly
// 80 characters nothing is cut, so no suffix appears.
TEST(ErrInput, QuotesAnArgumentOnOneLineAndAtMost80Characters) {
  struct row {
    std::string argument;
    std::string quoted;
  } const rows[] = {
      {"no such", "'no such'"},
      {"a\tb\nc\x7F", "'a?b?c?'"},
      {"bad \xFF", "'bad ?'"},
      {std::string(80, 'x'), "'" + std::string(80, 'x') + "'"},
      {std::string(81, 'x'), "'" + std::string(80, 'x') + "'... (81 bytes)"},
  };
  for (const row& r : rows) EXPECT_EQ(vekra::err::quoted(r.argument), r.quoted) << r.argument;
  // Ж takes two bytes in UTF-8: 100 of them are 200 bytes, and the 80 that are kept end at byte
  // 160. A limit in bytes would stop after 40.
  std::string cyrillic;
  for (int i = 0; i < 100; ++i) cyrillic += "Ж";
  EXPECT_EQ(vekra::err::quoted(cyrillic), "'" + cyrillic.substr(0, 160) + "'... (200 bytes)");
}

TEST(ErrText, KeepsTheLaterLinesOfATextUnderItsFirst) {
  vekra::err::reading r{};
  r.kind = vekra::err::reading_kind::windows;
  r.value = 5;
  r.names = {"ERROR_ACCESS_DENIED"};
  r.text_is = vekra::err::text_state::available;
  r.text = "first\r\nsecond\nthird";
  EXPECT_EQ(vekra::err::render_text({{"5", {r}, false}}),
            "5: Windows error code 5 (0x00000005)\n"
            "  names      ERROR_ACCESS_DENIED\n"
            "  text       first\n"
            "             second\n"
            "             third\n"
            "  condition  no portable condition\n");
}

// CR and LF are each replaced by a space of their own, so \r\n leaves two spaces before "third".
TEST(ErrText, ASearchLineHasNoLineBreakOfTheText) {
  vekra::err::reading r{};
  r.kind = vekra::err::reading_kind::windows;
  r.value = 5;
  r.names = {"ERROR_ACCESS_DENIED"};
  r.text_is = vekra::err::text_state::available;
  r.text = "first\rsecond\r\nthird";
  EXPECT_EQ(vekra::err::render_search_text({r}),
            "5 (0x00000005) Windows error code ERROR_ACCESS_DENIED: first second  third\n");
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
  // Severity and code agree with the bits of 0xC0000005: the top two give 3, the low sixteen give
  // 5. The facility is left at the zero of r{}.
  r.severity = 3;
  r.code = 5;
  r.maps_is = vekra::err::text_state::available;
  r.carried = {mapped};
  EXPECT_EQ(vekra::err::render_text({{"0xC0000005", {r}, false}}),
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
