#!/usr/bin/env python3
"""Runs the robbery test page under Xvfb and reads its screenshots: once the
robber stands inside, the floor he sees is lit and the room behind the wall
is black under the shroud; on the vault the whole window goes dark."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from runfolder import WINDOW_640X480, program_env, scratch_run_folder  # noqa: E402
from xvfb import private_xvfb  # noqa: E402


def cell_brightness(png, col, row):
    """Mean brightness (0..1) of the middle of a grid cell: 640 x 480 shows
    20 world units across, the grid is centred, cells are 0.875 units."""
    x = 320 + 32 * (0.875 * col - 5.25)
    y = 240 - 32 * (0.875 * row - 5.25)
    crop = '8x8+%d+%d' % (int(round(x)) - 4, int(round(y)) - 4)
    out = subprocess.run(['convert', png, '-crop', crop, '-colorspace', 'Gray',
                          '-format', '%[fx:mean]', 'info:'],
                         capture_output=True, text=True, timeout=60, check=True).stdout
    return float(out.strip())


def main():
    program, run_dir = sys.argv[1:3]
    with scratch_run_folder(run_dir, 'robPage', WINDOW_640X480,
                            keep=bool(os.environ.get('ROB_PAGE_KEEP'))) as folder, \
            private_xvfb() as display:
        work = os.path.dirname(folder)
        env = program_env(display)
        run = subprocess.run([program], cwd=folder, env=env, capture_output=True, text=True,
                             timeout=90)
        if run.returncode != 0:
            print(run.stdout[-2000:], run.stderr[-2000:])
            print('robbery test page exited with', run.returncode)
            return 1
        if 'success 1' not in run.stdout:
            print('the robber did not reach the vault:', run.stdout[-500:])
            return 1
        shots = []
        for i in (1, 2):
            tga = os.path.join(folder, 'screenShots', 'rob%05d.tga' % i)
            if not os.path.exists(tga):
                print('missing screenshot', tga)
                return 1
            png = os.path.join(work, 'rob%d.png' % i)
            subprocess.run(['convert', tga, png], check=True, timeout=60)
            shots.append(png)
        failed = False
        inside = shots[0]
        seen = [cell_brightness(inside, c, 6) for c in (3, 5)] + [cell_brightness(inside, 3, 9)]
        hidden = [cell_brightness(inside, c, r) for c, r in ((8, 6), (10, 3), (9, 10))]
        print('seen floor', ['%.3f' % b for b in seen], 'behind the wall',
              ['%.3f' % b for b in hidden])
        if min(seen) < 0.15:
            print('the floor in view is not lit')
            failed = True
        if max(hidden) > 0.03:
            print('the room behind the wall is not under the shroud')
            failed = True
        dark = [cell_brightness(shots[1], c, r) for c, r in ((3, 6), (5, 9), (2, 2), (9, 6))]
        print('on the vault', ['%.3f' % b for b in dark])
        if max(dark) > 0.03:
            print('the window did not go dark on the vault')
            failed = True
        return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
