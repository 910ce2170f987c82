// vekra/system/errc.hpp
// -----------------------------------------------------------------------------
//
// Names for the generic conditions. `errc` names the errno values of the C
// runtime library the program runs on, with the names the C++ standard library
// uses for the same values (`permission_denied` for EACCES, and so on), so a
// report from any category is tested against a portable meaning in one line:
//
//   if (ec == vekra::system::errc::permission_denied) { ... }
//
// An enumerator converts implicitly to the `error_condition` with its value in
// the generic category; `make_error_code` makes the generic code of the same
// value, for functions that report errno failures themselves.
//
// Every value the system category maps a Windows code onto has a name here.
// The numbers are the runtime's own: on Windows `operation_would_block`
// (EWOULDBLOCK, 140) and `resource_unavailable_try_again` (EAGAIN, 11) are two
// conditions, while on Linux they are one number and so one condition (as are
// `not_supported` and `operation_not_supported` there). Do not switch over
// `errc` with both members of such a pair as labels: that does not compile
// where they coincide.
//
// Thread safety: everything here is a pure function of its argument.
//
// Example:
//
//   vekra::system::error_code ec;
//   if (std::FILE* file = std::fopen("app.conf", "r")) {
//     ...
//   } else {
//     ec.assign(errno, vekra::system::generic_category());
//   }
//   if (ec == vekra::system::errc::no_such_file_or_directory) use_defaults();
//
//   // A Windows code compares equal to the condition it maps onto.
//   const vekra::system::error_code denied(5, vekra::system::system_category());
//   assert(denied == vekra::system::errc::permission_denied);

#ifndef VEKRA_SYSTEM_ERRC_HPP_
#define VEKRA_SYSTEM_ERRC_HPP_

#include <cerrno>
#include <type_traits>

#include "vekra/system/error_code.hpp"

namespace vekra {
namespace system {

// errc
//
// A generic condition by name. The underlying value is the runtime's errno
// number, so `static_cast<int>(e)` is what `errno` holds for that failure.
enum class errc : int {
  address_family_not_supported = EAFNOSUPPORT,
  address_in_use = EADDRINUSE,
  address_not_available = EADDRNOTAVAIL,
  already_connected = EISCONN,
  argument_list_too_long = E2BIG,
  argument_out_of_domain = EDOM,
  bad_address = EFAULT,
  bad_file_descriptor = EBADF,
  bad_message = EBADMSG,
  broken_pipe = EPIPE,
  connection_aborted = ECONNABORTED,
  connection_already_in_progress = EALREADY,
  connection_refused = ECONNREFUSED,
  connection_reset = ECONNRESET,
  cross_device_link = EXDEV,
  destination_address_required = EDESTADDRREQ,
  device_or_resource_busy = EBUSY,
  directory_not_empty = ENOTEMPTY,
  executable_format_error = ENOEXEC,
  file_exists = EEXIST,
  file_too_large = EFBIG,
  filename_too_long = ENAMETOOLONG,
  function_not_supported = ENOSYS,
  host_unreachable = EHOSTUNREACH,
  identifier_removed = EIDRM,
  illegal_byte_sequence = EILSEQ,
  inappropriate_io_control_operation = ENOTTY,
  interrupted = EINTR,
  invalid_argument = EINVAL,
  invalid_seek = ESPIPE,
  io_error = EIO,
  is_a_directory = EISDIR,
  message_size = EMSGSIZE,
  network_down = ENETDOWN,
  network_reset = ENETRESET,
  network_unreachable = ENETUNREACH,
  no_buffer_space = ENOBUFS,
  no_child_process = ECHILD,
  no_link = ENOLINK,
  no_lock_available = ENOLCK,
  no_message_available = ENODATA,
  no_message = ENOMSG,
  no_protocol_option = ENOPROTOOPT,
  no_space_on_device = ENOSPC,
  no_stream_resources = ENOSR,
  no_such_device_or_address = ENXIO,
  no_such_device = ENODEV,
  no_such_file_or_directory = ENOENT,
  no_such_process = ESRCH,
  not_a_directory = ENOTDIR,
  not_a_socket = ENOTSOCK,
  not_a_stream = ENOSTR,
  not_connected = ENOTCONN,
  not_enough_memory = ENOMEM,
  not_supported = ENOTSUP,
  operation_canceled = ECANCELED,
  operation_in_progress = EINPROGRESS,
  operation_not_permitted = EPERM,
  operation_not_supported = EOPNOTSUPP,
  operation_would_block = EWOULDBLOCK,
  owner_dead = EOWNERDEAD,
  permission_denied = EACCES,
  protocol_error = EPROTO,
  protocol_not_supported = EPROTONOSUPPORT,
  read_only_file_system = EROFS,
  resource_deadlock_would_occur = EDEADLK,
  resource_unavailable_try_again = EAGAIN,
  result_out_of_range = ERANGE,
  state_not_recoverable = ENOTRECOVERABLE,
  stream_timeout = ETIME,
  text_file_busy = ETXTBSY,
  timed_out = ETIMEDOUT,
  too_many_files_open_in_system = ENFILE,
  too_many_files_open = EMFILE,
  too_many_links = EMLINK,
  too_many_symbolic_link_levels = ELOOP,
  value_too_large = EOVERFLOW,
  wrong_protocol_type = EPROTOTYPE,
};

// The condition `e` in the generic category.
inline error_condition make_error_condition(errc e) noexcept {
  return error_condition(static_cast<int>(e), generic_category());
}

// The code `e` in the generic category.
inline error_code make_error_code(errc e) noexcept {
  return error_code(static_cast<int>(e), generic_category());
}

// errc names conditions: its enumerators convert to error_condition, not to
// error_code, so `ec == errc::x` asks both categories rather than comparing
// identities.
template <>
struct is_error_condition_enum<errc> : std::true_type {};

}  // namespace system
}  // namespace vekra

#endif  // VEKRA_SYSTEM_ERRC_HPP_
