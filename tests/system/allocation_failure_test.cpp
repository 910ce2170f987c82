// Allocation failures inside message(): the global allocation functions of
// this program are replaced by counting ones that can be told to fail at the
// n-th allocation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "recording_platform.hpp"
#include "vekra/system/error_code.hpp"
#include "vekra/system/unicode.hpp"

namespace {

std::atomic<long> allocations_until_failure{-1};  // -1: never fail
std::atomic<long> live_allocations{0};

void* counted_allocation(std::size_t size) {
  long budget = allocations_until_failure.load();
  while (budget >= 0 && !allocations_until_failure.compare_exchange_weak(budget, budget - 1)) {
  }
  if (budget == 0) throw std::bad_alloc();
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  ++live_allocations;
  return memory;
}

void counted_release(void* memory) noexcept {
  if (memory == nullptr) return;
  --live_allocations;
  std::free(memory);
}

}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* memory) noexcept { counted_release(memory); }
void operator delete[](void* memory) noexcept { counted_release(memory); }
void operator delete(void* memory, std::size_t) noexcept { counted_release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { counted_release(memory); }

namespace {

using vekra::system::generic_category;
using vekra::system::system_category;

// Runs `call` with the n-th allocation failing, for n = 0, 1, ... until the
// call succeeds; returns how many allocations it made.
template <typename Call>
long fail_each_allocation(Call call) {
  for (long n = 0;; ++n) {
    const long live_before = live_allocations.load();
    allocations_until_failure = n;
    bool threw = false;
    recording_platform::set_thread_last_error(1234);
    try {
      std::string result = call();
      allocations_until_failure = -1;
      EXPECT_FALSE(result.empty());
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    // Put back on the way out, the exception's way too.
    EXPECT_EQ(recording_platform::thread_last_error(), 1234) << "allocation " << n << " failing";
    allocations_until_failure = -1;
    EXPECT_EQ(live_allocations.load(), live_before) << "leak with allocation " << n << " failing";
    if (!threw) return n;
  }
}

TEST(AllocationFailure, SystemMessageReleasesTheBufferAndPropagates) {
  // Long enough that the result cannot live inside the string object.
  const char* long_text = "The system cannot find the file specified anywhere at all.\r\n";
  // message(), and message_utf8, which is message() here.
  const auto texts = {+[] { return system_category().message(2); },
                      +[] { return vekra::system::message_utf8(2, system_category(), 0x0409); }};
  for (const auto text : texts) {
    const long allocations = fail_each_allocation([&] {
      recording_platform::reset(nullptr, long_text);
      try {
        return text();
      } catch (const std::bad_alloc&) {
        const auto freed = recording_platform::freed();
        EXPECT_EQ(freed.size(), 1u);
        EXPECT_EQ(recording_platform::live_buffers(), 0);
        throw;
      }
    });
    EXPECT_GE(allocations, 1);
    EXPECT_LE(allocations, 1) << "only the result string";
  }
}

TEST(AllocationFailure, GenericMessagePropagatesAndKeepsTheFallback) {
  const long allocations = fail_each_allocation([] {
    recording_platform::reset("A text that is much too long to fit inside the string", nullptr);
    return generic_category().message(1);
  });
  EXPECT_EQ(allocations, 1);
  recording_platform::reset(nullptr, nullptr);
  EXPECT_EQ(generic_category().message(1), "Unknown error");
}

}  // namespace
