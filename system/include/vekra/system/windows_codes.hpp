// vekra/system/windows_codes.hpp
// -----------------------------------------------------------------------------
//
// Conversions between error codes and the other numbers Windows reports
// failures in: HRESULTs, which COM methods return, and NTSTATUS values, which
// the native API and a crashed process's exit code carry.
//
//   to_hresult(ec)         the HRESULT to return from a COM method for `ec`
//   from_hresult(hr)       the system-category code of an HRESULT
//   from_ntstatus(status)  the system-category code of the Windows error an
//                          NTSTATUS stands for (Windows only)
//
// to_hresult and from_hresult are plain arithmetic plus the system category's
// own mapping, and work on every platform (a Linux program reading Windows
// logs gets the same answers). All three are compiled into the caller:
// nothing here is exported by the library.
//
// No Windows header is included: the two kernel32 functions from_ntstatus
// needs are declared here as <windows.h> declares them, so the two may be
// included in either order.
//
// Thread safety: every function may run on any number of threads at once.
//
// Example:
//
//   HRESULT STDMETHODCALLTYPE document::Save(const wchar_t* path) {
//     const vekra::system::error_code ec = save_to(path);
//     return vekra::system::to_hresult(ec);  // S_OK, E_ACCESSDENIED, ...
//   }
//
//   const vekra::system::error_code ec = vekra::system::from_hresult(hr);
//   if (ec == vekra::system::errc::permission_denied) ask_for_elevation();
//
//   // NtCreateFile returned STATUS_ACCESS_DENIED (0xC0000022).
//   if (vekra::system::from_ntstatus(status) == vekra::system::errc::permission_denied) ...

#ifndef VEKRA_SYSTEM_WINDOWS_CODES_HPP_
#define VEKRA_SYSTEM_WINDOWS_CODES_HPP_

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "vekra/system/error_code.hpp"

#if defined(_WIN32)
struct HINSTANCE__;
namespace vekra {
namespace system {
namespace detail {
// HMODULE is a pointer to the opaque struct HINSTANCE__, or a plain void* when
// the caller defines NO_STRICT; FARPROC points to a function returning
// INT_PTR.
#if defined(NO_STRICT)
using module_handle = void*;
#else
using module_handle = ::HINSTANCE__*;
#endif
using any_procedure = std::intptr_t(__stdcall*)();
}  // namespace detail
}  // namespace system
}  // namespace vekra

// Exactly <windows.h>'s declarations (libloaderapi.h): C functions imported
// from kernel32.dll, __stdcall (which the 64-bit compilers accept and ignore).
extern "C" {
__declspec(dllimport) vekra::system::detail::module_handle
    __stdcall GetModuleHandleW(const wchar_t*);
__declspec(dllimport) vekra::system::detail::any_procedure
    __stdcall GetProcAddress(vekra::system::detail::module_handle, const char*);
}
#endif

namespace vekra {
namespace system {

// to_hresult()
//
// The HRESULT that reports `ec` to a COM caller:
//
//   * no error (`!ec`) gives 0, S_OK;
//   * a system-category value with the failure bit set already is an HRESULT
//     and is returned unchanged;
//   * a system-category Windows code from 1 to 65535 gives
//     HRESULT_FROM_WIN32(code), 0x80070000 | code;
//   * a code of any other category gives the HRESULT of the Windows code that
//     maps onto the same condition: the code's default_error_condition() is
//     asked for, and a generic condition yields the canonical Windows code
//     for it (not_enough_memory gives E_OUTOFMEMORY 0x8007000E,
//     permission_denied E_ACCESSDENIED 0x80070005, no_such_file_or_directory
//     0x80070002), while a condition in the system category is converted as a
//     system code of its value would be. invalid_argument gives E_INVALIDARG
//     (0x80070057), the HRESULT COM callers know it by, although its Windows
//     code ERROR_INVALID_PARAMETER (87) itself has no portable condition;
//   * everything else gives E_FAIL (0x80004005): a condition no Windows code
//     maps onto, such as one in a caller's own category, and a positive
//     system value above 65535, which FACILITY_WIN32's 16 bits cannot carry.
//
// A failure never gives a success HRESULT, so `FAILED(to_hresult(ec))` is
// exactly `bool(ec)`. Apart from E_FAIL and E_INVALIDARG, the result leads back
// to the same condition: `from_hresult(to_hresult(ec))` has the default
// condition `ec` has.
//
// Cheap: no allocation, no system call. The first generic condition a module
// converts asks the system category once for the condition of each canonical
// Windows code; after that a conversion is a scan of 43 numbers.
//
// Example:
//
//   STDMETHODIMP store::Put(BSTR key, VARIANT value) {
//     vekra::system::error_code ec;
//     put(key, value, ec);
//     return vekra::system::to_hresult(ec);
//   }
inline std::int32_t to_hresult(const error_code& ec) noexcept;

// from_hresult()
//
// The system-category code of the HRESULT `hr`. A failure HRESULT (`hr < 0`)
// becomes `error_code(hr, system_category())`, which the system category
// already understands: its text is the system's text for the HRESULT, and a
// FACILITY_WIN32 HRESULT maps onto the condition of the Windows code it
// carries (E_ACCESSDENIED compares equal to errc::permission_denied). Every
// success HRESULT, S_FALSE (1) included, gives no error, `error_code()`:
// a positive value in the system category would be read as a Windows code,
// and 1 is ERROR_INVALID_FUNCTION.
//
// Example:
//
//   const HRESULT hr = stream->Read(buffer, size, &read);
//   if (const vekra::system::error_code ec = vekra::system::from_hresult(hr)) {
//     log("read failed: " + ec.message());
//   }
inline error_code from_hresult(std::int32_t hr) noexcept;

#if defined(_WIN32)
// from_ntstatus()
//
// Windows only. The system-category code of the Windows error that the
// system's RtlNtStatusToDosError maps the NTSTATUS `status` onto, so that
// STATUS_ACCESS_DENIED (0xC0000022) gives ERROR_ACCESS_DENIED (5) and compares
// equal to errc::permission_denied. STATUS_SUCCESS gives no error. A status
// the system has no Windows error for gives ERROR_MR_MID_NOT_FOUND (317), the
// system's own answer; a few success and informational statuses map onto
// nonzero codes (STATUS_PENDING onto ERROR_IO_PENDING, 997), as the system
// says.
//
// The function is looked up in ntdll.dll, which every Windows process has
// loaded, on the first call in each module, and kept. Where ntdll.dll does
// not export it, 0 still gives no error and every other status gives 317,
// as for a status the system does not know.
//
// Never throws, never allocates. Thread-safe.
//
// Example:
//
//   // A child process ended with exit code 0xC0000005 (STATUS_ACCESS_VIOLATION).
//   const vekra::system::error_code ec =
//       vekra::system::from_ntstatus(static_cast<std::int32_t>(exit_code));
//   log(ec.message());  // "Invalid access to memory location"
inline error_code from_ntstatus(std::int32_t status) noexcept;
#endif

// -----------------------------------------------------------------------------
// Implementation details
// -----------------------------------------------------------------------------

namespace detail {

// An HRESULT from its 32-bit pattern, as the Windows headers spell them.
constexpr std::int32_t hresult_of(std::uint32_t bits) noexcept {
  return static_cast<std::int32_t>(bits);
}

constexpr std::int32_t e_fail = hresult_of(0x80004005u);
constexpr std::int32_t e_invalidarg = hresult_of(0x80070057u);

// HRESULT_FROM_WIN32 for a system value; E_FAIL where it has none.
inline std::int32_t hresult_of_windows_code(int value) noexcept {
  if (value < 0) return value;
  if (value == 0 || value > 0xFFFF) return e_fail;
  return hresult_of(0x80070000u | static_cast<std::uint32_t>(value));
}

inline std::int32_t hresult_of_generic_condition(int value) noexcept {
  if (value == EINVAL) return e_invalidarg;
  // One Windows code per generic condition the system category maps codes
  // onto, the first of the codes that do where several do, in order of how
  // plainly the code names the condition. Which condition each one stands for
  // is asked of the library, so the runtime's errno numbers never appear here.
  static constexpr unsigned short canonical_windows_codes[] = {
      5,      // ERROR_ACCESS_DENIED        permission_denied (E_ACCESSDENIED)
      14,     // ERROR_OUTOFMEMORY          not_enough_memory (E_OUTOFMEMORY)
      2,      // ERROR_FILE_NOT_FOUND       no_such_file_or_directory
      1,      // ERROR_INVALID_FUNCTION     function_not_supported
      4,      // ERROR_TOO_MANY_OPEN_FILES  too_many_files_open
      20,     // ERROR_BAD_UNIT             no_such_device
      17,     // ERROR_NOT_SAME_DEVICE      cross_device_link
      1237,   // ERROR_RETRY                resource_unavailable_try_again
      29,     // ERROR_WRITE_FAULT          io_error
      33,     // ERROR_LOCK_VIOLATION       no_lock_available
      112,    // ERROR_DISK_FULL            no_space_on_device
      80,     // ERROR_FILE_EXISTS          file_exists
      111,    // ERROR_BUFFER_OVERFLOW      filename_too_long
      170,    // ERROR_BUSY                 device_or_resource_busy
      145,    // ERROR_DIR_NOT_EMPTY        directory_not_empty
      995,    // ERROR_OPERATION_ABORTED    operation_canceled
      10004,  // WSAEINTR                   interrupted
      10009,  // WSAEBADF                   bad_file_descriptor
      10014,  // WSAEFAULT                  bad_address
      10035,  // WSAEWOULDBLOCK             operation_would_block
      10036,  // WSAEINPROGRESS             operation_in_progress
      10037,  // WSAEALREADY                connection_already_in_progress
      10038,  // WSAENOTSOCK                not_a_socket
      10039,  // WSAEDESTADDRREQ            destination_address_required
      10040,  // WSAEMSGSIZE                message_size
      10041,  // WSAEPROTOTYPE              wrong_protocol_type
      10042,  // WSAENOPROTOOPT             no_protocol_option
      10043,  // WSAEPROTONOSUPPORT         protocol_not_supported
      10045,  // WSAEOPNOTSUPP              operation_not_supported
      10047,  // WSAEAFNOSUPPORT            address_family_not_supported
      10048,  // WSAEADDRINUSE              address_in_use
      10049,  // WSAEADDRNOTAVAIL           address_not_available
      10050,  // WSAENETDOWN                network_down
      10051,  // WSAENETUNREACH             network_unreachable
      10052,  // WSAENETRESET               network_reset
      10053,  // WSAECONNABORTED            connection_aborted
      10054,  // WSAECONNRESET              connection_reset
      10055,  // WSAENOBUFS                 no_buffer_space
      10056,  // WSAEISCONN                 already_connected
      10057,  // WSAENOTCONN                not_connected
      10060,  // WSAETIMEDOUT               timed_out
      10061,  // WSAECONNREFUSED            connection_refused
      10065,  // WSAEHOSTUNREACH            host_unreachable
  };
  constexpr std::size_t count = sizeof canonical_windows_codes / sizeof canonical_windows_codes[0];
  // The generic value each code maps onto (0 for none: no code here maps onto
  // "no error"), asked once per module: the mapping never changes, and a
  // search is then a scan of plain numbers rather than a call into the
  // library per code.
  struct generic_values {
    int of_code[count];
  };
  static const generic_values generic = [] {
    generic_values found{};
    for (std::size_t i = 0; i < count; ++i) {
      const error_condition condition =
          system_category().default_error_condition(canonical_windows_codes[i]);
      if (condition.category() == generic_category()) found.of_code[i] = condition.value();
    }
    return found;
  }();
  if (value == 0) return e_fail;
  for (std::size_t i = 0; i < count; ++i) {
    if (generic.of_code[i] == value) return hresult_of_windows_code(canonical_windows_codes[i]);
  }
  return e_fail;
}

#if defined(_WIN32)
// ULONG NTAPI RtlNtStatusToDosError(NTSTATUS): __stdcall, LONG in, ULONG out.
using ntstatus_to_dos_error_function = unsigned long(__stdcall*)(long);

// ntdll.dll stays loaded for the life of the process, so the address found
// first stays good.
inline ntstatus_to_dos_error_function ntstatus_to_dos_error() noexcept {
  static const ntstatus_to_dos_error_function function = [] {
    const module_handle ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return ntstatus_to_dos_error_function(nullptr);
    // Through void (*)(), the function pointer type that converts to and
    // from every other without a warning.
    using untyped_function = void (*)();
    return reinterpret_cast<ntstatus_to_dos_error_function>(
        reinterpret_cast<untyped_function>(::GetProcAddress(ntdll, "RtlNtStatusToDosError")));
  }();
  return function;
}

// ERROR_MR_MID_NOT_FOUND: what the system answers for a status it does not know.
constexpr int error_mr_mid_not_found = 317;

// from_ntstatus with the system's function, or without it when null.
inline error_code from_ntstatus_through(ntstatus_to_dos_error_function convert,
                                        std::int32_t status) noexcept {
  if (convert != nullptr) return error_code(static_cast<int>(convert(status)), system_category());
  return status == 0 ? error_code() : error_code(error_mr_mid_not_found, system_category());
}
#endif

}  // namespace detail

inline std::int32_t to_hresult(const error_code& ec) noexcept {
  if (!ec) return 0;
  const error_category& system = system_category();
  if (ec.category() == system) return detail::hresult_of_windows_code(ec.value());
  const error_condition condition = ec.default_error_condition();
  if (condition.category() == system) return detail::hresult_of_windows_code(condition.value());
  if (condition.category() == generic_category()) {
    return detail::hresult_of_generic_condition(condition.value());
  }
  return detail::e_fail;
}

inline error_code from_hresult(std::int32_t hr) noexcept {
  return hr < 0 ? error_code(hr, system_category()) : error_code();
}

#if defined(_WIN32)
inline error_code from_ntstatus(std::int32_t status) noexcept {
  return detail::from_ntstatus_through(detail::ntstatus_to_dos_error(), status);
}
#endif

}  // namespace system
}  // namespace vekra

#endif  // VEKRA_SYSTEM_WINDOWS_CODES_HPP_
