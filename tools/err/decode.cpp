// A log's bytes as UTF-8, whatever Windows wrote it in.
#include <string>

#include "err.hpp"
#include "utf8.hpp"

namespace vekra {
namespace err {
namespace {

// Bytes enough to tell UTF-16 without a byte order mark from UTF-8.
constexpr std::size_t sample = 512;

// Whether `data` looks like UTF-16LE text: of each two bytes the second is
// zero (ASCII, Latin-1) and the first mostly is not.
bool looks_utf16le(const std::string& data) {
  // Looks at no more than 256 pairs; an odd last byte is left out.
  const std::size_t pairs = (data.size() < sample ? data.size() : sample) / 2;
  if (pairs == 0) return false;
  std::size_t ascii = 0;
  std::size_t zero_odd = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    const bool low = data[2 * i] != '\0';
    const bool high_zero = data[2 * i + 1] == '\0';
    zero_odd += high_zero ? 1 : 0;
    ascii += low && high_zero ? 1 : 0;
  }
  // Needs 90% of the second bytes zero and half of the pairs to be a nonzero byte followed by
  // zero. For 256 pairs that is 231 and 128. The second test rejects data that is mostly zero
  // bytes.
  return zero_odd * 10 >= pairs * 9 && ascii * 2 >= pairs;
}

}  // namespace

void text_decoder::decode(const char* data, std::size_t size, std::string& out) {
  if (encoding_ != encoding::unknown) {
    convert(data, size, out);
    return;
  }
  held_.append(data, size);
  // Four bytes hold the longest mark, three bytes, or two whole UTF-16 units for the guess.
  if (held_.size() < 4) return;
  // With the encoding still unknown, finish() settles it and converts what was held; it does not
  // end the input here.
  finish(out);
}

void text_decoder::finish(std::string& out) {
  if (encoding_ == encoding::unknown) {
    std::string start;
    // Empties `held_` first, because convert() would take leftover bytes there for the first half
    // of a UTF-16 unit.
    start.swap(held_);
    std::size_t mark = 0;
    if (start.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      encoding_ = encoding::utf8, mark = 3;
    } else if (start.compare(0, 2, "\xFF\xFE") == 0) {
      encoding_ = encoding::utf16le, mark = 2;
    } else if (start.compare(0, 2, "\xFE\xFF") == 0) {
      encoding_ = encoding::utf16be, mark = 2;
    } else {
      encoding_ = looks_utf16le(start) ? encoding::utf16le : encoding::utf8;
    }
    convert(start.data() + mark, start.size() - mark, out);
    return;
  }
  // The end: what is held is no character.
  if (high_ != 0 || !held_.empty()) encode_utf8(0xFFFD, out);
  high_ = 0;
  held_.clear();
}

void text_decoder::convert(const char* data, std::size_t size, std::string& out) {
  if (encoding_ == encoding::utf8) {
    out.append(data, size);
    return;
  }
  const bool little = encoding_ == encoding::utf16le;
  std::size_t at = 0;
  // An odd byte from the last call is the first half of a unit, completed by the first byte of
  // this one.
  if (!held_.empty() && size > 0) {
    held_ += data[0];
    at = 1;
  }
  const auto unit_at = [little](const char* p) {
    const unsigned char a = static_cast<unsigned char>(p[0]);
    const unsigned char b = static_cast<unsigned char>(p[1]);
    return static_cast<char32_t>(little ? a | b << 8 : b | a << 8);
  };
  const auto take = [&](char32_t unit) {
    if (high_ != 0) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // For example 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        encode_utf8(0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00), out);
        high_ = 0;
        return;
      }
      // The waiting high surrogate has no partner; it is replaced, and the current unit is then
      // handled on its own below.
      encode_utf8(0xFFFD, out);
      high_ = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      encode_utf8(0xFFFD, out);
    } else if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else {
      encode_utf8(unit, out);
    }
  };
  if (held_.size() == 2) {
    take(unit_at(held_.data()));
    held_.clear();
  }
  // Five bytes make two units, and the fifth byte is held for the next call.
  for (; at + 1 < size; at += 2) take(unit_at(data + at));
  if (at < size) held_.assign(data + at, 1);
}

}  // namespace err
}  // namespace vekra
