"""Waiting for a window program in a test by its progress, not the clock.

A fixed sleep that is long enough on a fast machine is too short in the
sanitizer build on two busy cores.  So a test waits for what the program
does: a log line, a server answer, or a number of frames drawn (the game
keeps its redraw count in the file BRICKLORE_FRAME_COUNT_FILE names).  The
limits that remain are only there to stop a test whose program hangs; they
grow with SCALE: three times in the sanitizer build, twice more with two
cores or fewer, or BRICKLORE_WAIT_SCALE when set."""
import os
import time

# Frames a second the game aims at: a wait of s seconds of the game's own
# time is s * FRAME_RATE frames drawn, however long those take here.
FRAME_RATE = 60


def _sanitizer_build():
    """Whether the test runs in a sanitizer build tree (ctest starts each
    test in its folder of the build tree)."""
    folder = os.getcwd()
    while True:
        cache = os.path.join(folder, "CMakeCache.txt")
        if os.path.exists(cache):
            with open(cache, errors="replace") as f:
                return any(line.startswith("BRICKLORE_SANITIZE:BOOL=ON") for line in f)
        parent = os.path.dirname(folder)
        if parent == folder:
            return False
        folder = parent


def _scale():
    if os.environ.get("BRICKLORE_WAIT_SCALE"):
        return float(os.environ["BRICKLORE_WAIT_SCALE"])
    scale = 3.0 if _sanitizer_build() else 1.0
    if len(os.sched_getaffinity(0)) <= 2:
        scale *= 2
    return scale


SCALE = _scale()


def limit(seconds):
    """A limit of so many seconds on a fast machine, for this one."""
    return seconds * SCALE


class Timeout(AssertionError):
    pass


def wait_until(ready, what, seconds=40, alive=None, detail=None, poll=0.1):
    """Returns ready()'s first true value.  Raises Timeout after
    limit(seconds), or at once when alive() turns false (the program ended);
    detail() adds to the message."""
    deadline = time.time() + limit(seconds)
    while True:
        value = ready()
        if value:
            return value
        ended = alive is not None and not alive()
        if ended or time.time() > deadline:
            message = "%s %r" % ("the program ended waiting for" if ended else "timed out waiting for",
                                 what)
            if detail is not None:
                message += "\n" + detail()
            raise Timeout(message)
        time.sleep(poll)


def read_frames(path):
    """The redraw count the game last wrote to path (0 before its first)."""
    try:
        with open(path) as f:
            text = f.read().strip()
        return int(text) if text.isdigit() else 0
    except OSError:
        return 0


def wait_frames(path, game_seconds, what="frames", alive=None, detail=None, since=None):
    """Waits until the game has drawn game_seconds of its own frames since
    `since` (a count from read_frames; now when None).  Fails when frames stop
    coming for long (the game hung) or the program ends."""
    start = read_frames(path) if since is None else since
    target = start + max(1, int(round(game_seconds * FRAME_RATE)))
    last, last_change = start, time.time()
    while True:
        frames = read_frames(path)
        if frames >= target:
            return frames
        now = time.time()
        if frames != last:
            last, last_change = frames, now
        if alive is not None and not alive():
            raise Timeout("the program ended waiting for %s%s" % (
                what, "\n" + detail() if detail is not None else ""))
        if now - last_change > limit(30):
            raise Timeout("no frame drawn for %d s waiting for %s%s" % (
                now - last_change, what, "\n" + detail() if detail is not None else ""))
        time.sleep(0.02)
