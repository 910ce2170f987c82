// The main() of every test program: GoogleTest's, plus a choice of test cases
// by regular expression, for where a ctest test is a whole program (under
// Wine) and ctest's own -R cannot reach the cases inside it.
//
//   VEKRA_TESTS=REGEX       runs only the cases whose full name (Suite.Case)
//                           the extended regular expression matches anywhere,
//                           as ctest -R matches its test names
//   VEKRA_TESTS_LIST=1      with VEKRA_TESTS, prints those names, one a line,
//                           and runs nothing
//
// Without VEKRA_TESTS the program runs as GoogleTest's own main() would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

std::vector<std::string> matching_cases(const char* pattern) {
  const std::regex regex(pattern, std::regex::extended);
  std::vector<std::string> names;
  const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < tests.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *tests.GetTestSuite(s);
    for (int c = 0; c < suite.total_test_count(); ++c) {
      const std::string name = std::string(suite.name()) + '.' + suite.GetTestInfo(c)->name();
      if (std::regex_search(name, regex)) names.push_back(name);
    }
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const char* const pattern = std::getenv("VEKRA_TESTS");
  if (pattern == nullptr || *pattern == '\0') return RUN_ALL_TESTS();

  std::vector<std::string> names;
  try {
    names = matching_cases(pattern);
  } catch (const std::regex_error& error) {
    std::fprintf(stderr, "VEKRA_TESTS: not a regular expression: %s (%s)\n", pattern, error.what());
    return 2;
  }
  const char* const list = std::getenv("VEKRA_TESTS_LIST");
  if (list != nullptr && *list != '\0') {
    for (const std::string& name : names) std::printf("%s\n", name.c_str());
    return 0;
  }
  // An empty filter would run every case: a pattern that matches none runs
  // none, and says so.
  std::string filter = names.empty() ? "-*" : "";
  for (const std::string& name : names) filter += (filter.empty() ? "" : ":") + name;
  ::testing::GTEST_FLAG(filter) = filter;
  std::printf("VEKRA_TESTS=%s: %zu test cases\n", pattern, names.size());
  return RUN_ALL_TESTS();
}
