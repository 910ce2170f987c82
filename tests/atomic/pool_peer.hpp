// A second module that takes lock-pool guards in its own code, so that tests
// can check that every module of the process shares the one pool.
#pragma once

#if defined(_WIN32)
#if defined(VEKRA_POOL_PEER_BUILDING)
#define VEKRA_POOL_PEER_API __declspec(dllexport)
#else
#define VEKRA_POOL_PEER_API __declspec(dllimport)
#endif
#else
#define VEKRA_POOL_PEER_API __attribute__((visibility("default")))
#endif

// Takes a guard on `address` inside the peer and holds it until
// pool_peer_release(). One at a time.
VEKRA_POOL_PEER_API void pool_peer_hold(const volatile void* address);
VEKRA_POOL_PEER_API void pool_peer_release();
