// What vekra-err's output does with text that no system's messages hold
// today: control characters and bytes that are not UTF-8 in JSON, case
// folding outside ASCII, a text of several lines.
#include "err.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "utf8.hpp"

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

// Every control character below U+0020: the three short escapes, \u00XX for the others.
TEST(ErrJson, EscapesEveryControlCharacter) {
  for (int c = 0; c < 0x20; ++c) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "\"\\u%04X\"", c);
    const char* const short_form = c == '\n'   ? "\"\\n\""
                                   : c == '\r' ? "\"\\r\""
                                   : c == '\t' ? "\"\\t\""
                                               : expected;
    EXPECT_EQ(json_string(std::string(1, static_cast<char>(c))), short_form) << c;
  }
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
      // Where the encoder's lengths change: U+07FF in two bytes, U+0800 in
      // three, U+FFFF and U+10000; and a folding onto three bytes (U+1E9E).
      {"\xDF\xBF|\xE0\xA0\x80|\xEF\xBF\xBF|\xF0\x90\x80\x80",
       "\xDF\xBF|\xE0\xA0\x80|\xEF\xBF\xBF|\xF0\x90\x80\x80"},
      {"\xE1\xBA\x9E", "\xC3\x9F"},      // U+1E9E folds onto U+00DF
      {"\xE2\xB0\x80", "\xE2\xB0\xB0"},  // U+2C00 onto U+2C30, three bytes both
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
      // C suffixes: one u, and l or ll, in any case and order.
      {"0x80070005L", true, {{0x80070005, false}}},
      {"0xC0000005UL", true, {{0xC0000005, false}}},
      {"5u", true, {{5, false}}},
      {"5ull", true, {{5, false}}},
      {"5UU", true, {}},
      {"5uu", true, {}},
  };
  for (const row& r : rows) {
    const vekra::err::parsed_number parsed = vekra::err::parse_number(r.token);
    EXPECT_EQ(parsed.is_number, r.is_number) << r.token;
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

namespace {

// Several names of one header are listed with the header once, after the
// last of them.
TEST(ErrText, NamesTheHeaderAfterEachRunOfItsNames) {
  vekra::err::reading r{};
  r.kind = vekra::err::reading_kind::bugcheck;
  r.value = 0;
  r.names = {"A", "B", "C", "D"};
  r.headers = {"one.h", "one.h", "two.h", "one.h"};
  EXPECT_EQ(vekra::err::render_text({{"0", {r}, false}}),
            "0: bugcheck code 0 (0x00000000)\n"
            "  names      A, B (one.h), C (two.h), D (one.h)\n");
}

// What the system maps an NTSTATUS onto can be no Windows code (above 0xFFFF):
// the text says so and the JSON's mapping is "none".
TEST(ErrText, SaysWhenAnNtstatusMapsOntoNoWindowsCode) {
  vekra::err::reading r{};
  r.kind = vekra::err::reading_kind::ntstatus;
  r.value = 0xC0000420u;
  r.severity = 3;
  r.code = 0x420;
  r.maps_is = vekra::err::text_state::none;
  const std::string text = vekra::err::render_text({{"0xC0000420", {r}, false}});
  EXPECT_NE(text.find("\n  maps onto  (none: the system maps it onto no Windows code)\n"),
            std::string::npos)
      << text;
  const std::string json = vekra::err::render_reading_json(r);
  EXPECT_NE(json.find("\"mapping\": \"none\", \"maps_onto\": null"), std::string::npos) << json;
}

vekra::err::reading windows_reading(std::uint32_t value, const char* name, const char* text) {
  vekra::err::reading r{};
  r.kind = vekra::err::reading_kind::windows;
  r.value = value;
  if (name) r.names = {name};
  if (name) r.headers = {"winerror.h"};
  r.text_is = text ? vekra::err::text_state::available : vekra::err::text_state::none;
  if (text) r.text = text;
  return r;
}

// A FACILITY_WIN32 HRESULT's line shows the code it carries, before the
// aliases of other headers, and the carried text where it has none.
TEST(ErrText, ShowsWhatAnHresultCarriesInItsLine) {
  vekra::err::reading r{};
  r.kind = vekra::err::reading_kind::hresult;
  r.value = 0x80070002u;
  r.text_is = vekra::err::text_state::unsupported;
  r.names = {"COR_E_FILENOTFOUND"};
  r.headers = {"corerror.h"};
  r.carried = {windows_reading(2, "ERROR_FILE_NOT_FOUND", "The system cannot find the file\r\n")};
  EXPECT_EQ(vekra::err::render_line(r),
            "HRESULT 0x80070002 HRESULT_FROM_WIN32(2 ERROR_FILE_NOT_FOUND), COR_E_FILENOTFOUND: "
            "The system cannot find the file  ");
  r.names = {"E_ACCESSDENIED", "COR_E_UNAUTHORIZEDACCESS"};
  r.headers = {"winerror.h", "corerror.h"};
  r.value = 0x80070005u;
  r.text_is = vekra::err::text_state::available;
  r.text = "Access denied";
  r.carried = {windows_reading(5, "ERROR_ACCESS_DENIED", nullptr)};
  EXPECT_EQ(vekra::err::render_line(r),
            "HRESULT 0x80070005 E_ACCESSDENIED, HRESULT_FROM_WIN32(5 ERROR_ACCESS_DENIED), "
            "COR_E_UNAUTHORIZEDACCESS: Access denied");
  r.names.clear();
  r.headers.clear();
  r.text_is = vekra::err::text_state::none;
  r.value = 0x80070BC9u;
  r.carried = {windows_reading(3017, nullptr, nullptr)};
  EXPECT_EQ(vekra::err::render_line(r), "HRESULT 0x80070BC9 HRESULT_FROM_WIN32(3017)");
}

// A Windows code is a decimal number, but setupapi.h's, with the customer
// bit, read as that header writes them.
TEST(ErrText, WritesSetupapiCodesInHexadecimal) {
  EXPECT_EQ(vekra::err::render_line(windows_reading(5, "ERROR_ACCESS_DENIED", nullptr)),
            "Windows error code 5 ERROR_ACCESS_DENIED");
  EXPECT_EQ(
      vekra::err::render_line(windows_reading(0xE0000228u, "ERROR_NO_COMPAT_DRIVERS", nullptr)),
      "Windows error code 0xE0000228 ERROR_NO_COMPAT_DRIVERS");
}

std::string scanned(const std::string& log, std::size_t part, bool json) {
  vekra::err::log_scanner scanner(
      vekra::err::scan_options{json, false, vekra::system::default_language});
  std::string out;
  for (std::size_t at = 0; at < log.size(); at += part) {
    scanner.feed(log.data() + at, std::min(part, log.size() - at), out);
  }
  scanner.finish(out);
  return out;
}

// A log read in parts of any size, a token cut by every edge, reads as it
// does whole; so does one decoded from UTF-16 cut at every byte.
TEST(ErrScan, ReadsALogInPartsAsItDoesWhole) {
  const std::string log =
      "2026-12-20 10:15:03 error 5 (hr=0x80070005)\r\n"
      "The process exited with code - 1073740791\nno code\n"
      "<Data Name=\"BugcheckCode\">26</Data> E_FAIL 80240022 end";
  for (const bool json : {false, true}) {
    const std::string whole = scanned(log, log.size(), json);
    EXPECT_NE(whole.find(json ? "\"token\": \"-1073740791\"" : "  => 26: bugcheck code"),
              std::string::npos)
        << whole;
    for (const std::size_t part : std::vector<std::size_t>{1, 2, 3, 7, 13}) {
      EXPECT_EQ(scanned(log, part, json), whole) << part;
    }
  }
  std::string utf16 = "\xFF\xFE";
  for (const char c : log) utf16 += std::string{c, '\0'};
  utf16 += std::string("\x3D\xD8\x00\xDE", 4);  // U+1F600 as a surrogate pair
  std::string expected;
  vekra::err::text_decoder whole;
  whole.decode(utf16.data(), utf16.size(), expected);
  whole.finish(expected);
  EXPECT_EQ(expected, log + "\xF0\x9F\x98\x80");
  for (std::size_t part = 1; part < 6; ++part) {
    vekra::err::text_decoder decoder;
    std::string out;
    for (std::size_t at = 0; at < utf16.size(); at += part) {
      decoder.decode(utf16.data() + at, std::min(part, utf16.size() - at), out);
    }
    decoder.finish(out);
    EXPECT_EQ(out, expected) << part;
  }
}

// A line longer than the window goes out in parts, each ending at a
// character's edge (a console converts each part on its own).
TEST(ErrScan, WritesALongLineInWholeCharacters) {
  std::string log;
  for (int i = 0; i < 50000; ++i) log += i % 7 ? "Ж" : "\xE2\x82\xAC";
  log += " 0x80070005\n";
  vekra::err::log_scanner scanner(
      vekra::err::scan_options{false, false, vekra::system::default_language});
  std::string whole;
  std::size_t parts = 0;
  for (std::size_t at = 0; at < log.size(); at += 4096) {
    std::string out;
    scanner.feed(log.data() + at, std::min<std::size_t>(4096, log.size() - at), out);
    if (out.empty()) continue;
    ++parts;
    for (std::size_t i = 0, length = 0; i < out.size(); i += length) {
      ASSERT_NE(vekra::err::decode_utf8(out, i, length), vekra::err::invalid_utf8) << at;
    }
    whole += out;
  }
  scanner.finish(whole);
  EXPECT_GT(parts, 1u);
  EXPECT_EQ(whole.substr(0, log.size()), log);
  EXPECT_EQ(whole.compare(log.size(), 16, "  => 0x80070005:"), 0) << whole.substr(log.size());
}

// Units that make no character become U+FFFD; a lone odd byte at the end too.
TEST(ErrScan, DecodesBrokenUtf16AsReplacementCharacters) {
  struct row {
    std::string bytes;
    std::string text;
  } const rows[] = {
      {std::string("\xFF\xFE\x00\xDC"
                   "A\0",
                   6),
       "\xEF\xBF\xBD"
       "A"},
      {std::string("\xFF\xFE\x00\xD8"
                   "A\0",
                   6),
       "\xEF\xBF\xBD"
       "A"},
      {std::string("\xFE\xFF\0A\xD8\x00", 6), "A\xEF\xBF\xBD"},
      {std::string("\xFF\xFE"
                   "A\0B",
                   5),
       "A\xEF\xBF\xBD"},
      {std::string("\xEF\xBB\xBFok \xFF", 7), "ok \xFF"},
      {std::string("a\0b\0c\0", 6), "abc"},
      // Zero bytes that are no UTF-16LE text: mostly pairs of zeros.
      {std::string("A\0\0\0\0\0", 6), std::string("A\0\0\0\0\0", 6)},
      {"plain", "plain"},
  };
  for (const row& r : rows) {
    vekra::err::text_decoder decoder;
    std::string out;
    decoder.decode(r.bytes.data(), r.bytes.size(), out);
    decoder.finish(out);
    EXPECT_EQ(out, r.text) << r.bytes;
  }
}

}  // namespace
