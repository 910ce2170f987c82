#!/usr/bin/env bash
# Installs the Debian packages that building and testing vekra needs, and does
# nothing when they are all present. Called by build.sh and test.sh; safe to run
# by hand.
set -euo pipefail

packages=(cmake ninja-build g++ clang googletest libfmt-dev
          g++-mingw-w64-i686-posix binutils-mingw-w64-i686
          g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          wine wine32:i386 wine64
          g++-aarch64-linux-gnu qemu-user
          dpkg-dev python3 gnuplot-nox valgrind abigail-tools)

have_i386=0
dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386 && have_i386=1

missing=()
for p in "${packages[@]}"; do
  # dpkg-query knows nothing of :i386 packages until the architecture is added.
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done

if [ "${#missing[@]}" -eq 0 ] && [ "$have_i386" -eq 1 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "vekra: missing packages: ${missing[*]}" >&2
  echo "vekra: run as root (or with sudo):" >&2
  [ "$have_i386" -eq 1 ] || echo "  dpkg --add-architecture i386" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "vekra: installing ${missing[*]}" >&2
[ "$have_i386" -eq 1 ] || dpkg --add-architecture i386
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
