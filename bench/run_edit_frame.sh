#!/usr/bin/env bash
# Draws the whole edit page (grid, picker, gallery, buttons, balance) under a
# private Xvfb on Mesa's software rasteriser with two rasteriser threads
# pinned to two cores, as bench/run_grid_frame.sh does for the grid alone,
# and prints the CPU per drawn page frame.
#   bench/run_edit_frame.sh [build dir (default build/bench)] [frames]
# EDIT_PAGE_EMPTY=1 draws a house of bare floor instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# An absolute path: the program runs from a copy of the run folder.
build="$(cd "${1:-$root/build/bench}" && pwd)"
frames="${2:-600}"
program="$build/tests/pages/edit_page_bench"
work="$(mktemp -d /tmp/editFrame.XXXXXX)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cp -r "$build/run" "$work/run"
for kv in screenWidth:640 screenHeight:480 fullscreen:0; do
  echo "${kv#*:}" > "$work/run/settings/${kv%%:*}.ini"
done
display=""
for n in $(seq 400 700); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free display" >&2; exit 1; }
Xvfb ":$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
cd "$work/run"
env DISPLAY=":$display" SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 EDIT_PAGE_FRAMES="$frames" \
  timeout 300 taskset -c 0,1 "$program" | grep "per frame"
