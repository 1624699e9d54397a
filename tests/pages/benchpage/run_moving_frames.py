#!/usr/bin/env python3
"""Kept copies drawn in parts show what a whole redraw shows: the frame
benchmark's page with its house changing every frame (FRAME_MOVING: the
pointer over the edit page's cells, the robber walking through the house
on the robbery page, a tape of that walk at full speed) is saved on frames
through the walk (the robber in by the door past the gallery's fade and the
leave sign, up the hall, turning back), once with copies and once with
BRICKLORE_NO_SCREEN_COPIES=1; every screenshot must be identical pixel for
pixel, and each must differ from the one before it, so the frames compared
are ones that changed.

    run_moving_frames.py <edit_page_bench> <run folder> <out folder> <edit|rob|replay> <W>x<H>"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from pageshots import differing_pixels, run_page  # noqa: E402
from xvfb import start_xvfb, stop_xvfb  # noqa: E402

# Steps fall on every eighth frame: some shots on a step, some between.
SHOT_FRAMES = [15, 16, 17, 30, 41, 56, 64, 81, 88, 97, 120, 136, 137, 170]


def main():
    program, run_dir, out_dir, page, size = sys.argv[1:6]
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix='movingFrames')
    xvfb = None
    failures = []
    try:
        xvfb, display = start_xvfb(screen='1280x1024x24')
        with_copies, without = (
            run_page(program, run_dir, work, display, size, copies, len(SHOT_FRAMES),
                     FRAME_PAGE=page, FRAME_MOVING='1',
                     FRAME_SHOTS_AT=','.join(str(f) for f in SHOT_FRAMES),
                     EDIT_PAGE_FRAMES=str(max(SHOT_FRAMES))) for copies in (True, False))
        for i, (a, b) in enumerate(zip(with_copies, without)):
            name = '%s_%s_frame%d' % (page, size, SHOT_FRAMES[i])
            png = os.path.join(out_dir, name + '.png')
            subprocess.run(['convert', a, png], check=True, timeout=60)
            differ = differing_pixels(a, b)
            if differ != 0:
                differing_pixels(a, b, os.path.join(out_dir, name + '_diff.png'))
                failures.append('%s: %d pixels differ from the frame drawn without copies'
                                % (name, differ))
            if i > 0 and differing_pixels(a, with_copies[i - 1]) == 0:
                failures.append('%s: the same picture as the shot before' % name)
        print('%d screenshots compared, %d problems' % (len(with_copies), len(failures)))
        for f in failures:
            print('FAIL: ' + f)
        return 1 if failures else 0
    finally:
        stop_xvfb(xvfb)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
