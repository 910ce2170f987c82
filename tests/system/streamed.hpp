// What `os << record` writes, as a string of the stream's character type.
#pragma once

#include <sstream>
#include <string>

#include "vekra/system/ostream.hpp"

template <typename Char = char, typename Record>
std::basic_string<Char> streamed(const Record& record) {
  std::basic_ostringstream<Char> out;
  out << record;
  return out.str();
}
