#!/usr/bin/env bash
# Builds the Debian packages: bricklore (the game, launcher and data tools),
# bricklore-common (the shared game data) and bricklore-server.
#   scripts/package.sh [OUT_DIR]     (default build/package/debs)
#   JOBS=N scripts/package.sh        parallel build jobs (default: BRICKLORE_JOBS, else all cores)
# A release build under the /usr prefix in build/package, then CPack; lintian
# checks the packages when it is installed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tree="${BRICKLORE_PACKAGE_TREE:-$root/build/package}"
out="${1:-$tree/debs}"
jobs="${JOBS:-${BRICKLORE_JOBS:-$(nproc)}}"

args=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
      -DBRICKLORE_TESTS=OFF -DBRICKLORE_BENCH=OFF -DBRICKLORE_SANITIZE=OFF)
if command -v ccache >/dev/null 2>&1; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$tree" "${args[@]}" >/dev/null
cmake --build "$tree" -j "$jobs"

mkdir -p "$out"
rm -f "$out"/*.deb
(cd "$tree" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls "$out"/*.deb

if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error --tag-display-limit 0 "$out"/*.deb
else
  echo "package: lintian is not installed; packages not checked" >&2
fi
