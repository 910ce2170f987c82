// vekra/system/detail/record_text.hpp
// -----------------------------------------------------------------------------
//
// The "category:value" text of a record ("system:5", "generic:13"), shared by
// the stream operators (ostream.hpp) and the fmt formatters (format.hpp) so
// that both print a record alike.
//
// Not part of the public interface; used by vekra's own headers only.

#ifndef VEKRA_SYSTEM_DETAIL_RECORD_TEXT_HPP_
#define VEKRA_SYSTEM_DETAIL_RECORD_TEXT_HPP_

#include <string>

#include "vekra/system/error_code.hpp"

namespace vekra {
namespace system {
namespace detail {

// The category's name, a colon and the value in decimal, each character
// turned into `Char` by `widen` (a stream's own widening, or a plain
// conversion where there is no stream).
template <typename Char, typename Traits = std::char_traits<Char>, typename Widen>
std::basic_string<Char, Traits> record_text(const error_category& category, int value,
                                            Widen widen) {
  std::string narrow(category.name());
  narrow += ':';
  narrow += std::to_string(value);
  std::basic_string<Char, Traits> text;
  text.reserve(narrow.size());
  for (const char c : narrow) text.push_back(widen(c));
  return text;
}

}  // namespace detail
}  // namespace system
}  // namespace vekra

#endif  // VEKRA_SYSTEM_DETAIL_RECORD_TEXT_HPP_
