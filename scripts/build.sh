#!/usr/bin/env bash
# Builds both libraries and vekra-err for every target, installs them into
# install/host, install/mingw32, install/mingw64 and install/aarch64, then
# builds the example program examples/typical_request against each installed
# tree and runs it, and the installed vekra-err too:
# natively, under Wine of the matching width with nothing but the installed
# bin/ to find its DLLs in, and under qemu-user. For each Windows target it
# also makes the release archives, build/<preset>/vekra-<version>-win32.zip
# (or -win64.zip), its -debug.zip and their checksums (.sha256), and lists
# them last.
. "$(dirname "$0")/common.sh"

archives=()

for preset in host mingw32 mingw64 aarch64; do
  echo "== $preset: build and install into install/$preset"
  cmake --preset "$preset" -DVEKRA_BUILD_TESTS=OFF >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  cmake --install "build/$preset" >/dev/null
  if [[ "$preset" == mingw* ]]; then
    cmake --build "build/$preset" --target package >/dev/null
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "build/$preset/CMakeCache.txt")
    name="build/$preset/vekra-$version-win${preset#mingw}"
    archives+=("$name.zip" "$name-debug.zip" "$name.sha256")
    for file in "${archives[@]: -3}"; do
      [ -f "$file" ] || { echo "no archive $file" >&2; exit 1; }
    done
  fi

  prefix="$root/install/$preset"
  example="$root/build/example-$preset"
  toolchain=()
  [[ "$preset" == mingw* ]] && toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$preset.cmake" -DCMAKE_FIND_ROOT_PATH="$prefix")
  [ "$preset" = aarch64 ] && toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/aarch64-linux.cmake" -DCMAKE_FIND_ROOT_PATH="$prefix")
  cmake -S examples/typical_request -B "$example" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" "${toolchain[@]}" >/dev/null
  cmake --build "$example" >/dev/null
  cmake --install "$example" >/dev/null

  echo "== $preset: install/$preset/bin/typical_request, then vekra-err 0x80070005"
  if [[ "$preset" == mingw* ]]; then
    wine_start "$root/build/$preset/wineprefix" "win${preset#mingw}"
    VEKRA_WINEPATH="" "$root/build/$preset/wine-run" "$prefix/bin/typical_request.exe"
    VEKRA_WINEPATH="" "$root/build/$preset/wine-run" "$prefix/bin/vekra-err.exe" 0x80070005
    wine_stop
  elif [ "$preset" = aarch64 ]; then
    qemu-aarch64 -L /usr/aarch64-linux-gnu "$prefix/bin/typical_request"
    qemu-aarch64 -L /usr/aarch64-linux-gnu "$prefix/bin/vekra-err" 0x80070005
  else
    "$prefix/bin/typical_request"
    "$prefix/bin/vekra-err" 0x80070005
  fi
done

echo "== release archives"
for archive in "${archives[@]}"; do
  echo "$root/$archive"
done
