# Sourced first by the project's scripts: strict mode, the toolchain checked or
# installed, the repository root as working directory, and the Wine helpers
# with a wineserver that cannot outlive the script.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/setup-toolchain.sh"
. "$root/scripts/wine-session.sh"
trap wine_stop EXIT
jobs=$(nproc)
