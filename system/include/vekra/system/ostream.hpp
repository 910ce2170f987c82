// vekra/system/ostream.hpp
// -----------------------------------------------------------------------------
//
// Writing records to streams as `category:value`, the category's name and the
// value in decimal: "system:5", "generic:13", "system:-2147024891". This is
// the form for logs and test failure output; for the text meant for people,
// use `message()`, or write a `unicode_message` (unicode.hpp): its UTF-8 text
// to a narrow stream, and on Windows its UTF-16 text to a wide one.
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
//   std::clog << vekra::system::unicode_message(ec, vekra::system::english_language);

#ifndef VEKRA_SYSTEM_OSTREAM_HPP_
#define VEKRA_SYSTEM_OSTREAM_HPP_

#include <ostream>

#include "vekra/system/detail/record_text.hpp"
#include "vekra/system/error_code.hpp"
#include "vekra/system/unicode.hpp"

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

// The item's text, not a record: UTF-8 to a narrow stream, UTF-16 to a wide
// one (Windows), with the stream's width, fill and adjustment applying to the
// whole text (counted in code units).
// Writing the text leaves the thread's last-error value as it was, as making
// it does (unicode.hpp).
inline std::ostream& operator<<(std::ostream& out, const unicode_message& message) {
  const detail::last_error_keeper keep;
  return out << message.utf8();
}
#if defined(_WIN32)
inline std::wostream& operator<<(std::wostream& out, const unicode_message& message) {
  const detail::last_error_keeper keep;
  return out << message.wide();
}
#endif

}  // namespace system
}  // namespace vekra

#endif  // VEKRA_SYSTEM_OSTREAM_HPP_
