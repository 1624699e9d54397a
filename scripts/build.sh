#!/usr/bin/env bash
# Configures and builds one build tree, whole or only the named targets.
#   scripts/build.sh [plain|sanitize] [TARGET...]
# BRICKLORE_JOBS=N builds with N jobs (default: every core).
# Trees live in build/<kind>; ccache is used when present.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-plain}"
shift || true
targets=()
for target in "$@"; do targets+=(--target "$target"); done

args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
case "$kind" in
  plain) ;;
  sanitize) args+=(-DBRICKLORE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  *) echo "build.sh: unknown build kind '$kind'" >&2; exit 2 ;;
esac
if command -v ccache >/dev/null 2>&1; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$root" -B "$root/build/$kind" "${args[@]}" >/dev/null
cmake --build "$root/build/$kind" -j "${BRICKLORE_JOBS:-$(nproc)}" ${targets[@]+"${targets[@]}"}
