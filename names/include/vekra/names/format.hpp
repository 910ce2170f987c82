// vekra/names/format.hpp
// -----------------------------------------------------------------------------
//
// An fmt formatter for `named` (names.hpp): "{}" writes describe(code),
// "{:t}" adds ": " and the code's message().
//
// Needs the fmt library (version 9 or later) on the include path; this and
// vekra/system/format.hpp are the only headers of vekra that do.
//
// Thread safety: as safe as the formatting call and the code's message() are.
//
// Example:
//
//   vekra::system::error_code ec(5, vekra::system::system_category());
//   fmt::print("open failed: {}\n", vekra::names::named(ec));
//   // open failed: ERROR_ACCESS_DENIED (system 5)
//   fmt::print("open failed: {:t}\n", vekra::names::named(ec));
//   // open failed: ERROR_ACCESS_DENIED (system 5): Access is denied

#ifndef VEKRA_NAMES_FORMAT_HPP_
#define VEKRA_NAMES_FORMAT_HPP_

// Without fmt, one clear error instead of a page of them.
#if defined(__has_include)
#if !__has_include(<fmt/format.h>)
#define VEKRA_NAMES_FORMAT_WITHOUT_FMT_
#endif
#endif

#if defined(VEKRA_NAMES_FORMAT_WITHOUT_FMT_)
#error "vekra/names/format.hpp needs the fmt library on the include path (libfmt-dev)"
#else

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "vekra/names/names.hpp"

namespace fmt {

template <>
struct formatter<vekra::names::named_code, char> {
  bool text = false;

  template <typename ParseContext>
  FMT_CONSTEXPR auto parse(ParseContext& ctx) -> decltype(ctx.begin()) {
    auto it = ctx.begin();
    if (it != ctx.end() && *it == 't') {
      text = true;
      ++it;
    }
    if (it != ctx.end() && *it != '}') throw format_error("vekra::names::named takes {} or {:t}");
    return it;
  }

  template <typename FormatContext>
  auto format(const vekra::names::named_code& item, FormatContext& ctx) const
      -> decltype(ctx.out()) {
    const std::string line = text ? item.with_text().str() : item.str();
    return std::copy(line.begin(), line.end(), ctx.out());
  }
};

}  // namespace fmt

#endif  // VEKRA_NAMES_FORMAT_WITHOUT_FMT_
#endif  // VEKRA_NAMES_FORMAT_HPP_
