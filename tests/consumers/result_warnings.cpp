// State changes of result<T> for empty T, compiled with optimisation,
// AddressSanitizer and every warning an error: T's construction writes no
// byte of the storage, so the compiler must follow the flag to see that the
// error is only read where it was written. A trivial T and one with its own
// copy operations take different paths. value_or of a value whose bytes an
// error does not cover (a pair's second half) is the same case.
#include <utility>

#include "vekra/system/result.hpp"

namespace {

struct empty {};
struct empty_with_copies {
  empty_with_copies() noexcept {}
  empty_with_copies(const empty_with_copies&) {}
  empty_with_copies& operator=(const empty_with_copies&) { return *this; }
};

}  // namespace

template <typename T>
bool round_trip(bool fail) {
  vekra::system::result<T> failed = vekra::system::errc::io_error;
  vekra::system::result<T> held = T();
  if (fail) held = failed;
  failed = held;
  vekra::system::result<T> copy = held;
  copy.swap(failed);
  return failed.has_value() && copy.has_value();
}

int fallback() {
  typedef std::pair<int, int> point;
  return vekra::system::result<point>(vekra::system::errc::io_error).value_or(point(1, 2)).second;
}

int main(int argc, char**) {
  return round_trip<empty>(argc > 1) + round_trip<empty_with_copies>(argc > 2) + fallback();
}
