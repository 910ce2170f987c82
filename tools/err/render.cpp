// Readings as text for people and as JSON for scripts.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "err.hpp"
#include "utf8.hpp"

namespace vekra {
namespace err {
namespace {

// Formats readings that are already looked up. Text for people starts in render_text, whose blocks
// are built line by line and nest for carried readings, while render_search_text and render_line
// squeeze a reading into one line. JSON goes through json_reading, which nests the first carried
// reading, and json_string, which escapes every string taken from a reading. Most helpers append
// to a string passed in, so the order of calls is the order of the output. An errno reading must
// come with its condition set, because all these paths dereference it.
std::string hex32(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(value));
  return buffer;
}

// Four digits are a minimum, not a limit: 5 gives 0x0005, and a value above 0xFFFF simply prints
// longer.
std::string hex16(unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%04X", value);
  return buffer;
}

// The value as its kind is usually written: HRESULTs, NTSTATUS and errno
// values as signed 32-bit numbers, the others as they are.
std::string decimal(const reading& r) {
  switch (r.kind) {
    // The same 32 bits are read as signed, so 0x80070005 prints as -2147024891.
    case reading_kind::hresult:
    case reading_kind::ntstatus:
    case reading_kind::errno_value: return std::to_string(static_cast<std::int32_t>(r.value));
    // Unsigned here: the Windows code 0xE0000228 stays 3758096936 rather than turning negative.
    default: return std::to_string(r.value);
  }
}

bool is_facility(reading_kind kind) {
  return kind == reading_kind::hresult_facility || kind == reading_kind::ntstatus_facility;
}

// How a kind is named in text and in JSON.
struct kind_words {
  const char* phrase;
  const char* key;
};

kind_words words_for(reading_kind kind) {
  // No default case, so a compiler that warns about unhandled enumerators can point here when a
  // kind is added.
  switch (kind) {
    case reading_kind::windows: return {"Windows error code", "windows"};
    case reading_kind::hresult: return {"HRESULT", "hresult"};
    case reading_kind::ntstatus: return {"NTSTATUS", "ntstatus"};
    case reading_kind::bugcheck: return {"bugcheck code", "bugcheck"};
    case reading_kind::errno_value: return {"errno value", "errno"};
    case reading_kind::hresult_facility: return {"HRESULT facility", "hresult_facility"};
    case reading_kind::ntstatus_facility: return {"NTSTATUS facility", "ntstatus_facility"};
  }
  return {"", ""};
}

const char* kind_phrase(reading_kind kind) { return words_for(kind).phrase; }

// A reading's value as its first line and the lines that introduce what it
// carries show it.
std::string value_phrase(const reading& r) {
  return std::string(kind_phrase(r.kind)) + ' ' + decimal(r) + " (" +
         (is_facility(r.kind) ? hex16(r.value) : hex32(r.value)) + ")";
}

// The separator depends on whether any text has been written, not on the position, so empty items
// at the front bring no separator with them. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

// "A, B (winerror.h), C (wininet.h)": each run of names one header defines,
// then the header.
std::string names_with_headers(const reading& r) {
  if (r.names.empty()) return "(none)";
  // Headers are matched to names by index, which holds only when both lists have the same length;
  // otherwise the names go out alone.
  if (r.headers.size() != r.names.size()) return joined(r.names, ", ");
  std::string text;
  for (std::size_t i = 0; i < r.names.size(); ++i) {
    text += (i ? ", " : "") + r.names[i];
    // The test for the last name comes first and keeps headers[i + 1] within the list. Only
    // neighbours are compared, so a header that comes back after another one is written again.
    if (i + 1 == r.names.size() || r.headers[i + 1] != r.headers[i]) {
      text += " (" + r.headers[i] + ")";
    }
  }
  return text;
}

std::string text_or_why(const reading& r) {
  switch (r.text_is) {
    case text_state::available: return r.text;
    case text_state::none: return "(none: the system has no text for it)";
    case text_state::unsupported: return "(not available: Windows texts exist only on Windows)";
  }
  return "";
}

const char* ntstatus_severity(unsigned severity) {
  static const char* const words[] = {"success", "informational", "warning", "error"};
  // The mask keeps the index within the four words; severity 3 gives "error".
  return words[severity & 3u];
}

std::string condition_line(const std::optional<errno_info>& condition) {
  if (!condition) return "no portable condition";
  std::vector<std::string> names = condition->names;
  // Both kinds of name share one pair of parentheses, errno names first: value 13 with EACCES and
  // permission_denied starts "errno 13 (EACCES, permission_denied): ".
  names.insert(names.end(), condition->errc_names.begin(), condition->errc_names.end());
  std::string line = "errno " + std::to_string(condition->value);
  if (!names.empty()) line += " (" + joined(names, ", ") + ")";
  return line + ": " + condition->text;
}

// The codes of a facility that fail: HRESULTs with the failure bit,
// NTSTATUS values of the error severity.
std::uint32_t first_failure(const reading& r) {
  const std::uint32_t severity =
      r.kind == reading_kind::hresult_facility ? 0x80000000u : 0xC0000000u;
  // The shift binds tighter than the |, so facility 7 gives 0x80070000 for an HRESULT and
  // 0xC0070000 for an NTSTATUS. Callers set the low 16 bits to get the last code of the range,
  // 0x8007FFFF for the first of these.
  return severity | r.value << 16;
}

// One "label  value" line; a value of several lines keeps its later lines
// under its first.
void line(std::string& out, const std::string& indent, const char* label,
          const std::string& value) {
  std::string head = indent + label;
  // Values start 11 columns after the indent: with an indent of two, "severity" ends at column 10
  // and is padded to 13.
  const std::size_t column = indent.size() + 11;
  // A label too long for the column still gets one space, so it never runs into its value.
  head.resize(column > head.size() + 1 ? column : head.size() + 1, ' ');
  out += head;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // The CR of a CR LF pair is dropped and the LF makes the break, so the pair gives one new
    // line, not two. A CR on its own counts as a break below.
    if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;
    if (value[i] == '\r' || value[i] == '\n') {
      out += '\n' + std::string(column, ' ');
    } else {
      out += value[i];
    }
  }
  out += '\n';
}

// The severity, facility, code and flags lines of an HRESULT or NTSTATUS.
void field_lines(std::string& out, const reading& r, const std::string& indent) {
  const bool hresult = r.kind == reading_kind::hresult;
  // An HRESULT has a single severity bit, so it is failure or success; an NTSTATUS has two bits
  // and four words.
  line(out, indent, "severity",
       std::to_string(r.severity) + " (" +
           (hresult ? (r.severity ? "failure" : "success") : ntstatus_severity(r.severity)) + ")");
  // With the NT bit set, the facility bits belong to the NTSTATUS inside, so a name from the
  // HRESULT list would mislead and is not shown.
  const std::string facility_names = hresult && r.nt            ? "of the NTSTATUS it carries"
                                     : r.facility_names.empty() ? "no name"
                                                                : joined(r.facility_names, ", ");
  line(out, indent, "facility", std::to_string(r.facility) + " (" + facility_names + ")");
  line(out, indent, "code", std::to_string(r.code) + " (" + hex16(r.code) + ")");
  std::vector<std::string> flags;
  // Bit 28 means different things in the two layouts: the NT mark in an HRESULT, a reserved bit in
  // an NTSTATUS. Bit 30 is reported only for an HRESULT, as in an NTSTATUS it is part of the
  // severity.
  if (hresult && r.reserved) flags.push_back("reserved bit 30");
  if (r.customer) flags.push_back("customer bit 29");
  if (hresult && r.nt) flags.push_back("NT bit 28 (HRESULT_FROM_NT)");
  if (!hresult && r.reserved) flags.push_back("reserved bit 28");
  if (!flags.empty()) line(out, indent, "flags", joined(flags, ", "));
}

// Writes what stands below a reading's first line, which the caller has already written. Errno
// values, bugchecks and facilities return from within the switch; only Windows codes, HRESULTs and
// NTSTATUS values reach the text, field and carried parts.
void block(std::string& out, const reading& r, const std::string& indent) {
  line(out, indent, "names", names_with_headers(r));
  switch (r.kind) {
    case reading_kind::errno_value:
      line(out, indent, "errc", joined(r.condition->errc_names, ", "));
      line(out, indent, "text", r.text);
      return;
    case reading_kind::bugcheck: return;
    case reading_kind::hresult_facility:
    case reading_kind::ntstatus_facility:
      line(out, indent, r.kind == reading_kind::hresult_facility ? "failures" : "errors",
           hex32(first_failure(r)) + " to " + hex32(first_failure(r) | 0xFFFFu));
      return;
    default: break;
  }
  line(out, indent, "text", text_or_why(r));
  if (r.kind != reading_kind::windows) field_lines(out, r, indent);
  if (r.kind == reading_kind::ntstatus) {
    // Nothing is written here when the mapping is available: the loop below then shows the mapped
    // code itself.
    if (r.maps_is == text_state::unsupported) {
      line(out, indent, "maps onto",
           "(not available: the mapping onto Windows codes exists only on Windows)");
    } else if (r.maps_is == text_state::none) {
      line(out, indent, "maps onto", "(none: the system maps it onto no Windows code)");
    }
  } else {
    line(out, indent, "condition", condition_line(r.condition));
  }
  for (const reading& carried : r.carried) {
    out += indent + (r.kind == reading_kind::ntstatus ? "maps onto the " : "carries the ") +
           value_phrase(carried) + "\n";
    // The carried reading gets a whole block of its own, two spaces further in, and may carry
    // readings in turn.
    block(out, carried, indent + "  ");
  }
}

void json_names(std::string& out, const std::vector<std::string>& names) {
  out += '[';
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + json_string(names[i]);
  out += ']';
}

void json_errno(std::string& out, const errno_info& info) {
  out += "{\"value\": " + std::to_string(info.value) + ", \"names\": ";
  json_names(out, info.names);
  out += ", \"errc\": ";
  json_names(out, info.errc_names);
  out += ", \"text\": " + json_string(info.text) + '}';
}

const char* json_bool(bool value) { return value ? "true" : "false"; }

// The quotes are part of the result, so that the fallback can be a bare JSON null.
const char* state_key(text_state state) {
  switch (state) {
    case text_state::available: return "\"available\"";
    case text_state::none: return "\"none\"";
    case text_state::unsupported: return "\"unsupported\"";
  }
  return "null";
}

// Appends one object. `argument` is null for search results, carried readings and single readings,
// which then have no "argument" or "read_as" key. Each early return must close the object itself.
void json_reading(std::string& out, const reading& r, const argument_readings* argument) {
  out += '{';
  if (argument) {
    out += "\"argument\": " + json_string(argument->argument) + ", ";
    if (argument->bare_hexadecimal) out += "\"read_as\": \"hexadecimal\", ";
  }
  // "hex" has eight digits for every kind, facilities included, unlike the four digits a facility
  // gets in text.
  out += std::string("\"kind\": \"") + words_for(r.kind).key + "\", \"value\": " + decimal(r) +
         ", \"hex\": \"" + hex32(r.value) + "\", \"names\": ";
  json_names(out, r.names);
  if (r.kind == reading_kind::errno_value) {
    out += ", \"errc\": ";
    json_names(out, r.condition->errc_names);
    out += ", \"text\": " + json_string(r.text) + '}';
    return;
  }
  out += ", \"headers\": ";
  json_names(out, r.headers);
  if (is_facility(r.kind)) {
    // Two braces close here: the "failures" object and the reading.
    out += ", \"failures\": {\"first\": \"" + hex32(first_failure(r)) + "\", \"last\": \"" +
           hex32(first_failure(r) | 0xFFFFu) + "\"}}";
    return;
  }
  if (r.kind == reading_kind::bugcheck) {
    out += '}';
    return;
  }
  // A missing text is null whether the system has none or cannot be asked; the reason appears only
  // in the text output.
  out += ", \"text\": " + (r.text_is == text_state::available ? json_string(r.text) : "null");
  if (r.kind != reading_kind::windows) {
    out += ", \"severity\": " + std::to_string(r.severity) +
           ", \"facility\": {\"value\": " + std::to_string(r.facility) + ", \"names\": ";
    json_names(out, r.facility_names);
    out += "}, \"code\": " + std::to_string(r.code) + ", \"reserved\": " + json_bool(r.reserved) +
           ", \"customer\": " + json_bool(r.customer);
  }
  if (r.kind == reading_kind::hresult) out += std::string(", \"nt\": ") + json_bool(r.nt);
  if (r.kind == reading_kind::ntstatus) {
    // "maps_onto" is left without its value here, as "carries" is below; the last step before the
    // closing brace supplies it.
    out += std::string(", \"mapping\": ") + state_key(r.maps_is) + ", \"maps_onto\": ";
  } else {
    out += ", \"condition\": ";
    if (r.condition) {
      json_errno(out, *r.condition);
    } else {
      out += "null";
    }
    if (r.kind == reading_kind::hresult) out += ", \"carries\": ";
  }
  // Fills the key left open above with null or a nested object. A Windows code opened no such key,
  // so writing anything for it would break the JSON. Only the first carried reading is used, while
  // the text output shows them all.
  if (r.kind != reading_kind::windows) {
    if (r.carried.empty()) {
      out += "null";
    } else {
      json_reading(out, r.carried.front(), nullptr);
    }
  }
  out += '}';
}

// The items must already be JSON; they are only indented and parted by commas, with none after the
// last.
std::string json_array(const std::vector<std::string>& items) {
  if (items.empty()) return "[]\n";
  std::string out = "[\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += "  " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
  }
  return out + "]\n";
}

}  // namespace

std::string json_string(const std::string& text) {
  std::string out = "\"";
  // decode_utf8 sets `length` on each turn and the loop steps by it, so the loop ends only if that
  // length is never zero.
  for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
    const char32_t c = decode_utf8(text, at, length);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      // Bytes that do not decode become U+FFFD, written as its three UTF-8 bytes, so the result
      // stays valid UTF-8 even for a damaged log or argument.
      case invalid_utf8: out += "\xEF\xBF\xBD"; break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
          out += escape;
        } else {
          // Everything else is copied as its original bytes, so other languages stay readable
          // instead of being escaped.
          out.append(text, at, length);
        }
    }
  }
  return out + '"';
}

std::string render_text(const std::vector<argument_readings>& arguments) {
  std::string out;
  for (const argument_readings& argument : arguments) {
    for (const reading& r : argument.readings) {
      // The blank line goes between readings, not before the first, and also parts readings of the
      // same argument.
      if (!out.empty()) out += '\n';
      out += argument.argument + (argument.bare_hexadecimal ? " (hexadecimal)" : "") + ": " +
             value_phrase(r) + "\n";
      block(out, r, "  ");
    }
  }
  return out;
}

std::vector<std::string> render_json_items(const std::vector<argument_readings>& arguments) {
  std::vector<std::string> items;
  for (const argument_readings& argument : arguments) {
    // One object per reading, not per argument: an argument with three readings gives three items
    // that repeat it.
    for (const reading& r : argument.readings) {
      items.emplace_back();
      json_reading(items.back(), r, &argument);
    }
  }
  return items;
}

std::string render_json(const std::vector<argument_readings>& arguments) {
  return json_array(render_json_items(arguments));
}

std::string render_search_text(const std::vector<reading>& found) {
  std::string out;
  for (const reading& r : found) {
    out += decimal(r) + " (" + hex32(r.value) + ") " + kind_phrase(r.kind) + ' ' +
           (r.names.empty() ? "(no name)" : joined(r.names, ", "));
    if (r.kind == reading_kind::errno_value) {
      out += " (" + joined(r.condition->errc_names, ", ") + ')';
    }
    if (r.text_is == text_state::available) {
      // A copy is changed, since the reading is const. Each CR and LF becomes a space, which keeps
      // one reading to one line.
      std::string text = r.text;
      for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
      }
      out += ": " + text;
    }
    out += '\n';
  }
  return out;
}

std::string render_line(const reading& r) {
  std::string out = std::string(kind_phrase(r.kind)) + ' ';
  // setupapi.h's Windows codes (0xE0000228) read as setupapi.h writes them.
  const bool hexadecimal = r.kind == reading_kind::hresult || r.kind == reading_kind::ntstatus ||
                           r.kind == reading_kind::bugcheck ||
                           (r.kind == reading_kind::windows && r.value > 0xFFFFu);
  // Windows codes switch to hexadecimal above 0xFFFF: 65535 is printed as it is, 65536 as
  // 0x00010000.
  out += hexadecimal ? hex32(r.value) : std::to_string(r.value);
  // A code's own header's names, then what it carries, then the aliases of
  // other families (corerror.h's COR_E_*) for the same value.
  std::vector<std::string> names;
  std::vector<std::string> aliases;
  for (std::size_t i = 0; i < r.names.size(); ++i) {
    // A name without a header at its index counts as the code's own. That test must come first, as
    // it guards the lookups after it.
    const bool own = i >= r.headers.size() || r.headers[i] == "winerror.h" ||
                     r.headers[i] == "ntstatus.h" || r.headers[i] == "bugcodes.h";
    (own ? names : aliases).push_back(r.names[i]);
  }
  // Points into `r` or a reading it carries, so the text is not copied; null means that no text
  // has been found yet.
  const std::string* text = r.text_is == text_state::available ? &r.text : nullptr;
  if (r.kind == reading_kind::hresult && !r.carried.empty()) {
    const reading& carried = r.carried.front();
    const bool win32 = carried.kind == reading_kind::windows;
    // A carried Windows code 5 named ERROR_ACCESS_DENIED gives "HRESULT_FROM_WIN32(5
    // ERROR_ACCESS_DENIED)". Any other carried kind is written in hexadecimal in the NT form.
    names.push_back(std::string(win32 ? "HRESULT_FROM_WIN32(" : "HRESULT_FROM_NT(") +
                    (win32 ? std::to_string(carried.value) : hex32(carried.value)) +
                    (carried.names.empty() ? "" : ' ' + carried.names.front()) + ')');
    // The carried code's text only stands in for a missing one; the HRESULT's own text wins.
    if (!text && carried.text_is == text_state::available) text = &carried.text;
  }
  // An NTSTATUS without a text borrows that of the Windows code it maps onto, but the line does
  // not name that code.
  if (r.kind == reading_kind::ntstatus && !text && !r.carried.empty() &&
      r.carried.front().text_is == text_state::available) {
    text = &r.carried.front().text;
  }
  names.insert(names.end(), aliases.begin(), aliases.end());
  out += ' ' + (names.empty() ? std::string("(no name)") : joined(names, ", "));
  if (r.kind == reading_kind::errno_value)
    out += " (" + joined(r.condition->errc_names, ", ") + ')';
  if (text) {
    out += ": ";
    for (const char c : *text) out += c == '\r' || c == '\n' ? ' ' : c;
  }
  // No line break at the end: the log scanner adds its own and splits its notes at it, which is
  // why breaks inside the text were turned into spaces.
  return out;
}

std::string render_search_json(const std::vector<reading>& found) {
  std::vector<std::string> items;
  for (const reading& r : found) {
    items.emplace_back();
    json_reading(items.back(), r, nullptr);
  }
  return json_array(items);
}

// A bare object with no line break, which the log scanner places in its "readings" array.
std::string render_reading_json(const reading& r) {
  std::string out;
  json_reading(out, r, nullptr);
  return out;
}

}  // namespace err
}  // namespace vekra
