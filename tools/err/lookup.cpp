// The name tables, arguments, readings and the search.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "err.hpp"
#include "vekra/system/errc.hpp"
#include "vekra/system/error_code.hpp"
#include "vekra/system/unicode.hpp"

namespace vekra {
namespace err {
namespace {

enum class name_kind { win32, hresult };

struct code_name {
  name_kind kind;
  std::uint32_t value;
  const char* name;
};

constexpr code_name code_names[] = {
#define VEKRA_ERR_CODE_NAME(kind, value, name) {name_kind::kind, value, name},
#include "winerror_names.inc"
#undef VEKRA_ERR_CODE_NAME
};

struct facility_name {
  std::uint32_t value;
  const char* name;
};

constexpr facility_name facility_names[] = {
#define VEKRA_ERR_FACILITY_NAME(value, name) {value, name},
#include "winerror_names.inc"
#undef VEKRA_ERR_FACILITY_NAME
};

struct errno_name {
  const char* name;
  int value;
  const char* errc_name;
};

// The errc list, from errc.hpp itself: the macro name, its value on this
// runtime, the enumerator.
constexpr errno_name errno_names[] = {
#define VEKRA_ERR_ERRNO_NAME(macro, enumerator) \
  {#macro, static_cast<int>(system::errc::enumerator), #enumerator},
#include "errno_names.inc"
#undef VEKRA_ERR_ERRNO_NAME
};

constexpr std::uint32_t win32_limit = 0xFFFF;
constexpr std::uint32_t failure_bit = 0x80000000u;
constexpr unsigned facility_win32 = 7;

// Names are ASCII.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return i == a.size() && b[i] == '\0';
}

std::vector<std::string> names_of(name_kind kind, std::uint32_t value) {
  std::vector<std::string> names;
  for (const code_name& entry : code_names) {
    if (entry.kind == kind && entry.value == value) names.push_back(entry.name);
  }
  return names;
}

std::vector<std::string> names_of_facility(unsigned facility) {
  std::vector<std::string> names;
  for (const facility_name& entry : facility_names) {
    if (entry.value == facility) names.push_back(entry.name);
  }
  return names;
}

errno_info errno_of(int value) {
  errno_info info{value, {}, {}, {}};
  for (const errno_name& entry : errno_names) {
    if (entry.value != value) continue;
    info.names.push_back(entry.name);
    info.errc_names.push_back(entry.errc_name);
  }
  std::sort(info.names.begin(), info.names.end());
  std::sort(info.errc_names.begin(), info.errc_names.end());
  info.text = system::message_utf8(value, system::generic_category());
  return info;
}

// The system category's text in UTF-8; message_utf8 says "Unknown error"
// where the system has none, which is no text of the system's own.
text_state system_text(std::uint32_t value, system::language_id language, std::string& text) {
#if defined(_WIN32)
  text = system::message_utf8(static_cast<int>(value), system::system_category(), language);
  if (text != system::detail::unknown_error_text) return text_state::available;
  text.clear();
  return text_state::none;
#else
  (void)value;
  (void)language;
  text.clear();
  return text_state::unsupported;
#endif
}

// The condition through the library's own mapping, HRESULTs unwrapped by it.
std::optional<errno_info> condition_of(std::uint32_t value) {
  const system::error_condition condition =
      system::system_category().default_error_condition(static_cast<int>(value));
  if (condition.category() != system::generic_category()) return std::nullopt;
  return errno_of(condition.value());
}

reading blank(reading_kind kind, std::uint32_t value) {
  return reading{kind,  value, {}, text_state::none, {}, std::nullopt, 0, 0, 0, false,
                 false, {},    {}};
}

std::optional<reading> read_windows(std::uint32_t value, bool named, system::language_id language) {
  if (value > win32_limit) return std::nullopt;
  reading r = blank(reading_kind::windows, value);
  r.names = names_of(name_kind::win32, value);
  r.text_is = system_text(value, language, r.text);
  r.condition = condition_of(value);
  if (!named && r.names.empty() && r.text_is != text_state::available && !r.condition) {
    return std::nullopt;
  }
  return r;
}

std::optional<reading> read_hresult(std::uint32_t value, bool named, system::language_id language) {
  reading r = blank(reading_kind::hresult, value);
  r.names = names_of(name_kind::hresult, value);
  r.severity = value >> 31;
  r.reserved = (value >> 30 & 1u) != 0;
  r.customer = (value >> 29 & 1u) != 0;
  // As winerror.h's HRESULT_FACILITY takes it: 13 bits, the NT bit included.
  r.facility = value >> 16 & 0x1FFFu;
  r.code = value & 0xFFFFu;
  r.facility_names = names_of_facility(r.facility);
  const bool by_bits =
      (value & failure_bit) != 0 || (value > win32_limit && !r.facility_names.empty());
  if (!named && r.names.empty() && !by_bits) return std::nullopt;
  r.text_is = system_text(value, language, r.text);
  r.condition = condition_of(value);
  if (r.severity == 1 && r.facility == facility_win32) {
    r.carried.push_back(*read_windows(r.code, true, language));
  }
  return r;
}

std::optional<reading> read_errno(std::uint32_t value) {
  errno_info info = errno_of(static_cast<int>(value));
  if (info.names.empty()) return std::nullopt;
  reading r = blank(reading_kind::errno_value, value);
  r.names = info.names;
  r.text_is = text_state::available;
  r.text = info.text;
  r.condition = std::move(info);
  return r;
}

bool holds_every_word(const reading& r, const std::vector<std::string>& folded_words) {
  std::string haystack;
  for (const std::string& name : r.names) haystack += name + ' ';
  if (r.kind == reading_kind::errno_value) {
    for (const std::string& name : r.condition->errc_names) haystack += name + ' ';
  }
  haystack = fold_case(haystack + r.text);
  for (const std::string& word : folded_words) {
    if (haystack.find(word) == std::string::npos) return false;
  }
  return true;
}

}  // namespace

parsed_argument parse_argument(const std::string& pasted) {
  parsed_argument parsed;
  const std::string argument = clean_token(pasted);
  if (argument.empty()) {
    parsed.error = "no code in it";
    return parsed;
  }
  const parsed_number number = parse_number(argument);
  if (number.is_number) {
    parsed.error = number.error;
    for (const parsed_number::value& value : number.values) {
      for (const reading_kind kind :
           {reading_kind::windows, reading_kind::hresult, reading_kind::errno_value}) {
        parsed.targets.push_back(target{kind, value.bits, false, value.bare_hexadecimal});
      }
    }
    return parsed;
  }

  const auto add = [&parsed](reading_kind kind, std::uint32_t value) {
    for (const target& t : parsed.targets) {
      if (t.kind == kind && t.value == value) return;
    }
    parsed.targets.push_back(target{kind, value, true, false});
  };
  for (const code_name& entry : code_names) {
    if (same_ignoring_case(argument, entry.name)) {
      add(entry.kind == name_kind::win32 ? reading_kind::windows : reading_kind::hresult,
          entry.value);
    }
  }
  for (const errno_name& entry : errno_names) {
    if (same_ignoring_case(argument, entry.name) || same_ignoring_case(argument, entry.errc_name)) {
      add(reading_kind::errno_value, static_cast<std::uint32_t>(entry.value));
    }
  }
  if (parsed.targets.empty()) parsed.error = "unknown name (not a Windows, HRESULT or errno name)";
  return parsed;
}

std::optional<reading> read(const target& t, system::language_id language) {
  switch (t.kind) {
    case reading_kind::windows: return read_windows(t.value, t.named, language);
    case reading_kind::hresult: return read_hresult(t.value, t.named, language);
    case reading_kind::errno_value: return read_errno(t.value);
  }
  return std::nullopt;
}

std::vector<reading> search(const std::vector<std::string>& words, system::language_id language) {
  std::vector<std::string> folded;
  for (const std::string& word : words) folded.push_back(fold_case(word));
  std::vector<target> candidates;
  for (const code_name& entry : code_names) {
    const reading_kind kind =
        entry.kind == name_kind::win32 ? reading_kind::windows : reading_kind::hresult;
    if (candidates.empty() || candidates.back().kind != kind ||
        candidates.back().value != entry.value) {
      candidates.push_back(target{kind, entry.value, true, false});
    }
  }
  // The table lists HRESULTs first; Windows codes come first here.
  std::stable_partition(candidates.begin(), candidates.end(),
                        [](const target& t) { return t.kind == reading_kind::windows; });
  std::vector<int> errno_values;
  for (const errno_name& entry : errno_names) errno_values.push_back(entry.value);
  std::sort(errno_values.begin(), errno_values.end());
  errno_values.erase(std::unique(errno_values.begin(), errno_values.end()), errno_values.end());
  for (const int value : errno_values) {
    candidates.push_back(
        target{reading_kind::errno_value, static_cast<std::uint32_t>(value), true, false});
  }

  std::vector<reading> found;
  for (const target& t : candidates) {
    std::optional<reading> r = read(t, language);
    if (r && holds_every_word(*r, folded)) found.push_back(std::move(*r));
  }
  return found;
}

}  // namespace err
}  // namespace vekra
