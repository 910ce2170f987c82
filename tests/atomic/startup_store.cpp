// Start-up code that writes startup_objects.cpp's objects. Its priority makes
// it run before every initialiser of default priority, whatever the link
// order, so before startup_objects.cpp's own.
#include "startup_objects.hpp"

bool startup_stores_done = false;

namespace {

struct store_at_startup {
  store_at_startup() {
    startup_counter.store(42);
    startup_pairs.store(startup_pair{-1, 2});
    startup_seeded.fetch_add(1);
    startup_stores_done = true;
  }
};

__attribute__((init_priority(101))) store_at_startup stores;

}  // namespace
