// vekra/system/unicode.hpp
// -----------------------------------------------------------------------------
//
// A record's text in Unicode, in the language the caller asks for.
// `message()` gives the system category's text in the process's ANSI code
// page (Windows-1251 on a Russian system, Shift-JIS on a Japanese one), which
// is garbage in a UTF-8 log and cannot hold a language outside that code page
// at all. These functions give the same text in UTF-8 or UTF-16:
//
//   message_utf8(ec)                    the text in UTF-8
//   message_utf8(ec, english_language)  the same in US English, where the
//                                       system has it
//   message_wide(ec)                    the text in UTF-16 (Windows only), for
//                                       MessageBoxW and the other W functions
//   unicode_message(ec)                 the text as an item to print with <<
//                                       (ostream.hpp) or fmt (format.hpp)
//
// What the text is, by category and platform:
//
//   system category, Windows   FormatMessageW's text for the value (the same
//                              flags as message(); inserts such as %1 stay as
//                              they are), trimmed as message() trims: trailing
//                              line breaks, then one full stop, '.' or the
//                              ideographic U+3002; "Unknown error" where the
//                              system has no text
//   generic category, Windows  message(), the C runtime's text, converted from
//                              the ANSI code page
//   any other category, and    message() as it is; message_wide reads it as
//   every category elsewhere   UTF-8 (a byte that is not becomes U+FFFD)
//
// Off Windows the system category's texts are the library's own English
// stand-ins and message() is already what these return; the language is then
// not used, and there is no message_wide.
//
// Nothing here is exported by the library: it is compiled into the caller.
// No Windows header is included: the four kernel32 functions needed are
// declared as <windows.h> declares them, so the two may be included in either
// order.
//
// Allocation and exceptions, as for message(): the system category's text
// makes one allocation, the result string (the operating system's buffer is
// released on every path, also when that allocation fails), and the only
// exception is std::bad_alloc. The generic category's text is message()'s
// string, converted in two more strings only where it is not ASCII; another
// category allocates and throws what its message() does. A text is never cut
// short: Windows converts at most INT_MAX units at once, and message_wide
// throws std::length_error for a caller's text longer than that (over 2 GiB)
// rather than return part of it.
//
// Thread safety: every function may run on any number of threads at once; no
// state is shared.
//
// Every function here, and printing a unicode_message, leaves the thread's
// last-error value (GetLastError on Windows, errno elsewhere) as it found it,
// whatever the category, also when it throws; so does message() of the two
// built-in categories. `log(message_utf8(ec)); return last_error();` returns
// the caller's error, not the text lookup's.
//
// Example:
//
//   // Windows in Russian; GetLastError() said 2 (ERROR_FILE_NOT_FOUND).
//   const vekra::system::error_code ec = vekra::system::last_error();
//   ec.message();                      // Windows-1251 bytes: "\xCD\xE5 \xF3\xE4..."
//   vekra::system::message_utf8(ec);   // "Не удается найти указанный файл" in UTF-8
//   vekra::system::message_utf8(ec, vekra::system::english_language);
//                                      // "The system cannot find the file specified"
//   MessageBoxW(nullptr, vekra::system::message_wide(ec).c_str(), L"Error", MB_OK);
//   std::cout << vekra::system::unicode_message(ec) << '\n';           // UTF-8

#ifndef VEKRA_SYSTEM_UNICODE_HPP_
#define VEKRA_SYSTEM_UNICODE_HPP_

#include <cstdint>
#include <string>

#include "vekra/system/detail/message_text.hpp"
#include "vekra/system/error_code.hpp"

#if defined(_WIN32)
#include <climits>
#include <cstdarg>
#include <cwchar>
#include <stdexcept>

// Exactly <windows.h>'s declarations (winbase.h, stringapiset.h): C functions
// imported from kernel32.dll, __stdcall, with DWORD as unsigned long, UINT as
// unsigned int, BOOL as int, HLOCAL as void* and WCHAR as wchar_t.
extern "C" {
__declspec(dllimport) unsigned long __stdcall FormatMessageW(unsigned long, const void*,
                                                             unsigned long, unsigned long, wchar_t*,
                                                             unsigned long, std::va_list*);
__declspec(dllimport) void* __stdcall LocalFree(void*);
__declspec(dllimport) int __stdcall MultiByteToWideChar(unsigned int, unsigned long, const char*,
                                                        int, wchar_t*, int);
__declspec(dllimport) int __stdcall WideCharToMultiByte(unsigned int, unsigned long, const wchar_t*,
                                                        int, char*, int, const char*, int*);
}
#endif

namespace vekra {
namespace system {

// language_id
//
// A Windows language identifier, as MAKELANGID builds it: a LANGID converts
// to it, and so does a plain number (0x0419 is Russian, 0x0411 Japanese).
using language_id = std::uint32_t;

// default_language: no language asked for; the system picks one in its own
// order (the thread's, the user's, the system's language, then English).
constexpr language_id default_language = 0;

// english_language: US English, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US).
// For logs meant for support, whatever the machine's language.
constexpr language_id english_language = 0x0409;

// message_utf8(code [, language])
// message_utf8(condition [, language])
// message_utf8(value, category [, language])
//
// The record's text in UTF-8 (see the table at the top). `language` asks the
// system category on Windows for a language; where the system has no text in
// it, the text comes in the default order, as with default_language, and
// "Unknown error" only when there is none at all. Other categories and other
// platforms do not use it.
//
// Throws std::bad_alloc when the result cannot be allocated, and whatever a
// category of the caller's own throws from its message(). Thread-safe.
//
// Example:
//
//   log.write(vekra::system::message_utf8(ec));              // UTF-8 everywhere
//   vekra::system::message_utf8(5, vekra::system::system_category(), 0x0411);  // Japanese
inline std::string message_utf8(int value, const error_category& category,
                                language_id language = default_language);
inline std::string message_utf8(const error_code& code, language_id language = default_language);
inline std::string message_utf8(const error_condition& condition,
                                language_id language = default_language);

#if defined(_WIN32)
// message_wide(code [, language])
// message_wide(condition [, language])
// message_wide(value, category [, language])
//
// Windows only: message_utf8's text in UTF-16, with the same arguments,
// fallbacks and exceptions, and one more: std::length_error when a
// category's text is longer than the system converts at once (INT_MAX
// bytes), where the text could only come back cut. Thread-safe.
//
// Example:
//
//   MessageBoxW(window, vekra::system::message_wide(ec).c_str(), L"Save failed", MB_ICONERROR);
inline std::wstring message_wide(int value, const error_category& category,
                                 language_id language = default_language);
inline std::wstring message_wide(const error_code& code, language_id language = default_language);
inline std::wstring message_wide(const error_condition& condition,
                                 language_id language = default_language);
#endif

// unicode_message
//
// A record's Unicode text as an item to print: `out << unicode_message(ec)`
// (ostream.hpp) writes message_utf8's text to a narrow stream and, on
// Windows, message_wide's to a wide one; fmt (format.hpp) formats the UTF-8
// text in a narrow format string, its string specifiers applying to the whole
// text. The text is made when the item is printed. The item keeps the
// category's address, so the category must outlive it, as for a record.
// Printing a record itself is unchanged: `out << ec` still writes "system:5".
//
// Thread safety: a plain value; printing it is as safe as message_utf8.
//
// Example:
//
//   std::clog << "open failed (" << ec << "): " << vekra::system::unicode_message(ec) << '\n';
//   using vekra::system::english_language;
//   fmt::print("{}: {}\n", ec, vekra::system::unicode_message(ec, english_language));
class unicode_message {
 public:
  explicit unicode_message(const error_code& code, language_id language = default_language) noexcept
      : value_(code.value()), category_(&code.category()), language_(language) {}
  explicit unicode_message(const error_condition& condition,
                           language_id language = default_language) noexcept
      : value_(condition.value()), category_(&condition.category()), language_(language) {}
  unicode_message(int value, const error_category& category,
                  language_id language = default_language) noexcept
      : value_(value), category_(&category), language_(language) {}

  // The text, as message_utf8 (and on Windows message_wide) makes it.
  std::string utf8() const { return message_utf8(value_, *category_, language_); }
#if defined(_WIN32)
  std::wstring wide() const { return message_wide(value_, *category_, language_); }
#endif

 private:
  int value_;
  const error_category* category_;
  language_id language_;
};

// -----------------------------------------------------------------------------
// Implementation details
// -----------------------------------------------------------------------------

#if defined(_WIN32)
namespace detail {

constexpr unsigned int ansi_code_page = 0;      // CP_ACP
constexpr unsigned int utf8_code_page = 65001;  // CP_UTF8
// FORMAT_MESSAGE_ALLOCATE_BUFFER | _IGNORE_INSERTS | _FROM_SYSTEM, as message().
constexpr unsigned long system_message_flags = 0x00000100 | 0x00000200 | 0x00001000;

// A buffer that FormatMessageW allocates, handed back to the system on every
// way out of the scope, exceptions included.
class system_buffer {
 public:
  system_buffer() noexcept : text(nullptr) {}
  system_buffer(const system_buffer&) = delete;
  system_buffer& operator=(const system_buffer&) = delete;
  // Null after a failed call: nothing to release, and no call to make.
  ~system_buffer() {
    if (text != nullptr) ::LocalFree(text);
  }

  wchar_t* text;
};

// The system's text for `value`, trimmed, handed to `make(text, length)`
// while the buffer is held; "Unknown error" where there is none. A language
// without the text falls back to the default order.
template <typename String, typename Make>
String system_text(int value, language_id language, Make make) {
  for (;;) {
    system_buffer buffer;
    const unsigned long stored =
        ::FormatMessageW(system_message_flags, nullptr, static_cast<unsigned long>(value), language,
                         reinterpret_cast<wchar_t*>(&buffer.text), 0, nullptr);
    // `stored` counts the characters written, the terminating null aside.
    if (stored != 0) return make(buffer.text, trimmed_length(buffer.text, stored));
    if (language == default_language) return unknown_error_string<String>();
    language = default_language;
  }
}

// The system's conversions count in int. A longer text is refused before
// the system sees it: cast, its length would wrap and come back as another,
// shorter text.
inline int conversion_length(std::size_t length) {
  if (length > static_cast<std::size_t>(INT_MAX)) {
    throw std::length_error("vekra::system: a text of more than INT_MAX units cannot be converted");
  }
  return static_cast<int>(length);
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
inline std::string utf8_from_utf16(const wchar_t* text, std::size_t length) {
  if (length == 0) return std::string();
  const int units = conversion_length(length);
  const int size =
      ::WideCharToMultiByte(utf8_code_page, 0, text, units, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(utf8_code_page, 0, text, units, &utf8[0], size, nullptr, nullptr);
  return utf8;
}

// Narrow text in `code_page` to UTF-16; a byte that does not decode becomes
// U+FFFD.
inline std::wstring utf16_from(unsigned int code_page, const char* text, std::size_t length) {
  if (length == 0) return std::wstring();
  const int bytes = conversion_length(length);
  const int size = ::MultiByteToWideChar(code_page, 0, text, bytes, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(code_page, 0, text, bytes, &wide[0], size);
  return wide;
}

inline std::wstring utf16_from(unsigned int code_page, const std::string& text) {
  return utf16_from(code_page, text.data(), text.size());
}

inline bool is_ascii(const std::string& text) noexcept {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// message_utf8 for every category but the system's: the category's own
// text, which the generic category gives in the ANSI code page. Out of line,
// so that the system's texts, the common case, do not pay for its frame.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
inline std::string
category_text_utf8(int value, const error_category& category) {
  std::string text = category.message(value);
  // ASCII reads the same in every ANSI code page: the runtime's own texts
  // come back without a second string.
  if (category != generic_category() || is_ascii(text)) return text;
  const std::wstring wide = utf16_from(ansi_code_page, text);
  return utf8_from_utf16(wide.data(), wide.size());
}

}  // namespace detail

inline std::string message_utf8(int value, const error_category& category, language_id language) {
  const detail::last_error_keeper keep;
  if (category == system_category()) {
    return detail::system_text<std::string>(value, language,
                                            [](const wchar_t* text, std::size_t length) {
                                              return detail::utf8_from_utf16(text, length);
                                            });
  }
  return detail::category_text_utf8(value, category);
}

inline std::wstring message_wide(int value, const error_category& category, language_id language) {
  const detail::last_error_keeper keep;
  if (category == system_category()) {
    return detail::system_text<std::wstring>(
        value, language,
        [](const wchar_t* text, std::size_t length) { return std::wstring(text, length); });
  }
  const unsigned int code_page =
      category == generic_category() ? detail::ansi_code_page : detail::utf8_code_page;
  return detail::utf16_from(code_page, category.message(value));
}

inline std::wstring message_wide(const error_code& code, language_id language) {
  return message_wide(code.value(), code.category(), language);
}

inline std::wstring message_wide(const error_condition& condition, language_id language) {
  return message_wide(condition.value(), condition.category(), language);
}

#else

inline std::string message_utf8(int value, const error_category& category, language_id) {
  const detail::last_error_keeper keep;
  return category.message(value);
}

#endif  // _WIN32

inline std::string message_utf8(const error_code& code, language_id language) {
  return message_utf8(code.value(), code.category(), language);
}

inline std::string message_utf8(const error_condition& condition, language_id language) {
  return message_utf8(condition.value(), condition.category(), language);
}

}  // namespace system
}  // namespace vekra

#endif  // VEKRA_SYSTEM_UNICODE_HPP_
