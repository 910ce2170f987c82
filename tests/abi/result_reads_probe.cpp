// Results that come back through memory, read back by their callers. Each
// member must be read at the width it was stored with: a wider read over
// the narrower store the callee has just made cannot be forwarded from that
// store, and stalls the caller. On 64-bit Windows every result of 16 bytes
// comes back this way; check_result_reads.py reads the code of this object.
#include "vekra/system/result.hpp"

namespace probe_reads {

using vekra::system::result;

result<int> next(int input);
result<bool> next_flag(int input);
result<void> check(int input);

// A chain tested by hand, each error handed on.
result<int> chain(int input) {
  result<int> first = next(input);
  if (!first) return first.error();
  result<int> second = next(*first);
  if (!second) return second.error();
  return next(*second);
}

int value_or_minus_one(int input) {
  const result<int> r = next(input);
  return r ? *r : -1;
}

bool flag(int input) {
  const result<bool> r = next_flag(input);
  return r && *r;
}

int error_number(int input) {
  const result<void> r = check(input);
  return r ? 0 : r.error().value();
}

}  // namespace probe_reads
