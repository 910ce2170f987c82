// The harness of minibench.hpp: registration, the choice of iteration counts,
// interleaved repetitions, and the console and JSON reports.
#include "minibench.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

namespace benchmark {
namespace internal {

using clock_type = std::chrono::steady_clock;

// Runs registered benchmark functions and reports the time of one iteration. Initialize fills the
// shared settings from the command line and so must come before run_benchmarks, which expands each
// registered Benchmark into instances, filters them by name, finds an iteration count for each and
// then repeats them. Benchmark::run gives each thread a State that writes its start, end and error
// into a thread_timing slot owned by run, so the figures outlive the State. The times collect in
// the instances, from which the console lines and the JSON text are made at the end.
struct thread_timing {
  clock_type::time_point start;
  clock_type::time_point end;
  std::string error;
};

namespace {

// A function-local static is built on first use, so a registration made during static
// initialisation finds it ready. The unique_ptr keeps each Benchmark at a fixed address while the
// vector grows, which the pointers from register_benchmark and in the instances rely on.
std::vector<std::unique_ptr<Benchmark>>& registry() {
  static std::vector<std::unique_ptr<Benchmark>> benchmarks;
  return benchmarks;
}

struct options {
  // As a regular expression "." matches any name that is not empty, so by default everything runs.
  // min_time is in seconds, and an empty out means no JSON file.
  std::string filter = ".";
  double min_time = 0.5;
  int repetitions = 1;
  bool interleave = false;
  std::string out;
  std::string argv0;
};

options& settings() {
  static options o;
  return o;
}

bool flag_value(const char* arg, const char* name, std::string& value) {
  const std::size_t n = std::strlen(name);
  // The '=' has to follow the name directly, so "--benchmark_out" does not match
  // "--benchmark_out_format=json". value is left alone when there is no match.
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
  value = arg + n + 1;
  return true;
}

bool truthy(const std::string& v) { return v == "true" || v == "1" || v == "yes"; }

// Works on a copy, so the caller's repetitions keep their order. The list must not be empty; for
// an even count the two middle values are averaged, so 1, 2, 3, 10 give 2.5.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return sum / static_cast<double>(v.size());
}

// Sample deviation, divided by n - 1: 1, 2, 3 give 1. Fewer than two values return 0, which avoids
// dividing by zero.
double stddev(const std::vector<double>& v) {
  if (v.size() < 2) return 0;
  const double m = mean(v);
  double sum = 0;
  for (double x : v) sum += (x - m) * (x - m);
  return std::sqrt(sum / static_cast<double>(v.size() - 1));
}

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string number(double x) {
  char buffer[64];
  // Seventeen significant digits are enough to read back the same double.
  std::snprintf(buffer, sizeof buffer, "%.17g", x);
  return buffer;
}

}  // namespace

// The registry keeps ownership; the pointer returned is for setting up the benchmark further.
Benchmark* register_benchmark(const char* name, function fn) {
  registry().emplace_back(new Benchmark(name, fn));
  return registry().back().get();
}

void Benchmark::instances(std::vector<instance>& out) {
  std::vector<std::vector<std::int64_t>> arg_lists = args_;
  // One empty argument list makes a benchmark without arguments yield one instance rather than
  // none.
  if (arg_lists.empty()) arg_lists.push_back({});
  std::vector<int> thread_counts = threads_;
  // Taken before the default of one thread is added, so that only a benchmark that named its
  // thread counts gets the suffix. Arguments 8 and 64 in real time on 2 threads give
  // "/8/64/real_time/threads:2".
  const bool name_threads = !thread_counts.empty();
  if (thread_counts.empty()) thread_counts.push_back(1);
  for (const auto& args : arg_lists) {
    for (int threads : thread_counts) {
      std::string name = name_;
      for (std::int64_t a : args) name += "/" + std::to_string(a);
      if (real_time_) name += "/real_time";
      if (name_threads) name += "/threads:" + std::to_string(threads);
      out.push_back(instance{this, name, args, threads, repetitions_, 0, {}, {}, {}});
    }
  }
}

// Each thread runs the full iteration count, so a run does iterations * threads in all. The result
// is the mean time per thread in seconds, while *items is the sum over the threads. If several
// threads report an error, the one with the highest index is kept.
double Benchmark::run(instance& which, std::int64_t iterations, double* items) {
  const int n = which.threads;
  std::vector<thread_timing> timing(static_cast<std::size_t>(n));
  std::vector<std::int64_t> processed(static_cast<std::size_t>(n), 0);
  // A single thread runs on the caller's own, with no thread start or waiting involved.
  if (n == 1) {
    State state(iterations, which.args, 1, 0, &timing[0]);
    fn_(state);
    processed[0] = state.items_;
  } else {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> pool;
    for (int i = 0; i < n; ++i) {
      // i is copied because the loop changes it. The rest can be taken by reference, as the joins
      // below come before any of it goes out of scope, and each thread writes only its own
      // elements of timing and processed.
      pool.emplace_back([&, i] {
        State state(iterations, which.args, n, i, &timing[static_cast<std::size_t>(i)]);
        ready.fetch_add(1);
        // Spins rather than sleeps, so that the threads begin fn_ close together once go is set.
        // Their States are already built by then.
        while (!go.load(std::memory_order_acquire)) {
        }
        fn_(state);
        processed[static_cast<std::size_t>(i)] = state.items_;
      });
    }
    while (ready.load() != n) std::this_thread::yield();
    go.store(true, std::memory_order_release);
    // The joins also make the threads' writes to timing and processed visible to the sums below.
    for (auto& t : pool) t.join();
  }
  // As Google Benchmark does: every thread times its own loop, and the run's
  // time is the mean of those times.
  double seconds = 0;
  double total_items = 0;
  for (std::size_t i = 0; i < timing.size(); ++i) {
    seconds += std::chrono::duration<double>(timing[i].end - timing[i].start).count();
    total_items += static_cast<double>(processed[i]);
    if (!timing[i].error.empty()) which.error = timing[i].error;
  }
  *items = total_items;
  return seconds / static_cast<double>(n);
}

}  // namespace internal

void State::start() { timing_->start = internal::clock_type::now(); }
void State::finish() { timing_->end = internal::clock_type::now(); }

// run copies the message into the instance, where it stops the search for an iteration count and
// appears in the JSON. An empty message counts as no error.
void State::SkipWithError(const char* message) {
  timing_->error = message;
  iterations_ = 0;
}

void Initialize(int* argc, char** argv) {
  internal::options& o = internal::settings();
  o.argv0 = *argc > 0 ? argv[0] : "";
  for (int i = 1; i < *argc; ++i) {
    std::string v;
    if (internal::flag_value(argv[i], "--benchmark_filter", v)) {
      o.filter = v;
    } else if (internal::flag_value(argv[i], "--benchmark_min_time", v)) {
      // Text that is not a number gives 0, and then the first run of one iteration is already long
      // enough.
      o.min_time = std::atof(v.c_str());
    } else if (internal::flag_value(argv[i], "--benchmark_repetitions", v)) {
      // Zero, negative numbers and text that is no number all become one repetition.
      o.repetitions = std::max(1, std::atoi(v.c_str()));
    } else if (internal::flag_value(argv[i], "--benchmark_enable_random_interleaving", v)) {
      o.interleave = internal::truthy(v);
    } else if (internal::flag_value(argv[i], "--benchmark_out", v)) {
      o.out = v;
    } else if (internal::flag_value(argv[i], "--benchmark_out_format", v) ||
               internal::flag_value(argv[i], "--benchmark_report_aggregates_only", v)) {
      // JSON is the only file format; aggregates and repetitions are both written.
    } else {
      std::fprintf(stderr, "minibench: unknown argument %s\n", argv[i]);
      std::exit(2);
    }
  }
}

void run_benchmarks() {
  using instance = internal::Benchmark::instance;
  const internal::options& o = internal::settings();
  std::vector<instance> all;
  for (auto& b : internal::registry()) b->instances(all);
  const std::regex filter(o.filter);
  std::vector<instance> chosen;
  for (auto& i : all) {
    // The pattern may match anywhere in the name, including the arguments and the thread suffix.
    if (std::regex_search(i.name, filter)) chosen.push_back(i);
  }

  // Iteration counts, grown until one run lasts min_time; these runs also warm up.
  for (auto& i : chosen) {
    std::int64_t iterations = 1;
    for (;;) {
      double items = 0;
      const double t = i.owner->run(i, iterations, &items);
      // The count is capped at 1e9, so a loop that takes almost no time still ends. An error ends
      // the search too, since more iterations would not help.
      if (t >= o.min_time || iterations >= 1000000000 || !i.error.empty()) break;
      // Aims 40 % past min_time so that the next run is likely to be the last: with 0.5 s wanted,
      // 1000 iterations in 0.2 s give a factor of 3.5 and then 3500. The floor of 1e-9 avoids
      // dividing by zero.
      double multiplier = o.min_time * 1.4 / std::max(t, 1e-9);
      // A run of a tenth of min_time or less is too short to extrapolate from, so growth is held
      // to tenfold.
      if (t / o.min_time <= 0.1) multiplier = std::min(multiplier, 10.0);
      // Adding at least one keeps the count growing: one iteration times 1.43 would be cut back to
      // 1 and the loop would repeat itself.
      const double next = std::max(static_cast<double>(iterations) * multiplier,
                                   static_cast<double>(iterations) + 1);
      iterations = static_cast<std::int64_t>(std::min(next, 1e9));
    }
    i.iterations = iterations;
  }

  // Every round runs each benchmark that still needs a repetition once, in a
  // shuffled order when interleaving.
  for (auto& i : chosen) {
    // 0 stands for a benchmark that set no count of its own.
    if (i.repetitions == 0) i.repetitions = o.repetitions;
  }
  // The seed is fixed, so the same selection is shuffled alike on each run of a program.
  std::mt19937 shuffle_engine(12345);
  for (int rep = 0;; ++rep) {
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < chosen.size(); ++k) {
      // With counts of 3 and 1, round 0 runs both, rounds 1 and 2 only the first, and round 3
      // finds nothing and ends the loop. Shuffling indices leaves chosen, and so the report, in
      // its order.
      if (rep < chosen[k].repetitions) order.push_back(k);
    }
    if (order.empty()) break;
    if (o.interleave) std::shuffle(order.begin(), order.end(), shuffle_engine);
    for (std::size_t k : order) {
      instance& i = chosen[k];
      double items = 0;
      const double t = i.owner->run(i, i.iterations, &items);
      i.seconds.push_back(t);
      i.items.push_back(items);
      if (!o.interleave) {
        std::printf("%-56s %12.3f ns %12lld\n", i.name.c_str(),
                    t * 1e9 / static_cast<double>(i.iterations * i.threads),
                    static_cast<long long>(i.iterations * i.threads));
        std::fflush(stdout);
      }
    }
  }

  std::ostringstream json;
  char date[64];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", std::localtime(&now));
  json << "{\n  \"context\": {\n"
       << "    \"date\": " << internal::json_string(date) << ",\n"
       << "    \"executable\": " << internal::json_string(o.argv0) << ",\n"
       << "    \"num_cpus\": " << std::thread::hardware_concurrency() << ",\n"
       << "    \"harness\": \"minibench\",\n"
       << "    \"library_build_type\": \"release\"\n  },\n  \"benchmarks\": [";
  bool first = true;
  // A null aggregate or a negative repetition leaves that field out, so one function writes both
  // kinds of entry. cpu_time repeats the real time, as no processor time is measured.
  auto emit = [&](const instance& i, const std::string& name, const char* run_type,
                  const char* aggregate, int repetition, double real_ns, double rate) {
    json << (first ? "\n" : ",\n") << "    {\n"
         << "      \"name\": " << internal::json_string(name) << ",\n"
         << "      \"run_name\": " << internal::json_string(i.name) << ",\n"
         << "      \"run_type\": \"" << run_type << "\",\n";
    if (aggregate) json << "      \"aggregate_name\": \"" << aggregate << "\",\n";
    if (repetition >= 0) json << "      \"repetition_index\": " << repetition << ",\n";
    json << "      \"repetitions\": " << i.repetitions << ",\n"
         << "      \"threads\": " << i.threads << ",\n"
         << "      \"iterations\": " << i.iterations * i.threads << ",\n"
         << "      \"real_time\": " << internal::number(real_ns) << ",\n"
         << "      \"cpu_time\": " << internal::number(real_ns) << ",\n"
         << "      \"time_unit\": \"ns\"";
    if (rate > 0) json << ",\n      \"items_per_second\": " << internal::number(rate);
    if (!i.error.empty()) {
      json << ",\n      \"error_occurred\": true,\n      \"error_message\": "
           << internal::json_string(i.error);
    }
    json << "\n    }";
    first = false;
  };

  for (const instance& i : chosen) {
    std::vector<double> ns, rates;
    for (std::size_t r = 0; r < i.seconds.size(); ++r) {
      ns.push_back(i.seconds[r] * 1e9 / static_cast<double>(i.iterations * i.threads));
      // A run with no measured time gets rate 0, and emit then leaves out items_per_second.
      rates.push_back(i.seconds[r] > 0 ? i.items[r] / i.seconds[r] : 0);
      emit(i, i.name, "iteration", nullptr, static_cast<int>(r), ns.back(), rates.back());
    }
    if (ns.size() > 1) {
      emit(i, i.name + "_mean", "aggregate", "mean", -1, internal::mean(ns), internal::mean(rates));
      emit(i, i.name + "_median", "aggregate", "median", -1, internal::median(ns),
           internal::median(rates));
      emit(i, i.name + "_stddev", "aggregate", "stddev", -1, internal::stddev(ns),
           internal::stddev(rates));
    }
    // When interleaving, nothing was printed during the rounds, so even a single repetition gets
    // its line here.
    if (o.interleave || ns.size() > 1) {
      std::printf("%-56s %12.3f ns (median of %zu) %12lld\n", i.name.c_str(), internal::median(ns),
                  ns.size(), static_cast<long long>(i.iterations * i.threads));
    }
  }
  json << "\n  ]\n}\n";

  if (!o.out.empty()) {
    std::ofstream file(o.out, std::ios::binary);
    file << json.str();
    // A file that did not open leaves the stream failed through the write, so this one test
    // catches that as well.
    if (!file) {
      std::fprintf(stderr, "minibench: cannot write %s\n", o.out.c_str());
      std::exit(1);
    }
  }
}

void Shutdown() {}

}  // namespace benchmark
