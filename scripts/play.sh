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

run="$root/build/plain/run"

# One game per run folder: a second one would check the same house out
# twice.  The lock is taken before anything is built (a rebuild would
# replace the program under the running game) and is held by this script
# and the game it starts.
mkdir -p "$run"
exec 9>> "$run/.play.lock"
if ! flock -n 9 || "$root/scripts/local-server.sh" games "$run" | grep -q .; then
  echo "play: the game is already running in $run; not starting another"
  exit 0
fi

"$root/scripts/install-deps.sh"
# Only what playing needs; scripts/test.sh builds the tests.
"$root/scripts/build.sh" plain bricklore bricklore-server run_layout

[ -x "$run/bricklore" ] || { echo "play: the build made no game in $run" >&2; exit 1; }

# Windowed unless the player chose otherwise.
[ -f "$run/settings/fullscreen.ini" ] || printf '0' > "$run/settings/fullscreen.ini"

# The local server runs while a game of this run folder does (it must not
# hold the lock: 9>&-).  When this game ends, it is stopped unless another
# game of the folder, started by hand, still uses it.
"$root/scripts/local-server.sh" start "$run" 9>&-
trap '"$root/scripts/local-server.sh" release "$run" 9>&-' EXIT
cd "$run" && ./bricklore
