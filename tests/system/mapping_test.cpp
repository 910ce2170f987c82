// The system category's conditions: the rows, HRESULT unwrapping and the
// values around them.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>

#include "vekra/system/error_code.hpp"

namespace {

using vekra::system::error_code;
using vekra::system::error_condition;
using vekra::system::generic_category;
using vekra::system::system_category;

// Lets a row spell an HRESULT as its hex pattern. Patterns above INT_MAX come out negative:
// 0x80070005u becomes -2147024891.
int from_bits(std::uint32_t bits) { return static_cast<int>(bits); }

struct expectation {
  std::uint32_t value;
  int condition;
  // True expects the condition in the generic category, false in the system category, where a
  // value without a mapping stays.
  bool generic;
};

TEST(Mapping, RowsUnwrappingAndNeighbours) {
  // Plain codes are mixed with wrapped ones and near misses. 0x80070005u unwraps to 5, which is
  // mapped, so EACCES; 0x80070007u unwraps to 7, which is not, so system 7; 0x80040005u has
  // another facility and stays whole. 10044 sits between two mapped codes and must not borrow from
  // either.
  const expectation cases[] = {
      {0, 0, true},
      {5, EACCES, true},
      {0x80070005u, EACCES, true},
      {0xA0070005u, EACCES, true},  // bits 29 and 30 are not looked at
      {0xC0070005u, EACCES, true},
      {0xE0070005u, EACCES, true},
      // A failure carrying code 0 is no "no error": it keeps its own value.
      {0x80070000u, from_bits(0x80070000u), false},
      {0xA0070000u, from_bits(0xA0070000u), false},
      {0xC0070000u, from_bits(0xC0070000u), false},
      {0xE0070000u, from_bits(0xE0070000u), false},
      {10035, EWOULDBLOCK, true},
      {21, EAGAIN, true},
      {1237, EAGAIN, true},
      {2, ENOENT, true},
      {0x80070002u, ENOENT, true},
      {10065, EHOSTUNREACH, true},
      {7, 7, false},
      {0x80070007u, 7, false},  // the bare code, not the HRESULT
      {0x8007FFFFu, 65535, false},
      {0x00070005u, 0x00070005, false},              // positive: never unwrapped
      {0x90070005u, from_bits(0x90070005u), false},  // bit 28 belongs to the facility
      {0x80040005u, from_bits(0x80040005u), false},
      {0xFFFFFFFFu, -1, false},
      {0x80000000u, INT_MIN, false},
      {0x7FFFFFFFu, INT_MAX, false},
      {10044, 10044, false},
      {10043, EPROTONOSUPPORT, true},
      {10045, EOPNOTSUPP, true},
      {9, 9, false},
      {2405, 2405, false},
      {65535, 65535, false},
  };
  for (const expectation& c : cases) {
    const error_condition got = system_category().default_error_condition(from_bits(c.value));
    EXPECT_EQ(got.value(), c.condition) << std::hex << "0x" << c.value;
    // Compared by address, since a category is identified by its object. The value alone would not
    // do: a generic 7 would pass the check above.
    EXPECT_EQ(&got.category(), c.generic ? &generic_category() : &system_category())
        << std::hex << "0x" << c.value;
  }
}

#if defined(_WIN32)
// Literal numbers, not errno macros, pin what callers get on Windows. EWOULDBLOCK (140) and EAGAIN
// (11) differ here; on Linux they are one number, so the table above cannot tell them apart.
TEST(Mapping, CarriesTheNumbersOfTheWindowsRuntime) {
  EXPECT_EQ(system_category().default_error_condition(10035).value(), 140);
  EXPECT_EQ(system_category().default_error_condition(995).value(), 105);
  EXPECT_EQ(system_category().default_error_condition(1).value(), 40);
  EXPECT_EQ(system_category().default_error_condition(21).value(), 11);
  EXPECT_EQ(system_category().default_error_condition(1237).value(), 11);
  EXPECT_EQ(system_category().default_error_condition(5).value(), 13);
}
#endif

TEST(Mapping, EquivalenceUsesTheMapping) {
  const auto& system = system_category();
  const auto& generic = generic_category();
  EXPECT_TRUE(system.equivalent(5, error_condition(EACCES, generic)));
  // Code 5 is mapped before the comparison, so it does not match its own raw value; 7 has no
  // mapping and does.
  EXPECT_FALSE(system.equivalent(5, error_condition(5, system)));
  EXPECT_TRUE(system.equivalent(7, error_condition(7, system)));
  EXPECT_TRUE(system.equivalent(from_bits(0x80070005u), error_condition(EACCES, generic)));
  EXPECT_FALSE(generic.equivalent(5, error_condition(EACCES, generic)));

  // The typical request: a Windows code compared with a portable condition.
  const error_code denied(5, system);
  EXPECT_EQ(denied.default_error_condition(), error_condition(EACCES, generic));
  EXPECT_TRUE(denied == error_condition(EACCES, generic));
  EXPECT_TRUE(error_code(0, system) == error_condition(0, generic));
  // A default condition is generic 0, so these failures would compare equal to success if they
  // were unwrapped to their low 16 bits.
  for (std::uint32_t failure : {0x80070000u, 0xA0070000u, 0xC0070000u, 0xE0070000u}) {
    const error_code code(from_bits(failure), system);
    EXPECT_TRUE(code != error_condition()) << std::hex << failure;
    EXPECT_TRUE(code.default_error_condition()) << std::hex << failure;
  }
  EXPECT_TRUE(error_code(7, system) != error_condition(7, generic));
}

}  // namespace
