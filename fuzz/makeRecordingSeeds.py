#!/usr/bin/env python3
"""Writes the seeds of fuzz_recorded_game: short recorded games made from the
whole-game recordings (tests/wholegame/recordings) and the playback reader's
unit test cases, their headers signed with the fuzz installation's salt
(fuzz/settings/hashSalt.ini).

    fuzz/makeRecordingSeeds.py

A recording is cut to its first batches of each kind (runs of equal batches
kept once) so that a seed stays a few KB.  The found-* seeds beside them
are inputs that fuzzing found (each a fixed fault) and are kept by hand."""
import hashlib
import os
import re

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
out = os.path.join(here, "corpus", "fuzz_recorded_game")
salt = open(os.path.join(here, "settings", "hashSalt.ini"), "rb").read().split(b"\n")[0]
limit = 3000


def header(line):
    m = re.match(rb"(\d+ seed, \d+ fps, \d+x\d+, fullScreen=\d, )(\S+) (\S+)$", line)
    if m is None:
        raise SystemExit("not a recording header: %r" % line)
    custom = m.group(2)
    digest = hashlib.sha1(custom + salt).hexdigest().upper().encode()
    return m.group(1) + custom + b" " + digest + b"\n"


def batches(data):
    """The batch texts of a recording body, a web body read by its length."""
    at = 0
    found = []
    while at < len(data):
        start = at
        end = data.index(b"\n", at) if b"\n" in data[at:] else len(data)
        fields = data[at:end].split(b" ")
        count = int(fields[0])
        # Walk the events, a body taken by its byte count.
        pos = at + len(fields[0])
        for _ in range(count):
            pos += 1
            code_end = data.index(b" ", pos)
            code = data[pos:code_end]
            want = {b"kd": 3, b"ku": 3, b"sd": 3, b"su": 3, b"md": 2, b"mm": 2, b"mb": 4,
                    b"t": 1, b"wb": 2, b"xs": 3}[code]
            pos = code_end
            values = []
            for _ in range(want):
                m = re.match(rb" (-?\d+)", data[pos:])
                values.append(int(m.group(1)))
                pos += len(m.group(0))
            if code == b"wb" and values[1] == 2:
                m = re.match(rb" (\d+) ", data[pos:])
                pos += len(m.group(0)) + int(m.group(1))
            if code == b"xs" and values[1] == 2 and values[2] > 0:
                pos += 1 + 2 * values[2]
        if data[pos:pos + 1] != b"\n":
            raise SystemExit("batch does not end its line at %d" % start)
        at = pos + 1
        found.append(data[start:at])
    return found


def cut(path):
    data = open(path, "rb").read()
    first, rest = data.split(b"\n", 1)
    text = header(first)
    last = None
    for b in batches(rest):
        if b == last:
            continue
        if len(text) + len(b) > limit:
            break
        text += b
        last = b
    return text


def main():
    os.makedirs(out, exist_ok=True)
    custom = b"version35_mouseSpeed1.000000_musicOff0_diffHighlightsOff0_webRetrySeconds10_" \
             b"downloadCode**********_email*"
    signed = header(b"1766300000 seed, 60 fps, 640x480, fullScreen=0, " + custom + b" X")
    seeds = {}
    recordings = os.path.join(root, "tests", "wholegame", "recordings")
    for name in ("login", "robbery"):
        seeds[name] = cut(os.path.join(recordings, name + ".txt"))
    # The reader's unit test cases: what the recorder writes, and entries the
    # game could not have written.
    seeds["writer"] = signed + (
        b"3 kd 255 1 2 su 119 3 4 md 5 6\n0\n"
        b"5 wb 7 2 26 OK\nline two  with blanks\n wb 7 1 xs 3 2 3 00FF41 xs 3 0 9 t 42\n0\n")
    seeds["refused"] = signed + (
        b"2 kd 256 1 1 kd 65 1 1\n1 ku -1 1 1\n2 sd 120 1 1 su 119 1 1\n"
        b"1 wb 1 2 999999999 abc\n1 wb 1 2 -5 abc\n1 xs 1 2 5000 00FF\n1 xs 1 2 -3 00\n"
        b"1 xs 1 2 2 zzzz\n2 zz kd 65 1 1\n1 wb 4 2 2 OK\n1 xs 4 2 1 7F\n")
    for name, text in seeds.items():
        with open(os.path.join(out, name + ".txt"), "wb") as f:
            f.write(text)
        print("%s: %d bytes" % (name, len(text)))


if __name__ == "__main__":
    main()
