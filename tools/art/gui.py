"""Interface pictures of the graphics folder: icons, markers, buttons, fonts."""

from pixels import Canvas, shade
from palette import P, OUT
from pcffont import PCFFont

WHITE = (240, 240, 232, 255)
GOLD = P["y"]


def arrow(size, direction, color=WHITE):
    """A solid outlined arrow pointing up, right, down or left."""
    c = Canvas(size, size)
    mid = (size - 1) / 2.0
    head = size // 2
    for y in range(size):
        for x in range(size):
            # arrow pointing up in a unit square
            u, v = x, y
            if y < head:
                inside = abs(x - mid) <= y * 0.95 and y >= 1
            else:
                inside = abs(x - mid) <= size * 0.16 and y <= size - 2
            if inside:
                c.set(u, v, color)
    c.outline(OUT)
    turns = {"up": 0, "right": 1, "down": 2, "left": 3}[direction]
    for _ in range(turns):
        c = c.rotated()
    return c


def small_arrow(direction):
    from pixels import from_art
    import characters
    c = from_art(characters.ARROW_UP_SMALL, {"o": OUT, "w": WHITE})
    return c if direction == "up" else from_art(characters.ARROW_UP_SMALL[::-1], {"o": OUT, "w": WHITE})


def tool_target():
    c = Canvas(16, 16)
    c.rect(1, 1, 14, 14, WHITE)
    return c


def tool_target_border():
    c = Canvas(16, 16)
    c.frame(1, 1, 14, 14, WHITE)
    for (x, y) in ((2, 2), (13, 2), (2, 13), (13, 13)):
        c.set(x, y, WHITE)
    return c


def leave_sign():
    c = Canvas(16, 16)
    c.rect(8, 2, 13, 13, (150, 98, 56))
    c.frame(8, 2, 13, 13, OUT)
    c.set(9, 8, GOLD)
    a = arrow(9, "left", P["e"])
    c.paste(a, 0, 4)
    return c


def loading(phase):
    """Three frames of a ring of eight dots with a bright head and a fading
    tail; the page cross-fades them 0-1-2-1, so the head seems to circle."""
    import math
    c = Canvas(16, 16)
    head = phase * 3
    for i in range(8):
        ang = -math.pi / 2 + i * math.pi / 4
        x = 7.5 + 5.3 * math.cos(ang)
        y = 7.5 + 5.3 * math.sin(ang)
        behind = (head - i) % 8
        col = {0: WHITE, 1: (200, 200, 206, 255), 2: (150, 150, 160, 255)}.get(behind, (96, 96, 108, 255))
        c.disc(x, y, 1.7 if behind == 0 else 1.3, col)
    return c


def response_warning():
    c = Canvas(12, 12)
    for y in range(1, 11):
        half = (y - 1) * 0.55
        for x in range(12):
            if abs(x - 5.5) <= half + 0.3:
                c.set(x, y, P["t"])
    c.outline(OUT)
    c.rect(5, 4, 6, 7, OUT), c.rect(5, 9, 6, 9, OUT)
    return c


def diff_highlights(on):
    """16 x 8: the edit page's toggle shares its place with a one-unit-high
    text button, and a file sprite button is twice its picture's size."""
    c = Canvas(16, 8)
    c.rect(0, 0, 15, 7, OUT)
    c.rect(1, 1, 14, 6, (60, 56, 70))
    for i, x in enumerate((2, 6, 10)):
        col = (17, 175, 116) if on and i == 1 else (120, 116, 130)
        c.rect(x + 1, 2, x + 3, 5, col)
    if not on:
        c.line(1, 6, 14, 1, P["r"])
    return c


def buy():
    c = Canvas(9, 9)
    c.rect(1, 1, 7, 7, (17, 175, 116))
    c.rect(4, 2, 4, 6, WHITE), c.rect(2, 4, 6, 4, WHITE)
    c.frame(0, 0, 8, 8, OUT)
    c.set(0, 8, (0, 0, 0, 0))
    return c


def skull():
    rows = [
        "..ooooo..",
        ".owwwwwo.",
        "owwwwwwwo",
        "owoowoowo",
        "owoowoowo",
        "owwwowwwo",
        ".owwwwwo.",
        "..owowo..",
        "...ooo...",
    ]
    from pixels import from_art
    return from_art(rows, P)


def music(on):
    c = Canvas(12, 12)
    note = [(3, 8), (4, 8), (3, 9), (4, 9), (2, 9), (5, 9), (3, 10), (4, 10), (2, 8)]
    for (x, y) in note:
        c.set(x, y, WHITE)
    c.rect(5, 1, 5, 9, WHITE)
    c.rect(6, 1, 9, 2, WHITE), c.rect(9, 3, 9, 4, WHITE)
    c.outline(OUT)
    if not on:
        c.line(0, 11, 11, 0, P["r"])
        c.line(1, 11, 11, 1, P["r"])
    return c


def safe_move(on):
    c = Canvas(12, 12)
    col = (17, 175, 116) if on else (140, 140, 150)
    for y in range(1, 11):
        half = 4 if y < 7 else 4 - (y - 6)
        for x in range(12):
            if abs(x - 5.5) <= half:
                c.set(x, y, col)
    c.outline(OUT)
    if on:
        for (x, y) in ((3, 5), (4, 6), (5, 7), (6, 6), (7, 5), (8, 4)):
            c.set(x, y, WHITE)
    return c


def check_mark(on):
    c = Canvas(12, 12)
    c.rect(1, 1, 10, 10, (40, 40, 52))
    c.frame(1, 1, 10, 10, WHITE)
    if on:
        for (x, y) in ((3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (8, 4), (3, 5), (4, 6), (5, 7), (6, 6), (7, 5)):
            c.set(x, y, (17, 175, 116))
    return c


def grid_view():
    c = Canvas(7, 7)
    for y in (0, 4):
        for x in (0, 4):
            c.rect(x, y, x + 2, y + 2, WHITE)
    return c


def more():
    c = Canvas(16, 8)
    for x in (4, 8, 12):
        c.rect(x - 1, 3, x, 4, WHITE)
    return c


def frame():
    c = Canvas(32, 32)
    gold, dark, light = (196, 150, 64, 255), (122, 86, 36, 255), (240, 210, 120, 255)
    for y in range(32):
        for x in range(32):
            d = min(x, y, 31 - x, 31 - y)
            if d <= 2:
                col = gold
                if d == 0:
                    col = OUT
                elif x < 31 - y and (x == d or y == d):
                    col = light
                elif x == 31 - d or y == 31 - d:
                    col = dark
                c.set(x, y, col)
    c.set(0, 31, (0, 0, 0, 0))
    return c


def bid_marker():
    """A red price tag with a punched hole and a white dollar stroke."""
    c = Canvas(10, 10)
    for y in range(1, 9):
        for x in range(1, 9):
            if x + (8 - y) >= 3 and x + y >= 3:
                c.set(x, y, P["r"])
    c.outline(OUT)
    c.set(3, 3, OUT)
    c.rect(5, 3, 6, 3, WHITE), c.rect(5, 4, 5, 4, WHITE), c.rect(5, 5, 6, 5, WHITE)
    c.rect(6, 6, 6, 6, WHITE), c.rect(5, 7, 6, 7, WHITE)
    return c


def eyedropper(on):
    c = Canvas(16, 16)
    col = WHITE if on else (120, 120, 130, 255)
    for i in range(8):
        c.rect(3 + i, 11 - i, 4 + i, 12 - i, col)
    c.rect(10, 2, 13, 5, P["r"] if on else (90, 90, 100, 255))
    c.outline(OUT)
    if on:
        c.set(2, 14, (80, 160, 240)), c.set(2, 13, (80, 160, 240))
    return c


# ---------------------------------------------------------------- fonts

def font_sheet(pcf_path, cell_w, cell_h, top, narrow=None, narrow_chars="", narrow_shift=0):
    """A 16 x 16 grid of glyph cells: white ink on black, byte c in column
    c mod 16 and row c div 16; glyph baselines sit `top` + ascent rows down.

    Characters in `narrow_chars` come from the `narrow` font instead (same
    family and height), shifted right by `narrow_shift`: the digits of the
    fixed-width number font advance by only 5 + 1 px, so their ink must stay
    within 5 px to keep a gap between them."""
    font = PCFFont(pcf_path)
    alt = PCFFont(narrow) if narrow else None
    sheet = Canvas(cell_w * 16, cell_h * 16, (0, 0, 0, 255))
    for code in range(256):
        if code < 33 or 127 <= code < 161:
            continue            # control codes and the blank space stay empty
        g = font.glyph(code)
        shift = 0
        if alt is not None and chr(code) in narrow_chars:
            g = alt.glyph(code)
            shift = narrow_shift
        if g is None:
            continue
        ox = (code % 16) * cell_w + shift
        oy = (code // 16) * cell_h
        base = top + font.ascent
        for r, row in enumerate(g.rows):
            y = base - g.ascent + r
            for bx, bit in enumerate(row):
                x = g.left + bx
                if bit and 0 <= x + shift < cell_w and 0 <= y < cell_h:
                    sheet.set(ox + x, oy + y, (255, 255, 255, 255))
    return sheet
