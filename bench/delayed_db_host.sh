#!/usr/bin/env bash
# A test host for the database on this machine: a network namespace joined
# to this one by two tap devices, whose frames a wirefilter delays (this
# kernel has no netem).  The host is 10.213.0.2, this side 10.213.0.1; both
# exist only inside this machine.  DELAY is wirefilter's, in whole
# milliseconds: LR1 adds 1 ms to every round trip (half a millisecond each
# way is not to be had from it).
#   delayed_db_host.sh up NAME DIR DELAY     (root only)
#   delayed_db_host.sh down NAME DIR
# NAME names the namespace (and its taps); DIR holds the switch's socket and
# the logs.  `ip netns exec NAME COMMAND` runs a command on the host.
set -euo pipefail
action="$1" name="$2" dir="$3"
side="${name:0:10}a" host="${name:0:10}b"

down() {
  # Only what this script started: the processes recorded in DIR.
  if [[ -s "$dir/switch.pid" ]]; then
    kill "$(cat "$dir/switch.pid")" 2>/dev/null || true
  fi
  # The filter's session: its shell, the filter and the sleep feeding it.
  if [[ -s "$dir/filter.pid" ]]; then
    kill -- "-$(cat "$dir/filter.pid")" 2>/dev/null || true
  fi
  rm -f "$dir/switch.pid" "$dir/filter.pid"
  ip link del "$side" 2>/dev/null || true
  ip netns del "$name" 2>/dev/null || true
}

case "$action" in
  up)
    delay="$4"
    command -v vde_switch >/dev/null && command -v wirefilter >/dev/null || {
      echo "delayed_db_host: vde_switch and wirefilter are needed (Debian's vde-switch and" \
        "vde-wirefilter)" >&2
      exit 1
    }
    mkdir -p "$dir"
    ip netns add "$name"
    ip netns exec "$name" ip link set lo up
    ip tuntap add dev "$side" mode tap
    ip addr add 10.213.0.1/30 dev "$side"
    ip link set "$side" up
    ip netns exec "$name" ip tuntap add dev "$host" mode tap
    ip netns exec "$name" ip addr add 10.213.0.2/30 dev "$host"
    ip netns exec "$name" ip link set "$host" up
    vde_switch --daemon --hub --tap "$side" --sock "$dir/switch" --pidfile "$dir/switch.pid" \
      </dev/null >"$dir/switch.log" 2>&1
    # The filter runs on the host's side, where its tap lives; the switch's
    # socket is a file, reached from there too.
    ip netns exec "$name" setsid -f sh -c \
      "echo \$\$ > '$dir/filter.pid'; sleep infinity | wirefilter -v '$dir/switch:tap://$host' -d $delay" \
      </dev/null >"$dir/filter.log" 2>&1
    for _ in $(seq 50); do
      if ping -c 1 -W 1 10.213.0.2 >/dev/null 2>&1; then
        exit 0
      fi
      sleep 0.1
    done
    echo "delayed_db_host: the host does not answer" >&2
    down
    exit 1
    ;;
  down) down ;;
  *) echo "delayed_db_host.sh up|down NAME DIR [DELAY_MS]" >&2; exit 2 ;;
esac
