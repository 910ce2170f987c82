// vekra-err's logic, apart from the process's own input and output so that
// tests can drive it: what an argument names, the readings of a value, and
// their text and JSON forms.
#ifndef VEKRA_TOOLS_ERR_ERR_HPP_
#define VEKRA_TOOLS_ERR_ERR_HPP_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
// `bare_hexadecimal` when the value is digits without 0x read as hexadecimal.
struct target {
  reading_kind kind;
  std::uint32_t value;
  bool named;
  bool bare_hexadecimal;
};

// What an argument asks for, or why it asks for nothing (`error` not empty).
// An unknown name (`unknown_name`) is no usage error: like a number with no
// reading, the other arguments are still read.
struct parsed_argument {
  std::vector<target> targets;
  std::string error;
  bool unknown_name = false;
};

// A code as pasted from a log (see clean_token): a number (see parse_number)
// asks for every reading of each value it may be; a name (any case) for the
// readings of its kind, one per value it is defined as; a facility's name
// (FACILITY_WIN32) for that facility.
parsed_argument parse_argument(const std::string& argument);

// A code that a name stands for.
struct named_code {
  reading_kind kind;
  std::uint32_t value;
};

// Every code `name` stands for (a code, errno, errc or facility name), in any
// case or, with `exact_case`, only as the table writes it; none for a
// longer or shorter word (E_FAILED is no E_FAIL). Found through an index
// built once, so that a log's every word can be looked up.
std::vector<named_code> codes_named(std::string_view name, bool exact_case);
// Whether `name` is a name as the table writes it: codes_named(name, true)
// without its list.
bool is_name(std::string_view name);

// `token` without what a log puts around a code: surrounding spaces and
// punctuation (,;:.()[]{}"') and labels such as "hr=", "error ", "code:" or
// "status ". "hr=0x80070005," gives "0x80070005"; a label alone gives "".
std::string clean_token(const std::string& token);

// What a token is as a number. Not `is_number`: it may be a name. Else
// `error` says why it is no valid number, or `values` holds what it is read
// as: one value, or two for 8 decimal digits that begin with 8 or 9 (as
// Windows Update logs print HRESULTs), the decimal and then the hexadecimal
// reading. Accepted: decimal with an optional sign, 0x or 0X and hexadecimal
// digits after the optional sign, and exactly 8 bare hexadecimal digits with a
// letter among them ("C0000005"), all within 32 bits.
struct parsed_number {
  struct value {
    std::uint32_t bits;
    bool bare_hexadecimal;
  };
  bool is_number;
  std::string error;
  std::vector<value> values;
};
parsed_number parse_number(const std::string& token);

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
  // an HRESULT and bit 28 of an NTSTATUS; `nt` is an HRESULT's bit 28. The
  // facility is bits 16 to 27 of either; with an HRESULT's NT bit it is the
  // carried NTSTATUS's, and `facility_names` is empty.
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

// Names a language: a tag ("en", "ru"), a locale name as people write it
// ("ru-RU", "ru_RU", "pt-BR.UTF-8"), or a Windows language id (0x0419, 1049).
// Nothing for what is none: 0, 0xFFFF, an unknown name. On Windows the system
// reads locale names and says which ids are valid; elsewhere, where the texts
// are not used, a table of common locales does.
std::optional<system::language_id> parse_language(const std::string& text);

// The readings of one argument, in the order given on the command line.
// `bare_hexadecimal` when they read its digits as hexadecimal (the output
// says so).
struct argument_readings {
  std::string argument;
  std::vector<reading> readings;
  bool bare_hexadecimal;
};

// The readings of an argument that parsed without error, shown as `shown`:
// one group for its decimal and one for its hexadecimal reading where it has
// both, only those that read as something.
std::vector<argument_readings> readings_of(const std::string& shown, const parsed_argument& parsed,
                                           system::language_id language);

// `argument` as a message quotes it: its first 80 characters in quotes (the
// length in bytes said after a longer one), control characters and invalid
// UTF-8 as '?', so that the message stays one line.
std::string quoted(const std::string& argument);

// The one line that refuses an argument: "vekra-err: 'ARGUMENT': WHY".
std::string refusal(const std::string& argument, const std::string& why);

std::string render_text(const std::vector<argument_readings>& arguments);
std::string render_json(const std::vector<argument_readings>& arguments);
// The items of render_json's array, each on one line.
std::vector<std::string> render_json_items(const std::vector<argument_readings>& arguments);
std::string render_search_text(const std::vector<reading>& found);
std::string render_search_json(const std::vector<reading>& found);

// One reading on one line as --scan shows it, for a person: the kind, the
// value, the names (an HRESULT's own, then what it carries,
// "HRESULT_FROM_WIN32(3017 ERROR_FAIL_REBOOT_REQUIRED)", then the aliases of
// other headers) and the text, of what it carries where it has none.
std::string render_line(const reading& r);

// One reading as a JSON object on one line.
std::string render_reading_json(const reading& r);

// `text` as a JSON string: quotes, backslashes and control characters
// escaped, and every byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string json_string(const std::string& text);

// `text` with every character case folded (Unicode's simple folding, one
// character onto one, for every script), so that texts that differ only in
// case compare equal; invalid bytes stay as they are.
std::string fold_case(const std::string& text);

// What a run of the program prints and returns.
struct outcome {
  int status;
  std::string out;
  std::string err;
};

// How --scan reads a log.
struct scan_options {
  bool json;
  bool all;  // every reading of every token, the quiet ones too
  system::language_id language;
};

// --scan, a part of the log at a time: the log as it came, each line that
// holds codes followed by one line for each (or with `all`, each reading of
// each); as JSON, one line for each code with its readings. Memory stays
// bounded whatever the log's size or its longest line: a word longer than
// the window is no code, and a line whose readings outgrow a megabyte is
// parted there.
class log_scanner {
 public:
  explicit log_scanner(const scan_options& options);
  ~log_scanner();
  log_scanner(const log_scanner&) = delete;
  log_scanner& operator=(const log_scanner&) = delete;

  // Reads the next `size` bytes of the log's text (UTF-8, see
  // text_decoder) and appends to `out` what can be written already: every
  // complete line with its readings, and of a longer line what the window
  // has passed.
  void feed(const char* text, std::size_t size, std::string& out);
  // The rest, at the log's end.
  void finish(std::string& out);
  // Whether any code was found.
  bool found() const;

 private:
  class impl;
  std::unique_ptr<impl> impl_;
};

// An input's bytes as UTF-8: UTF-8 with or without its byte order mark,
// UTF-16LE or UTF-16BE with one, and UTF-16LE without one, known from its
// zero bytes (PowerShell 5.1's `>`, Event Viewer's text export). A byte order
// mark is dropped; bytes that are no UTF-8 pass as they are, unpaired
// surrogates of UTF-16 become U+FFFD.
class text_decoder {
 public:
  void decode(const char* data, std::size_t size, std::string& out);
  void finish(std::string& out);

 private:
  enum class encoding { unknown, utf8, utf16le, utf16be };
  void convert(const char* data, std::size_t size, std::string& out);
  encoding encoding_ = encoding::unknown;
  std::string held_;   // bytes not yet decoded
  char32_t high_ = 0;  // a high surrogate waiting for its low one
};

// Where run reads and writes.
struct io {
  // Opens `path` ("-": standard input) for `read`; false, with why in
  // `why`, when it cannot.
  std::function<bool(const std::string& path, std::string& why)> open;
  // Up to `size` bytes of what `open` opened, as soon as some are there:
  // how many, 0 at its end, -1 (why in `why`) when it cannot be read.
  std::function<long(char* buffer, std::size_t size, std::string& why)> read;
  // Writes to standard output or standard error now; false when it cannot.
  std::function<bool(const std::string& text)> write_out;
  std::function<bool(const std::string& text)> write_err;
};

// The whole program on UTF-8 arguments (without the program's name). What
// it prints at once (--scan, "-") goes through `streams`; the rest is in the
// outcome, errors before output, for the caller to write.
outcome run(const std::vector<std::string>& arguments, const io& streams = {});

}  // namespace err
}  // namespace vekra

#endif  // VEKRA_TOOLS_ERR_ERR_HPP_
