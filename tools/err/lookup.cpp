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

// The sources that give a name its value, as error_names.inc writes them.
enum name_source : unsigned { mingw = 1, wine = 2, samba = 4 };

struct code_name {
  reading_kind kind;
  std::uint32_t value;
  const char* name;
  const char* header;  // the first that gives the name this value
  unsigned sources;    // name_source bits
};

constexpr code_name code_names[] = {
#define VEKRA_ERR_CODE_NAME(kind, value, name, header, sources) \
  {reading_kind::kind, value, name, header, sources},
#include "error_names.inc"
#undef VEKRA_ERR_CODE_NAME
};

constexpr bool before(const code_name& a, reading_kind kind, std::uint32_t value) {
  return a.kind < kind || (a.kind == kind && a.value < value);
}

// The names of a value are found by halving, so the generator's order is
// the table's contract.
constexpr bool sorted_by_kind_and_value() {
  for (std::size_t i = 1; i < sizeof code_names / sizeof code_names[0]; ++i) {
    if (before(code_names[i], code_names[i - 1].kind, code_names[i - 1].value)) return false;
  }
  return true;
}
static_assert(sorted_by_kind_and_value(), "error_names.inc is sorted by kind, then value");

struct facility_name {
  reading_kind kind;  // the kind of code the facility is a field of
  std::uint32_t value;
  const char* name;
  const char* header;  // nullptr: known_facilities
};

constexpr facility_name header_facilities[] = {
#define VEKRA_ERR_FACILITY_NAME(kind, value, name, header) \
  {reading_kind::kind, value, name, header},
#include "error_names.inc"
#undef VEKRA_ERR_FACILITY_NAME
};

// HRESULT facilities that MinGW-w64's winerror.h does not name but that
// failures in the wild carry: Direct3D and DXGI (a lost device, 0x887A0005),
// BitLocker, the Store, Windows Defender, Delivery Optimization... Numbers
// and names as Microsoft's documentation of those APIs gives them (the
// facility of their published HRESULTs), with d3d9.h's and dsound.h's
// _FACD3D and _FACDS for the two oldest.
constexpr facility_name known_facilities[] = {
    {reading_kind::hresult, 38, "FACILITY_GRAPHICS", nullptr},
    {reading_kind::hresult, 40, "FACILITY_TPM_SERVICES", nullptr},
    {reading_kind::hresult, 41, "FACILITY_TPM_SOFTWARE", nullptr},
    {reading_kind::hresult, 48, "FACILITY_PLA", nullptr},
    {reading_kind::hresult, 49, "FACILITY_FVE", nullptr},
    {reading_kind::hresult, 50, "FACILITY_FWP", nullptr},
    {reading_kind::hresult, 51, "FACILITY_WINRM", nullptr},
    {reading_kind::hresult, 52, "FACILITY_NDIS", nullptr},
    {reading_kind::hresult, 63, "FACILITY_WINDOWS_STORE", nullptr},
    {reading_kind::hresult, 80, "FACILITY_WINDOWS_DEFENDER", nullptr},
    {reading_kind::hresult, 208, "FACILITY_DELIVERY_OPTIMIZATION", nullptr},
    {reading_kind::hresult, 0x876, "FACILITY_D3D", nullptr},
    {reading_kind::hresult, 0x878, "FACILITY_DSOUND", nullptr},
    {reading_kind::hresult, 0x879, "FACILITY_DIRECT3D10", nullptr},
    {reading_kind::hresult, 0x87A, "FACILITY_DXGI", nullptr},
    {reading_kind::hresult, 0x87B, "FACILITY_DXGI_DDI", nullptr},
    {reading_kind::hresult, 0x87C, "FACILITY_DIRECT3D11", nullptr},
    {reading_kind::hresult, 0x87E, "FACILITY_DIRECT3D12", nullptr},
    {reading_kind::hresult, 0x896, "FACILITY_XAUDIO2", nullptr},
    {reading_kind::hresult, 0x898, "FACILITY_WINCODEC_DWRITE_DWM", nullptr},
    {reading_kind::hresult, 0x899, "FACILITY_D2D", nullptr},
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

// Every name an argument may be, any case, with the code it stands for:
// code names, errno and errc names, facility names, in that order. Found by
// hashing: a log's words are looked up one by one, and most are no name.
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

class name_index {
 public:
  name_index() {
    for (const code_name& entry : code_names) add(entry.name, entry.kind, entry.value);
    for (const errno_name& entry : errno_names) {
      add(entry.name, reading_kind::errno_value, static_cast<std::uint32_t>(entry.value));
      add(entry.errc_name, reading_kind::errno_value, static_cast<std::uint32_t>(entry.value));
    }
    const auto add_facility = [this](const facility_name& entry) {
      add(entry.name,
          entry.kind == reading_kind::hresult ? reading_kind::hresult_facility
                                              : reading_kind::ntstatus_facility,
          entry.value);
    };
    for (const facility_name& entry : header_facilities) add_facility(entry);
    for (const facility_name& entry : known_facilities) add_facility(entry);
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

const name_index& names() {
  static const name_index index;
  return index;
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
std::string origin_of(const code_name& entry) {
  if ((entry.sources & mingw) != 0) return entry.header;
  const char* source = (entry.sources & wine) != 0 ? "Wine's " : "Samba's ";
  return source + std::string(entry.header);
}

// Every name of a code, with where it comes from, in the table's order.
void add_names(reading& r) {
  const auto first = std::lower_bound(std::begin(code_names), std::end(code_names), r,
                                      [](const code_name& entry, const reading& key) {
                                        return before(entry, key.kind, key.value);
                                      });
  for (auto entry = first;
       entry != std::end(code_names) && entry->kind == r.kind && entry->value == r.value; ++entry) {
    r.names.push_back(entry->name);
    r.headers.push_back(origin_of(*entry));
  }
}

// Every name of a facility of `kind`, each once, and where it comes from.
template <typename Add>
void each_facility_name(reading_kind kind, std::uint32_t value, Add add) {
  std::vector<std::string> seen;
  const auto take = [&](const facility_name& entry) {
    if (entry.kind != kind || entry.value != value) return;
    if (std::find(seen.begin(), seen.end(), entry.name) != seen.end()) return;
    seen.push_back(entry.name);
    add(entry.name, entry.header ? entry.header : known_facility_origin);
  };
  for (const facility_name& entry : header_facilities) take(entry);
  for (const facility_name& entry : known_facilities) take(entry);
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
  const auto found = names().find(name.data(), name.size());
  for (const name_entry* entry = found.first; entry != found.second; ++entry) {
    if (exact_case && name.compare(0, name.size(), entry->name, entry->length) != 0) continue;
    codes.push_back(named_code{entry->kind, entry->value});
  }
  return codes;
}

bool is_name(std::string_view name) {
  const auto found = names().find(name.data(), name.size());
  for (const name_entry* entry = found.first; entry != found.second; ++entry) {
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
  for (const code_name& entry : code_names) {
    if (candidates.empty() || candidates.back().kind != entry.kind ||
        candidates.back().value != entry.value) {
      candidates.push_back(target{entry.kind, entry.value, true, false});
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
