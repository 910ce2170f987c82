#!/usr/bin/env bash
# Runs the whole test suite on every preset: native Linux (plain, ASan+UBSan,
# TSan, clang), 32- and 64-bit Windows under Wine, and 64-bit ARM Linux under
# qemu-user.
#
#   scripts/test.sh [--repeat N] [--tests REGEX] [preset...]
#
# --repeat N runs every test N times, each run in a process of its own as
# ctest starts them (on the host and under qemu a test is one test case, under
# Wine one test program), and stops repeating a test at its first failure;
# a test that hangs fails at its time-out. --tests REGEX runs only the tests
# whose names match. Every preset runs even when an earlier one failed; the
# failures and hangs of all of them are listed at the end.
. "$(dirname "$0")/common.sh"

repeat=1
filter=()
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
      filter=(-R "$2")
      shift 2
      ;;
    -*) echo "test.sh: unknown option $1" >&2; exit 2 ;;
    *) presets+=("$1"); shift ;;
  esac
done
[ "${#presets[@]}" -gt 0 ] || presets=(host host-asan host-tsan host-clang mingw32 mingw64 aarch64)

repeat_args=()
[ "$repeat" -eq 1 ] || repeat_args=(--repeat "until-fail:$repeat")

failed=()
for preset in "${presets[@]}"; do
  echo "== $preset${repeat_args:+, every test up to $repeat times}"
  cmake --preset "$preset" -DVEKRA_BUILD_TESTS=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  case "$preset" in
    mingw32) wine_start "$root/build/$preset/wineprefix" win32 ;;
    mingw64) wine_start "$root/build/$preset/wineprefix" win64 ;;
  esac
  rm -f "$root/build/$preset/Testing/Temporary/LastTestsFailed.log"
  if ! ctest --preset "$preset" -j "$jobs" "${repeat_args[@]}" "${filter[@]}"; then
    # ctest's summary above says which failed and which hung ("Timeout").
    list="$root/build/$preset/Testing/Temporary/LastTestsFailed.log"
    names=$( [ -f "$list" ] && cut -d: -f2- "$list" | tr '\n' ' ' || true)
    failed+=("$preset: ${names:-see above}")
  fi
  wine_stop
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "== failed or hung:" >&2
  printf '   %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "== all passed: ${presets[*]}"
