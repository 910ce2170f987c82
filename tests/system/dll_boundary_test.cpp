// The real vekra_system.dll at its edges: a std::bad_alloc raised while it
// builds a message reaches the caller's catch, and LocalFree runs exactly once
// per buffer on every path, and never after a call that made none. The same
// for the Unicode texts, which the header builds in this program.
//
// Both are observed by rewriting import address table entries: the C++
// runtime DLL's import of malloc (which its operator new calls), and the
// imports of LocalFree by vekra_system.dll and by this program.
#include <gtest/gtest.h>
// Before our header, so that <windows.h> declares the kernel32 functions
// first (unicode_windows_test.cpp includes them the other way round).
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "import_patch.hpp"
#include "vekra/system/error_code.hpp"
#include "vekra/system/unicode.hpp"

namespace {

using vekra::system::default_language;
using vekra::system::english_language;
using vekra::system::generic_category;
using vekra::system::language_id;
using vekra::system::message_utf8;
using vekra::system::message_wide;
using vekra::system::system_category;

using malloc_function = void* (*)(std::size_t);
using local_free_function = HLOCAL(WINAPI*)(HLOCAL);

malloc_function real_malloc;
local_free_function real_local_free;
local_free_function real_program_local_free;
volatile bool fail_allocations = false;
long allocations = 0;
std::vector<void*>* local_frees = nullptr;

void* failing_malloc(std::size_t size) {
  ++allocations;
  return fail_allocations ? nullptr : real_malloc(size);
}

HLOCAL WINAPI recording_local_free(HLOCAL memory) {
  local_frees->push_back(memory);
  return real_local_free(memory);
}

class DllBoundary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    real_malloc = reinterpret_cast<malloc_function>(
        patch_import(GetModuleHandleA("libstdc++-6.dll"), "msvcrt.dll", "malloc",
                     reinterpret_cast<void*>(&failing_malloc)));
    real_local_free = reinterpret_cast<local_free_function>(
        patch_import(GetModuleHandleA("vekra_system.dll"), "KERNEL32.dll", "LocalFree",
                     reinterpret_cast<void*>(&recording_local_free)));
    real_program_local_free = reinterpret_cast<local_free_function>(
        patch_import(GetModuleHandleA(nullptr), "KERNEL32.dll", "LocalFree",
                     reinterpret_cast<void*>(&recording_local_free)));
  }

  void SetUp() override {
    ASSERT_NE(real_malloc, nullptr) << "libstdc++-6.dll imports no malloc";
    ASSERT_NE(real_local_free, nullptr) << "vekra_system.dll imports no LocalFree";
    ASSERT_NE(real_program_local_free, nullptr) << "this program imports no LocalFree";
    frees_.reserve(16);
    local_frees = &frees_;
  }

  void TearDown() override { local_frees = nullptr; }

  // Runs `call` with every allocation of the C++ runtime failing; true when
  // it threw std::bad_alloc into this frame.
  template <typename Call>
  bool throws_bad_alloc(Call call) {
    fail_allocations = true;
    bool caught = false;
    try {
      call();
    } catch (const std::bad_alloc&) {
      caught = true;
    }
    fail_allocations = false;
    return caught;
  }

  // Which of the pointers handed to LocalFree were buffers (not null).
  std::vector<bool> released_buffers() const {
    std::vector<bool> buffers;
    for (void* p : frees_) buffers.push_back(p != nullptr);
    return buffers;
  }

  std::vector<void*> frees_;
};

// How many allocations `make()` makes.
template <typename Make>
long allocations_of(Make make) {
  const long before = allocations;
  make();
  return allocations - before;
}

TEST_F(DllBoundary, BadAllocFromGenericMessageReachesTheCaller) {
  // "Permission denied" does not fit the string's inline buffer.
  const std::string expected = generic_category().message(EACCES);
  ASSERT_GT(expected.size(), 15u);
  EXPECT_TRUE(throws_bad_alloc([] { generic_category().message(EACCES); }));
  EXPECT_EQ(generic_category().message(EACCES), expected);
}

TEST_F(DllBoundary, BadAllocFromSystemMessageReleasesTheBuffer) {
  const std::string expected = system_category().message(ERROR_NOACCESS);
  ASSERT_GT(expected.size(), 15u);
  ASSERT_EQ(frees_.size(), 1u);
  frees_.clear();

  EXPECT_TRUE(throws_bad_alloc([] { system_category().message(ERROR_NOACCESS); }));
  ASSERT_EQ(frees_.size(), 1u);
  EXPECT_NE(frees_[0], nullptr);
  EXPECT_EQ(system_category().message(ERROR_NOACCESS), expected);
}

TEST_F(DllBoundary, LocalFreeRunsOncePerMessage) {
  system_category().message(ERROR_ACCESS_DENIED);
  ASSERT_EQ(frees_.size(), 1u);
  EXPECT_NE(frees_[0], nullptr);

  // No text: no buffer, and no call to release one.
  EXPECT_EQ(system_category().message(0x7FFFFFF0), "Unknown error");
  EXPECT_EQ(frees_.size(), 1u);
}

// As many allocations as one string of the result's length, and every
// buffer released, also when that allocation fails: for the language asked
// for, for one without texts (a first call that finds none, then one in the
// default order), and for a code without text.
TEST_F(DllBoundary, UnicodeTextsMakeOneStringAndReleaseEveryBuffer) {
  const struct {
    int value;
    language_id language;
    std::vector<bool> buffers;
  } rows[] = {
      {ERROR_NOACCESS, default_language, {true}},
      {ERROR_NOACCESS, 0x0411 /* Japanese */, {true}},
      {ERROR_NOACCESS, 0x7F7F /* no such language */, {true}},
      {0x7FFFFFF0, default_language, {}},
      {0x7FFFFFF0, english_language, {}},
  };
  for (const auto& row : rows) {
    const auto check = [&](auto text_of) {
      frees_.clear();
      const auto text = text_of();
      const long made = allocations_of([&] { text_of(); });
      EXPECT_EQ(made, allocations_of([&] { decltype(text) same(text.size(), text[0]); }))
          << row.value << " in " << row.language;
      frees_.clear();
      text_of();
      EXPECT_EQ(released_buffers(), row.buffers) << row.value << " in " << row.language;
      if (made == 0) return;
      frees_.clear();
      EXPECT_TRUE(throws_bad_alloc(text_of)) << row.value << " in " << row.language;
      EXPECT_EQ(released_buffers(), row.buffers) << row.value << " in " << row.language;
    };
    check([&] { return message_utf8(row.value, system_category(), row.language); });
    check([&] { return message_wide(row.value, system_category(), row.language); });
  }
}

// The generic category's ASCII text is message()'s string itself.
TEST_F(DllBoundary, UnicodeGenericTextIsMessagesOneString) {
  ASSERT_GT(generic_category().message(EACCES).size(), 15u);
  EXPECT_EQ(allocations_of([] { message_utf8(EACCES, generic_category()); }), 1);
  EXPECT_TRUE(throws_bad_alloc([] { message_utf8(EACCES, generic_category()); }));
}

}  // namespace
