// last_error() and errno_code(): the thread's latest failure as a code, read
// once and left in place for whoever looks next.
#include "vekra/system/last_error.hpp"

// After our header, so that its own declaration of GetLastError comes first
// (windows_test.cpp includes them the other way round).
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "vekra/system/errc.hpp"

namespace {

using vekra::system::errc;
using vekra::system::errno_code;
using vekra::system::error_code;
using vekra::system::generic_category;
using vekra::system::last_error;
using vekra::system::system_category;

// `read` turns errno into a generic code and leaves errno as it was.
template <typename Read>
void expect_errno_read(Read read) {
  for (const int value : {EDOM, ERANGE, 0, -1, INT_MAX}) {
    errno = value;
    const error_code ec = read();
    EXPECT_EQ(errno, value);
    EXPECT_EQ(ec, error_code(value, generic_category())) << value;
  }
}

TEST(LastError, ErrnoCodeIsErrnoInTheGenericCategoryAndLeavesItSet) {
  expect_errno_read(errno_code);
  // A real failure of the C runtime.
  errno = 0;
  ASSERT_EQ(std::fopen("vekra-no-such-dir/no-such-file.txt", "r"), nullptr);
  EXPECT_TRUE(errno_code() == errc::no_such_file_or_directory) << errno;
}

#ifdef _WIN32
TEST(LastError, IsTheThreadsLastErrorInTheSystemCategoryAndLeavesItSet) {
  for (const DWORD value : {5ul, 0ul, 0x80070005ul, 0xFFFFFFFFul}) {
    SetLastError(value);
    errno = EDOM;  // not consulted on Windows
    const error_code ec = last_error();
    EXPECT_EQ(GetLastError(), value);
    EXPECT_EQ(ec, error_code(static_cast<int>(value), system_category())) << value;
  }
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_TRUE(last_error() == errc::permission_denied);
}
#else
TEST(LastError, IsErrnoInTheGenericCategoryAndLeavesItSet) { expect_errno_read(last_error); }
#endif

}  // namespace
