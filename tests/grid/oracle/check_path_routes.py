#!/usr/bin/env python3
"""Whole routes of the game's path finding against an implementation of
its rules written here: A* with unit steps and a Manhattan estimate over a
4-connected grid; the open queue sorted by total, then estimate, first in
first out among equals; neighbours tried y-1, y+1, x-1, x+1.  Family exit
paths are uploaded and walked, so the route itself must match, not only its
length.

    check_path_routes.py PATHFIND_CLI [COUNT]
"""
import random
import subprocess
import sys


class Node:
    __slots__ = ('x', 'y', 'cost', 'estimate', 'total', 'pred')

    def __init__(self, x, y, cost, estimate, pred):
        self.x, self.y, self.cost, self.estimate = x, y, cost, estimate
        self.total = cost + estimate
        self.pred = pred


def better(a, b):
    return a.total < b.total or (a.total == b.total and a.estimate < b.estimate)


def insert(queue, node):
    # Before the first node it is better than; after every equal one.
    for i, other in enumerate(queue):
        if better(node, other):
            queue.insert(i, node)
            return
    queue.append(node)


def find_path(w, h, blocked, start, goal):
    """None without a path; [] when start is goal; else the cells."""
    if start == goal:
        return []
    gx, gy = goal

    def estimate(x, y):
        return abs(x - gx) + abs(y - gy)

    is_open = [False] * (w * h)
    done = [False] * (w * h)
    queue = [Node(start[0], start[1], 0, estimate(*start), -1)]
    is_open[start[0] + start[1] * w] = True
    expanded = []
    reached = None
    while queue and reached is None:
        node = queue.pop(0)
        index = node.x + node.y * w
        done[index] = True
        is_open[index] = False
        expanded.append(node)
        n = len(expanded) - 1
        if (node.x, node.y) == goal:
            reached = node
            break
        for nx, ny in ((node.x, node.y - 1), (node.x, node.y + 1),
                       (node.x - 1, node.y), (node.x + 1, node.y)):
            if not (0 <= nx < w and 0 <= ny < h) or blocked[nx + ny * w]:
                continue
            ni = nx + ny * w
            cost = node.cost + 1
            if is_open[ni]:
                old = next(q for q in queue if q.x == nx and q.y == ny)
                queue.remove(old)
                if cost < old.cost:
                    old.cost = cost
                    old.total = old.estimate + cost
                    old.pred = n
                insert(queue, old)
            elif not done[ni]:
                insert(queue, Node(nx, ny, cost, estimate(nx, ny), n))
                is_open[ni] = True
    if reached is None:
        return None
    path = []
    node = reached
    while True:
        path.append((node.x, node.y))
        if node.pred < 0:
            break
        node = expanded[node.pred]
    return path[::-1]


def hand_made():
    """Small cases whose answer is worked out by hand."""
    yield (3, 1, (0, 0), (2, 0), '000'), [(0, 0), (1, 0), (2, 0)]
    # Around a block in the middle of a 3 x 3: south (y - 1) first.
    yield (3, 3, (0, 1), (2, 1), '000010000'), [(0, 1), (0, 0), (1, 0), (2, 0), (2, 1)]
    # The goal walled in.
    yield (3, 3, (0, 0), (1, 1), '010101010'), None
    # Starting on a blocked cell is allowed.
    yield (2, 1, (0, 0), (1, 0), '10'), [(0, 0), (1, 0)]
    yield (2, 2, (1, 1), (1, 1), '0000'), []


def random_cases(rng, count):
    for _ in range(count):
        w, h = rng.randint(1, 14), rng.randint(1, 14)
        density = rng.choice((0.0, 0.1, 0.25, 0.4))
        cells = ''.join('1' if rng.random() < density else '0' for _ in range(w * h))
        start = (rng.randrange(w), rng.randrange(h))
        goal = (rng.randrange(w), rng.randrange(h))
        yield (w, h, start, goal, cells)


def main():
    cli = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
    rng = random.Random(20261221)
    cases = []
    failures = []
    for case, expected in hand_made():
        w, h, start, goal, cells = case
        got = find_path(w, h, [c == '1' for c in cells], start, goal)
        if got != expected:
            failures.append('oracle disagrees with the hand-worked case %s: %s' % (case, got))
        cases.append(case)
    cases.extend(random_cases(rng, count))
    text = ''.join('%d %d %d %d %d %d %s\n' % (w, h, s[0], s[1], g[0], g[1], cells)
                   for w, h, s, g, cells in cases)
    result = subprocess.run([cli], input=text, capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        print('FAILED: %s exited %d: %s' % (cli, result.returncode, result.stderr))
        return 1
    lines = result.stdout.splitlines()
    if len(lines) != len(cases):
        print('FAILED: %d answers for %d grids' % (len(lines), len(cases)))
        return 1
    found = 0
    for case, line in zip(cases, lines):
        w, h, start, goal, cells = case
        want = find_path(w, h, [c == '1' for c in cells], start, goal)
        if line == 'none':
            got = None
        else:
            parts = line.split()
            got = [tuple(int(v) for v in p.split(',')) for p in parts[1:]]
            if int(parts[0]) != len(got):
                failures.append('%s: length %s for %d cells' % (case, parts[0], len(got)))
        if got != want:
            failures.append('%s: game %s, expected %s' % (case, got, want))
        found += bool(want)
    # The random grids must exercise real routes, not mostly failures.
    if found < len(cases) // 3:
        failures.append('only %d of %d grids have a route' % (found, len(cases)))
    if failures:
        print('FAILED: %d of %d routes differ' % (len(failures), len(cases)))
        for f in failures[:10]:
            print('  ' + f)
        return 1
    print('ok: %d routes (%d with a path) match' % (len(cases), found))
    return 0


if __name__ == '__main__':
    sys.exit(main())
