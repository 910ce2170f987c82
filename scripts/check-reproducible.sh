#!/usr/bin/env bash
# Builds the current commit twice, in two fresh clones in folders of different
# names and depths, and checks that both give the same bytes: for a Windows
# preset the release archives (main and debug) and their checksums, for a Linux
# one every file of the installed tree (the .so files, vekra-err, headers,
# package files). Only the libraries, vekra-err and the archives are built;
# nothing is shared between the two builds.
#
# Usage: scripts/check-reproducible.sh [preset...]   (default: host mingw32 mingw64)
#        scripts/check-reproducible.sh --self-test
#
# --self-test checks the check itself: the second clone builds a commit made
# to differ (one more string in vekra_system), and the check must say
# DIFFERENT and fail. It builds the host preset only.
. "$(dirname "$0")/common.sh"

differ=no
case "${1:-}" in
  --self-test)
    shift
    log=$(mktemp "${TMPDIR:-/tmp}/vekra-reproducible-self-test.XXXXXX")
    status=0
    "$0" --differ host > "$log" 2>&1 || status=$?
    cat "$log"
    verdict=$(grep -c '^DIFFERENT: host/' "$log" || true)
    rm -f "$log"
    if [ "$status" -eq 0 ] || [ "$verdict" -eq 0 ]; then
      echo "== self-test FAILED: two different commits gave exit status $status and" \
        "$verdict DIFFERENT lines" >&2
      exit 1
    fi
    echo "== self-test passed: a commit made to differ is reported DIFFERENT (exit status $status)"
    exit 0
    ;;
  --differ)  # the self-test's run: the second copy differs
    shift
    differ=yes
    ;;
esac

presets=("$@")
[ "${#presets[@]}" -gt 0 ] || presets=(host mingw32 mingw64)

commit=$(git rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/vekra-reproducible.XXXXXX")
mkdir -p "$work/two"
trap 'wine_stop; rm -rf "$work"' EXIT
copies=("$work/one" "$work/two/a-longer-folder")
[ -z "$(git status --porcelain)" ] || echo "== uncommitted changes are left out: checking $commit"

make_differ() {
  printf '\n__attribute__((used)) static const char reproducibility_self_test[] = "%s";\n' \
    "this copy differs" >> system/src/error_code.cpp
  git -c user.name=self-test -c user.email=self-test@invalid commit -q -a -m "A copy made to differ"
}

build_copy() {
  local copy=$1 make_it_differ=$2 preset
  git clone -q --no-checkout "$root" "$copy"
  git -C "$copy" checkout -q --detach "$commit"
  cd "$copy"
  [ "$make_it_differ" = no ] || make_differ
  for preset in "${presets[@]}"; do
    cmake --preset "$preset" -DVEKRA_BUILD_TESTS=OFF >/dev/null
    cmake --build --preset "$preset" -j "$jobs" >/dev/null
    if [[ "$preset" == mingw* ]]; then
      cmake --build "build/$preset" --target package >/dev/null
    else
      # Staged as a distribution stages it: the files name the prefix
      # (pkg-config's), so both copies install for the same one.
      DESTDIR="$copy/staged/$preset" cmake --install "build/$preset" --prefix /usr/local >/dev/null
    fi
  done
}

# compared_files <folder> <preset>: the files to compare, relative to <folder>.
compared_files() {
  if [[ "$2" == mingw* ]]; then
    (cd "$1/build/$2" && ls ./*.zip ./*.sha256) | sed 's|^\./||'
  else
    (cd "$1/staged/$2" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort
  fi
}

start=$SECONDS
pids=()
for i in "${!copies[@]}"; do
  copy_differs=no
  [ "$differ" = no ] || [ "$i" -eq 0 ] || copy_differs=yes
  ( unset SOURCE_DATE_EPOCH; build_copy "${copies[$i]}" "$copy_differs" ) > "${copies[$i]}.log" 2>&1 &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { cat "${copies[$i]}.log" >&2; echo "build in ${copies[$i]} failed" >&2; exit 1; }
done

status=0
for preset in "${presets[@]}"; do
  if [[ "$preset" == mingw* ]]; then
    first="${copies[0]}/build/$preset" second="${copies[1]}/build/$preset"
  else
    first="${copies[0]}/staged/$preset" second="${copies[1]}/staged/$preset"
  fi
  if [ "$(compared_files "${copies[0]}" "$preset")" != "$(compared_files "${copies[1]}" "$preset")" ]; then
    status=1
    echo "DIFFERENT: $preset/ holds other files:"
    diff <(compared_files "${copies[0]}" "$preset") <(compared_files "${copies[1]}" "$preset") | sed 's/^/  /' || true
  fi
  for file in $(compared_files "${copies[0]}" "$preset"); do
    if [ -L "$first/$file" ]; then
      same=$([ "$(readlink "$first/$file")" = "$(readlink "$second/$file" 2>/dev/null)" ] && echo yes || echo no)
    else
      same=$(cmp -s "$first/$file" "$second/$file" && echo yes || echo no)
    fi
    if [ "$same" = yes ]; then
      [ -L "$first/$file" ] || [[ "$file" == include/* ]] ||
        echo "same: $preset/$file ($(sha256sum < "$first/$file" | cut -c1-16))"
      continue
    fi
    status=1
    echo "DIFFERENT: $preset/$file"
    case "$file" in
      *.zip) python3 - "$first/$file" "$second/$file" <<'EOF' ;;
import sys, zipfile
a, b = (zipfile.ZipFile(p) for p in sys.argv[1:3])
ea, eb = ({i.filename: i for i in z.infolist()} for z in (a, b))
for name in sorted(set(ea) | set(eb)):
    x, y = ea.get(name), eb.get(name)
    if x is None or y is None:
        print(f"  only in {'second' if x is None else 'first'}: {name}")
    elif (x.CRC, x.date_time, x.external_attr) != (y.CRC, y.date_time, y.external_attr):
        print(f"  differs: {name}")
EOF
    esac
  done
done
echo "== two builds of $commit in $((SECONDS - start)) s: $([ $status = 0 ] && echo identical || echo DIFFERENT)"
exit $status
