// The objects that another file's start-up code writes (startup_objects.hpp).
#include "startup_objects.hpp"

vekra::atomics::locked_atomic<int> startup_counter;
vekra::atomics::locked_atomic<startup_pair> startup_pairs;
vekra::atomics::locked_atomic<long long> startup_seeded(7);
