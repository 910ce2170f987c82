// The operating-system and runtime services that vekra_system uses, behind one
// seam. The shipped library links the real ones (platform_windows.cpp) or, on
// ELF hosts, a stand-in with the same contract (platform_posix.cpp); tests link
// recording stand-ins of their own.
#ifndef VEKRA_SYSTEM_SRC_PLATFORM_PLATFORM_HPP_
#define VEKRA_SYSTEM_SRC_PLATFORM_PLATFORM_HPP_

#include <cstdint>

namespace vekra {
namespace system {
namespace platform {

// FormatMessageA's flags and language identifier, as the system category
// passes them.
constexpr std::uint32_t format_message_allocate_buffer = 0x00000100;
constexpr std::uint32_t format_message_ignore_inserts = 0x00000200;
constexpr std::uint32_t format_message_from_system = 0x00001000;
constexpr std::uint32_t lang_user_default = 0x0400;  // MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)

// The C runtime's strerror: the text for an errno value, or null.
const char* errno_text(int value) noexcept;

// FormatMessageA, argument for argument: returns the number of characters
// stored, or 0 on failure. With format_message_allocate_buffer, `buffer` is the
// address of a char* that receives a buffer to release with local_free.
std::uint32_t format_message(std::uint32_t flags, const void* source, std::uint32_t message_id,
                             std::uint32_t language_id, char* buffer, std::uint32_t size,
                             void* arguments) noexcept;

// LocalFree: releases a buffer from format_message; accepts null.
void local_free(void* memory) noexcept;

}  // namespace platform
}  // namespace system
}  // namespace vekra

#endif  // VEKRA_SYSTEM_SRC_PLATFORM_PLATFORM_HPP_
