#!/usr/bin/env bash
# Installs the Debian packages that building and testing vekra needs and
# generates the locales that the Windows tests run Wine in; does nothing when
# all are present. Called by build.sh and test.sh; safe to run by hand, and
# beside another apt-get (it waits for dpkg's lock).
set -euo pipefail

packages=(cmake ninja-build g++ clang googletest libfmt-dev
          g++-mingw-w64-i686-posix binutils-mingw-w64-i686
          g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-common
          wine wine32:i386 wine64
          g++-aarch64-linux-gnu qemu-user
          dpkg-dev python3 gnuplot-nox valgrind time abigail-tools locales unicode-data
          libwine-dev samba-dev)

# Wine takes its language and code page from the locale; the message tests
# run it in these.
locales=(ru_RU ja_JP)

have_i386=0
dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386 && have_i386=1

missing=()
for p in "${packages[@]}"; do
  # dpkg-query knows nothing of :i386 packages until the architecture is added.
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done

# `locale -a` spells ru_RU.UTF-8 as ru_RU.utf8.
missing_locales=()
for l in "${locales[@]}"; do
  locale -a 2>/dev/null | grep -qx "$l.utf8" || missing_locales+=("$l")
done

if [ "${#missing[@]}" -eq 0 ] && [ "$have_i386" -eq 1 ] && [ "${#missing_locales[@]}" -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "vekra: missing packages: ${missing[*]:-none}; missing locales: ${missing_locales[*]:-none}" >&2
  echo "vekra: run as root (or with sudo):" >&2
  [ "$have_i386" -eq 1 ] || echo "  dpkg --add-architecture i386" >&2
  [ "${#missing[@]}" -eq 0 ] || echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  for l in "${missing_locales[@]}"; do echo "  localedef -i $l -f UTF-8 $l.UTF-8" >&2; done
  exit 1
fi

if [ "${#missing[@]}" -gt 0 ] || [ "$have_i386" -eq 0 ]; then
  echo "vekra: installing ${missing[*]}" >&2
  [ "$have_i386" -eq 1 ] || dpkg --add-architecture i386
  export DEBIAN_FRONTEND=noninteractive
  apt_get=(apt-get -o DPkg::Lock::Timeout=600)
  "${apt_get[@]}" update -qq
  "${apt_get[@]}" install -y -qq "${missing[@]}" >/dev/null
fi

# Listed in /etc/locale.gen, so that a later locale-gen keeps them too;
# --keep-existing leaves the locales already generated as they are.
if [ "${#missing_locales[@]}" -gt 0 ]; then
  echo "vekra: generating the locales ${missing_locales[*]} (UTF-8)" >&2
  for l in "${missing_locales[@]}"; do
    entry="$l.UTF-8 UTF-8"
    if grep -qx "# *$entry" /etc/locale.gen 2>/dev/null; then
      sed -i "s/^# *$entry\$/$entry/" /etc/locale.gen
    elif ! grep -qx "$entry" /etc/locale.gen 2>/dev/null; then
      echo "$entry" >>/etc/locale.gen
    fi
  done
  locale-gen --keep-existing >/dev/null
fi
