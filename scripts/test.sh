#!/usr/bin/env bash
# Runs the whole test suite on every preset: native Linux (plain, ASan+UBSan,
# TSan, clang), 32- and 64-bit Windows under Wine, and 64-bit ARM Linux under
# qemu-user.
#
#   scripts/test.sh [--repeat N] [--tests REGEX] [preset...]
#
# --tests REGEX runs only the test cases whose names (Suite.Case) the
# regular expression matches, and the other tests (scripts, consumer builds)
# whose ctest names it matches. On the host and under qemu a test case is a
# ctest test of its own and ctest picks it; under Wine ctest runs a test
# program whole, so there the programs holding a matching case run, and each
# runs only those cases (VEKRA_TESTS, read by the tests' main()).
#
# --repeat N runs the chosen tests N times over, in N rounds, each test in a
# process of its own as ctest starts them, and stops after the first round
# with a failure; a skipped test counts as run and is run again. A test that
# hangs fails at its time-out.
#
# Every preset runs even when an earlier one failed; the failures and hangs of
# all of them are listed at the end.
. "$(dirname "$0")/common.sh"

repeat=1
pattern=
presets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --repeat)
      [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || { echo "test.sh: --repeat needs a count of 1 or more" >&2; exit 2; }
      repeat=$2
      shift 2
      ;;
    --tests)
      [ -n "${2:-}" ] || { echo "test.sh: --tests needs a regular expression" >&2; exit 2; }
      pattern=$2
      shift 2
      ;;
    -*) echo "test.sh: unknown option $1" >&2; exit 2 ;;
    *) presets+=("$1"); shift ;;
  esac
done
[ "${#presets[@]}" -gt 0 ] || presets=(host host-asan host-tsan host-clang mingw32 mingw64 aarch64)

failed=()
for preset in "${presets[@]}"; do
  echo "== $preset${pattern:+, tests matching $pattern}$([ "$repeat" -eq 1 ] || echo ", $repeat rounds")"
  if ! cmake --preset "$preset" -DVEKRA_BUILD_TESTS=ON >/dev/null ||
     ! cmake --build --preset "$preset" -j "$jobs"; then
    failed+=("$preset: did not build (see above)")
    continue
  fi
  choice=()
  cases=
  if [[ "$preset" == mingw* ]] && ! wine_start "$root/build/$preset/wineprefix" "win${preset#mingw}"; then
    failed+=("$preset: Wine could not prepare its prefix (see above)")
    continue
  fi
  if [ -n "$pattern" ]; then
    case "$preset" in
      mingw*)
        picked=$(python3 "$root/scripts/select-tests.py" "$root/build/$preset" "$pattern" "$jobs") ||
          { failed+=("$preset: its test programs could not list their cases"); wine_stop; continue; }
        # No test picked: as for ctest -R, an empty run.
        choice=(-I "${picked:-0,0,0,0}")
        cases=$pattern
        ;;
      *) choice=(-R "$pattern") ;;
    esac
  fi
  list="$root/build/$preset/Testing/Temporary/LastTestsFailed.log"
  for ((round = 1; round <= repeat; round++)); do
    [ "$repeat" -eq 1 ] || echo "== $preset: round $round of $repeat"
    rm -f "$list"
    if ! VEKRA_TESTS="$cases" ctest --preset "$preset" -j "$jobs" "${choice[@]}"; then
      # ctest's summary above says which failed and which hung ("Timeout").
      names=$( [ -f "$list" ] && cut -d: -f2- "$list" | tr '\n' ' ' || true)
      failed+=("$preset$([ "$repeat" -eq 1 ] || echo " (round $round)"): ${names:-see above}")
      break
    fi
  done
  wine_stop
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "== failed or hung:" >&2
  printf '   %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "== all passed: ${presets[*]}"
