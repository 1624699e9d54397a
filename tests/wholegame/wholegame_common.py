"""What the whole-game recording script and the playback test share: the
layout of a kept recording and how its end state is compared.

A kept recording NAME in tests/wholegame/recordings/ is:
    NAME.txt            the recorded game (what the game wrote to recordedGames/)
    NAME.points.txt     one line per named point: "<shot number> <name>"
    NAME.requests.txt   the requests the game sent, as its requestLog.txt
                        wrote them, normalised (see normalise_requests)
    NAME/<name>.png     the screenshot the game took ("=") at each named point
"""

import os
import re
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
RECORDINGS = os.path.join(HERE, "recordings")
# The shared server secret of the throw-away servers the recordings were
# made against (a test value, used nowhere else).
SECRET_FILE = os.path.join(RECORDINGS, "sharedServerSecret.ini")

# Settings of every recorded and replayed game: windowed at a fixed size,
# the request log on, the playback text off (it would be in the shots).
GAME_SETTINGS = {
    "fullscreen": "0",
    "useLargestWindow": "0",
    "screenWidth": "1024",
    "screenHeight": "768",
    "requestLog": "1",
    "hidePlaybackDisplay": "1",
    "musicOff": "1",
}

# The recorded player's e-mail; a playback runs with the game's placeholder.
RECORDED_EMAIL = "player@wholegame.invalid"
PLAYBACK_EMAIL = "player@playback.invalid"


def normalise_requests(text):
    """The request lines with what differs between a recorded game and its
    playback by design made equal: the account's e-mail (a playback has
    only the placeholder), the test server's port, and the ticket
    signatures (already redacted by the game)."""
    lines = []
    for line in text.splitlines():
        for email in (RECORDED_EMAIL, PLAYBACK_EMAIL):
            line = line.replace(email.replace("@", "%40"), "EMAIL").replace(email, "EMAIL")
        line = re.sub(r"http://127\.0\.0\.1:[0-9]+/", "http://SERVER/", line)
        line = re.sub(r"ticket_hmac=[^&\s]*", "ticket_hmac=...", line)
        lines.append(line)
    return "\n".join(lines) + ("\n" if lines else "")


def tga_to_png(tga, png):
    subprocess.run(["convert", tga, png], check=True, timeout=60)


def differing_pixels(a, b, fuzz_percent=0):
    """Pixels that differ between two pictures (ImageMagick's AE metric),
    or None when their sizes differ."""
    result = subprocess.run(["compare", "-metric", "AE", "-fuzz", "%d%%" % fuzz_percent, a, b,
                             "null:"], capture_output=True, text=True, timeout=60)
    if result.returncode > 1:
        return None
    return int(float(result.stderr.split()[0]))


def read_points(path):
    points = []
    with open(path) as f:
        for line in f:
            number, name = line.split()
            points.append((int(number), name))
    return points


def recording_names():
    names = []
    if os.path.isdir(RECORDINGS):
        for entry in sorted(os.listdir(RECORDINGS)):
            if entry.endswith(".points.txt"):
                names.append(entry[:-len(".points.txt")])
    return names
