#!/usr/bin/env python3
"""Writes the large seeds of fuzz_house_map (large-*): houses of 32 to 255
cells a side with rooms, doors, wiring, family, pets, traps and object
states, so that the fuzzer starts from the 35-150 KB texts that smaller
seeds never grow into.  The server reads map texts of up to 100 000 bytes;
the larger ones go to the client's readers alone.  The same seed number always writes the
same house.

    fuzz/makeHouseMapSeeds.py

scripts/fuzz.sh gives the target a -max_len that holds the largest."""
import os
import random

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "fuzz_house_map")

FLOOR, OUTER, BRICK, STEEL = "0", "1", "2", "3"
DOORS = ["10", "11", "12", "13", "14", "15"]
FURNITURE = ["30", "31", "32", "33", "51", "52"]
TRAPS = ["40", "41", "42", "43", "44", "50", "45"]
WIRES = ["61", "62", "63", "64", "65", "60"]
FAMILY = ["20", "21", "22"]
PETS = ["80", "81"]
FILLER, VAULT = "998", "999"


def house(side, seed, room, busy):
    rng = random.Random(seed)
    cells = [[FLOOR] * side for _ in range(side)]
    for i in range(side):
        for r, c in ((0, i), (side - 1, i), (i, 0), (i, side - 1)):
            cells[r][c] = OUTER
    # Rooms: brick or steel walls every `room` cells, a door in each stretch.
    for at in range(room, side - 1, room):
        wall = BRICK if rng.random() < 0.8 else STEEL
        for i in range(1, side - 1):
            cells[at][i] = wall
            cells[i][at] = wall
        for start in range(1, side - 1, room):
            d = min(start + rng.randrange(room - 1), side - 2)
            cells[at][d] = rng.choice(DOORS)
            cells[d][at] = rng.choice(DOORS)
    inner = [(r, c) for r in range(1, side - 1) for c in range(1, side - 1)
             if cells[r][c] == FLOOR]
    rng.shuffle(inner)
    picks = iter(inner)
    for _ in range(int(len(inner) * busy)):
        r, c = next(picks)
        kind = rng.random()
        if kind < 0.3:
            cells[r][c] = rng.choice(FURNITURE)
        elif kind < 0.5:
            cells[r][c] = rng.choice(TRAPS)
        elif kind < 0.75:
            cells[r][c] = rng.choice(WIRES)
        elif kind < 0.8:
            cells[r][c] = FILLER
        elif kind < 0.9:
            # An object in another state, some marked as changed.
            cells[r][c] = "%s:%d%s" % (rng.choice(DOORS + TRAPS), rng.randrange(1, 4),
                                       "!" if rng.random() < 0.3 else "")
        else:
            # A pet or family member standing on an object.
            cells[r][c] = "%s,%s" % (rng.choice([FLOOR] + TRAPS[:3]), rng.choice(PETS))
    for who in FAMILY + PETS:
        r, c = next(picks)
        cells[r][c] = who
    r, c = next(picks)
    cells[r][c] = VAULT
    # The way in, on the west wall.
    cells[rng.randrange(1, side - 1)][0] = FLOOR
    return "#".join(cell for row in cells for cell in row)


def main():
    seeds = [("large-32", 32, 1, 6, 0.3), ("large-96", 96, 2, 12, 0.2),
             ("large-160", 160, 3, 20, 0.15), ("large-255", 255, 4, 16, 0.25),
             ("large-255-open", 255, 5, 300, 0.02),
             # Just under the 100 000 bytes the server reads at most.
             ("large-220-server", 220, 6, 300, 0.01)]
    for name, side, seed, room, busy in seeds:
        with open(os.path.join(out, name), "w") as f:
            f.write(house(side, seed, room, busy))


if __name__ == "__main__":
    main()
