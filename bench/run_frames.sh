#!/usr/bin/env bash
# Whole-frame cost of the edit page and of the robbery page against an empty
# frame (the platform's clear and swap alone) of the same window, under a
# private Xvfb on Mesa's software rasteriser with two rasteriser threads
# pinned to two cores.  CPU from frame 100 to frame 100 + frames of clear,
# draw, swap and events (CLOCK_PROCESS_CPUTIME_ID).  Each round runs the
# three one after the other, so a ratio compares runs taken side by side on
# a shared machine; the rounds show how much the machine moved.
#   bench/run_frames.sh [build dir (default build/bench)] [rounds (3)] [frames (600)]
# FRAME_SIZES="640x480 960x720" (default) picks the window sizes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# An absolute path: the program runs from a copy of the run folder.
build="$(cd "${1:-$root/build/bench}" && pwd)"
rounds="${2:-3}"
frames="${3:-600}"
program="$build/tests/pages/edit_page_bench"
[ -x "$program" ] || { echo "no $program: build with -DBRICKLORE_BENCH=ON" >&2; exit 1; }
source "$root/bench/frame_setup.sh"
frame_work frames
# The size asked for, not the largest that fits the (large) screen.
frame_settings fullscreen:0 useLargestWindow:0
frame_xvfb 1280x1024x24
cd "$work/run"

# Milliseconds of CPU per whole frame of one page; its resident memory is
# kept in $work/rss-<page>.
frame_ms() {
  env DISPLAY=":$display" SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 FRAME_PAGE="$1" \
    EDIT_PAGE_FRAMES="$frames" timeout 300 taskset -c 0,1 "$program" > "$work/out-$1"
  sed -n 's/.*resident memory: \([0-9]*\) MB.*/\1/p' "$work/out-$1" > "$work/rss-$1"
  sed -n 's/.*whole frame CPU per frame: \([0-9.]*\) ms.*/\1/p' "$work/out-$1"
}

for size in ${FRAME_SIZES:-640x480 960x720}; do
  frame_settings "screenWidth:${size%x*}" "screenHeight:${size#*x}"
  for round in $(seq "$rounds"); do
    empty="$(frame_ms empty)"
    edit="$(frame_ms edit)"
    rob="$(frame_ms rob)"
    awk -v s="$size" -v r="$round" -v e="$empty" -v d="$edit" -v b="$rob" 'BEGIN {
      printf "%s round %d: empty %.2f ms, edit page %.2f ms (%.2fx), robbery page %.2f ms (%.2fx)\n",
             s, r, e, d, d / e, b, b / e }'
  done
  echo "$size resident memory: empty $(cat "$work/rss-empty") MB, edit page $(cat "$work/rss-edit") MB, robbery page $(cat "$work/rss-rob") MB"
done
