// The system category's text, with FormatMessageA and LocalFree scripted.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.hpp"
#include "recording_platform.hpp"
#include "vekra/system/error_code.hpp"

namespace {

using vekra::system::system_category;

// Each value is looked up against a scripted text, and the recorded calls are then compared field
// by field.
TEST(SystemMessage, CallsFormatMessageWithTheDocumentedArguments) {
  for (int value : {5, -2147024891 /* 0x80070005 */, 0x7FFFFFFF}) {
    recording_platform::reset(nullptr, "Some text.\r\n");
    system_category().message(value);
    const auto calls = recording_platform::format_message_calls();
    ASSERT_EQ(calls.size(), 1u);
    // 0x1300 combines FORMAT_MESSAGE_FROM_SYSTEM, FORMAT_MESSAGE_IGNORE_INSERTS and
    // FORMAT_MESSAGE_ALLOCATE_BUFFER; the last makes the system allocate the text, hence the size
    // of 0 and the free checked below.
    EXPECT_EQ(calls[0].flags, 0x1300u);
    EXPECT_EQ(calls[0].source, nullptr);
    // The cast wraps modulo 2^32, so -2147024891 must arrive as 0x80070005.
    EXPECT_EQ(calls[0].message_id, static_cast<std::uint32_t>(value));
    EXPECT_EQ(calls[0].language_id, 0x0400u);
    EXPECT_TRUE(calls[0].buffer_preset_to_null);
    EXPECT_EQ(calls[0].size, 0u);
    EXPECT_EQ(calls[0].arguments, nullptr);
    const auto freed = recording_platform::freed();
    ASSERT_EQ(freed.size(), 1u);
    EXPECT_EQ(freed[0], recording_platform::last_buffer());
    EXPECT_EQ(recording_platform::live_buffers(), 0);
  }
}

// The order matters and the trim runs once: "\n.\n" loses its last break, then the stop, and the
// break this uncovers stays. A trailing space or tab ends the trim at once.
TEST(SystemMessage, TrimsLineBreaksThenOneFullStop) {
  struct row {
    const char* platform_text;
    const char* expected;
  } const rows[] = {
      {"Access is denied.\r\n", "Access is denied"},
      {"Lines\r\n\r\n\n\r", "Lines"},
      {"No stop\r\n", "No stop"},
      {"Two stops..\r\n", "Two stops."},
      {"Stop then space. \r\n", "Stop then space. "},
      {"Stop.\nthen stop.", "Stop.\nthen stop"},
      {"Stop, break, stop.\n.", "Stop, break, stop.\n"},
      {"\r\n\r\n", ""},
      {".", ""},
      {"\n.\n", "\n"},
      {"Inner\r\nbreaks and %1 inserts stay.\r\n", "Inner\r\nbreaks and %1 inserts stay"},
      {"  leading and trailing tab\t\r\n", "  leading and trailing tab\t"},
      {"\xC4\xE9 ANSI bytes.\r\n", "\xC4\xE9 ANSI bytes"},
  };
  for (const row& r : rows) {
    recording_platform::reset(nullptr, r.platform_text);
    EXPECT_EQ(system_category().message(5), r.expected) << r.platform_text;
    // Holds for rows trimmed to nothing too: an empty result must still release the buffer.
    EXPECT_EQ(recording_platform::live_buffers(), 0);
  }
}

// A null script stands for a lookup that fails. LocalFree accepts null, so the single call is
// expected on this path as well.
TEST(SystemMessage, FailureGivesUnknownErrorAndStillFreesNull) {
  recording_platform::reset(nullptr, nullptr);
  EXPECT_EQ(system_category().message(12345), "Unknown error");
  const auto freed = recording_platform::freed();
  ASSERT_EQ(freed.size(), 1u);
  EXPECT_EQ(freed[0], nullptr);
}

// The scripted calls change the thread's last error, as the system's do; the
// text comes back with the caller's value in place, with a text or without.
TEST(SystemMessage, LeavesTheThreadsLastErrorAsItFoundIt) {
  // The cast gives both list elements the type const char*; a bare nullptr would break the list's
  // type deduction.
  for (const char* text : {"Some text.\r\n", static_cast<const char*>(nullptr)}) {
    recording_platform::reset(nullptr, text);
    recording_platform::set_thread_last_error(1234);
    EXPECT_FALSE(system_category().message(5).empty());
    EXPECT_EQ(recording_platform::thread_last_error(), 1234) << (text ? text : "no text");
  }
}

}  // namespace
