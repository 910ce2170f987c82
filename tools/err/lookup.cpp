// The name tables, arguments, readings and the search.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "err.hpp"
#include "utf8.hpp"
#include "vekra/names/names.hpp"
#include "vekra/system/errc.hpp"
#include "vekra/system/error_code.hpp"
#include "vekra/system/unicode.hpp"
#include "vekra/system/windows_codes.hpp"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vekra {
namespace err {
namespace {

// The code and facility names are vekra_names's table; its families are
// the kinds of code, errno values aside (the library names those by category).
std::optional<names::family> family_of(reading_kind kind) {
  switch (kind) {
    case reading_kind::windows: return names::family::windows;
    case reading_kind::hresult: return names::family::hresult;
    case reading_kind::ntstatus: return names::family::ntstatus;
    case reading_kind::bugcheck: return names::family::bugcheck;
    case reading_kind::hresult_facility: return names::family::hresult_facility;
    case reading_kind::ntstatus_facility: return names::family::ntstatus_facility;
    case reading_kind::errno_value: break;
  }
  return std::nullopt;
}

reading_kind kind_of(names::family family) {
  switch (family) {
    case names::family::windows: return reading_kind::windows;
    case names::family::hresult: return reading_kind::hresult;
    case names::family::ntstatus: return reading_kind::ntstatus;
    case names::family::bugcheck: return reading_kind::bugcheck;
    case names::family::hresult_facility: return reading_kind::hresult_facility;
    case names::family::ntstatus_facility: break;
  }
  return reading_kind::ntstatus_facility;
}

bool is_facility(reading_kind kind) {
  return kind == reading_kind::hresult_facility || kind == reading_kind::ntstatus_facility;
}

struct facility_name {
  reading_kind kind;  // the kind of code the facility is a field of
  std::uint32_t value;
  const char* name;
};

// HRESULT facilities that MinGW-w64's winerror.h does not name but that
// failures in the wild carry: Direct3D and DXGI (a lost device, 0x887A0005),
// BitLocker, the Store, Windows Defender, Delivery Optimization... Numbers
// and names as Microsoft's documentation of those APIs gives them (the
// facility of their published HRESULTs), with d3d9.h's and dsound.h's
// _FACD3D and _FACDS for the two oldest.
constexpr facility_name known_facilities[] = {
    {reading_kind::hresult, 38, "FACILITY_GRAPHICS"},
    {reading_kind::hresult, 40, "FACILITY_TPM_SERVICES"},
    {reading_kind::hresult, 41, "FACILITY_TPM_SOFTWARE"},
    {reading_kind::hresult, 48, "FACILITY_PLA"},
    {reading_kind::hresult, 49, "FACILITY_FVE"},
    {reading_kind::hresult, 50, "FACILITY_FWP"},
    {reading_kind::hresult, 51, "FACILITY_WINRM"},
    {reading_kind::hresult, 52, "FACILITY_NDIS"},
    {reading_kind::hresult, 63, "FACILITY_WINDOWS_STORE"},
    {reading_kind::hresult, 80, "FACILITY_WINDOWS_DEFENDER"},
    {reading_kind::hresult, 208, "FACILITY_DELIVERY_OPTIMIZATION"},
    {reading_kind::hresult, 0x876, "FACILITY_D3D"},
    {reading_kind::hresult, 0x878, "FACILITY_DSOUND"},
    {reading_kind::hresult, 0x879, "FACILITY_DIRECT3D10"},
    {reading_kind::hresult, 0x87A, "FACILITY_DXGI"},
    {reading_kind::hresult, 0x87B, "FACILITY_DXGI_DDI"},
    {reading_kind::hresult, 0x87C, "FACILITY_DIRECT3D11"},
    {reading_kind::hresult, 0x87E, "FACILITY_DIRECT3D12"},
    {reading_kind::hresult, 0x896, "FACILITY_XAUDIO2"},
    {reading_kind::hresult, 0x898, "FACILITY_WINCODEC_DWRITE_DWM"},
    {reading_kind::hresult, 0x899, "FACILITY_D2D"},
};

// What a name in known_facilities says in place of a header.
constexpr char known_facility_origin[] = "vekra-err's own table";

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

// The names that vekra_names does not hold, any case, with the code each
// stands for: errno and errc names, then the facilities of known_facilities.
// Found by hashing, as the library finds its own: a log's words are looked
// up one by one, and most are no name.
struct name_entry {
  const char* name;
  std::size_t length;
  reading_kind kind;
  std::uint32_t value;
};

std::uint32_t folded_hash(const char* text, std::size_t length) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < length; ++i) {
    hash = (hash ^ static_cast<unsigned char>(ascii_lower(text[i]))) * 16777619u;
  }
  return hash;
}

bool same_folded(const char* a, std::size_t length, const name_entry& entry) {
  if (entry.length != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (ascii_lower(a[i]) != ascii_lower(entry.name[i])) return false;
  }
  return true;
}

class own_name_index {
 public:
  own_name_index() {
    for (const errno_name& entry : errno_names) {
      add(entry.name, reading_kind::errno_value, static_cast<std::uint32_t>(entry.value));
      add(entry.errc_name, reading_kind::errno_value, static_cast<std::uint32_t>(entry.value));
    }
    for (const facility_name& entry : known_facilities) {
      add(entry.name,
          entry.kind == reading_kind::hresult ? reading_kind::hresult_facility
                                              : reading_kind::ntstatus_facility,
          entry.value);
    }
    // Each name's codes together, in the order above; a slot holds the
    // first of a name.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const name_entry& a, const name_entry& b) {
                       const std::size_t length = std::min(a.length, b.length);
                       for (std::size_t i = 0; i < length; ++i) {
                         const char x = ascii_lower(a.name[i]);
                         const char y = ascii_lower(b.name[i]);
                         if (x != y) return x < y;
                       }
                       return a.length < b.length;
                     });
    std::size_t slots = 1;
    while (slots < entries_.size() * 2) slots *= 2;
    slots_.assign(slots, empty);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (i > 0 && same_folded(entries_[i].name, entries_[i].length, entries_[i - 1])) continue;
      std::size_t slot = folded_hash(entries_[i].name, entries_[i].length) & (slots - 1);
      while (slots_[slot] != empty) slot = (slot + 1) & (slots - 1);
      slots_[slot] = static_cast<std::uint32_t>(i);
    }
  }

  // The entries of `name` in any case: [first, last), empty when it is none.
  std::pair<const name_entry*, const name_entry*> find(const char* name, std::size_t length) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = folded_hash(name, length) & mask; slots_[slot] != empty;
         slot = (slot + 1) & mask) {
      const name_entry* const first = &entries_[slots_[slot]];
      if (!same_folded(name, length, *first)) continue;
      const name_entry* last = first + 1;
      const name_entry* const end = entries_.data() + entries_.size();
      while (last != end && same_folded(name, length, *last)) ++last;
      return {first, last};
    }
    return {nullptr, nullptr};
  }

 private:
  static constexpr std::uint32_t empty = 0xFFFFFFFFu;

  void add(const char* name, reading_kind kind, std::uint32_t value) {
    entries_.push_back(name_entry{name, std::strlen(name), kind, value});
  }

  std::vector<name_entry> entries_;
  std::vector<std::uint32_t> slots_;
};

const own_name_index& own_names() {
  static const own_name_index index;
  return index;
}

// The entries of vekra_names's table that `name` names in any case, in the
// table's order (codes, then facilities). Most words name one value.
std::vector<names::name_info> table_entries(std::string_view name) {
  if (name.empty() || name.size() > 0xFFFFFFFFu) return {};
  const std::uint32_t length = static_cast<std::uint32_t>(name.size());
  names::name_info few[4];
  const std::uint32_t count = names::values_of(name.data(), length, few, 4);
  if (count <= 4) return std::vector<names::name_info>(few, few + count);
  std::vector<names::name_info> all(count);
  names::values_of(name.data(), length, all.data(), count);
  return all;
}

constexpr std::uint32_t win32_limit = 0xFFFF;
constexpr std::uint32_t failure_bit = 0x80000000u;
constexpr std::uint32_t customer_bit = 0x20000000u;  // APPLICATION_ERROR_MASK
constexpr std::uint32_t nt_bit = 0x10000000u;        // FACILITY_NT_BIT, HRESULT_FROM_NT's mark
constexpr unsigned facility_win32 = 7;
constexpr unsigned ntstatus_error = 3;

bool bit(std::uint32_t value, int which) { return (value >> which & 1u) != 0; }

// Where a name comes from: its header, and the source where MinGW-w64's
// headers do not give it this value ("Wine's ntstatus.h").
std::string origin_of(const names::name_info& entry) {
  if ((entry.sources & names::mingw_w64) != 0) return entry.header;
  const char* source = (entry.sources & names::wine) != 0 ? "Wine's " : "Samba's ";
  return source + std::string(entry.header);
}

// Every name of a code, with where it comes from, in the table's order.
void add_names(reading& r) {
  const std::optional<names::family> family = family_of(r.kind);
  if (!family || is_facility(r.kind)) return;
  for (const names::name_info& entry : names::names_of(*family, r.value)) {
    r.names.push_back(entry.name);
    r.headers.push_back(origin_of(entry));
  }
}

// Every name of a facility of `kind`, each once, and where it comes from.
template <typename Add>
void each_facility_name(reading_kind kind, std::uint32_t value, Add add) {
  std::vector<std::string> seen;
  const auto take = [&](const char* name, const char* origin) {
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) return;
    seen.push_back(name);
    add(name, origin);
  };
  const names::family family = kind == reading_kind::hresult ? names::family::hresult_facility
                                                             : names::family::ntstatus_facility;
  for (const names::name_info& entry : names::names_of(family, value)) {
    take(entry.name, entry.header);
  }
  for (const facility_name& entry : known_facilities) {
    if (entry.kind == kind && entry.value == value) take(entry.name, known_facility_origin);
  }
}

std::vector<std::string> names_of_facility(reading_kind kind, unsigned facility) {
  std::vector<std::string> names;
  each_facility_name(kind, facility,
                     [&names](const char* name, const char*) { names.push_back(name); });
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

// ntdll.dll's own text for an NTSTATUS, trimmed as the system category's
// texts are; a language without it falls back to the default order.
text_state ntdll_text(std::uint32_t status, system::language_id language, std::string& text) {
  text.clear();
#if defined(_WIN32)
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return text_state::none;
  for (;;) {
    system::detail::system_buffer buffer;
    const DWORD stored = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
            FORMAT_MESSAGE_FROM_HMODULE,
        ntdll, status, language, reinterpret_cast<wchar_t*>(&buffer.text), 0, nullptr);
    if (stored != 0) {
      text = system::detail::utf8_from_utf16(
          buffer.text, system::detail::trimmed_length(buffer.text, std::wcslen(buffer.text)));
      return text.empty() ? text_state::none : text_state::available;
    }
    if (language == system::default_language) return text_state::none;
    language = system::default_language;
  }
#else
  (void)status;
  (void)language;
  return text_state::unsupported;
#endif
}

// The Windows code the library maps an NTSTATUS onto, as the system does;
// there is no such mapping off Windows.
text_state windows_code_of(std::uint32_t status, std::uint32_t& code) {
#if defined(_WIN32)
  code =
      static_cast<std::uint32_t>(system::from_ntstatus(static_cast<std::int32_t>(status)).value());
  return text_state::available;
#else
  (void)status;
  (void)code;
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
  reading r{kind,  value, {},    {}, text_state::none, {}, std::nullopt, 0, 0, 0,
            false, false, false, {}, text_state::none, {}};
  add_names(r);
  return r;
}

std::optional<reading> read_windows(std::uint32_t value, bool named, system::language_id language) {
  // Above 16 bits only setupapi.h's codes, which carry the customer bit
  // (0xE0000228), are Windows codes.
  if (value > win32_limit && (value & customer_bit) == 0) return std::nullopt;
  reading r = blank(reading_kind::windows, value);
  if (value > win32_limit && r.names.empty()) return std::nullopt;
  r.text_is = system_text(value, language, r.text);
  r.condition = condition_of(value);
  if (!named && r.names.empty() && r.text_is != text_state::available && !r.condition) {
    return std::nullopt;
  }
  return r;
}

std::optional<reading> read_ntstatus(std::uint32_t value, bool named,
                                     system::language_id language) {
  reading r = blank(reading_kind::ntstatus, value);
  r.severity = value >> 30;
  r.customer = bit(value, 29);
  r.reserved = bit(value, 28);
  r.facility = value >> 16 & 0xFFFu;
  r.code = value & 0xFFFFu;
  r.facility_names = names_of_facility(reading_kind::ntstatus, r.facility);
  // Unnamed, only an error says it is one: every value has the fields.
  const bool by_bits = r.severity == ntstatus_error && !r.reserved;
  if (!named && r.names.empty() && !by_bits) return std::nullopt;
  r.text_is = ntdll_text(value, language, r.text);
  std::uint32_t code = 0;
  r.maps_is = windows_code_of(value, code);
  if (r.maps_is == text_state::available) {
    std::optional<reading> mapped = read_windows(code, true, language);
    if (mapped) {
      r.carried.push_back(std::move(*mapped));
    } else {
      r.maps_is = text_state::none;
    }
  }
  return r;
}

std::optional<reading> read_hresult(std::uint32_t value, bool named, system::language_id language) {
  reading r = blank(reading_kind::hresult, value);
  r.severity = value >> 31;
  r.reserved = bit(value, 30);
  r.customer = bit(value, 29);
  r.nt = bit(value, 28);
  // The 12 bits below the NT bit. winerror.h's HRESULT_FACILITY takes 13, the
  // NT bit among them, which made every HRESULT_FROM_NT facility 4096 or more;
  // with that bit set the 12 bits are the carried NTSTATUS's facility, which
  // the HRESULT facility names do not name.
  r.facility = value >> 16 & 0xFFFu;
  r.code = value & 0xFFFFu;
  if (!r.nt) r.facility_names = names_of_facility(reading_kind::hresult, r.facility);
  // An HRESULT keeps bit 30 clear, but for a few facilities' (Windows
  // Media's 0xC00D....); set without the NT bit or such a facility, it is an
  // NTSTATUS's pattern (a crash's 0xC0000005), not an HRESULT's.
  const bool failure = (value & failure_bit) != 0;
  const bool by_bits = failure
                           ? !r.reserved || r.nt || (r.facility != 0 && !r.facility_names.empty())
                           : value > win32_limit && !r.facility_names.empty();
  if (!named && r.names.empty() && !by_bits) return std::nullopt;
  r.text_is = system_text(value, language, r.text);
  r.condition = condition_of(value);
  if (failure && !r.nt && r.facility == facility_win32) {
    r.carried.push_back(*read_windows(r.code, true, language));
  } else if (r.nt) {
    r.carried.push_back(*read_ntstatus(value & ~nt_bit, true, language));
  }
  return r;
}

std::optional<reading> read_bugcheck(std::uint32_t value, bool named) {
  reading r = blank(reading_kind::bugcheck, value);
  if (!named && r.names.empty()) return std::nullopt;
  return r;
}

reading read_facility(reading_kind kind, std::uint32_t value) {
  reading r = blank(kind, value);
  each_facility_name(
      kind == reading_kind::hresult_facility ? reading_kind::hresult : reading_kind::ntstatus,
      value, [&r](const char* name, const char* header) {
        r.names.push_back(name);
        r.headers.push_back(header);
      });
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

// A byte of a word: an ASCII letter or digit, or any byte of a character
// outside ASCII (the letters of every other script).
bool in_word(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The runs of word bytes of `text`, each as it is; `camel` also parts a run
// where a capital follows a small letter (NERR_UserNotFound: User, Not, Found).
void split_words(const std::string& text, bool camel, std::vector<std::string>& words) {
  for (std::size_t at = 0; at < text.size();) {
    if (!in_word(text[at])) {
      ++at;
      continue;
    }
    const std::size_t begin = at;
    ++at;
    while (at < text.size() && in_word(text[at]) &&
           !(camel && text[at] >= 'A' && text[at] <= 'Z' && text[at - 1] >= 'a' &&
             text[at - 1] <= 'z')) {
      ++at;
    }
    words.push_back(text.substr(begin, at - begin));
  }
}

// Whether every query word is a whole word of the reading's text or names,
// or one of its names whole: "is" is no word of COMADMIN_E_REGISTRY_ACCESSDENIED.
bool holds_every_word(const reading& r, const std::vector<std::string>& folded_words) {
  std::vector<std::string> names = r.names;
  if (r.kind == reading_kind::errno_value) {
    names.insert(names.end(), r.condition->errc_names.begin(), r.condition->errc_names.end());
  }
  std::vector<std::string> words;
  for (const std::string& name : names) split_words(name, true, words);
  split_words(r.text, false, words);
  for (std::string& word : words) word = fold_case(word);
  for (std::string& name : names) name = fold_case(name);
  const auto has = [](const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  };
  for (const std::string& query : folded_words) {
    if (has(names, query)) continue;
    std::vector<std::string> parts;
    split_words(query, false, parts);
    if (parts.empty()) return false;
    for (const std::string& part : parts) {
      if (!has(words, part)) return false;
    }
  }
  return true;
}

}  // namespace

std::vector<named_code> codes_named(std::string_view name, bool exact_case) {
  std::vector<named_code> codes;
  const auto take = [&](const char* entry_name, reading_kind kind, std::uint32_t value) {
    if (!exact_case || name == entry_name) codes.push_back(named_code{kind, value});
  };
  // In the order code names, errno and errc names, facility names.
  const std::vector<names::name_info> table = table_entries(name);
  for (const names::name_info& entry : table) {
    if (!is_facility(kind_of(entry.kind))) take(entry.name, kind_of(entry.kind), entry.value);
  }
  const auto own = own_names().find(name.data(), name.size());
  for (const name_entry* entry = own.first; entry != own.second; ++entry) {
    if (entry->kind == reading_kind::errno_value) take(entry->name, entry->kind, entry->value);
  }
  for (const names::name_info& entry : table) {
    if (is_facility(kind_of(entry.kind))) take(entry.name, kind_of(entry.kind), entry.value);
  }
  for (const name_entry* entry = own.first; entry != own.second; ++entry) {
    if (entry->kind != reading_kind::errno_value) take(entry->name, entry->kind, entry->value);
  }
  return codes;
}

bool is_name(std::string_view name) {
  // The table's entries have the name's length: only their case may differ.
  // Most words of a log are no name, and a name has a few entries at most.
  if (!name.empty() && name.size() <= 0xFFFFFFFFu) {
    names::name_info few[4];
    const std::uint32_t count =
        names::values_of(name.data(), static_cast<std::uint32_t>(name.size()), few, 4);
    const auto same_case = [name](const names::name_info& entry) {
      return std::memcmp(entry.name, name.data(), name.size()) == 0;
    };
    if (std::any_of(few, few + std::min<std::uint32_t>(count, 4), same_case)) return true;
    if (count > 4) {
      const std::vector<names::name_info> all = table_entries(name);
      if (std::any_of(all.begin(), all.end(), same_case)) return true;
    }
  }
  const auto own = own_names().find(name.data(), name.size());
  for (const name_entry* entry = own.first; entry != own.second; ++entry) {
    if (name.compare(0, name.size(), entry->name, entry->length) == 0) return true;
  }
  return false;
}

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
           {reading_kind::windows, reading_kind::hresult, reading_kind::ntstatus,
            reading_kind::bugcheck, reading_kind::errno_value}) {
        parsed.targets.push_back(target{kind, value.bits, false, value.bare_hexadecimal});
      }
    }
    return parsed;
  }

  for (const named_code& code : codes_named(argument, false)) {
    bool seen = false;
    for (const target& t : parsed.targets)
      seen = seen || (t.kind == code.kind && t.value == code.value);
    if (!seen) parsed.targets.push_back(target{code.kind, code.value, true, false});
  }
  if (parsed.targets.empty()) {
    parsed.unknown_name = true;
    parsed.error =
        "unknown name (not a Windows, HRESULT, NTSTATUS, bugcheck, facility or errno name)";
  }
  return parsed;
}

std::optional<reading> read(const target& t, system::language_id language) {
  switch (t.kind) {
    case reading_kind::windows: return read_windows(t.value, t.named, language);
    case reading_kind::hresult: return read_hresult(t.value, t.named, language);
    case reading_kind::ntstatus: return read_ntstatus(t.value, t.named, language);
    case reading_kind::bugcheck: return read_bugcheck(t.value, t.named);
    case reading_kind::errno_value: return read_errno(t.value);
    case reading_kind::hresult_facility:
    case reading_kind::ntstatus_facility: return read_facility(t.kind, t.value);
  }
  return std::nullopt;
}

std::vector<reading> search(const std::vector<std::string>& words, system::language_id language) {
  std::vector<std::string> folded;
  for (const std::string& word : words) folded.push_back(fold_case(word));
  std::vector<target> candidates;
  // The table is in the order of the listing, every name of a value
  // together: each value is a candidate once, however many names match.
  for (const names::name_info& entry : names::every_name()) {
    const reading_kind kind = kind_of(entry.kind);
    if (is_facility(kind)) continue;
    if (candidates.empty() || candidates.back().kind != kind ||
        candidates.back().value != entry.value) {
      candidates.push_back(target{kind, entry.value, true, false});
    }
  }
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
