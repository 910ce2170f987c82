#!/usr/bin/env bash
# Runs the whole test suite on every preset: native Linux (plain, ASan+UBSan,
# TSan, clang), 32- and 64-bit Windows under Wine, and 64-bit ARM Linux under
# qemu-user. Usage: scripts/test.sh [preset...]
. "$(dirname "$0")/common.sh"

presets=("$@")
[ "${#presets[@]}" -gt 0 ] || presets=(host host-asan host-tsan host-clang mingw32 mingw64 aarch64)

for preset in "${presets[@]}"; do
  echo "== $preset"
  cmake --preset "$preset" -DVEKRA_BUILD_TESTS=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  case "$preset" in
    mingw32) wine_start "$root/build/$preset/wineprefix" win32 ;;
    mingw64) wine_start "$root/build/$preset/wineprefix" win64 ;;
  esac
  ctest --preset "$preset" -j "$jobs"
  wine_stop
done
