// Throws from inside a DLL, through vekra's header-only helper.
#include "vekra/system/system_error.hpp"

extern "C" __declspec(dllexport) void probe_throw() {
  vekra::system::error_code access_denied(5, vekra::system::system_category());
  vekra::system::assign_or_throw(vekra::system::throws, access_denied, "probe");
}
