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

// Exit statuses: 2 covers bad arguments as well as an input or output that fails, 1 says that
// nothing was found or a name is unknown, and 0 is success.
constexpr int usage_error = 2;
constexpr int no_reading = 1;

// The text of --help, from the manual page (generated, see usage.inc).
const char usage[] =
#include "usage.inc"
    ;

// How much of an argument a message quotes: a line stays a line.
constexpr std::size_t quoted_characters = 80;

// Compares the bytes themselves, so the result does not depend on the C locale, and the bytes of a
// non-ASCII UTF-8 character never split a word.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v'; }

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    while (at < text.size() && is_space(text[at])) ++at;
    const std::size_t begin = at;
    while (at < text.size() && !is_space(text[at])) ++at;
    // Trailing spaces leave `begin` at the end of the text with nothing after it; this test keeps
    // them from adding an empty word, so " 5  6 " gives "5" and "6".
    if (at > begin) words.push_back(text.substr(begin, at - begin));
  }
  return words;
}

const char no_reading_why[] =
    "no reading (no Windows code with a name, text or portable condition, no HRESULT, NTSTATUS, "
    "bugcheck code or errno value)";

// A complete message with its newline, unlike `no_reading_why`, which goes through refusal().
const char cannot_write[] = "vekra-err: cannot write the output\n";

std::string json_object(const std::vector<std::pair<const char*, std::string>>& fields) {
  std::string out = "{";
  for (const auto& field : fields) {
    // A size above 1 means a field already follows the brace, so a comma is due.
    out +=
        (out.size() > 1 ? ", " : "") + json_string(field.first) + ": " + json_string(field.second);
  }
  return out + "}\n";
}

}  // namespace

// Counts characters but reports bytes: 100 letters "a" give 80 of them in quotes and then "...
// (100 bytes)". An argument of exactly 80 characters leaves `at` at its end and gets no suffix.
std::string quoted(const std::string& argument) {
  std::string text = "'";
  std::size_t characters = 0;
  std::size_t at = 0;
  // decode_utf8 sets `length` to the bytes it took, and the loop steps by that, so a multibyte
  // character is never cut in two.
  for (std::size_t length = 0; at < argument.size() && characters < quoted_characters;
       at += length, ++characters) {
    const char32_t c = decode_utf8(argument, at, length);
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

// The trailing newline lets callers append several refusals to one string.
std::string refusal(const std::string& argument, const std::string& why) {
  return "vekra-err: " + quoted(argument) + ": " + why + '\n';
}

// Works in two passes: the first groups targets by how their digits were read, the second drops
// groups in which no target had a reading. An empty result therefore means that the argument reads
// as nothing.
std::vector<argument_readings> readings_of(const std::string& shown, const parsed_argument& parsed,
                                           system::language_id language) {
  std::vector<argument_readings> groups;
  for (const target& t : parsed.targets) {
    // Only neighbouring targets share a group. The argument 80070005 has a decimal target and then
    // a hexadecimal one, so the flag changes and a second group starts.
    if (groups.empty() || groups.back().bare_hexadecimal != t.bare_hexadecimal) {
      groups.push_back(argument_readings{shown, {}, t.bare_hexadecimal});
    }
    std::optional<reading> r = read(t, language);
    if (r) groups.back().readings.push_back(std::move(*r));
  }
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
  // Reaches the scanner through scan_options and the plain codes through shown_readings; a search
  // does not look at it.
  bool all = false;
  bool help = false;
  bool version = false;
  system::language_id language = system::default_language;
  // Runs parallel to `standard_input`: an entry is pushed to both at once, so one index serves
  // both.
  std::vector<std::string> operands;
  std::vector<bool> standard_input;  // per operand: a "-" before any "--"
  std::string refused;               // the refusals of options, one line each
};

// Goes on after a bad option, so that one run reports every refusal. Nothing is printed here;
// run() decides whether the refusals matter. When --lang is repeated, the last valid one wins.
request parse_options(const std::vector<std::string>& arguments) {
  request asked;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A sign followed by a digit is a code, not an option: -2147024891 must reach parse_argument
    // as an operand.
    const bool number_like = argument.size() > 1 && (argument[0] == '-' || argument[0] == '+') &&
                             argument[1] >= '0' && argument[1] <= '9';
    // This test comes first so that everything after "--" is an operand, even "--json". A lone "-"
    // is shorter than two characters and lands here too.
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
    } else if (argument == "--all") {
      asked.all = true;
    } else if (argument == "--lang" || argument.compare(0, 7, "--lang=") == 0) {
      std::string value;
      // "--lang" has 6 characters, so a longer argument is the "--lang=" form, whose value starts
      // at index 7.
      if (argument.size() > 6) {
        value = argument.substr(7);
      } else if (i + 1 < arguments.size()) {
        // Takes the next argument whatever it looks like, and moves `i` so that the loop does not
        // read it again as an option or operand.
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
  // Checked after the loop, so the order of the two options makes no difference.
  if (asked.searching && asked.scanning) asked.refused += refusal("--scan", "not with --search");
  return asked;
}

// What is read from an input at once.
constexpr std::size_t chunk = 65536;

// Opens `path` ("-": standard input); the refusal when it cannot, else "".
std::string open_input(const io& streams, const std::string& path) {
  // This text stays when `streams.open` is empty, as in the default `streams` of run(): the test
  // on the next line then stops before the call.
  std::string why = "nothing to read here";
  if (streams.open && streams.open(path, why)) return "";
  return refusal(path,
                 (path == "-" ? "cannot read standard input (" : "cannot read it (") + why + ")");
}

// Hands what is read of the opened input, as UTF-8, to `take`, then
// writes what `take` left in `out`: so each part is answered as soon as it
// is read. "" or the refusal when the input or the output fails.
template <typename Take>
std::string pump(const io& streams, const std::string& path, Take take) {
  // One decoder serves the whole input, because a read can end in the middle of a character and
  // the decoder holds the rest for the next part.
  text_decoder decoder;
  std::vector<char> buffer(chunk);
  std::string text;
  std::string out;
  for (;;) {
    std::string why;
    const long got = streams.read(buffer.data(), buffer.size(), why);
    if (got < 0) {
      return refusal(
          path, (path == "-" ? "cannot read standard input (" : "cannot read it (") + why + ")");
    }
    text.clear();
    // The end of the input still goes through `take`, with `ended` true, so that the decoder's and
    // the caller's leftovers are written before the loop returns.
    if (got == 0) {
      decoder.finish(text);
    } else {
      decoder.decode(buffer.data(), static_cast<std::size_t>(got), text);
    }
    take(text, got == 0, out);
    if (!out.empty() && !streams.write_out(out)) return cannot_write;
    out.clear();
    if (got == 0) return "";
  }
}

// The log and its readings go out through `streams` while they are read, so the outcome carries
// only a status and a message.
outcome scan(const request& asked, const io& streams) {
  if (asked.operands.size() > 1) {
    return outcome{usage_error, "", refusal(asked.operands[1], "--scan reads one file")};
  }
  const std::string path = asked.operands.empty() ? "-" : asked.operands[0];
  std::string failure = open_input(streams, path);
  if (!failure.empty()) return outcome{usage_error, "", failure};
  log_scanner scanner(scan_options{asked.json, asked.all, asked.language});
  failure = pump(streams, path, [&scanner](const std::string& text, bool ended, std::string& out) {
    scanner.feed(text.data(), text.size(), out);
    if (ended) scanner.finish(out);
  });
  if (!failure.empty()) return outcome{usage_error, "", failure};
  // By now the log itself has been written; only the status and the message say that it held no
  // code.
  if (!scanner.found()) return outcome{no_reading, "", "vekra-err: no code found\n"};
  return outcome{0, "", ""};
}

// Operands are split at spaces and pooled, so "access denied" as one argument searches for the
// same two words as two arguments do.
outcome search_for(const request& asked) {
  std::vector<std::string> words;
  for (const std::string& text : asked.operands) {
    for (std::string& word : words_of(text)) words.push_back(std::move(word));
  }
  // Tells a missing operand from operands that hold nothing but spaces; the latter is quoted back.
  if (words.empty()) {
    return outcome{usage_error, "",
                   asked.operands.empty() ? refusal("--search", "needs at least one word")
                                          : refusal(asked.operands[0], "no word in it")};
  }
  const std::vector<reading> found = search(words, asked.language);
  const std::string out = asked.json ? render_search_json(found) : render_search_text(found);
  // The rendered empty result still goes to the output, beside the message and the status 1.
  if (found.empty()) return outcome{no_reading, out, "vekra-err: no code matches\n"};
  return outcome{0, out, ""};
}

// The readings of a code shown by default: a number's bugcheck reading only
// with --all or where it has no other (nobody typing 5 means a bugcheck).
std::vector<argument_readings> shown_readings(const std::string& code,
                                              const parsed_argument& parsed, const request& asked) {
  std::vector<argument_readings> found = readings_of(clean_token(code), parsed, asked.language);
  // A name asks for its own kind, a bugcheck code's name for that.
  const bool by_name = !parsed.targets.empty() && parsed.targets.front().named;
  if (asked.all || by_name) return found;
  // Counts over all groups, decimal and hexadecimal together: one other reading in either group is
  // enough to hide the bugcheck readings of both.
  std::size_t others = 0;
  for (const argument_readings& group : found) {
    for (const reading& r : group.readings) others += r.kind != reading_kind::bugcheck ? 1 : 0;
  }
  if (others == 0) return found;
  std::vector<argument_readings> kept;
  for (argument_readings& group : found) {
    // Copies the group's heading without its readings; a group that held only bugcheck readings
    // ends up empty and is dropped below.
    argument_readings shown{group.argument, {}, group.bare_hexadecimal};
    for (reading& r : group.readings) {
      if (r.kind != reading_kind::bugcheck) shown.readings.push_back(std::move(r));
    }
    if (!shown.readings.empty()) kept.push_back(std::move(shown));
  }
  return kept;
}

// The answer to codes as they come, text or the items of one JSON array.
class answer {
 public:
  // Keeps a reference, so the request must outlive this object.
  answer(const request& asked) : asked_(asked) {}

  // The readings of `code`, or its refusal; `where` says where it came from.
  void add(const std::string& code, const std::string& where, std::string& out,
           std::string& errors) {
    // Parses again even what read_codes has checked, since words from standard input come here
    // unchecked. Readings go to `out` and refusals to `errors`; the caller decides when either is
    // written.
    const parsed_argument parsed = parse_argument(code);
    const std::string from = where.empty() ? std::string() : " (" + where + ")";
    if (!parsed.error.empty()) {
      // The status only rises: an unknown name makes it 1 unless it is already 2, and a malformed
      // code makes it 2. A later code that reads well does not lower it.
      status_ =
          parsed.unknown_name ? (status_ == usage_error ? usage_error : no_reading) : usage_error;
      errors += refusal(code, parsed.error + from);
      return;
    }
    const std::vector<argument_readings> found = shown_readings(code, parsed, asked_);
    if (found.empty()) {
      if (status_ == 0) status_ = no_reading;
      errors += refusal(code, no_reading_why + from);
      return;
    }
    if (asked_.json) {
      for (const std::string& item : render_json_items(found)) {
        // The first item opens the array and later ones bring their own comma. The count lasts
        // across calls, so codes answered in separate parts still form one array.
        out += (items_++ ? ",\n  " : "[\n  ") + item;
      }
    } else {
      out += (printed_ ? "\n" : "") + render_text(found);
      printed_ = true;
    }
  }

  // Call it once, after the last add(). With no items it writes "[]", so the JSON output is a
  // valid array even when every code was refused.
  void end(std::string& out) const {
    if (asked_.json) out += items_ ? "\n]\n" : "[]\n";
  }

  int status() const { return status_; }

 private:
  const request& asked_;
  int status_ = 0;
  std::size_t items_ = 0;
  bool printed_ = false;
};

// The longest line of codes held: a longer one is read up to its last
// space, and a word longer than this is none.
constexpr std::size_t longest_codes_line = 65536;

// Runs in two passes over the operands: the first refuses malformed ones and opens standard input,
// the second answers in command-line order. Thus a bad argument or an input that does not open
// stops the run before any reading is printed.
outcome read_codes(const request& asked, const io& streams) {
  if (asked.operands.empty()) {
    return outcome{usage_error, "", "vekra-err: no code given (see vekra-err --help)\n"};
  }
  // The command line's codes are all checked before anything is printed.
  std::string refusals;
  bool reads_standard_input = false;
  for (std::size_t i = 0; i < asked.operands.size(); ++i) {
    if (asked.standard_input[i]) {
      reads_standard_input = true;
      continue;
    }
    const parsed_argument parsed = parse_argument(asked.operands[i]);
    // An unknown name is let through here; answer::add reports it later, and the other codes still
    // get their readings.
    if (!parsed.error.empty() && !parsed.unknown_name) {
      refusals += refusal(asked.operands[i], parsed.error);
    }
  }
  if (!refusals.empty()) return outcome{usage_error, "", refusals};
  if (reads_standard_input) {
    const std::string failure = open_input(streams, "-");
    if (!failure.empty()) return outcome{usage_error, "", failure};
  }

  answer answered(asked);
  outcome result{0, "", ""};
  bool read_standard_input = false;
  for (std::size_t i = 0; i < asked.operands.size(); ++i) {
    if (!asked.standard_input[i]) {
      answered.add(asked.operands[i], "", result.out, result.err);
      continue;
    }
    // A second "-" is ignored, since the first one has read the input to its end.
    if (read_standard_input) continue;
    read_standard_input = true;
    // What the command line gave so far goes first, then each line of the
    // input as it is read.
    if (!result.err.empty() && !streams.write_err(result.err)) return outcome{usage_error, "", ""};
    if (!result.out.empty() && !streams.write_out(result.out)) {
      return outcome{usage_error, "", cannot_write};
    }
    // Both were just written; left in place, they would be printed a second time at the end.
    result.out.clear();
    result.err.clear();
    std::string line;
    std::size_t number = 1;
    bool skipping = false;
    // Answers the words in the first `end` bytes of `line`. It captures `line` and `number` by
    // reference, so it must run before the line is cleared or the number moves on.
    const auto codes_of = [&](std::size_t end, std::string& out) {
      std::string errors;
      for (std::string& word : words_of(line.substr(0, end))) {
        // Loose punctuation or a label alone, such as "hr=", cleans to nothing and is passed over
        // instead of being refused.
        if (clean_token(word).empty()) continue;
        answered.add(word, "line " + std::to_string(number) + " of standard input", out, errors);
      }
      // Written at once, while pump writes `out` after the whole part is taken: within one part,
      // refusals come before readings.
      if (!errors.empty()) streams.write_err(errors);
    };
    const std::string failure =
        pump(streams, "-", [&](const std::string& text, bool ended, std::string& out) {
          for (std::size_t at = 0; at < text.size();) {
            const std::size_t newline = text.find('\n', at);
            const std::size_t end = newline == std::string::npos ? text.size() : newline;
            if (!skipping) line.append(text, at, end - at);
            at = end;
            if (newline != std::string::npos) {
              if (!skipping) codes_of(line.size(), out);
              line.clear();
              skipping = false;
              // Skipped lines count too, so the line numbers in messages match the input.
              ++number;
              ++at;
            } else if (line.size() > longest_codes_line) {
              // A long line is read up to its last space; one word this long is no code.
              std::size_t space = line.size();
              while (space > 0 && !is_space(line[space - 1])) --space;
              if (space == 0) {
                std::string errors = refusal(
                    line, "no code (a word longer than " + std::to_string(longest_codes_line) +
                              " bytes) (line " + std::to_string(number) + " of standard input)");
                streams.write_err(errors);
                // Drops the rest of this line, in later parts too, until a newline resets the
                // flag; otherwise the tail of the long word would be read as a code.
                skipping = true;
                line.clear();
              } else {
                codes_of(space, out);
                // Keeps what follows the last space, because that word may go on in the next part.
                line.erase(0, space);
              }
            }
          }
          // Answers a last line that has no newline. After a skipped line `line` is empty, so
          // nothing is answered twice.
          if (ended && !line.empty()) codes_of(line.size(), out);
        });
    if (failure == cannot_write) return outcome{usage_error, "", cannot_write};
    if (!failure.empty()) return outcome{usage_error, "", failure};
  }
  // Closes the JSON array once, after all operands, whether its items were streamed or are still
  // held.
  answered.end(result.out);
  result.status = answered.status();
  // Once standard input was read, earlier output has already gone through `streams`, so the
  // remainder follows the same way, errors first. Clearing both strings keeps the caller from
  // writing them again.
  if (read_standard_input) {
    if (!streams.write_err(result.err) || !streams.write_out(result.out)) {
      return outcome{usage_error, "", cannot_write};
    }
    result.out.clear();
    result.err.clear();
  }
  return result;
}

}  // namespace

// Help and version are answered before refusals are looked at, so --help beside an unknown option
// still prints the help and returns 0. After the refusals, scanning and searching cannot both be
// set.
outcome run(const std::vector<std::string>& arguments, const io& streams) {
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
  if (!asked.refused.empty()) return outcome{usage_error, "", asked.refused};
  if (asked.scanning) return scan(asked, streams);
  if (asked.searching) return search_for(asked);
  return read_codes(asked, streams);
}

}  // namespace err
}  // namespace vekra
