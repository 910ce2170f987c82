# Sourced by the scripts that run Windows programs. wine_start prepares one
# Wine prefix and keeps a single wineserver alive for the whole run, detached
# from every terminal and pipe (a wineserver or Wine service that inherits
# ctest's output pipe keeps ctest waiting forever); wine_stop ends it, and must
# run before the script exits.
#
#   wine_start <prefix> [win32|win64]    (status 1, and why on stderr, if
#                                         Wine cannot prepare the prefix)

wine_start() {
  export WINEPREFIX="$1"
  export WINEARCH="${2:-win32}"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  local log="$WINEPREFIX.boot.log" attempt status
  # A prefix left half written (by a run that filled the disk, say) stays
  # broken, so the second try starts from an empty one; a disk still full
  # fails both, and says so.
  for attempt in 1 2; do
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1 || true
    status=0
    # Creating the prefix starts Wine's services; give them no pipe to hold.
    if [ "$WINEARCH" = win64 ]; then
      /usr/lib/wine/wine64 wineboot -i </dev/null >"$log" 2>&1 || status=$?
    else
      wineboot -i </dev/null >"$log" 2>&1 || status=$?
    fi
    if [ "$status" -eq 0 ]; then
      rm -f "$log"
      return 0
    fi
    {
      echo "wine_start: preparing $WINEPREFIX failed (try $attempt of 2, exit status $status)"
      # 53 is STATUS_DLL_NOT_FOUND's low byte: the prefix lacks its DLLs,
      # which is what a disk that fills up while they are copied leaves.
      [ "$status" -ne 53 ] || echo "wine_start: Wine found no DLL to start with; is the disk full?"
      tail -n 5 "$log"
      df -h "$(dirname "$WINEPREFIX")" | tail -n 1
    } >&2
    wine_stop
    rm -rf "$WINEPREFIX"
  done
  rm -f "$log"
  return 1
}

wine_stop() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
}
