// A caller's global variable and type named like the two customisation
// functions, declared before the first vekra header: the enumeration
// constructors and assignments must still find the enumeration's own
// functions by argument-dependent lookup.
int make_error_code = 0;
struct make_error_condition {};

#include <gtest/gtest.h>

#include <type_traits>

#include "caller_category.hpp"
#include "vekra/system/error_code.hpp"

namespace {
const caller_category caller;
}  // namespace

namespace feeder {
enum class fault { jammed = 3 };
enum class state { empty = 4 };
vekra::system::error_code make_error_code(fault f) {
  return vekra::system::error_code(static_cast<int>(f), caller);
}
vekra::system::error_condition make_error_condition(state s) {
  return vekra::system::error_condition(static_cast<int>(s), caller);
}
}  // namespace feeder

namespace vekra {
namespace system {
template <>
struct is_error_code_enum<feeder::fault> : std::true_type {};
template <>
struct is_error_condition_enum<feeder::state> : std::true_type {};
}  // namespace system
}  // namespace vekra

TEST(EnumLookup, GlobalNamesDoNotHideTheEnumerationsFunctions) {
  vekra::system::error_code code = feeder::fault::jammed;
  EXPECT_EQ(code, vekra::system::error_code(3, caller));
  code.clear();
  code = feeder::fault::jammed;
  EXPECT_EQ(code, vekra::system::error_code(3, caller));

  vekra::system::error_condition condition = feeder::state::empty;
  EXPECT_EQ(condition, vekra::system::error_condition(4, caller));
  condition.clear();
  condition = feeder::state::empty;
  EXPECT_EQ(condition, vekra::system::error_condition(4, caller));
  EXPECT_EQ(make_error_code, 0) << "the caller's own global is untouched";
}
