// The operating system's own message texts, fetched here the way the system
// category asks for them, for tests to compare the library's texts with.
#pragma once

#include <windows.h>

#include <string>

namespace detail_format_message {

template <typename Char, typename Format>
std::basic_string<Char> fetch(Format format, DWORD code, DWORD language) {
  Char* buffer = nullptr;
  const DWORD stored = format(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, language, reinterpret_cast<Char*>(&buffer), 0, nullptr);
  std::basic_string<Char> text = stored != 0 ? buffer : std::basic_string<Char>();
  LocalFree(buffer);
  return text;
}

}  // namespace detail_format_message

// FormatMessageA's text, untrimmed, in the language message() asks for;
// empty when the system has none.
inline std::string format_message_a(DWORD code,
                                    DWORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)) {
  return detail_format_message::fetch<char>(FormatMessageA, code, language);
}

// FormatMessageW's text, untrimmed; empty when the system has none.
inline std::wstring format_message_w(DWORD code, DWORD language) {
  return detail_format_message::fetch<wchar_t>(FormatMessageW, code, language);
}
