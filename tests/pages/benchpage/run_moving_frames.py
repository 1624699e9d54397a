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
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pageshots import compare_with_and_without_copies, differing_pixels  # noqa: E402

# Steps fall on every eighth frame: some shots on a step, some between.
SHOT_FRAMES = [15, 16, 17, 30, 41, 56, 64, 81, 88, 97, 120, 136, 137, 170]


def main():
    program, run_dir, out_dir, page, size = sys.argv[1:6]
    names = ['%s_%s_frame%d' % (page, size, f) for f in SHOT_FRAMES]

    def shown(i, shots):
        if i > 0 and differing_pixels(shots[i], shots[i - 1]) == 0:
            return 'the same picture as the shot before'
        return None

    return compare_with_and_without_copies(
        program, run_dir, out_dir, size, names, shown, FRAME_PAGE=page, FRAME_MOVING='1',
        FRAME_SHOTS_AT=','.join(str(f) for f in SHOT_FRAMES),
        EDIT_PAGE_FRAMES=str(max(SHOT_FRAMES)))


if __name__ == '__main__':
    sys.exit(main())
