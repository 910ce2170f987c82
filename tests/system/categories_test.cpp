// The texts of both categories from the shipped library and the platform it
// runs on.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "vekra/system/error_code.hpp"

namespace {

using vekra::system::generic_category;
using vekra::system::system_category;

TEST(GenericMessage, IsTheRuntimesTextUnchanged) {
  for (int value : {0, EACCES, ENOENT, EWOULDBLOCK, 1000, -1, INT_MIN, INT_MAX}) {
    const std::string expected = std::strerror(value);
    EXPECT_EQ(generic_category().message(value), expected) << value;
  }
}

TEST(SystemMessage, RowsHaveTrimmedTexts) {
  for (int value : {0, 2, 5, 10054, 10061}) {
    const std::string text = system_category().message(value);
    ASSERT_FALSE(text.empty()) << value;
    EXPECT_NE(text.back(), '\n') << value;
    EXPECT_NE(text.back(), '\r') << value;
    EXPECT_NE(text.back(), '.') << value;
    EXPECT_NE(text, "Unknown error") << value;
  }
}

TEST(SystemMessage, ValuesWithoutTextGiveUnknownError) {
  // No message table has texts for these.
  for (int value : {0x7FFFFFF0, 65535, -2}) {
    EXPECT_EQ(system_category().message(value), "Unknown error") << value;
  }
}

}  // namespace
