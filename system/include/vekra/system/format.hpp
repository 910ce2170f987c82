// vekra/system/format.hpp
// -----------------------------------------------------------------------------
//
// fmt formatters for `error_code` and `error_condition`. A record formats as
// "category:value", the category's name and the value in decimal ("system:5",
// "generic:13"), exactly as `operator<<` (ostream.hpp) writes it; for the text
// meant for people, format `message()` or a `unicode_message` (unicode.hpp),
// whose UTF-8 text formats with the same string specifiers (narrow format
// strings only).
//
// The record formats as one string: the specifiers of a string apply to the
// whole of it (width, fill, alignment, precision), and there is no number
// base. Narrow and wide format strings both work.
//
// Needs the fmt library (version 9 or later) on the include path; this
// header is the only part of vekra that does. There is no std::formatter: the
// standard library's <format> is not yet available to every compiler vekra
// supports.
//
// Thread safety: as safe as the formatting call is; the record is only read.
//
// Example:
//
//   vekra::system::error_code ec(5, vekra::system::system_category());
//   fmt::print("open failed ({}): {}\n", ec, ec.message());
//   // open failed (system:5): Access is denied
//   fmt::format("[{:>10}]", ec);  // "[  system:5]"
//   fmt::print("{}: {}\n", ec, vekra::system::unicode_message(ec));  // system:5: Access is denied

#ifndef VEKRA_SYSTEM_FORMAT_HPP_
#define VEKRA_SYSTEM_FORMAT_HPP_

// Without fmt, one clear error instead of a page of them.
#if defined(__has_include)
#if !__has_include(<fmt/format.h>)
#define VEKRA_SYSTEM_FORMAT_WITHOUT_FMT_
#endif
#endif

#if defined(VEKRA_SYSTEM_FORMAT_WITHOUT_FMT_)
#error "vekra/system/format.hpp needs the fmt library on the include path (libfmt-dev)"
#else

#include <fmt/format.h>

#include <string>

#include "vekra/system/detail/record_text.hpp"
#include "vekra/system/error_code.hpp"
#include "vekra/system/unicode.hpp"

namespace vekra {
namespace system {
namespace detail {

// Formats the record's text with everything fmt's string formatter parses.
template <typename Record, typename Char>
struct record_formatter : fmt::formatter<fmt::basic_string_view<Char>, Char> {
  template <typename FormatContext>
  auto format(const Record& record, FormatContext& ctx) const -> decltype(ctx.out()) {
    const std::basic_string<Char> text = record_text<Char>(
        record.category(), record.value(), [](char c) { return static_cast<Char>(c); });
    return fmt::formatter<fmt::basic_string_view<Char>, Char>::format(
        fmt::basic_string_view<Char>(text.data(), text.size()), ctx);
  }
};

}  // namespace detail
}  // namespace system
}  // namespace vekra

namespace fmt {

template <typename Char>
struct formatter<vekra::system::error_code, Char>
    : vekra::system::detail::record_formatter<vekra::system::error_code, Char> {};

template <typename Char>
struct formatter<vekra::system::error_condition, Char>
    : vekra::system::detail::record_formatter<vekra::system::error_condition, Char> {};

// The UTF-8 text, formatted as a string.
template <>
struct formatter<vekra::system::unicode_message, char> : formatter<string_view, char> {
  template <typename FormatContext>
  auto format(const vekra::system::unicode_message& message, FormatContext& ctx) const
      -> decltype(ctx.out()) {
    const std::string text = message.utf8();
    return formatter<string_view, char>::format(string_view(text.data(), text.size()), ctx);
  }
};

}  // namespace fmt

#endif  // VEKRA_SYSTEM_FORMAT_WITHOUT_FMT_
#endif  // VEKRA_SYSTEM_FORMAT_HPP_
