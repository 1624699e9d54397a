#!/usr/bin/env python3
"""The re-simulator program, driven the way the server drives it."""
import os
import subprocess
import sys
import tempfile

resim, elements = sys.argv[1], sys.argv[2]


def house(objects):
    cells = []
    for i in range(169):
        x, y = i % 13, i // 13
        cells.append('1' if x in (0, 12) or y in (0, 12) else '0')
    cells[78] = '0'
    for (x, y), cell in objects.items():
        cells[x + y * 13] = cell
    return '#'.join(cells)


def run(args, stdin=None):
    return subprocess.run([resim, '--elements', elements] + args, input=stdin,
                          capture_output=True, text=True, timeout=60)


def outcome(stdout):
    block = stdout.split('--- outcome\n', 1)[1]
    return dict(line.split(' ', 1) for line in block.splitlines())


def verdict(run_result):
    """The verdict line and the exit status: ('accept', 0) or ('refuse why', 3)."""
    return outcome(run_result.stdout).get('verdict'), run_result.returncode


failures = []


def check(name, cond):
    if not cond:
        failures.append(name)


with tempfile.TemporaryDirectory() as tmp:
    mapPath = os.path.join(tmp, 'map.txt')
    movesPath = os.path.join(tmp, 'moves.txt')
    # A window smashed with the crowbar; the hungry dog behind it wins.  The
    # step after the death is more than the server takes: the robbery is
    # refused, and still played whole to show where it went.
    with open(mapPath, 'w') as f:
        f.write(house({(3, 6): '13', (5, 6): '80', (9, 6): '999', (3, 5): '2', (3, 7): '2'}) + '\n')
    with open(movesPath, 'w') as f:
        f.write('m79#m80#t301@81#m81#m82\n')
    r = run(['--map', mapPath, '--moves', movesPath, '--wife-money', '120', '--backpack', '301:1',
             '--trace'])
    check('exit code', verdict(r) == ('refuse entries after the robbery ended', 3))
    o = outcome(r.stdout)
    check('success', o.get('success') == '0')
    check('dead', o.get('dead') == '1' and o.get('gave_up') == '0')
    check('death source', o.get('death_source') == '80:1')
    check('tools', o.get('tools_used') == '301:1')
    check('backpack', o.get('backpack_after') == '#')
    check('wife money', o.get('wife_money') == '120')
    final = o.get('final_map', '').split('#')
    check('map size', len(final) == 169)
    check('window smashed', final[81] == '13:2')
    check('dog home', final[83] == '80')
    check('tool line', 'Applying transition for 301 at index 81' in r.stdout)
    quiet = run(['--map', mapPath, '--moves', movesPath, '--backpack', '301:1'])
    check('no tool line without --trace', 'Applying transition' not in quiet.stdout)
    check('same outcome without --trace', outcome(quiet.stdout).get('final_map') == o.get('final_map'))
    with open(movesPath, 'w') as f:
        f.write('m79#m80#t301@81#m81')
    r = run(['--map', mapPath, '--moves', movesPath, '--wife-money', '120', '--backpack', '301:1'])
    check('death accepted', verdict(r) == ('accept', 0))
    check('same death', outcome(r.stdout) == dict(o, verdict='accept', moves_played='4'))

    # The map from standard input; walking to the vault.
    with open(movesPath, 'w') as f:
        f.write('m79#m80')
    r = run(['--map', '-', '--moves', movesPath], stdin=house({(2, 6): '999'}))
    o = outcome(r.stdout)
    check('stdin success', o.get('success') == '1' and o.get('dead') == '0')
    check('stdin accepted', verdict(r) == ('accept', 0))

    # The server's refusals, each with its reason; a give-up after the vault
    # is a vault robbery to it (the give-up changes nothing), so it is
    # reported alive.  The vault at (4, 6), a wall at (2, 5).
    vaultHouse = house({(4, 6): '999', (2, 5): '2'})
    for name, moves, expected in (
            ('vault', 'm79#m80#m81#m82', 'accept'),
            ('vault then give-up', 'm79#m80#m81#m82#S#S', 'accept'),
            ('gave up', 'm79#S', 'accept'),
            ('left by the door', 'm79#m78#L', 'accept'),
            ('into a wall', 'm79#m66#m67', 'refuse the moves do not play as recorded'),
            ('a jump', 'm79#m81', 'refuse the moves do not play as recorded'),
            ('a step after the vault', 'm79#m80#m81#m82#m81', 'refuse entries after the robbery ended'),
            ('give-up and on after the vault', 'm79#m80#m81#m82#S#m81',
             'refuse a give-up in the middle of the move list'),
            ('left through a wall', 'm79#m80#L', 'refuse left the house away from the door'),
            ('a tool not carried', 'm79#t300@80#m80', 'refuse entry 1 (t300@80) cannot be played'),
            ('a cell off the map', 'm79#m169', 'refuse unreadable moves')):
        with open(movesPath, 'w') as f:
            f.write(moves)
        r = run(['--map', '-', '--moves', movesPath, '--backpack', '301:1'], stdin=vaultHouse)
        check(name + ' verdict', verdict(r) == (expected, 0 if expected == 'accept' else 3))
        if name.startswith('vault'):
            check(name + ' alive', outcome(r.stdout).get('success') == '1'
                  and outcome(r.stdout).get('dead') == '0')

    # A given-up robbery with junk entries: refused, as the server cannot
    # read it, and played whole with the junk consumed and counted.
    with open(movesPath, 'w') as f:
        f.write('m79#zzz#t77@3#m-1#S')
    r = run(['--map', mapPath, '--moves', movesPath])
    o = outcome(r.stdout)
    check('junk exit', verdict(r) == ('refuse unreadable moves', 3))
    check('junk refused', o.get('moves_refused') == '2')
    check('gave up', o.get('success') == '0' and o.get('gave_up') == '1')

    # Usage and unreadable input.
    check('usage', run(['--map', mapPath]).returncode == 2)
    check('bad flag', run(['--map', mapPath, '--moves', movesPath, '--bogus', 'x']).returncode == 2)
    check('bad money', run(['--map', mapPath, '--moves', movesPath, '--wife-money', '12x']).returncode == 2)
    check('missing file', run(['--map', os.path.join(tmp, 'none'), '--moves', movesPath]).returncode == 1)
    r = subprocess.run([resim, '--elements', os.path.join(tmp, 'none'), '--map', mapPath,
                        '--moves', movesPath], capture_output=True, text=True, timeout=60)
    check('missing elements', r.returncode == 1)

    # A map the simulation cannot read is refused, never swapped for the
    # stand-in house (which would report some other robbery as played).
    for name, text in (('short map', house({})[:-6]), ('empty map', ''), ('no cells', 'garbage')):
        with open(mapPath, 'w') as f:
            f.write(text + '\n')
        r = run(['--map', mapPath, '--moves', movesPath])
        check(name + ' exit', r.returncode == 1)
        check(name + ' message', 'is not a house map' in r.stderr and mapPath in r.stderr)
        check(name + ' no outcome', '--- outcome' not in r.stdout)
    r = run(['--map', '-', '--moves', movesPath], stdin='1#2#3')
    check('short stdin map', r.returncode == 1 and 'standard input is not a house map' in r.stderr)

if failures:
    print('FAILED: ' + ', '.join(failures))
    sys.exit(1)
print('ok')
