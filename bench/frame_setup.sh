# Sourced by the frame benchmarks (run_edit_frame.sh, run_rob_frame.sh,
# run_grid_frame.sh, run_frames.sh): a scratch copy of the build's run folder
# and a private Xvfb, both gone when the script exits.  The caller sets
# $build (absolute: the program runs from the copy) and runs under
# set -euo pipefail.

# frame_work PREFIX: $work, a new folder under /tmp holding $build/run as
# $work/run; removed at exit, with the Xvfb of frame_xvfb.
frame_work() {
  work="$(mktemp -d "/tmp/$1.XXXXXX")"
  xvfb_pid=""
  trap frame_cleanup EXIT
  cp -r "$build/run" "$work/run"
}

frame_cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}

# frame_settings KEY:VALUE...: settings of the copy of the run folder.
frame_settings() {
  local kv
  for kv in "$@"; do
    echo "${kv#*:}" > "$work/run/settings/${kv%%:*}.ini"
  done
}

# frame_xvfb WxHxDEPTH: an Xvfb of that screen on a free display ($display),
# waited for until its socket shows.
frame_xvfb() {
  local n
  display=""
  for n in $(seq 400 700); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
  done
  [ -n "$display" ] || { echo "no free display" >&2; exit 1; }
  Xvfb ":$display" -screen 0 "$1" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
}
