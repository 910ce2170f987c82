// ELF hosts have no Windows message table. This stand-in keeps the same
// contract as FormatMessageA with the system category's arguments: a short
// text in the platform's own form (ending in ".\r\n") for every code the
// condition mapping knows, in a buffer the caller releases with local_free;
// any other code fails.
#include <cstdlib>
#include <cstring>

#include "platform/platform.hpp"

namespace vekra {
namespace system {
namespace platform {
namespace {

// Serves message texts from a fixed table in read-only storage. A request goes through
// format_message, which checks its arguments, has find_message scan the table, and gives the
// caller a heap copy through a pointer passed in disguise as a char*. That copy belongs to the
// caller until local_free releases it, so malloc here and free there must stay a pair. The
// functions share no mutable state of their own.
struct message_entry {
  std::uint32_t code;
  const char* text;
};

// Sorted by code.
constexpr message_entry message_table[] = {
    {0, "The operation completed successfully.\r\n"},
    {1, "Incorrect function.\r\n"},
    {2, "The file was not found.\r\n"},
    {3, "The path was not found.\r\n"},
    {4, "Too many files are open.\r\n"},
    {5, "Access is denied.\r\n"},
    {6, "The handle is invalid.\r\n"},
    {8, "Not enough memory.\r\n"},
    {12, "The access code is invalid.\r\n"},
    {14, "Out of memory.\r\n"},
    {15, "The drive was not found.\r\n"},
    {16, "The current directory cannot be removed.\r\n"},
    {17, "The file cannot be moved to a different disk drive.\r\n"},
    {19, "The media is write protected.\r\n"},
    {20, "The device was not found.\r\n"},
    {21, "The device is not ready.\r\n"},
    {25, "The drive cannot seek to the requested area.\r\n"},
    {29, "The device cannot be written.\r\n"},
    {30, "The device cannot be read.\r\n"},
    {32, "The file is being used by another process.\r\n"},
    {33, "Part of the file is locked by another process.\r\n"},
    {39, "The disk is full.\r\n"},
    {55, "The device is no longer available.\r\n"},
    {80, "The file exists.\r\n"},
    {82, "The directory or file cannot be created.\r\n"},
    {110, "The device or file cannot be opened.\r\n"},
    {111, "The file name is too long.\r\n"},
    {112, "There is not enough space on the disk.\r\n"},
    {123, "The name is not valid.\r\n"},
    {131, "The file pointer would move before the start of the file.\r\n"},
    {142, "The drive is busy.\r\n"},
    {145, "The directory is not empty.\r\n"},
    {170, "The resource is in use.\r\n"},
    {183, "The file already exists.\r\n"},
    {212, "The segment is locked.\r\n"},
    {267, "The directory name is invalid.\r\n"},
    {995, "The operation was aborted.\r\n"},
    {998, "Invalid access to memory location.\r\n"},
    {1011, "The key cannot be opened.\r\n"},
    {1012, "The key cannot be read.\r\n"},
    {1013, "The key cannot be written.\r\n"},
    {1237, "The operation should be retried.\r\n"},
    {2401, "The connection has open files.\r\n"},
    {2404, "The device is in use.\r\n"},
    {10004, "The call was interrupted.\r\n"},
    {10009, "The socket handle is invalid.\r\n"},
    {10013, "Socket access is denied.\r\n"},
    {10014, "The address is not valid.\r\n"},
    {10022, "An argument is not valid.\r\n"},
    {10024, "Too many sockets are open.\r\n"},
    {10035, "The operation would block.\r\n"},
    {10036, "An operation is in progress.\r\n"},
    {10037, "The operation is already in progress.\r\n"},
    {10038, "The handle is not a socket.\r\n"},
    {10039, "A destination address is required.\r\n"},
    {10040, "The message is too long.\r\n"},
    {10041, "The protocol is the wrong type for the socket.\r\n"},
    {10042, "The protocol option is not available.\r\n"},
    {10043, "The protocol is not supported.\r\n"},
    {10045, "The operation is not supported.\r\n"},
    {10047, "The address family is not supported.\r\n"},
    {10048, "The address is in use.\r\n"},
    {10049, "The address is not available.\r\n"},
    {10050, "The network is down.\r\n"},
    {10051, "The network is unreachable.\r\n"},
    {10052, "The connection was reset by the network.\r\n"},
    {10053, "The connection was aborted.\r\n"},
    {10054, "The connection was reset by the peer.\r\n"},
    {10055, "No buffer space is available.\r\n"},
    {10056, "The socket is already connected.\r\n"},
    {10057, "The socket is not connected.\r\n"},
    {10060, "The connection timed out.\r\n"},
    {10061, "The connection was refused.\r\n"},
    {10063, "The name is too long.\r\n"},
    {10065, "The host is unreachable.\r\n"},
};

// Scans linearly, so a lookup does not depend on the order of the rows; if a code appeared twice,
// the first row would win. The result points at a string literal and must never reach local_free.
// Null means the code has no row, as with 7 or a negative value converted to unsigned.
const char* find_message(std::uint32_t code) noexcept {
  for (const message_entry& entry : message_table) {
    if (entry.code == code) return entry.text;
  }
  return nullptr;
}

}  // namespace

// The text stays owned by the C runtime and a later strerror call may overwrite it, so callers
// copy it at once, as generic_error_category::message does.
const char* errno_text(int value) noexcept { return std::strerror(value); }

std::uint32_t format_message(std::uint32_t flags, const void*, std::uint32_t message_id,
                             std::uint32_t, char* buffer, std::uint32_t, void*) noexcept {
  // Both flags must be present: the text can only come from the table, and only an allocated
  // buffer can be returned. The ignore-inserts flag is accepted but not demanded.
  const std::uint32_t required = format_message_allocate_buffer | format_message_from_system;
  const char* text = find_message(message_id);
  // Every argument check comes before the allocation, so a refused request has nothing to release
  // and leaves the caller's pointer as it was.
  if ((flags & required) != required || buffer == nullptr || text == nullptr) return 0;
  const std::size_t length = std::strlen(text);
  // The extra byte holds the terminator, which system_error_category::message needs for its
  // strlen. Code 5 gives "Access is denied.\r\n": length 19, 20 bytes allocated, 19 returned.
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) return 0;
  std::memcpy(copy, text, length + 1);
  // In this mode buffer is really the address of the caller's char*, so the bytes of the pointer
  // are stored there, not the text.
  std::memcpy(buffer, &copy, sizeof copy);
  // The count leaves out the terminator and is nonzero for every row, so it cannot be mistaken for
  // the failure value 0.
  return static_cast<std::uint32_t>(length);
}

// Null is harmless to free, which matters because the caller's guard also runs after a failed
// format_message, when its pointer is still null.
void local_free(void* memory) noexcept { std::free(memory); }

}  // namespace platform
}  // namespace system
}  // namespace vekra
