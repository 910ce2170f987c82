// Records written to streams, and records as keys of unordered containers.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "caller_category.hpp"
#include "streamed.hpp"
#include "vekra/system/hash.hpp"
#include "vekra/system/ostream.hpp"

namespace {

using vekra::system::error_category;
using vekra::system::error_code;
using vekra::system::error_condition;
using vekra::system::generic_category;
using vekra::system::system_category;

// Lives at namespace scope because records hold the category's address, not a copy, and compare by
// it.
const caller_category caller;

TEST(Streaming, CategoryNameColonDecimalValue) {
  struct row {
    error_code code;
    const char* text;
    const wchar_t* wide_text;
  };
  // Values print as signed decimals, so the HRESULT 0x80070005 appears as -2147024891. INT_MIN is
  // the edge case: its magnitude does not fit in an int.
  const row rows[] = {
      {error_code(5, system_category()), "system:5", L"system:5"},
      {error_code(0, system_category()), "system:0", L"system:0"},
      {error_code(static_cast<int>(0x80070005u), system_category()), "system:-2147024891",
       L"system:-2147024891"},
      {error_code(13, generic_category()), "generic:13", L"generic:13"},
      {error_code(INT_MIN, caller), "caller:-2147483648", L"caller:-2147483648"},
      {error_code(INT_MAX, caller), "caller:2147483647", L"caller:2147483647"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(streamed(r.code), r.text);
    EXPECT_EQ(streamed<wchar_t>(r.code), r.wide_text) << r.text;
    // A condition built from the same value and category must print exactly like the code.
    const error_condition condition(r.code.value(), r.code.category());
    EXPECT_EQ(streamed(condition), r.text);
    EXPECT_EQ(streamed<wchar_t>(condition), r.wide_text) << r.text;
  }
  // A mapped condition names the category it was mapped into.
  EXPECT_EQ(streamed(error_code(5, system_category()).default_error_condition()),
            "generic:" + std::to_string(EACCES));
}

TEST(Streaming, FormattingAppliesToTheWholeItemAndTheBaseDoesNot) {
  std::ostringstream out;
  // A width is used up by one insertion, so it is set again for the second record, while the fill
  // character persists. "system:5" has 8 characters and gets 4 dots on the right, "generic:13" has
  // 10 and gets 2 on the left. Applying the width to the name alone would put the dots before the
  // colon. The final plain 255 prints as ff, which shows that hex is still in force on the stream
  // after the record ignored it.
  out << std::setw(12) << std::left << std::setfill('.') << error_code(5, system_category()) << '|'
      << std::setw(12) << std::right << error_condition(13, generic_category()) << '|' << std::hex
      << error_code(255, caller) << '|' << 255;
  EXPECT_EQ(out.str(), "system:5....|..generic:13|caller:255|ff");
}

TEST(Hashing, FollowsRecordEquality) {
  const std::hash<error_code> code_hash;
  const std::hash<error_condition> condition_hash;
  const error_code code(5, system_category());
  const error_code copy = code;
  EXPECT_EQ(code_hash(code), code_hash(copy));
  // Equal records must hash alike, but unequal ones may collide under the general hash contract.
  // These checks ask for more: the category and the value must each change the result.
  EXPECT_NE(code_hash(code), code_hash(error_code(5, generic_category())));
  EXPECT_NE(code_hash(code), code_hash(error_code(5, caller)));
  EXPECT_NE(code_hash(code), code_hash(error_code(6, system_category())));
  EXPECT_NE(code_hash(error_code(0, caller)), code_hash(error_code(-1, caller)));

  const error_condition condition = code.default_error_condition();
  // Code 5 maps to EACCES in the generic category, so the mapped condition must hash like one
  // built by hand.
  EXPECT_EQ(condition_hash(condition), condition_hash(error_condition(EACCES, generic_category())));
  EXPECT_NE(condition_hash(condition), condition_hash(error_condition(EACCES, system_category())));
}

TEST(Hashing, RecordsKeyUnorderedContainers) {
  // ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND: two reports, one condition.
  const error_code reports[] = {error_code(2, system_category()), error_code(3, system_category()),
                                error_code(2, system_category()), error_code(2, generic_category()),
                                error_code(5, system_category())};
  // The map is keyed by the raw report, the set by the condition it maps to, so the same five
  // reports are grouped in two ways.
  std::unordered_map<error_code, int> by_report;
  std::unordered_set<error_condition> conditions;
  for (const error_code& report : reports) {
    ++by_report[report];
    conditions.insert(report.default_error_condition());
  }
  // Five reports give four keys, as system 2 occurs twice and generic 2 is a key of its own. The
  // size is checked before the lookups below because operator[] would insert a missing key.
  EXPECT_EQ(by_report.size(), 4u);
  EXPECT_EQ(by_report[error_code(2, system_category())], 2);
  EXPECT_EQ(by_report[error_code(2, generic_category())], 1);
  // ENOENT (from 2, 3 and the generic 2, which is ENOENT itself) and EACCES.
  ASSERT_EQ(ENOENT, 2);
  EXPECT_EQ(conditions.size(), 2u);
  EXPECT_EQ(conditions.count(error_condition(ENOENT, generic_category())), 1u);
  EXPECT_EQ(conditions.count(error_condition(EACCES, generic_category())), 1u);
}

}  // namespace
