// vekra/names/format.hpp: named codes through fmt.
#include "vekra/names/format.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NamesFormat, NamedWritesTheDescriptionAndWithTTheText) {
  const vekra::system::error_code ec(5, vekra::system::system_category());
  EXPECT_EQ(fmt::format("open failed: {}", vekra::names::named(ec)),
            "open failed: ERROR_ACCESS_DENIED (system 5)");
  // The expected text takes its tail from ec.message(), because the system's wording is not fixed
  // here; only the name and the number are.
  EXPECT_EQ(fmt::format("{:t}", vekra::names::named(ec)),
            "ERROR_ACCESS_DENIED (system 5): " + ec.message());
  EXPECT_EQ(fmt::format("{}", vekra::names::named(ec).with_text()),
            "ERROR_ACCESS_DENIED (system 5): " + ec.message());
  // fmt::runtime puts off the check of the format string, so the unknown "x" throws here instead
  // of failing the build.
  EXPECT_THROW((void)fmt::format(fmt::runtime("{:x}"), vekra::names::named(ec)), fmt::format_error);
}

}  // namespace
