#!/usr/bin/env bash
# Sets up Bricklore on this machine and starts playing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" plain

run="$root/build/plain/run"
if [ ! -x "$run/bricklore" ]; then
  echo "Built the utility library in $root/build/plain."
  echo "Still missing before you can play: the game window and the game data."
  echo "They arrive in later versions. The local game server is ready:"
  echo "  scripts/local-server.sh start|stop"
  exit 0
fi
# The local server runs while the game does.
"$root/scripts/local-server.sh" start "$run"
trap '"$root/scripts/local-server.sh" stop "$run"' EXIT
cd "$run" && ./bricklore
