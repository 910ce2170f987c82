// UTF-8 decoding and encoding, and case folding from the Unicode Character
// Database's table.
#include "utf8.hpp"

#include <algorithm>
#include <iterator>

#include "err.hpp"

namespace vekra {
namespace err {
namespace {

// Folds the case of UTF-8 text one sequence at a time: fold_case decodes a character,
// fold_character finds it in a sorted constant table, and encode_utf8 appends the result. The
// decoder reports through `length` how far the loop moves on, so a malformed byte costs one step
// and is copied as it is.
struct folding {
  char32_t from;
  char32_t to;
};

// Sorted by `from`, as the generator writes it.
constexpr folding foldings[] = {
#include "case_folding.inc"
};

}  // namespace

char32_t decode_utf8(const std::string& text, std::size_t at, std::size_t& length) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  // Set before any return, so a caller that advances by `length` still moves on after a failure.
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t size;
  char32_t c;
  char32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2, c = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3, c = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4, c = lead & 0x07u, least = 0x10000;
  } else {
    return invalid_utf8;
  }
  if (at + size > text.size()) return invalid_utf8;
  for (std::size_t i = 1; i < size; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return invalid_utf8;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    c = c << 6 | (next & 0x3Fu);
  }
  // `least` catches overlong forms: E0 80 80 decodes to 0, below 0x800. The upper bound is still
  // needed after lead F4, as F4 90 80 80 gives 0x110000.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return invalid_utf8;
  length = size;
  return c;
}

void encode_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t fold_character(char32_t c) {
  const folding* const end = std::end(foldings);
  const folding* const found = std::lower_bound(
      std::begin(foldings), end, c, [](const folding& f, char32_t key) { return f.from < key; });
  // lower_bound stops at the first entry not below `c`, which may be a later character, hence the
  // equality test.
  return found != end && found->from == c ? found->to : c;
}

std::string fold_case(const std::string& text) {
  std::string out;
  for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
    const char32_t c = decode_utf8(text, at, length);
    if (c == invalid_utf8) {
      out += text[at];
    } else {
      encode_utf8(fold_character(c), out);
    }
  }
  return out;
}

}  // namespace err
}  // namespace vekra
