// Conversions and exceptions across a module boundary: the peer library and
// this program each have their own copy of the header-only code.
#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "caller_category.hpp"
#include "interop_peer.hpp"
#include "vekra/system/errc.hpp"
#include "vekra/system/ostream.hpp"
#include "vekra/system/std_interop.hpp"
#include "vekra/system/system_error.hpp"

namespace {

using vekra::system::errc;
using vekra::system::error_category;
using vekra::system::error_code;
using vekra::system::error_condition;
using vekra::system::from_std;
using vekra::system::std_category;
using vekra::system::system_category;
using vekra::system::system_error;
using vekra::system::to_std;

// Sends codes, conditions and exceptions between this program and the peer library and checks that
// each side understands what the other made. The peer_ functions run the conversions in the peer's
// code, while to_std, from_std and std_category run in this program's. Pairing one of each makes
// two adapters meet that may be separate objects. This category object lives here and is passed to
// both sides by reference.
const caller_category caller;

TEST(AcrossModules, CodesFromThePeerCompareWithConditionsFromHere) {
  const error_code denied(5, system_category());
  const error_code unmapped(7, system_category());
  EXPECT_TRUE(peer_to_std(denied) == std::errc::permission_denied);
  EXPECT_EQ(peer_to_std(denied).message(), denied.message());

  // Conditions outside the generic category need the adapters of the two
  // modules to recognise each other.
  EXPECT_TRUE(peer_to_std(unmapped) == to_std(error_condition(7, system_category())));
  // The same pair with the modules swapped: here the code's adapter is local and the condition's
  // comes from the peer.
  EXPECT_TRUE(to_std(unmapped) == peer_to_std(error_condition(7, system_category())));
  EXPECT_FALSE(peer_to_std(denied) == to_std(error_condition(7, system_category())));
  EXPECT_TRUE(peer_to_std(error_code(3, caller)) == to_std(error_condition(3, caller)));
  EXPECT_TRUE(to_std(error_code(3, caller)) == peer_to_std(error_condition(3, caller)));
  // Adapters that recognise each other are not enough; the values 3 and 4 must still keep the two
  // apart.
  EXPECT_FALSE(peer_to_std(error_code(3, caller)) == to_std(error_condition(4, caller)));
}

TEST(AcrossModules, ConvertingBackRestoresTheRecordEitherWay) {
  const error_code codes[] = {error_code(5, system_category()),
                              error_code(EACCES, vekra::system::generic_category()),
                              error_code(9, caller)};
  for (const error_code& code : codes) {
    // A fresh record for each code, so that no result of an earlier round can pass for this one.
    error_code back;
    ASSERT_TRUE(from_std(peer_to_std(code), back)) << code;
    EXPECT_EQ(back, code);
    error_code peer_back;
    ASSERT_TRUE(peer_from_std(to_std(code), peer_back)) << code;
    EXPECT_EQ(peer_back, code);
  }
}

#if !defined(_WIN32)
// ELF merges the adapters' static objects across shared objects, hidden
// visibility or not; PE keeps one set per module.
TEST(AcrossModules, OneAdapterPerProcess) {
  // Addresses are compared because std::error_category's equality is identity.
  EXPECT_EQ(&peer_std_category(system_category()), &std_category(system_category()));
  EXPECT_EQ(&peer_std_category(vekra::system::generic_category()),
            &std_category(vekra::system::generic_category()));
  EXPECT_EQ(&peer_std_category(caller), &std_category(caller));
  // Two std::error_code objects are equal only when value and category object both match, so this
  // needs the single adapter checked above.
  EXPECT_EQ(peer_to_std(error_code(5, system_category())),
            to_std(error_code(5, system_category())));
}
#endif

TEST(AcrossModules, SystemErrorThrownInThePeerIsCaughtHere) {
  const error_code denied(5, system_category());
  try {
    // The default argument `throws` is evaluated in this program, but assign_or_throw runs in the
    // peer, which must recognise it and throw. The handler below then has to match an exception
    // type compiled in another module.
    peer_fail(denied);
    ADD_FAILURE() << "no exception";
  } catch (const system_error& e) {
    EXPECT_EQ(e.code(), denied);
    EXPECT_TRUE(e.code() == errc::permission_denied);
    // The prefix is the "peer" that peer_fail hands to assign_or_throw.
    EXPECT_EQ(std::string(e.what()), "peer: " + denied.message());
  }
  error_code ec;
  // With a record of the caller's own, the same failure is stored and nothing is thrown.
  EXPECT_NO_THROW(peer_fail(denied, ec));
  EXPECT_EQ(ec, denied);
}

}  // namespace
