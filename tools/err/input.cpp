// A code as people paste it: the decoration a log puts around it taken off,
// and a number told apart by how it is written.
#include <cstdint>
#include <cstring>
#include <string>

#include "err.hpp"
#include "utf8.hpp"

namespace vekra {
namespace err {
namespace {

// Spaces and the punctuation that logs put around a code.
bool is_decoration(char c) {
  return c != '\0' && std::strchr(" \t\r\n\v\f,;:.()[]{}\"'", c) != nullptr;
}

// The words logs put before a code. "error" before a space is a label;
// before '_' it is the start of a name (ERROR_ACCESS_DENIED).
constexpr const char* labels[] = {"hresult", "hr",     "errno", "error", "err",
                                  "code",    "status", "exit",  "rc"};

// The length of the label that `text` starts with, with the separators after
// it ('=', ':', spaces), or 0.
std::size_t label_length(const std::string& text) {
  for (const char* label : labels) {
    std::size_t i = 0;
    while (label[i] != '\0' && i < text.size() && ascii_lower(text[i]) == label[i]) ++i;
    if (label[i] != '\0') continue;
    const std::size_t word = i;
    while (i < text.size() && (text[i] == '=' || is_decoration(text[i]))) ++i;
    if (i > word || i == text.size()) return i;
  }
  return 0;
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::uint64_t too_large = 0xFFFFFFFFull + 2;

// The digits of text[at...] in `base`, saturated at `too_large`; false when
// there are none or one is not a digit of the base.
bool read_digits(const std::string& text, std::size_t at, unsigned base, std::uint64_t& value) {
  if (at == text.size()) return false;
  value = 0;
  for (; at < text.size(); ++at) {
    const int digit = digit_value(text[at]);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return false;
    value = value * base + static_cast<unsigned>(digit);
    if (value > too_large) value = too_large;
  }
  return true;
}

constexpr std::size_t bare_hexadecimal_digits = 8;

const char bare_too_short[] =
    "not a number (bare hexadecimal is read at 8 digits, as logs print it; write 0x before fewer)";

const char out_of_range[] =
    "out of the 32-bit range (-2147483648 to 4294967295, or 0x0 to 0xFFFFFFFF)";

// `token` without a C suffix (5u, 0x80070005L, 0xC0000005UL) when it is a
// number with one: source code and headers write codes so.
std::string without_suffix(const std::string& token) {
  std::size_t end = token.size();
  int us = 0;
  while (end > 0 && token.size() - end < 3 && std::strchr("uUlL", token[end - 1]) != nullptr) {
    us += token[end - 1] == 'u' || token[end - 1] == 'U';
    --end;
  }
  if (end == token.size() || us > 1) return token;
  const std::size_t at = token[0] == '-' || token[0] == '+' ? 1 : 0;
  if (end <= at || token[at] < '0' || token[at] > '9' || digit_value(token[end - 1]) < 0)
    return token;
  return token.substr(0, end);
}

}  // namespace

std::string clean_token(const std::string& token) {
  std::size_t begin = 0;
  std::size_t end = token.size();
  for (;;) {
    while (begin < end && is_decoration(token[begin])) ++begin;
    while (end > begin && is_decoration(token[end - 1])) --end;
    const std::size_t label = label_length(token.substr(begin, end - begin));
    if (label == 0) break;
    begin += label;
  }
  return token.substr(begin, end - begin);
}

parsed_number parse_number(const std::string& pasted) {
  const std::string token = without_suffix(pasted);
  parsed_number parsed{false, {}, {}};
  const char first = token.empty() ? '\0' : token[0];
  const bool sign = first == '-' || first == '+';
  const std::size_t at = sign ? 1 : 0;
  bool all_hexadecimal = !token.empty();
  bool any_letter = false;
  bool any_digit = false;
  for (const char c : token) {
    all_hexadecimal = all_hexadecimal && digit_value(c) >= 0;
    any_letter = any_letter || digit_value(c) >= 10;
    any_digit = any_digit || (c >= '0' && c <= '9');
  }
  const bool bare_hexadecimal =
      all_hexadecimal && any_letter && token.size() == bare_hexadecimal_digits;
  if (!bare_hexadecimal &&
      (at >= token.size() || digit_value(token[at]) < 0 || digit_value(token[at]) >= 10)) {
    // No digit first: a name, if anything, unless it is hexadecimal digits.
    if (all_hexadecimal && any_digit) parsed = parsed_number{true, bare_too_short, {}};
    return parsed;
  }
  parsed.is_number = true;
  std::uint64_t magnitude = 0;
  if (bare_hexadecimal) {
    read_digits(token, 0, 16, magnitude);
    parsed.values.push_back({static_cast<std::uint32_t>(magnitude), true});
    return parsed;
  }
  const bool prefixed = token.compare(at, 2, "0x") == 0 || token.compare(at, 2, "0X") == 0;
  if (prefixed) {
    if (!read_digits(token, at + 2, 16, magnitude)) {
      parsed.error = "not a number (hexadecimal digits after 0x)";
      return parsed;
    }
  } else if (!read_digits(token, at, 10, magnitude)) {
    parsed.error = all_hexadecimal ? bare_too_short : "not a number";
    return parsed;
  }
  const bool negative = first == '-';
  if (negative ? magnitude > 0x80000000ull : magnitude > 0xFFFFFFFFull) {
    parsed.error = out_of_range;
    return parsed;
  }
  parsed.values.push_back(
      {static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude), false});
  // Windows Update logs print HRESULTs as 8 hexadecimal digits, often with
  // no letter among them: both readings, then.
  if (!sign && !prefixed && token.size() == bare_hexadecimal_digits &&
      (first == '8' || first == '9')) {
    read_digits(token, 0, 16, magnitude);
    parsed.values.push_back({static_cast<std::uint32_t>(magnitude), true});
  }
  return parsed;
}

}  // namespace err
}  // namespace vekra
