#!/usr/bin/env python3
"""Runs the grid test page under Xvfb on a free display, takes its two
screenshots and compares them with the reference pictures (ImageMagick's
RMSE, normalised, within a small tolerance).

When the shipped art changes, run it once with GRID_PAGE_UPDATE_REFERENCES=1
set to replace the references, and look at them before committing."""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from runfolder import WINDOW_640X480, program_env, scratch_run_folder  # noqa: E402
from xvfb import private_xvfb  # noqa: E402

# The paper noise comes from the shell's fixed-seed random source, so runs match
# exactly here; the tolerance leaves room for other rasterisers, while one
# tile drawn mirrored (an orientation fault) already measures about 0.01.
TOLERANCE = 0.004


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


def cell_pixel(col, row):
    """Window pixel of a grid cell's centre: 640 x 480 shows 20 world units
    across (32 pixels each), the grid's centre is at (-2.5, 0)."""
    x = -2.5 + 0.875 * col - 5.25
    y = 0.875 * row - 5.25
    return int(round(320 + 32 * x)), int(round(240 - 32 * y))


def play_with_real_input(program, folder, display):
    """Clicks, drags and keys through the X server, as a player would."""
    env = program_env(display, GRID_PAGE_SCRIPT='play')
    game = subprocess.Popen([program], cwd=folder, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    xenv = dict(os.environ, DISPLAY=':%d' % display)

    def xdo(*args):
        return subprocess.run(['xdotool'] + list(args), env=xenv, capture_output=True,
                              text=True, timeout=30).stdout.strip()
    try:
        window = ''
        for _ in range(200):
            window = xdo('search', '--name', 'Bricklore grid test page')
            if window:
                break
            time.sleep(0.05)
        if not window:
            print('the test page window did not appear')
            return False
        window = window.split()[0]
        time.sleep(0.5)
        # The selected object is the brick wall (first in the price list).
        x, y = cell_pixel(7, 3)
        xdo('mousemove', '--window', window, str(x), str(y))
        time.sleep(0.2)
        xdo('click', '1')
        time.sleep(0.2)
        # A stroke along row 2 from column 7 to 9 paints walls.
        x, y = cell_pixel(7, 2)
        xdo('mousemove', '--window', window, str(x), str(y))
        time.sleep(0.1)
        xdo('mousedown', '1')
        for col in (8, 9):
            x, y = cell_pixel(col, 2)
            time.sleep(0.1)
            xdo('mousemove', '--window', window, str(x), str(y))
        time.sleep(0.1)
        xdo('mouseup', '1')
        time.sleep(0.2)
        for key in ('d', 'p', 'q'):
            xdo('key', key)
            time.sleep(0.3)
        out, _ = game.communicate(timeout=30)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    cells = None
    for line in out.splitlines():
        if line.startswith('house map: '):
            cells = line[len('house map: '):].split('#')
    ok = True
    if 'grid action: placed 2 diff 1 motion 0' not in out:
        print('the click placed nothing')
        ok = False
    if 'grid action: placed 0 diff 0 motion 1' not in out:
        print('the robber did not walk')
        ok = False
    if cells is None or len(cells) != 169:
        print('no house map printed')
        return False
    for index in (7 + 3 * 13, 7 + 2 * 13, 8 + 2 * 13, 9 + 2 * 13):
        if cells[index] != '2':
            print('cell %d holds %s, not a brick wall' % (index, cells[index]))
            ok = False
    if cells[6 + 2 * 13] != '2:2!' or cells[10 + 2 * 13] != '0':
        print('the stroke went beyond its cells')
        ok = False
    print('real pointer and keys: %s' % ('as expected' if ok else 'wrong'))
    return ok


def main():
    program, run_dir, reference_dir, out_dir = sys.argv[1:5]
    os.makedirs(out_dir, exist_ok=True)
    with scratch_run_folder(run_dir, 'gridPage', WINDOW_640X480) as folder, \
            private_xvfb() as display:
        env = program_env(display, GRID_PAGE_SCRIPT='shot')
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

        failed = not play_with_real_input(program, folder, display)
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
            if os.environ.get('GRID_PAGE_UPDATE_REFERENCES'):
                # After a change of the shipped art: look at the new pictures
                # first, then keep them as the references.
                shutil.copyfile(png, reference)
            difference = rmse(png, reference, out_dir)
            print('%s: RMSE %.4f against %s' % (png, difference, reference))
            if difference > TOLERANCE:
                failed = True
        return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
