#!/usr/bin/env bash
# Sets up Bricklore on this machine and starts playing: installs what is
# missing, builds, starts the local game server (first use creates a local
# account that the game logs into by itself) and runs the game in a window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" plain

run="$root/build/plain/run"
[ -x "$run/bricklore" ] || { echo "play: the build made no game in $run" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
  echo "play: no display (DISPLAY is not set); the game needs a window" >&2
  exit 1
fi

# Windowed unless the player chose otherwise.
[ -f "$run/settings/fullscreen.ini" ] || printf '0' > "$run/settings/fullscreen.ini"

# The local server runs while the game does.
"$root/scripts/local-server.sh" start "$run"
trap '"$root/scripts/local-server.sh" stop "$run"' EXIT
cd "$run" && ./bricklore
