// Against the real operating system: its message texts, and failures produced
// by real Windows calls.
// winsock2.h must come before windows.h.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cerrno>
#include <string>

#include "format_message.hpp"
#include "vekra/system/error_code.hpp"
#include "vekra/system/last_error.hpp"

namespace {

using vekra::system::error_code;
using vekra::system::error_condition;
using vekra::system::generic_category;
using vekra::system::last_error;
using vekra::system::system_category;

TEST(WindowsMessages, OperatingSystemTextsComeBackTrimmed) {
  // ERROR_BAD_EXE_FORMAT's text has an insert, which must come back as it
  // stands ("%1"): asked for without ignoring inserts, the system fails. E_FAIL
  // is an HRESULT with a text of its own, which only a full 32-bit message id
  // finds.
  const DWORD codes[] = {2, 5, 32, 10061, 193, 0x80004005};
  for (DWORD code : codes) {
    const std::string raw = format_message_a(code);
    ASSERT_GE(raw.size(), 3u) << code;
    ASSERT_EQ(raw.substr(raw.size() - 3), ".\r\n") << code;
    EXPECT_EQ(system_category().message(static_cast<int>(code)), raw.substr(0, raw.size() - 3))
        << code;
  }
  EXPECT_NE(system_category().message(193).find("%1"), std::string::npos);

  // An HRESULT goes to the platform as its 32-bit pattern.
  const DWORD hresult = 0x80070005;
  const std::string raw = format_message_a(hresult);
  if (raw.empty()) {
    EXPECT_EQ(system_category().message(static_cast<int>(hresult)), "Unknown error");
  } else {
    EXPECT_EQ(system_category().message(static_cast<int>(hresult)).back() == '.', false);
  }
}

TEST(WindowsMessages, CodesWithoutTextGiveTheFallback) {
  // 0x10002 has no text; cut to 16 bits it would read as code 2's.
  for (DWORD code : {0x10002ul, 0x7FFFFFF0ul}) {
    ASSERT_EQ(format_message_a(code), "") << code;
    EXPECT_EQ(system_category().message(static_cast<int>(code)), "Unknown error") << code;
  }
}

// A text looked up for a log leaves the caller's last error for the caller:
// with a text, without one (where FormatMessageA itself sets 317), and from
// the runtime's texts.
TEST(WindowsMessages, LeaveTheThreadsLastErrorAsTheyFoundIt) {
  const DWORD before = 0x20001234;  // a customer code, which nothing here sets
  SetLastError(before);
  ASSERT_EQ(format_message_a(0x7FFFFFF0), "");
  ASSERT_NE(GetLastError(), before) << "the system must change it, or this test shows nothing";
  const struct {
    int value;
    const vekra::system::error_category& category;
  } rows[] = {{5, system_category()},
              {0x7FFFFFF0, system_category()},
              {ENOENT, generic_category()},
              {12345, generic_category()}};
  for (const auto& row : rows) {
    SetLastError(before);
    const std::string text = error_code(row.value, row.category).message();
    EXPECT_EQ(GetLastError(), before) << row.category.name() << ':' << row.value << ' ' << text;
  }
}

TEST(WindowsFailures, CompareEqualToTheirGenericConditions) {
  char temp[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
  const std::string missing_file = std::string(temp) + "vekra-no-such-file.txt";
  HANDLE file = CreateFileA(missing_file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_EQ(file, INVALID_HANDLE_VALUE);
  const error_code no_file = last_error();
  EXPECT_EQ(no_file.value(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(no_file == error_condition(ENOENT, generic_category()));
  EXPECT_TRUE(error_code(static_cast<int>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)),
                         system_category()) == error_condition(ENOENT, generic_category()));

  const std::string missing_path = std::string(temp) + "vekra-no-such-dir\\file.txt";
  file = CreateFileA(missing_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_EQ(file, INVALID_HANDLE_VALUE);
  const error_code no_path = last_error();
  EXPECT_EQ(no_path.value(), ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(no_path == error_condition(ENOENT, generic_category()));

  const std::string directory = std::string(temp) + "vekra-existing-dir";
  CreateDirectoryA(directory.c_str(), nullptr);
  ASSERT_EQ(CreateDirectoryA(directory.c_str(), nullptr), FALSE);
  EXPECT_TRUE(last_error() == error_condition(EEXIST, generic_category()));
  RemoveDirectoryA(directory.c_str());
}

TEST(WindowsFailures, RefusedConnectionOnLoopback) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  // A port that was free a moment ago and has no listener now.
  SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(probe, INVALID_SOCKET);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  int length = sizeof address;
  ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
  closesocket(probe);

  SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(client, INVALID_SOCKET);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), SOCKET_ERROR);
  const error_code refused(WSAGetLastError(), system_category());
  closesocket(client);
  WSACleanup();
  EXPECT_EQ(refused.value(), WSAECONNREFUSED);
  EXPECT_TRUE(refused == error_condition(ECONNREFUSED, generic_category()));
  EXPECT_EQ(ECONNREFUSED, 107);
}

}  // namespace
