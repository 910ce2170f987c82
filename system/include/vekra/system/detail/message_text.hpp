// vekra/system/detail/message_text.hpp
// -----------------------------------------------------------------------------
//
// What the system category does to the operating system's text, shared by the
// library's message() (narrow text) and unicode.hpp (UTF-16 text) so that both
// cut the same ends off, fall back to the same words and leave the thread's
// last-error value as they found it.
//
// Not part of the public interface; used by vekra's own code only.

#ifndef VEKRA_SYSTEM_DETAIL_MESSAGE_TEXT_HPP_
#define VEKRA_SYSTEM_DETAIL_MESSAGE_TEXT_HPP_

#include <cstddef>

#if defined(_WIN32)
// Exactly <windows.h>'s declarations (errhandlingapi.h), so that the two may
// be included in either order.
extern "C" {
__declspec(dllimport) unsigned long __stdcall GetLastError(void);
__declspec(dllimport) void __stdcall SetLastError(unsigned long);
}
#else
#include <cerrno>
#endif

namespace vekra {
namespace system {
namespace detail {

// Puts the thread's last-error value (GetLastError on Windows, errno
// elsewhere: what last_error() reads) back as it was when the keeper was
// made, on every way out of the scope, exceptions included. A text looked up
// for a log must not change the error the caller reports next: a failed
// FormatMessage sets ERROR_MR_MID_NOT_FOUND, a failed allocation ENOMEM.
class last_error_keeper {
 public:
#if defined(_WIN32)
  last_error_keeper() noexcept : saved_(::GetLastError()) {}
  ~last_error_keeper() { ::SetLastError(saved_); }
#else
  last_error_keeper() noexcept : saved_(errno) {}
  ~last_error_keeper() { errno = saved_; }
#endif
  last_error_keeper(const last_error_keeper&) = delete;
  last_error_keeper& operator=(const last_error_keeper&) = delete;

 private:
#if defined(_WIN32)
  unsigned long saved_;
#else
  int saved_;
#endif
};

// The text when the operating system or the runtime has none.
constexpr char unknown_error_text[] = "Unknown error";
constexpr std::size_t unknown_error_length = sizeof unknown_error_text - 1;

// That text as a String (std::string, std::wstring). Flattened because, left
// to itself, the compiler may call the string's range constructor out of
// line, and that copies the 13 characters with a call to the runtime's
// memcpy: under Wine about a tenth of a whole failed lookup. Flattened, the
// text is a few stores.
template <typename String>
#if defined(__GNUC__)
__attribute__((flatten))
#endif
String
unknown_error_string() {
  return String(unknown_error_text, unknown_error_text + unknown_error_length);
}

inline bool is_full_stop(char c) noexcept { return c == '.'; }

// Chinese and Japanese texts end in the ideographic full stop U+3002, which
// only UTF-16 text can hold as one unit.
inline bool is_full_stop(wchar_t c) noexcept {
  return c == L'.' || c == static_cast<wchar_t>(0x3002);
}

// The length of `text` without its trailing line breaks and then at most one
// full stop; nothing else of the text is cut.
template <typename Char>
std::size_t trimmed_length(const Char* text, std::size_t length) noexcept {
  while (length > 0 && (text[length - 1] == Char('\n') || text[length - 1] == Char('\r'))) {
    --length;
  }
  if (length > 0 && is_full_stop(text[length - 1])) --length;
  return length;
}

}  // namespace detail
}  // namespace system
}  // namespace vekra

#endif  // VEKRA_SYSTEM_DETAIL_MESSAGE_TEXT_HPP_
