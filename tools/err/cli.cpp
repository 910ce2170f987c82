// The command line: options, validation of every argument before anything is
// printed, and the exit status.
#include <cstddef>
#include <string>
#include <vector>

#include "err.hpp"
#include "utf8.hpp"

#ifndef VEKRA_ERR_VERSION
#error "the build defines VEKRA_ERR_VERSION"
#endif

namespace vekra {
namespace err {
namespace {

// Status when the request is refused or its input cannot be read; such an outcome has an empty
// out, so no partial results are printed.
constexpr int usage_error = 2;
// Unlike a usage error, this status can come with output: read_codes still returns the readings of
// the other codes.
constexpr int no_reading = 1;

// The text of --help, from the manual page (generated, see usage.inc).
const char usage[] =
#include "usage.inc"
    ;

// How much of an argument a message quotes: a line stays a line.
constexpr std::size_t quoted_characters = 80;

// Spelled out because std::isspace depends on the locale and is undefined for a negative char,
// such as a UTF-8 byte where char is signed.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v'; }

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    while (at < text.size() && is_space(text[at])) ++at;
    const std::size_t begin = at;
    while (at < text.size() && !is_space(text[at])) ++at;
    if (at > begin) words.push_back(text.substr(begin, at - begin));
  }
  return words;
}

const char no_reading_why[] =
    "no reading (no Windows code with a name, text or portable condition, no HRESULT, NTSTATUS, "
    "bugcheck code or errno value)";

// One code to read, and where it came from for a message.
struct operand {
  std::string text;
  std::string where;  // "" for the command line
};

std::string json_object(const std::vector<std::pair<const char*, std::string>>& fields) {
  std::string out = "{";
  for (const auto& field : fields) {
    // out starts as a lone "{", so a size above 1 means a field is already there and a comma is
    // due.
    out +=
        (out.size() > 1 ? ", " : "") + json_string(field.first) + ": " + json_string(field.second);
  }
  return out + "}\n";
}

}  // namespace

std::string quoted(const std::string& argument) {
  std::string text = "'";
  std::size_t characters = 0;
  std::size_t at = 0;
  // decode_utf8 sets length, and the step then advances by that many bytes while counting one
  // character, so the limit does not split a character. With 100 two-byte letters the loop ends at
  // byte 160 of 200, and the bytes left over bring on the suffix below.
  for (std::size_t length = 0; at < argument.size() && characters < quoted_characters;
       at += length, ++characters) {
    const char32_t c = decode_utf8(argument, at, length);
    // A line break in the argument would split the message, so control characters and undecodable
    // bytes show as '?'.
    if (c < 0x20 || c == 0x7F || c == invalid_utf8) {
      text += '?';
    } else {
      text.append(argument, at, length);
    }
  }
  text += '\'';
  if (at < argument.size()) text += "... (" + std::to_string(argument.size()) + " bytes)";
  return text;
}

// Ends in a line break, so refusals can be joined with += and still take a line apiece. Callers
// test the joined text for emptiness to learn whether anything was refused.
std::string refusal(const std::string& argument, const std::string& why) {
  return "vekra-err: " + quoted(argument) + ": " + why + '\n';
}

std::vector<argument_readings> readings_of(const std::string& shown, const parsed_argument& parsed,
                                           system::language_id language) {
  std::vector<argument_readings> groups;
  for (const target& t : parsed.targets) {
    // The comparison is with the last group alone: a run of targets with the same bare_hexadecimal
    // shares a group, and a change starts a new one. A number read both as decimal and as bare
    // hexadecimal thus gives two groups under the same shown text.
    if (groups.empty() || groups.back().bare_hexadecimal != t.bare_hexadecimal) {
      groups.push_back(argument_readings{shown, {}, t.bare_hexadecimal});
    }
    std::optional<reading> r = read(t, language);
    if (r) groups.back().readings.push_back(std::move(*r));
  }
  // Groups without a reading are dropped here and not above, because back() needs the current
  // group even while it is empty. An empty result tells read_codes that the code has no reading.
  std::vector<argument_readings> found;
  for (argument_readings& group : groups) {
    if (!group.readings.empty()) found.push_back(std::move(group));
  }
  return found;
}

namespace {

// What the command line asks for.
struct request {
  bool json = false;
  bool searching = false;
  bool scanning = false;
  bool help = false;
  bool version = false;
  system::language_id language = system::default_language;
  std::vector<std::string> operands;
  // Must stay as long as operands, since gather_codes indexes both with one i.
  std::vector<bool> standard_input;  // per operand: a "-" before any "--"
  std::string refused;               // the refusals of options, one line each
};

request parse_options(const std::vector<std::string>& arguments) {
  request asked;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Keeps -1 or -2147483648 from being taken for an option. The size test comes first because
    // argument[1] is read.
    const bool number_like = argument.size() > 1 && (argument[0] == '-' || argument[0] == '+') &&
                             argument[1] >= '0' && argument[1] <= '9';
    // A lone "-" and an empty argument are operands too, being shorter than two characters.
    if (options_ended || argument.size() < 2 || argument[0] != '-' || number_like) {
      asked.operands.push_back(argument);
      asked.standard_input.push_back(!options_ended && argument == "-");
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      asked.help = true;
    } else if (argument == "--version") {
      asked.version = true;
    } else if (argument == "--json") {
      asked.json = true;
    } else if (argument == "--search") {
      asked.searching = true;
    } else if (argument == "--scan") {
      asked.scanning = true;
    } else if (argument == "--lang" || argument.compare(0, 7, "--lang=") == 0) {
      std::string value;
      // "--lang" has six characters, so a longer argument here starts with "--lang=" and substr(7)
      // is in range, giving "" when nothing follows the sign. Otherwise the next argument is
      // consumed as the value, even if it begins with '-'.
      if (argument.size() > 6) {
        value = argument.substr(7);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        asked.refused += refusal(argument, "needs a language (see vekra-err --help)");
        continue;
      }
      const std::optional<system::language_id> id = parse_language(value);
      if (id) {
        asked.language = *id;
      } else {
        asked.refused += refusal(value,
                                 "not a language for --lang (a tag such as ru, a locale name such "
                                 "as ru-RU, or a Windows language id such as 0x0419)");
      }
    } else {
      asked.refused += refusal(argument, "unknown option (see vekra-err --help)");
    }
  }
  // Checked after the loop, so the order of the two options does not matter.
  if (asked.searching && asked.scanning) asked.refused += refusal("--scan", "not with --search");
  return asked;
}

// All of `path` ("-": standard input) into `bytes`; the refusal when it
// cannot be read, else "".
std::string read_whole(const input_reader& read_input, const std::string& path,
                       std::string& bytes) {
  std::string why = "nothing to read here";
  if (read_input && read_input(path, bytes, why)) return "";
  return refusal(path,
                 (path == "-" ? "cannot read standard input (" : "cannot read it (") + why + ")");
}

outcome scan(const request& asked, const input_reader& read_input) {
  if (asked.operands.size() > 1) {
    return outcome{usage_error, "", refusal(asked.operands[1], "--scan reads one file")};
  }
  std::string log;
  const std::string failure =
      read_whole(read_input, asked.operands.empty() ? "-" : asked.operands[0], log);
  if (!failure.empty()) return outcome{usage_error, "", failure};
  return scan_log(log, asked.json, asked.language);
}

outcome search_for(const request& asked) {
  std::vector<std::string> words;
  for (const std::string& text : asked.operands) {
    // Operands are split again, so one quoted "access denied" searches for the same words as two
    // arguments.
    for (std::string& word : words_of(text)) words.push_back(std::move(word));
  }
  if (words.empty()) {
    return outcome{usage_error, "",
                   asked.operands.empty() ? refusal("--search", "needs at least one word")
                                          : refusal(asked.operands[0], "no word in it")};
  }
  const std::vector<reading> found = search(words, asked.language);
  const std::string out = asked.json ? render_search_json(found) : render_search_text(found);
  if (found.empty()) return outcome{no_reading, out, "vekra-err: no code matches\n"};
  return outcome{0, out, ""};
}

// The codes of the command line, standard input's where "-" stands (read
// once), each with where it came from; or the refusal when it cannot be read.
std::string gather_codes(const request& asked, const input_reader& read_input,
                         std::vector<operand>& codes) {
  bool read_standard_input = false;
  for (std::size_t i = 0; i < asked.operands.size(); ++i) {
    if (!asked.standard_input[i]) {
      codes.push_back(operand{asked.operands[i], ""});
      continue;
    }
    if (read_standard_input) continue;
    read_standard_input = true;
    std::string input;
    const std::string failure = read_whole(read_input, "-", input);
    if (!failure.empty()) return failure;
    std::size_t line = 1;
    for (std::size_t at = 0; at < input.size(); ++line) {
      std::size_t end = input.find('\n', at);
      if (end == std::string::npos) end = input.size();
      for (std::string& word : words_of(input.substr(at, end - at))) {
        // Drops words such as "error" or a lone comma, so pasted log text is not refused for them.
        // Codes of the command line skip this test.
        if (!clean_token(word).empty()) {
          codes.push_back(
              operand{std::move(word), "line " + std::to_string(line) + " of standard input"});
        }
      }
      at = end + 1;
    }
  }
  return "";
}

// Works in two passes: the codes are all parsed first, and read only if none is refused, so a bad
// argument late in the list leaves nothing printed.
outcome read_codes(const request& asked, const input_reader& read_input) {
  if (asked.operands.empty()) {
    return outcome{usage_error, "", "vekra-err: no code given (see vekra-err --help)\n"};
  }
  std::vector<operand> codes;
  const std::string failure = gather_codes(asked, read_input, codes);
  if (!failure.empty()) return outcome{usage_error, "", failure};

  std::vector<parsed_argument> parsed;
  std::string refusals;
  const auto where = [](const operand& code) {
    return code.where.empty() ? std::string() : " (" + code.where + ")";
  };
  for (const operand& code : codes) {
    // Pushed even when it holds an error, so that parsed[i] belongs to codes[i].
    parsed.push_back(parse_argument(code.text));
    if (!parsed.back().error.empty()) {
      refusals += refusal(code.text, parsed.back().error + where(code));
    }
  }
  if (!refusals.empty()) return outcome{usage_error, "", refusals};

  outcome result{0, "", ""};
  std::vector<argument_readings> readings;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    std::vector<argument_readings> found =
        readings_of(clean_token(codes[i].text), parsed[i], asked.language);
    // A code without a reading sets the status but does not stop the loop; the others are still
    // rendered.
    if (found.empty()) {
      result.status = no_reading;
      result.err += refusal(codes[i].text, no_reading_why + where(codes[i]));
    }
    for (argument_readings& group : found) readings.push_back(std::move(group));
  }
  result.out = asked.json ? render_json(readings) : render_text(readings);
  return result;
}

}  // namespace

outcome run(const std::vector<std::string>& arguments, const input_reader& read_input) {
  const request asked = parse_options(arguments);
  if (asked.help) {
    return outcome{0, asked.json ? json_object({{"program", "vekra-err"}, {"help", usage}}) : usage,
                   ""};
  }
  if (asked.version) {
    return outcome{0,
                   asked.json
                       ? json_object({{"program", "vekra-err"}, {"version", VEKRA_ERR_VERSION}})
                       : "vekra-err " VEKRA_ERR_VERSION "\n",
                   ""};
  }
  // Help and version come before this test, so --help with an unknown option still prints the help
  // and returns 0. The modes come after it, so --scan together with --search ends here.
  if (!asked.refused.empty()) return outcome{usage_error, "", asked.refused};
  if (asked.scanning) return scan(asked, read_input);
  if (asked.searching) return search_for(asked);
  return read_codes(asked, read_input);
}

}  // namespace err
}  // namespace vekra
