// Drives default_error_condition for callgrind: `instr_count <vekra|flat>
// <all|rows|hresults|others> <calls>` calls the category's operation <calls>
// times over the mix of mix.hpp (or over one of its three parts). Run it under
// `valgrind --tool=callgrind --toggle-collect=<the operation>` and divide the
// instructions collected by <calls>: the count per call, callees included.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mix.hpp"
#include "ref.hpp"

int main(int argc, char** argv) {
  namespace vs = vekra::system;
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <vekra|flat> <all|rows|hresults|others> <calls>\n", argv[0]);
    return 2;
  }
  const vs::error_category& category =
      std::strcmp(argv[1], "flat") == 0 ? vekra_bench::flat_category() : vs::system_category();
  const vs::error_category& system = vs::system_category();
  const std::string part = argv[2];
  std::vector<int> values;
  for (int v : vekra_bench::condition_mix()) {
    const bool hresult = v < 0 && ((static_cast<unsigned>(v) >> 16) & 0x1FFFu) == 7u;
    const bool row = &system.default_error_condition(v).category() != &system;
    if (part == "all" || (part == "rows" && row && !hresult) || (part == "hresults" && hresult) ||
        (part == "others" && !row && !hresult)) {
      values.push_back(v);
    }
  }
  const long calls = std::atol(argv[3]);
  long mapped = 0;
  for (long i = 0; i < calls; ++i) {
    const vs::error_condition c =
        category.default_error_condition(values[static_cast<std::size_t>(i) % values.size()]);
    mapped += &c.category() != &system;
  }
  std::printf("%zu values, %ld calls, %ld mapped\n", values.size(), calls, mapped);
  return 0;
}
