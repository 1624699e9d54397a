#!/usr/bin/env bash
# Sets up Bricklore on this machine and starts playing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" plain

run="$root/build/plain/run"
if [ ! -x "$run/bricklore" ]; then
  echo "Built the utility library in $root/build/plain."
  echo "Still missing before you can play: the game window, the game data and"
  echo "the local game server. They arrive in later versions."
  exit 0
fi
cd "$run" && exec ./bricklore
