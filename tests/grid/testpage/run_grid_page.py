#!/usr/bin/env python3
"""Runs the grid test page under Xvfb on a free display, takes its two
screenshots and compares them with the reference pictures (ImageMagick's
RMSE, normalised, within a small tolerance)."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The paper noise comes from the shell's fixed-seed random source, so runs match
# exactly here; the tolerance leaves room for other rasterisers, while one
# tile drawn mirrored (an orientation fault) already measures about 0.01.
TOLERANCE = 0.004


def free_display():
    for n in range(140, 400):
        if not os.path.exists('/tmp/.X%d-lock' % n) and \
                not os.path.exists('/tmp/.X11-unix/X%d' % n):
            return n
    raise RuntimeError('no free display number')


def start_xvfb():
    for _ in range(5):
        n = free_display()
        xvfb = subprocess.Popen(['Xvfb', ':%d' % n, '-screen', '0', '800x600x24',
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


def rmse(a, b, convert_dir):
    result = subprocess.run(['compare', '-metric', 'RMSE', a, b, 'null:'],
                            capture_output=True, text=True, timeout=60)
    text = result.stderr.strip()
    # "1234.5 (0.0188)"
    return float(text.split('(')[1].rstrip(')'))


def stddev(path):
    result = subprocess.run(['identify', '-format', '%[fx:standard_deviation]', path],
                            capture_output=True, text=True, timeout=60, check=True)
    return float(result.stdout.strip())


def main():
    program, run_dir, reference_dir, out_dir = sys.argv[1:5]
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix='gridPage')
    xvfb = None
    try:
        folder = os.path.join(work, 'run')
        shutil.copytree(run_dir, folder)
        settings = os.path.join(folder, 'settings')
        for key, value in (('screenWidth', 640), ('screenHeight', 480), ('fullscreen', 0)):
            with open(os.path.join(settings, key + '.ini'), 'w') as f:
                f.write(str(value))
        shutil.rmtree(os.path.join(folder, 'screenShots'), ignore_errors=True)

        xvfb, display = start_xvfb()
        env = dict(os.environ, DISPLAY=':%d' % display, SDL_AUDIODRIVER='dummy',
                   GRID_PAGE_SCRIPT='shot')
        # In the sanitizer build the window libraries (SDL, Mesa) keep
        # allocations to the end; leaks are the unit tests' business.
        env['ASAN_OPTIONS'] = (env.get('ASAN_OPTIONS', '') + ':detect_leaks=0').lstrip(':')
        run = subprocess.run([program], cwd=folder, env=env, capture_output=True,
                             text=True, timeout=90)
        if run.returncode != 0:
            print(run.stdout[-2000:], run.stderr[-2000:])
            print('grid test page exited with', run.returncode)
            return 1
        if 'objects missing from the house: none' not in run.stdout:
            print('the test house does not show every object:', run.stdout[:500])
            return 1
        if 'grid action: placed 0 diff 0 motion 1' not in run.stdout:
            print('the scripted robber step was not reported:', run.stdout[-500:])
            return 1

        snapshot = os.path.join(folder, 'mapShots', 'map00001.tga')
        if 'map snapshot written' not in run.stdout or not os.path.exists(snapshot):
            print('no whole-map snapshot')
            return 1
        subprocess.run(['convert', snapshot, os.path.join(out_dir, 'mapShot.png')], check=True,
                       timeout=60)
        size = subprocess.run(['identify', '-format', '%w %h', snapshot], capture_output=True,
                              text=True, timeout=60, check=True).stdout.split()
        # 13 cells of 0.875 world units at 32 pixels per unit.
        if size != ['364', '364']:
            print('map snapshot has size', size)
            return 1

        failed = False
        for i in (1, 2):
            shot = os.path.join(folder, 'screenShots', 'grid%05d.tga' % i)
            if not os.path.exists(shot):
                print('missing screenshot', shot)
                return 1
            png = os.path.join(out_dir, 'gridPage%d.png' % i)
            subprocess.run(['convert', shot, png], check=True, timeout=60)
            if stddev(png) < 0.05:
                print(png, 'is nearly blank')
                failed = True
            reference = os.path.join(reference_dir, 'gridPage%d.png' % i)
            difference = rmse(png, reference, out_dir)
            print('%s: RMSE %.4f against %s' % (png, difference, reference))
            if difference > TOLERANCE:
                failed = True
        return 1 if failed else 0
    finally:
        if xvfb is not None:
            xvfb.terminate()
            try:
                xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                xvfb.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
