// system_error, and functions that report through `error_code& ec = throws`.
#include "vekra/system/system_error.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "caller_category.hpp"
#include "vekra/system/errc.hpp"
#include "vekra/system/ostream.hpp"

namespace {

using vekra::system::assign_or_throw;
using vekra::system::errc;
using vekra::system::error_category;
using vekra::system::error_code;
using vekra::system::generic_category;
using vekra::system::is_throws;
using vekra::system::system_category;
using vekra::system::system_error;
using vekra::system::throws;

const caller_category caller;

TEST(SystemError, WhatIsTheContextThenTheMessage) {
  struct row {
    system_error error;
    const char* what;
  };
  const row rows[] = {
      {system_error(error_code(7, caller), "load settings"), "load settings: caller 7"},
      {system_error(error_code(7, caller), std::string("load settings")),
       "load settings: caller 7"},
      {system_error(7, caller, "load settings"), "load settings: caller 7"},
      {system_error(7, caller, std::string("load settings")), "load settings: caller 7"},
      {system_error(error_code(-1, caller), ""), "caller -1"},
      {system_error(error_code(-1, caller), static_cast<const char*>(nullptr)), "caller -1"},
      {system_error(error_code(0, caller)), "caller 0"},
      {system_error(7, caller), "caller 7"},
      // Copy-list-initialised, as `system_error e = {5, system_category()};`.
      {{7, caller}, "caller 7"},
      {{7, caller, "load settings"}, "load settings: caller 7"},
      {{error_code(7, caller), "load settings"}, "load settings: caller 7"},
  };
  for (const row& r : rows) {
    EXPECT_STREQ(r.error.what(), r.what);
    EXPECT_EQ(&r.error.code().category(), &caller);
  }
}

TEST(SystemError, CarriesTheCodeAndIsARuntimeError) {
  const error_code denied(5, system_category());
  try {
    throw system_error(denied, "open");
  } catch (const std::runtime_error& e) {
    const auto* error = dynamic_cast<const system_error*>(&e);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), denied);
    EXPECT_TRUE(error->code() == errc::permission_denied);
    EXPECT_EQ(std::string(e.what()), "open: " + denied.message());
  }
  // Copies keep both.
  const system_error original(denied, "open");
  const system_error copy(original);
  EXPECT_STREQ(copy.what(), original.what());
  EXPECT_EQ(copy.code(), denied);
}

// A function in the library's style: the digit's value, or a failure.
int parse_digit(char c, error_code& ec = throws) {
  error_code result;
  int value = 0;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else {
    result = make_error_code(errc::invalid_argument);
  }
  assign_or_throw(ec, result, "parse_digit");
  return value;
}

// The same with a context built at run time.
void check_nonnegative(int value, error_code& ec = throws) {
  const error_code result = value < 0 ? error_code(EDOM, generic_category()) : error_code();
  assign_or_throw(ec, result, "check_nonnegative(" + std::to_string(value) + ")");
}

// Puts a recognisable value into `throws` for the test's duration, so that
// any write to it shows; restores what the library set at load.
class ThrowsIdiom : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(throws, error_code(0, system_category()));
    throws = sentinel;
  }
  void TearDown() override {
    EXPECT_EQ(throws, sentinel) << "the helper wrote to throws";
    throws = error_code(0, system_category());
  }

  const error_code sentinel{424242, caller};
};

TEST_F(ThrowsIdiom, WithoutACodeAFailureThrows) {
  EXPECT_EQ(parse_digit('7'), 7);
  try {
    parse_digit('x');
    ADD_FAILURE() << "no exception";
  } catch (const system_error& e) {
    EXPECT_EQ(e.code(), make_error_code(errc::invalid_argument));
    EXPECT_EQ(std::string(e.what()), "parse_digit: " + e.code().message());
  }
  try {
    check_nonnegative(-3);
    ADD_FAILURE() << "no exception";
  } catch (const system_error& e) {
    EXPECT_TRUE(e.code() == errc::argument_out_of_domain);
    EXPECT_EQ(std::string(e.what()).find("check_nonnegative(-3): "), 0u) << e.what();
  }
  EXPECT_NO_THROW(check_nonnegative(3));
}

TEST_F(ThrowsIdiom, WithACodeNothingThrowsAndEveryOutcomeIsAssigned) {
  error_code ec(99, caller);  // a stale failure from earlier use
  EXPECT_EQ(parse_digit('x', ec), 0);
  EXPECT_EQ(ec, make_error_code(errc::invalid_argument));
  EXPECT_EQ(parse_digit('4', ec), 4);
  EXPECT_EQ(ec, error_code()) << "success must clear the caller's code";
  check_nonnegative(-1, ec);
  EXPECT_EQ(ec, error_code(EDOM, generic_category()));
  check_nonnegative(1, ec);
  EXPECT_FALSE(ec);
}

TEST_F(ThrowsIdiom, OnlyTheObjectItselfMeansThrow) {
  EXPECT_TRUE(is_throws(throws));
  error_code look_alike = throws;  // same value and category, another object
  EXPECT_FALSE(is_throws(look_alike));
  EXPECT_NO_THROW(parse_digit('x', look_alike));
  EXPECT_EQ(look_alike, make_error_code(errc::invalid_argument));
}

// Many threads use the default at once. The helper only takes the address of
// `throws`, so there is nothing to race on; a write would show under TSan and
// in the fixture's check.
TEST_F(ThrowsIdiom, ConcurrentCallersShareTheDefault) {
  constexpr int threads = 8;
  constexpr int rounds = 2000;
  std::atomic<int> thrown(0);
  std::atomic<int> sum(0);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&thrown, &sum, t] {
      for (int i = 0; i < rounds; ++i) {
        try {
          sum += parse_digit(static_cast<char>('0' + (i + t) % 10));
          parse_digit('?');
        } catch (const system_error& e) {
          if (e.code() == errc::invalid_argument) ++thrown;
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(thrown.load(), threads * rounds);
  EXPECT_EQ(sum.load(), threads * rounds / 10 * 45);
}

}  // namespace
