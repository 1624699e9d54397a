#!/usr/bin/env bash
# Builds the libFuzzer targets (build/fuzz, clang 14) and runs them.
#   scripts/fuzz.sh [--fresh] [TARGET|all] [SECONDS]
# Runs one target (fuzz_tga, or just tga) or all of them, SECONDS each
# (default 60).  New corpus entries are kept in $FUZZ_WORK/<target>/corpus
# (default build/fuzz-work) and grow from run to run; the checked-in seeds
# of fuzz/corpus/<target> are read but never written.  A crash, hang or
# failed check is written to $FUZZ_WORK/<target>/crashes/ and the script
# prints the command that reproduces it.  --fresh empties the work folder
# first (CI: every run starts from the seeds alone).
# FUZZ_JOBS=N runs N fuzzing processes per target (libFuzzer's -fork);
# the build uses BRICKLORE_JOBS cores (FUZZ_BUILD_JOBS wins; default all).
# Exits non-zero when a target did not build or found something.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

fresh=0
if [ "${1:-}" = "--fresh" ]; then fresh=1; shift; fi
which="${1:-all}"
seconds="${2:-60}"
work="${FUZZ_WORK:-$root/build/fuzz-work}"
# Absolute: some targets change their working directory.
mkdir -p "$work"
work="$(cd "$work" && pwd)"
jobs="${FUZZ_JOBS:-1}"
tree="$root/build/fuzz"

case "$seconds" in ''|*[!0-9]*) echo "fuzz.sh: SECONDS must be a number" >&2; exit 2 ;; esac

cc="$(command -v clang-14 || true)"; cxx="$(command -v clang++-14 || true)"
if [ -z "$cc" ] || [ -z "$cxx" ]; then
  echo "fuzz.sh: clang-14 is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
args=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRICKLORE_FUZZ=ON -DBRICKLORE_TESTS=OFF
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx")
if command -v ccache >/dev/null 2>&1; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$tree" "${args[@]}" >/dev/null
cmake --build "$tree" -j "${FUZZ_BUILD_JOBS:-${BRICKLORE_JOBS:-$(nproc)}}" --target fuzz_targets

targets=()
if [ "$which" = "all" ]; then
  while read -r t; do
    [ -n "$t" ] && targets+=("$t")
  done < "$tree/fuzz/targets.txt"
else
  case "$which" in fuzz_*) targets=("$which") ;; *) targets=("fuzz_$which") ;; esac
fi

# Sanitizer findings must stop the run and leave a reproducer.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Inputs may grow to libFuzzer's own limit (4 KB, or the largest seed),
# except where the reader's real inputs are larger: house maps reach
# 255 x 255 cells (the largest seeds are about 150 KB).
max_len_of() {
  case "$1" in
    fuzz_house_map) echo 262144 ;;
    *) echo "" ;;
  esac
}

status=0
for t in "${targets[@]}"; do
  bin="$tree/fuzz/$t"
  seeds="$root/fuzz/corpus/$t"
  if [ ! -x "$bin" ] || [ ! -d "$seeds" ]; then
    echo "fuzz.sh: no target $t, or no seeds in fuzz/corpus/$t (targets: $(tr '\n' ' ' < "$tree/fuzz/targets.txt"))" >&2
    status=1
    continue
  fi
  dir="$work/$t"
  [ $fresh -eq 1 ] && rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/crashes"
  echo "== $t: $seconds s"
  extra=()
  [ "$jobs" -gt 1 ] && extra+=(-fork="$jobs" -ignore_crashes=0)
  max_len="$(max_len_of "$t")"
  [ -n "$max_len" ] && extra+=(-max_len="$max_len")
  # Readers print their complaints about bad input on standard output:
  # -close_fd_mask=1 keeps the log to libFuzzer's own lines.
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 \
        -print_final_stats=1 -artifact_prefix="$dir/crashes/" "${extra[@]}" \
        "$dir/corpus" "$seeds" >"$dir/log.txt" 2>&1; then
    status=1
    tail -n 40 "$dir/log.txt"
    for c in "$dir"/crashes/*; do
      [ -e "$c" ] && echo "fuzz.sh: $t found $c; reproduce with: $bin $c"
    done
  fi
  grep -E "^stat::number_of_executed_units|^Done [0-9]+ runs" "$dir/log.txt" | tail -n 1 || true
done
exit $status
