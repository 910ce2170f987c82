// The chains of chain.hpp. The steps are the same work in every form: a test
// of the input's mark and a small change of the value.
#include "chain.hpp"

#include <utility>

#include "vekra/system/errc.hpp"
#include "vekra/system/system_error.hpp"

#define VEKRA_BENCH_NOINLINE __attribute__((noinline))

namespace vekra_bench {
namespace {

using vs::errc;
using vs::result;

bool fails_at(int input, int step) {
  return (input & (chain_fails | (3 << chain_step_shift))) ==
         (chain_fails | (step << chain_step_shift));
}

// The string a chain of std::string starts from: the input's low bits and its
// mark, in eight characters.
std::string text_of(int input) {
  std::string text(8, 'a');
  text[0] = static_cast<char>('a' + (input & 15));
  text[1] =
      (input & chain_fails) ? static_cast<char>('0' + ((input >> chain_step_shift) & 3)) : '-';
  return text;
}
bool fails_at(const std::string& text, int step) { return text[1] == '0' + step; }

// result<int>
VEKRA_BENCH_NOINLINE result<int> parse(int input) {
  if (fails_at(input, 0)) return errc::invalid_argument;
  return input + 1;
}
VEKRA_BENCH_NOINLINE result<int> validate(int v) {
  if (fails_at(v, 1)) return errc::result_out_of_range;
  return v + 1;
}
VEKRA_BENCH_NOINLINE result<int> lookup(int v) {
  if (fails_at(v, 2)) return errc::no_such_file_or_directory;
  return v + 1;
}
VEKRA_BENCH_NOINLINE result<int> format(int v) {
  if (fails_at(v, 3)) return errc::value_too_large;
  return v + 1;
}

// result<std::string>
VEKRA_BENCH_NOINLINE result<std::string> parse_text(int input) {
  if (fails_at(input, 0)) return errc::invalid_argument;
  return text_of(input);
}
VEKRA_BENCH_NOINLINE result<std::string> validate_text(std::string&& text) {
  if (fails_at(text, 1)) return errc::result_out_of_range;
  ++text[2];
  return std::move(text);
}
VEKRA_BENCH_NOINLINE result<std::string> lookup_text(std::string&& text) {
  if (fails_at(text, 2)) return errc::no_such_file_or_directory;
  ++text[3];
  return std::move(text);
}
VEKRA_BENCH_NOINLINE result<std::string> format_text(std::string&& text) {
  if (fails_at(text, 3)) return errc::value_too_large;
  ++text[4];
  return std::move(text);
}

// result<void>
VEKRA_BENCH_NOINLINE result<void> check_parse(int input) {
  if (fails_at(input, 0)) return errc::invalid_argument;
  return {};
}
VEKRA_BENCH_NOINLINE result<void> check_validate(int input) {
  if (fails_at(input, 1)) return errc::result_out_of_range;
  return {};
}
VEKRA_BENCH_NOINLINE result<void> check_lookup(int input) {
  if (fails_at(input, 2)) return errc::no_such_file_or_directory;
  return {};
}
VEKRA_BENCH_NOINLINE result<void> check_format(int input) {
  if (fails_at(input, 3)) return errc::value_too_large;
  return {};
}

// int + error_code&
VEKRA_BENCH_NOINLINE int parse_out(int input, vs::error_code& ec) {
  if (fails_at(input, 0)) {
    ec = make_error_code(errc::invalid_argument);
    return 0;
  }
  return input + 1;
}
VEKRA_BENCH_NOINLINE int validate_out(int v, vs::error_code& ec) {
  if (fails_at(v, 1)) {
    ec = make_error_code(errc::result_out_of_range);
    return 0;
  }
  return v + 1;
}
VEKRA_BENCH_NOINLINE int lookup_out(int v, vs::error_code& ec) {
  if (fails_at(v, 2)) {
    ec = make_error_code(errc::no_such_file_or_directory);
    return 0;
  }
  return v + 1;
}
VEKRA_BENCH_NOINLINE int format_out(int v, vs::error_code& ec) {
  if (fails_at(v, 3)) {
    ec = make_error_code(errc::value_too_large);
    return 0;
  }
  return v + 1;
}

// Exceptions
VEKRA_BENCH_NOINLINE int parse_or_throw(int input) {
  if (fails_at(input, 0)) throw vs::system_error(make_error_code(errc::invalid_argument));
  return input + 1;
}
VEKRA_BENCH_NOINLINE int validate_or_throw(int v) {
  if (fails_at(v, 1)) throw vs::system_error(make_error_code(errc::result_out_of_range));
  return v + 1;
}
VEKRA_BENCH_NOINLINE int lookup_or_throw(int v) {
  if (fails_at(v, 2)) throw vs::system_error(make_error_code(errc::no_such_file_or_directory));
  return v + 1;
}
VEKRA_BENCH_NOINLINE int format_or_throw(int v) {
  if (fails_at(v, 3)) throw vs::system_error(make_error_code(errc::value_too_large));
  return v + 1;
}

}  // namespace

result<int> chain_int_if(int input) {
  result<int> parsed = parse(input);
  if (!parsed) return parsed.error();
  result<int> valid = validate(*parsed);
  if (!valid) return valid.error();
  result<int> found = lookup(*valid);
  if (!found) return found.error();
  return format(*found);
}

result<int> chain_int_monadic(int input) {
  return parse(input).and_then(validate).and_then(lookup).and_then(format);
}

result<std::string> chain_string_if(int input) {
  result<std::string> parsed = parse_text(input);
  if (!parsed) return parsed.error();
  result<std::string> valid = validate_text(std::move(*parsed));
  if (!valid) return valid.error();
  result<std::string> found = lookup_text(std::move(*valid));
  if (!found) return found.error();
  return format_text(std::move(*found));
}

result<std::string> chain_string_monadic(int input) {
  return parse_text(input).and_then(validate_text).and_then(lookup_text).and_then(format_text);
}

result<void> chain_void_if(int input) {
  result<void> step = check_parse(input);
  if (!step) return step;
  step = check_validate(input);
  if (!step) return step;
  step = check_lookup(input);
  if (!step) return step;
  return check_format(input);
}

result<void> chain_void_monadic(int input) {
  return check_parse(input)
      .and_then([input] { return check_validate(input); })
      .and_then([input] { return check_lookup(input); })
      .and_then([input] { return check_format(input); });
}

int chain_outparam(int input, vs::error_code& ec) {
  const int parsed = parse_out(input, ec);
  if (ec) return 0;
  const int valid = validate_out(parsed, ec);
  if (ec) return 0;
  const int found = lookup_out(valid, ec);
  if (ec) return 0;
  return format_out(found, ec);
}

int chain_throwing(int input) {
  return format_or_throw(lookup_or_throw(validate_or_throw(parse_or_throw(input))));
}

int consume_by_value(result<int> r) { return r ? *r : -r.error().value(); }
int consume_by_ref(const result<int>& r) { return r ? *r : -r.error().value(); }

#if defined(VEKRA_BENCH_HAS_EXPECTED)
namespace {

template <typename T>
using expected = std::expected<T, std::error_code>;

std::unexpected<std::error_code> failure(std::errc e) {
  return std::unexpected<std::error_code>(std::make_error_code(e));
}

VEKRA_BENCH_NOINLINE expected<int> std_parse(int input) {
  if (fails_at(input, 0)) return failure(std::errc::invalid_argument);
  return input + 1;
}
VEKRA_BENCH_NOINLINE expected<int> std_validate(int v) {
  if (fails_at(v, 1)) return failure(std::errc::result_out_of_range);
  return v + 1;
}
VEKRA_BENCH_NOINLINE expected<int> std_lookup(int v) {
  if (fails_at(v, 2)) return failure(std::errc::no_such_file_or_directory);
  return v + 1;
}
VEKRA_BENCH_NOINLINE expected<int> std_format(int v) {
  if (fails_at(v, 3)) return failure(std::errc::value_too_large);
  return v + 1;
}

VEKRA_BENCH_NOINLINE expected<std::string> std_parse_text(int input) {
  if (fails_at(input, 0)) return failure(std::errc::invalid_argument);
  return text_of(input);
}
VEKRA_BENCH_NOINLINE expected<std::string> std_validate_text(std::string&& text) {
  if (fails_at(text, 1)) return failure(std::errc::result_out_of_range);
  ++text[2];
  return std::move(text);
}
VEKRA_BENCH_NOINLINE expected<std::string> std_lookup_text(std::string&& text) {
  if (fails_at(text, 2)) return failure(std::errc::no_such_file_or_directory);
  ++text[3];
  return std::move(text);
}
VEKRA_BENCH_NOINLINE expected<std::string> std_format_text(std::string&& text) {
  if (fails_at(text, 3)) return failure(std::errc::value_too_large);
  ++text[4];
  return std::move(text);
}

VEKRA_BENCH_NOINLINE expected<void> std_check_parse(int input) {
  if (fails_at(input, 0)) return failure(std::errc::invalid_argument);
  return {};
}
VEKRA_BENCH_NOINLINE expected<void> std_check_validate(int input) {
  if (fails_at(input, 1)) return failure(std::errc::result_out_of_range);
  return {};
}
VEKRA_BENCH_NOINLINE expected<void> std_check_lookup(int input) {
  if (fails_at(input, 2)) return failure(std::errc::no_such_file_or_directory);
  return {};
}
VEKRA_BENCH_NOINLINE expected<void> std_check_format(int input) {
  if (fails_at(input, 3)) return failure(std::errc::value_too_large);
  return {};
}

}  // namespace

expected<int> chain_expected_int_if(int input) {
  expected<int> parsed = std_parse(input);
  if (!parsed) return std::unexpected(parsed.error());
  expected<int> valid = std_validate(*parsed);
  if (!valid) return std::unexpected(valid.error());
  expected<int> found = std_lookup(*valid);
  if (!found) return std::unexpected(found.error());
  return std_format(*found);
}

#if defined(VEKRA_BENCH_HAS_EXPECTED_MONADIC)
expected<int> chain_expected_int_monadic(int input) {
  return std_parse(input).and_then(std_validate).and_then(std_lookup).and_then(std_format);
}
#endif

expected<std::string> chain_expected_string_if(int input) {
  expected<std::string> parsed = std_parse_text(input);
  if (!parsed) return std::unexpected(parsed.error());
  expected<std::string> valid = std_validate_text(std::move(*parsed));
  if (!valid) return std::unexpected(valid.error());
  expected<std::string> found = std_lookup_text(std::move(*valid));
  if (!found) return std::unexpected(found.error());
  return std_format_text(std::move(*found));
}

#if defined(VEKRA_BENCH_HAS_EXPECTED_MONADIC)
expected<std::string> chain_expected_string_monadic(int input) {
  return std_parse_text(input)
      .and_then(std_validate_text)
      .and_then(std_lookup_text)
      .and_then(std_format_text);
}
#endif

expected<void> chain_expected_void_if(int input) {
  expected<void> step = std_check_parse(input);
  if (!step) return step;
  step = std_check_validate(input);
  if (!step) return step;
  step = std_check_lookup(input);
  if (!step) return step;
  return std_check_format(input);
}

#if defined(VEKRA_BENCH_HAS_EXPECTED_MONADIC)
expected<void> chain_expected_void_monadic(int input) {
  return std_check_parse(input)
      .and_then([input] { return std_check_validate(input); })
      .and_then([input] { return std_check_lookup(input); })
      .and_then([input] { return std_check_format(input); });
}
#endif

int consume_expected_by_value(expected<int> r) { return r ? *r : -r.error().value(); }
int consume_expected_by_ref(const expected<int>& r) { return r ? *r : -r.error().value(); }
#endif

}  // namespace vekra_bench
