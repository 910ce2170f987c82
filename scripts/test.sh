#!/usr/bin/env bash
# Runs the whole test suite on every preset: native Linux (plain, ASan+UBSan,
# TSan) and 32-bit Windows under Wine. Usage: scripts/test.sh [preset...]
. "$(dirname "$0")/common.sh"

presets=("$@")
[ "${#presets[@]}" -gt 0 ] || presets=(host host-asan host-tsan mingw32)

for preset in "${presets[@]}"; do
  echo "== $preset"
  cmake --preset "$preset" -DVEKRA_BUILD_TESTS=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  if [ "$preset" = mingw32 ]; then
    wine_start "$root/build/mingw32/wineprefix"
  fi
  ctest --preset "$preset" -j "$jobs"
  if [ "$preset" = mingw32 ]; then
    wine_stop
  fi
done
