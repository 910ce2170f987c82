// vekra/names/names.hpp
// -----------------------------------------------------------------------------
//
// The symbolic names of error codes, at run time: ERROR_ACCESS_DENIED for
// system:5, E_ACCESSDENIED for system:0x80070005, EACCES for generic:13. A
// log that writes the name reads the same on every machine, whatever the
// language of the system's texts.
//
// The names are those of MinGW-w64's, Wine's and Samba's headers (Win32
// codes, HRESULTs, NTSTATUS values, bugcheck codes and the facility numbers),
// compiled into vekra_names, and the errno names of the C runtime the library
// was built for. Each name comes with the header that defines it and the
// sources that give it its value: where the sources disagree on a value, the
// name is found under each.
//
// Example:
//
//   vekra::system::error_code ec(5, vekra::system::system_category());
//   std::clog << "open failed: " << vekra::names::named(ec) << '\n';
//   // open failed: ERROR_ACCESS_DENIED (system 5)
//   const char* name = vekra::names::name_of(ec);  // "ERROR_ACCESS_DENIED"
//
// format.hpp adds an fmt formatter for `named` (needs fmt).

#ifndef VEKRA_NAMES_NAMES_HPP_
#define VEKRA_NAMES_NAMES_HPP_

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "vekra/system/error_code.hpp"

// VEKRA_NAMES_API marks what vekra_names exports. The build defines
// VEKRA_NAMES_BUILDING (the export list itself is the module-definition file
// on Windows and the version script on ELF); VEKRA_NAMES_STATIC links the
// sources into a program directly.
#if defined(VEKRA_NAMES_STATIC) || (defined(_WIN32) && defined(VEKRA_NAMES_BUILDING))
#define VEKRA_NAMES_API
#elif defined(_WIN32)
#define VEKRA_NAMES_API __declspec(dllimport)
#else
#define VEKRA_NAMES_API __attribute__((visibility("default")))
#endif

namespace vekra {
namespace names {

// The kinds of number a name can name. NTSTATUS values and bugcheck codes
// have no category of their own, so they are asked for by family; so are the
// facility numbers of HRESULTs and NTSTATUS values.
enum class family : unsigned char {
  windows,  // Win32 codes (GetLastError), 0..0xFFFF and setupapi.h's 0xE.......
  hresult,
  ntstatus,
  bugcheck,
  hresult_facility,
  ntstatus_facility,
};

// The sources of the names, as bits of name_info::sources.
enum source : unsigned char {
  mingw_w64 = 1,
  wine = 2,
  samba = 4,  // the lists Samba derives from Microsoft's published error reference
};

// One name of one value. The strings are the library's own and live as long
// as the process. The layout is part of the binary interface and never
// changes.
struct name_info {
  const char* name;    // "ERROR_ACCESS_DENIED"
  const char* header;  // the first header that gives it this value: "winerror.h"
  std::uint32_t value;
  family kind;
  unsigned char sources;  // `source` bits: which sources give the name this value
};

// name_of(code)
//
// The most likely symbolic name of `code` in its category, or nullptr:
//   * generic category: the errno name of the C runtime ("EACCES");
//   * system category: the Win32 name for 0..0xFFFF ("ERROR_ACCESS_DENIED");
//     for an HRESULT its name ("E_ACCESSDENIED"), or, for a FACILITY_WIN32
//     HRESULT whose only names are other headers' aliases or that has none,
//     the carried Win32 name spelled out ("HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)"
//     for 0x80070002); setupapi.h's codes (0xE0000228) by their Win32 name;
//   * any other category, or a value without a name: nullptr.
// Allocation-free and thread-safe; the string lives as long as the process.
//
//   name_of(error_code(0x80070005, system_category()))  // "E_ACCESSDENIED"
VEKRA_NAMES_API const char* name_of(const system::error_code& code) noexcept;

// name_of(condition)
//
// The same for a condition: generic conditions by their errno name, system
// ones as codes are; nullptr for any other category.
VEKRA_NAMES_API const char* name_of(const system::error_condition& condition) noexcept;

// name_of(kind, value)
//
// The first name of `value` in `kind` (the family's own header's before
// other headers' aliases), or nullptr. This is how NTSTATUS values and
// bugcheck codes are named. Allocation-free and thread-safe.
//
//   name_of(family::ntstatus, 0xC0000005)  // "STATUS_ACCESS_VIOLATION"
//   name_of(family::bugcheck, 0xEF)        // "CRITICAL_PROCESS_DIED"
VEKRA_NAMES_API const char* name_of(family kind, std::uint32_t value) noexcept;

// names_of(kind, value, out, capacity)
//
// Every name of `value` in `kind`, with its header and sources, in the
// table's order; writes the first `capacity` of them to `out` and returns
// how many there are. Allocation-free and thread-safe. The vector form below
// is the convenient one.
VEKRA_NAMES_API std::uint32_t names_of(family kind, std::uint32_t value, name_info* out,
                                       std::uint32_t capacity) noexcept;

// values_of(name, length, out, capacity)
//
// The reverse: every family and value that the name of `length` characters
// at `name` names (ASCII case ignored: "error_access_denied" finds
// ERROR_ACCESS_DENIED), each with its header and sources; writes the first
// `capacity` to `out` and returns how many there are. A name the sources give
// different values has several. errno names are not among them. Thread-safe;
// the first call builds an index once. The vector form below is the
// convenient one.
VEKRA_NAMES_API std::uint32_t values_of(const char* name, std::uint32_t length, name_info* out,
                                        std::uint32_t capacity) noexcept;

// every_name(first, out, capacity)
//
// The whole table in its order (by family, then value, then header), for a
// tool that searches it: writes the names from the `first`-th on to `out`, at
// most `capacity`, and returns how many names the table holds. errno names
// are not among them. Allocation-free and thread-safe.
VEKRA_NAMES_API std::uint32_t every_name(std::uint32_t first, name_info* out,
                                         std::uint32_t capacity) noexcept;

// names_of(kind, value): every name of the value, as a vector.
//
//   for (const name_info& n : names_of(family::hresult, 0x80070005))
//     std::printf("%s (%s)\n", n.name, n.header);
//   // E_ACCESSDENIED (winerror.h), COR_E_UNAUTHORIZEDACCESS (corerror.h), ...
inline std::vector<name_info> names_of(family kind, std::uint32_t value) {
  std::vector<name_info> found(names_of(kind, value, nullptr, 0));
  if (!found.empty()) names_of(kind, value, found.data(), static_cast<std::uint32_t>(found.size()));
  return found;
}

// values_of(name): every family and value of the name, as a vector.
//
//   values_of("STATUS_PKU2U_CERT_FAILURE")  // 0xC000042E (MinGW-w64, Samba), 0xC000042F (Wine)
inline std::vector<name_info> values_of(const std::string& name) {
  const std::uint32_t length = static_cast<std::uint32_t>(name.size());
  if (length != name.size()) return {};
  std::vector<name_info> found(values_of(name.data(), length, nullptr, 0));
  if (!found.empty()) {
    values_of(name.data(), length, found.data(), static_cast<std::uint32_t>(found.size()));
  }
  return found;
}

// every_name(): the whole table, as a vector.
inline std::vector<name_info> every_name() {
  std::vector<name_info> all(every_name(0, nullptr, 0));
  if (!all.empty()) every_name(0, all.data(), static_cast<std::uint32_t>(all.size()));
  return all;
}

// describe(code)
//
// The one line a log wants: the name, the category's name and the value,
// HRESULT-like system values (negative or above 0xFFFF) in hexadecimal:
// "ERROR_ACCESS_DENIED (system 5)", "E_ACCESSDENIED (system 0x80070005)",
// "EACCES (generic 13)"; without a name, the category and value alone
// ("system 0x80071234", "mine 42"). Thread-safe.
inline std::string describe(const system::error_code& code) {
  const char* name = name_of(code);
  const std::uint32_t bits = static_cast<std::uint32_t>(code.value());
  std::string number;
  if (code.category() == system::system_category() && bits > 0xFFFFu) {
    char hex[11];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(bits));
    number = hex;
  } else {
    number = std::to_string(code.value());
  }
  std::string line = std::string(code.category().name()) + ' ' + number;
  return name != nullptr ? std::string(name) + " (" + line + ')' : line;
}

// named(code)
//
// A code to write with its name: `os << named(ec)` and, with format.hpp,
// `fmt::format("{}", named(ec))` write describe(ec); `named(ec).with_text()`,
// or the format flag `{:t}`, adds ": " and the code's message(). Holds a copy
// of the code. Thread-safe as the code's message() is.
//
//   std::clog << named(ec).with_text() << '\n';
//   // ERROR_ACCESS_DENIED (system 5): Access is denied
class named_code {
 public:
  explicit named_code(const system::error_code& code, bool text = false)
      : code_(code), text_(text) {}
  named_code with_text() const { return named_code(code_, true); }
  const system::error_code& code() const noexcept { return code_; }
  bool has_text() const noexcept { return text_; }

  // describe(code()), and with the text ": " and the code's message().
  std::string str() const {
    std::string line = describe(code_);
    if (text_) line += ": " + code_.message();
    return line;
  }

 private:
  system::error_code code_;
  bool text_;
};

inline named_code named(const system::error_code& code) { return named_code(code); }

inline std::ostream& operator<<(std::ostream& out, const named_code& item) {
  return out << item.str();
}

}  // namespace names
}  // namespace vekra

#endif  // VEKRA_NAMES_NAMES_HPP_
