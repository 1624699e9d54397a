#!/usr/bin/env bash
# Draws the whole robbery page (grid with shroud, backpack, gallery, buttons,
# police warning) under a private Xvfb on Mesa's software rasteriser with two
# rasteriser threads pinned to two cores, as bench/run_edit_frame.sh does for
# the edit page, while the robber steps in and out every eighth frame; prints
# the CPU per drawn page frame and per robbery step.
#   bench/run_rob_frame.sh [build dir (default build/bench)] [frames]
# ROB_PAGE_EMPTY=1 draws a house of bare floor instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# An absolute path: the program runs from a copy of the run folder.
build="$(cd "${1:-$root/build/bench}" && pwd)"
frames="${2:-600}"
program="$build/tests/pages/rob_page_bench"
source "$root/bench/frame_setup.sh"
frame_work robFrame
frame_settings screenWidth:640 screenHeight:480 fullscreen:0
frame_xvfb 800x600x24
cd "$work/run"
env DISPLAY=":$display" SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 ROB_PAGE_FRAMES="$frames" \
  timeout 300 taskset -c 0,1 "$program" | grep "per "
