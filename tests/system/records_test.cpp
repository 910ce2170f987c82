// The records, their comparisons and the category interface, as a caller
// compiled against the header sees them.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bounded_wait.hpp"
#include "caller_category.hpp"
#include "vekra/system/error_code.hpp"

namespace {

using vekra::system::error_category;
using vekra::system::error_code;
using vekra::system::error_condition;
using vekra::system::generic_category;
using vekra::system::system_category;

const caller_category caller;

// Field by field, the shape separately built code relies on.
struct record_image {
  std::int32_t value;
  const void* category;
};

template <typename Record>
record_image image_of(const Record& record) {
  static_assert(sizeof(Record) == sizeof(record_image), "record size");
  record_image image;
  std::memcpy(&image, &record, sizeof image);
  return image;
}

TEST(Records, LayoutIsValueThenCategoryAddress) {
  const error_code code(-7, system_category());
  const error_condition condition(INT_MIN, generic_category());
  EXPECT_EQ(offsetof(record_image, category), sizeof(void*));
  EXPECT_EQ(image_of(code).value, -7);
  EXPECT_EQ(image_of(code).category, &system_category());
  EXPECT_EQ(image_of(condition).value, INT_MIN);
  EXPECT_EQ(image_of(condition).category, &generic_category());
  // Each Windows target's layout in bytes, as its callers were compiled.
#if defined(_WIN64)
  const std::size_t category_offset = 8, record_size = 16;
#elif defined(_WIN32)
  const std::size_t category_offset = 4, record_size = 8;
#else
  const std::size_t category_offset = sizeof(void*), record_size = 2 * sizeof(void*);
#endif
  EXPECT_EQ(offsetof(record_image, category), category_offset);
  EXPECT_EQ(sizeof(error_code), record_size);
  EXPECT_EQ(sizeof(error_condition), record_size);
}

// The slot of a virtual operation, read from a pointer to member: the C++ ABI
// of the x86 targets stores 1 + the slot's byte offset in the vtable. ARM's
// variant, where a function's address may have its low bit set, stores the
// offset itself and marks a virtual member in the adjustment's low bit.
template <typename Member>
std::size_t slot_of(Member member) {
  struct {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  } representation;
  static_assert(sizeof(member) == sizeof(representation), "pointer to member layout");
  std::memcpy(&representation, &member, sizeof representation);
#if defined(__aarch64__) || defined(__arm__)
  EXPECT_EQ(representation.adjustment & 1, 1) << "not a virtual member";
  EXPECT_EQ(representation.pointer % sizeof(void*), 0u);
  return representation.pointer / sizeof(void*);
#else
  EXPECT_EQ(representation.pointer % sizeof(void*), 1u) << "not a virtual member";
  return (representation.pointer - 1) / sizeof(void*);
#endif
}

TEST(Records, VirtualOperationsKeepTheirOrder) {
  // No noexcept in these types: before C++17 it is not part of a type.
  using by_condition = bool (error_category::*)(int, const error_condition&) const;
  using by_code = bool (error_category::*)(const error_code&, int) const;
  // Slots 0 and 1 are the two destructors.
  EXPECT_EQ(slot_of(&error_category::name), 2u);
  EXPECT_EQ(slot_of(&error_category::message), 3u);
  EXPECT_EQ(slot_of(&error_category::default_error_condition), 4u);
  EXPECT_EQ(slot_of(static_cast<by_condition>(&error_category::equivalent)), 5u);
  EXPECT_EQ(slot_of(static_cast<by_code>(&error_category::equivalent)), 6u);
}

TEST(Records, LibraryObjectsAnswerThroughTheSlotsCallersUse) {
  // Calls the function in slot 2 of each library object's vtable directly:
  // a non-virtual pointer to member holds a plain function address, so the
  // compiler applies the member calling convention of the target.
  using name_operation = const char* (error_category::*)() const;
  for (const error_category* category : {&generic_category(), &system_category()}) {
    const void* const* vtable;
    // The object's first word is its vtable pointer, read on purpose.
    std::memcpy(&vtable, static_cast<const void*>(category), sizeof vtable);
    struct {
      const void* function;
      std::ptrdiff_t adjustment;
    } representation = {vtable[2], 0};
    name_operation slot;
    static_assert(sizeof slot == sizeof representation, "pointer to member layout");
    std::memcpy(&slot, &representation, sizeof slot);
    EXPECT_STREQ((category->*slot)(), category->name());
  }
}

TEST(Records, DefaultsAndMutators) {
  const error_code no_error;
  EXPECT_EQ(no_error.value(), 0);
  EXPECT_EQ(&no_error.category(), &system_category());
  EXPECT_FALSE(no_error);
  const error_condition no_condition;
  EXPECT_EQ(no_condition.value(), 0);
  EXPECT_EQ(&no_condition.category(), &generic_category());

  error_code code(5, caller);
  EXPECT_TRUE(code);
  EXPECT_EQ(code.message(), "caller 5");
  code.assign(9, generic_category());
  EXPECT_EQ(code, error_code(9, generic_category()));
  code.clear();
  EXPECT_EQ(code, error_code());

  error_condition condition(3, caller);
  EXPECT_EQ(condition.message(), "caller 3");
  condition.clear();
  EXPECT_EQ(condition, error_condition());
}

TEST(Records, EqualityNeedsTheSameCategoryObjectAndValue) {
  // A second object of the same class is another category.
  const caller_category other_caller;
  struct row {
    error_code a, b;
    bool equal;
  } const rows[] = {
      {{5, caller}, {5, caller}, true},
      {{5, caller}, {6, caller}, false},
      {{5, caller}, {5, other_caller}, false},
      {{0, generic_category()}, {0, system_category()}, false},
  };
  for (const row& r : rows) {
    EXPECT_EQ(r.a == r.b, r.equal) << r.a.value() << " vs " << r.b.value();
    EXPECT_EQ(r.a != r.b, !r.equal);
    const error_condition ca(r.a.value(), r.a.category()), cb(r.b.value(), r.b.category());
    EXPECT_EQ(ca == cb, r.equal);
    EXPECT_EQ(ca != cb, !r.equal);
  }
}

// The order is a strict weak order (here even a total one): by category
// first, and by value only within one category. Both records and both
// directions of every pair, across two categories, with the smaller value in
// the greater category among them.
template <typename Record>
void expect_ordered_by_category_then_value(const error_category& low, const error_category& high) {
  const Record records[] = {Record(-7, low),  Record(1, low),  Record(9, low),
                            Record(-7, high), Record(1, high), Record(9, high)};
  const std::size_t count = sizeof records / sizeof records[0];
  // Listed in ascending order, so position decides.
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = 0; j < count; ++j) {
      EXPECT_EQ(records[i] < records[j], i < j)
          << records[i].value() << (i < 3 ? " low" : " high") << " < " << records[j].value()
          << (j < 3 ? " low" : " high");
    }
  }
}

TEST(Records, OrderIsByCategoryThenValue) {
  const caller_category second;
  EXPECT_NE(caller < second, second < caller);
  const error_category& low = caller < second ? static_cast<const error_category&>(caller) : second;
  const error_category& high =
      caller < second ? static_cast<const error_category&>(second) : caller;
  expect_ordered_by_category_then_value<error_code>(low, high);
  expect_ordered_by_category_then_value<error_condition>(low, high);
}

TEST(Categories, BaseDefaultConditionKeepsValueAndCategory) {
  for (int value : {0, 1, -1, 13, INT_MIN, INT_MAX}) {
    for (const error_category* category :
         {static_cast<const error_category*>(&caller), &generic_category()}) {
      const error_condition condition = category->default_error_condition(value);
      EXPECT_EQ(condition.value(), value);
      EXPECT_EQ(&condition.category(), category);
    }
  }
}

TEST(Categories, EquivalentHooks) {
  // The code's category maps the code, then compares.
  EXPECT_TRUE(caller.equivalent(4, error_condition(4, caller)));
  EXPECT_FALSE(caller.equivalent(4, error_condition(4, generic_category())));
  EXPECT_FALSE(caller.equivalent(4, error_condition(5, caller)));
  EXPECT_TRUE(generic_category().equivalent(EACCES, error_condition(EACCES, generic_category())));
  EXPECT_FALSE(generic_category().equivalent(EACCES, error_condition(EACCES, system_category())));
  EXPECT_FALSE(
      generic_category().equivalent(EACCES + 1, error_condition(EACCES, generic_category())));

  // The condition's category only recognises its own codes, unmapped.
  EXPECT_TRUE(caller.equivalent(error_code(4, caller), 4));
  EXPECT_FALSE(caller.equivalent(error_code(4, caller), 5));
  EXPECT_FALSE(caller.equivalent(error_code(4, generic_category()), 4));
  EXPECT_TRUE(generic_category().equivalent(error_code(EACCES, generic_category()), EACCES));
  EXPECT_FALSE(generic_category().equivalent(error_code(EACCES, system_category()), EACCES));
  EXPECT_FALSE(generic_category().equivalent(error_code(5, system_category()), EACCES));
}

// A category whose condition hook recognises a foreign code, to show that
// code == condition asks the condition's category too.
class lenient_category final : public error_category {
 public:
  const char* name() const noexcept override { return "lenient"; }
  std::string message(int) const override { return "lenient"; }
  bool equivalent(const error_code& code, int condition) const noexcept override {
    return code.category() == caller && code.value() == condition * 10;
  }
};

TEST(Records, CodeEqualsConditionWhenEitherHookSaysSo) {
  const lenient_category lenient;
  const error_code code(30, caller);
  EXPECT_TRUE(code == error_condition(30, caller));  // code's hook
  EXPECT_TRUE(code == error_condition(3, lenient));  // condition's hook
  EXPECT_TRUE(error_condition(3, lenient) == code);
  EXPECT_FALSE(code != error_condition(3, lenient));
  EXPECT_TRUE(code != error_condition(4, lenient));
  EXPECT_TRUE(error_condition(30, generic_category()) != code);
}

TEST(Categories, Names) {
  EXPECT_STREQ(generic_category().name(), "generic");
  EXPECT_STREQ(system_category().name(), "system");
  EXPECT_EQ(system_category().name(), system_category().name());
}

TEST(Categories, ThrowsHoldsNoErrorInTheSystemCategory) {
  EXPECT_EQ(vekra::system::throws.value(), 0);
  EXPECT_EQ(&vekra::system::throws.category(), &system_category());
}

TEST(Categories, EveryThreadGetsTheSameObjects) {
  constexpr int thread_count = 16;
  std::vector<const error_category*> generic(thread_count), system(thread_count);
  std::atomic<int> ready(0);
  std::vector<std::thread> threads;
  for (int i = 0; i < thread_count; ++i) {
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      // All at once, for as long as the others take to arrive.
      EXPECT_TRUE(vekra_test::spin_until([&] { return ready.load() == thread_count; }));
      generic[static_cast<std::size_t>(i)] = &generic_category();
      system[static_cast<std::size_t>(i)] = &system_category();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < thread_count; ++i) {
    EXPECT_EQ(generic[static_cast<std::size_t>(i)], &generic_category());
    EXPECT_EQ(system[static_cast<std::size_t>(i)], &system_category());
  }
  EXPECT_NE(&generic_category(), &system_category());
}

}  // namespace
