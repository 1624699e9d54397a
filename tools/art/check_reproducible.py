#!/usr/bin/env python3
"""Checks that the committed data is exactly what the generator writes.

    tools/art/check_reproducible.py [--data DIR]

Generates into a temporary folder and compares file by file with the data
folder (default: the repository's data/): every generated file must exist
there with identical bytes, and the data folder must hold no generated kind
of file (pictures, info/plural/reach/groupWith/properties/subInfo texts,
transitions.txt) that the generator no longer writes.  Signature files and
hand-written files (CONTENT.md, the language files, FONT-LICENSE, prices.txt) are
not compared.  Exits 1 and lists every difference when they disagree.
"""

import argparse
import filecmp
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
GENERATED = (".tga", "info.txt", "plural.txt", "reach.txt", "groupWith.txt",
             "properties.txt", "subInfo.txt", "transitions.txt")


def files_under(root, sub):
    out = set()
    base = os.path.join(root, sub)
    for dirpath, _dirs, files in os.walk(base):
        for f in files:
            if f.endswith(GENERATED) and "Signature" not in f:
                out.add(os.path.relpath(os.path.join(dirpath, f), root))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--data", default=os.path.join(REPO, "data"))
    args = ap.parse_args()
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        run = subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), "--data", tmp],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout + run.stderr)
            print("generator failed")
            return 1
        for sub in ("graphics", "gameElements"):
            made = files_under(tmp, sub)
            kept = files_under(args.data, sub)
            for rel in sorted(made - kept):
                problems.append("%s: missing from the data folder" % rel)
            for rel in sorted(kept - made):
                problems.append("%s: no longer generated" % rel)
            for rel in sorted(made & kept):
                if not filecmp.cmp(os.path.join(tmp, rel), os.path.join(args.data, rel), shallow=False):
                    problems.append("%s: differs from what the generator writes" % rel)
    for p in problems:
        print(p)
    if problems:
        print("reproducible: %d problems (re-run tools/art/generate.py and re-sign)" % len(problems))
        return 1
    print("reproducible: data matches the generator")
    return 0


if __name__ == "__main__":
    sys.exit(main())
