// The real vekra_system.dll at its edges: a std::bad_alloc raised while it
// builds a message reaches the caller's catch, and LocalFree runs exactly once
// per message on every path.
//
// Both are observed by rewriting import address table entries: the C++
// runtime DLL's import of malloc (which its operator new calls), and
// vekra_system.dll's import of LocalFree.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "vekra/system/error_code.hpp"

namespace {

using vekra::system::generic_category;
using vekra::system::system_category;

// Points `module`'s import of `dll`!`function` at `replacement`; returns the
// previous target, or null when the module has no such import.
void* patch_import(HMODULE module, const char* dll, const char* function, void* replacement) {
  auto* base = reinterpret_cast<unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  // IMAGE_NT_HEADERS and IMAGE_THUNK_DATA take this program's width (PE32 or
  // PE32+), so the modules it patches must be of that same width.
  EXPECT_EQ(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR_MAGIC) << dll << "!" << function;
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  auto* descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
  for (; descriptor->Name != 0; ++descriptor) {
    if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* by_name =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) != 0) continue;
      DWORD protection;
      VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &protection);
      void* previous = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof(void*), protection, &protection);
      return previous;
    }
  }
  return nullptr;
}

using malloc_function = void* (*)(std::size_t);
using local_free_function = HLOCAL(WINAPI*)(HLOCAL);

malloc_function real_malloc;
local_free_function real_local_free;
volatile bool fail_allocations = false;
std::vector<void*>* local_frees = nullptr;

void* failing_malloc(std::size_t size) { return fail_allocations ? nullptr : real_malloc(size); }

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
  }

  void SetUp() override {
    ASSERT_NE(real_malloc, nullptr) << "libstdc++-6.dll imports no malloc";
    ASSERT_NE(real_local_free, nullptr) << "vekra_system.dll imports no LocalFree";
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

  std::vector<void*> frees_;
};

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

  // No text: the null set before the call is what gets released.
  EXPECT_EQ(system_category().message(0x7FFFFFF0), "Unknown error");
  ASSERT_EQ(frees_.size(), 2u);
  EXPECT_EQ(frees_[1], nullptr);
}

}  // namespace
