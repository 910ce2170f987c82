// vekra/system/system_error.hpp
// -----------------------------------------------------------------------------
//
// Failures as exceptions, and the `throws` idiom that lets one function serve
// callers who want an exception and callers who want an error_code.
//
// A function that can fail takes `error_code& ec = throws` as its last
// parameter and hands its outcome to `assign_or_throw`. A caller that passes
// its own code gets the outcome assigned to it; a caller that passes nothing
// gets `throws`, the library's exported object, and a failure then arrives as
// a `system_error`. The helper tells the two apart by address, runs in the
// caller's code, and never reads or writes `throws`: it stays what the library
// set it to, and any number of threads may use it as a default at once.
//
// Needs exceptions enabled.
//
// Example:
//
//   // Removes `path`. Reports failure through `ec`, or by throwing
//   // vekra::system::system_error when the caller passes no `ec`.
//   void remove_file(const char* path,
//                    vekra::system::error_code& ec = vekra::system::throws) {
//     vekra::system::error_code result;
//     if (!DeleteFileA(path)) {
//       result.assign(static_cast<int>(GetLastError()), vekra::system::system_category());
//     }
//     vekra::system::assign_or_throw(ec, result, "remove_file");
//   }
//
//   remove_file("a.tmp");                     // throws on failure
//   vekra::system::error_code ec;
//   remove_file("b.tmp", ec);                 // never throws; ec says what happened
//   if (ec == vekra::system::errc::no_such_file_or_directory) { ... }
//
//   try {
//     remove_file("c.tmp");
//   } catch (const vekra::system::system_error& e) {
//     e.code();  // the Windows code
//     e.what();  // "remove_file: " followed by the code's message
//   }

#ifndef VEKRA_SYSTEM_SYSTEM_ERROR_HPP_
#define VEKRA_SYSTEM_SYSTEM_ERROR_HPP_

#include <stdexcept>
#include <string>

#include "vekra/system/detail/visibility.hpp"
#include "vekra/system/error_code.hpp"

namespace vekra {
namespace system {

// system_error
//
// An exception that carries an error_code. `what()` is the context text, a
// colon and a space, then the code's message ("open settings: Access is
// denied"); with an empty context, or none, it is the message alone. Both are put
// together when the exception is constructed, so constructing it can throw
// std::bad_alloc (or whatever the category's `message` throws); copying it
// cannot.
//
// Catch it as system_error for the code, or as std::runtime_error or
// std::exception for the text.
//
// Thread safety: a constructed exception is immutable.
//
// Example:
//
//   if (std::remove(path) != 0) {
//     throw vekra::system::system_error(errno, vekra::system::generic_category());
//   }
class VEKRA_SYSTEM_VISIBLE system_error : public std::runtime_error {
 public:
  system_error(const error_code& code, const std::string& context)
      : std::runtime_error(what_text(code, context)), code_(code) {}
  // A null `context` counts as empty.
  system_error(const error_code& code, const char* context)
      : system_error(code, context != nullptr ? std::string(context) : std::string()) {}
  explicit system_error(const error_code& code) : system_error(code, std::string()) {}
  // No context: what() is the message alone, as for system_error(code).
  system_error(int value, const error_category& category)
      : system_error(error_code(value, category)) {}
  system_error(int value, const error_category& category, const std::string& context)
      : system_error(error_code(value, category), context) {}
  system_error(int value, const error_category& category, const char* context)
      : system_error(error_code(value, category), context) {}

  const error_code& code() const noexcept { return code_; }

 private:
  static std::string what_text(const error_code& code, const std::string& context) {
    if (context.empty()) return code.message();
    return context + ": " + code.message();
  }

  error_code code_;
};

// is_throws(ec)
//
// True when `ec` is the library's `throws` object itself, which is what a
// parameter `error_code& ec = throws` refers to when the caller passed
// nothing. Compares addresses only.
inline bool is_throws(const error_code& ec) noexcept { return &ec == &throws; }

// assign_or_throw(ec, result, context)
//
// Delivers an operation's outcome `result` to the caller's `ec`:
//
//   * `ec` is `throws` and `result` is an error: throws system_error(result,
//     context);
//   * `ec` is `throws` and `result` is no error (value 0): does nothing;
//   * otherwise: assigns `result` to `ec`, success included, so a reused
//     code does not keep a stale failure.
//
// `throws` itself is never written.
inline void assign_or_throw(error_code& ec, const error_code& result, const char* context) {
  if (!is_throws(ec)) {
    ec = result;
  } else if (result) {
    throw system_error(result, context);
  }
}

inline void assign_or_throw(error_code& ec, const error_code& result, const std::string& context) {
  if (!is_throws(ec)) {
    ec = result;
  } else if (result) {
    throw system_error(result, context);
  }
}

}  // namespace system
}  // namespace vekra

#endif  // VEKRA_SYSTEM_SYSTEM_ERROR_HPP_
