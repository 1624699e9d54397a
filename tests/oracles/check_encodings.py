#!/usr/bin/env python3
"""Checks SHA-1, HMAC-SHA1, hex, Base64 and URL encoding of the library
against Python's own hashlib, hmac, binascii, base64 and urllib.

Usage: check_encodings.py <encoding_cli>

Every case is a line on the tool's standard input; the answers come back one
line each, bytes as hex.  Inputs are pseudo-random but seeded, so a failure
repeats exactly.
"""

import base64
import binascii
import hashlib
import hmac
import random
import re
import subprocess
import sys
import urllib.parse

SEED = 20261221
B64_ALPHABET = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
# Lengths around the SHA-1 block (64) and its padding limit (56), and around
# Base64 groups and 57-byte lines.
BOUNDARY_LENGTHS = [0, 1, 2, 3, 19, 20, 54, 55, 56, 57, 58, 63, 64, 65, 113, 114,
                    115, 119, 120, 127, 128, 129, 171, 192, 1024, 4095, 4096]


def arg(data):
    return data.hex() if data else "-"


def answer(text):
    if text == "NULL":
        return None
    if text == "-":
        return b""
    return bytes.fromhex(text)


def lengths(rng, count, top):
    return BOUNDARY_LENGTHS + [rng.randrange(top) for _ in range(count)]


def random_bytes(rng, length, allow_zero=True):
    low = 0 if allow_zero else 1
    return bytes(rng.randint(low, 255) for _ in range(length))


def broken_lines(plain):
    """Base64 text with CR LF after every 76 characters of full groups; the
    padded final group, if any, follows without a break."""
    full = plain if plain[-1:] != b"=" else plain[:-4]
    tail = plain[len(full):]
    out = b""
    for start in range(0, len(full), 76):
        line = full[start:start + 76]
        out += line
        if len(line) == 76:
            out += b"\r\n"
    return out + tail


def python_b64decode_skipping(text):
    kept = bytes(c for c in text if c in B64_ALPHABET)
    if len(kept) % 4 == 1:
        kept = kept[:-1]
    kept += b"=" * (-len(kept) % 4)
    return base64.b64decode(kept)


def expected_url(data):
    # quote_plus leaves digits and "~" alone; here they are encoded too.
    quoted = urllib.parse.quote_plus(data, safe="")
    return re.sub(r"%[0-9A-F]{2}|[0-9~]",
                  lambda m: m.group(0) if m.group(0)[0] == "%"
                  else "%%%02X" % ord(m.group(0)), quoted).encode()


def build_cases(rng):
    cases = []  # (request line, expected answer, description)

    for n in lengths(rng, 150, 4000):
        data = random_bytes(rng, n)
        digest = hashlib.sha1(data).hexdigest().upper().encode()
        cases.append(("sha1 " + arg(data), digest, "sha1 len %d" % n))
        cases.append(("rawsha1 " + arg(data), hashlib.sha1(data).digest(),
                      "raw sha1 len %d" % n))
        text = random_bytes(rng, n, allow_zero=False)
        cases.append(("sha1str " + arg(text),
                      hashlib.sha1(text).hexdigest().upper().encode(),
                      "sha1 string len %d" % n))
        # The same data fed in random pieces, some of them empty.
        cuts = sorted(rng.randrange(n + 1) for _ in range(rng.randrange(6)))
        pieces = [data[a:b] for a, b in zip([0] + cuts, cuts + [n])]
        cases.append(("sha1parts " + " ".join(arg(p) for p in pieces),
                      hashlib.sha1(data).digest(),
                      "incremental sha1 len %d in %d parts" % (n, len(pieces))))

    key_lengths = [0, 1, 19, 20, 63, 64, 65, 100, 128, 200, 1000]
    for i in range(300):
        k = key_lengths[i] if i < len(key_lengths) else rng.randrange(150)
        n = BOUNDARY_LENGTHS[i % len(BOUNDARY_LENGTHS)] if i < 60 else rng.randrange(3000)
        key = random_bytes(rng, k, allow_zero=False)
        data = random_bytes(rng, n, allow_zero=False)
        mac = hmac.new(key, data, hashlib.sha1).hexdigest().upper().encode()
        cases.append(("hmac %s %s" % (arg(key), arg(data)), mac,
                      "hmac key %d data %d" % (k, n)))

    for n in lengths(rng, 60, 600):
        data = random_bytes(rng, n)
        cases.append(("hexenc " + arg(data), data.hex().upper().encode(),
                      "hex encode len %d" % n))
    hex_digits = "0123456789abcdefABCDEF"
    for i in range(400):
        n = rng.randrange(80)
        text = "".join(rng.choice(hex_digits) for _ in range(n))
        if i % 3 == 1 and n > 0:
            # One character that is no hex digit.
            pos = rng.randrange(n)
            text = text[:pos] + rng.choice("gGzZ xX-+:/@`\x7f\x80\xc1\xff") + text[pos + 1:]
        raw = text.encode("latin-1")
        try:
            expected = binascii.unhexlify(raw)
        except binascii.Error:
            expected = None
        cases.append(("hexdec " + arg(raw), expected,
                      "hex decode %r" % text))

    junk = b" \r\n\t=*!-_.~%\"#\x7f\x80\xa0\xc1\xff"
    for n in lengths(rng, 120, 3000):
        data = random_bytes(rng, n)
        plain = base64.b64encode(data)
        broken = broken_lines(plain)
        cases.append(("b64 %s 00" % arg(data), plain, "base64 len %d" % n))
        cases.append(("b64 %s 01" % arg(data), broken,
                      "base64 with line breaks len %d" % n))
        cases.append(("b64dec " + arg(broken), data,
                      "base64 decode of broken lines len %d" % n))
        noisy = bytearray()
        for c in plain.rstrip(b"="):
            while rng.random() < 0.2:
                noisy.append(rng.choice(junk))
            noisy.append(c)
        noisy += bytes(rng.choice(junk) for _ in range(rng.randrange(4)))
        cases.append(("b64dec " + arg(bytes(noisy)), data,
                      "base64 decode with junk len %d" % n))
    printable = bytes(range(32, 127))
    for _ in range(200):
        text = bytes(rng.choice(printable) for _ in range(rng.randrange(60)))
        cases.append(("b64dec " + arg(text), python_b64decode_skipping(text),
                      "base64 decode of arbitrary text %r" % text))

    for n in lengths(rng, 100, 300):
        data = random_bytes(rng, n, allow_zero=False)
        cases.append(("url " + arg(data), expected_url(data),
                      "url encode len %d" % n))
    return cases


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_encodings.py <encoding_cli>")
    rng = random.Random(SEED)
    cases = build_cases(rng)
    request = "".join(line + "\n" for line, _, _ in cases)
    result = subprocess.run([sys.argv[1]], input=request.encode(),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=120)
    lines = result.stdout.decode().splitlines()
    if result.returncode != 0 or len(lines) != len(cases):
        sys.exit("tool failed (exit %d, %d of %d answers): %s"
                 % (result.returncode, len(lines), len(cases),
                    result.stderr.decode()[:2000]))

    failures = 0
    for (line, expected, what), got_text in zip(cases, lines):
        got = answer(got_text)
        if got != expected:
            failures += 1
            if failures <= 20:
                print("MISMATCH %s\n  expected %r\n  got      %r"
                      % (what, expected if expected is None else expected[:120],
                         got if got is None else got[:120]))
        if line.startswith("url ") and got is not None:
            # Independent of the expectation above: decoding gives the input.
            original = bytes.fromhex(line[4:]) if line[4:] != "-" else b""
            if urllib.parse.unquote_to_bytes(got.replace(b"+", b" ")) != original:
                failures += 1
                print("MISMATCH url round trip %s" % what)
    print("%d cases, %d mismatches" % (len(cases), failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
