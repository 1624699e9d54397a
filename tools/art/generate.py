#!/usr/bin/env python3
"""Writes Bricklore's shipped data set: pictures, element folders and rules.

    tools/art/generate.py [--data DIR] [--preview FILE.tga]

Deterministic: running it twice gives byte-identical files.  It never writes
or removes signature files; re-sign with the authoring tool after a change.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from pixels import Canvas, stack, write_tga  # noqa: E402
import content  # noqa: E402
import gui  # noqa: E402
import icon  # noqa: E402
import sprites  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
FONT_DIR = "/usr/share/fonts/X11/misc"
GENERATED_SUFFIXES = (".tga", "info.txt", "plural.txt", "reach.txt", "groupWith.txt",
                      "properties.txt", "subInfo.txt")


def write_text(path, text):
    with open(path, "w", newline="\n") as f:
        f.write(text)


def clean_generated(folder):
    """Removes what an earlier run wrote, keeping signature files."""
    if not os.path.isdir(folder):
        return
    for root, dirs, files in os.walk(folder):
        for f in files:
            if f.endswith(GENERATED_SUFFIXES) and "Signature" not in f:
                os.remove(os.path.join(root, f))


def prune_stale(folder):
    """Removes folders an earlier run wrote for elements or states that are
    gone: after cleaning, such a folder holds nothing but old signatures,
    which the loaders would otherwise still count as a state slot."""
    for root, dirs, files in os.walk(folder, topdown=False):
        if root == folder:
            continue
        if all("Signature" in f for f in files) and not any(
                os.path.exists(os.path.join(root, d)) for d in dirs):
            for f in files:
                os.remove(os.path.join(root, f))
            os.rmdir(root)


def graphics(out):
    os.makedirs(out, exist_ok=True)
    pics = {
        "loading.tga": gui.loading(0), "loading2.tga": gui.loading(1), "loading3.tga": gui.loading(2),
        "responseWarning.tga": gui.response_warning(),
        "toolTarget.tga": gui.tool_target(), "toolTargetBorder.tga": gui.tool_target_border(),
        "left.tga": gui.leave_sign(),
        "moveUp.tga": gui.arrow(16, "up"), "moveLeft.tga": gui.arrow(16, "left"),
        "moveDown.tga": gui.arrow(16, "down"), "moveRight.tga": gui.arrow(16, "right"),
        "diffHighlightsOn.tga": gui.diff_highlights(True), "diffHighlightsOff.tga": gui.diff_highlights(False),
        "buy.tga": gui.buy(),
        "up.tga": gui.small_arrow("up"), "down.tga": gui.small_arrow("down"),
        "skull.tga": gui.skull(),
        "musicOn.tga": gui.music(True), "musicOff.tga": gui.music(False),
        "safeMoveOn.tga": gui.safe_move(True), "safeMoveOff.tga": gui.safe_move(False),
        "checkMark.tga": gui.check_mark(True), "checkMarkOff.tga": gui.check_mark(False),
        "gridView.tga": gui.grid_view(), "more.tga": gui.more(),
        "frame.tga": gui.frame(), "bidMarker.tga": gui.bid_marker(),
        "eyedropperOn.tga": gui.eyedropper(True), "eyedropperOff.tga": gui.eyedropper(False),
        "windowIcon.tga": icon.window_icon(),
    }
    for name, pic in pics.items():
        write_tga(os.path.join(out, name), pic)
    fonts = {
        # The font code lifts every line by a quarter cell and counts half a
        # cell as the font's height (buttons and text fields are sized from
        # it), so a glyph belongs in the lower half of its cell: 6x9 in rows
        # 7..15 of the 16, 4x6 in rows 2..7 of the 8.  Text then sits centred
        # on the line it is drawn at.  The 6x9 digits keep their ink within
        # 5 px, as the number font's 5 + 1 px advance needs.
        "font_8_16.tga": gui.font_sheet(os.path.join(FONT_DIR, "6x9.pcf.gz"), 8, 16, 7),
        "font_4_8.tga": gui.font_sheet(os.path.join(FONT_DIR, "4x6.pcf.gz"), 4, 8, 2),
    }
    for name, pic in fonts.items():
        write_tga(os.path.join(out, name), pic, alpha=False)
    pics.update(fonts)
    return pics


def objects(root):
    base = os.path.join(root, "houseObjects")
    clean_generated(base)
    rendered = []
    for folder, oid, desc, group, states in content.OBJECTS:
        d = os.path.join(base, folder)
        os.makedirs(d, exist_ok=True)
        write_text(os.path.join(d, "info.txt"), '%d "%s"\n' % (oid, desc))
        if group:
            write_text(os.path.join(d, "groupWith.txt"), " ".join(group) + "\n")
        for num, recipe in sorted(states.items()):
            sd = os.path.join(d, str(num))
            os.makedirs(sd, exist_ok=True)
            write_text(os.path.join(sd, "properties.txt"), "\n".join(recipe["props"]) + ("\n" if recipe["props"] else ""))
            if recipe["sub"]:
                write_text(os.path.join(sd, "subInfo.txt"), '"%s"\n' % recipe["sub"])
            front = recipe["front"]()
            write_tga(os.path.join(sd, folder + ".tga"), stack(front))
            layers = {"front": front}
            if recipe["behind"]:
                layers["behind"] = recipe["behind"]()
                assert len(layers["behind"]) == len(front)
                write_tga(os.path.join(sd, folder + "_behind.tga"), stack(layers["behind"]))
            if recipe["under"]:
                layers["under"] = recipe["under"]()
                assert len(layers["under"]) == len(front)
                write_tga(os.path.join(sd, folder + "_under.tga"), stack(layers["under"]))
            if recipe["shade"]:
                write_tga(os.path.join(sd, folder + "_shadeMap.tga"), recipe["shade"](), alpha=False)
            rendered.append((folder, num, layers))
    return rendered


def tools(root):
    base = os.path.join(root, "tools")
    clean_generated(base)
    rendered = []
    for folder, tid, desc, plural, reach, shade in content.TOOLS:
        d = os.path.join(base, folder)
        os.makedirs(d, exist_ok=True)
        write_text(os.path.join(d, "info.txt"), '%d "%s"\n' % (tid, desc))
        write_text(os.path.join(d, "plural.txt"), '"%s"\n' % plural)
        if reach != 1:
            write_text(os.path.join(d, "reach.txt"), "%d\n" % reach)
        pic = sprites.tool(folder)
        write_tga(os.path.join(d, folder + ".tga"), pic)
        if shade:
            write_tga(os.path.join(d, folder + "_shadeMap.tga"), shade(), alpha=False)
        rendered.append((folder, pic))
    return rendered


def gallery(root):
    base = os.path.join(root, "gallery")
    clean_generated(base)
    rendered = []
    for pid, title in content.PAINTINGS:
        folder = "painting_%02d" % pid
        d = os.path.join(base, folder)
        os.makedirs(d, exist_ok=True)
        write_text(os.path.join(d, "info.txt"), '%d "%s"\n' % (pid, title))
        pic = sprites.painting(pid)
        write_tga(os.path.join(d, folder + ".tga"), pic)
        rendered.append((folder, pic))
    return rendered


def transitions(root):
    write_text(os.path.join(root, "transitions.txt"), "\n".join(content.TRANSITIONS) + "\n")


# ---------------------------------------------------------------- preview

def scaled(c, k):
    out = Canvas(c.w * k, c.h * k)
    for y in range(c.h):
        for x in range(c.w):
            p = c.get(x, y)
            for dy in range(k):
                for dx in range(k):
                    out.px[(y * k + dy) * out.w + x * k + dx] = p
    return out


def blend_onto(dst, src, ox, oy):
    for y in range(src.h):
        for x in range(src.w):
            p = src.get(x, y)
            if p[3] > 0 and dst.inside(ox + x, oy + y):
                dst.px[(oy + y) * dst.w + ox + x] = (p[0], p[1], p[2], 255)


DEMO = [
    "EEEEEEEEEEEEE",
    "E....B....S.E",
    "E.w..B.V..S.E",
    "E....B....S.E",
    "EBBDBBBBWBSSE",
    "E...........E",
    "s.......c...E",
    "E.GRR=r..P..E",
    "EBBBB|BBBBBBE",
    "E..d..T.s..lE",
    "E.........y.E",
    "E.k..p..z.#.E",
    "EEEEEEEEEEEEE",
]
DEMO_KEY = {"E": "wall_exterior", "B": "wall_brick", "S": "wall_steel", "D": "door_wood", "W": "window",
            "V": "vault_goal", "w": "wife", "s": "son", "d": "daughter", "c": "cat", "G": "generator",
            "R": "wire", "=": "wire_horizontal", "r": "wire", "|": "door_power", "P": "pit", "T": "table",
            "l": "lamp", "y": "couch", "k": "bookshelf", "p": "pressure_plate", "z": "spike_trap", "#": "potted_plant"}


def demo_house(rendered, night):
    frames = {(f, n): layers for (f, n, layers) in rendered}
    props = {}
    for folder, oid, desc, group, states in content.OBJECTS:
        props[folder] = (states, group)
    D = len(DEMO)
    cells = {}
    for row, line in enumerate(DEMO):
        for col, ch in enumerate(line):
            if ch in DEMO_KEY:
                cells[(col, row)] = DEMO_KEY[ch]
    if (0, 6) in cells and cells[(0, 6)] == "son":
        del cells[(0, 6)]

    def group_ok(a, b):
        return a == b or b in props[a][1]

    def nframes(name):
        return len(frames[(name, 0)]["front"])

    def has(name, p):
        return p in props[name][0][0]["props"]

    canvas = Canvas(D * 14 + 2, D * 14 + 2, (30, 30, 36, 255))
    floor = frames[("floor", 1 if night else 0)]["front"][0]
    for row in range(D):
        for col in range(D):
            blend_onto(canvas, floor, col * 14, row * 14)
    for row in range(D):
        for col in range(D):
            name = cells.get((col, row))
            if not name:
                continue
            n = nframes(name)
            o = 0
            if n == 16:
                for bit, (dx, dy) in ((1, (0, -1)), (2, (1, 0)), (4, (0, 1)), (8, (-1, 0))):
                    nb = cells.get((col + dx, row + dy))
                    if nb and group_ok(name, nb) and nframes(nb) == 16:
                        o |= bit
            elif n == 2:
                nb = lambda dx, dy: cells.get((col + dx, row + dy))
                if nb(0, -1) and nb(0, 1) and has(nb(0, -1), "wall") and has(nb(0, 1), "wall"):
                    o = 0
                else:
                    o = 1
            elif n == 4:
                o = 1
            layers = frames[(name, 0)]
            if "under" in layers:
                blend_onto(canvas, layers["under"][o].tinted(lambda p: (p[0] // 2, p[1] // 2, p[2] // 2, p[3])), col * 14, row * 14)
            blend_onto(canvas, layers["front"][o], col * 14, row * 14)
    return canvas


def preview(path, pics, rendered, tool_pics, paintings):
    k = 3
    items = []
    for folder, num, layers in rendered:
        for layer in ("under", "front", "behind"):
            for f in layers.get(layer, []):
                items.append(f)
    for _, p in tool_pics:
        items.append(p)
    cols = 24
    rows = (len(items) + cols - 1) // cols
    cell = 16 * k + 4
    house = scaled(demo_house(rendered, False), 2)
    house2 = scaled(demo_house(rendered, True), 2)
    width = max(cols * cell, house.w * 2 + 12)
    gui_h = 48 * k
    height = rows * cell + 36 * k * 1 + 40 + gui_h + house.h + 20 + 16 * 16 + 20
    sheet = Canvas(width, height, (52, 50, 60, 255))
    for i, f in enumerate(items):
        blend_onto(sheet, scaled(f, k), (i % cols) * cell + 2, (i // cols) * cell + 2)
    y = rows * cell + 8
    x = 2
    for _, p in paintings:
        blend_onto(sheet, scaled(p, 2), x, y)
        x += 32 * 2 + 6
    y += 72
    x = 2
    for name, p in pics.items():
        if name.startswith("font"):
            continue
        blend_onto(sheet, scaled(p, k), x, y)
        x += p.w * k + 6
        if x > width - 60:
            x = 2
            y += 16 * k + 6
    y += 16 * k + 10
    blend_onto(sheet, house, 2, y)
    blend_onto(sheet, house2, house.w + 10, y)
    y += house.h + 10
    blend_onto(sheet, pics["font_8_16.tga"], 2, y)
    blend_onto(sheet, scaled(pics["font_4_8.tga"], 2), 140, y)
    write_tga(path, sheet, alpha=False)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--data", default=os.path.join(REPO, "data"), help="data folder to write")
    ap.add_argument("--preview", help="also write a preview sheet (TGA) to this path")
    args = ap.parse_args()
    root = os.path.join(args.data, "gameElements")
    os.makedirs(root, exist_ok=True)
    pics = graphics(os.path.join(args.data, "graphics"))
    rendered = objects(root)
    tool_pics = tools(root)
    paintings = gallery(root)
    transitions(root)
    for family in ("houseObjects", "tools", "gallery"):
        prune_stale(os.path.join(root, family))
    if args.preview:
        preview(args.preview, pics, rendered, tool_pics, paintings)
    return 0


if __name__ == "__main__":
    sys.exit(main())
