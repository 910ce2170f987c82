// Namespace-scope locked_atomic objects that one file defines and another
// file's start-up code writes, before the defining file's own initialisers
// would run. A store made then must survive: the objects have to be
// initialised before any code runs, as std::atomic objects are.
#pragma once

#include <cstdint>

#include "vekra/atomic/locked_atomic.hpp"

struct startup_pair {
  std::int32_t first;
  std::int32_t second;
};

// Defined in startup_objects.cpp.
extern vekra::atomics::locked_atomic<int> startup_counter;         // default-constructed
extern vekra::atomics::locked_atomic<startup_pair> startup_pairs;  // default-constructed
extern vekra::atomics::locked_atomic<long long> startup_seeded;    // constructed from 7

// Set by startup_store.cpp's initialiser once it has stored into the objects.
extern bool startup_stores_done;
