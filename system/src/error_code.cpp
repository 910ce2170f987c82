// The two built-in categories, their singletons, the mapping of Windows codes
// onto generic conditions, and the library's start-up.
#include "vekra/system/error_code.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/platform.hpp"
#include "vekra/system/detail/message_text.hpp"

namespace vekra {
namespace system {
namespace {

// Hands a buffer from format_message back to the operating system on every
// way out of the scope, exceptions included.
class local_free_guard {
 public:
  explicit local_free_guard(char* buffer) noexcept : buffer_(buffer) {}
  local_free_guard(const local_free_guard&) = delete;
  local_free_guard& operator=(const local_free_guard&) = delete;
  ~local_free_guard() { platform::local_free(buffer_); }

 private:
  char* buffer_;
};

// Holds a category for the life of the library. Its teardown, registered when
// the accessor first runs, is empty and leaves the category as it was: other
// modules may still reach the object while the library is mapped, after the
// teardown list has run, and a real destructor could leave its vtable pointer
// at the abstract base's.
template <typename Category>
class category_holder {
 public:
  category_holder() noexcept : category() {}
  category_holder(const category_holder&) = delete;
  category_holder& operator=(const category_holder&) = delete;
  ~category_holder() {}

  union {
    Category category;
  };
};

class generic_error_category final : public error_category {
 public:
  // Deliberately not constexpr: the object is created by its accessor's first
  // call, under the guard of the function-local static.
  generic_error_category() noexcept {}

  const char* name() const noexcept override { return "generic"; }

  // Both categories' texts leave the thread's last-error value as they found
  // it, also when the result's allocation throws.
  std::string message(int value) const override {
    const detail::last_error_keeper keep;
    const char* text = platform::errno_text(value);
    return text != nullptr ? std::string(text) : detail::unknown_error_string<std::string>();
  }
};

class system_error_category final : public error_category {
 public:
  system_error_category() noexcept {}

  const char* name() const noexcept override { return "system"; }

  std::string message(int value) const override {
    const detail::last_error_keeper keep;
    char* buffer = nullptr;
    const std::uint32_t stored = platform::format_message(
        platform::format_message_allocate_buffer | platform::format_message_ignore_inserts |
            platform::format_message_from_system,
        nullptr, static_cast<std::uint32_t>(value), platform::lang_user_default,
        reinterpret_cast<char*>(&buffer), 0, nullptr);
    const local_free_guard release(buffer);
    if (stored == 0) return detail::unknown_error_string<std::string>();
    return std::string(buffer, detail::trimmed_length(buffer, std::strlen(buffer)));
  }

  error_condition default_error_condition(int value) const noexcept override;
};

// The mapping table: the generic value for a Windows code, or -1 when the
// code has no portable meaning. Rows name errno constants, so each C runtime
// gets its own numbers. Only the compiler evaluates this switch: it becomes
// the read-only bytes below.
constexpr int row_for(int code) noexcept {
  switch (code) {
    case 0: return 0;                    // ERROR_SUCCESS
    case 1: return ENOSYS;               // ERROR_INVALID_FUNCTION
    case 2: return ENOENT;               // ERROR_FILE_NOT_FOUND
    case 3: return ENOENT;               // ERROR_PATH_NOT_FOUND
    case 4: return EMFILE;               // ERROR_TOO_MANY_OPEN_FILES
    case 5: return EACCES;               // ERROR_ACCESS_DENIED
    case 6: return EINVAL;               // ERROR_INVALID_HANDLE
    case 8: return ENOMEM;               // ERROR_NOT_ENOUGH_MEMORY
    case 12: return EACCES;              // ERROR_INVALID_ACCESS
    case 14: return ENOMEM;              // ERROR_OUTOFMEMORY
    case 15: return ENODEV;              // ERROR_INVALID_DRIVE
    case 16: return EACCES;              // ERROR_CURRENT_DIRECTORY
    case 17: return EXDEV;               // ERROR_NOT_SAME_DEVICE
    case 19: return EACCES;              // ERROR_WRITE_PROTECT
    case 20: return ENODEV;              // ERROR_BAD_UNIT
    case 21: return EAGAIN;              // ERROR_NOT_READY
    case 25: return EIO;                 // ERROR_SEEK
    case 29: return EIO;                 // ERROR_WRITE_FAULT
    case 30: return EIO;                 // ERROR_READ_FAULT
    case 32: return EACCES;              // ERROR_SHARING_VIOLATION
    case 33: return ENOLCK;              // ERROR_LOCK_VIOLATION
    case 39: return ENOSPC;              // ERROR_HANDLE_DISK_FULL
    case 55: return ENODEV;              // ERROR_DEV_NOT_EXIST
    case 80: return EEXIST;              // ERROR_FILE_EXISTS
    case 82: return EACCES;              // ERROR_CANNOT_MAKE
    case 110: return EIO;                // ERROR_OPEN_FAILED
    case 111: return ENAMETOOLONG;       // ERROR_BUFFER_OVERFLOW
    case 112: return ENOSPC;             // ERROR_DISK_FULL
    case 123: return EINVAL;             // ERROR_INVALID_NAME
    case 131: return EINVAL;             // ERROR_NEGATIVE_SEEK
    case 142: return EBUSY;              // ERROR_BUSY_DRIVE
    case 145: return ENOTEMPTY;          // ERROR_DIR_NOT_EMPTY
    case 170: return EBUSY;              // ERROR_BUSY
    case 183: return EEXIST;             // ERROR_ALREADY_EXISTS
    case 212: return ENOLCK;             // ERROR_LOCKED
    case 267: return EINVAL;             // ERROR_DIRECTORY
    case 995: return ECANCELED;          // ERROR_OPERATION_ABORTED
    case 998: return EACCES;             // ERROR_NOACCESS
    case 1011: return EIO;               // ERROR_CANTOPEN
    case 1012: return EIO;               // ERROR_CANTREAD
    case 1013: return EIO;               // ERROR_CANTWRITE
    case 1237: return EAGAIN;            // ERROR_RETRY
    case 2401: return EBUSY;             // ERROR_OPEN_FILES
    case 2404: return EBUSY;             // ERROR_DEVICE_IN_USE
    case 10004: return EINTR;            // WSAEINTR
    case 10009: return EBADF;            // WSAEBADF
    case 10013: return EACCES;           // WSAEACCES
    case 10014: return EFAULT;           // WSAEFAULT
    case 10022: return EINVAL;           // WSAEINVAL
    case 10024: return EMFILE;           // WSAEMFILE
    case 10035: return EWOULDBLOCK;      // WSAEWOULDBLOCK
    case 10036: return EINPROGRESS;      // WSAEINPROGRESS
    case 10037: return EALREADY;         // WSAEALREADY
    case 10038: return ENOTSOCK;         // WSAENOTSOCK
    case 10039: return EDESTADDRREQ;     // WSAEDESTADDRREQ
    case 10040: return EMSGSIZE;         // WSAEMSGSIZE
    case 10041: return EPROTOTYPE;       // WSAEPROTOTYPE
    case 10042: return ENOPROTOOPT;      // WSAENOPROTOOPT
    case 10043: return EPROTONOSUPPORT;  // WSAEPROTONOSUPPORT
    case 10045: return EOPNOTSUPP;       // WSAEOPNOTSUPP
    case 10047: return EAFNOSUPPORT;     // WSAEAFNOSUPPORT
    case 10048: return EADDRINUSE;       // WSAEADDRINUSE
    case 10049: return EADDRNOTAVAIL;    // WSAEADDRNOTAVAIL
    case 10050: return ENETDOWN;         // WSAENETDOWN
    case 10051: return ENETUNREACH;      // WSAENETUNREACH
    case 10052: return ENETRESET;        // WSAENETRESET
    case 10053: return ECONNABORTED;     // WSAECONNABORTED
    case 10054: return ECONNRESET;       // WSAECONNRESET
    case 10055: return ENOBUFS;          // WSAENOBUFS
    case 10056: return EISCONN;          // WSAEISCONN
    case 10057: return ENOTCONN;         // WSAENOTCONN
    case 10060: return ETIMEDOUT;        // WSAETIMEDOUT
    case 10061: return ECONNREFUSED;     // WSAECONNREFUSED
    case 10063: return ENAMETOOLONG;     // WSAENAMETOOLONG
    case 10065: return EHOSTUNREACH;     // WSAEHOSTUNREACH
    default: return -1;
  }
}

// Every row lies among the codes 0 to 2404 or the socket codes 10004 to 10065;
// a lookup is two compares and one byte load instead of a switch whose
// indirect jump the processor cannot predict.
constexpr unsigned char no_row = 0xFF;
constexpr std::uint32_t system_code_count = 2405;
constexpr std::uint32_t first_socket_code = 10004;
constexpr std::uint32_t socket_code_count = 62;

struct row_bytes {
  unsigned char system_codes[system_code_count];
  unsigned char socket_codes[socket_code_count];
};

constexpr unsigned char row_byte(int code) noexcept {
  return row_for(code) < 0 ? no_row : static_cast<unsigned char>(row_for(code));
}

constexpr row_bytes build_row_bytes() noexcept {
  row_bytes bytes{};
  for (std::uint32_t i = 0; i < system_code_count; ++i) {
    bytes.system_codes[i] = row_byte(static_cast<int>(i));
  }
  for (std::uint32_t i = 0; i < socket_code_count; ++i) {
    bytes.socket_codes[i] = row_byte(static_cast<int>(first_socket_code + i));
  }
  return bytes;
}

constexpr bool every_row_has_a_byte() noexcept {
  for (int code = -1; code <= 70000; ++code) {
    const int row = row_for(code);
    if (row < 0) continue;
    const std::uint32_t u = static_cast<std::uint32_t>(code);
    const bool covered = u < system_code_count || (u - first_socket_code) < socket_code_count;
    if (!covered || row >= no_row) return false;
  }
  return true;
}
static_assert(every_row_has_a_byte(), "a row lies outside the byte table or does not fit a byte");

constexpr row_bytes rows = build_row_bytes();

int generic_value_for(int code) noexcept {
  const std::uint32_t u = static_cast<std::uint32_t>(code);
  unsigned char row;
  if (u < system_code_count) {
    row = rows.system_codes[u];
  } else if (u - first_socket_code < socket_code_count) {
    row = rows.socket_codes[u - first_socket_code];
  } else {
    return -1;
  }
  return row == no_row ? -1 : row;
}

// A failure HRESULT of FACILITY_WIN32 (bit 31 set, bits 16 to 28 equal to 7)
// carries a Windows code in its low 16 bits. Bits 29 and 30 are not looked at.
// A carried code of 0 would be ERROR_SUCCESS, and a failure must never mean
// "no error": such an HRESULT stays itself, a value without a row.
int unwrap_win32_hresult(int value) noexcept {
  const std::uint32_t bits = static_cast<std::uint32_t>(value);
  const std::uint32_t code = bits & 0xFFFFu;
  if (value < 0 && ((bits >> 16) & 0x1FFFu) == 7u && code != 0) return static_cast<int>(code);
  return value;
}

// Flattened so that the accessors' guard tests are inlined: after start-up a
// call is a handful of compares, a byte load and one test of a guard.
__attribute__((flatten)) error_condition system_error_category::default_error_condition(
    int value) const noexcept {
  const int code = unwrap_win32_hresult(value);
  const int generic = generic_value_for(code);
  if (generic >= 0) return error_condition(generic, generic_category());
  return error_condition(code, system_category());
}

// The load-time initialiser: both singletons exist, generic first, before the
// load completes, and `throws` holds (0, system category).
error_code start_up() noexcept {
  (void)generic_category();
  (void)system_category();
  return error_code(0, system_category());
}

}  // namespace

const error_category& generic_category() noexcept {
  static const category_holder<generic_error_category> generic_category_const;
  return generic_category_const.category;
}

const error_category& system_category() noexcept {
  static const category_holder<system_error_category> system_category_const;
  return system_category_const.category;
}

error_code throws = start_up();

}  // namespace system
}  // namespace vekra
