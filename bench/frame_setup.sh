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

# frame_xvfb WxHxDEPTH: an Xvfb of that screen on a display it chooses itself
# ($display), waited for until it says it listens.  Picking a free number
# here would race with other programs starting an X server at the same time.
frame_xvfb() {
  local numberfile="$work/xvfb-display"
  display=""
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 600); do
    # The number is whole once its line ends.
    case "$(cat "$numberfile" 2>/dev/null; echo x)" in
      *[0-9]$'\n'x) display="$(cat "$numberfile")"; break ;;
    esac
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$display" ] || { echo "no free display" >&2; exit 1; }
}
