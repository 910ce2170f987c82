// The command line: options, validation of every argument before anything is
// printed, and the exit status.
#include <string>
#include <vector>

#include "err.hpp"

#ifndef VEKRA_ERR_VERSION
#error "the build defines VEKRA_ERR_VERSION"
#endif

namespace vekra {
namespace err {
namespace {

constexpr int usage_error = 2;
constexpr int no_reading = 1;

const char usage[] =
    "Usage: vekra-err [--json] [--lang LANG] CODE...\n"
    "       vekra-err [--json] [--lang LANG] --search WORD...\n"
    "\n"
    "Says what a Windows error code, an HRESULT or an errno value means: its\n"
    "names, the system's text, and the portable errno condition that vekra's\n"
    "system category maps it onto.\n"
    "\n"
    "CODE is a number, decimal (5, -2147024891) or hexadecimal (0x80070005),\n"
    "or a name in any case: ERROR_ACCESS_DENIED, E_ACCESSDENIED, WSAECONNRESET,\n"
    "EACCES, permission_denied. A number gets every reading that makes sense: as\n"
    "a Windows code, as an HRESULT, as an errno value; a name gets its own kind.\n"
    "\n"
    "  --json         print one JSON array of readings instead of text\n"
    "  --lang LANG    the texts' language: en, de, es, fr, it, ja, ko, pl, pt, ru,\n"
    "                 uk, zh or a Windows language id such as 0x0419 (default: the\n"
    "                 system's own); only Windows has the texts\n"
    "  --search       list the named codes whose names or texts hold every WORD\n"
    "  --help         print this and exit\n"
    "  --version      print the version and exit\n"
    "  --             end of options (so that a CODE may start with -)\n"
    "\n"
    "Exit status: 0 when every CODE had a reading (or the search found some),\n"
    "1 when one had none (or the search found nothing), 2 for a usage error.\n";

// An argument as it may be quoted in a message: control characters would
// break the one line.
std::string quoted(const std::string& argument) {
  std::string text = "'";
  for (const char c : argument) {
    text += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  }
  return text + "'";
}

outcome usage_failure(const std::string& message) {
  return outcome{usage_error, "", "vekra-err: " + message + " (see vekra-err --help)\n"};
}

}  // namespace

outcome run(const std::vector<std::string>& arguments) {
  bool json = false;
  bool searching = false;
  system::language_id language = system::default_language;
  std::vector<std::string> operands;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool number_like = argument.size() > 1 && (argument[0] == '-' || argument[0] == '+') &&
                             argument[1] >= '0' && argument[1] <= '9';
    if (options_ended || argument.empty() || argument[0] != '-' || number_like) {
      operands.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      return outcome{0, usage, ""};
    } else if (argument == "--version") {
      return outcome{0, "vekra-err " VEKRA_ERR_VERSION "\n", ""};
    } else if (argument == "--json") {
      json = true;
    } else if (argument == "--search") {
      searching = true;
    } else if (argument == "--lang" || argument.compare(0, 7, "--lang=") == 0) {
      std::string value;
      if (argument.size() > 6) {
        value = argument.substr(7);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        return usage_failure("--lang needs a language");
      }
      const std::optional<system::language_id> id = parse_language(value);
      if (!id) return usage_failure("--lang " + quoted(value) + ": not a language");
      language = *id;
    } else {
      return usage_failure("unknown option " + quoted(argument));
    }
  }

  if (searching) {
    if (operands.empty()) return usage_failure("--search needs at least one word");
    const std::vector<reading> found = search(operands, language);
    const std::string out = json ? render_search_json(found) : render_search_text(found);
    if (found.empty()) return outcome{no_reading, out, "vekra-err: no code matches\n"};
    return outcome{0, out, ""};
  }
  if (operands.empty()) return usage_failure("no code given");

  std::vector<parsed_argument> parsed;
  std::string errors;
  for (const std::string& operand : operands) {
    parsed.push_back(parse_argument(operand));
    if (!parsed.back().error.empty()) {
      errors += "vekra-err: " + quoted(operand) + ": " + parsed.back().error + '\n';
    }
  }
  if (!errors.empty()) return outcome{usage_error, "", errors};

  outcome result{0, "", ""};
  std::vector<argument_readings> readings;
  for (std::size_t i = 0; i < operands.size(); ++i) {
    argument_readings entry{operands[i], {}};
    for (const target& t : parsed[i].targets) {
      std::optional<reading> r = read(t, language);
      if (r) entry.readings.push_back(std::move(*r));
    }
    if (entry.readings.empty()) {
      result.status = no_reading;
      result.err += "vekra-err: " + quoted(operands[i]) +
                    ": no reading (no Windows code with a name, text or portable condition, no "
                    "HRESULT, no errno value)\n";
    }
    readings.push_back(std::move(entry));
  }
  result.out = json ? render_json(readings) : render_text(readings);
  return result;
}

}  // namespace err
}  // namespace vekra
