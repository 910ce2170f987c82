// Results returned through memory, as 64-bit Windows returns every result of
// 16 bytes: the caller passes a stack slot, and the callee writes the value
// (or the error's number) at its start and the category's address 8 bytes
// on. GCC reads such an object back, and builds one to pass by value, as two
// 8-byte words, so the first word must be written whole: a narrower store
// just before that read cannot be forwarded to it, and stalls the caller.
// check_result_writes.py reads the code of this object.
#include "vekra/system/errc.hpp"
#include "vekra/system/result.hpp"

namespace probe_writes {

using vekra::system::errc;
using vekra::system::result;

result<int> value(int input) { return input + 1; }
result<int> error(int) { return errc::io_error; }
result<int> either(int input) {
  if (input < 0) return errc::invalid_argument;
  return input * 2;
}
result<bool> flag(int input) { return input > 0; }
result<unsigned short> narrow(int input) { return static_cast<unsigned short>(input); }
result<void> void_error(int) { return errc::io_error; }

// A success is one store, the null category 8 bytes on, and no call: its
// number is left unset. check_result_writes.py knows it by its name.
result<void> void_success(int) { return {}; }

}  // namespace probe_writes
