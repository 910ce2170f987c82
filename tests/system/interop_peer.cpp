// Built with hidden visibility, as a careful library would be: what must be
// one per process has to survive that.
#include "interop_peer.hpp"

#include "vekra/system/std_interop.hpp"
#include "vekra/system/system_error.hpp"

std::error_code peer_to_std(const vekra::system::error_code& code) {
  return vekra::system::to_std(code);
}

std::error_condition peer_to_std(const vekra::system::error_condition& condition) {
  return vekra::system::to_std(condition);
}

const std::error_category& peer_std_category(const vekra::system::error_category& category) {
  return vekra::system::std_category(category);
}

bool peer_from_std(const std::error_code& code, vekra::system::error_code& out) {
  return vekra::system::from_std(code, out);
}

void peer_fail(const vekra::system::error_code& failure, vekra::system::error_code& ec) {
  vekra::system::assign_or_throw(ec, failure, "peer");
}
