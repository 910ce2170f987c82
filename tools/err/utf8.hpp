// UTF-8 for vekra-err's own use: one character at a time, the case folding
// that its search compares with, and the ASCII case that names compare in.
#ifndef VEKRA_TOOLS_ERR_UTF8_HPP_
#define VEKRA_TOOLS_ERR_UTF8_HPP_

#include <cstddef>
#include <string>

namespace vekra {
namespace err {

// What decode_utf8 gives for a byte that starts no valid UTF-8 sequence.
constexpr char32_t invalid_utf8 = 0xFFFFFFFF;

// The character that starts at text[at] and its length in bytes;
// `invalid_utf8` and one byte for a byte that starts no valid sequence
// (overlong forms, surrogates and values above U+10FFFF included).
char32_t decode_utf8(const std::string& text, std::size_t at, std::size_t& length);

// Appends `c` (at most U+10FFFF) to `out`.
void encode_utf8(char32_t c, std::string& out);

// The character `c` folds onto (Unicode's simple case folding), or `c`.
char32_t fold_character(char32_t c);

// `c` in lower case when it is an ASCII capital, else `c`: code names, labels
// and locale names are ASCII, and compare in any case.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace err
}  // namespace vekra

#endif  // VEKRA_TOOLS_ERR_UTF8_HPP_
