#!/usr/bin/env bash
# The local game server beside the game in a run folder.
#   scripts/local-server.sh start   [RUN_DIR]   set up on first use, then start
#   scripts/local-server.sh stop    [RUN_DIR]
#   scripts/local-server.sh release [RUN_DIR]   stop, unless a game of RUN_DIR
#                                               still runs
#   scripts/local-server.sh games   [RUN_DIR]   the process ids of its games
# First use creates RUN_DIR/server/ (owner only): the server configuration,
# the database, a local account whose e-mail and download code go into the
# game's settings (and, owner-only, into server/localAccount.code), and a few
# houses of non-player owners to rob.  Every start checks that the server
# still knows the saved code and makes the account again when it does not.
# The first start picks a free loopback port and points the game's
# reflectorURL at it; later starts keep that port, so a game still running
# reaches the server again through its own retries.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
command="${1:-}"
run="$(cd "${2:-$root/build/plain/run}" && pwd)"
server="$run/bricklore-server"
home="$run/server"
settings="$run/settings"
pidfile="$home/server.pid"
umask 077

die() { echo "local-server: $*" >&2; exit 1; }

is_running() {
  [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

# Writes a game setting owner-only and atomically (temp file, rename).
write_setting() {
  local tmp="$settings/.$1.ini.tmp"
  printf '%s' "$2" > "$tmp"
  chmod 600 "$tmp"
  mv -f "$tmp" "$settings/$1.ini"
}

# Keeps the game logged into the local account.  Its code is kept twice,
# owner-only: in the game's settings and in the server folder.  A missing
# database makes the account (and the houses to rob) again; a saved code the
# server does not know is restored from the server folder's copy or replaced
# by a new one.  A player who logs in with another e-mail is left alone.
local_email="player@localhost"
code_copy="$home/localAccount.code"

save_local_account() {
  write_setting email "$local_email"
  write_setting downloadCode "$1"
  printf '%s' "$1" > "$code_copy.tmp"
  chmod 600 "$code_copy.tmp"
  mv -f "$code_copy.tmp" "$code_copy"
}

code_is_known() {
  [ -f "$1" ] && "$server" "${conf[@]}" checkcode "$local_email" < "$1" 2>/dev/null
}

ensure_local_account() {
  local game_email="" code
  [ -f "$settings/email.ini" ] && game_email="$(cat "$settings/email.ini")"
  if [ -n "$game_email" ] && [ "$game_email" != "$local_email" ]; then
    return 0
  fi
  if [ ! -f "$home/bricklore.db" ]; then
    if [ -f "$code_copy" ] || [ -f "$settings/downloadCode.ini" ]; then
      echo "local-server: the server's database is gone; making the local account again (with a new house)"
    fi
    code="$("$server" "${conf[@]}" adduser "$local_email" --admin)" || die "cannot create the account"
    save_local_account "$code"
    unset code
    "$server" "${conf[@]}" seed 6 >/dev/null || die "cannot seed houses"
    echo "local-server: made the local account $local_email and 6 houses to rob"
    return 0
  fi
  if code_is_known "$settings/downloadCode.ini"; then
    if [ ! -f "$code_copy" ]; then
      save_local_account "$(cat "$settings/downloadCode.ini")"
    fi
    return 0
  fi
  if code_is_known "$code_copy"; then
    save_local_account "$(cat "$code_copy")"
    echo "local-server: the game's saved download code was missing or wrong; restored it from $code_copy"
    return 0
  fi
  echo "local-server: the server does not know the saved download code; giving $local_email a new one (the house stays)"
  code="$("$server" "${conf[@]}" newcode "$local_email" 2>/dev/null)" ||
    code="$("$server" "${conf[@]}" adduser "$local_email" --admin)" ||
    die "cannot make the local account again"
  save_local_account "$code"
  unset code
}

# BRICKLORE_LOCAL_PORT when set; else the port of the last start (a game
# may still be talking to it), else the game's built-in default port, when
# free; else any free one.  Connections of the last server left in
# TIME_WAIT do not make a port busy: the server reuses its address.
pick_port() {
  if [ -n "${BRICKLORE_LOCAL_PORT:-}" ]; then
    case "$BRICKLORE_LOCAL_PORT" in
      ''|*[!0-9]*) die "BRICKLORE_LOCAL_PORT is not a port number" ;;
    esac
    echo "$BRICKLORE_LOCAL_PORT"
    return
  fi
  local last=""
  [ -f "$home/server.conf" ] &&
    last="$(sed -n 's/^port = \([0-9][0-9]*\)$/\1/p' "$home/server.conf" | head -n 1)"
  python3 - "$last" <<'PY'
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
wanted = [int(sys.argv[1])] if sys.argv[1] else []
for port in wanted + [8137, 0]:
    try:
        s.bind(("127.0.0.1", port))
        break
    except OSError:
        if port == (wanted or [None])[0]:
            print("local-server: port %d is taken by another program; a game still running"
                  " must be started again" % port, file=sys.stderr)
print(s.getsockname()[1]); s.close()
PY
}

# The games of this run folder: programs named bricklore working in it,
# whether play.sh started them or the player did by hand.
list_games() {
  local real proc pid
  real="$(cd "$run" && pwd -P)"
  for proc in /proc/[0-9]*; do
    pid="${proc#/proc/}"
    [ "$(readlink "$proc/cwd" 2>/dev/null)" = "$real" ] || continue
    case "$(readlink "$proc/exe" 2>/dev/null)" in
      */bricklore|*"/bricklore (deleted)") echo "$pid" ;;
    esac
  done
}

# Ends process $1 and waits up to $2 tenths of a second for it to go.
end_and_wait() {
  kill "$1"
  for _ in $(seq 1 "$2"); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
}

stop_server() {
  stop_bots
  if is_running; then
    end_and_wait "$(cat "$pidfile")" 50
  fi
  rm -f "$pidfile"
}

# ---- Robber bots: a few play on the local server while it runs, so the
# player's house gets robbed and taped.  How many: BRICKLORE_LOCAL_BOTS, else
# settings/localBots.ini, else 3; 0 runs none.  They log to server/bots/.
bots_pidfile="$home/bots.pid"

start_bots() {
  local count="${BRICKLORE_LOCAL_BOTS:-}"
  if [ -z "$count" ] && [ -f "$settings/localBots.ini" ]; then
    count="$(tr -d ' \t\r\n' < "$settings/localBots.ini")"
  fi
  count="${count:-3}"
  case "$count" in
    ''|*[!0-9]*) die "the number of bots ($count) is not a number" ;;
  esac
  [ "$count" -gt 0 ] || return 0
  if [ ! -x "$run/bricklore-bots" ]; then
    echo "local-server: no bricklore-bots in $run; no robber bots"
    return 0
  fi
  "$run/bricklore-bots" --config "$home/server.conf" --count "$count" >/dev/null 2>&1 &
  echo $! > "$bots_pidfile"
  echo "local-server: $count robber bots are playing (logs in $home/bots)"
}

# The bots finish the robbery they are in before the server goes.
stop_bots() {
  if [ -f "$bots_pidfile" ] && kill -0 "$(cat "$bots_pidfile")" 2>/dev/null; then
    end_and_wait "$(cat "$bots_pidfile")" 600
  fi
  rm -f "$bots_pidfile"
}
# ---- end of the robber bots

case "$command" in
  start)
    [ -x "$server" ] || die "no server binary in $run (build first)"
    [ -f "$settings/sharedServerSecret.ini" ] || die "no shared secret in $settings"
    if is_running; then
      echo "local-server: already running (pid $(cat "$pidfile"))"
      exit 0
    fi
    mkdir -p "$home"
    chmod 700 "$home"
    # The ticket scheme's version is a constant of the game; the server is
    # told the same value.
    version="$(sed -n 's/.*ticketHashVersionNumber = \([0-9][0-9]*\);.*/\1/p' \
                 "$root/gameSource/protocol/ticketHash.h" | head -n 1)"
    [ -n "$version" ] || die "cannot find the ticket version in gameSource/protocol/ticketHash.h"
    port="$(pick_port)"
    cat > "$home/server.conf.tmp" <<CONF
# Written by scripts/local-server.sh on every start.
listen = 127.0.0.1
port = $port
database = bricklore.db
game_elements_dir = ../gameElements
shared_server_secret_file = ../settings/sharedServerSecret.ini
price_list_key_file = priceListKey.ini
ticket_hash_version = $version
CONF
    # The shop prices shipped with the game data, when there are any.
    if [ -f "$run/prices.txt" ]; then
      echo "prices_file = ../prices.txt" >> "$home/server.conf.tmp"
    fi
    mv -f "$home/server.conf.tmp" "$home/server.conf"
    conf=(--config "$home/server.conf")

    ensure_local_account
    write_setting reflectorURL "http://127.0.0.1:$port/reflector.php"

    touch "$home/server.log"
    log_start=$(( $(stat -c %s "$home/server.log") + 1 ))
    "$server" "${conf[@]}" serve >> "$home/server.log" 2>&1 &
    echo $! > "$pidfile"
    # Only this server's own "listening" line counts: a connection alone may
    # reach another program that took the port first.
    for _ in $(seq 1 100); do
      if tail -c "+$log_start" "$home/server.log" |
           grep -qF "listening on 127.0.0.1:$port"; then
        echo "local-server: serving on 127.0.0.1:$port (pid $(cat "$pidfile"))"
        start_bots
        exit 0
      fi
      is_running || die "the server stopped; see $home/server.log"
      sleep 0.1
    done
    die "the server did not start listening; see $home/server.log"
    ;;
  stop)
    stop_server
    ;;
  release)
    if [ -n "$(list_games)" ]; then
      echo "local-server: a game of $run still runs; the server stays up"
    else
      stop_server
    fi
    ;;
  games)
    list_games
    ;;
  *)
    echo "usage: $0 start|stop|release|games [RUN_DIR]" >&2
    exit 2
    ;;
esac
