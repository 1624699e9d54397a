#!/usr/bin/env bash
# The same robbery on every build: builds the simulation tests (the live
# grid, the replay and the re-simulator over the headless core, nothing
# else) with gcc in release mode, with gcc at -O0 and -O2 and with clang 14
# at -O0 and -O2, runs the determinism corpus on each and fails when any
# digest of its steps, outcomes and final maps differs from the gcc release
# one, or from the one recorded in tests/sim/corpus-digests.txt (the test
# itself holds its digest to that file).
#   scripts/corpus-digests.sh [ROBBERIES]     (default 10000)
# BRICKLORE_JOBS limits the build's parallel jobs (default: all cores).
# The trees are kept in build/corpus-* so a second run builds only changes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
robberies="${1:-10000}"
jobs="${BRICKLORE_JOBS:-$(nproc)}"
clang="${BRICKLORE_CLANG:-clang++-14}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

command -v "$clang" >/dev/null || { echo "corpus-digests: $clang not found" >&2; exit 1; }
clang_c="${clang/clang++/clang}"

# name  C++ compiler  C compiler  build type  extra flags
configs=(
  "gcc-release g++ gcc Release"
  "gcc-O0 g++ gcc None -O0"
  "gcc-O2 g++ gcc None -O2"
  "clang-O0 $clang $clang_c None -O0"
  "clang-O2 $clang $clang_c None -O2"
)

reference=""
status=0
for config in "${configs[@]}"; do
  read -r name cxx cc type flags <<< "$config"
  tree="$root/build/corpus-$name"
  echo "== $name: building the simulation tests"
  cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" \
        -DCMAKE_CXX_FLAGS="${flags:-}" -DCMAKE_C_FLAGS="${flags:-}" "${launcher[@]}" \
        > "$tree.configure.log" 2>&1 \
    || { cat "$tree.configure.log" >&2; exit 1; }
  cmake --build "$tree" -j "$jobs" --target sim_tests > "$tree.build.log" 2>&1 \
    || { tail -n 50 "$tree.build.log" >&2; exit 1; }
  echo "== $name: $robberies robberies"
  rm -f "$tree/corpus-digest.txt"
  # The simulation's own diagnostics go to the log, only the result shows.
  BRICKLORE_CORPUS_SIZE="$robberies" BRICKLORE_CORPUS_DIGEST_FILE="$tree/corpus-digest.txt" \
    "$tree/tests/sim/sim_tests" --gtest_filter='Corpus.*' > "$tree.corpus.log" 2>&1 \
    || { grep -v '^L[0-9] ' "$tree.corpus.log" | tail -n 40 >&2
         echo "corpus-digests: the corpus failed on $name (log: $tree.corpus.log)" >&2; exit 1; }
  grep '^corpus: ' "$tree.corpus.log" || true
  digest="$(cat "$tree/corpus-digest.txt")"
  echo "$name: $digest"
  if [ -z "$reference" ]; then
    reference="$digest"
  elif [ "$digest" != "$reference" ]; then
    echo "corpus-digests: $name gives $digest, the gcc release build $reference" >&2
    status=1
  fi
done
if [ "$status" -eq 0 ]; then
  echo "corpus-digests: every build gives $reference"
fi
exit $status
