// Records converted to std::error_code and std::error_condition and back,
// within one module. Built twice: with RTTI and without it.
#include "vekra/system/std_interop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "bounded_wait.hpp"
#include "caller_category.hpp"
#include "vekra/system/errc.hpp"
#include "vekra/system/ostream.hpp"

namespace {

using vekra::system::errc;
using vekra::system::error_category;
using vekra::system::error_code;
using vekra::system::error_condition;
using vekra::system::from_std;
using vekra::system::generic_category;
using vekra::system::make_error_code;
using vekra::system::make_error_condition;
using vekra::system::std_category;
using vekra::system::system_category;
using vekra::system::to_std;

// A caller category with mappings of its own, which must hold on the std
// side: it maps its value 1 onto EACCES, counts its value 3 as ENOENT too
// (beyond its default condition), and claims the system code 5 for its
// condition 2.
class mapping_caller_category final : public caller_category {
 public:
  // Value 1 becomes a generic condition; the other values stay in this category under their own
  // number. That is why a code (3, caller) has the default condition (3, caller) and needs the
  // extra rule in the next method.
  error_condition default_error_condition(int value) const noexcept override {
    if (value == 1) return make_error_condition(errc::permission_denied);
    return error_condition(value, *this);
  }
  // Asked about a code of this category against some condition. Value 3 also matches
  // no_such_file_or_directory, and whatever is not decided here goes to the base class, which must
  // still be called or value 1 would lose its mapping.
  bool equivalent(int value, const error_condition& condition) const noexcept override {
    if (value == 3 && condition == make_error_condition(errc::no_such_file_or_directory)) {
      return true;
    }
    return error_category::equivalent(value, condition);
  }
  // The opposite direction: any category's code against a condition number of this category.
  // System code 5 matches condition 2, and the base class answers the rest.
  bool equivalent(const error_code& code, int condition) const noexcept override {
    if (condition == 2 && code == error_code(5, system_category())) return true;
    return error_category::equivalent(code, condition);
  }
};
const mapping_caller_category caller;

// A category unrelated to the others. The tests pre-fill output arguments with its code (12345,
// other), so an output that was not written can be told from one that was.
class other_category final : public error_category {
 public:
  const char* name() const noexcept override { return "other"; }
  std::string message(int) const override { return "other"; }
};
const other_category other;

TEST(StdInterop, CodesKeepValueNameAndMessage) {
  // The mix covers ordinary numbers, a value with no text and the lowest int. 0x80070005 lies
  // above INT_MAX, hence the cast, and arrives as a negative number that must come through
  // unchanged.
  const error_code codes[] = {
      error_code(5, system_category()),
      error_code(static_cast<int>(0x80070005u), system_category()),
      error_code(7, system_category()),
      error_code(0x7FFFFFF0, system_category()),  // no text: "Unknown error"
      error_code(EACCES, generic_category()),
      error_code(INT_MIN, generic_category()),
      error_code(3, caller),
  };
  for (const error_code& code : codes) {
    const std::error_code converted = to_std(code);
    EXPECT_EQ(converted.value(), code.value()) << code;
    // Compares the text of the names, since the two categories are objects of unrelated classes.
    EXPECT_STREQ(converted.category().name(), code.category().name()) << code;
    EXPECT_EQ(converted.message(), code.message()) << code;
    EXPECT_EQ(static_cast<bool>(converted), static_cast<bool>(code)) << code;
  }
}

TEST(StdInterop, CodesCompareWithStandardConditionsThroughTheMapping) {
  struct row {
    error_code code;
    std::errc condition;
    bool equal;
  };
  // The third field is the expected answer. Rows with false are needed to show that the mapping
  // does not simply match everything: (1, caller) maps to permission_denied, (2, caller) does not.
  const row rows[] = {
      {error_code(5, system_category()), std::errc::permission_denied, true},
      {error_code(static_cast<int>(0x80070005u), system_category()), std::errc::permission_denied,
       true},
      {error_code(3, system_category()), std::errc::no_such_file_or_directory, true},
      {error_code(10035, system_category()), std::errc::operation_would_block, true},
      {error_code(5, system_category()), std::errc::io_error, false},
      // ERROR_INVALID_DATA has no row: not EACCES, whatever its number.
      {error_code(13, system_category()), std::errc::permission_denied, false},
      {error_code(EACCES, generic_category()), std::errc::permission_denied, true},
      {error_code(EIO, generic_category()), std::errc::permission_denied, false},
      {error_code(1, caller), std::errc::permission_denied, true},
      {error_code(2, caller), std::errc::permission_denied, false},
  };
  for (const row& r : rows) {
    const std::error_code converted = to_std(r.code);
    EXPECT_EQ(converted == r.condition, r.equal) << r.code;
    EXPECT_EQ(r.condition == converted, r.equal) << r.code;
    EXPECT_EQ(converted == std::make_error_condition(r.condition), r.equal) << r.code;
    // Looks at the default condition alone. A row with (3, caller) and no_such_file_or_directory
    // would not fit this table, as its comparisons above are equal while its default condition is
    // (3, caller).
    EXPECT_EQ(converted.default_error_condition() == std::make_error_condition(r.condition),
              r.equal)
        << r.code;
  }
}

TEST(StdInterop, ConditionsConvert) {
  // Generic conditions become the standard library's own, identical ones.
  EXPECT_EQ(to_std(make_error_condition(errc::permission_denied)),
            std::make_error_condition(std::errc::permission_denied));
  EXPECT_EQ(to_std(error_code(5, system_category()).default_error_condition()),
            std::make_error_condition(std::errc::permission_denied));
  // Compares addresses, because standard categories are equal only when they are the same object.
  // An adapter here would make the condition differ from the standard library's own.
  EXPECT_EQ(&to_std(make_error_condition(errc::io_error)).category(), &std::generic_category());

  // Conditions of other categories go to their adapters and keep comparing
  // through vekra's rules.
  const std::error_condition seven = to_std(error_condition(7, system_category()));
  EXPECT_EQ(&seven.category(), &std_category(system_category()));
  EXPECT_EQ(seven.message(), system_category().message(7));
  EXPECT_TRUE(to_std(error_code(7, system_category())) == seven);
  EXPECT_FALSE(to_std(error_code(5, system_category())) == seven);
  // The numbers differ, yet the code matches the condition 7, so the answer must come from the
  // category's rules and not from comparing values.
  EXPECT_TRUE(to_std(error_code(static_cast<int>(0x80070007u), system_category())) == seven);

  // The caller category's claim on system code 5, asked on the standard side.
  const std::error_condition claimed = to_std(error_condition(2, caller));
  // The code belongs to the system category and the condition to caller, so the match depends on
  // the condition's category being asked: equivalent(code, 2) returns true for system code 5.
  EXPECT_TRUE(to_std(error_code(5, system_category())) == claimed);
  EXPECT_TRUE(to_std(error_code(2, caller)) == claimed);
  EXPECT_FALSE(to_std(error_code(6, system_category())) == claimed);
  // The caller category's own answer for a code of its against a condition.
  const std::error_code three = to_std(error_code(3, caller));
  // Goes through equivalent(3, condition), which must see the standard condition as vekra's
  // generic one to recognize it. The next line repeats it with the operands swapped.
  EXPECT_TRUE(three == std::errc::no_such_file_or_directory);
  EXPECT_TRUE(std::make_error_condition(std::errc::no_such_file_or_directory) == three);
  EXPECT_FALSE(to_std(error_code(4, caller)) == std::errc::no_such_file_or_directory);
  EXPECT_FALSE(three == std::errc::permission_denied);
  // A standard code in std::generic_category() means what the generic code does.
  EXPECT_TRUE(std::make_error_code(std::errc::permission_denied) ==
              to_std(make_error_condition(errc::permission_denied)));
  // The mapping of value 1 applies to a code, not to a condition: the condition (1, caller) stays
  // in its own category and does not stand for permission_denied.
  EXPECT_FALSE(std::make_error_code(std::errc::permission_denied) ==
               to_std(error_condition(1, caller)));
}

TEST(StdInterop, OneAdapterPerCategory) {
  // References to the first answers. The repeated calls and the converted codes below must give
  // these same addresses, since std::error_category compares by identity.
  const std::error_category& system = std_category(system_category());
  const std::error_category& generic = std_category(generic_category());
  const std::error_category& mine = std_category(caller);
  EXPECT_EQ(&std_category(system_category()), &system);
  EXPECT_EQ(&std_category(generic_category()), &generic);
  EXPECT_EQ(&std_category(caller), &mine);
  EXPECT_EQ(&to_std(error_code(1, system_category())).category(), &system);
  EXPECT_EQ(&to_std(error_code(1, generic_category())).category(), &generic);
  EXPECT_EQ(&to_std(error_code(1, caller)).category(), &mine);

  // The standard library's own two categories are in the list as well, so an adapter that was
  // simply one of them would show up as two equal entries.
  const std::error_category* all[] = {&system,
                                      &generic,
                                      &mine,
                                      &std_category(other),
                                      &std::generic_category(),
                                      &std::system_category()};
  for (const std::error_category* a : all) {
    for (const std::error_category* b : all) {
      if (a != b) {
        EXPECT_FALSE(*a == *b) << a->name() << " and " << b->name();
      }
    }
  }
  // Identity makes converted codes equal exactly when the records are.
  EXPECT_EQ(to_std(error_code(5, system_category())), to_std(error_code(5, system_category())));
  EXPECT_NE(to_std(error_code(5, system_category())), to_std(error_code(5, generic_category())));
}

// First conversions of fresh categories from many threads at once: each
// category ends up with exactly one adapter.
TEST(StdInterop, ConcurrentFirstConversionsAgree) {
  struct fresh_category final : error_category {
    const char* name() const noexcept override { return "fresh"; }
    std::string message(int) const override { return "fresh"; }
  };
  // Static, so the categories outlive the test; an adapter leads back to its category's address,
  // as from_std shows below.
  static const fresh_category fresh[4];
  constexpr int threads = 8;
  // Each thread writes its own row, so no lock is needed, and the main thread reads the table
  // after the joins.
  const std::error_category* seen[threads][4] = {};
  std::atomic<bool> go(false);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    // t is captured by value because the loop changes it while earlier threads are running; seen
    // and go are shared and outlive the threads through the joins.
    workers.emplace_back([&seen, &go, t] {
      EXPECT_TRUE(vekra_test::spin_until([&go] { return go.load(); }));
      // Each thread starts at another category: thread 5 visits 1, 2, 3, 0. With 8 threads and 4
      // categories, threads 1 and 5 both begin with category 1 and compete for its first
      // conversion.
      for (int i = 0; i < 4; ++i) seen[t][(i + t) % 4] = &std_category(fresh[(i + t) % 4]);
    });
  }
  // Set after the last thread has been created, so the workers begin converting at nearly the same
  // time instead of one after another.
  go = true;
  for (std::thread& worker : workers) worker.join();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[0][i], &std_category(fresh[i]));
    for (int t = 1; t < threads; ++t) EXPECT_EQ(seen[t][i], seen[0][i]) << t << ' ' << i;
    error_code back;
    // For i = 0 the code's value is 0, so a code that means no error has to convert both ways too
    // and keep its category.
    ASSERT_TRUE(from_std(to_std(error_code(i, fresh[i])), back));
    EXPECT_EQ(&back.category(), &fresh[i]);
  }
}

TEST(StdInterop, FromStdUndoesToStd) {
  const error_code codes[] = {error_code(5, system_category()), error_code(-1, generic_category()),
                              error_code(42, caller)};
  for (const error_code& code : codes) {
    // Starts from an unrelated code, so a from_std that returned true without writing would fail
    // the comparison.
    error_code back(12345, other);
    ASSERT_TRUE(from_std(to_std(code), back)) << code;
    EXPECT_EQ(back, code);
    EXPECT_EQ(from_std(std_category(code.category())), &code.category());

    const error_condition condition(code.value(), code.category());
    error_condition condition_back(12345, other);
    ASSERT_TRUE(from_std(to_std(condition), condition_back)) << code;
    EXPECT_EQ(condition_back, condition);
  }

  // The standard generic category numbers its values as the generic one does.
  error_code from_generic;
  // This code was not made by to_std, yet it converts: std::generic_category() is accepted
  // directly and becomes generic_category(), with the number kept.
  ASSERT_TRUE(from_std(std::make_error_code(std::errc::io_error), from_generic));
  EXPECT_EQ(from_generic, make_error_code(errc::io_error));
  EXPECT_EQ(from_std(std::generic_category()), &generic_category());
}

TEST(StdInterop, ForeignStandardCategoriesDoNotConvertBack) {
  // The standard system category counts as foreign although vekra has a system category as well;
  // the 5 must not be carried over on the strength of a similar name.
  const std::error_code foreign[] = {std::error_code(5, std::system_category()),
                                     std::make_error_code(std::io_errc::stream)};
  for (const std::error_code& code : foreign) {
    error_code out(12345, other);
    // A refusal is reported by the return value and must leave out as it was, so the caller's
    // earlier content stays valid. For a bare category the refusal is a null pointer.
    EXPECT_FALSE(from_std(code, out)) << code.category().name();
    EXPECT_EQ(out, error_code(12345, other)) << "left alone";
    EXPECT_EQ(from_std(code.category()), nullptr);
  }
  error_condition out(12345, other);
  EXPECT_FALSE(from_std(std::error_condition(5, std::system_category()), out));
  EXPECT_EQ(out, error_condition(12345, other));

  // Foreign conditions are compared as the standard base does, by the
  // adapter's default condition.
  EXPECT_FALSE(to_std(error_code(5, system_category())) ==
               std::error_condition(5, std::system_category()));
}

}  // namespace
