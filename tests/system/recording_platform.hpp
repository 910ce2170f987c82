// A stand-in for the platform layer that plays back scripted answers and
// records how the category code calls it.
#pragma once

#include <cstdint>
#include <vector>

namespace recording_platform {

struct format_message_call {
  std::uint32_t flags;
  const void* source;
  std::uint32_t message_id;
  std::uint32_t language_id;
  bool buffer_preset_to_null;
  std::uint32_t size;
  void* arguments;
};

// Starts a scenario: errno_text answers `errno_text`, and format_message
// answers `message` in a freshly allocated buffer (null: the call fails).
void reset(const char* errno_text, const char* message);

std::vector<format_message_call> format_message_calls();
// What local_free was given, in order.
std::vector<void*> freed();
// The buffer the last successful format_message handed out.
void* last_buffer();
// Buffers handed out and not released.
int live_buffers();

// The thread's last-error value as the library keeps it: GetLastError on
// Windows, errno elsewhere. Every scripted call sets it to `clobbered`, as a
// failing system call or allocation would.
constexpr int clobbered = 317;
int thread_last_error();
void set_thread_last_error(int value);

}  // namespace recording_platform
