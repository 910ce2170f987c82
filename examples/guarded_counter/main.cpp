// Several threads add to one counter, each addition under the pool's guard
// for the counter's address.
#include <cstdio>
#include <thread>
#include <vector>

#include "vekra/atomic/lockpool.hpp"

int main() {
  using vekra::atomics::detail::lockpool;

  constexpr int thread_count = 8;
  constexpr int additions = 100000;
  long long counter = 0;

  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&counter] {
      for (int i = 0; i < additions; ++i) {
        const lockpool::scoped_lock guard(&counter);
        ++counter;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::printf("counter: %lld (expected %lld)\n", counter,
              static_cast<long long>(thread_count) * additions);
  return counter == static_cast<long long>(thread_count) * additions ? 0 : 1;
}
