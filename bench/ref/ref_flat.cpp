// The flat-array category: the system category's mapping, read off the library
// once into an array with one entry per 16-bit Windows code.
#include <cstdint>
#include <string>

#include "ref.hpp"

namespace vekra_bench {
namespace {

using vekra::system::error_category;
using vekra::system::error_condition;

constexpr std::int16_t no_row = -1;

struct flat_table {
  flat_table() noexcept
      : generic(&vekra::system::generic_category()), system(&vekra::system::system_category()) {
    for (std::int32_t code = 0; code < 65536; ++code) {
      const error_condition c = system->default_error_condition(code);
      value[code] = &c.category() == generic ? static_cast<std::int16_t>(c.value()) : no_row;
    }
  }
  const error_category* generic;
  const error_category* system;
  std::int16_t value[65536];
};

// Filled while the library loads, after vekra_system, which it depends on.
const flat_table g_table;

class flat_error_category final : public error_category {
 public:
  const char* name() const noexcept override { return "flat"; }
  std::string message(int value) const override { return g_table.system->message(value); }

  error_condition default_error_condition(int value) const noexcept override {
    const flat_table& t = g_table;
    std::uint32_t code = static_cast<std::uint32_t>(value);
    // A FACILITY_WIN32 failure carrying code 0 stays itself: a failure never
    // maps onto "no error".
    if (value < 0 && ((code >> 16) & 0x1FFFu) == 7u && (code & 0xFFFFu) != 0) code &= 0xFFFFu;
    if (code < 65536u && t.value[code] != no_row) return error_condition(t.value[code], *t.generic);
    return error_condition(static_cast<int>(code), *t.system);
  }
};

}  // namespace

const error_category& flat_category() noexcept {
  static const flat_error_category category;
  return category;
}

}  // namespace vekra_bench
