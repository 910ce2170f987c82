// Successes built, copied and tested, and nothing else: the object file this
// compiles to must not refer to the library's categories, so that
// `return {};` and `if (r)` cost a store or a compare and no call into the
// library. (Errors name their category; they are not made here.)
#include <utility>

#include "vekra/system/result.hpp"

namespace probe {

using vekra::system::in_place;
using vekra::system::result;

result<void> succeed() { return {}; }
result<void> succeed_in_place() { return result<void>(in_place); }
bool succeeded(const result<void>& r) { return r.has_value(); }
bool succeeded_as_bool(const result<void>& r) { return static_cast<bool>(r); }
bool same(const result<void>& a, const result<void>& b) { return a == b; }
void reset(result<void>& r) { r.emplace(); }
void trade(result<void>& a, result<void>& b) { a.swap(b); }
result<void> then_succeed(const result<void>& r) {
  return r.and_then([] { return result<void>(); });
}

result<int> value(int v) { return v; }
bool holds(const result<int>& r) { return r.has_value(); }
int read(const result<int>& r) { return *r; }
result<int> copy(const result<int>& r) { return r; }

}  // namespace probe
