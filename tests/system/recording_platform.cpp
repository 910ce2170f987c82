/*
 * Implements the vekra::system::platform functions with scripted answers and a log of their
 * arguments. A test calls reset to set the answers, runs library code that lands in these
 * functions, then reads the log back through the accessors. One mutex guards the shared state,
 * except the errno text, which is atomic and read without the lock.
 */
#include "recording_platform.hpp"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/platform.hpp"

namespace recording_platform {
namespace {

std::mutex state_mutex;
std::atomic<const char*> scripted_errno_text{nullptr};
const char* scripted_message = nullptr;
std::vector<format_message_call> calls;
std::vector<void*> released;
void* handed_out = nullptr;
// Not cleared by reset, so a buffer still held from an earlier scenario stays counted.
int live = 0;

// Room enough that recording never allocates: some tests make every
// allocation fail.
const bool storage_reserved = (calls.reserve(64), released.reserve(64), true);

}  // namespace

void reset(const char* errno_text, const char* message) {
  std::lock_guard<std::mutex> lock(state_mutex);
  scripted_errno_text = errno_text;
  scripted_message = message;
  // clear() keeps the capacity, so the reserved room lasts across scenarios.
  calls.clear();
  released.clear();
  handed_out = nullptr;
}

std::vector<format_message_call> format_message_calls() {
  std::lock_guard<std::mutex> lock(state_mutex);
  // Copied under the lock; unlike recording, the copy may allocate.
  return calls;
}

std::vector<void*> freed() {
  std::lock_guard<std::mutex> lock(state_mutex);
  return released;
}

void* last_buffer() {
  std::lock_guard<std::mutex> lock(state_mutex);
  // May already have been released: local_free does not clear it.
  return handed_out;
}

int live_buffers() {
  std::lock_guard<std::mutex> lock(state_mutex);
  return live;
}

int thread_last_error() {
#if defined(_WIN32)
  return static_cast<int>(GetLastError());
#else
  return errno;
#endif
}

void set_thread_last_error(int value) {
#if defined(_WIN32)
  SetLastError(static_cast<DWORD>(value));
#else
  errno = value;
#endif
}

}  // namespace recording_platform

namespace vekra {
namespace system {
namespace platform {

using namespace recording_platform;

const char* errno_text(int) noexcept {
  set_thread_last_error(clobbered);
  return scripted_errno_text.load();
}

std::uint32_t format_message(std::uint32_t flags, const void* source, std::uint32_t message_id,
                             std::uint32_t language_id, char* buffer, std::uint32_t size,
                             void* arguments) noexcept {
  std::lock_guard<std::mutex> lock(state_mutex);
  set_thread_last_error(clobbered);
  char* preset;
  // `buffer` is really the address of a char*, where the new buffer's address goes.
  std::memcpy(&preset, buffer, sizeof preset);
  // Past the 64 reserved entries this could allocate, and a throw would terminate in a noexcept
  // function.
  calls.push_back({flags, source, message_id, language_id, preset == nullptr, size, arguments});
  // A scripted failure is still recorded, but leaves the caller's pointer and handed_out
  // untouched.
  if (scripted_message == nullptr) return 0;
  const std::size_t length = std::strlen(scripted_message);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  std::memcpy(copy, scripted_message, length + 1);
  std::memcpy(buffer, &copy, sizeof copy);
  handed_out = copy;
  ++live;
  // Excludes the terminator: "abc" copies 4 bytes and returns 3.
  return static_cast<std::uint32_t>(length);
}

void local_free(void* memory) noexcept {
  std::lock_guard<std::mutex> lock(state_mutex);
  set_thread_last_error(clobbered);
  released.push_back(memory);
  // A null release is logged but matches no buffer, so it must not lower the count.
  if (memory != nullptr) --live;
  std::free(memory);
}

}  // namespace platform
}  // namespace system
}  // namespace vekra
