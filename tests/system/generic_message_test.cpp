// The generic category's text, with the runtime's strerror scripted.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "recording_platform.hpp"
#include "vekra/system/error_code.hpp"

namespace {

using vekra::system::generic_category;

TEST(GenericMessage, CopiesTheRuntimesTextOrFallsBack) {
  struct row {
    const char* runtime_text;
    const char* expected;
  } const rows[] = {
      {"Permission denied", "Permission denied"},
      {" padded text.\r\n", " padded text.\r\n"},  // nothing trimmed
      {"", ""},                                    // empty stays empty
      {nullptr, "Unknown error"},
  };
  for (const row& r : rows) {
    recording_platform::reset(r.runtime_text, nullptr);
    recording_platform::set_thread_last_error(1234);
    EXPECT_EQ(generic_category().message(13), r.expected);
    // The scripted strerror changed it; message() puts the caller's back.
    EXPECT_EQ(recording_platform::thread_last_error(), 1234) << r.expected;
  }
}

TEST(GenericMessage, ConcurrentFirstCallsAgree) {
  // The first calls in this process race to create the fallback text.
  recording_platform::reset(nullptr, nullptr);
  constexpr int thread_count = 12;
  std::vector<std::string> texts(thread_count);
  std::vector<std::thread> threads;
  for (int i = 0; i < thread_count; ++i) {
    threads.emplace_back(
        [&texts, i] { texts[static_cast<std::size_t>(i)] = generic_category().message(i); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& text : texts) EXPECT_EQ(text, "Unknown error");
}

}  // namespace
