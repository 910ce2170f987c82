// The Unicode texts against the real operating system, in the locale ctest
// runs this program in (English, Russian and Japanese; Wine takes its language
// and ANSI code page from LC_ALL). Each text is checked against FormatMessageW
// and FormatMessageA called here and converted and trimmed here.
#include "vekra/system/unicode.hpp"

// After our header, so that its own declarations come first
// (dll_boundary_test.cpp includes them the other way round).
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "format_message.hpp"
#include "vekra/system/ostream.hpp"

namespace {

using vekra::system::default_language;
using vekra::system::english_language;
using vekra::system::error_category;
using vekra::system::error_code;
using vekra::system::error_condition;
using vekra::system::generic_category;
using vekra::system::language_id;
using vekra::system::message_utf8;
using vekra::system::message_wide;
using vekra::system::system_category;
using vekra::system::unicode_message;

constexpr language_id russian = 0x0419;
constexpr language_id japanese = 0x0411;
constexpr language_id german = 0x0407;
// Wine has no Afrikaans texts, and no language has the id 0x7F7F.
constexpr language_id afrikaans = 0x0436;
constexpr language_id no_such_language = 0x7F7F;

// ERROR_SUCCESS (the text of "no error", error_code()'s), ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_BAD_EXE_FORMAT ("%1 is
// not ..."), ERROR_NOACCESS, WSAECONNREFUSED and
// HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED).
const DWORD codes[] = {0, 2, 5, 32, 193, 998, 10061, 0x80070005};
const language_id languages[] = {default_language, english_language, russian, japanese, german};
constexpr int no_text = 0x7FFFFFF0;

// Line breaks off the end, then one full stop ('.', or U+3002 in UTF-16).
template <typename String>
String without_ending(String text, typename String::value_type ideographic_stop) {
  const typename String::value_type breaks[] = {'\r', '\n', 0};
  text.erase(text.find_last_not_of(breaks) + 1);
  if (!text.empty() && (text.back() == '.' || text.back() == ideographic_stop)) text.pop_back();
  return text;
}

std::wstring trimmed_wide(const std::wstring& text) { return without_ending(text, L'\u3002'); }
std::string trimmed_ansi(const std::string& text) { return without_ending(text, '.'); }

// UTF-16 to UTF-8 by the book, surrogate pairs included.
std::string utf8_of(const std::wstring& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = static_cast<std::uint16_t>(text[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      const std::uint32_t low = static_cast<std::uint16_t>(text[++i]);
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
    const int tail = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    const unsigned lead_bits[] = {0x00, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(lead_bits[tail] | (c >> (6 * tail)));
    for (int shift = 6 * (tail - 1); shift >= 0; shift -= 6) {
      out += static_cast<char>(0x80 | ((c >> shift) & 0x3F));
    }
  }
  return out;
}

// Well-formed UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
bool valid_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const int tail = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (tail < 0 || lead > 0xF4 || text.size() - i <= static_cast<std::size_t>(tail)) return false;
    std::uint32_t c = tail == 0 ? lead : lead & (0x3Fu >> tail);
    for (int k = 1; k <= tail; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3Fu);
    }
    const std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < smallest[tail] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return false;
    i += static_cast<std::size_t>(tail) + 1;
  }
  return true;
}

bool is_ascii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The locale ctest asked for is the one Wine runs in: without it every
// language check below would pass on English texts.
TEST(UnicodeLocale, IsTheOneAskedFor) {
  const char* expected = std::getenv("VEKRA_TEST_WINDOWS_LOCALE");
  ASSERT_NE(expected, nullptr) << "run by ctest, which names the locale";
  unsigned language = 0;
  unsigned code_page = 0;
  ASSERT_EQ(std::sscanf(expected, "%x/%u", &language, &code_page), 2) << expected;
  EXPECT_EQ(GetUserDefaultUILanguage(), language) << "is the locale generated?";
  EXPECT_EQ(GetACP(), code_page);
}

TEST(UnicodeSystemText, IsFormatMessageWsTextConvertedAndTrimmed) {
  for (const DWORD code : codes) {
    const int value = static_cast<int>(code);
    for (const language_id language : languages) {
      const std::wstring raw = format_message_w(code, language);
      ASSERT_FALSE(raw.empty()) << code << " in " << language;
      const std::wstring wide = message_wide(value, system_category(), language);
      const std::string utf8 = message_utf8(value, system_category(), language);
      EXPECT_EQ(wide, trimmed_wide(raw)) << code << " in " << language;
      EXPECT_EQ(utf8, utf8_of(trimmed_wide(raw))) << code << " in " << language;
      EXPECT_TRUE(valid_utf8(utf8)) << code << " in " << language;
      // Every way in passes the language on to the system; each of the
      // languages here has texts of its own, so one dropped on the way reads
      // the locale's text instead, in all but that locale's run.
      const error_code ec(value, system_category());
      const error_condition condition(value, system_category());
      EXPECT_EQ(message_utf8(ec, language), utf8) << code << " in " << language;
      EXPECT_EQ(message_utf8(condition, language), utf8) << code << " in " << language;
      EXPECT_EQ(message_wide(ec, language), wide) << code << " in " << language;
      EXPECT_EQ(message_wide(condition, language), wide) << code << " in " << language;
      std::ostringstream narrow_item;
      narrow_item << unicode_message(ec, language) << '|' << unicode_message(condition, language);
      EXPECT_EQ(narrow_item.str(), utf8 + '|' + utf8) << code << " in " << language;
      std::wostringstream wide_item;
      wide_item << unicode_message(ec, language) << L'|' << unicode_message(condition, language);
      EXPECT_EQ(wide_item.str(), wide + L'|' + wide) << code << " in " << language;
      // Inserts stay as the system wrote them, as in message().
      if (code == 193) {
        EXPECT_NE(utf8.find("%1"), std::string::npos) << utf8;
      }
    }
    // The records and the printed item give the same text.
    const std::string utf8 = message_utf8(value, system_category());
    EXPECT_EQ(message_utf8(error_code(value, system_category())), utf8);
    EXPECT_EQ(message_utf8(error_condition(value, system_category())), utf8);
    std::ostringstream narrow;
    narrow << unicode_message(error_code(value, system_category()));
    EXPECT_EQ(narrow.str(), utf8);
    std::wostringstream wide;
    wide << unicode_message(value, system_category(), russian);
    EXPECT_EQ(wide.str(), message_wide(value, system_category(), russian));
  }
}

TEST(UnicodeSystemText, MessageStaysFormatMessageAsAnsiText) {
  for (const DWORD code : codes) {
    const std::string raw = format_message_a(code);
    ASSERT_FALSE(raw.empty()) << code;
    const error_code ec(static_cast<int>(code), system_category());
    EXPECT_EQ(ec.message(), trimmed_ansi(raw)) << code;
    std::ostringstream out;
    out << ec;
    EXPECT_EQ(out.str(), "system:" + std::to_string(ec.value()));
  }
}

TEST(UnicodeSystemText, DefaultIsTheLocalesLanguageAndEnglishIsEnglishEverywhere) {
  const language_id own = GetUserDefaultUILanguage();
  for (const DWORD code : codes) {
    const int value = static_cast<int>(code);
    const std::string english = message_utf8(value, system_category(), english_language);
    EXPECT_TRUE(is_ascii(english)) << english;
    EXPECT_EQ(message_utf8(value, system_category()), message_utf8(value, system_category(), own));
    if (own == english_language) {
      EXPECT_EQ(message_utf8(value, system_category()), english);
      EXPECT_EQ(error_code(value, system_category()).message(), english);
    } else {
      EXPECT_FALSE(is_ascii(message_utf8(value, system_category()))) << code;
      EXPECT_NE(message_utf8(value, system_category()), english);
    }
  }
  // "No error" too is the system's text in the locale's language.
  EXPECT_EQ(message_utf8(error_code()), message_utf8(0, system_category(), own));
  EXPECT_EQ(message_wide(error_code()), message_wide(0, system_category(), own));
  EXPECT_FALSE(message_utf8(error_code()).empty());
  // Japanese texts end in U+3002, which message() cannot see in Shift-JIS
  // bytes and keeps; the Unicode texts lose it.
  const std::wstring raw = format_message_w(2, japanese);
  ASSERT_EQ(raw.substr(raw.size() - 3), L"\u3002\r\n");
  EXPECT_EQ(message_wide(2, system_category(), japanese), raw.substr(0, raw.size() - 3));
}

TEST(UnicodeSystemText, LanguageWithoutTextFallsBackToTheDefaultOrder) {
  for (const language_id language : {afrikaans, no_such_language}) {
    for (const DWORD code : codes) {
      const int value = static_cast<int>(code);
      ASSERT_TRUE(format_message_w(code, language).empty()) << code << " in " << language;
      EXPECT_EQ(message_utf8(value, system_category(), language),
                message_utf8(value, system_category()));
      EXPECT_EQ(message_wide(value, system_category(), language),
                message_wide(value, system_category()));
    }
  }
}

TEST(UnicodeSystemText, CodeWithoutTextIsUnknownErrorInEveryLanguage) {
  ASSERT_TRUE(format_message_w(no_text, default_language).empty());
  for (const language_id language : {default_language, english_language, japanese, afrikaans}) {
    EXPECT_EQ(message_utf8(no_text, system_category(), language), "Unknown error");
    EXPECT_EQ(message_wide(no_text, system_category(), language), L"Unknown error");
  }
  EXPECT_EQ(error_code(no_text, system_category()).message(), "Unknown error");
}

// Every way to a text leaves the caller's last error as it was: for a code
// with a text, one without, in a language that has none (where the system
// fails once before the default order), and for the runtime's texts.
TEST(UnicodeSystemText, LeavesTheThreadsLastErrorAsItFoundIt) {
  const DWORD before = 0x20001234;  // a customer code, which nothing here sets
  for (const language_id language : {default_language, english_language, afrikaans}) {
    for (const int value : {2, no_text}) {
      for (const error_category* category : {&system_category(), &generic_category()}) {
        const error_code ec(value, *category);
        std::ostringstream narrow;
        std::wostringstream wide;
        SetLastError(before);
        EXPECT_FALSE(message_utf8(ec, language).empty());
        EXPECT_EQ(GetLastError(), before) << "message_utf8 of " << value << " in " << language;
        EXPECT_FALSE(message_wide(ec, language).empty());
        EXPECT_EQ(GetLastError(), before) << "message_wide of " << value << " in " << language;
        narrow << unicode_message(ec, language);
        EXPECT_EQ(GetLastError(), before) << "<< of " << value << " in " << language;
        wide << unicode_message(ec, language);
        EXPECT_EQ(GetLastError(), before) << "wide << of " << value << " in " << language;
      }
    }
  }
}

// The runtime's texts are ASCII, the same in every code page; what the
// generic category converts is message()'s ANSI text, and the system
// category's ANSI text read that way is FormatMessageW's.
TEST(UnicodeGenericText, IsTheRuntimesTextReadInTheAnsiCodePage) {
  for (const int value : {EPERM, ENOENT, EACCES, EILSEQ, 12345}) {
    const std::string text = generic_category().message(value);
    EXPECT_EQ(message_utf8(value, generic_category(), japanese), text);
    EXPECT_EQ(message_wide(error_condition(value, generic_category())),
              std::wstring(text.begin(), text.end()));
  }
  for (const DWORD code : codes) {
    const std::string ansi = trimmed_ansi(format_message_a(code));
    const std::wstring wide = vekra::system::detail::utf16_from(0 /* CP_ACP */, ansi);
    EXPECT_EQ(trimmed_wide(wide), message_wide(static_cast<int>(code), system_category())) << code;
  }
}

// A category of the caller's own whose texts are UTF-8 (and one that is not).
class utf8_category final : public error_category {
 public:
  const char* name() const noexcept override { return "utf8"; }
  std::string message(int value) const override {
    return value == 0 ? "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0." : "bad \xFF byte";
  }
};

TEST(UnicodeOtherText, IsMessageAsItIsAndReadAsUtf8) {
  const utf8_category category;
  EXPECT_EQ(message_utf8(0, category, english_language), category.message(0));
  EXPECT_EQ(message_utf8(error_code(1, category)), category.message(1));
  EXPECT_EQ(message_wide(0, category), L"\u041E\u0448\u0438\u0431\u043A\u0430.");
  EXPECT_EQ(message_wide(error_code(1, category)), L"bad \uFFFD byte");
}

// A text over INT_MAX units is refused, never cut. Such a text is over 2 GiB
// (4 GiB in UTF-16) and more again to convert, too much to allocate on a
// test machine and impossible in a 32-bit process, so the conversions are
// driven directly: every public text reaches the system through them, with
// its length as it is. The buffer is a short NUL-terminated text, so a
// length that wrapped on its way to the system (to a negative count, which
// means up to the NUL, or to 17) would come back as a short text instead of
// the exception, and reading past it is never needed.
TEST(UnicodeConversion, RefusesATextLongerThanTheSystemConvertsAtOnce) {
  const char narrow[] = "a short text, far shorter than its claimed length";
  const wchar_t wide[] = L"a short text, far shorter than its claimed length";
  const std::size_t over = static_cast<std::size_t>(INT_MAX) + 1;
  std::vector<std::size_t> lengths = {over, over + 17, SIZE_MAX};
  if (sizeof(std::size_t) > 4) lengths.push_back(static_cast<std::size_t>(UINT_MAX) + 18);
  for (const std::size_t length : lengths) {
    for (const unsigned int code_page : {0u /* CP_ACP */, 65001u /* CP_UTF8 */}) {
      EXPECT_THROW(vekra::system::detail::utf16_from(code_page, narrow, length), std::length_error)
          << length << " bytes in code page " << code_page;
    }
    EXPECT_THROW(vekra::system::detail::utf8_from_utf16(wide, length), std::length_error)
        << length << " units";
  }
  // Lengths up to the limit are the system's to convert.
  EXPECT_EQ(vekra::system::detail::utf16_from(65001u, narrow, 7), L"a short");
  EXPECT_EQ(vekra::system::detail::utf8_from_utf16(wide, 7), "a short");
  // Exactly INT_MAX units still go to the system whole (a text that long is
  // too large to convert here, so the count handed on is checked).
  EXPECT_EQ(vekra::system::detail::conversion_length(static_cast<std::size_t>(INT_MAX)), INT_MAX);
  EXPECT_EQ(vekra::system::detail::conversion_length(1), 1);
  EXPECT_THROW(vekra::system::detail::conversion_length(over), std::length_error);
}

}  // namespace
