// The chains of chain.hpp. The steps are the same work in every form: a test
// of the input's mark and a small change of the value.
#include "chain.hpp"

#include <utility>

#include "vekra/system/errc.hpp"
#include "vekra/system/system_error.hpp"

// Runs small integers through the same four steps once for each way of reporting an error, so that
// the forms can be timed against each other. The input carries its own failure mark: the int steps
// read it from high bits they leave alone, the string steps from the second character, and the
// void steps from the unchanged input. Two error tables in the same order give the steps their
// codes, one for the vekra types and one for std::expected. The exported chains call the steps in
// order and stop at the first failure, and the consume functions turn a finished result into an
// int.
#define VEKRA_BENCH_NOINLINE __attribute__((noinline))
// Kept apart from a function of the same code, which GCC would otherwise fold
// into one.
#if defined(__has_attribute)
#if __has_attribute(no_icf)
#define VEKRA_BENCH_DISTINCT __attribute__((no_icf))
#endif
#endif
#if !defined(VEKRA_BENCH_DISTINCT)
#define VEKRA_BENCH_DISTINCT
#endif

namespace vekra_bench {
namespace {

using vs::errc;
using vs::result;

// Both the fail bit and the two step bits must match. chain_input(5, 2) sets bit 20 and puts 2 in
// bits 16 and 17, so this is true for step 2 alone; an input without bit 20 fails nowhere. The
// steps add at most 3 to the low bits before the last test, so a value up to 65532 cannot carry
// into the step bits.
bool fails_at(int input, int step) {
  return (input & (chain_fails | (3 << chain_step_shift))) ==
         (chain_fails | (step << chain_step_shift));
}

// The string a chain of std::string starts from: the input's low bits and its
// mark, in eight characters.
std::string text_of(int input) {
  std::string text(8, 'a');
  // The low four bits pick a letter from 'a' to 'p', so the text depends on the input.
  text[0] = static_cast<char>('a' + (input & 15));
  // Failing inputs store their step as '0' to '3'. The '-' of the others equals none of these, so
  // fails_at on the text is false at each step.
  text[1] =
      (input & chain_fails) ? static_cast<char>('0' + ((input >> chain_step_shift) & 3)) : '-';
  return text;
}
// Needs at least two characters, which text_of provides.
bool fails_at(const std::string& text, int step) { return text[1] == '0' + step; }

// What each step fails with, parse's first.
constexpr errc step_errors[] = {errc::invalid_argument, errc::result_out_of_range,
                                errc::no_such_file_or_directory, errc::value_too_large};

// result<int>: step Step of four.
template <int Step>
VEKRA_BENCH_NOINLINE result<int> step(int v) {
  if (fails_at(v, Step)) return step_errors[Step];
  return v + 1;
}
// Each name is a constant pointer to one instance of the template, so the chains can call it or
// hand it to and_then as it stands.
const auto parse = step<0>;
const auto validate = step<1>;
const auto lookup = step<2>;
const auto format = step<3>;

// result<std::string>: parse makes the text, the others change it.
VEKRA_BENCH_NOINLINE result<std::string> parse_text(int input) {
  if (fails_at(input, 0)) return step_errors[0];
  return text_of(input);
}
template <int Step>
VEKRA_BENCH_NOINLINE result<std::string> text_step(std::string&& text) {
  if (fails_at(text, Step)) return step_errors[Step];
  // Steps 1 to 3 change characters 2 to 4 and so never touch the mark in text[1], which later
  // steps still read. An input of 5 starts as "f-aaaaaa" and ends as "f-bbbaaa".
  ++text[Step + 1];
  // A named rvalue reference is an lvalue; the move lets the result take over the string instead
  // of copying it.
  return std::move(text);
}
const auto validate_text = text_step<1>;
const auto lookup_text = text_step<2>;
const auto format_text = text_step<3>;

// result<void>
template <int Step>
VEKRA_BENCH_NOINLINE result<void> check(int input) {
  if (fails_at(input, Step)) return step_errors[Step];
  return {};
}

// int + error_code&
template <int Step>
VEKRA_BENCH_NOINLINE int step_out(int v, vs::error_code& ec) {
  if (fails_at(v, Step)) {
    ec = make_error_code(step_errors[Step]);
    return 0;
  }
  return v + 1;
}

// Exceptions
template <int Step>
VEKRA_BENCH_NOINLINE int step_or_throw(int v) {
  if (fails_at(v, Step)) throw vs::system_error(make_error_code(step_errors[Step]));
  return v + 1;
}

}  // namespace

result<int> chain_int_if(int input) {
  result<int> parsed = parse(input);
  // Only the error is passed on, and the returned result is built anew from it.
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
  // Moving out of *parsed is fine here, as parsed is not read again.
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
  result<void> checked = check<0>(input);
  // The whole result is returned, as it holds nothing but success or the error.
  if (!checked) return checked;
  checked = check<1>(input);
  if (!checked) return checked;
  checked = check<2>(input);
  if (!checked) return checked;
  return check<3>(input);
}

result<void> chain_void_monadic(int input) {
  return check<0>(input)
      .and_then([input] { return check<1>(input); })
      .and_then([input] { return check<2>(input); })
      .and_then([input] { return check<3>(input); });
}

// ec must be clear on entry: it is tested after each of the first three steps, and an error left
// from before would end the chain after step 0. The last step needs no test, since its 0 and its
// ec are already what the caller should get.
int chain_outparam(int input, vs::error_code& ec) {
  const int parsed = step_out<0>(input, ec);
  if (ec) return 0;
  const int valid = step_out<1>(parsed, ec);
  if (ec) return 0;
  const int found = step_out<2>(valid, ec);
  if (ec) return 0;
  return step_out<3>(found, ec);
}

int chain_throwing(int input) {
  // The innermost call, step 0, runs first. A throw from it leaves the outer steps uncalled, so no
  // test is needed between them.
  return step_or_throw<3>(step_or_throw<2>(step_or_throw<1>(step_or_throw<0>(input))));
}

// Gives the value on success and the negated error number on failure, so both members of the
// result are used.
int consume_by_value(result<int> r) { return r ? *r : -r.error().value(); }
int consume_by_ref(const result<int>& r) { return r ? *r : -r.error().value(); }

#if defined(VEKRA_BENCH_HAS_EXPECTED)
namespace {

template <typename T>
using expected = std::expected<T, std::error_code>;

// Must keep the order of step_errors, so that both families fail a given step with the matching
// condition.
constexpr std::errc std_step_errors[] = {
    std::errc::invalid_argument, std::errc::result_out_of_range,
    std::errc::no_such_file_or_directory, std::errc::value_too_large};

template <int Step>
std::unexpected<std::error_code> failure() {
  return std::unexpected<std::error_code>(std::make_error_code(std_step_errors[Step]));
}

template <int Step>
VEKRA_BENCH_NOINLINE expected<int> std_step(int v) {
  if (fails_at(v, Step)) return failure<Step>();
  return v + 1;
}
const auto std_parse = std_step<0>;
const auto std_validate = std_step<1>;
const auto std_lookup = std_step<2>;
const auto std_format = std_step<3>;

VEKRA_BENCH_NOINLINE expected<std::string> std_parse_text(int input) {
  if (fails_at(input, 0)) return failure<0>();
  return text_of(input);
}
template <int Step>
VEKRA_BENCH_NOINLINE expected<std::string> std_text_step(std::string&& text) {
  if (fails_at(text, Step)) return failure<Step>();
  ++text[Step + 1];
  return std::move(text);
}
const auto std_validate_text = std_text_step<1>;
const auto std_lookup_text = std_text_step<2>;
const auto std_format_text = std_text_step<3>;

// Copy 1 serves chain_expected_void_if_copy: the same code, kept apart.
template <int Step, int Copy = 0>
VEKRA_BENCH_DISTINCT VEKRA_BENCH_NOINLINE expected<void> std_check(int input) {
  if (fails_at(input, Step)) return failure<Step>();
  return {};
}

}  // namespace

expected<int> chain_expected_int_if(int input) {
  expected<int> parsed = std_parse(input);
  // The error is wrapped again, since an error_code alone does not convert to an expected.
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

namespace {
// The body of chain_expected_void_if and of its copy at the end of the file,
// each calling steps of its own (Copy).
template <int Copy>
__attribute__((always_inline)) inline expected<void> expected_void_chain(int input) {
  expected<void> checked = std_check<0, Copy>(input);
  if (!checked) return checked;
  checked = std_check<1, Copy>(input);
  if (!checked) return checked;
  checked = std_check<2, Copy>(input);
  if (!checked) return checked;
  return std_check<3, Copy>(input);
}
}  // namespace

VEKRA_BENCH_DISTINCT expected<void> chain_expected_void_if(int input) {
  return expected_void_chain<0>(input);
}

#if defined(VEKRA_BENCH_HAS_EXPECTED_MONADIC)
expected<void> chain_expected_void_monadic(int input) {
  return std_check<0>(input)
      .and_then([input] { return std_check<1>(input); })
      .and_then([input] { return std_check<2>(input); })
      .and_then([input] { return std_check<3>(input); });
}
#endif

int consume_expected_by_value(expected<int> r) { return r ? *r : -r.error().value(); }
int consume_expected_by_ref(const expected<int>& r) { return r ? *r : -r.error().value(); }

// The same machine code as chain_expected_void_if, the chain and its steps
// at other addresses: what the place of the code alone does to its time.
VEKRA_BENCH_DISTINCT expected<void> chain_expected_void_if_copy(int input) {
  return expected_void_chain<1>(input);
}
#endif

}  // namespace vekra_bench
