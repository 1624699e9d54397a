#!/usr/bin/env python3
"""Plays a kept whole-game recording back in the real game under Xvfb with
no server running, and checks that

- the playback reaches the end of the recording ("Reached end of recorded
  event file during playback") without the game ending or logging a
  playback error;
- the screenshot the replayed "=" takes at each named point equals the
  recorded one: at most MAX_DIFFERING_FRACTION of the pixels may differ by
  more than FUZZ_PERCENT (room for another Mesa build's rounding; on the
  machine that made the recording they are identical);
- the requests the game sent, one per line as its requestLog.txt shows
  them, are the recorded ones (e-mail, server port and signatures
  normalised), so the game ends in the recorded state.

    playback_test.py <game binary> <recording name> [<output folder>]

The output folder keeps the screenshots of the playback and, for a
differing one, a picture of the difference."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "shell", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "platform", "e2e"))

import wholegame_common as common  # noqa: E402
import test_game_e2e as shell_e2e  # noqa: E402

FUZZ_PERCENT = 2
MAX_DIFFERING_FRACTION = 0.001
# Playback runs at the recorded pace; a sanitizer build is slower per
# frame, so allow many times the recording's length.
WAIT_FACTOR = 12


class NoServer:
    """What the game folder needs of a deployment when there is none: the
    recording's shared secret and a port nothing listens on."""
    port = 9

    def __init__(self):
        with open(common.SECRET_FILE) as f:
            self.secret = f.read().strip()


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main():
    game, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    out = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="wholegame-")
    os.makedirs(out, exist_ok=True)
    recording = os.path.join(common.RECORDINGS, name + ".txt")
    points = common.read_points(os.path.join(common.RECORDINGS, name + ".points.txt"))
    with open(os.path.join(common.RECORDINGS, name + ".requests.txt")) as f:
        recorded_requests = f.read()
    with open(recording, "rb") as f:
        header = f.readline().decode()
        frames = f.read().count(b"\n")
    fps = int(header.split(" seed, ")[1].split(" fps")[0])

    display = shell_e2e.Display()
    folder = shell_e2e.GameFolder(NoServer())
    process = None
    try:
        for setting, value in common.GAME_SETTINGS.items():
            folder.write_setting(setting, value)
        # A playback runs logged in as the placeholder account.
        folder.write_setting("email", common.PLAYBACK_EMAIL)
        folder.write_setting("downloadCode", "PLAYBACKXX")
        os.makedirs(os.path.join(folder.dir, "playbackGame"))
        shutil.copy(recording, os.path.join(folder.dir, "playbackGame", name + ".txt"))

        output = open(os.path.join(folder.dir, "stdout.txt"), "wb")
        env = display.env()
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        process = subprocess.Popen([game], cwd=folder.dir, env=env, stdout=output,
                                   stderr=subprocess.STDOUT)
        output.close()
        deadline = time.time() + 60 + WAIT_FACTOR * frames / fps
        end = "Reached end of recorded event file during playback"
        while end not in folder.log():
            if process.poll() is not None:
                fail("the game ended during playback (%d):\n%s" % (process.returncode,
                                                                    folder.log()[-4000:]))
            if time.time() > deadline:
                fail("the playback did not reach its end:\n" + folder.log()[-4000:])
            time.sleep(0.2)
        log = folder.log()
        for bad in ("Failed to parse playback header data",
                    "Hash check failed for custom data in playback file",
                    "Failed to read web event body text from playback file",
                    "Expecting a web result body in playback file",
                    "Unknown code"):
            if bad in log:
                fail("the playback logged %r" % bad)
        if "Playing back game from file" not in log:
            fail("the game did not play the recording back")

        failures = []
        for number, point in points:
            tga = os.path.join(folder.dir, "screenShots", "screen%05d.tga" % number)
            if not os.path.exists(tga):
                failures.append("no screenshot at %s (number %d)" % (point, number))
                continue
            played = os.path.join(out, "%s_%s.png" % (name, point))
            common.tga_to_png(tga, played)
            expected = os.path.join(common.RECORDINGS, name, point + ".png")
            differing = common.differing_pixels(played, expected, FUZZ_PERCENT)
            exact = common.differing_pixels(played, expected, 0)
            if differing is None:
                failures.append("%s: the screenshot's size differs" % point)
                continue
            total = 1024 * 768
            print("%s: %d pixels differ, %d by more than %d%%" % (point, exact, differing,
                                                                   FUZZ_PERCENT))
            if differing > MAX_DIFFERING_FRACTION * total:
                subprocess.run(["compare", played, expected,
                                os.path.join(out, "%s_%s_diff.png" % (name, point))],
                               capture_output=True, timeout=60)
                failures.append("%s: %d pixels differ from the recorded screenshot"
                                % (point, differing))
        extra = os.path.join(folder.dir, "screenShots", "screen%05d.tga" % (len(points) + 1))
        if os.path.exists(extra):
            failures.append("the playback took more screenshots than the recording")

        request_log = os.path.join(folder.dir, "requestLog.txt")
        with open(request_log) as f:
            played_requests = common.normalise_requests(f.read())
        # It holds the player's e-mail and every request.
        if os.stat(request_log).st_mode & 0o077:
            failures.append("requestLog.txt is readable by others: mode %o"
                            % (os.stat(request_log).st_mode & 0o777))
        if played_requests != recorded_requests:
            failures.append("the requests differ from the recorded ones:\nrecorded:\n%s\n"
                            "played:\n%s" % (recorded_requests, played_requests))
        if failures:
            fail("\n".join(failures))
        print("%s: %d frames played back, %d screenshots and %d requests as recorded" % (
            name, frames, len(points), len(recorded_requests.splitlines())))
    finally:
        if process is not None and process.poll() is None:
            process.kill()
            process.wait(timeout=30)
        display.close()
        folder.cleanup()


if __name__ == "__main__":
    main()
