// Named generic conditions, and the enumeration traits that let enumerators
// stand for records.
#include "vekra/system/errc.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <set>
#include <string>
#include <system_error>
#include <type_traits>

#include "mapping_rows.hpp"
#include "vekra/system/ostream.hpp"

namespace {

using vekra::system::errc;
using vekra::system::error_category;
using vekra::system::error_code;
using vekra::system::error_condition;
using vekra::system::generic_category;
using vekra::system::make_error_code;
using vekra::system::make_error_condition;
using vekra::system::system_category;

// Every name std::errc has; the standard library is the independent reference
// for both the names and the runtime's numbers behind them.
struct named_condition {
  // The enumerator's own spelling, streamed into failure messages so that a failing row can be
  // told from its neighbours.
  const char* name;
  // Both enumerators come from the one identifier given to VEKRA_ERRC_ROW, so a row cannot pair
  // two different names, and a name missing from either enumeration stops the build.
  errc ours;
  std::errc standard;
};

// Spells one identifier three ways: VEKRA_ERRC_ROW(io_error) becomes { "io_error", errc::io_error,
// std::errc::io_error }. The order must follow the fields of named_condition.
#define VEKRA_ERRC_ROW(name) \
  { #name, errc::name, std::errc::name }
// clang-format off
const named_condition all_names[] = {
    VEKRA_ERRC_ROW(address_family_not_supported),
    VEKRA_ERRC_ROW(address_in_use),
    VEKRA_ERRC_ROW(address_not_available),
    VEKRA_ERRC_ROW(already_connected),
    VEKRA_ERRC_ROW(argument_list_too_long),
    VEKRA_ERRC_ROW(argument_out_of_domain),
    VEKRA_ERRC_ROW(bad_address),
    VEKRA_ERRC_ROW(bad_file_descriptor),
    VEKRA_ERRC_ROW(bad_message),
    VEKRA_ERRC_ROW(broken_pipe),
    VEKRA_ERRC_ROW(connection_aborted),
    VEKRA_ERRC_ROW(connection_already_in_progress),
    VEKRA_ERRC_ROW(connection_refused),
    VEKRA_ERRC_ROW(connection_reset),
    VEKRA_ERRC_ROW(cross_device_link),
    VEKRA_ERRC_ROW(destination_address_required),
    VEKRA_ERRC_ROW(device_or_resource_busy),
    VEKRA_ERRC_ROW(directory_not_empty),
    VEKRA_ERRC_ROW(executable_format_error),
    VEKRA_ERRC_ROW(file_exists),
    VEKRA_ERRC_ROW(file_too_large),
    VEKRA_ERRC_ROW(filename_too_long),
    VEKRA_ERRC_ROW(function_not_supported),
    VEKRA_ERRC_ROW(host_unreachable),
    VEKRA_ERRC_ROW(identifier_removed),
    VEKRA_ERRC_ROW(illegal_byte_sequence),
    VEKRA_ERRC_ROW(inappropriate_io_control_operation),
    VEKRA_ERRC_ROW(interrupted),
    VEKRA_ERRC_ROW(invalid_argument),
    VEKRA_ERRC_ROW(invalid_seek),
    VEKRA_ERRC_ROW(io_error),
    VEKRA_ERRC_ROW(is_a_directory),
    VEKRA_ERRC_ROW(message_size),
    VEKRA_ERRC_ROW(network_down),
    VEKRA_ERRC_ROW(network_reset),
    VEKRA_ERRC_ROW(network_unreachable),
    VEKRA_ERRC_ROW(no_buffer_space),
    VEKRA_ERRC_ROW(no_child_process),
    VEKRA_ERRC_ROW(no_link),
    VEKRA_ERRC_ROW(no_lock_available),
    VEKRA_ERRC_ROW(no_message_available),
    VEKRA_ERRC_ROW(no_message),
    VEKRA_ERRC_ROW(no_protocol_option),
    VEKRA_ERRC_ROW(no_space_on_device),
    VEKRA_ERRC_ROW(no_stream_resources),
    VEKRA_ERRC_ROW(no_such_device_or_address),
    VEKRA_ERRC_ROW(no_such_device),
    VEKRA_ERRC_ROW(no_such_file_or_directory),
    VEKRA_ERRC_ROW(no_such_process),
    VEKRA_ERRC_ROW(not_a_directory),
    VEKRA_ERRC_ROW(not_a_socket),
    VEKRA_ERRC_ROW(not_a_stream),
    VEKRA_ERRC_ROW(not_connected),
    VEKRA_ERRC_ROW(not_enough_memory),
    VEKRA_ERRC_ROW(not_supported),
    VEKRA_ERRC_ROW(operation_canceled),
    VEKRA_ERRC_ROW(operation_in_progress),
    VEKRA_ERRC_ROW(operation_not_permitted),
    VEKRA_ERRC_ROW(operation_not_supported),
    VEKRA_ERRC_ROW(operation_would_block),
    VEKRA_ERRC_ROW(owner_dead),
    VEKRA_ERRC_ROW(permission_denied),
    VEKRA_ERRC_ROW(protocol_error),
    VEKRA_ERRC_ROW(protocol_not_supported),
    VEKRA_ERRC_ROW(read_only_file_system),
    VEKRA_ERRC_ROW(resource_deadlock_would_occur),
    VEKRA_ERRC_ROW(resource_unavailable_try_again),
    VEKRA_ERRC_ROW(result_out_of_range),
    VEKRA_ERRC_ROW(state_not_recoverable),
    VEKRA_ERRC_ROW(stream_timeout),
    VEKRA_ERRC_ROW(text_file_busy),
    VEKRA_ERRC_ROW(timed_out),
    VEKRA_ERRC_ROW(too_many_files_open_in_system),
    VEKRA_ERRC_ROW(too_many_files_open),
    VEKRA_ERRC_ROW(too_many_links),
    VEKRA_ERRC_ROW(too_many_symbolic_link_levels),
    VEKRA_ERRC_ROW(value_too_large),
    VEKRA_ERRC_ROW(wrong_protocol_type),
};
// clang-format on
#undef VEKRA_ERRC_ROW

// Checks the raw number first, then that both make functions carry it over unchanged and attach
// the generic category.
TEST(Errc, NamesCarryTheRuntimesNumbers) {
  for (const named_condition& row : all_names) {
    EXPECT_EQ(static_cast<int>(row.ours), static_cast<int>(row.standard)) << row.name;
    const error_condition condition = make_error_condition(row.ours);
    EXPECT_EQ(condition.value(), static_cast<int>(row.standard)) << row.name;
    // Compares addresses: a category is identified by its object, so another object with the same
    // name and texts would fail here.
    EXPECT_EQ(&condition.category(), &generic_category()) << row.name;
    const error_code code = make_error_code(row.ours);
    EXPECT_EQ(code.value(), static_cast<int>(row.standard)) << row.name;
    EXPECT_EQ(&code.category(), &generic_category()) << row.name;
  }
}

TEST(Errc, EveryConditionTheSystemCategoryYieldsHasAName) {
  // A set, because two names may share a number, as operation_would_block and
  // resource_unavailable_try_again do where EWOULDBLOCK equals EAGAIN. The duplicates collapse,
  // and count() below gives 1 or 0.
  std::set<int> named;
  for (const named_condition& row : all_names) named.insert(static_cast<int>(row.ours));

  // Counts the rows really tested. Without the check after the loop, an empty table, or one with
  // nothing but "-" rows, would pass without testing anything.
  int checked = 0;
  for (const mapping_row& row : mapping_rows()) {
    if (row.errno_name == "-") continue;  // no error: 0 has no name
    const error_condition condition =
        system_category().default_error_condition(static_cast<int>(row.code));
    // Ends the test at the first row outside the generic category: the set holds generic numbers,
    // so looking up another category's number in it could match by chance.
    ASSERT_EQ(&condition.category(), &generic_category()) << row.windows_name;
    EXPECT_EQ(named.count(condition.value()), 1u) << row.windows_name << " yields " << condition;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The condition is kept as an errc, not as an error_condition, so that the comparisons below start
// from the bare name as a caller would write it.
struct comparison {
  error_code code;
  errc condition;
  bool equal;
};

TEST(Errc, CodesOfEitherCategoryCompareWithNames) {
  const auto& system = system_category();
  const auto& generic = generic_category();
  // Several codes may share one condition: 5, 0x80070005 (the HRESULT form of Win32 error 5) and
  // 10013 all equal permission_denied, and 2 and 3 both equal no_such_file_or_directory. The false
  // rows show that a match needs the right condition, and that the success value 0 is not taken
  // for an error.
  const comparison cases[] = {
      {error_code(5, system), errc::permission_denied, true},
      {error_code(static_cast<int>(0x80070005u), system), errc::permission_denied, true},
      {error_code(10013, system), errc::permission_denied, true},
      {error_code(2, system), errc::no_such_file_or_directory, true},
      {error_code(3, system), errc::no_such_file_or_directory, true},
      {error_code(5, system), errc::io_error, false},
      // 13 is ERROR_INVALID_DATA, which has no row, whatever EACCES's number.
      {error_code(13, system), errc::permission_denied, false},
      {error_code(7, system), errc::not_enough_memory, false},
      {error_code(EACCES, generic), errc::permission_denied, true},
      {error_code(EIO, generic), errc::io_error, true},
      {error_code(EIO, generic), errc::permission_denied, false},
      {error_code(0, system), errc::permission_denied, false},
  };
  for (const comparison& c : cases) {
    // Both operand orders and both operators are tried, since each spelling may resolve to its own
    // overload. For code 5 against io_error, both == forms must give false and both != forms true.
    EXPECT_EQ(c.code == c.condition, c.equal)
        << c.code << " vs " << make_error_condition(c.condition);
    EXPECT_EQ(c.condition == c.code, c.equal) << c.code;
    EXPECT_EQ(c.code != c.condition, !c.equal) << c.code;
    EXPECT_EQ(c.condition != c.code, !c.equal) << c.code;
    // Building the condition explicitly must give the same answer as letting the name convert.
    EXPECT_EQ(c.code == make_error_condition(c.condition), c.equal) << c.code;
  }
}

TEST(Errc, WouldBlockAndTryAgainAreOneConditionOnlyWhereTheRuntimeSaysSo) {
  // Taken from the macros of the runtime being compiled against, so the expectations follow it.
  // Where both are 11, as on Linux, each code below equals both names; where they differ, each
  // equals only its own.
  const bool one_number = EWOULDBLOCK == EAGAIN;
  const error_code would_block(10035, system_category());  // WSAEWOULDBLOCK
  const error_code not_ready(21, system_category());       // ERROR_NOT_READY
  EXPECT_TRUE(would_block == errc::operation_would_block);
  EXPECT_TRUE(not_ready == errc::resource_unavailable_try_again);
  EXPECT_EQ(would_block == errc::resource_unavailable_try_again, one_number);
  EXPECT_EQ(not_ready == errc::operation_would_block, one_number);
#if defined(_WIN32)
  // Fixed numbers, because the expectations above adapt to either outcome and would not notice if
  // the two names merged on Windows.
  EXPECT_EQ(static_cast<int>(errc::operation_would_block), 140);
  EXPECT_EQ(static_cast<int>(errc::resource_unavailable_try_again), 11);
  EXPECT_FALSE(one_number);
#endif
}

TEST(Errc, NamesAreConditionsNotCodes) {
  static_assert(std::is_convertible<errc, error_condition>::value, "a name is a condition");
  // Take code 5 of the system category: it equals the condition permission_denied through the
  // mapping, but not the generic code EACCES, whose category differs. A name that converted to a
  // code could turn the first comparison into the second.
  static_assert(!std::is_convertible<errc, error_code>::value,
                "a name must not silently become a code: code == code compares identity");
  // A bare number says nothing about its category, so it must not convert by itself.
  static_assert(!std::is_convertible<int, error_condition>::value, "only opted-in enumerations");

  // Copy initialisation compiles only while the converting constructor is not explicit.
  error_condition condition = errc::permission_denied;
  EXPECT_EQ(condition, make_error_condition(errc::permission_denied));
  condition = errc::io_error;
  EXPECT_EQ(condition.value(), EIO);
  EXPECT_EQ(&condition.category(), &generic_category());
  EXPECT_TRUE(condition == errc::io_error);
  EXPECT_FALSE(condition == errc::permission_denied);

  // A generic code of a name is the same report as the errno value.
  EXPECT_EQ(make_error_code(errc::io_error), error_code(EIO, generic_category()));
  // The number is the same, but the category is part of a code's identity.
  EXPECT_NE(make_error_code(errc::io_error), error_code(EIO, system_category()));
  EXPECT_EQ(make_error_code(errc::io_error).message(), generic_category().message(EIO));
}

}  // namespace

// A caller's own enumerations, opted in through the traits: the
// specialisations and the make functions come before any conversion.
namespace http {
// The two enumerations play different parts: status values become codes, outcome values become
// conditions that codes are tested against.
enum class status { ok = 0, forbidden = 403, not_found = 404 };
enum class outcome { denied = 1, missing = 2 };
// Declared ahead of the categories because outcome_category::equivalent already converts status
// values. The definitions follow later, as they need the category instances.
vekra::system::error_code make_error_code(status s) noexcept;
vekra::system::error_condition make_error_condition(outcome o) noexcept;
}  // namespace http

namespace vekra {
namespace system {
// Each enumeration opts in to one trait only, which decides whether it converts to a code or to a
// condition. A specialisation placed after the trait's first implicit use for that type would be
// ill-formed.
template <>
struct is_error_code_enum<http::status> : std::true_type {};
template <>
struct is_error_condition_enum<http::outcome> : std::true_type {};
}  // namespace system
}  // namespace vekra

namespace http {

class status_category final : public vekra::system::error_category {
 public:
  const char* name() const noexcept override { return "http"; }
  std::string message(int value) const override { return "status " + std::to_string(value); }
  // Only 403 is translated to a generic condition. 404 stays (404, http), so it equals no errc
  // name through this mapping.
  vekra::system::error_condition default_error_condition(int value) const noexcept override {
    if (value == 403) return vekra::system::errc::permission_denied;
    // The condition refers to this object, which therefore has to outlive it; the static instance
    // below does.
    return vekra::system::error_condition(value, *this);
  }
};

// Recognises codes of other categories, the system category's included.
class outcome_category final : public vekra::system::error_category {
 public:
  const char* name() const noexcept override { return "outcome"; }
  std::string message(int value) const override { return "outcome " + std::to_string(value); }
  // Answers from the condition's side: `condition` is an outcome number and `code` may belong to
  // any category. System code 5 against denied gives true at the first test, through the system
  // category's mapping to permission_denied.
  bool equivalent(const vekra::system::error_code& code, int condition) const noexcept override {
    if (condition == static_cast<int>(outcome::denied)) {
      return code == vekra::system::errc::permission_denied || code == status::forbidden;
    }
    if (condition == static_cast<int>(outcome::missing)) {
      // Status 404 has no generic mapping, so it is recognised only by the second test, which
      // compares it as a code.
      return code == vekra::system::errc::no_such_file_or_directory || code == status::not_found;
    }
    // A number outside the enumeration matches no code.
    return false;
  }
};

// Created on the first call and shared from then on. Codes compare categories by identity, so a
// second instance would make equal statuses differ.
const status_category& status_category_instance() {
  static const status_category instance;
  return instance;
}

const outcome_category& outcome_category_instance() {
  static const outcome_category instance;
  return instance;
}

vekra::system::error_code make_error_code(status s) noexcept {
  return vekra::system::error_code(static_cast<int>(s), status_category_instance());
}
vekra::system::error_condition make_error_condition(outcome o) noexcept {
  return vekra::system::error_condition(static_cast<int>(o), outcome_category_instance());
}

}  // namespace http

namespace {

// Covers both construction and assignment from an enumerator, for codes and for conditions.
TEST(EnumTraits, CallersEnumerationsConvertThroughTheirOwnFunctions) {
  error_code code = http::status::not_found;
  EXPECT_EQ(code.value(), 404);
  EXPECT_EQ(&code.category(), &http::status_category_instance());
  code = http::status::forbidden;
  EXPECT_EQ(code.value(), 403);
  // Here the enumerator converts to a code, so value and category must both be equal; the errc
  // comparison further down goes through the mapping of 403 instead.
  EXPECT_TRUE(code == http::status::forbidden);
  EXPECT_FALSE(code == http::status::not_found);
  // Through the caller category's own mapping.
  EXPECT_TRUE(code == errc::permission_denied);

  error_condition condition = http::outcome::denied;
  EXPECT_EQ(&condition.category(), &http::outcome_category_instance());
  condition = http::outcome::missing;
  EXPECT_EQ(condition.value(), 2);
}

TEST(EnumTraits, AConditionCategoryRecognisesCodesOfOtherCategories) {
  const error_code denied(5, system_category());
  const error_code missing(3, system_category());
  // The system category maps 5 to a generic condition, which is not (1, outcome). The match can
  // only come from outcome_category::equivalent.
  EXPECT_TRUE(denied == http::outcome::denied);
  EXPECT_FALSE(denied == http::outcome::missing);
  EXPECT_TRUE(missing == http::outcome::missing);
  EXPECT_TRUE(make_error_code(http::status::not_found) == http::outcome::missing);
  EXPECT_TRUE(error_code(http::status::forbidden) == http::outcome::denied);
  // The value 0 maps to (0, http), which is neither permission_denied nor the code for 403, so
  // both tests for denied fail.
  EXPECT_FALSE(error_code(http::status::ok) == http::outcome::denied);
}

}  // namespace
