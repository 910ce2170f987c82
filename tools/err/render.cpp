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

std::string hex32(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(value));
  return buffer;
}

std::string hex16(unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%04X", value);
  return buffer;
}

// The value as its kind is usually written: HRESULTs and errno values as
// signed 32-bit numbers, Windows codes as they are.
std::string decimal(const reading& r) {
  if (r.kind == reading_kind::windows) return std::to_string(r.value);
  return std::to_string(static_cast<std::int32_t>(r.value));
}

// How a kind is named in text and in JSON.
struct kind_words {
  const char* phrase;
  const char* key;
};

kind_words words_for(reading_kind kind) {
  switch (kind) {
    case reading_kind::windows: return {"Windows error code", "windows"};
    case reading_kind::hresult: return {"HRESULT", "hresult"};
    case reading_kind::errno_value: return {"errno value", "errno"};
  }
  return {"", ""};
}

const char* kind_phrase(reading_kind kind) { return words_for(kind).phrase; }

std::string joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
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

std::string condition_line(const std::optional<errno_info>& condition) {
  if (!condition) return "no portable condition";
  std::vector<std::string> names = condition->names;
  names.insert(names.end(), condition->errc_names.begin(), condition->errc_names.end());
  std::string line = "errno " + std::to_string(condition->value);
  if (!names.empty()) line += " (" + joined(names, ", ") + ")";
  return line + ": " + condition->text;
}

// One "label  value" line; a value of several lines keeps its later lines
// under its first.
void line(std::string& out, const std::string& indent, const char* label,
          const std::string& value) {
  std::string head = indent + label;
  const std::size_t column = indent.size() + 11;
  head.resize(column > head.size() + 1 ? column : head.size() + 1, ' ');
  out += head;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;
    if (value[i] == '\r' || value[i] == '\n') {
      out += '\n' + std::string(column, ' ');
    } else {
      out += value[i];
    }
  }
  out += '\n';
}

void block(std::string& out, const reading& r, const std::string& indent) {
  line(out, indent, "names", r.names.empty() ? "(none)" : joined(r.names, ", "));
  if (r.kind == reading_kind::errno_value) {
    line(out, indent, "errc", joined(r.condition->errc_names, ", "));
    line(out, indent, "text", r.text);
    return;
  }
  line(out, indent, "text", text_or_why(r));
  if (r.kind == reading_kind::hresult) {
    line(out, indent, "severity",
         std::to_string(r.severity) + (r.severity ? " (failure)" : " (success)"));
    const std::string facility_names =
        r.facility_names.empty() ? "no name" : joined(r.facility_names, ", ");
    line(out, indent, "facility", std::to_string(r.facility) + " (" + facility_names + ")");
    line(out, indent, "code", std::to_string(r.code) + " (" + hex16(r.code) + ")");
    std::vector<std::string> flags;
    if (r.reserved) flags.push_back("reserved bit 30");
    if (r.customer) flags.push_back("customer bit 29");
    if (!flags.empty()) line(out, indent, "flags", joined(flags, ", "));
  }
  line(out, indent, "condition", condition_line(r.condition));
  for (const reading& carried : r.carried) {
    out += indent + "carries the " + kind_phrase(carried.kind) + ' ' + decimal(carried) + " (" +
           hex32(carried.value) + ")\n";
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

void json_reading(std::string& out, const reading& r, const argument_readings* argument) {
  out += '{';
  if (argument) {
    out += "\"argument\": " + json_string(argument->argument) + ", ";
    if (argument->bare_hexadecimal) out += "\"read_as\": \"hexadecimal\", ";
  }
  out += std::string("\"kind\": \"") + words_for(r.kind).key + "\", \"value\": " + decimal(r) +
         ", \"hex\": \"" + hex32(r.value) + "\", \"names\": ";
  json_names(out, r.names);
  if (r.kind == reading_kind::errno_value) {
    out += ", \"errc\": ";
    json_names(out, r.condition->errc_names);
    out += ", \"text\": " + json_string(r.text) + '}';
    return;
  }
  out += ", \"text\": " + (r.text_is == text_state::available ? json_string(r.text) : "null");
  if (r.kind == reading_kind::hresult) {
    out += ", \"severity\": " + std::to_string(r.severity) +
           ", \"facility\": {\"value\": " + std::to_string(r.facility) + ", \"names\": ";
    json_names(out, r.facility_names);
    out += "}, \"code\": " + std::to_string(r.code) +
           ", \"reserved\": " + (r.reserved ? "true" : "false") +
           ", \"customer\": " + (r.customer ? "true" : "false");
  }
  out += ", \"condition\": ";
  if (r.condition) {
    json_errno(out, *r.condition);
  } else {
    out += "null";
  }
  if (r.kind == reading_kind::hresult) {
    out += ", \"carries\": ";
    if (r.carried.empty()) {
      out += "null";
    } else {
      json_reading(out, r.carried.front(), nullptr);
    }
  }
  out += '}';
}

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
  for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
    const char32_t c = decode_utf8(text, at, length);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case invalid_utf8: out += "\xEF\xBF\xBD"; break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
          out += escape;
        } else {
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
      if (!out.empty()) out += '\n';
      out += argument.argument + (argument.bare_hexadecimal ? " (hexadecimal)" : "") + ": " +
             kind_phrase(r.kind) + ' ' + decimal(r) + " (" + hex32(r.value) + ")\n";
      block(out, r, "  ");
    }
  }
  return out;
}

std::string render_json(const std::vector<argument_readings>& arguments) {
  std::vector<std::string> items;
  for (const argument_readings& argument : arguments) {
    for (const reading& r : argument.readings) {
      items.emplace_back();
      json_reading(items.back(), r, &argument);
    }
  }
  return json_array(items);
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

std::string render_search_json(const std::vector<reading>& found) {
  std::vector<std::string> items;
  for (const reading& r : found) {
    items.emplace_back();
    json_reading(items.back(), r, nullptr);
  }
  return json_array(items);
}

std::string render_reading_json(const reading& r) {
  std::string out;
  json_reading(out, r, nullptr);
  return out;
}

}  // namespace err
}  // namespace vekra
