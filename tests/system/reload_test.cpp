// Loading and unloading the library again and again, without linking it:
// every load fills `throws` again, every unload really unmaps it, and nothing
// is left behind (the sanitizer build runs this under LeakSanitizer).
#include <gtest/gtest.h>

#include "vekra/system/error_code.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using vekra::system::error_category;
using vekra::system::error_code;

#if defined(_WIN32)
using library_handle = HMODULE;
library_handle load() { return LoadLibraryA(VEKRA_SYSTEM_LIBRARY); }
void* symbol(library_handle library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(library, name));
}
bool unload(library_handle library) { return FreeLibrary(library) != 0; }
bool still_loaded() { return GetModuleHandleA(VEKRA_SYSTEM_LIBRARY) != nullptr; }
#else
using library_handle = void*;
// RTLD_NOW makes unresolved symbols fail here, not in a later call. RTLD_LOCAL keeps the library's
// symbols out of the global scope, so they are looked up through the handle.
library_handle load() { return dlopen(VEKRA_SYSTEM_LIBRARY, RTLD_NOW | RTLD_LOCAL); }
void* symbol(library_handle library, const char* name) { return dlsym(library, name); }
bool unload(library_handle library) { return dlclose(library) == 0; }
bool still_loaded() { return dlopen(VEKRA_SYSTEM_LIBRARY, RTLD_NOW | RTLD_NOLOAD) != nullptr; }
#endif

TEST(Reload, EveryLoadFillsThrowsAndUnloadsCleanly) {
  using accessor = const error_category& (*)();
  for (int cycle = 0; cycle < 200; ++cycle) {
    library_handle library = load();
    ASSERT_NE(library, nullptr);
    // Nothing is linked, so symbols are found by their Itanium ABI mangled names; renaming or
    // moving one means changing its string here. This one is an object, the next two are
    // functions.
    auto* throws = static_cast<error_code*>(symbol(library, "_ZN5vekra6system6throwsE"));
    auto system_category =
        reinterpret_cast<accessor>(symbol(library, "_ZN5vekra6system15system_categoryEv"));
    auto generic_category =
        reinterpret_cast<accessor>(symbol(library, "_ZN5vekra6system16generic_categoryEv"));
    // Stops the test before a missing symbol is dereferenced.
    ASSERT_TRUE(throws && system_category && generic_category);
    EXPECT_EQ(throws->value(), 0);
    EXPECT_EQ(&throws->category(), &system_category());
    EXPECT_STREQ(system_category().name(), "system");
    EXPECT_STREQ(generic_category().name(), "generic");
    EXPECT_FALSE(system_category().message(5).empty());
    // A number that is no errno value must still yield some text.
    EXPECT_FALSE(generic_category().message(99999).empty());
    EXPECT_EQ(system_category().default_error_condition(5).category(), generic_category());
    // From here on the three pointers dangle, so every use comes before the unload and each cycle
    // looks them up afresh.
    ASSERT_TRUE(unload(library));
    // Were the library still mapped, the next load would only add a reference and would not fill
    // `throws` again.
    ASSERT_FALSE(still_loaded()) << "cycle " << cycle;
  }
}

}  // namespace
