// --scan: the codes in a log, found where people and programs print them.
#include <cstdint>
#include <string>
#include <vector>

#include "err.hpp"

namespace vekra {
namespace err {
namespace {

bool is_word(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

bool all_digits(const std::string& word, std::size_t from) {
  if (from >= word.size()) return false;
  for (std::size_t i = from; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
  }
  return true;
}

// Whether the text before line[at] ends with a label that says a code
// follows ("error 5", "code: 5", "GetLastError()=5"): clean_token takes away
// a label, so a label is what it takes away in full.
bool after_label(const std::string& line, std::size_t at) {
  std::size_t end = at;
  while (end > 0 && !is_word(line[end - 1])) --end;
  if (end == at) return false;  // no separator: part of a longer word
  for (std::size_t begin = end; begin > 0 && end - begin < 8;) {
    --begin;
    if (!is_word(line[begin])) break;
    // A word boundary, or one inside a name in camel case (LastError).
    const bool boundary = begin == 0 || !is_word(line[begin - 1]) ||
                          (is_upper(line[begin]) && is_lower(line[begin - 1]));
    if (boundary && clean_token(line.substr(begin, at - begin)).empty()) return true;
  }
  return false;
}

// How sure a word of a log is to be a code.
enum class likelihood {
  none,
  named,    // a code if it reads as a name: 8 bare hexadecimal digits, a
            // decimal number as large as a failure (crash exit codes:
            // -1073741819, 3221225477), which hashes and counters also are
  certain,  // 0x and hexadecimal digits, a name, any number after a label
};

likelihood likelihood_of(const std::string& line, std::size_t at, const std::string& word) {
  const std::size_t sign = word[0] == '-' || word[0] == '+' ? 1 : 0;
  if (word.compare(sign, 2, "0x") == 0 || word.compare(sign, 2, "0X") == 0) {
    return likelihood::certain;
  }
  const parsed_number number = parse_number(word);
  if (!number.is_number) {
    // A name as programs print one: upper case, or with an underscore.
    bool marked = false;
    for (const char c : word) marked = marked || is_upper(c) || c == '_';
    return marked ? likelihood::certain : likelihood::none;
  }
  if (!number.error.empty()) return likelihood::none;
  if (after_label(line, at)) return likelihood::certain;
  const bool eight_digits = sign == 0 && word.size() == 8;
  if (eight_digits && (!all_digits(word, 0) || word[0] == '8' || word[0] == '9')) {
    return likelihood::named;
  }
  if (word.size() - sign == 10 && all_digits(word, sign) &&
      (number.values[0].bits & 0x80000000u) != 0) {
    return likelihood::named;
  }
  return likelihood::none;
}

bool any_name(const std::vector<argument_readings>& groups) {
  for (const argument_readings& group : groups) {
    for (const reading& r : group.readings) {
      if (!r.names.empty()) return true;
    }
  }
  return false;
}

struct finding {
  std::size_t column;  // 1-based, in bytes
  std::string word;
  std::vector<argument_readings> readings;
};

std::vector<finding> findings_of(const std::string& line, system::language_id language) {
  std::vector<finding> found;
  for (std::size_t at = 0; at < line.size();) {
    if (!is_word(line[at])) {
      ++at;
      continue;
    }
    std::size_t begin = at;
    while (at < line.size() && is_word(line[at])) ++at;
    // A sign belongs to a number when nothing of a word stands before it.
    if (begin > 0 && (line[begin - 1] == '-' || line[begin - 1] == '+') &&
        (begin == 1 || !is_word(line[begin - 2])) && line[begin] >= '0' && line[begin] <= '9') {
      --begin;
    }
    const std::string word = line.substr(begin, at - begin);
    const likelihood how = likelihood_of(line, begin, word);
    if (how == likelihood::none) continue;
    const parsed_argument parsed = parse_argument(word);
    if (!parsed.error.empty()) continue;
    std::vector<argument_readings> readings = readings_of(word, parsed, language);
    if (readings.empty() || (how == likelihood::named && !any_name(readings))) continue;
    found.push_back(finding{begin + 1, word, std::move(readings)});
  }
  return found;
}

}  // namespace

outcome scan_log(const std::string& log, bool json, system::language_id language) {
  outcome result{1, "", ""};
  std::size_t number = 1;
  for (std::size_t at = 0; at < log.size(); ++number) {
    std::size_t end = log.find('\n', at);
    const bool ended = end != std::string::npos;
    if (!ended) end = log.size();
    const std::string line = log.substr(at, end - at);
    const std::vector<finding> found = findings_of(line, language);
    if (!json) {
      result.out.append(log, at, end - at + (ended ? 1 : 0));
      if (!ended && !found.empty()) result.out += '\n';
    }
    // The readings end their lines as the log does.
    const bool crlf = !line.empty() && line.back() == '\r';
    for (const finding& f : found) {
      result.status = 0;
      for (const argument_readings& group : f.readings) {
        const std::string token = group.argument + (group.bare_hexadecimal ? " (hexadecimal)" : "");
        if (json) {
          result.out += "{\"line\": " + std::to_string(number) +
                        ", \"column\": " + std::to_string(f.column) +
                        ", \"token\": " + json_string(f.word) +
                        (group.bare_hexadecimal ? ", \"read_as\": \"hexadecimal\"" : "") +
                        ", \"readings\": [";
          for (std::size_t i = 0; i < group.readings.size(); ++i) {
            result.out += (i ? ", " : "") + render_reading_json(group.readings[i]);
          }
          result.out += "]}\n";
          continue;
        }
        std::string lines = render_search_text(group.readings);
        for (std::size_t from = 0; from < lines.size();) {
          const std::size_t next = lines.find('\n', from);
          result.out +=
              "  => " + token + ": " + lines.substr(from, next - from) + (crlf ? "\r\n" : "\n");
          from = next + 1;
        }
      }
    }
    at = end + 1;
  }
  if (result.status != 0) result.err = "vekra-err: no code found\n";
  return result;
}

}  // namespace err
}  // namespace vekra
