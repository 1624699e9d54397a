#!/usr/bin/env bash
# Sets up Bricklore on this machine and starts playing: installs what is
# missing, builds, starts the local game server (first use creates a local
# account that the game logs into by itself) and runs the game in a window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Before anything is installed or built: the game needs a window.
if [ -z "${DISPLAY:-}" ]; then
  echo "play: no display (DISPLAY is not set); the game needs a window" >&2
  exit 1
fi

# --no-bots: no robber bots on the local server this time (settings/
# localBots.ini holding 0 turns them off for good).
for arg in "$@"; do
  case "$arg" in
    --no-bots) export BRICKLORE_LOCAL_BOTS=0 ;;
    *) echo "usage: play.sh [--no-bots]" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh"
# Only what playing needs; scripts/test.sh builds the tests.
"$root/scripts/build.sh" plain bricklore bricklore-server bricklore-bots run_layout

run="$root/build/plain/run"
[ -x "$run/bricklore" ] || { echo "play: the build made no game in $run" >&2; exit 1; }

# Windowed unless the player chose otherwise.
[ -f "$run/settings/fullscreen.ini" ] || printf '0' > "$run/settings/fullscreen.ini"

# The local server runs while the game does.
"$root/scripts/local-server.sh" start "$run"
trap '"$root/scripts/local-server.sh" stop "$run"' EXIT
cd "$run" && ./bricklore
