// The name table and its lookups. The table is generated (error_names.inc,
// see tools/err/generate_names.py) and laid out at compile time as offsets
// into one block of text, so that the library has no relocation per name;
// values are found through a hash table laid out at compile time, names
// through one built at the first lookup by name.
#include "vekra/names/names.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vekra/system/errc.hpp"

namespace vekra {
namespace names {
namespace {

// The table's own spellings of its sources and kinds; the macros below
// expand into these.
enum table_source : unsigned char { mingw = 1, wine = 2, samba = 4 };
static_assert(int{mingw} == int{mingw_w64} && int{wine} == int{source::wine} &&
                  int{samba} == int{source::samba},
              "the table's source bits are the public ones");

constexpr const char* headers[] = {
    "winerror.h",     "werror_gen.h",  "hresult.h",  "ntstatus.h", "ntstatus_gen.h", "bugcodes.h",
    "lmerr.h",        "wininet.h",     "winhttp.h",  "raserror.h", "setupapi.h",     "wuerror.h",
    "corerror.h",     "mferror.h",     "nserror.h",  "vfwmsgs.h",  "oledberr.h",     "bitsmsg.h",
    "vsserror.h",     "fsrmerr.h",     "cierror.h",  "sherrors.h", "tapi3err.h",     "rtcerr.h",
    "eaphosterror.h", "fltwinerror.h", "scarderr.h", "d2derr.h",   "d3d9.h",         "ddraw.h",
    "dsound.h",
};
constexpr std::size_t header_count = sizeof headers / sizeof headers[0];
// The headers whose names are a family's own rather than another API's
// aliases for the same value: winerror.h, and Samba's lists of it.
constexpr unsigned char own_headers[] = {0, 1, 2, 3, 4};

constexpr bool same_text(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

constexpr unsigned char header_index(const char* header) {
  for (std::size_t i = 0; i < header_count; ++i) {
    if (same_text(headers[i], header)) return static_cast<unsigned char>(i);
  }
  return 0xFF;
}

struct row {
  std::uint32_t value;
  family kind;
  unsigned char header;
  unsigned char sources;
};

// Facilities come after the codes, so the whole table is sorted by kind and
// then value.
constexpr family facility_family(family kind) {
  return kind == family::hresult ? family::hresult_facility : family::ntstatus_facility;
}

constexpr row rows[] = {
#define VEKRA_ERR_CODE_NAME(kind, value, name, header, sources) \
  {value, family::kind, header_index(header), sources},
#define VEKRA_ERR_FACILITY_NAME(kind, value, name, header) \
  {value, facility_family(family::kind), header_index(header), mingw},
#include "error_names.inc"
#undef VEKRA_ERR_FACILITY_NAME
#undef VEKRA_ERR_CODE_NAME
};
constexpr std::size_t row_count = sizeof rows / sizeof rows[0];

// Every name, each ended by a NUL, in the order of the rows.
constexpr char text[] =
#define VEKRA_ERR_CODE_NAME(kind, value, name, header, sources) name "\0"
#define VEKRA_ERR_FACILITY_NAME(kind, value, name, header) name "\0"
#include "error_names.inc"
#undef VEKRA_ERR_FACILITY_NAME
#undef VEKRA_ERR_CODE_NAME
    "";

// Each Win32 name as the HRESULT that carries it, in the order of the rows
// (the Win32 rows come first).
#define VEKRA_NAMES_WRAPPED_windows(name) "HRESULT_FROM_WIN32(" name ")\0"
#define VEKRA_NAMES_WRAPPED_hresult(name)
#define VEKRA_NAMES_WRAPPED_ntstatus(name)
#define VEKRA_NAMES_WRAPPED_bugcheck(name)
constexpr char wrapped_text[] =
#define VEKRA_ERR_CODE_NAME(kind, value, name, header, sources) VEKRA_NAMES_WRAPPED_##kind(name)
#include "error_names.inc"
#undef VEKRA_ERR_CODE_NAME
    "";

template <std::size_t N>
struct offsets {
  std::array<std::uint32_t, N> at{};
};

// Where each NUL-ended string of `block` begins.
template <std::size_t N>
constexpr offsets<N> starts_of(const char* block) {
  offsets<N> found;
  std::uint32_t at = 0;
  for (std::size_t i = 0; i < N; ++i) {
    found.at[i] = at;
    while (block[at] != '\0') ++at;
    ++at;
  }
  return found;
}

constexpr std::size_t windows_count() {
  std::size_t n = 0;
  while (n < row_count && rows[n].kind == family::windows) ++n;
  return n;
}

constexpr auto name_starts = starts_of<row_count>(text);
constexpr auto wrapped_starts = starts_of<windows_count()>(wrapped_text);

constexpr bool before(const row& a, family kind, std::uint32_t value) {
  return a.kind < kind || (a.kind == kind && a.value < value);
}

constexpr bool table_is_sound() {
  for (std::size_t i = 0; i < row_count; ++i) {
    if (rows[i].header >= header_count) return false;
    if (i > 0 && before(rows[i], rows[i - 1].kind, rows[i - 1].value)) return false;
  }
  return name_starts.at[row_count - 1] < sizeof text && sizeof text < 0xFFFFFFFFu;
}
static_assert(table_is_sound(),
              "error_names.inc is sorted by kind, then value, and names known headers");
static_assert(row_count < 0x10000, "the by-name index holds 16-bit row numbers");

// A hash table from a kind and value to its first row, laid out at compile
// time: a slot holds a row number plus one, 0 when empty; collisions go to
// the next slot. Twice as many slots as rows keep the probes short.
constexpr std::size_t slot_count = 32768;
static_assert(slot_count >= 2 * row_count, "the hash table keeps half its slots free");

constexpr std::size_t slot_of(family kind, std::uint32_t value) {
  const std::uint64_t key = (std::uint64_t{static_cast<unsigned char>(kind)} << 32) | value;
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 49) & (slot_count - 1);
}

struct slot_table {
  std::array<std::uint16_t, slot_count> slot{};
};

constexpr slot_table hashed_rows() {
  slot_table table;
  for (std::size_t i = 0; i < row_count; ++i) {
    if (i > 0 && rows[i].kind == rows[i - 1].kind && rows[i].value == rows[i - 1].value) continue;
    std::size_t at = slot_of(rows[i].kind, rows[i].value);
    while (table.slot[at] != 0) at = (at + 1) & (slot_count - 1);
    table.slot[at] = static_cast<std::uint16_t>(i + 1);
  }
  return table;
}
constexpr slot_table row_slots = hashed_rows();

// The rows of `value` in `kind`: the first, and one past the last.
struct row_range {
  std::size_t first, last;
};

row_range rows_of(family kind, std::uint32_t value) noexcept {
  for (std::size_t at = slot_of(kind, value);; at = (at + 1) & (slot_count - 1)) {
    const std::size_t entry = row_slots.slot[at];
    if (entry == 0) return {0, 0};
    const row& r = rows[entry - 1];
    if (r.kind != kind || r.value != value) continue;
    std::size_t last = entry;
    while (last < row_count && rows[last].kind == kind && rows[last].value == value) ++last;
    return {entry - 1, last};
  }
}

const char* name_at(std::size_t i) noexcept { return text + name_starts.at[i]; }

name_info info_at(std::size_t i) noexcept {
  return name_info{name_at(i), headers[rows[i].header], rows[i].value, rows[i].kind,
                   rows[i].sources};
}

bool own_header(unsigned char header) noexcept {
  return std::find(std::begin(own_headers), std::end(own_headers), header) != std::end(own_headers);
}

// The errno names of the C runtime the library is built for, by value; of
// two names of one value (EAGAIN, EWOULDBLOCK) the errc list's first.
struct errno_row {
  int value;
  const char* name;
};

constexpr errno_row errno_list[] = {
#define VEKRA_ERR_ERRNO_NAME(macro, enumerator) \
  {static_cast<int>(system::errc::enumerator), #macro},
#include "errno_names.inc"
#undef VEKRA_ERR_ERRNO_NAME
};
constexpr std::size_t errno_count = sizeof errno_list / sizeof errno_list[0];

constexpr std::array<errno_row, errno_count> sorted_errno() {
  std::array<errno_row, errno_count> sorted{};
  for (std::size_t i = 0; i < errno_count; ++i) {
    // An insertion that keeps the list's order among equal values.
    std::size_t at = i;
    while (at > 0 && sorted[at - 1].value > errno_list[i].value) {
      sorted[at] = sorted[at - 1];
      --at;
    }
    sorted[at] = errno_list[i];
  }
  return sorted;
}
constexpr std::array<errno_row, errno_count> errno_rows = sorted_errno();

const char* errno_name(int value) noexcept {
  const auto found = std::lower_bound(errno_rows.begin(), errno_rows.end(), value,
                                      [](const errno_row& r, int v) { return r.value < v; });
  return found != errno_rows.end() && found->value == value ? found->name : nullptr;
}

constexpr std::uint32_t failure_bit = 0x80000000u;
constexpr std::uint32_t customer_bit = 0x20000000u;  // APPLICATION_ERROR_MASK
constexpr std::uint32_t nt_bit = 0x10000000u;        // HRESULT_FROM_NT's mark
constexpr std::uint32_t facility_win32 = 7;

const char* system_name(std::uint32_t value) noexcept {
  if (value <= 0xFFFFu) return name_of(family::windows, value);
  const row_range hresult = rows_of(family::hresult, value);
  if (hresult.first != hresult.last && own_header(rows[hresult.first].header)) {
    return name_at(hresult.first);
  }
  // A FACILITY_WIN32 HRESULT is the Win32 code it carries more than any
  // other API's alias for it (0x80070002 is ERROR_FILE_NOT_FOUND's, not
  // COR_E_FILENOTFOUND's).
  const bool wraps_win32 = (value & failure_bit) != 0 && (value & nt_bit) == 0 &&
                           (value >> 16 & 0xFFFu) == facility_win32;
  if (wraps_win32) {
    const row_range carried = rows_of(family::windows, value & 0xFFFFu);
    if (carried.first != carried.last) return wrapped_text + wrapped_starts.at[carried.first];
  }
  if (hresult.first != hresult.last) return name_at(hresult.first);
  // setupapi.h's codes are Win32 codes with the customer bit.
  if ((value & customer_bit) != 0) return name_of(family::windows, value);
  return nullptr;
}

char ascii_lower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares a row's name with a key of `length` characters, ASCII case ignored.
int compare_name(const char* name, const char* key, std::size_t length) noexcept {
  for (std::size_t i = 0; i < length; ++i) {
    const char a = ascii_lower(name[i]);
    const char b = ascii_lower(key[i]);
    if (a == '\0' || a != b) return a == '\0' ? -1 : (a < b ? -1 : 1);
  }
  return name[length] == '\0' ? 0 : 1;
}

// Hashes a name of `length` characters, ASCII case ignored.
std::uint32_t folded_hash(const char* name, std::size_t length) noexcept {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < length; ++i) {
    hash = (hash ^ static_cast<unsigned char>(ascii_lower(name[i]))) * 16777619u;
  }
  return hash;
}

// The rows in the order of their names, ASCII case ignored, and a hash
// table from a name to where its rows begin in that order (plus one, 0 when
// empty); built once. A tool looks up every word of a log, most of them no
// name, so a lookup is one hash and a probe or two.
struct name_index {
  std::array<std::uint16_t, row_count> order;
  std::array<std::uint16_t, slot_count> slot{};
  name_index() noexcept {
    for (std::size_t i = 0; i < row_count; ++i) order[i] = static_cast<std::uint16_t>(i);
    std::sort(order.begin(), order.end(), [](std::uint16_t a, std::uint16_t b) {
      const char* x = name_at(a);
      const char* y = name_at(b);
      const int by_name = compare_name(x, y, std::strlen(y));
      return by_name != 0 ? by_name < 0 : a < b;
    });
    for (std::size_t i = 0; i < row_count; ++i) {
      const char* name = name_at(order[i]);
      const std::size_t length = std::strlen(name);
      if (i > 0 && compare_name(name_at(order[i - 1]), name, length) == 0) continue;
      std::size_t at = folded_hash(name, length) & (slot_count - 1);
      while (slot[at] != 0) at = (at + 1) & (slot_count - 1);
      slot[at] = static_cast<std::uint16_t>(i + 1);
    }
  }

  // Where the rows of the name of `length` characters at `key` begin in
  // `order`, or row_count when it is none.
  std::size_t find(const char* key, std::size_t length) const noexcept {
    for (std::size_t at = folded_hash(key, length) & (slot_count - 1);;
         at = (at + 1) & (slot_count - 1)) {
      const std::size_t entry = slot[at];
      if (entry == 0) return row_count;
      if (compare_name(name_at(order[entry - 1]), key, length) == 0) return entry - 1;
    }
  }
};

const name_index& index_by_name() noexcept {
  static const name_index index;
  return index;
}

}  // namespace

const char* name_of(family kind, std::uint32_t value) noexcept {
  const row_range found = rows_of(kind, value);
  return found.first != found.last ? name_at(found.first) : nullptr;
}

const char* name_of(const system::error_code& code) noexcept {
  if (code.category() == system::generic_category()) return errno_name(code.value());
  if (code.category() == system::system_category()) {
    return system_name(static_cast<std::uint32_t>(code.value()));
  }
  return nullptr;
}

const char* name_of(const system::error_condition& condition) noexcept {
  if (condition.category() == system::generic_category()) return errno_name(condition.value());
  if (condition.category() == system::system_category()) {
    return system_name(static_cast<std::uint32_t>(condition.value()));
  }
  return nullptr;
}

std::uint32_t names_of(family kind, std::uint32_t value, name_info* out,
                       std::uint32_t capacity) noexcept {
  const row_range found = rows_of(kind, value);
  const std::uint32_t count = static_cast<std::uint32_t>(found.last - found.first);
  for (std::uint32_t i = 0; i < count && i < capacity; ++i) out[i] = info_at(found.first + i);
  return count;
}

std::uint32_t every_name(std::uint32_t first, name_info* out, std::uint32_t capacity) noexcept {
  const std::size_t left = first < row_count ? row_count - first : 0;
  for (std::uint32_t i = 0; i < capacity && i < left; ++i) out[i] = info_at(first + i);
  return static_cast<std::uint32_t>(row_count);
}

std::uint32_t values_of(const char* name, std::uint32_t length, name_info* out,
                        std::uint32_t capacity) noexcept {
  if (name == nullptr || length == 0) return 0;
  const name_index& index = index_by_name();
  std::uint32_t count = 0;
  for (std::size_t at = index.find(name, length);
       at < row_count && compare_name(name_at(index.order[at]), name, length) == 0; ++at) {
    if (count < capacity) out[count] = info_at(index.order[at]);
    ++count;
  }
  return count;
}

}  // namespace names
}  // namespace vekra
