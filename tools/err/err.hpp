// vekra-err's logic, apart from the process's own input and output so that
// tests can drive it: what an argument names, the readings of a value, and
// their text and JSON forms.
#ifndef VEKRA_TOOLS_ERR_ERR_HPP_
#define VEKRA_TOOLS_ERR_ERR_HPP_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vekra/system/unicode.hpp"

namespace vekra {
namespace err {

// The ways a 32-bit value can be read, in the order readings are listed:
// the kinds of code, then the two kinds of facility number, which only a
// facility's name asks for.
enum class reading_kind {
  windows,
  hresult,
  ntstatus,
  bugcheck,
  errno_value,
  hresult_facility,
  ntstatus_facility,
};

// A value to read one way. `named` when the argument was a name of that kind:
// the reading is then shown even where it would otherwise say nothing.
struct target {
  reading_kind kind;
  std::uint32_t value;
  bool named;
};

// What an argument asks for, or why it asks for nothing (`error` not empty).
struct parsed_argument {
  std::vector<target> targets;
  std::string error;
};

// A number (decimal, or hexadecimal after 0x; signed or not, within 32 bits)
// asks for every reading of its value; a name (any case) for the readings of
// its kind, one per value it is defined as; a facility's name (FACILITY_WIN32)
// for that facility.
parsed_argument parse_argument(const std::string& argument);

// An errno value of this runtime with its names (from the errc list) and
// the C runtime's text.
struct errno_info {
  int value;
  std::vector<std::string> names;
  std::vector<std::string> errc_names;
  std::string text;
};

// Whether the system's text could be had.
enum class text_state {
  available,
  none,         // the system has no text for the value
  unsupported,  // no Windows message table on this platform
};

struct reading {
  reading_kind kind;
  std::uint32_t value;
  std::vector<std::string> names;
  std::vector<std::string> headers;  // the header that defines each name
  text_state text_is;
  std::string text;  // UTF-8, when text_is is available; NTSTATUS: ntdll's own
  // Windows codes and HRESULTs: the generic condition the system category
  // maps the value onto, if any. errno values: the value itself.
  std::optional<errno_info> condition;
  // HRESULTs and NTSTATUS values: the fields of the value. The severity is
  // one bit for an HRESULT and two for an NTSTATUS; `reserved` is bit 30 of
  // an HRESULT and bit 28 of an NTSTATUS; `nt` is an HRESULT's bit 28.
  unsigned severity;
  unsigned facility;
  unsigned code;
  bool customer;
  bool reserved;
  bool nt;
  std::vector<std::string> facility_names;
  // NTSTATUS values: whether the Windows code it maps onto could be had
  // (available: it is `carried`; unsupported: no mapping off Windows; none:
  // what the system maps it onto is no Windows code, above 0xFFFF).
  text_state maps_is;
  // What the value carries: an HRESULT the Windows code of FACILITY_WIN32 or
  // the NTSTATUS of its NT bit, an NTSTATUS the Windows code it maps onto.
  std::vector<reading> carried;
};

// The reading of `t`, or nothing when it makes no sense: a Windows code is at
// most 0xFFFF and has a name, a text or a portable condition; an HRESULT has
// a name, or the failure bit with bit 30 clear, with the NT bit or with a
// named facility, or a named facility above 0xFFFF; an NTSTATUS has a name or
// is an error (severity 3) with bit 28 clear; a bugcheck code has a name; an
// errno value is on the errc list. A facility is read when it was named.
std::optional<reading> read(const target& t, system::language_id language);

// Every named code whose names, errc names or text hold all `words`, any
// case, each value once: Windows codes, then HRESULTs, NTSTATUS values,
// bugcheck codes and errno values, each by value.
std::vector<reading> search(const std::vector<std::string>& words, system::language_id language);

// Names a language: "en", a few other tags, or a Windows language id.
std::optional<system::language_id> parse_language(const std::string& text);

// The readings of one argument, in the order given on the command line.
struct argument_readings {
  std::string argument;
  std::vector<reading> readings;
};

std::string render_text(const std::vector<argument_readings>& arguments);
std::string render_json(const std::vector<argument_readings>& arguments);
std::string render_search_text(const std::vector<reading>& found);
std::string render_search_json(const std::vector<reading>& found);

// `text` as a JSON string: quotes, backslashes and control characters
// escaped, and every byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string json_string(const std::string& text);

// `text` in lower case where Unicode pairs cases one to one in the Latin,
// Greek and Cyrillic blocks; other characters and invalid bytes stay as they
// are.
std::string fold_case(const std::string& text);

// What a run of the program prints and returns.
struct outcome {
  int status;
  std::string out;
  std::string err;
};

// The whole program on UTF-8 arguments (without the program's name).
outcome run(const std::vector<std::string>& arguments);

}  // namespace err
}  // namespace vekra

#endif  // VEKRA_TOOLS_ERR_ERR_HPP_
