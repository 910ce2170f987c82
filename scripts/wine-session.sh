# Sourced by the scripts that run Windows programs. wine_start prepares one
# Wine prefix and keeps a single wineserver alive for the whole run, detached
# from every terminal and pipe (a wineserver or Wine service that inherits
# ctest's output pipe keeps ctest waiting forever); wine_stop ends it, and must
# run before the script exits.
#
#   wine_start <prefix> [win32|win64]

wine_start() {
  export WINEPREFIX="$1"
  export WINEARCH="${2:-win32}"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1
  # Creating the prefix starts Wine's services; give them no pipe to hold.
  if [ "$WINEARCH" = win64 ]; then
    /usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1
  else
    wineboot -i </dev/null >/dev/null 2>&1
  fi
}

wine_stop() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
}
