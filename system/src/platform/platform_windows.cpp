// The real services: msvcrt's strerror and KERNEL32's FormatMessageA and
// LocalFree.
#include <windows.h>

#include <cstring>

#include "platform/platform.hpp"

namespace vekra {
namespace system {
namespace platform {

static_assert(format_message_allocate_buffer == FORMAT_MESSAGE_ALLOCATE_BUFFER &&
                  format_message_ignore_inserts == FORMAT_MESSAGE_IGNORE_INSERTS &&
                  format_message_from_system == FORMAT_MESSAGE_FROM_SYSTEM &&
                  lang_user_default == MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
              "FormatMessageA constants");

const char* errno_text(int value) noexcept { return std::strerror(value); }

std::uint32_t format_message(std::uint32_t flags, const void* source, std::uint32_t message_id,
                             std::uint32_t language_id, char* buffer, std::uint32_t size,
                             void* arguments) noexcept {
  return FormatMessageA(flags, source, message_id, language_id, buffer, size,
                        static_cast<va_list*>(arguments));
}

// A failed FormatMessageA leaves the buffer null, and LocalFree(nullptr),
// which does nothing, still costs a call into kernel32 on the no-text path.
void local_free(void* memory) noexcept {
  if (memory != nullptr) LocalFree(memory);
}

}  // namespace platform
}  // namespace system
}  // namespace vekra

// The library's own entry routine has nothing to do: the runtime runs the
// load-time initialiser and the teardown list around it.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
