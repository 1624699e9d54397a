#!/usr/bin/env python3
"""Nothing stale is shown: the whole edit page or robbery page (the frame
benchmark's page, FRAME_SCRIPT=stale) goes through a change every ten
frames (hover, tip, map, the grid's offset, the view; robber moves on the
robbery page) and saves the three frames after each change: the first two
drawn, the third put back from the kept copies.  Run once with copies and
once with BRICKLORE_NO_SCREEN_COPIES=1, every screenshot must be identical
pixel for pixel, and every change must show on the screen.

    run_stale_frames.py <edit_page_bench> <run folder> <out folder> <edit|rob> <W>x<H>"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from runfolder import copy_run_folder, program_env  # noqa: E402
from xvfb import start_xvfb, stop_xvfb  # noqa: E402

CHANGES = 5
SHOTS_PER_CHANGE = 3


def run(program, run_dir, work, display, page, size, copies):
    folder = os.path.join(work, 'copies' if copies else 'plain')
    width, height = size.split('x')
    copy_run_folder(run_dir, folder, (('screenWidth', width), ('screenHeight', height),
                                      ('fullscreen', 0), ('useLargestWindow', 0)))
    env = program_env(display, FRAME_SCRIPT='stale', FRAME_PAGE=page)
    env.pop('BRICKLORE_NO_SCREEN_COPIES', None)
    if not copies:
        env['BRICKLORE_NO_SCREEN_COPIES'] = '1'
    result = subprocess.run([program], cwd=folder, env=env, capture_output=True, text=True,
                            timeout=240)
    shots = sorted(os.listdir(os.path.join(folder, 'screenShots')))
    if result.returncode != 0 or len(shots) != CHANGES * SHOTS_PER_CHANGE:
        print(result.stdout[-2000:], result.stderr[-2000:])
        raise SystemExit('%s: exit %d, %d screenshots' % (folder, result.returncode, len(shots)))
    return [os.path.join(folder, 'screenShots', s) for s in shots]


def differing_pixels(a, b, picture=None):
    result = subprocess.run(['compare', '-metric', 'AE', a, b, picture or 'null:'],
                            capture_output=True, text=True, timeout=60)
    return int(float(result.stderr.strip().split()[0]))


def main():
    program, run_dir, out_dir, page, size = sys.argv[1:6]
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix='staleFrames')
    xvfb = None
    failures = []
    try:
        xvfb, display = start_xvfb(screen='1280x1024x24')
        with_copies = run(program, run_dir, work, display, page, size, True)
        without = run(program, run_dir, work, display, page, size, False)
        for i, (a, b) in enumerate(zip(with_copies, without)):
            change, frame = divmod(i, SHOTS_PER_CHANGE)
            name = '%s_%s_change%d_frame%d' % (page, size, change, frame + 1)
            png = os.path.join(out_dir, name + '.png')
            subprocess.run(['convert', a, png], check=True, timeout=60)
            differ = differing_pixels(a, b)
            if differ != 0:
                differing_pixels(a, b, os.path.join(out_dir, name + '_diff.png'))
                failures.append('%s: %d pixels differ from the frame drawn without copies'
                                % (name, differ))
            # Each change shows: its last frame differs from the one before it.
            if frame == SHOTS_PER_CHANGE - 1 and change > 0:
                before = with_copies[i - SHOTS_PER_CHANGE]
                if differing_pixels(a, before) == 0:
                    failures.append('%s: the change does not show' % name)
        print('%d screenshots compared, %d problems' % (len(with_copies), len(failures)))
        for f in failures:
            print('FAIL: ' + f)
        return 1 if failures else 0
    finally:
        stop_xvfb(xvfb)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
