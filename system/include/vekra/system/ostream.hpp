// vekra/system/ostream.hpp
// -----------------------------------------------------------------------------
//
// Writing records to streams as `category:value`, the category's name and the
// value in decimal: "system:5", "generic:13", "system:-2147024891". This is
// the form for logs and test failure output; for the text meant for people,
// use `message()`.
//
// The item is written as one unit: the stream's width, fill and adjustment
// apply to the whole of it, and its number base does not apply (the value is
// always decimal). Works with any character type.
//
// Thread safety: as safe as writing to the stream is; the record is only read.
//
// Example:
//
//   vekra::system::error_code ec(5, vekra::system::system_category());
//   std::clog << "open failed (" << ec << "): " << ec.message() << '\n';
//   // open failed (system:5): Access is denied

#ifndef VEKRA_SYSTEM_OSTREAM_HPP_
#define VEKRA_SYSTEM_OSTREAM_HPP_

#include <ostream>

#include "vekra/system/detail/record_text.hpp"
#include "vekra/system/error_code.hpp"

namespace vekra {
namespace system {
namespace detail {

template <typename Char, typename Traits>
std::basic_ostream<Char, Traits>& write_record(std::basic_ostream<Char, Traits>& out,
                                               const error_category& category, int value) {
  return out << record_text<Char, Traits>(category, value, [&out](char c) { return out.widen(c); });
}

}  // namespace detail

template <typename Char, typename Traits>
std::basic_ostream<Char, Traits>& operator<<(std::basic_ostream<Char, Traits>& out,
                                             const error_code& code) {
  return detail::write_record(out, code.category(), code.value());
}

template <typename Char, typename Traits>
std::basic_ostream<Char, Traits>& operator<<(std::basic_ostream<Char, Traits>& out,
                                             const error_condition& condition) {
  return detail::write_record(out, condition.category(), condition.value());
}

}  // namespace system
}  // namespace vekra

#endif  // VEKRA_SYSTEM_OSTREAM_HPP_
