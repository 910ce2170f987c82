// --scan: the codes in a log, found where people and programs print them, a
// window of the log at a time.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "err.hpp"
#include "utf8.hpp"

namespace vekra {
namespace err {
namespace {

// What a byte of a word is: what a code or a name is made of.
enum : unsigned char {
  word_byte = 1,
  lower_byte = 2,
  underscore_byte = 4,
  hexadecimal_byte = 8,
  digit_byte = 16,
  joining_byte = 32,  // - : . / \\ join the numbers of a date, a time, a version, a path
};

struct word_table {
  unsigned char bits[256];
  constexpr word_table() : bits() {
    for (int c = 0; c < 256; ++c) {
      const bool digit = c >= '0' && c <= '9';
      const bool upper = c >= 'A' && c <= 'Z';
      const bool lower = c >= 'a' && c <= 'z';
      bits[c] = static_cast<unsigned char>(
          (digit || upper || lower || c == '_' ? word_byte : 0) | (lower ? lower_byte : 0) |
          (c == '_' ? underscore_byte : 0) |
          (digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ? hexadecimal_byte : 0) |
          (digit ? digit_byte : 0) |
          (c == '-' || c == ':' || c == '.' || c == '/' || c == '\\' ? joining_byte : 0));
    }
  }
};
constexpr word_table words_of_codes;

unsigned char bits_of(char c) { return words_of_codes.bits[static_cast<unsigned char>(c)]; }
bool is_word(char c) { return (bits_of(c) & word_byte) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_alphanumeric(char c) { return is_word(c) && c != '_'; }

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What the words before a number say it is.
enum class label_kind {
  none,
  quiet,  // not a code: a process id, a time, an offset, a count...
  error,  // a code of the kind its value suggests
  exit,   // an exit code: an NTSTATUS from 0xC0000000, else a Windows code
  status,
  bugcheck,
  hresult,
  ntstatus,
  errno_value,
};

struct label_phrase {
  std::string_view words;  // lower case, one space between words, in reading order
  label_kind kind;
};

// Longer phrases first: "exit code" before "code". A phrase is matched
// against the last words before the number, split at camel case
// (BugcheckCode: bugcheck code) and at what is no letter or digit.
constexpr label_phrase label_phrases[] = {
    {"exited with code", label_kind::exit},
    {"process exit code", label_kind::exit},
    {"bugcheck was", label_kind::bugcheck},
    {"bug check code", label_kind::bugcheck},
    {"bug check", label_kind::bugcheck},
    {"bugcheck code", label_kind::bugcheck},
    {"stop code", label_kind::bugcheck},
    {"stop error", label_kind::bugcheck},
    {"exit code", label_kind::exit},
    {"exit status", label_kind::exit},
    {"exited with", label_kind::exit},
    {"return code", label_kind::exit},
    {"h result", label_kind::hresult},
    {"nt status", label_kind::ntstatus},
    {"process id", label_kind::quiet},
    {"thread id", label_kind::quiet},
    {"event id", label_kind::quiet},
    {"time stamp", label_kind::quiet},
    {"error code", label_kind::error},
    {"last error", label_kind::error},
    {"failure code", label_kind::error},
    {"result code", label_kind::error},
    {"bugcheck", label_kind::bugcheck},
    {"exit", label_kind::exit},
    {"exited", label_kind::exit},
    {"rc", label_kind::exit},
    {"hr", label_kind::hresult},
    {"hresult", label_kind::hresult},
    {"ntstatus", label_kind::ntstatus},
    {"status", label_kind::status},
    {"errno", label_kind::errno_value},
    {"error", label_kind::error},
    {"err", label_kind::error},
    {"code", label_kind::error},
    {"result", label_kind::error},
    {"failed", label_kind::error},
    {"pid", label_kind::quiet},
    {"tid", label_kind::quiet},
    {"process", label_kind::quiet},
    {"thread", label_kind::quiet},
    {"id", label_kind::quiet},
    {"timestamp", label_kind::quiet},
    {"time", label_kind::quiet},
    {"offset", label_kind::quiet},
    {"version", label_kind::quiet},
    {"ver", label_kind::quiet},
    {"build", label_kind::quiet},
    {"count", label_kind::quiet},
    {"line", label_kind::quiet},
    {"column", label_kind::quiet},
    {"col", label_kind::quiet},
    {"size", label_kind::quiet},
    {"length", label_kind::quiet},
    {"bytes", label_kind::quiet},
    {"address", label_kind::quiet},
    {"handle", label_kind::quiet},
    {"port", label_kind::quiet},
    {"flags", label_kind::quiet},
    {"mask", label_kind::quiet},
    {"keywords", label_kind::quiet},
};

// What may stand between a label and its number, or between a label's
// words: spaces and the punctuation of text, XML and JSON fields.
struct gap_table {
  bool gap[256];
  constexpr gap_table() : gap() {
    for (const char c : std::string_view(" \t=:\"'<>()[]{},#-"))
      gap[static_cast<unsigned char>(c)] = true;
  }
};
constexpr gap_table label_gaps;

bool is_label_gap(char c) { return label_gaps.gap[static_cast<unsigned char>(c)]; }

constexpr std::size_t label_words = 4;
constexpr std::size_t longest_gap = 4;
constexpr std::size_t longest_label_word = 24;

// The phrases whose last letter is `c`, longer first as in label_phrases:
// a label is looked for before most numbers of a log.
const std::vector<const label_phrase*>& phrases_ending_in(char c) {
  static const std::vector<std::vector<const label_phrase*>> by_letter = [] {
    std::vector<std::vector<const label_phrase*>> found(128);
    for (const label_phrase& phrase : label_phrases) {
      found[static_cast<unsigned char>(phrase.words.back())].push_back(&phrase);
    }
    return found;
  }();
  return by_letter[static_cast<unsigned char>(c) & 0x7F];
}

// Whether `words` (the words nearest a number, in reading order) end with
// the last word of a phrase of several words.
bool ends_longer_phrase(std::string_view words) {
  // Those last words, each once: a handful.
  static const std::vector<std::string_view> last_words = [] {
    std::vector<std::string_view> found;
    for (const label_phrase& phrase : label_phrases) {
      const std::size_t space = phrase.words.rfind(' ');
      if (space == std::string_view::npos) continue;
      const std::string_view word = phrase.words.substr(space + 1);
      if (std::find(found.begin(), found.end(), word) == found.end()) found.push_back(word);
    }
    return found;
  }();
  const std::size_t space = words.rfind(' ');
  const std::string_view nearest =
      space == std::string_view::npos ? words : words.substr(space + 1);
  return std::find(last_words.begin(), last_words.end(), nearest) != last_words.end();
}

struct label {
  label_kind kind;
  const char* words;  // the phrase, nullptr for none
};

// The label that the text before text[at] ends with, looking no further
// back than `floor`.
label label_before(const char* text, std::size_t floor, std::size_t at) {
  const label none{label_kind::none, nullptr};
  // Every label ends in a letter, which most numbers of a log (times, ids)
  // do not follow.
  std::size_t end = at;
  for (std::size_t gap = 0; end > floor && is_label_gap(text[end - 1]); --end) {
    if (++gap > longest_gap) return none;
  }
  if (end == at || end == floor || !(is_lower(text[end - 1]) || is_upper(text[end - 1]))) {
    return none;
  }
  // The last words in reading order, lower case, parted at camel case
  // (LastError: last error) and by single spaces; written from the end.
  char words[label_words * (2 * longest_label_word + 1)];
  char* const last = words + sizeof words;
  char* first = last;
  std::size_t count = 0;
  while (count < label_words) {
    std::size_t begin = end;
    while (begin > floor && end - begin < longest_label_word && is_alphanumeric(text[begin - 1])) {
      --begin;
    }
    if (begin == end || (begin > floor && is_word(text[begin - 1]))) break;
    if (first != last) *--first = ' ';
    for (std::size_t i = end; i-- > begin;) {
      *--first = ascii_lower(text[i]);
      if (i > begin && is_upper(text[i]) && is_lower(text[i - 1])) {
        *--first = ' ';
        ++count;
      }
    }
    ++count;
    // Words further back matter only before the last word of a longer phrase.
    if (!ends_longer_phrase(std::string_view(first, static_cast<std::size_t>(last - first)))) break;
    end = begin;
    std::size_t gap = 0;
    while (end > floor && is_label_gap(text[end - 1]) && gap <= longest_gap) --end, ++gap;
    if (gap == 0 || gap > longest_gap || end == floor || !is_alphanumeric(text[end - 1])) break;
  }
  const std::size_t length = static_cast<std::size_t>(last - first);
  const char* const said_words = first;
  if (length == 0) return none;  // a longer word or a name ends there
  const std::string_view said(said_words, length);
  for (const label_phrase* const phrase_at : phrases_ending_in(said.back())) {
    const label_phrase& phrase = *phrase_at;
    const std::size_t size = phrase.words.size();
    if (size > said.size() || said.compare(said.size() - size, size, phrase.words) != 0) continue;
    if (size < said.size() && said[said.size() - size - 1] != ' ') continue;
    return label{phrase.kind, phrase.words.data()};
  }
  return none;
}

// A cheap first look for label_before: whether a letter ends the text
// before text[at], the gap after it aside.
bool may_follow_label(const char* text, std::size_t at) {
  std::size_t end = at;
  while (end > 0 && at - end <= longest_gap && is_label_gap(text[end - 1])) --end;
  if (end == at || end == 0 || at - end > longest_gap) return false;
  return is_lower(text[end - 1]) || is_upper(text[end - 1]);
}

bool has_name(const reading& r) {
  if (!r.names.empty()) return true;
  for (const reading& carried : r.carried) {
    if (!carried.names.empty()) return true;
  }
  return false;
}

std::optional<reading> read_as(reading_kind kind, std::uint32_t value, bool named,
                               system::language_id language) {
  return read(target{kind, value, named, false}, language);
}

// The reading a person most likely means by an unlabelled value, or one
// after a label that says only that it is a code.
std::optional<reading> likely_reading(std::uint32_t value, system::language_id language) {
  if (value <= 0xFFFF) {
    if (auto windows = read_as(reading_kind::windows, value, false, language)) return windows;
    return read_as(reading_kind::errno_value, value, false, language);
  }
  std::optional<reading> hresult = read_as(reading_kind::hresult, value, false, language);
  std::optional<reading> ntstatus = read_as(reading_kind::ntstatus, value, false, language);
  if (hresult && !hresult->names.empty()) return hresult;
  if (ntstatus && !ntstatus->names.empty()) return ntstatus;
  if (auto windows = read_as(reading_kind::windows, value, false, language)) return windows;
  if (hresult && has_name(*hresult)) return hresult;
  if (ntstatus) return ntstatus;
  return hresult;
}

std::optional<reading> labelled_reading(std::uint32_t value, label_kind kind,
                                        system::language_id language) {
  switch (kind) {
    case label_kind::bugcheck: return read_as(reading_kind::bugcheck, value, true, language);
    case label_kind::hresult: return read_as(reading_kind::hresult, value, true, language);
    case label_kind::ntstatus: return read_as(reading_kind::ntstatus, value, true, language);
    case label_kind::errno_value:
      if (auto found = read_as(reading_kind::errno_value, value, true, language)) return found;
      break;
    case label_kind::exit:
      if (value >= 0xC0000000u) {
        // An installer exits with its last error, and setupapi.h's codes
        // (0xE0000228) are Windows codes no NTSTATUS names.
        std::optional<reading> status = read_as(reading_kind::ntstatus, value, true, language);
        if (status && status->names.empty()) {
          if (auto windows = read_as(reading_kind::windows, value, false, language)) return windows;
        }
        return status;
      }
      if (value <= 0xFFFF) return read_as(reading_kind::windows, value, true, language);
      break;
    case label_kind::status:
      if (auto found = read_as(reading_kind::ntstatus, value, false, language)) return found;
      break;
    case label_kind::error:
      if (value <= 0xFFFF) return read_as(reading_kind::windows, value, true, language);
      break;
    default: break;
  }
  return likely_reading(value, language);
}

// How a word of the log is read.
enum class form {
  none,
  name,
  prefixed,     // 0x and hexadecimal digits
  decimal,      // digits, perhaps with a sign
  field,        // 8 digits beginning with 8 or 9 standing alone: an HRESULT
  bare_digits,  // 8 hexadecimal digits with a letter among them
};

// A log line's longest word that may still be a code.
constexpr std::size_t longest_code = 80;

struct candidate {
  form how;
  std::uint32_t value;
};

bool stands_alone(char c) {
  return c == '\0' || c == ' ' || c == '\t' || c == ',' || c == ';' || c == '|' || c == '\r' ||
         c == '\n';
}

// What the word text[begin, end) is, `before` and `after` the characters
// around it ('\0' at an edge).
candidate classify(const char* text, std::size_t begin, std::size_t end, char before, char after) {
  candidate c{form::none, 0};
  const std::size_t length = end - begin;
  if (length > longest_code) return c;
  // A number within a date, a time, a version, a GUID or a path is part of it.
  const auto joins = [](char j) {
    return j == '-' || j == ':' || j == '.' || j == '/' || j == '\\';
  };
  const bool within = (joins(before) && begin >= 2 && is_alphanumeric(text[begin - 2])) ||
                      (joins(after) && is_alphanumeric(text[end + 1]));
  bool hexadecimal = length == 8;
  bool marked = false;
  for (std::size_t i = begin; i < end; ++i) {
    hexadecimal = hexadecimal && is_hex_digit(text[i]);
    marked = marked || is_upper(text[i]) || text[i] == '_';
  }
  if (!is_digit(text[begin]) && !hexadecimal) {
    if (marked && length > 2) c.how = form::name;
    return c;
  }
  if (within) return c;
  const parsed_number number = parse_number(std::string(text + begin, length));
  if (!number.is_number || !number.error.empty() || number.values.empty()) return c;
  const parsed_number::value& value = number.values.front();
  c.value = value.bits;
  if (value.bare_hexadecimal) {
    c.how = form::bare_digits;
  } else if (number.values.size() == 2) {
    if (!stands_alone(before) || !stands_alone(after)) return candidate{form::none, 0};
    c.how = form::field;
    c.value = number.values.back().bits;
  } else {
    c.how = length > 2 && (text[begin + 1] == 'x' || text[begin + 1] == 'X') ? form::prefixed
                                                                             : form::decimal;
  }
  return c;
}

// A prefixed number with more than 8 digits is a 64-bit value: a pointer,
// a parameter, a mask.
bool is_wide(const char* text, std::size_t begin, std::size_t end) {
  std::size_t digits = 0;
  for (std::size_t i = begin + 2; i < end; ++i) digits += is_hex_digit(text[i]) ? 1 : 0;
  return digits > 8;
}

// What a token's readings print as, kept for the values a log repeats.
struct rendered {
  bool any;
  bool bare;         // bare digits read as hexadecimal
  bool named;        // a name of its own or of what it carries
  std::string text;  // the lines after "  => TOKEN: ", '\n' after each
  std::string json;  // the readings array
};

}  // namespace

class log_scanner::impl {
 public:
  explicit impl(const scan_options& options) : options_(options) {}

  void feed(const char* data, std::size_t size, std::string& out) {
    while (size > 0) {
      const void* newline = std::memchr(data, '\n', size);
      const std::size_t part =
          newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - data) + 1 : size;
      line_.append(data, part);
      data += part;
      size -= part;
      if (newline) {
        end_line(out);
      } else if (line_.size() - done_ > window) {
        process(false, out);
      }
    }
  }

  void finish(std::string& out) {
    if (!line_.empty() || skipping_) end_line(out);
  }

  bool found() const { return found_; }

 private:
  static constexpr std::size_t window = 65536;
  static constexpr std::size_t context = 256;
  static constexpr std::size_t longest_notes = 1 << 20;

  void end_line(std::string& out) {
    process(true, out);
    if (!options_.json) {
      if (!notes_.empty() && (line_.empty() || line_.back() != '\n')) out += '\n';
      out += notes_;
    }
    notes_.clear();
    line_.clear();
    done_ = emitted_ = 0;
    chars_before_ = 0;
    counted_to_ = 0;
    counted_chars_ = 0;
    skipping_ = false;
    ++line_number_;
  }

  // Reads the words of line_[done_, ...); at the line's end all of them,
  // else those that end well before the window's end, the rest kept.
  void process(bool line_ended, std::string& out) {
    const char* const text = line_.data();
    const std::size_t size = line_.size();
    std::size_t at = done_;
    if (skipping_) {
      while (at < size && is_word(text[at])) ++at;
      if (at < size) skipping_ = false;
    }
    while (at < size) {
      if (!is_word(text[at])) {
        ++at;
        continue;
      }
      const std::size_t begin = at;
      unsigned any = 0;
      unsigned every = hexadecimal_byte | digit_byte;
      for (unsigned bits; at < size && ((bits = bits_of(text[at])) & word_byte) != 0; ++at) {
        any |= bits;
        every &= bits;
      }
      if (!line_ended && at + 2 > size) {
        at = begin;
        break;
      }
      // Words that cannot be codes are passed at once: a code is a number, 8
      // hexadecimal digits, or a name, which has an underscore or is in
      // capitals (NOERROR, WSAECONNRESET).
      const std::size_t length = at - begin;
      if (is_digit(text[begin])) {
        // Most numbers of a log are parts of dates, times and versions, or
        // short decimals (ids, counts) that only a label makes a code.
        const auto joined = [text](std::size_t joint, std::size_t other) {
          return (bits_of(text[joint]) & joining_byte) != 0 &&
                 (bits_of(text[other]) & word_byte) != 0 && text[other] != '_';
        };
        if ((begin >= 2 && joined(begin - 1, begin - 2)) || (at + 1 < size && joined(at, at + 1)))
          continue;
        if ((every & digit_byte) != 0 && length != 8 && length != 10 &&
            !may_follow_label(text, begin)) {
          continue;
        }
      } else if (!(length == 8 && (every & hexadecimal_byte) != 0) &&
                 !((any & underscore_byte) != 0 || ((any & lower_byte) == 0 && length > 2))) {
        continue;
      }
      consider(text, begin, at, out);
    }
    if (!line_ended && at == done_ && size - done_ > window) {
      // One word longer than the window is no code: passed over.
      skipping_ = true;
      at = size;
    }
    done_ = at;
    // The text goes out up to a character's edge: a console gets it as
    // UTF-16, a part at a time.
    std::size_t upto = done_;
    if (!line_ended && upto == size) {
      for (std::size_t back = 1; back <= 3 && back <= upto - emitted_; ++back) {
        const unsigned char c = static_cast<unsigned char>(line_[upto - back]);
        if ((c & 0xC0) == 0x80) continue;
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length > back) upto -= back;
        break;
      }
    }
    if (!options_.json) out.append(line_, emitted_, upto - emitted_);
    emitted_ = upto;
    if (!options_.json && !line_ended && notes_.size() > longest_notes) {
      // A line so long that its readings would fill the memory is parted.
      out += '\n';
      out += notes_;
      notes_.clear();
    }
    if (line_ended) return;
    // Keep what labels may be read from.
    const std::size_t keep = done_ < context ? done_ : context;
    const std::size_t dropped = done_ - keep < emitted_ ? done_ - keep : emitted_;
    if (options_.json) chars_before_ += characters(0, dropped);
    line_.erase(0, dropped);
    counted_to_ = 0;
    counted_chars_ = 0;
    done_ -= dropped;
    emitted_ -= dropped;
  }

  // Characters of the line in line_[from, to): UTF-8 lead bytes and bytes that are no UTF-8.
  std::uint64_t characters(std::size_t from, std::size_t to) const {
    std::uint64_t count = 0;
    for (std::size_t i = from; i < to; ++i) {
      const unsigned char c = static_cast<unsigned char>(line_[i]);
      count += c < 0x80 || c >= 0xC0 ? 1 : 0;
    }
    return count;
  }

  void consider(const char* text, std::size_t begin, std::size_t end, std::string& out) {
    const char before = begin > 0 ? text[begin - 1] : '\0';
    const char after = end < line_.size() ? text[end] : '\0';
    if (before == '@') return;  // an address
    if (is_digit(text[begin])) {
      // Most numbers of a log are short decimals (ids, counts, times): a
      // code only after a label.
      std::size_t digits = begin;
      while (digits < end && is_digit(text[digits])) ++digits;
      std::size_t suffix = digits;
      while (suffix < end && std::strchr("uUlL", text[suffix]) != nullptr) ++suffix;
      const std::size_t length = end - begin;
      if (suffix == end && digits - begin != 10 && length != 8 && !may_follow_label(text, begin)) {
        return;
      }
      const bool prefixed = length > 2 && text[begin] == '0' && (text[begin + 1] | 0x20) == 'x';
      if (suffix != end && !prefixed && length != 8) return;
    }
    candidate c = classify(text, begin, end, before, after);
    if (c.how == form::none) return;
    const bool all = options_.all;
    if (c.how == form::name) {
      if (!is_name(std::string_view(text + begin, end - begin))) return;
      const std::string token(text + begin, end - begin);
      report(token, begin, rendering_of_name(token), label{label_kind::none, nullptr}, out);
      return;
    }
    std::string token(text + begin, end - begin);
    // A sign belongs to a number when nothing of a word stands before it,
    // or after a label with a space between ("exited with code - 1073740791").
    std::size_t start = begin;
    bool negative = false;
    if (c.how == form::decimal && (before == '-' || before == '+') &&
        (begin == 1 || !is_alphanumeric(text[begin - 2]))) {
      negative = before == '-';
      start = begin - 1;
    } else if (c.how == form::decimal && before == ' ' && begin >= 3 &&
               (text[begin - 2] == '-' || text[begin - 2] == '+') && text[begin - 3] == ' ' &&
               label_before(text, 0, begin - 2).kind != label_kind::none) {
      negative = text[begin - 2] == '-';
      start = begin - 2;
    }
    if (start != begin) {
      const parsed_number signed_number =
          parse_number((negative ? "-" : "+") + std::string(text + begin, end - begin));
      if (!signed_number.error.empty() || signed_number.values.size() != 1) return;
      c.value = signed_number.values.front().bits;
      if (start == begin - 2)
        token = (negative ? "-" : "+") + token;
      else
        token = std::string(1, before) + token;
    }
    const label l = label_before(text, 0, start);
    const bool labelled = l.kind != label_kind::none && l.kind != label_kind::quiet;
    if (!all) {
      if (l.kind == label_kind::quiet || c.value == 0) return;
      if (c.how == form::prefixed && is_wide(text, begin, end)) return;
    }
    bool need_name = false;
    switch (c.how) {
      case form::prefixed:
        // Unlabelled, only what has the shape of a failure is a code.
        if (!labelled && !all && c.value < 0x80000000u) return;
        break;
      case form::decimal: {
        const std::size_t digits = end - begin;
        const bool failure = digits == 10 && (c.value & 0x80000000u) != 0;
        if (!labelled) {
          if (!failure) return;
          need_name = true;
        }
        break;
      }
      case form::field:
      case form::bare_digits: need_name = !labelled; break;
      default: return;
    }
    const rendered& r = rendering_of(c.value, labelled ? l.kind : label_kind::none,
                                     c.how == form::field || c.how == form::bare_digits);
    if (!r.any || (need_name && !r.named)) return;
    report(token, start, r, labelled ? l : label{label_kind::none, nullptr}, out);
  }

  void report(const std::string& token, std::size_t at, const rendered& r, const label& l,
              std::string& out) {
    found_ = true;
    if (!options_.json) {
      const bool crlf =
          line_.size() >= 2 && line_.back() == '\n' && line_[line_.size() - 2] == '\r';
      for (std::size_t from = 0; from < r.text.size();) {
        const std::size_t next = r.text.find('\n', from);
        notes_ += "  => " + token + (r.bare ? " (hexadecimal): " : ": ");
        notes_.append(r.text, from, next - from);
        notes_ += crlf ? "\r\n" : "\n";
        from = next + 1;
      }
      return;
    }
    if (at < counted_to_) counted_to_ = 0, counted_chars_ = 0;
    counted_chars_ += characters(counted_to_, at);
    counted_to_ = at;
    out += "{\"line\": " + std::to_string(line_number_) +
           ", \"column\": " + std::to_string(chars_before_ + counted_chars_ + 1) +
           ", \"token\": " + json_string(token);
    if (r.bare) out += ", \"read_as\": \"hexadecimal\"";
    if (l.words) out += ", \"label\": " + json_string(l.words);
    out += ", \"readings\": " + r.json + "}\n";
  }

  const rendered& rendering_of_name(const std::string& name) {
    auto found = by_name_.find(name);
    if (found != by_name_.end()) return found->second;
    if (by_name_.size() > cached) by_name_.clear();
    parsed_argument parsed = parse_argument(name);
    return by_name_.emplace(name, render(readings_of(name, parsed, options_.language), false))
        .first->second;
  }

  const rendered& rendering_of(std::uint32_t value, label_kind kind, bool bare) {
    const std::uint64_t key = std::uint64_t{value} << 8 | static_cast<unsigned>(kind) << 1 | bare;
    auto found = by_value_.find(key);
    if (found != by_value_.end()) return found->second;
    if (by_value_.size() > cached) by_value_.clear();
    std::vector<argument_readings> groups;
    if (options_.all) {
      parsed_argument parsed;
      for (const reading_kind k :
           {reading_kind::windows, reading_kind::hresult, reading_kind::ntstatus,
            reading_kind::bugcheck, reading_kind::errno_value}) {
        parsed.targets.push_back(target{k, value, false, bare});
      }
      groups = readings_of("", parsed, options_.language);
    } else {
      std::optional<reading> r = kind == label_kind::none
                                     ? likely_reading(value, options_.language)
                                     : labelled_reading(value, kind, options_.language);
      if (r) groups.push_back(argument_readings{"", {std::move(*r)}, bare});
    }
    return by_value_.emplace(key, render(groups, bare)).first->second;
  }

  rendered render(const std::vector<argument_readings>& groups, bool bare) const {
    rendered out{false, bare, false, {}, "["};
    for (const argument_readings& group : groups) {
      for (const reading& r : group.readings) {
        out.named = out.named || has_name(r);
        if (out.any) out.json += ", ";
        out.any = true;
        out.json += render_reading_json(r);
        const std::string line = options_.all ? render_search_text({r}) : render_line(r) + '\n';
        out.text += line;
      }
    }
    out.json += ']';
    return out;
  }

  static constexpr std::size_t cached = 4096;

  scan_options options_;
  std::string line_;  // the current line from what labels may still be read from
  std::size_t done_ = 0;
  std::size_t emitted_ = 0;
  bool skipping_ = false;
  std::uint64_t line_number_ = 1;
  std::uint64_t chars_before_ = 0;  // characters of the line dropped from line_
  std::size_t counted_to_ = 0;
  std::uint64_t counted_chars_ = 0;
  std::string notes_;
  bool found_ = false;
  std::unordered_map<std::uint64_t, rendered> by_value_;
  std::unordered_map<std::string, rendered> by_name_;
};

log_scanner::log_scanner(const scan_options& options) : impl_(new impl(options)) {}
log_scanner::~log_scanner() = default;
void log_scanner::feed(const char* text, std::size_t size, std::string& out) {
  impl_->feed(text, size, out);
}
void log_scanner::finish(std::string& out) { impl_->finish(out); }
bool log_scanner::found() const { return impl_->found(); }

}  // namespace err
}  // namespace vekra
