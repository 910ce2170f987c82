#!/usr/bin/env bash
# Fetches Debian's source package of Google Benchmark once and builds it as a
# static library for each target the benchmarks run on, with the project's own
# toolchain files:
#
#   build/benchmark/benchmark-<version>/   the unpacked source (apt-get source)
#   build/benchmark/<target>/              its installed build, target one of
#                                          host, mingw32, mingw64
#
# The fetch is skipped when the source is there, and the builds are no-ops once
# they are up to date. Fetching needs a deb-src entry for the suite the system
# installs from; where there is none, one is written to
# /etc/apt/sources.list.d/vekra-deb-src.sources (as root; otherwise the script
# prints the entry and stops).
# Called by bench.sh; safe to run by hand. Usage: setup-benchmark.sh [target...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir="$root/build/benchmark"
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(host mingw32 mingw64)

source_dir() { find "$dir" -mindepth 2 -maxdepth 2 -path "$dir/benchmark-*/CMakeLists.txt" -printf '%h\n' 2>/dev/null | sort -V | tail -1; }

# The deb entries of the release's own suite, as "URIs|Components|Signed-By",
# from both the one-line and the deb822 format.
suite_entries() {
  local suite="$1"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -r "$f" ] || continue
    awk -v suite="$suite" '
      $1 == "deb" {
        i = 2; signed = ""
        if ($2 ~ /^\[/) {
          for (; i <= NF; i++) {
            if ($i ~ /signed-by=/) { signed = $i; sub(/.*signed-by=/, "", signed); sub(/\]$/, "", signed) }
            if ($i ~ /\]$/) break
          }
          i++
        }
        if ($(i + 1) != suite) next
        comps = ""
        for (j = i + 2; j <= NF; j++) comps = comps (comps ? " " : "") $j
        print $i "|" comps "|" signed
      }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -r "$f" ] || continue
    awk -v suite="$suite" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ")) print uris "|" comps "|" signed
        types = suites = uris = comps = signed = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      { key = tolower($1); sub(/^[^:]*:[ \t]*/, "") }
      key == "types:" { types = $0 } key == "suites:" { suites = $0 } key == "uris:" { uris = $0 }
      key == "components:" { comps = $0 } key == "signed-by:" { signed = $0 }
      END { flush() }' "$f"
  done
}

fetch() {
  [ -n "$(source_dir)" ] && return 0
  if ! apt-cache showsrc benchmark 2>/dev/null | grep -q '^Package: benchmark'; then
    . /etc/os-release
    local suite="${VERSION_CODENAME:?no release codename in /etc/os-release}"
    local entry
    entry=$(suite_entries "$suite" | head -1)
    if [ -z "$entry" ]; then
      echo "vekra: no deb entry for $suite in /etc/apt; cannot add its deb-src" >&2
      exit 1
    fi
    local list=/etc/apt/sources.list.d/vekra-deb-src.sources
    local uris comps signed
    IFS='|' read -r uris comps signed <<<"$entry"
    deb_src() {
      echo "Types: deb-src"
      echo "URIs: $uris"
      echo "Suites: $suite"
      echo "Components: $comps"
      [ -z "$signed" ] || echo "Signed-By: $signed"
    }
    if [ "$(id -u)" -ne 0 ]; then
      echo "vekra: Google Benchmark's source needs a deb-src entry for $suite. As root (or with" >&2
      echo "sudo), write $list with these lines, then run apt-get update:" >&2
      deb_src | sed 's/^/  /' >&2
      exit 1
    fi
    if [ ! -e "$list" ]; then
      {
        echo "# Written by vekra's scripts/setup-benchmark.sh: the source packages of the"
        echo "# suite this system installs from, for apt-get source."
        deb_src
      } >"$list"
    fi
    # Another apt may hold the lists' lock for a while.
    local tries=0
    until apt-get update -qq; do
      tries=$((tries + 1))
      [ "$tries" -lt 10 ] || exit 1
      sleep 5
    done
  fi
  mkdir -p "$dir"
  # As root apt warns that it downloads without its sandbox user; that is expected.
  (cd "$dir" && apt-get source -qq benchmark 2>&1 | grep -v '^W: Download is performed unsandboxed' >&2 || true)
  if [ -z "$(source_dir)" ]; then
    echo "vekra: apt-get source benchmark left no source in $dir" >&2
    exit 1
  fi
}

build() {
  local target="$1" src="$2"
  local prefix="$dir/$target" work="$dir/build-$target"
  local toolchain=()
  case "$target" in
    host) ;;
    # A cross build cannot run its feature probes; what they would find is known.
    # -fno-ipa-ra: for PE, GCC assumes that a template function instantiated in
    # the library (std::mt19937's refill, say) keeps the registers that its own
    # copy keeps, but the linker takes the program's copy, compiled with other
    # flags, which may clobber them: the library's random interleaving crashed
    # on x86-64 with a scratch register lost across such a call.
    mingw32 | mingw64)
      toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$target.cmake"
                 -DCMAKE_CXX_FLAGS=-fno-ipa-ra -DHAVE_STD_REGEX=1 -DHAVE_STEADY_CLOCK=1) ;;
    *) echo "vekra: unknown target $target" >&2; exit 2 ;;
  esac
  # Debian's patches take the version from GIT_VERSION instead of from git.
  # Configuring again is quick, and picks up a change of these options.
  cmake -S "$src" -B "$work" -G Ninja "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DGIT_VERSION="${src##*/benchmark-}" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF \
    -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_INSTALL_DOCS=OFF \
    >/dev/null
  cmake --build "$work" -j "$(nproc)" >/dev/null
  cmake --install "$work" >/dev/null
}

fetch
src=$(source_dir)
for target in "${targets[@]}"; do
  build "$target" "$src"
done
