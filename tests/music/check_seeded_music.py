"""The seeded pieces of the game against a re-implementation written from
the rules of the piece: the music generator's exact sequence, loop lengths
32 + [-8, 8] drawn until distinct, three notes a part in distinct columns
(below min(length, 32)) and distinct rows.  Seed 0 is silence, its loop
lengths untouched."""
import subprocess
import sys

MASK = 0xFFFFFFFF


class MusicRandom:
    def __init__(self, seed):
        self.state = seed & MASK

    def next32(self):
        s = self.state
        a = (2618463505 * (s ^ ((1 - 23028835 * s) & MASK)) + 1) & MASK
        b = ((3097266325 * (s ^ ((621989816 * s + 1) & MASK)) + 1) & MASK) >> 11
        c = ((1 - 3020332351 * (s ^ ((1811505857 * s + 1) & MASK))) & MASK) >> 22
        self.state = a ^ b ^ c
        return self.state

    def bounded(self, low, high):
        return low + (((high - low + 1) * self.next32()) >> 32)


def piece(seed, lengths_before):
    """(lengths, sorted toggles) the way the rules describe it."""
    if seed == 0:
        return list(lengths_before), []
    rand = MusicRandom(seed)
    lengths = []
    for p in range(4):
        while True:
            length = 32 + rand.bounded(-8, 8)
            if length not in lengths:
                break
        lengths.append(length)
    toggles = []
    for p in range(4):
        limit = min(lengths[p], 32)
        columns, rows = set(), set()
        for _ in range(3):
            column = rand.bounded(0, limit - 1)
            while column in columns:
                column = rand.bounded(0, limit - 1)
            row = rand.bounded(0, 9)
            while row in rows:
                row = rand.bounded(0, 9)
            columns.add(column)
            rows.add(row)
            toggles.append((p, row, column))
    return lengths, sorted(toggles)


def main():
    dump = sys.argv[1]
    seeds = [1, 0, 2, 3, -1, -2147483648, 2147483647, 0, 123456, 4242] + \
        list(range(5, 3000)) + [k * 7919 + 100000 for k in range(1000)]
    result = subprocess.run([dump] + [str(s) for s in seeds], capture_output=True, text=True,
                            timeout=120)
    if result.returncode != 0:
        print("dump failed:", result.stderr)
        return 1
    lines = result.stdout.strip().split("\n")
    if len(lines) != len(seeds):
        print("expected %d lines, got %d" % (len(seeds), len(lines)))
        return 1
    problems = []
    lengths = [32, 32, 32, 32]
    for seed, line in zip(seeds, lines):
        words = line.split()
        got_lengths = [int(x) for x in words[1:5]]
        got_toggles = sorted(tuple(int(v) for v in w.split(":")) for w in words[5:])
        want_lengths, want_toggles = piece(seed, lengths)
        lengths = want_lengths
        if int(words[0]) != seed or got_lengths != want_lengths or got_toggles != want_toggles:
            problems.append("seed %d: got %s %s, want %s %s" % (
                seed, got_lengths, got_toggles, want_lengths, want_toggles))
            continue
        if seed == 0:
            if got_toggles:
                problems.append("seed 0 is not silent")
            continue
        # The shape every piece has, checked apart from the re-implementation.
        if len(set(got_lengths)) != 4 or not all(24 <= x <= 40 for x in got_lengths):
            problems.append("seed %d: lengths %s" % (seed, got_lengths))
        if len(got_toggles) != 12:
            problems.append("seed %d: %d notes" % (seed, len(got_toggles)))
        for p in range(4):
            mine = [t for t in got_toggles if t[0] == p]
            if len(mine) != 3 or len({t[1] for t in mine}) != 3 or \
                    len({t[2] for t in mine}) != 3 or \
                    any(t[2] >= min(got_lengths[p], 32) for t in mine):
                problems.append("seed %d part %d: %s" % (seed, p, mine))
    for problem in problems[:20]:
        print(problem)
    print("%d seeds checked, %d problems" % (len(seeds), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
