#!/usr/bin/env bash
# Draws the grid test page's house frames under a private Xvfb on Mesa's
# software rasteriser with two rasteriser threads pinned to two cores, as on
# the CI machine, and prints the CPU per drawn grid frame.
#   bench/run_grid_frame.sh [build dir (default build/bench)] [frames]
# GRID_PAGE_EMPTY=1 measures a house of bare floor instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# An absolute path: the program runs from a copy of the run folder.
build="$(cd "${1:-$root/build/bench}" && pwd)"
frames="${2:-600}"
program="$build/tests/grid/grid_test_page"
source "$root/bench/frame_setup.sh"
frame_work gridFrame
frame_settings screenWidth:640 screenHeight:480 fullscreen:0
frame_xvfb 800x600x24
cd "$work/run"
env DISPLAY=":$display" ${GRID_FRAME_ENV:-} SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 GRID_PAGE_SCRIPT=bench \
  GRID_PAGE_FRAMES="$frames" timeout 300 taskset -c 0,1 ${GRID_FRAME_WRAP:-} "$program" | grep "per frame"
