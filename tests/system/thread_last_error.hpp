// The thread's last-error value, which looking up a text leaves as it found
// it: GetLastError on Windows, errno elsewhere, as last_error() reads it.
#pragma once

#include <cerrno>
#include <string>

#include "caller_category.hpp"
#include "vekra/system/detail/message_text.hpp"  // declares SetLastError on Windows
#include "vekra/system/last_error.hpp"

inline int thread_last_error() { return vekra::system::last_error().value(); }

inline void set_thread_last_error(int value) {
#if defined(_WIN32)
  ::SetLastError(static_cast<unsigned long>(value));
#else
  errno = value;
#endif
}

// A category whose text changes the thread's last error, as one that asks the
// system for it may.
class clobbering_category : public caller_category {
 public:
  std::string message(int value) const override {
    set_thread_last_error(317);
    return caller_category::message(value);
  }
};
