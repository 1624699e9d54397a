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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from pageshots import differing_pixels, run_page  # noqa: E402
from xvfb import start_xvfb, stop_xvfb  # noqa: E402

CHANGES = 5
SHOTS_PER_CHANGE = 3


def main():
    program, run_dir, out_dir, page, size = sys.argv[1:6]
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix='staleFrames')
    xvfb = None
    failures = []
    try:
        xvfb, display = start_xvfb(screen='1280x1024x24')
        shots = CHANGES * SHOTS_PER_CHANGE
        with_copies, without = (
            run_page(program, run_dir, work, display, size, copies, shots,
                     FRAME_SCRIPT='stale', FRAME_PAGE=page) for copies in (True, False))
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
