#!/usr/bin/env bash
# Whole-frame cost of the house pages against an empty frame (the platform's
# clear and swap alone) of the same window, under a private Xvfb on Mesa's
# software rasteriser with two rasteriser threads pinned to two cores.  CPU
# from frame 100 to frame 100 + frames of clear, draw, swap and events
# (CLOCK_PROCESS_CPUTIME_ID).
#
# Still pages: the edit page and the robbery page as they stand.  Moving
# houses: the edit page with the pointer on another cell every frame, the
# robbery page with the robber walking through the busy house (in by the
# door and up and down the hall, a step every 8th frame, the shroud fading
# between), and a tape of that walk replayed at full speed.  Each moving run
# saves timed frames 200 and 201; the line says whether they differ (a frame
# that shows nothing new would time a still page).  The walking run also
# times each robbery step through the real page (key, grid, simulation).
#
# Each round runs every case one after the other, so a ratio compares runs
# taken side by side on a shared machine; the rounds show how much the
# machine moved.
#   bench/run_frames.sh [build dir (default build/bench)] [rounds (3)] [frames (600)]
# FRAME_SIZES="640x480 960x720" (default) picks the window sizes; SHOTS_DIR
# keeps the moving runs' screenshots there (as <size>-<case>-<n>.tga).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# An absolute path: the program runs from a copy of the run folder.
build="$(cd "${1:-$root/build/bench}" && pwd)"
rounds="${2:-3}"
frames="${3:-600}"
program="$build/tests/pages/edit_page_bench"
[ -x "$program" ] || { echo "no $program: build with -DBRICKLORE_BENCH=ON" >&2; exit 1; }
[ "$frames" -gt 202 ] || { echo "frames: more than 202, so the screenshots are timed" >&2; exit 1; }
source "$root/bench/frame_setup.sh"
frame_work frames
# The size asked for, not the largest that fits the (large) screen.
frame_settings fullscreen:0 useLargestWindow:0
frame_xvfb 1280x1024x24
cd "$work/run"

# frame_ms CASE PAGE [VAR=VALUE...]: milliseconds of CPU per whole frame of
# one page; its resident memory is kept in $work/rss-CASE.
frame_ms() {
  local name="$1" page="$2"
  shift 2
  rm -rf screenShots
  env DISPLAY=":$display" SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 FRAME_PAGE="$page" \
    EDIT_PAGE_FRAMES="$frames" "$@" timeout 300 taskset -c 0,1 "$program" > "$work/out-$name"
  sed -n 's/.*resident memory: \([0-9]*\) MB.*/\1/p' "$work/out-$name" > "$work/rss-$name"
  sed -n 's/.*whole frame CPU per frame: \([0-9.]*\) ms.*/\1/p' "$work/out-$name"
}

# shots_differ CASE: "differ" or "SAME" for the two screenshots of the
# last moving run.
shots_differ() {
  local a=screenShots/moving00001.tga b=screenShots/moving00002.tga
  [ -f "$a" ] && [ -f "$b" ] || { echo "no screenshots"; return; }
  if [ -n "${SHOTS_DIR:-}" ]; then
    mkdir -p "$SHOTS_DIR"
    cp "$a" "$SHOTS_DIR/$size-$1-1.tga"
    cp "$b" "$SHOTS_DIR/$size-$1-2.tga"
  fi
  if cmp -s "$a" "$b"; then echo "SAME"; else echo "differ"; fi
}

moving() {
  local name="$1" page="$2" ms
  ms="$(frame_ms "$name" "$page" FRAME_MOVING=1 FRAME_SHOTS=1)"
  echo "$ms $(shots_differ "$name")"
}

for size in ${FRAME_SIZES:-640x480 960x720}; do
  frame_settings "screenWidth:${size%x*}" "screenHeight:${size#*x}"
  for round in $(seq "$rounds"); do
    empty="$(frame_ms empty empty)"
    edit="$(frame_ms edit edit)"
    rob="$(frame_ms rob rob)"
    hover="$(moving hover edit)"
    walk="$(moving walk rob)"
    replay="$(moving replay replay)"
    step="$(sed -n 's/.*robbery step CPU per step: \([0-9.]*\) us.*/\1/p' "$work/out-walk")"
    awk -v s="$size" -v r="$round" -v e="$empty" -v d="$edit" -v b="$rob" \
        -v h="$hover" -v w="$walk" -v p="$replay" -v t="$step" 'BEGIN {
      split(h, hh, " "); split(w, ww, " "); split(p, pp, " ")
      printf "%s round %d: empty %.2f ms; still: edit page %.2f ms (%.2fx), robbery page %.2f ms (%.2fx)\n",
             s, r, e, d, d / e, b, b / e
      printf "%s round %d: moving: edit hover %.2f ms (%.2fx, frames %s), robber walking %.2f ms (%.2fx, frames %s; a step %s us), replay %.2f ms (%.2fx, frames %s)\n",
             s, r, hh[1], hh[1] / e, hh[2], ww[1], ww[1] / e, ww[2], t, pp[1], pp[1] / e, pp[2] }'
  done
  echo "$size resident memory: empty $(cat "$work/rss-empty") MB, edit page $(cat "$work/rss-edit") MB, robbery page $(cat "$work/rss-rob") MB, robber walking $(cat "$work/rss-walk") MB, replay $(cat "$work/rss-replay") MB"
done
