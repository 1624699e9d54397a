#!/usr/bin/env python3
"""Draws the whole edit page (the frame benchmark's page, EDIT_PAGE_SHOT), or
with a fifth argument "rob" the whole robbery page on frame 200 (the
shroud settled, the grid put back from its copy), under Xvfb, takes its
screenshot and compares it with the reference picture
(ImageMagick's RMSE, normalised, within a small tolerance).

When the shipped art or a widget's look changes, run it once with
EDIT_PAGE_UPDATE_REFERENCE=1 set to replace the reference, and look at it
before committing."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from runfolder import WINDOW_640X480, program_env, scratch_run_folder  # noqa: E402
from xvfb import private_xvfb  # noqa: E402

# As for the grid test page: runs match exactly here, the tolerance leaves
# room for other rasterisers.
TOLERANCE = 0.004


def rmse(a, b):
    result = subprocess.run(['compare', '-metric', 'RMSE', a, b, 'null:'],
                            capture_output=True, text=True, timeout=60)
    return float(result.stderr.strip().split('(')[1].rstrip(')'))


def main():
    program, run_dir, reference, out_dir = sys.argv[1:5]
    page = sys.argv[5] if len(sys.argv) > 5 else 'edit'
    name = 'robPage' if page == 'rob' else 'editPage'
    os.makedirs(out_dir, exist_ok=True)
    with scratch_run_folder(run_dir, 'editPage', WINDOW_640X480) as folder, \
            private_xvfb() as display:
        env = program_env(display, EDIT_PAGE_SHOT='1', FRAME_PAGE=page)
        if page == 'rob':
            env['EDIT_PAGE_SHOT_FRAME'] = '200'
        run = subprocess.run([program], cwd=folder, env=env, capture_output=True, text=True,
                             timeout=90)
        shot = os.path.join(folder, 'screenShots', name + '00001.tga')
        if run.returncode != 0 or not os.path.exists(shot):
            print(run.stdout[-2000:], run.stderr[-2000:])
            print('no screenshot; the page program exited with', run.returncode)
            return 1
        png = os.path.join(out_dir, name + '.png')
        subprocess.run(['convert', shot, png], check=True, timeout=60)
        if os.environ.get('EDIT_PAGE_UPDATE_REFERENCE'):
            shutil.copyfile(png, reference)
        difference = rmse(png, reference)
        print('%s: RMSE %.4f against %s' % (png, difference, reference))
        return 1 if difference > TOLERANCE else 0


if __name__ == '__main__':
    sys.exit(main())
