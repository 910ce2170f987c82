#!/usr/bin/env bash
# Builds the benchmarks for the host, 32-bit and 64-bit Windows against Google
# Benchmark (fetched from Debian's source package and built for each target by
# setup-benchmark.sh), runs them (natively, and the Windows programs under
# Wine), counts the instructions of default_error_condition and of the
# result<T> chains (with callgrind on the host, by single-stepping on
# Windows), and regenerates bench/RESULTS.md and bench/throughput.png.
# Raw results go to build/bench-results/. Takes about twenty minutes; run it on a
# machine that is otherwise idle for figures worth comparing.
#
#   VEKRA_BENCH_REPETITIONS  repetitions of every benchmark (default 15)
#   VEKRA_BENCH_MIN_TIME     seconds per repetition (default 0.1)
. "$(dirname "$0")/common.sh"

repetitions=${VEKRA_BENCH_REPETITIONS:-15}
min_time=${VEKRA_BENCH_MIN_TIME:-0.1}
out="$root/build/bench-results"
targets=(host mingw32 mingw64)
mkdir -p "$out"
rm -f "$out"/*.json "$out"/*.log "$out/instr.txt"

# What is measured is what the tree holds now, before the builds.
commit="$(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet HEAD -- . 2>/dev/null || echo ' (with local changes)')"

"$root/scripts/setup-benchmark.sh" "${targets[@]}"
for target in "${targets[@]}"; do
  toolchain=()
  [ "$target" = host ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$target.cmake")
  echo "== build: build/bench-$target"
  cmake -S "$root" -B "$root/build/bench-$target" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEKRA_BUILD_BENCHMARKS=ON -DVEKRA_BUILD_TESTS=OFF -DVEKRA_INSTALL=OFF \
    -Dbenchmark_DIR="$root/build/benchmark/$target/lib/cmake/benchmark" "${toolchain[@]}" >/dev/null
  cmake --build "$root/build/bench-$target" -j "$jobs" >/dev/null
done

flags=(--benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time"
       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
       --benchmark_out_format=json)
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

host="$root/build/bench-host"
programs=(system atomic result)
# The chains whose instructions are counted, each on inputs that succeed and
# on inputs that fail at each step in turn; a form that a target's standard
# library lacks (std::expected's) is skipped there.
chain_forms=(int_if int_monadic string_if string_monadic void_if void_monadic
             expected_int_if expected_string_if expected_void_if
             expected_int_monadic expected_string_monadic expected_void_monadic outparam)
for program in "${programs[@]}"; do
  echo "== host: bench_$program"
  "$host/bin/bench_$program" "${flags[@]}" --benchmark_out="$out/host_$program.json" \
    >"$out/host_$program.log" 2>&1
done

echo "== host: callgrind over instr_count"
calls=200000
for who in vekra flat; do
  for part in all rows hresults others; do
    for n in 0 "$calls"; do
      valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" \
        --toggle-collect='*::default_error_condition(int) const' \
        "$host/bin/instr_count" "$who" "$part" "$n" >/dev/null 2>&1
      total[$n]=$(awk '/^(summary|totals):/ { print $2; exit }' "$out/callgrind.out")
    done
    echo "host $who $part $(( (total[calls] - total[0]) * 100 / calls ))" >>"$out/instr.txt"
  done
done
for form in "${chain_forms[@]}"; do
  for mode in ok fail; do
    for n in 0 20000; do
      total[$n]=
      valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" \
        --toggle-collect="vekra_bench::chain_$form*" \
        "$host/bin/instr_count" chain "$form" "$mode" "$n" >/dev/null 2>&1 || continue
      total[$n]=$(awk '/^(summary|totals):/ { print $2; exit }' "$out/callgrind.out")
    done
    [ -n "${total[0]}" ] && [ -n "${total[20000]}" ] || continue
    echo "host chain $form/$mode $(( (total[20000] - total[0]) * 100 / 20000 ))" >>"$out/instr.txt"
  done
done
rm -f "$out/callgrind.out"

echo "== host: vekra-err --scan beside grep"
python3 "$root/bench/scan_bench.py" "$host/bin/vekra-err" "$out/host_scan.json" >"$out/host_scan.log" 2>&1

for target in mingw32 mingw64; do
  build="$root/build/bench-$target"
  arch=win32
  [ "$target" = mingw64 ] && arch=win64
  wine_start "$build/wineprefix" "$arch"
  echo "== $target (Wine): instr_count.exe, single-stepping"
  for who in vekra flat; do
    for part in all rows hresults others; do
      per_call=$("$build/wine-run" "$build/bin/instr_count.exe" "$who" "$part" 4096 |
                 sed -n 's/.*, \([0-9.]*\) instructions per call.*/\1/p' | tr -d '\r')
      echo "$target $who $part $(awk -v x="$per_call" 'BEGIN { printf "%d", x * 100 + 0.5 }')" >>"$out/instr.txt"
    done
  done
  for form in "${chain_forms[@]}"; do
    for mode in ok fail; do
      per_call=$("$build/wine-run" "$build/bin/instr_count.exe" chain "$form" "$mode" 2000 |
                 sed -n 's/.*, \([0-9.]*\) instructions per call.*/\1/p' | tr -d '\r' || true)
      [ -n "$per_call" ] || continue
      echo "$target chain $form/$mode $(awk -v x="$per_call" 'BEGIN { printf "%d", x * 100 + 0.5 }')" >>"$out/instr.txt"
    done
  done
  for program in "${programs[@]}"; do
    echo "== $target (Wine): bench_$program.exe"
    # Wine's drive Z: is the Unix root.
    json="$out/${target}_$program.json"
    "$build/wine-run" "$build/bin/bench_$program.exe" "${flags[@]}" --benchmark_out="Z:${json//\//\\}" \
      >"$out/${target}_$program.log" 2>&1
  done
  wine_stop
done

{
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "commit: $commit"
  echo "model: $(lscpu | sed -n 's/^Model name: *//p')"
  echo "cpu_id: $(lscpu | awk -F': *' '/^CPU family/ { f = $2 } /^Model:/ { m = $2 }
                                      /^Stepping/ { s = $2 } END { printf "family %s, model %s, stepping %s", f, m, s }')"
  echo "caches: $(lscpu | awk -F': *' '/^L[123][di]? cache|^L[123] cache/ { sub(/ cache/, "", $1); printf "%s%s %s", sep, $1, $2; sep = ", " }')"
  echo "nproc: $(nproc)"
  hv=$(lscpu | sed -n 's/^Hypervisor vendor: *//p')
  [ -n "$hv" ] && echo "virtualisation: a $hv guest"
  echo "kernel: Linux $(uname -r)"
  echo "load_before: $load_before"
  echo "load_after: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "host_compiler: $(g++ --version | head -1)"
  echo "glibc: $(ldd --version | head -1 | sed 's/.*) /glibc /')"
  echo "benchmark: $(ls "$root"/build/benchmark/*.dsc | sed -n 's/.*benchmark_\(.*\)\.dsc$/\1/p' | sort -V | tail -1)"
  echo "mingw32_compiler: $(i686-w64-mingw32-g++-posix --version | head -1)"
  echo "mingw64_compiler: $(x86_64-w64-mingw32-g++-posix --version | head -1)"
  echo "wine: $(wine --version)"
  echo "repetitions: $repetitions"
} >"$out/machine.txt"

python3 "$root/bench/report.py" "$out" "$root/bench"
echo "== wrote bench/RESULTS.md and bench/throughput.png (raw results in build/bench-results)"
