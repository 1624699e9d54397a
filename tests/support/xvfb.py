"""A private Xvfb on a free display number, for the tests that run a real
window program."""
import contextlib
import os
import select
import subprocess
import time


def start_xvfb(screen='800x600x24', extra_args=()):
    """Returns (process, display number) of a new Xvfb that answers.

    Xvfb picks a free display number itself (-displayfd) and writes it once
    it listens: choosing a number here and starting a server on it races
    with other tests doing the same, and a loser would find the winner's
    socket and use the wrong server."""
    read_end, write_end = os.pipe()
    try:
        xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write_end), '-screen', '0', screen,
                                 '-nolisten', 'tcp'] + list(extra_args),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                pass_fds=(write_end,))
    finally:
        os.close(write_end)
    try:
        data = b''
        deadline = time.time() + 30
        while not data.endswith(b'\n'):
            remaining = deadline - time.time()
            if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                break
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            data += chunk
    finally:
        os.close(read_end)
    if not data.endswith(b'\n') or not data.strip().isdigit():
        stop_xvfb(xvfb)
        raise RuntimeError('Xvfb did not start')
    return xvfb, int(data)


def stop_xvfb(xvfb):
    """Ends an Xvfb from start_xvfb (None: nothing to do)."""
    if xvfb is None:
        return
    xvfb.terminate()
    try:
        xvfb.wait(timeout=10)
    except subprocess.TimeoutExpired:
        xvfb.kill()
        xvfb.wait()


@contextlib.contextmanager
def private_xvfb(screen='800x600x24'):
    """start_xvfb for a with block: yields the display number and ends the
    Xvfb when the block ends."""
    xvfb, display = start_xvfb(screen=screen)
    try:
        yield display
    finally:
        stop_xvfb(xvfb)
