// vekra/system/last_error.hpp
// -----------------------------------------------------------------------------
//
// The calling thread's latest failure as an error_code, right after the call
// that failed:
//
//   last_error()  on Windows the thread's last-error value (GetLastError) in
//                 the system category; elsewhere errno in the generic category
//   errno_code()  errno in the generic category, everywhere (the C runtime's
//                 functions report through errno on Windows too)
//
// Each reads its value exactly once and leaves it unchanged, so it may be
// called before other code inspects the same value. Neither allocates or
// throws. Thread safety: both values are per thread, so each thread sees its
// own failures.
//
// No Windows header is included: the one kernel32 function needed is declared
// here as <windows.h> declares it, so the two may be included in either order.
//
// Example:
//
//   HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
//   if (file == INVALID_HANDLE_VALUE) {
//     const vekra::system::error_code ec = vekra::system::last_error();  // e.g. system:2
//     if (ec == vekra::system::errc::no_such_file_or_directory) use_defaults();
//   }
//
//   if (std::FILE* f = std::fopen(path, "r")) { ... }
//   else return vekra::system::errno_code();  // e.g. generic:2

#ifndef VEKRA_SYSTEM_LAST_ERROR_HPP_
#define VEKRA_SYSTEM_LAST_ERROR_HPP_

#include <cerrno>

#include "vekra/system/error_code.hpp"

#if defined(_WIN32)
// Exactly <windows.h>'s declaration: a C function imported from kernel32.dll,
// __stdcall (which the 64-bit compilers accept and ignore, as for the Windows
// headers), returning DWORD, which is unsigned long on Windows.
extern "C" __declspec(dllimport) unsigned long __stdcall GetLastError(void);
#endif

namespace vekra {
namespace system {

// last_error()
//
// The thread's last failure as the operating system reports it: on Windows
// error_code(GetLastError(), system_category()), the 32-bit pattern taken as
// the code's value; elsewhere error_code(errno, generic_category()).
inline error_code last_error() noexcept {
  // Read before anything else runs, so nothing can change it first.
#if defined(_WIN32)
  const int value = static_cast<int>(::GetLastError());
  return error_code(value, system_category());
#else
  const int value = errno;
  return error_code(value, generic_category());
#endif
}

// errno_code()
//
// error_code(errno, generic_category()) on every platform.
inline error_code errno_code() noexcept {
  const int value = errno;
  return error_code(value, generic_category());
}

}  // namespace system
}  // namespace vekra

#endif  // VEKRA_SYSTEM_LAST_ERROR_HPP_
