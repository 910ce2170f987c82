#!/usr/bin/env bash
# Builds the current commit twice, in two fresh clones in folders of different
# names and depths, and checks that both give byte-identical release archives
# (main and debug) and SHA256SUMS. Only the libraries and the archives are
# built; nothing is shared between the two builds.
# Usage: scripts/check-reproducible.sh [preset...]   (default: mingw32 mingw64)
. "$(dirname "$0")/common.sh"

presets=("$@")
[ "${#presets[@]}" -gt 0 ] || presets=(mingw32 mingw64)

commit=$(git rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/vekra-reproducible.XXXXXX")
mkdir -p "$work/two"
trap 'wine_stop; rm -rf "$work"' EXIT
copies=("$work/one" "$work/two/a-longer-folder")
git diff --quiet HEAD -- || echo "== uncommitted changes are left out: checking $commit"

build_copy() {
  local copy=$1 preset
  git clone -q --no-checkout "$root" "$copy"
  git -C "$copy" checkout -q --detach "$commit"
  cd "$copy"
  for preset in "${presets[@]}"; do
    cmake --preset "$preset" -DVEKRA_BUILD_TESTS=OFF >/dev/null
    cmake --build --preset "$preset" -j "$jobs" >/dev/null
    cmake --build "build/$preset" --target package >/dev/null
  done
}

start=$SECONDS
pids=()
for copy in "${copies[@]}"; do
  ( unset SOURCE_DATE_EPOCH; build_copy "$copy" ) > "$copy.log" 2>&1 &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { cat "${copies[$i]}.log" >&2; echo "build in ${copies[$i]} failed" >&2; exit 1; }
done

status=0
for preset in "${presets[@]}"; do
  first="${copies[0]}/build/$preset" second="${copies[1]}/build/$preset"
  for file in $(cd "$first" && ls ./*.zip SHA256SUMS); do
    file=${file#./}
    if cmp -s "$first/$file" "$second/$file"; then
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
