// Types result<T> refuses to hold, one per REJECT value; each must fail to
// compile with the header's own explanation (checked by the test's pattern).
// From 7 on, calls whose dropped result must warn (results are [[nodiscard]],
// here in C++11 through the compiler's own attribute).
#include <string>

#include "vekra/system/result.hpp"

#if REJECT == 1
// `return ec;` could mean either member.
static_assert(sizeof(vekra::system::result<vekra::system::error_code>) != 0, "instantiated");
#elif REJECT == 2
static_assert(sizeof(vekra::system::result<vekra::system::result<int> >) != 0, "instantiated");
#elif REJECT == 3
static_assert(sizeof(vekra::system::result<int&>) != 0, "instantiated");
#elif REJECT == 4
static_assert(sizeof(vekra::system::result<const std::string>) != 0, "instantiated");
#elif REJECT == 5
static_assert(sizeof(vekra::system::result<vekra::system::errc>) != 0, "instantiated");
#elif REJECT == 6
static_assert(sizeof(vekra::system::result<vekra::system::in_place_t>) != 0, "instantiated");
#elif REJECT == 7
vekra::system::result<int> parse();
void dropped() { parse(); }
#elif REJECT == 8
vekra::system::result<void> flush();
void dropped() { flush(); }
#endif
