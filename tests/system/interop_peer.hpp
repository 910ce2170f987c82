// A second module that converts records and throws, so that tests can cross
// a shared-library boundary the way two independently built libraries would.
#pragma once

#include <system_error>

#include "vekra/system/error_code.hpp"

#if defined(_WIN32)
#if defined(VEKRA_INTEROP_PEER_BUILDING)
#define VEKRA_INTEROP_PEER_API __declspec(dllexport)
#else
#define VEKRA_INTEROP_PEER_API __declspec(dllimport)
#endif
#else
#define VEKRA_INTEROP_PEER_API __attribute__((visibility("default")))
#endif

// to_std, std_category and from_std, run inside the peer.
VEKRA_INTEROP_PEER_API std::error_code peer_to_std(const vekra::system::error_code& code);
VEKRA_INTEROP_PEER_API std::error_condition peer_to_std(
    const vekra::system::error_condition& condition);
VEKRA_INTEROP_PEER_API const std::error_category& peer_std_category(
    const vekra::system::error_category& category);
VEKRA_INTEROP_PEER_API bool peer_from_std(const std::error_code& code,
                                          vekra::system::error_code& out);

// Fails with `failure` through assign_or_throw, in the peer's code.
VEKRA_INTEROP_PEER_API void peer_fail(const vekra::system::error_code& failure,
                                      vekra::system::error_code& ec = vekra::system::throws);
