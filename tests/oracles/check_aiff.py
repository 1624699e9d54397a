#!/usr/bin/env python3
"""Writes AIFF files from the library's header and checks that sox (and
Python's aifc reader, where present) reads back the rate, channels, sample
size, length and the very sample bytes that were written.

Usage: check_aiff.py <encoding_cli>
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile
import warnings

# (channels, bits, rate, frames, tone frequency or 0 for silence)
CASES = [
    (2, 16, 22050, 22050, 440),
    (2, 16, 44100, 44100, 0),
    (2, 16, 96000, 48000, 1000),
    (1, 16, 32768, 4000, 220),
    (1, 16, 65536, 6553, 330),
    (2, 24, 192000, 9600, 5000),
    (1, 8, 8000, 8001, 300),
    (2, 16, 11025, 0, 0),
]


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60, **kwargs)


def header_for(cli, channels, bits, rate, frames):
    request = "aiff %d %d %d %d\n" % (channels, bits, rate, frames)
    result = run([cli], input=request.encode())
    text = result.stdout.decode().strip()
    if result.returncode != 0 or text in ("", "NULL", "-"):
        raise RuntimeError("no header for %r: %s" % (request, result.stderr))
    return bytes.fromhex(text)


def samples(channels, bits, rate, frames, frequency):
    width = (bits + 7) // 8
    peak = (1 << (bits - 1)) - 1
    out = bytearray()
    for i in range(frames):
        for c in range(channels):
            if frequency:
                value = int(peak * 0.5 * math.sin(2 * math.pi * frequency * i / rate + c))
            else:
                value = 0
            out += value.to_bytes(width, "big", signed=True)
    return bytes(out)


def sox_info(path, flag):
    result = run(["sox", "--i", flag, path])
    if result.returncode != 0:
        raise RuntimeError("sox --i %s failed: %s" % (flag, result.stderr.decode()))
    return result.stdout.decode().strip()


def check(cli, directory, case):
    channels, bits, rate, frames, frequency = case
    problems = []
    header = header_for(cli, channels, bits, rate, frames)
    if len(header) != 54:
        problems.append("header has %d bytes" % len(header))
    data = samples(channels, bits, rate, frames, frequency)
    path = os.path.join(directory, "case_%d_%d_%d.aiff" % (channels, bits, rate))
    with open(path, "wb") as f:
        f.write(header + data)

    # sox refuses a sound chunk without samples, so an empty file is left
    # to the aifc reader.
    if frames > 0:
        check_with_sox(path, case, data, problems)
    aifc = aifc_module()
    if aifc is not None:
        with aifc.open(path, "rb") as reader:
            params = (reader.getnchannels(), reader.getsampwidth(),
                      reader.getframerate(), reader.getnframes())
            if params != (channels, (bits + 7) // 8, rate, frames):
                problems.append("aifc reads %r" % (params,))
            if reader.readframes(frames) != data:
                problems.append("aifc reads other sample bytes")
    elif frames == 0:
        problems.append("no reader available for an empty file")
    return problems


def aifc_module():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        try:
            import aifc
            return aifc
        except ImportError:
            return None


def check_with_sox(path, case, data, problems):
    channels, bits, rate, frames, _ = case
    wanted = {"-r": str(rate), "-c": str(channels), "-s": str(frames),
              "-b": str(bits)}
    for flag, value in wanted.items():
        got = sox_info(path, flag)
        if got != value:
            problems.append("sox --i %s gives %s, wanted %s" % (flag, got, value))
    duration = float(sox_info(path, "-D"))
    if abs(duration - frames / rate) > 1e-4:
        problems.append("duration %f, wanted %f" % (duration, frames / rate))

    decoded = run(["sox", "-V1", path, "-t", "raw", "-e", "signed-integer",
                   "-b", str(bits), "-B", "-"])
    if decoded.returncode != 0 or decoded.stderr.strip():
        problems.append("sox decoding: exit %d, %s"
                        % (decoded.returncode, decoded.stderr.decode().strip()))
    elif decoded.stdout != data:
        problems.append("sox decodes %d bytes, %d written%s"
                        % (len(decoded.stdout), len(data),
                           "" if len(decoded.stdout) != len(data) else " (content differs)"))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_aiff.py <encoding_cli>")
    if shutil.which("sox") is None:
        sys.exit("sox is not installed (scripts/packages.txt lists it)")
    failures = 0
    with tempfile.TemporaryDirectory(prefix="aiff_oracle_") as directory:
        for case in CASES:
            problems = check(sys.argv[1], directory, case)
            status = "ok" if not problems else "FAILED"
            print("%s channels %d bits %d rate %d frames %d" % ((status,) + case[:4]))
            for problem in problems:
                print("   " + problem)
            failures += bool(problems)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
