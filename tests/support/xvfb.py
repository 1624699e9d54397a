"""A private Xvfb on a free display number, for the tests that run a real
window program."""
import os
import subprocess
import time


def free_display(first, last):
    for n in range(first, last):
        if not os.path.exists('/tmp/.X%d-lock' % n) and \
                not os.path.exists('/tmp/.X11-unix/X%d' % n):
            return n
    raise RuntimeError('no free display number')


def start_xvfb(first, last, screen='800x600x24'):
    """Returns (process, display number); another test may take a number
    between the check and the start, so a failed start tries again."""
    for _ in range(5):
        n = free_display(first, last)
        xvfb = subprocess.Popen(['Xvfb', ':%d' % n, '-screen', '0', screen,
                                 '-nolisten', 'tcp'],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists('/tmp/.X11-unix/X%d' % n):
                return xvfb, n
            if xvfb.poll() is not None:
                break
            time.sleep(0.05)
        xvfb.kill()
        xvfb.wait()
    raise RuntimeError('Xvfb did not start')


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
