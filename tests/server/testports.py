"""Loopback ports for test servers that run side by side.

A port taken by binding port 0 and closing comes from the kernel's
ephemeral range: the next outgoing connection of any test may take it as
its local port, and two tests asking at the same moment may get the same
one. Ports here come from below the ephemeral range, and each is held by
an advisory lock for the life of the test process, so concurrent test
processes never pick the same port and a server restarted by its test finds
its port still free."""

import fcntl
import os
import random
import socket
import tempfile

LOW, HIGH = 20000, 32000
_LOCK_DIR = os.path.join(tempfile.gettempdir(), "bricklore-test-ports-%d" % os.getuid())
_held = []


def _ephemeral_range():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low, high = (int(v) for v in f.read().split())
            return low, high
    except (OSError, ValueError):
        return 32768, 60999


def _bindable(port):
    with socket.socket() as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            return False
    return True


def reserve_port():
    """A loopback port no other test process holds and nothing listens on."""
    os.makedirs(_LOCK_DIR, exist_ok=True)
    eph_low, eph_high = _ephemeral_range()
    rng = random.SystemRandom()
    for _ in range(2000):
        port = rng.randint(LOW, HIGH)
        if eph_low <= port <= eph_high:
            continue
        fd = os.open(os.path.join(_LOCK_DIR, "%d.lock" % port), os.O_CREAT | os.O_RDWR, 0o600)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            os.close(fd)
            continue
        if _bindable(port):
            _held.append(fd)
            return port
        os.close(fd)
    raise RuntimeError("no free loopback port between %d and %d" % (LOW, HIGH))
