#!/usr/bin/env python3
"""Nothing stale is shown: the whole edit page or robbery page (the frame
benchmark's page, FRAME_SCRIPT=stale) goes through a change every ten
frames (hover, tip, map, the grid's offset, the view; robber moves on the
robbery page) and saves the three frames after each change: the first
drawn again where it changed, the next two put back from the kept copies.
Run once with copies and
once with BRICKLORE_NO_SCREEN_COPIES=1, every screenshot must be identical
pixel for pixel, and every change must show on the screen.

    run_stale_frames.py <edit_page_bench> <run folder> <out folder> <edit|rob> <W>x<H>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pageshots import compare_with_and_without_copies, differing_pixels  # noqa: E402

CHANGES = 5
SHOTS_PER_CHANGE = 3


def main():
    program, run_dir, out_dir, page, size = sys.argv[1:6]
    names = ['%s_%s_change%d_frame%d' % (page, size, change, frame + 1)
             for change in range(CHANGES) for frame in range(SHOTS_PER_CHANGE)]

    def shown(i, shots):
        # Each change shows: its last frame differs from the one before it.
        change, frame = divmod(i, SHOTS_PER_CHANGE)
        if frame == SHOTS_PER_CHANGE - 1 and change > 0:
            if differing_pixels(shots[i], shots[i - SHOTS_PER_CHANGE]) == 0:
                return 'the change does not show'
        return None

    return compare_with_and_without_copies(program, run_dir, out_dir, size, names, shown,
                                           FRAME_SCRIPT='stale', FRAME_PAGE=page)


if __name__ == '__main__':
    sys.exit(main())
