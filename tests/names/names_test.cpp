// vekra_names: the names of codes in each family, the codes without one,
// the one-line descriptions, the reverse lookup, and lookups from many
// threads at once.
#include "vekra/names/names.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using vekra::names::family;
using vekra::names::name_info;
using vekra::system::error_code;
using vekra::system::error_condition;
using vekra::system::generic_category;
using vekra::system::system_category;

// A category the names library has no table for, so its codes have no name. Its name() and
// message() are fixed, which lets the describe test spell out whole strings.
class mine_category : public vekra::system::error_category {
 public:
  const char* name() const noexcept override { return "mine"; }
  std::string message(int) const override { return "mine's text"; }
};
const mine_category mine{};

// Takes the value unsigned so that HRESULTs can be written in hex. error_code stores an int, so a
// value with the top bit set turns negative: 0x80070005 is held as -2147024891.
error_code system_code(std::uint32_t value) {
  return error_code(static_cast<int>(value), system_category());
}

// Makes a lookup's answer comparable by content. EXPECT_EQ on two const char* would compare
// addresses, and building a std::string from a null pointer is undefined, so null gets a spelling
// of its own.
std::string or_null(const char* name) { return name != nullptr ? name : "(nullptr)"; }

// A null expected means that the code must have no name. For an HRESULT that wraps a Win32 code,
// the low 16 bits are looked up: 0x800704C7 carries 0x4C7, which is 1223, ERROR_CANCELLED.
// 0x80071234 carries 4660, which has no name, so the whole lookup gives null.
TEST(Names, NameOfACodeIsTheMostLikelyNameInItsCategory) {
  struct row {
    error_code code;
    const char* expected;
  } const rows[] = {
      {error_code(EACCES, generic_category()), "EACCES"},
      {error_code(ENOENT, generic_category()), "ENOENT"},
      {system_code(0), "ERROR_SUCCESS"},
      {system_code(5), "ERROR_ACCESS_DENIED"},
      // A family's own header before another API's alias, and names only
      // Wine's or Samba's headers have.
      {system_code(740), "ERROR_ELEVATION_REQUIRED"},
      {system_code(3017), "ERROR_FAIL_REBOOT_REQUIRED"},
      {system_code(0x80070005u), "E_ACCESSDENIED"},
      {system_code(0x80004005u), "E_FAIL"},
      {system_code(0x8024402Cu), "WU_E_PT_WINHTTP_NAME_NOT_RESOLVED"},
      {system_code(0x887A0005u), "DXGI_ERROR_DEVICE_REMOVED"},
      // Only aliases (COR_E_FILENOTFOUND), or no name: the carried Win32 code.
      {system_code(0x80070002u), "HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)"},
      {system_code(0x800704C7u), "HRESULT_FROM_WIN32(ERROR_CANCELLED)"},
      // setupapi.h's codes carry the customer bit.
      {system_code(0xE0000228u), "ERROR_NO_COMPAT_DRIVERS"},
      // None: no name, an NTSTATUS is no system code, errno 0, another category.
      {system_code(0x8007FFFFu), nullptr},
      {system_code(0x80071234u), nullptr},
      {system_code(0xC0000005u), nullptr},
      {system_code(0x0001FFFFu), nullptr},
      {error_code(0, generic_category()), nullptr},
      {error_code(5, mine), nullptr},
  };
  for (const row& r : rows) {
    EXPECT_EQ(or_null(vekra::names::name_of(r.code)), or_null(r.expected))
        << r.code.category().name() << ' ' << r.code.value();
  }
  // Conditions go through the same lookup as codes, including null for a category without names.
  EXPECT_EQ(or_null(vekra::names::name_of(error_condition(EACCES, generic_category()))), "EACCES");
  EXPECT_EQ(or_null(vekra::names::name_of(error_condition(5, system_category()))),
            "ERROR_ACCESS_DENIED");
  EXPECT_EQ(vekra::names::name_of(error_condition(5, mine)), nullptr);
}

// Here the caller picks the table, so answers differ from those for a code. 0xC0000005 has a name
// as an NTSTATUS, though as a system code it has none, and 0x80070002 gives the alias
// COR_E_FILENOTFOUND rather than the wrapped Win32 name. A windows lookup does not fall back to
// HRESULTs.
TEST(Names, EveryFamilyIsNamedByFamily) {
  struct row {
    family kind;
    std::uint32_t value;
    const char* expected;
  } const rows[] = {
      {family::windows, 5, "ERROR_ACCESS_DENIED"},
      {family::hresult, 0x80070005u, "E_ACCESSDENIED"},
      {family::hresult, 0x80070002u, "COR_E_FILENOTFOUND"},
      {family::ntstatus, 0xC0000005u, "STATUS_ACCESS_VIOLATION"},
      {family::ntstatus, 0xC000042Fu, "STATUS_PKU2U_CERT_FAILURE"},
      {family::bugcheck, 0xEF, "CRITICAL_PROCESS_DIED"},
      {family::hresult_facility, 7, "FACILITY_WIN32"},
      {family::ntstatus_facility, 1, "FACILITY_DEBUGGER"},
      {family::bugcheck, 0x12345678u, nullptr},
      {family::windows, 0x80070005u, nullptr},
  };
  for (const row& r : rows) {
    EXPECT_EQ(or_null(vekra::names::name_of(r.kind, r.value)), or_null(r.expected))
        << static_cast<int>(r.kind) << ' ' << r.value;
  }
}

TEST(Names, NamesOfAValueComeInTheTablesOrderWithHeaderAndSources) {
  const std::vector<name_info> found = vekra::names::names_of(family::hresult, 0x80070005u);
  // Stops the test here if there are fewer, since found[0] and found[1] are read below.
  ASSERT_GE(found.size(), 2u);
  EXPECT_STREQ(found[0].name, "E_ACCESSDENIED");
  EXPECT_STREQ(found[0].header, "winerror.h");
  EXPECT_EQ(found[0].kind, family::hresult);
  EXPECT_EQ(found[0].value, 0x80070005u);
  // sources is a set of bits, one for each header collection that has the name with this value.
  EXPECT_EQ(found[0].sources, vekra::names::mingw_w64 | vekra::names::wine | vekra::names::samba);
  EXPECT_STREQ(found[1].name, "COR_E_UNAUTHORIZEDACCESS");
  // A short buffer gets what fits and nothing past it; the count is the whole.
  name_info buffer[3]{};
  // Marks the slots that the next calls must leave alone; a write past the capacity would replace
  // the marker.
  buffer[1].name = buffer[2].name = "untouched";
  EXPECT_EQ(vekra::names::names_of(family::hresult, 0x80070005u, buffer, 1), found.size());
  EXPECT_STREQ(buffer[0].name, "E_ACCESSDENIED");
  EXPECT_STREQ(buffer[1].name, "untouched");
  // The capacity is 3 but the value has one name, so only buffer[0] may change.
  EXPECT_EQ(vekra::names::names_of(family::ntstatus, 0xC0000005u, buffer, 3), 1u);
  EXPECT_STREQ(buffer[1].name, "untouched");
  // The calls above filled this slot, so it is marked again before the calls that must not touch
  // it.
  buffer[0].name = "untouched";
  // 25 is the length of the name. With capacity 0 nothing is written, yet the count is still 2.
  EXPECT_EQ(vekra::names::values_of("STATUS_PKU2U_CERT_FAILURE", 25, buffer, 0), 2u);
  // Writes into the middle slot alone, so the markers on both sides show an overrun in either
  // direction.
  EXPECT_EQ(vekra::names::every_name(0, buffer + 1, 1), vekra::names::every_name().size());
  EXPECT_STREQ(buffer[0].name, "untouched");
  EXPECT_STREQ(buffer[2].name, "untouched");
  EXPECT_TRUE(vekra::names::names_of(family::windows, 0x1FFFF).empty());

  // The whole table: by family and value, its part from an index on.
  const std::vector<name_info> all = vekra::names::every_name();
  ASSERT_GT(all.size(), 12000u);
  EXPECT_STREQ(all.front().name, "ERROR_SUCCESS");
  EXPECT_EQ(all.back().kind, family::ntstatus_facility);
  name_info last[2]{};
  const std::uint32_t count = static_cast<std::uint32_t>(all.size());
  // Starting at the last row leaves one to copy, so last[1] keeps its null name though there is
  // room for two. The return value is the size of the whole table, not the number of rows written.
  EXPECT_EQ(vekra::names::every_name(count - 1, last, 2), count);
  EXPECT_STREQ(last[0].name, all.back().name);
  EXPECT_EQ(last[1].name, nullptr);
  // A start beyond the end is allowed and still returns the whole count.
  EXPECT_EQ(vekra::names::every_name(count + 5, last, 2), count);
}

TEST(Names, ValuesOfANameFindEveryValueTheSourcesGiveIt) {
  // The sources disagree on this name's value, so each value comes back as an entry of its own,
  // with the sources that give it.
  const std::vector<name_info> both = vekra::names::values_of("STATUS_PKU2U_CERT_FAILURE");
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].value, 0xC000042Eu);
  EXPECT_EQ(both[0].sources, vekra::names::mingw_w64 | vekra::names::samba);
  EXPECT_EQ(both[1].value, 0xC000042Fu);
  EXPECT_EQ(both[1].sources, vekra::names::wine);
  EXPECT_EQ(both[1].kind, family::ntstatus);

  // Case is ignored in the search, but the entry carries the table's own spelling.
  const std::vector<name_info> any_case = vekra::names::values_of("error_access_denied");
  ASSERT_EQ(any_case.size(), 1u);
  EXPECT_STREQ(any_case[0].name, "ERROR_ACCESS_DENIED");
  EXPECT_EQ(any_case[0].kind, family::windows);
  EXPECT_EQ(any_case[0].value, 5u);
  EXPECT_STREQ(any_case[0].header, "winerror.h");
  EXPECT_STREQ(vekra::names::values_of("FACILITY_WIN32").at(0).header, "winerror.h");

  // A prefix, a longer name, nothing, a character past the length.
  for (const char* none : {"ERROR_ACCESS", "ERROR_ACCESS_DENIEDX", "", "EACCES"}) {
    // EACCES is missing from the reverse lookup even though name_of gives it for a generic code:
    // errno names are not in this table.
    EXPECT_TRUE(vekra::names::values_of(none).empty()) << none;
  }
  // The length decides, not the terminator: the first 6 characters of "E_FAILED" are "E_FAIL". A
  // null buffer is fine with capacity 0.
  EXPECT_EQ(vekra::names::values_of("E_FAILED", 6, nullptr, 0), 1u);
  // A null name finds nothing, even with a length that is not zero.
  EXPECT_EQ(vekra::names::values_of(nullptr, 5, nullptr, 0), 0u);
}

// The index by name holds every row of the table, in the table's case and
// in small letters.
TEST(Names, ValuesOfFindsEveryNameOfTheTable) {
  int missing = 0;
  for (const name_info& row : vekra::names::every_name()) {
    std::string lower = row.name;
    // Lowers ASCII letters by hand, so the result does not depend on the locale.
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    for (const std::string& spelling : {std::string(row.name), lower}) {
      bool found = false;
      for (const name_info& entry : vekra::names::values_of(spelling)) {
        // One name can have several values, so finding the name is not enough: family, value and
        // spelling must all match this row.
        found = found || (entry.kind == row.kind && entry.value == row.value &&
                          std::string(entry.name) == row.name);
      }
      // Counts every miss but reports only the first five, so a broken index does not flood the
      // output. The two spellings of a row count separately.
      if (!found && ++missing <= 5) ADD_FAILURE() << spelling << " is not found";
    }
  }
  EXPECT_EQ(missing, 0);
}

TEST(Names, DescribeGivesNameCategoryAndValue) {
  struct row {
    error_code code;
    const char* expected;
  } const rows[] = {
      {system_code(5), "ERROR_ACCESS_DENIED (system 5)"},
      {system_code(0x80070005u), "E_ACCESSDENIED (system 0x80070005)"},
      {system_code(0x80071234u), "system 0x80071234"},
      {system_code(0xFFFF), "system 65535"},
      {error_code(5, mine), "mine 5"},
      {error_code(-7, mine), "mine -7"},
  };
  // System values with the top bit set are written in hex and small ones in decimal. In another
  // category a negative value stays signed decimal, as with "mine -7".
  for (const row& r : rows) EXPECT_EQ(vekra::names::describe(r.code), r.expected);
  // The number comes from the macro because errno values are up to the platform's C library.
  EXPECT_EQ(vekra::names::describe(error_code(EACCES, generic_category())),
            "EACCES (generic " + std::to_string(EACCES) + ")");

  std::ostringstream out;
  // A code without a name still gets its category, value and text.
  out << vekra::names::named(system_code(5)) << '|'
      << vekra::names::named(error_code(5, mine)).with_text();
  EXPECT_EQ(out.str(), "ERROR_ACCESS_DENIED (system 5)|mine 5: mine's text");
}

// The first reverse lookup builds its index: many threads at once must all
// see it whole, and name_of answers alike in every thread.
TEST(Names, LookupsFromManyThreadsAgree) {
  constexpr int thread_count = 8;
  // Joins the answers of three lookups, one reverse and two forward, into one string, so a single
  // comparison checks them all.
  const std::string expected =
      std::to_string(0x80070005u) + " HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) EACCES";
  // Each thread writes only its own element, and the vector is not resized while they run, so no
  // lock is needed.
  std::vector<int> wrong(thread_count, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    // t is captured by value because the loop goes on changing it. The references stay valid
    // because the threads are joined before this function's locals go.
    threads.emplace_back([t, &wrong, &expected] {
      for (int round = 0; round < 200; ++round) {
        const std::vector<name_info> found = vekra::names::values_of("E_ACCESSDENIED");
        const std::string seen =
            (found.size() == 1 ? std::to_string(found[0].value) : "wrong") + ' ' +
            or_null(vekra::names::name_of(system_code(0x80070002u))) + ' ' +
            or_null(vekra::names::name_of(error_code(EACCES, generic_category())));
        if (seen != expected) ++wrong[static_cast<std::size_t>(t)];
      }
    });
  }
  // Joining first makes the threads' counts visible here, so they can be read without a race.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(thread_count, 0));
}

}  // namespace
