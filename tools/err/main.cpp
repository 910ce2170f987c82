// vekra-err: the process around err::run. Arguments come in as UTF-8 (on
// Windows from the UTF-16 command line, so that any language's words reach
// --search intact); output goes out whole once it is made, or for --scan and
// "-" as each part of the input is answered. On a Windows
// console it is written as UTF-16, which shows every language whatever the
// console's code page; redirected, it is UTF-8 everywhere.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "err.hpp"
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
using stream = DWORD;
const stream standard_output = STD_OUTPUT_HANDLE;
const stream standard_error = STD_ERROR_HANDLE;

// Hands `size` units to `write` until all are written; false when a write
// fails or writes nothing.
template <typename Unit, typename Write>
bool write_in_parts(const Unit* data, std::size_t size, Write write) {
  for (std::size_t at = 0; at < size;) {
    DWORD written = 0;
    const DWORD part = static_cast<DWORD>(size - at < 8192 ? size - at : 8192);
    if (!write(data + at, part, &written) || written == 0) return false;
    at += written;
  }
  return true;
}

std::wstring wide_from(const std::string& utf8) {
  const int size = static_cast<int>(utf8.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], units);
  return wide;
}

bool write_all(DWORD which, const std::string& utf8) {
  if (utf8.empty()) return true;
  const HANDLE handle = GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
  DWORD mode;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = wide_from(utf8);
    return write_in_parts(wide.data(), wide.size(),
                          [handle](const wchar_t* part, DWORD length, DWORD* written) {
                            return WriteConsoleW(handle, part, length, written, nullptr) != 0;
                          });
  }
  return write_in_parts(utf8.data(), utf8.size(),
                        [handle](const char* part, DWORD length, DWORD* written) {
                          return WriteFile(handle, part, length, written, nullptr) != 0;
                        });
}

std::string utf8_from(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], size, nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(size - 1));
  return utf8;
}

int open_input(const std::string& path) {
  if (path == "-") {
    // Bytes as they are: no CR LF turned into LF, no ^Z taken as the end.
    _setmode(_fileno(stdin), _O_BINARY);
    return _fileno(stdin);
  }
  return _wopen(wide_from(path).c_str(), _O_RDONLY | _O_BINARY);
}

long read_some(int file, char* buffer, std::size_t size) {
  return _read(file, buffer, static_cast<unsigned>(size));
}
#else
int open_input(const std::string& path) { return path == "-" ? 0 : ::open(path.c_str(), O_RDONLY); }

long read_some(int file, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(file, buffer, size);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

using stream = std::FILE*;
const stream standard_output = stdout;
const stream standard_error = stderr;

bool write_all(stream out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}
#endif

// The one input run reads: a file or standard input, read as it comes
// (not as stdio's fread, which waits for a whole buffer), so that
// `tail -f log | vekra-err --scan` answers each line.
int input_file = -1;

bool open_for_reading(const std::string& path, std::string& why) {
  input_file = open_input(path);
  if (input_file < 0) why = std::strerror(errno);
  return input_file >= 0;
}

long read_input(char* buffer, std::size_t size, std::string& why) {
  const long got = read_some(input_file, buffer, size);
  if (got < 0) why = std::strerror(errno);
  return got;
}

const vekra::err::io streams{
    open_for_reading, read_input,
    [](const std::string& text) { return write_all(standard_output, text); },
    [](const std::string& text) { return write_all(standard_error, text); }};

// The errors first, then the output whole.
int report(const vekra::err::outcome& result) {
  write_all(standard_error, result.err);
  if (!write_all(standard_output, result.out)) {
    write_all(standard_error, "vekra-err: cannot write the output\n");
    return 2;
  }
  return result.status;
}

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(utf8_from(argv[i]));
  return report(vekra::err::run(arguments, streams));
}
#else
int main(int argc, char** argv) {
  return report(vekra::err::run(std::vector<std::string>(argv + 1, argv + argc), streams));
}
#endif
