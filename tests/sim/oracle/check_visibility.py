#!/usr/bin/env python3
"""The robber's line of sight against an implementation of its steps written
here, step by step from the rules: corner-leak closing, rays in 1260ths of a
vis cell, the tile flood, the vis-cell flood, notch filling, the under-slip
widening, the half-cell shift and the one-row lift, and the punch-through.
All four outputs (seen tiles, visible target, under-slip target, punch
targets) are compared on hand-made houses with answers worked out here and
on thousands of random windows.

    check_visibility.py VISIBILITY_CLI [COUNT]
"""
import math
import random
import subprocess
import sys

T = 13          # tiles per side
V = 26          # vis cells per side


def tdiv(a, b):
    """Integer division truncating towards zero, as the game's integers do."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def line_of_sight(rx, ry, vb, thin, punch):
    def tile(x, y):
        return x + y * T

    def vb_at(x, y):
        return 0 <= x < T and 0 <= y < T and vb[tile(x, y)]

    # 1. Between walls.
    between = (vb_at(rx - 1, ry) and vb_at(rx + 1, ry)) or (vb_at(rx, ry - 1) and vb_at(rx, ry + 1))
    # 2. Blocking map.
    blocking = list(vb)
    # 3. Corner leaks, found on the map of step 2, then closed on the far side.
    leaks = []
    for y in range(T - 1):
        for x in range(T - 1):
            ll, lr = vb[tile(x, y)], vb[tile(x + 1, y)]
            ul, ur = vb[tile(x, y + 1)], vb[tile(x + 1, y + 1)]
            if ll and ur and not ul and not lr:
                leaks.append((1, (x, y + 1), (x + 1, y)))
            elif ul and lr and not ll and not ur:
                leaks.append((2, (x, y), (x + 1, y + 1)))
    for case, a, b in leaks:
        if case == 1:
            if rx <= a[0] and ry >= a[1]:
                blocking[tile(*b)] = True
            elif rx >= b[0] and ry <= b[1]:
                blocking[tile(*a)] = True
        else:
            if rx <= a[0] and ry <= a[1]:
                blocking[tile(*b)] = True
            elif rx >= b[0] and ry >= b[1]:
                blocking[tile(*a)] = True

    # 4. Rays.
    visible = [False] * (V * V)
    hits = [0] * (T * T)
    seen = [False] * (T * T)
    queued = []
    ex, ey = (2 * rx + 1) * 1260, (2 * ry + 1) * 1260
    for v in range(V):
        for u in range(V):
            y = V - 1 - v
            tx, ty = 630 + 1260 * u, 630 + 1260 * y
            t = tile(u // 2, y // 2)
            dx, dy = tx - ex, ty - ey
            n = math.isqrt(dx * dx + dy * dy) // 356
            excused = 0
            hit = False
            s = 1
            while s < n - 1:
                sx, sy = ex + tdiv(dx * s, n), ey + tdiv(dy * s, n)
                st = tile(sx // 2520, sy // 2520)
                if st == t and excused < 2:
                    excused += 1
                elif blocking[st]:
                    hit = True
                    break
                s += 1
            cell = u + v * V
            if hit:
                continue
            visible[cell] = True
            hits[t] += 1
            if not blocking[t] or vb[t]:
                seen[t] = True
            if blocking[t]:
                visible[cell] = False
                hits[t] -= 1
                near = abs(u // 2 - rx) <= 1 and abs(y // 2 - ry) <= 1
                if (between and vb[t] and near) or thin[t]:
                    queued.append(cell)

    # 5. Tiles connected to the robber through seen open tiles.
    reached = [False] * (T * T)
    expanded = [False] * (T * T)
    stack = [(rx, ry)]
    reached[tile(rx, ry)] = True
    expanded[tile(rx, ry)] = True
    while stack:
        x, y = stack.pop()
        for nx, ny in ((x, y - 1), (x, y + 1), (x - 1, y), (x + 1, y)):
            if not (0 <= nx < T and 0 <= ny < T):
                continue
            nt = tile(nx, ny)
            reached[nt] = True
            if not expanded[nt] and seen[nt] and not blocking[nt] and not vb[nt]:
                expanded[nt] = True
                stack.append((nx, ny))
    for t in range(T * T):
        if seen[t] and not reached[t]:
            seen[t] = False
            cx, cy = t % T, t // T
            for du in (0, 1):
                for dv in (0, 1):
                    u, yy = 2 * cx + du, 2 * cy + dv
                    visible[u + (V - 1 - yy) * V] = False

    # 6. Vis cells connected to the robber's.
    marked = [False] * (V * V)
    start = (2 * rx, V - 1 - 2 * ry)
    marked[start[0] + start[1] * V] = True
    stack = [start]
    while stack:
        u, v = stack.pop()
        for nu, nv in ((u, v - 1), (u, v + 1), (u - 1, v), (u + 1, v)):
            if 0 <= nu < V and 0 <= nv < V and not marked[nu + nv * V] and visible[nu + nv * V]:
                marked[nu + nv * V] = True
                stack.append((nu, nv))
    for cell in range(V * V):
        if visible[cell] and not marked[cell]:
            visible[cell] = False
            u, v = cell % V, cell // V
            t = tile(u // 2, (V - 1 - v) // 2)
            hits[t] -= 1
            if hits[t] == 0 and seen[t]:
                seen[t] = False

    def vis(m, u, v):
        return m[u + v * V]

    # 7. Notch filling into a copy.
    notched = list(visible)
    for v in range(1, 23):
        for u in range(1, 23):
            if (not any(vis(visible, u + k, v) for k in (-1, 0, 1)) and
                    not any(vis(visible, u + k, v + 3) for k in (-1, 0, 1)) and
                    all(not vis(visible, u, r) and (vis(visible, u - 1, r) or vis(visible, u + 1, r))
                        for r in (v + 1, v + 2))):
                notched[u + (v + 1) * V] = True
                notched[u + (v + 2) * V] = True
            if (not any(vis(visible, u, v + k) for k in (-1, 0, 1)) and
                    not any(vis(visible, u + 3, v + k) for k in (-1, 0, 1)) and
                    all(not vis(visible, c, v) and (vis(visible, c, v - 1) or vis(visible, c, v + 1))
                        for c in (u + 1, u + 2))):
                notched[u + 1 + v * V] = True
                notched[u + 2 + v * V] = True

    # 8. Under-slip: widened three times.
    under = list(visible)
    for _ in range(3):
        wider = list(under)
        for v in range(V):
            for u in range(V):
                if under[u + v * V]:
                    for nu, nv in ((u, v - 1), (u, v + 1), (u - 1, v), (u + 1, v)):
                        if 0 <= nu < V and 0 <= nv < V:
                            wider[nu + nv * V] = True
        under = wider

    # 9. Visible target.
    target = notched
    for cell in queued:
        target[cell] = True

    # 10. Half-cell shift on open ground.
    shifted = list(target)
    for v in range(V):
        for u in range(V):
            if target[u + v * V] or blocking[tile(u // 2, (V - 1 - v) // 2)]:
                continue
            if v > 0 and target[u + (v - 1) * V]:
                shifted[u + v * V] = True
            if v < V - 1 and target[u + (v + 1) * V]:
                shifted[u + (v + 1) * V] = False
    target = shifted

    # 11. Both targets up one vis row.
    def lift(m):
        return m[V:] + m[(V - 1) * V:]
    target, under = lift(target), lift(under)

    # 12. Punch-through.
    punched = [seen[t] and punch[t] for t in range(T * T)]
    return seen, target, under, punched


def bits(flags):
    return ''.join('1' if f else '0' for f in flags)


def house(rows):
    """A window from 13 text rows, top row first: '#' wall, '+' thin wall,
    'd' a pet (punchable), '.' floor, 'R' the robber."""
    vb, thin, punch = [False] * 169, [False] * 169, [False] * 169
    robber = None
    for i, text in enumerate(rows):
        y = 12 - i
        for x, ch in enumerate(text):
            t = x + y * 13
            vb[t] = ch in '#+'
            thin[t] = ch == '+'
            punch[t] = ch == 'd'
            if ch == 'R':
                robber = (x, y)
    return robber, vb, thin, punch


OPEN = ['.' * 13] * 6 + ['......R......'] + ['.' * 13] * 6
# Walls at (7, 7) and (8, 8) touch at a corner; the robber at (6, 9) looks
# through the gap towards (8, 7).
CORNER = ['.' * 13] * 3 + ['......R......', '........#....', '.......#.....'] + ['.' * 13] * 7
# A closet, walls x 2..6 in rows 7 and 9 and at (2, 8), (6, 8), a dog inside
# at (4, 8); the robber just south of it at (4, 6).
CLOSET = ['.' * 13] * 3 + ['..#####......', '..#.d.#......', '..#####......',
                           '....R........'] + ['.' * 13] * 6
# A corridor along row 6 between full walls in rows 7 and 5; the wall at
# (5, 7) is a thin one.
CORRIDOR = ['.' * 13] * 5 + ['#####+#######', '......R......',
                             '#############'] + ['.' * 13] * 5


def final_cells(tx, ty):
    """The visible-target cells that show tile (tx, ty): its four vis cells,
    lifted one row by the last step."""
    cells = []
    for du in (0, 1):
        for dy in (0, 1):
            v = V - 1 - (2 * ty + dy) - 1
            if v >= 0:
                cells.append(2 * tx + du + v * V)
    return cells


def hand_made_checks():
    """Answers worked out by hand from the rules, independent of the game."""
    failures = []

    def expect(name, cond):
        if not cond:
            failures.append(name)

    (rx, ry), vb, thin, punch = house(OPEN)
    seen, target, under, punched = line_of_sight(rx, ry, vb, thin, punch)
    expect('open room: every tile seen', all(seen))
    expect('open room: every vis cell visible', all(target) and all(under))
    expect('open room: nothing to punch', not any(punched))

    # The gap is closed on the far side: (8, 7) blocks for this robber only
    # because of the leak, so it is not seen, nor is (10, 5) beyond it; the
    # two walls are seen.
    (rx, ry), vb, thin, punch = house(CORNER)
    seen, target, under, punched = line_of_sight(rx, ry, vb, thin, punch)
    expect('corner: both walls seen', seen[7 + 7 * 13] and seen[8 + 8 * 13])
    expect('corner: the closed gap cell is not seen', not seen[8 + 7 * 13])
    expect('corner: no sight through the gap', not seen[10 + 5 * 13])
    expect('corner: the gap cell stays shrouded', not any(target[c] for c in final_cells(8, 7)))

    # The wall right in front is seen (its shroud stays: not thin, and the
    # robber is not between walls); the dog behind it is not, so it is not
    # punched through.
    (rx, ry), vb, thin, punch = house(CLOSET)
    seen, target, under, punched = line_of_sight(rx, ry, vb, thin, punch)
    expect('closet: the wall in front is seen', seen[4 + 7 * 13])
    expect('closet: the wall keeps its shroud', not any(target[c] for c in final_cells(4, 7)))
    expect('closet: the dog is not seen', not seen[4 + 8 * 13])
    expect('closet: nothing punched', not any(punched))

    # Between two walls: the wall faces beside him lose their shroud, so
    # does the thin wall, the thick ones further along keep it; the whole
    # corridor is seen and nothing beyond the walls.
    (rx, ry), vb, thin, punch = house(CORRIDOR)
    seen, target, under, punched = line_of_sight(rx, ry, vb, thin, punch)
    expect('corridor: walls beside him seen', seen[6 + 7 * 13] and seen[6 + 5 * 13])
    expect('corridor: whole corridor seen', all(seen[x + 6 * 13] for x in range(13)))
    expect('corridor: nothing beyond the walls', not seen[6 + 9 * 13] and not seen[6 + 3 * 13])
    expect('corridor: the wall beside him unshrouded', any(target[c] for c in final_cells(6, 7)))
    expect('corridor: the thin wall unshrouded', any(target[c] for c in final_cells(5, 7)))
    expect('corridor: a far thick wall shrouded', not any(target[c] for c in final_cells(0, 7)))
    return failures


def random_windows(rng, count):
    for _ in range(count):
        density = rng.choice((0.05, 0.15, 0.3, 0.45))
        vb = [rng.random() < density for _ in range(169)]
        thin = [b and rng.random() < 0.3 for b in vb]
        punch = [rng.random() < 0.1 for _ in range(169)]
        rx, ry = rng.randrange(13), rng.randrange(13)
        if rng.random() < 0.8:
            vb[rx + ry * 13] = thin[rx + ry * 13] = False
        # Walls in rows and columns, as houses have them.
        for _ in range(rng.randrange(4)):
            if rng.random() < 0.5:
                y = rng.randrange(13)
                for x in range(rng.randrange(13), 13):
                    vb[x + y * 13] = (x + y * 13) != rx + ry * 13 and rng.random() < 0.9
            else:
                x = rng.randrange(13)
                for y in range(rng.randrange(13), 13):
                    vb[x + y * 13] = (x + y * 13) != rx + ry * 13 and rng.random() < 0.9
        yield rx, ry, vb, thin, punch


def main():
    cli = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    failures = ['hand-made: ' + f for f in hand_made_checks()]
    cases = [(r[0], r[1], vb, thin, punch)
             for r, vb, thin, punch in (house(h) for h in (OPEN, CORNER, CLOSET, CORRIDOR))]
    cases.extend(random_windows(random.Random(612), count))
    text = ''.join('%d %d %s %s %s\n' % (rx, ry, bits(vb), bits(thin), bits(punch))
                   for rx, ry, vb, thin, punch in cases)
    result = subprocess.run([cli], input=text, capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        print('FAILED: %s exited %d' % (cli, result.returncode))
        return 1
    lines = result.stdout.splitlines()
    if len(lines) != len(cases):
        print('FAILED: %d answers for %d windows' % (len(lines), len(cases)))
        return 1
    names = ('seen tiles', 'visible target', 'under-slip target', 'punch-through')
    differing = {n: 0 for n in names}
    first = None
    for case, line in zip(cases, lines):
        want = [bits(m) for m in line_of_sight(*case)]
        got = line.split()
        for name, w, g in zip(names, want, got):
            if w != g:
                differing[name] += 1
                if first is None:
                    first = (name, case[0], case[1], bits(case[2]), w, g)
    bad = {n: c for n, c in differing.items() if c}
    if bad or failures:
        print('FAILED: %s' % (', '.join('%s differs in %d of %d windows' % (n, c, len(cases))
                                        for n, c in bad.items()) or 'hand-made checks'))
        for f in failures:
            print('  ' + f)
        if first:
            print('  first: %s, robber (%d, %d), blocking %s\n   want %s\n   got  %s' % first)
        return 1
    print('ok: %d windows agree in all four outputs' % len(cases))
    return 0


if __name__ == '__main__':
    sys.exit(main())
