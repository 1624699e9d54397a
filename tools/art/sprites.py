"""Drawings of every house object state, tool and painting.

Frames are 16 x 16.  A tile is 14 px wide, so a frame overhangs its tile by one
pixel on each side and neighbouring frames overlap by two.  Connected pieces
(walls, wires) are therefore drawn from a pattern that repeats every 14 px in
tile-local coordinates, which makes every join seamless.
"""

import random

from pixels import Canvas, from_art, shade, mix
from palette import *  # noqa: F401,F403
import characters as art

N, E, S, W = 1, 2, 4, 8


def lx(x):
    return (x - 1) % 14


# ---------------------------------------------------------------- connected pieces

def band_shape(bits, lo, hi, face):
    """Top and face membership of a connected piece whose arms span lo..hi.

    Arms that connect run on past the frame edge, so the edge needs no special
    case: highlight and outline decisions look past it into the neighbour.
    """
    top_hi = hi - face

    def top(x, y):
        core = lo <= x <= hi and lo <= y <= top_hi
        n = bits & N and lo <= x <= hi and y < lo
        e = bits & E and x > hi and lo <= y <= top_hi
        s = bits & S and lo <= x <= hi and y > top_hi
        w = bits & W and x < lo and lo <= y <= top_hi
        return bool(core or n or e or s or w)

    def front(x, y):
        if top(x, y) or face == 0:
            return False
        if not (top_hi < y <= hi):
            return False
        return bool((lo <= x <= hi and not bits & S) or (bits & E and x > hi) or (bits & W and x < lo))

    return top, front


def connected_frame(bits, lo, hi, face, paint_top, paint_face, outline=OUT):
    top, front = band_shape(bits, lo, hi, face)
    c = Canvas(16, 16)
    inside = lambda x, y: top(x, y) or front(x, y)
    for y in range(16):
        for x in range(16):
            if top(x, y):
                edge_up = not inside(x, y - 1)
                edge_left = not inside(x - 1, y)
                edge_right = not inside(x + 1, y)
                c.set(x, y, paint_top(x, y, edge_up, edge_left, edge_right))
            elif front(x, y):
                c.set(x, y, paint_face(x, y, y - (hi - face) - 1))
            elif any(inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                c.set(x, y, outline)
    return c


def wall_frames(kind):
    def top_brick(x, y, up, left, right):
        if up:
            return shade(BRICK_TOP, 1.12)
        if left:
            return shade(BRICK_TOP, 1.05)
        if right:
            return shade(BRICK_TOP, 0.88)
        a, b = lx(x), lx(y)
        if b % 7 == 3 or (a + (3 if (b // 7) % 2 else 0)) % 7 == 0:
            return shade(BRICK_TOP, 0.9)
        return BRICK_TOP

    def face_brick(x, y, row):
        if row == 2:
            return BRICK_DARK
        a = lx(x) + (3 if row == 1 else 0)
        return MORTAR if a % 7 == 0 else (BRICK if row == 0 else shade(BRICK, 0.9))

    def top_stone(x, y, up, left, right):
        if up:
            return shade(STONE_TOP, 1.1)
        if left:
            return shade(STONE_TOP, 1.04)
        if right:
            return shade(STONE_TOP, 0.86)
        a, b = lx(x), lx(y)
        if b % 7 == 0 or (a + (4 if (b // 7) % 2 else 0)) % 7 == 0:
            return shade(STONE_TOP, 0.84)
        return STONE_TOP if (a * 3 + b * 5) % 11 else shade(STONE_TOP, 0.95)

    def face_stone(x, y, row):
        if row == 2:
            return STONE_DARK
        a = lx(x) + (4 if row == 1 else 0)
        return STONE_DARK if a % 7 == 0 else STONE

    def top_steel(x, y, up, left, right):
        if up:
            return shade(STEEL_TOP, 1.1)
        if left:
            return shade(STEEL_TOP, 1.05)
        if right:
            return shade(STEEL_TOP, 0.82)
        a, b = lx(x), lx(y)
        if a % 7 == 3 and b % 7 == 3:
            return STEEL_DARK
        if a % 7 == 0 or b % 7 == 0:
            return shade(STEEL_TOP, 0.9)
        return STEEL_TOP

    def face_steel(x, y, row):
        if row == 2:
            return STEEL_DARK
        return shade(STEEL, 0.85) if lx(x) % 7 == 0 else STEEL

    paint = {"brick": (top_brick, face_brick), "stone": (top_stone, face_stone),
             "steel": (top_steel, face_steel)}[kind]
    return [connected_frame(b, 3, 12, 3, *paint) for b in range(16)]


def wall_under_frames():
    """Grime footprint under the steel wall (shaded darker at load)."""
    frames = []
    for b in range(16):
        top, front = band_shape(b, 2, 13, 0)
        c = Canvas(16, 16)
        for y in range(16):
            for x in range(16):
                if top(x, y):
                    c.set(x, y, (92, 84, 72) if (lx(x) + lx(y)) % 3 else (78, 72, 62))
        frames.append(c)
    return frames


def wire_frames():
    def top(x, y, up, left, right):
        return shade(COPPER, 1.15) if up else COPPER

    def face(x, y, row):
        return COPPER_DARK

    frames = []
    for b in range(16):
        c = connected_frame(b, 7, 8, 1, top, face)
        c.rect(6, 6, 9, 9, OUT)
        c.rect(7, 7, 8, 8, (240, 200, 90))
        frames.append(c)
    return frames


# ---------------------------------------------------------------- small helpers

def blank():
    return Canvas(16, 16)


def blob(c, cells, base, light=None, dark=None, outline=True):
    """Fills a set of pixels with top-left light and bottom-right dark edges."""
    light = light or shade(base, 1.2)
    dark = dark or shade(base, 0.75)
    for (x, y) in cells:
        col = base
        if (x, y - 1) not in cells or (x - 1, y) not in cells:
            col = light
        if (x, y + 1) not in cells or (x + 1, y) not in cells:
            col = dark
        c.set(x, y, col)
    if outline:
        ring = set()
        for (x, y) in cells:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                p = (x + dx, y + dy)
                if p not in cells:
                    ring.add(p)
        for (x, y) in ring:
            if c.inside(x, y) and c.get(x, y)[3] == 0:
                c.set(x, y, OUT)
    return c


def box(x0, y0, x1, y1):
    return {(x, y) for x in range(x0, x1 + 1) for y in range(y0, y1 + 1)}


def ellipse(cx, cy, rx, ry):
    return {(x, y) for x in range(16) for y in range(16)
            if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0}


def four_way(right, down, up):
    """Frames in the order north, east, south, west."""
    return [up, right, down, right.mirrored()]


def lying(c):
    """A figure knocked flat: turned on its side and greyed a little."""
    r = c.rotated()
    return r.tinted(lambda p: mix(p, (120, 110, 120), 0.25))


def stars(c, at):
    for (x, y) in at:
        c.set(x, y, P["y"])
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            if c.get(x + dx, y + dy)[3] == 0 if c.inside(x + dx, y + dy) else False:
                c.set(x + dx, y + dy, P["Y"])
    return c


def zzz(c):
    for (x, y) in ((11, 1), (12, 1), (13, 1), (12, 2), (11, 3), (12, 3), (13, 3)):
        c.set(x, y, P["w"])
    return c


# ---------------------------------------------------------------- floor and markers

def floor(night):
    """Floorboards running north-south, two boards per tile, staggered joints."""
    base = (158, 116, 76) if not night else (104, 88, 86)
    c = Canvas(16, 16)
    for y in range(16):
        for x in range(16):
            a, b = lx(x), lx(y)
            board = a // 7
            col = base if board == 0 else shade(base, 0.94)
            if a % 7 == 0:
                col = shade(base, 0.66)
            elif a % 7 == 1:
                col = shade(col, 1.08)
            elif b == (4 if board == 0 else 11):
                col = shade(base, 0.72)
            elif (a * 5 + b * 3 + board) % 11 == 0 or (b + board * 4) % 7 == 2 and a % 7 == 4:
                col = shade(col, 0.9)
            c.set(x, y, col)
    return c


def doormat():
    c = blank()
    blob(c, box(2, 4, 13, 11), (160, 60, 48))
    for x in range(4, 12, 2):
        c.rect(x, 6, x, 9, (200, 150, 70))
    return c


def filler():
    c = Canvas(16, 16)
    for y in range(16):
        for x in range(16):
            a, b = lx(x), lx(y)
            col = (74, 66, 62)
            if (a * 5 + b * 3) % 7 == 0:
                col = (60, 54, 52)
            elif (a + b * 2) % 9 == 0:
                col = (92, 84, 78)
            c.set(x, y, col)
    return c


def vault():
    c = blank()
    blob(c, box(2, 2, 13, 13), (110, 118, 128))
    c.rect(3, 3, 12, 3, (170, 176, 186))
    c.frame(4, 5, 11, 12, (70, 74, 84))
    c.disc(7.5, 8.5, 2.2, P["y"])
    c.set(7, 8, P["Y"]), c.set(8, 9, P["Y"]), c.set(7, 7, P["o"]), c.set(8, 7, P["o"])
    c.rect(12, 7, 12, 10, P["Y"])
    c.rect(2, 13, 3, 13, OUT), c.rect(12, 13, 13, 13, OUT)
    return c


def rubble(color, dark):
    c = blank()
    rnd = random.Random(7)
    cells = ellipse(7.5, 9.5, 6.2, 4.2)
    blob(c, cells, shade(color, 0.8))
    for _ in range(9):
        x, y = rnd.randint(3, 11), rnd.randint(6, 12)
        c.rect(x, y, x + 1, y, color)
        c.set(x, y + 1, dark)
    return c


# ---------------------------------------------------------------- doors, windows, gates

def _door_posts(c, vertical, col):
    if vertical:
        blob(c, box(3, 0, 12, 2), col, outline=False)
        blob(c, box(3, 13, 12, 15), col, outline=False)
        c.rect(2, 0, 2, 15, OUT), c.rect(13, 0, 13, 15, OUT)
    else:
        blob(c, box(0, 3, 2, 12), col, outline=False)
        blob(c, box(13, 3, 15, 12), col, outline=False)
        c.rect(0, 2, 15, 2, OUT), c.rect(0, 13, 15, 13, OUT)


def door(kind, state):
    """Frames for orientation 0 (walls north and south) and 1 (walls east and west)."""
    leaf = {"wood": WOOD, "power": (96, 120, 150), "steel": STEEL}[kind]
    post = {"wood": WOOD_DARK, "power": (70, 70, 80), "steel": STEEL_DARK}[kind]
    frames = []
    for vertical in (True, False):
        c = blank()
        _door_posts(c, vertical, post)
        if kind == "power":
            for i in range(0, 16, 2):
                if vertical:
                    c.set(i, 1, P["y"]), c.set(i + 1, 14, P["y"])
                else:
                    c.set(1, i, P["y"]), c.set(14, i + 1, P["y"])
        if state == "closed":
            if vertical:
                blob(c, box(5, 3, 10, 12), leaf, outline=False)
                c.rect(4, 3, 4, 12, OUT), c.rect(11, 3, 11, 12, OUT)
                if kind == "wood":
                    c.rect(7, 3, 7, 12, shade(leaf, 0.85))
                    c.set(9, 8, P["y"])
                elif kind == "steel":
                    for y in (4, 7, 11):
                        c.set(6, y, STEEL_DARK), c.set(9, y, STEEL_DARK)
                    c.rect(7, 6, 8, 9, P["G"])
                else:
                    c.rect(7, 3, 8, 12, shade(leaf, 0.7))
                    c.set(7, 7, P["e"]), c.set(8, 7, P["e"])
            else:
                blob(c, box(3, 3, 12, 9), shade(leaf, 1.1), outline=False)
                blob(c, box(3, 10, 12, 12), shade(leaf, 0.8), outline=False)
                if kind == "wood":
                    for x in (5, 8, 11):
                        c.rect(x, 3, x, 12, shade(leaf, 0.85))
                    c.set(10, 11, P["y"])
                elif kind == "steel":
                    for x in (4, 11):
                        for y in (4, 8, 11):
                            c.set(x, y, STEEL_DARK)
                    c.disc(7.5, 6.5, 1.6, P["G"])
                else:
                    c.rect(7, 3, 8, 12, shade(leaf, 0.7))
                    c.set(7, 11, P["e"]), c.set(8, 11, P["e"])
        elif state == "blasted":
            for (x, y) in ellipse(7.5, 7.5, 5, 5):
                if c.get(x, y)[3] == 0:
                    c.set(x, y, (52, 46, 46) if (x + y) % 3 else (80, 66, 60))
        frames.append(c)
    return frames


def open_door_behind():
    """The swung-open leaf, drawn behind whoever stands in the doorway."""
    frames = []
    for vertical in (True, False):
        c = blank()
        if vertical:
            blob(c, box(5, 3, 12, 4), WOOD, outline=True)
        else:
            blob(c, box(3, 1, 4, 9), WOOD, outline=True)
        frames.append(c)
    return frames


def window(broken):
    frames = []
    for vertical in (True, False):
        c = blank()
        _door_posts(c, vertical, (220, 216, 206))
        if vertical:
            if not broken:
                blob(c, box(5, 3, 10, 12), P["c"], outline=False)
                c.rect(5, 3, 6, 12, P["u"]), c.rect(9, 3, 10, 12, P["u"])
                c.rect(4, 3, 4, 12, OUT), c.rect(11, 3, 11, 12, OUT)
            else:
                for (x, y) in ((6, 4), (7, 5), (9, 10), (8, 11), (6, 9)):
                    c.set(x, y, P["c"])
        else:
            if not broken:
                blob(c, box(3, 3, 12, 9), P["c"], outline=False)
                c.rect(3, 10, 12, 12, (220, 216, 206))
                c.rect(3, 3, 5, 9, P["u"]), c.rect(10, 3, 12, 9, P["u"])
                c.rect(6, 4, 6, 5, P["w"])
            else:
                c.rect(3, 10, 12, 12, (220, 216, 206))
                for (x, y) in ((4, 4), (5, 5), (9, 4), (11, 6), (7, 8), (8, 7)):
                    c.set(x, y, P["c"])
        frames.append(c)
    return frames


def bead_curtain(parted):
    beads = [P["r"], P["y"], P["u"], P["e"], P["p"]]
    frames = []
    for vertical in (True, False):
        c = blank()
        _door_posts(c, vertical, WOOD_DARK)
        if vertical:
            for y in range(3, 13):
                for k, x in enumerate(range(5, 11)):
                    if parted and 6 <= y <= 9:
                        continue
                    if (y + k) % 2 == 0:
                        c.set(x, y, beads[(y + k) % 5])
        else:
            for x in range(3, 13):
                if parted and 5 <= x <= 10:
                    continue
                for y in range(3, 13):
                    if (x + y) % 2 == 0:
                        c.set(x, y, beads[(x * 3 + y) % 5])
        frames.append(c)
    return frames


def pet_gate(broken):
    frames = []
    for vertical in (True, False):
        c = blank()
        if vertical:
            c.rect(7, 0, 8, 15, OUT)
            for y in range(1, 15, 3):
                c.rect(5, y, 10, y, P["w"]) if not broken or y < 6 else c.rect(9, y, 12, y + 1, P["w"])
            c.rect(7, 0, 7, 15, P["W"]) if not broken else c.rect(7, 0, 7, 6, P["W"])
        else:
            c.rect(0, 7, 15, 8, OUT)
            for x in range(1, 15, 3):
                if not broken or x < 6:
                    c.rect(x, 4, x, 11, P["w"])
                else:
                    c.rect(x, 9, x + 1, 12, P["w"])
            c.rect(0, 7, 15, 7, P["W"]) if not broken else c.rect(0, 7, 6, 7, P["W"])
        frames.append(c)
    return frames


# ---------------------------------------------------------------- people and animals

def person(rows):
    return from_art(rows, P)


def robber_frames(kind):
    down = person(art.ROBBER_DOWN)
    up = person(art.ROBBER_UP)
    right = person(art.ROBBER_RIGHT)
    if kind == "alive":
        return four_way(right, down, up)
    if kind == "gave_up":
        g = person(art.ROBBER_GIVE_UP)
        return [g, g, g, g]
    flat = person(art.ROBBER_LYING)
    if kind == "pit":
        c = blank()
        blob(c, ellipse(7.5, 9, 6.5, 5), (26, 22, 30), outline=False)
        c.paste(person(art.ROBBER_DOWN).shifted(0, 6), 0, 0)
        for y in range(12, 16):
            for x in range(16):
                if c.get(x, y)[3]:
                    c.set(x, y, (26, 22, 30))
        ring = Canvas(16, 16)
        blob(ring, ellipse(7.5, 9, 6.5, 5) - ellipse(7.5, 9, 5.2, 3.8), (120, 100, 80))
        c.paste(ring, 0, 0)
        return [c] * 4
    if kind == "shock":
        c = flat.copy()
        for (x, y) in ((1, 2), (2, 3), (1, 4), (13, 1), (14, 2), (13, 3), (7, 0), (8, 1)):
            c.set(x, y, P["y"])
        return [c] * 4
    if kind == "mauled":
        c = flat.copy()
        for (x, y) in ((5, 6), (6, 7), (9, 9), (10, 8), (4, 10)):
            c.set(x, y, P["x"])
        return [c] * 4
    if kind == "knocked":
        c = stars(flat.copy(), ((3, 1), (8, 1), (13, 2)))
        return [c] * 4
    if kind == "impaled":
        c = flat.copy()
        for x in range(2, 15, 3):
            c.set(x, 12, P["s"]), c.set(x, 13, P["s"]), c.set(x, 11, P["w"])
        return [c] * 4
    raise ValueError(kind)


def family(rows, alive):
    c = person(rows)
    if alive:
        return [c]
    return [stars(lying(c), ((2, 2), (7, 1), (12, 2)))]


def dog(state):
    if state == "sitting":
        return [person(art.DOG)]
    if state == "hunting":
        return [person(art.DOG_HUNTING)]
    if state == "asleep":
        return [zzz(person(art.DOG_CURLED))]
    if state == "dead":
        c = person(art.DOG_CURLED).tinted(lambda p: mix(p, (110, 100, 110), 0.45))
        c.set(11, 9, P["x"]), c.set(12, 10, P["x"]), c.set(12, 9, P["x"]), c.set(11, 10, P["x"])
        return [c]
    if state == "playing":
        c = person(art.DOG)
        c.disc(3, 13, 1.6, P["r"])
        return [c]
    raise ValueError(state)


def cat(state):
    c = person(art.CAT)
    if state == "hissing":
        c = c.shifted(0, -1)
        for (x, y) in ((14, 8), (15, 7), (15, 9)):
            c.set(x, y, P["w"])
        return [c]
    if state == "dead":
        return [c.rotated().rotated().shifted(0, 4).tinted(lambda p: mix(p, (110, 100, 110), 0.4))]
    return [c]


def parrot():
    right = person(art.PARROT_RIGHT)
    return four_way(right, person(art.PARROT_DOWN), person(art.PARROT_UP))


def chained_dog(state):
    tan = dict(P, g=(206, 168, 116, 255), G=(150, 112, 72, 255))
    right = from_art(art.BULLDOG_RIGHT, tan)
    down = from_art(art.BULLDOG_DOWN, tan)
    up = from_art(art.BULLDOG_UP, tan)
    for f in (down, up):
        f.rect(5, 9, 10, 9, P["r"])
    right.rect(9, 9, 11, 9, P["r"])
    frames = four_way(right, down, up)
    out = []
    for f in frames:
        c = blank()
        c.disc(2.5, 13.5, 1.5, P["G"])
        c.disc(2.5, 13.5, 0.6, OUT)
        c.paste(f, 0, 0)
        if state == "asleep":
            c = zzz(c.tinted(lambda p: mix(p, (90, 90, 130), 0.3)))
        elif state == "dead":
            c = c.tinted(lambda p: mix(p, (110, 100, 110), 0.5))
            c.set(5, 5, P["x"]), c.set(6, 6, P["x"])
        out.append(c)
    return out


def camera(state):
    frames = []
    for d in range(4):          # north, east, south, west
        c = blank()
        blob(c, box(7, 8, 8, 14), P["G"])
        body = {0: box(5, 2, 10, 7), 1: box(6, 4, 13, 8), 2: box(5, 5, 10, 10), 3: box(2, 4, 9, 8)}[d]
        blob(c, body, (190, 190, 198))
        lens = {0: (7, 2), 1: (12, 6), 2: (7, 9), 3: (3, 6)}[d]
        c.rect(lens[0], lens[1], lens[0] + (1 if d in (0, 2) else 0), lens[1] + (0 if d in (0, 2) else 1), OUT)
        light = {"idle": P["e"], "alarm": P["r"], "cut": P["G"]}[state]
        c.set(body and min(x for x, _ in body) + 1, min(y for _, y in body) + 1, light)
        if state == "alarm":
            for (x, y) in ((1, 1), (14, 1), (1, 14), (14, 14)):
                c.set(x, y, P["r"])
        if state == "cut":
            c.rect(9, 12, 10, 12, P["t"])
        frames.append(c)
    return frames


# ---------------------------------------------------------------- furniture

def table():
    c = blank()
    for (x, y) in ((3, 12), (12, 12)):
        c.rect(x, y, x, y + 2, WOOD_DARK)
    blob(c, box(2, 4, 13, 10), WOOD)
    c.rect(3, 11, 12, 11, WOOD_DARK)
    c.set(6, 6, P["w"]), c.set(7, 6, P["w"]), c.set(6, 7, P["W"])
    c.outline(OUT)
    return c


def bookshelf():
    c = blank()
    blob(c, box(2, 1, 13, 13), WOOD_DARK)
    colors = [P["r"], P["u"], P["e"], P["y"], P["P"], P["t"], P["c"]]
    rnd = random.Random(3)
    for shelf_y in (2, 6, 10):
        for x in range(3, 13):
            h = rnd.randint(2, 3)
            col = colors[rnd.randint(0, len(colors) - 1)]
            c.rect(x, shelf_y + 3 - h, x, shelf_y + 2, col)
        c.rect(3, shelf_y + 3, 12, shelf_y + 3, WOOD)
    c.rect(2, 14, 13, 14, OUT)
    return c


def bookshelf_shade():
    """Red anchors on the bottom row: the shelf darkens towards its foot."""
    c = Canvas(16, 16, (0, 0, 0, 255))
    for x in range(16):
        c.set(x, 13, (255, 0, 0))
        c.set(x, 4, (255, 255, 0))
    return c


def couch():
    c = blank()
    blob(c, box(1, 5, 14, 13), (76, 138, 96))
    blob(c, box(3, 7, 12, 11), (96, 164, 114), outline=False)
    c.rect(7, 7, 7, 11, (64, 120, 82))
    c.rect(1, 5, 2, 13, (60, 112, 76)), c.rect(13, 5, 14, 13, (60, 112, 76))
    return c


def potted_plant():
    c = blank()
    blob(c, box(5, 10, 10, 14), (176, 92, 60))
    leaves = ellipse(7.5, 5.5, 5.5, 4.5)
    blob(c, leaves, P["e"], dark=P["E"])
    for (x, y) in ((5, 4), (9, 3), (7, 7), (10, 6), (4, 6)):
        c.set(x, y, P["E"])
    return c


# ---------------------------------------------------------------- traps

def pit(state):
    c = blank()
    blob(c, box(1, 1, 14, 14), (92, 80, 70))
    c.rect(3, 3, 12, 12, (24, 20, 28))
    c.rect(3, 3, 12, 3, (60, 50, 46))
    if state == "bridged":
        blob(c, box(0, 6, 15, 9), WOOD_LIGHT)
        for x in (3, 12):
            c.set(x, 7, WOOD_DARK)
    return c


def pressure_plate(pressed):
    c = blank()
    blob(c, box(2, 2, 13, 13), (110, 110, 122))
    top = (160, 160, 170) if not pressed else (120, 120, 130)
    c.rect(4, 4 + (1 if pressed else 0), 11, 11, top)
    c.rect(4, 12, 11, 12, (80, 80, 92)) if not pressed else None
    c.rect(7, 7, 8, 8, P["y"] if pressed else (96, 96, 108))
    return c


def spike_trap(sprung):
    c = blank()
    blob(c, box(2, 2, 13, 13), (100, 96, 92))
    for y in (4, 7, 10):
        for x in (4, 7, 10):
            if sprung:
                c.set(x + 1, y, P["w"]), c.set(x + 1, y + 1, P["s"]), c.set(x, y + 1, P["g"]), c.set(x + 2, y + 1, P["G"])
            else:
                c.set(x + 1, y + 1, (56, 52, 52))
    return c


def electric_floor(live):
    c = blank()
    blob(c, box(1, 1, 14, 14), (84, 92, 104))
    for i in range(3, 13, 3):
        c.rect(i, 2, i, 13, (130, 140, 152))
        c.rect(2, i, 13, i, (130, 140, 152))
    if live:
        for (x, y) in ((4, 5), (5, 4), (8, 8), (9, 7), (11, 11), (10, 12), (5, 10), (12, 4)):
            c.set(x, y, P["y"])
        for i in range(3, 13, 3):
            c.set(i, i, P["f"])
    return c


def laser_grid(on):
    c = blank()
    blob(c, box(0, 5, 2, 12), (90, 90, 100))
    blob(c, box(13, 5, 15, 12), (90, 90, 100))
    c.set(1, 6, P["r"] if on else P["G"]), c.set(14, 6, P["r"] if on else P["G"])
    if on:
        for y in (7, 9, 11):
            c.rect(3, y, 12, y, (255, 64, 64))
    return c


# ---------------------------------------------------------------- power

def generator(on):
    c = blank()
    blob(c, box(2, 3, 13, 13), (196, 160, 60) if on else (120, 110, 90))
    c.rect(4, 5, 11, 11, (70, 66, 60))
    bolt = [(8, 5), (7, 6), (6, 7), (7, 7), (8, 7), (9, 7), (8, 8), (7, 9), (6, 10)]
    for (x, y) in bolt:
        c.set(x, y, P["y"] if on else P["G"])
    if not on:
        c.rect(12, 14, 14, 14, P["G"])
    return c


def cut_wire():
    c = blank()
    c.rect(1, 7, 5, 8, COPPER), c.rect(10, 7, 14, 8, COPPER)
    c.outline(OUT)
    c.set(6, 6, P["y"]), c.set(9, 9, P["y"])
    return c


def cable(horizontal, vertical):
    c = blank()
    ins = (60, 90, 160)
    if horizontal:
        c.rect(0, 6, 15, 9, OUT)
        c.rect(0, 7, 15, 8, ins)
        c.rect(0, 7, 15, 7, shade(ins, 1.3))
    if vertical:
        hv = (170, 70, 70)
        if horizontal:
            c.rect(5, 4, 10, 11, OUT)
            c.rect(6, 5, 9, 10, (200, 200, 210))
        c.rect(6, 0, 9, 15, OUT) if not horizontal else (c.rect(6, 0, 9, 3, OUT), c.rect(6, 12, 9, 15, OUT))
        for y in range(16):
            if not horizontal or y < 4 or y > 11:
                c.set(7, y, shade(hv, 1.3)), c.set(8, y, hv)
        if horizontal:
            c.rect(7, 6, 8, 9, hv)
    return c


def switch(on):
    c = blank()
    blob(c, box(3, 4, 12, 13), (200, 196, 186))
    c.rect(6, 7, 9, 11, (90, 90, 100))
    if on:
        c.rect(7, 3, 8, 8, P["g"]), c.rect(7, 2, 8, 2, P["e"])
    else:
        c.rect(7, 10, 8, 14, P["g"]), c.rect(7, 14, 8, 14, P["r"])
    c.set(4, 5, P["e"] if on else P["r"])
    return c


def lamp(lit):
    c = blank()
    if lit:
        glow = ellipse(7.5, 5, 7.5, 5.5)
        for (x, y) in glow:
            c.set(x, y, (250, 236, 170))
    c.rect(7, 8, 8, 13, P["G"])
    blob(c, box(4, 13, 11, 14), P["G"])
    shade_cells = {(x, y) for y in range(2, 8) for x in range(7 - (y - 2) // 2 - 2, 9 + (y - 2) // 2 + 2)}
    blob(c, shade_cells, P["f"] if lit else (200, 180, 130))
    return c


# ---------------------------------------------------------------- tools

def tool(name):
    c = blank()
    if name == "saw":
        blade = {(x, y) for x in range(2, 12) for y in range(6, 10) if y - 6 <= (x - 2) // 3 + 1}
        blob(c, box(2, 7, 11, 9), P["s"], dark=P["g"])
        for x in range(2, 12, 2):
            c.set(x, 10, P["g"])
        blob(c, box(11, 5, 14, 10), WOOD)
        c.rect(12, 7, 13, 8, OUT)
    elif name == "crowbar":
        pts = [(3, 13), (4, 12), (5, 11), (6, 10), (7, 9), (8, 8), (9, 7), (10, 6), (11, 5), (11, 4), (11, 3), (12, 2), (13, 2)]
        for (x, y) in pts:
            c.rect(x, y, x + 1, y + 1, P["r"])
        c.outline(OUT)
        c.set(3, 14, P["R"])
    elif name == "plank":
        blob(c, box(1, 5, 14, 10), WOOD_LIGHT, dark=WOOD_DARK)
        c.rect(2, 7, 13, 7, WOOD)
        c.set(3, 6, OUT), c.set(12, 9, OUT)
    elif name == "drugged_meat":
        blob(c, ellipse(7, 8, 5.5, 4.5), (200, 70, 70), dark=P["R"])
        c.disc(7, 8, 1.6, (240, 220, 210))
        for (x, y) in ((12, 3), (13, 5), (11, 2)):
            c.set(x, y, P["e"])
    elif name == "wire_cutters":
        for i in range(6):
            c.set(3 + i, 12 - i, P["r"]), c.set(4 + i, 13 - i, P["r"])
            c.set(8 - i + 5, 12 - i + 0, P["u"]) if False else None
        for i in range(6):
            c.set(12 - i, 12 - i, P["u"]), c.set(11 - i, 13 - i, P["u"])
        c.rect(7, 4, 8, 7, P["s"])
        c.set(6, 2, P["s"]), c.set(9, 2, P["s"]), c.set(6, 3, P["s"]), c.set(9, 3, P["s"])
        c.outline(OUT)
    elif name == "dart_gun":
        blob(c, box(2, 5, 13, 8), (90, 96, 110))
        blob(c, box(8, 9, 11, 13), WOOD)
        c.rect(13, 6, 14, 6, P["e"])
        c.rect(3, 6, 9, 6, (140, 146, 160))
    elif name == "explosive":
        for x0 in (3, 7, 11):
            blob(c, box(x0 - 1, 6, x0 + 1, 14), P["r"], outline=False)
        c.outline(OUT)
        c.rect(2, 9, 12, 10, (200, 190, 170))
        c.line(7, 5, 9, 2, P["W"])
        c.set(10, 1, P["t"]), c.set(9, 1, P["y"])
    else:
        raise ValueError(name)
    return c


def plank_shade():
    c = Canvas(16, 16, (0, 0, 0, 255))
    for x in range(16):
        c.set(x, 10, (255, 0, 0))
        c.set(x, 6, (255, 255, 0))
    return c


# ---------------------------------------------------------------- paintings

def painting(index):
    """Twelve small oil-style pictures, 32 x 32."""
    rnd = random.Random(100 + index)
    c = Canvas(32, 32, (0, 0, 0, 255))

    def grad(top, bottom, y0=0, y1=31):
        for y in range(y0, y1 + 1):
            t = (y - y0) / max(1, y1 - y0)
            for x in range(32):
                col = mix(top, bottom, t)
                if (x + y) % 2 and t * 8 % 1 > 0.5:
                    col = mix(top, bottom, min(1, t + 0.06))
                c.set(x, y, col)

    def hill(base_y, amp, freq, phase, col):
        for x in range(32):
            import math
            h = int(base_y + amp * math.sin(x * freq + phase))
            for y in range(h, 32):
                c.set(x, y, col if (x * 3 + y) % 7 else shade(col, 0.9))

    if index == 1:      # rolling hills under a noon sun
        grad((120, 180, 236), (200, 226, 246), 0, 20)
        c.disc(24, 7, 3.5, (252, 236, 150))
        hill(20, 2, 0.3, 0, (96, 168, 84))
        hill(25, 2, 0.22, 2, (64, 130, 64))
    elif index == 2:    # seascape with a sailing boat
        grad((150, 190, 230), (230, 210, 190), 0, 18)
        grad((60, 110, 170), (30, 60, 110), 19, 31)
        for x in range(12, 22):
            c.set(x, 20, (110, 70, 40)), c.set(x + 1, 21, (110, 70, 40)) if x < 20 else None
        for y in range(10, 20):
            c.set(16, y, (80, 60, 40))
            for x in range(17, 17 + (y - 10) // 2 + 1):
                c.set(x, y, (244, 240, 230))
    elif index == 3:    # moonlit night over the town
        grad((16, 20, 52), (50, 50, 96))
        c.disc(8, 8, 4, (240, 236, 200))
        c.disc(10, 7, 3.5, mix((16, 20, 52), (50, 50, 96), 0.2))
        for _ in range(14):
            c.set(rnd.randint(0, 31), rnd.randint(0, 16), (250, 250, 220))
        for i, h in enumerate((20, 16, 22, 18, 14, 19)):
            c.rect(i * 6, h, i * 6 + 5, 31, (28, 28, 40))
            c.set(i * 6 + 2, h + 3, (250, 220, 120))
    elif index == 4:    # still life: fruit bowl
        grad((120, 90, 70), (80, 60, 50))
        c.rect(0, 22, 31, 31, (150, 110, 80))
        for (x, y, r, col) in ((11, 17, 4, (210, 50, 50)), (19, 17, 4, (240, 180, 60)), (15, 13, 4, (110, 170, 70))):
            c.disc(x, y, r, col)
            c.set(x - 1, y - 2, (255, 240, 220))
        for x in range(7, 25):
            for y in range(20, 26):
                if ((x - 16) / 9) ** 2 + ((y - 20) / 6) ** 2 <= 1:
                    c.set(x, y, (220, 220, 232))
    elif index == 5:    # portrait of a lady in blue
        grad((70, 90, 70), (40, 60, 50))
        c.disc(16, 12, 6, (232, 190, 160))
        for y in range(4, 20):
            for x in range(8, 25):
                if ((x - 16) / 8) ** 2 + ((y - 10) / 7) ** 2 <= 1 and not ((x - 16) / 5.5) ** 2 + ((y - 13) / 6) ** 2 <= 1:
                    c.set(x, y, (90, 56, 36))
        c.set(14, 12, (40, 30, 30)), c.set(18, 12, (40, 30, 30)), c.rect(15, 15, 17, 15, (180, 80, 80))
        for y in range(20, 32):
            for x in range(16 - (y - 14), 16 + (y - 14)):
                c.set(x, y, (60, 90, 170))
    elif index == 6:    # abstract blocks
        c.rect(0, 0, 31, 31, (236, 230, 216))
        blocks = [(2, 2, 17, 14, (200, 40, 40)), (19, 2, 29, 8, (240, 200, 40)), (2, 16, 10, 29, (40, 70, 160)),
                  (12, 16, 29, 22, (236, 230, 216)), (19, 10, 29, 29, (30, 30, 40))]
        for (x0, y0, x1, y1, col) in blocks:
            c.rect(x0, y0, x1, y1, col)
        for v in (1, 18, 11, 30):
            c.rect(v, 0, v, 31, (20, 20, 24))
        for h in (1, 15, 30):
            c.rect(0, h, 31, h, (20, 20, 24))
    elif index == 7:    # sunflowers
        grad((230, 200, 120), (200, 150, 80))
        c.rect(8, 20, 23, 31, (120, 90, 160))
        for (x, y) in ((10, 10), (17, 7), (22, 13), (14, 15)):
            c.rect(x, y + 3, x, 21, (70, 120, 50))
            for a in range(8):
                import math
                c.disc(x + 3 * math.cos(a * 0.785), y + 3 * math.sin(a * 0.785), 1.3, (250, 210, 40))
            c.disc(x, y, 1.8, (110, 70, 30))
    elif index == 8:    # snowy mountains
        grad((170, 200, 230), (220, 232, 244), 0, 31)
        for (px, py, w) in ((10, 6, 13), (22, 10, 12)):
            for y in range(py, 32):
                half = (y - py) * w // 20 + 1
                for x in range(px - half, px + half):
                    col = (240, 244, 250) if y < py + 5 else ((110, 110, 130) if (x + y) % 5 else (90, 90, 110))
                    c.set(x, y, col)
        c.rect(0, 27, 31, 31, (60, 110, 70))
    elif index == 9:    # a red house in a meadow
        grad((150, 200, 240), (210, 230, 240), 0, 21)
        c.rect(0, 22, 31, 31, (100, 170, 80))
        c.rect(9, 14, 22, 25, (190, 60, 50))
        for i in range(8):
            c.rect(8 + i, 14 - i, 23 - i, 14 - i, (90, 60, 50))
        c.rect(14, 19, 17, 25, (90, 60, 40)), c.rect(10, 16, 12, 18, (240, 240, 200)), c.rect(19, 16, 21, 18, (240, 240, 200))
    elif index == 10:   # the family cat
        grad((200, 170, 130), (160, 120, 90))
        for y in range(10, 30):
            for x in range(6, 26):
                if ((x - 16) / 10) ** 2 + ((y - 21) / 10) ** 2 <= 1:
                    c.set(x, y, (230, 140, 60) if (x + y // 3) % 4 else (190, 100, 40))
        c.disc(16, 12, 6, (230, 140, 60))
        for s in (-1, 1):
            for i in range(4):
                c.rect(16 + s * (4 - i), 4 + i, 16 + s * 5, 4 + i, (230, 140, 60))
        c.rect(13, 11, 14, 12, (60, 130, 60)), c.rect(18, 11, 19, 12, (60, 130, 60)), c.set(16, 14, (200, 90, 100))
    elif index == 11:   # a storm at sea
        grad((60, 64, 80), (110, 110, 120), 0, 16)
        grad((40, 70, 90), (20, 40, 60), 17, 31)
        import math
        for x in range(32):
            y = int(17 + 2 * math.sin(x * 0.6))
            c.set(x, y, (230, 240, 240)), c.set(x, y + 1, (160, 190, 200))
        c.line(20, 2, 17, 9, (250, 250, 200)), c.line(17, 9, 21, 9, (250, 250, 200)), c.line(21, 9, 18, 16, (250, 250, 200))
    else:               # sunset over a lake
        grad((250, 150, 80), (150, 60, 110), 0, 17)
        c.disc(16, 17, 6, (255, 220, 120))
        grad((90, 50, 90), (40, 30, 60), 18, 31)
        for y in range(19, 31, 2):
            w = 6 - (y - 19) // 3
            c.rect(16 - w, y, 16 + w, y, (250, 190, 110))
        hill(16, 1, 0.5, 1, (50, 30, 50)) if False else None
    return c
