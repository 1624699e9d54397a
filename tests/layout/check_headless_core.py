#!/usr/bin/env python3
"""The headless core (element loaders, the house model, the simulation) must
build without a window, OpenGL, SDL or sockets, and makes no sprites.
Follows every quoted include of the core's sources through the repository
and fails when one reaches a header of SDL, OpenGL/GLU, X11, the socket API,
the utility library's network, platform or drawing (sprite) code, or a game
folder outside the core.

    check_headless_core.py REPO_ROOT
"""
import os
import re
import sys

CORE = ['gameSource/elements', 'gameSource/model', 'gameSource/sim']
# The robbery grids' shroud: the rest of grid/ are widgets.
CORE_FILES = ['gameSource/grid/RobberyShroud.h', 'gameSource/grid/RobberyShroud.cpp']
GAME_CORE_PREFIXES = ('elements/', 'model/', 'sim/', 'grid/RobberyShroud.h')

FORBIDDEN_SYSTEM = re.compile(
    r'^(SDL|GL/|GLES|EGL/|X11/|sys/socket\.h$|netinet/|arpa/|netdb\.h$|'
    r'sys/un\.h$|winsock|ws2tcpip)', re.I)
FORBIDDEN_LOCAL = re.compile(r'^ostrakit/(network/(?!web/(URLUtils|redactSecrets)\.h$)|'
                             r'game/platforms/|graphics/openGL/|'
                             r'game/(gameGraphics|Font|drawUtils)\.h$)')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def resolve(root, inc):
    for base in (root, os.path.join(root, 'gameSource')):
        p = os.path.join(base, inc)
        if os.path.isfile(p):
            return os.path.relpath(p, root)
    return None


def check(root):
    start = list(CORE_FILES)
    for d in CORE:
        for name in sorted(os.listdir(os.path.join(root, d))):
            if name.endswith(('.cpp', '.h')):
                start.append(os.path.join(d, name))
    problems = []
    seen = set()
    todo = [(f, [f]) for f in start]
    while todo:
        path, chain = todo.pop()
        if path in seen:
            continue
        seen.add(path)
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            text = f.read()
        for kind, inc in INCLUDE.findall(text):
            where = ' <- '.join(reversed(chain))
            if FORBIDDEN_SYSTEM.search(inc) or FORBIDDEN_LOCAL.search(inc):
                problems.append('%s includes %s' % (where, inc))
                continue
            if kind != '"':
                continue
            target = resolve(root, inc)
            if target is None:
                continue
            if target.startswith('gameSource/') and not inc.startswith(GAME_CORE_PREFIXES):
                problems.append('%s includes %s, outside the headless core' % (where, inc))
                continue
            todo.append((target, chain + [target]))
    return problems, len(seen)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else '.')
    problems, files = check(root)
    for p in problems:
        print('not headless: ' + p)
    if problems:
        return 1
    print('headless core: %d files, no window, OpenGL or socket header' % files)
    return 0


if __name__ == '__main__':
    sys.exit(main())
