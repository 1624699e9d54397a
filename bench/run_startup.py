#!/usr/bin/env python3
"""Start-up of the real client to its first drawn login frame, and its
resident memory on the login page, under a private Xvfb on Mesa's software
rasteriser (two rasteriser threads on two cores, as bench/run_frames.sh).

    bench/run_startup.py [build dir (default build/bench)] [runs (5)]

The clock runs from starting the program until a screenshot of the window
shows the login page's text; screenshots are taken back to back, so the
figure is late by at most one screenshot (printed).  The resident memory is
read from /proc once the page shows.  The memory of the other pages is
printed by bench/run_frames.sh's program at its last frame."""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'support'))
from runfolder import WINDOW_640X480, scratch_run_folder  # noqa: E402
from xvfb import start_xvfb  # noqa: E402


def white_pixels(display):
    """Pixels of the screen that are (near) white."""
    shot = subprocess.run(['import', '-display', display, '-window', 'root', '-depth', '8',
                           'rgb:-'], capture_output=True, timeout=30).stdout
    count = 0
    for i in range(0, len(shot) - 2, 3):
        if shot[i] > 200 and shot[i + 1] > 200 and shot[i + 2] > 200:
            count += 1
    return count


def rss_mb(pid):
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            if line.startswith('VmRSS:'):
                return int(line.split()[1]) / 1024.0
    return 0.0


def one_run(run_dir, display):
    with scratch_run_folder(run_dir, 'startup', WINDOW_640X480, keep_screenshots=True) as folder:
        # No saved account: the login page stays up.
        for key in ('email', 'downloadCode'):
            path = os.path.join(folder, 'settings', key + '.ini')
            if os.path.exists(path):
                os.remove(path)
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER='dummy', LP_NUM_THREADS='2')
        start = time.monotonic()
        game = subprocess.Popen(['taskset', '-c', '0,1', os.path.join(folder, 'bricklore')],
                                cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            shown = None
            slowest_shot = 0.0
            while time.monotonic() - start < 60 and game.poll() is None:
                before = time.monotonic()
                # The login page's labels and box edges; "Loading" alone is less.
                if white_pixels(display) > 400:
                    shown = time.monotonic() - start
                    break
                slowest_shot = max(slowest_shot, time.monotonic() - before)
            if shown is None:
                raise RuntimeError('the login page never showed')
            time.sleep(1.0)
            return shown, slowest_shot, rss_mb(game.pid)
        finally:
            game.kill()
            game.wait(timeout=30)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                            os.path.join(HERE, '..', 'build', 'bench'))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    xvfb, number = start_xvfb()
    try:
        for i in range(runs):
            shown, shot, rss = one_run(os.path.join(build, 'run'), ':%d' % number)
            print('run %d: login page drawn after %.2f s (screenshots up to %.2f s late), '
                  'client RSS on the login page %.0f MB' % (i + 1, shown, shot, rss))
            sys.stdout.flush()
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=10)


if __name__ == '__main__':
    main()
