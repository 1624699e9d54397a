"""Sound through the real SDL audio device (the disk driver) and the
platform's AIFF capture, read back with sox: the real game is silent on its
login page at the device's rate; a seeded piece sounds, repeats sample for
sample, is silent at loudness 0 (musicOff), and fades to silence within a
second of a pause."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "platform", "e2e"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "shell", "e2e"))
sys.path.insert(0, os.path.join(HERE, ".."))

import harness  # noqa: E402
import test_game_e2e  # noqa: E402
import waiting  # noqa: E402
from check_seeded_music import piece  # noqa: E402

GAME = os.environ.get("BRICKLORE_GAME", "bricklore")
MUSIC_GAME = os.environ.get("MUSIC_TEST_GAME", "music_test_game")
AIFF = "recordedAudio.aiff"
HEADER = 54


def soxi(path, flag):
    return subprocess.run(["soxi", flag, path], capture_output=True, text=True, timeout=30,
                          check=True).stdout.strip()


def samples(path):
    """The capture's samples as sox decodes them: signed 16-bit, left and
    right interleaved."""
    raw = subprocess.run(["sox", path, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L",
                          "-"], capture_output=True, timeout=60, check=True).stdout
    return memoryview(raw).cast("h")


def wait_for_capture(path, frames, game, timeout=60):
    want = HEADER + 4 * frames
    deadline = time.time() + waiting.limit(timeout)
    while time.time() < deadline:
        if os.path.exists(path) and os.path.getsize(path) >= want:
            # The platform closes the file once the last frame is written.
            time.sleep(0.3)
            return
        if game.proc.poll() is not None:
            break
        time.sleep(0.1)
    raise AssertionError("capture not complete: %s bytes; output:\n%s" % (
        os.path.getsize(path) if os.path.exists(path) else "no file", "\n".join(game.output())))


def window_of(game, title):
    deadline = time.time() + waiting.limit(20)
    while time.time() < deadline:
        r = subprocess.run(["xdotool", "search", "--name", title], env=game.x.env(),
                           capture_output=True, text=True, timeout=10)
        if r.stdout.split():
            return r.stdout.split()[0]
        time.sleep(0.1)
    raise AssertionError("no window %r" % title)


def early_seed(columns_wanted):
    """The first seed whose piece has notes in all the given columns."""
    lengths = [32] * 4
    for seed in range(1, 5000):
        lengths, toggles = piece(seed, lengths)
        if set(columns_wanted) <= {t[2] for t in toggles}:
            return seed
    raise AssertionError("no seed found")


class MusicE2E(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.x = harness.XServer()
        cls.x.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.x.__exit__(None, None, None)

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="bricklore-music-e2e-")
        self.games = []

    def tearDown(self):
        for g in self.games:
            g.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def disk_audio(self):
        return {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": os.devnull,
                "ASAN_OPTIONS": "detect_leaks=0"}

    def play(self, seed, seconds, loudness=1.0, name="run"):
        """Runs the seeded piece for a capture of the given length; returns
        the game (still running) and the capture's path."""
        folder = os.path.join(self.folder, name)
        os.makedirs(os.path.join(folder, "settings"))
        for setting, value in (("recordAudio", 1), ("recordAudioLengthInSeconds", seconds),
                               ("fullscreen", 0)):
            with open(os.path.join(folder, "settings", setting + ".ini"), "w") as f:
                f.write(str(value))
        env = self.disk_audio()
        env.update({"MUSIC_SEED": str(seed), "MUSIC_LOUDNESS": str(loudness)})
        game = harness.Game(self.x, os.path.abspath(MUSIC_GAME), folder, env_extra=env)
        self.games.append(game)
        game.wait_for(lambda line: line.startswith("music ready seed %d" % seed), timeout=30)
        return game, os.path.join(folder, AIFF)

    def check_layout(self, path, rate, seconds):
        self.assertEqual(soxi(path, "-c"), "2")
        self.assertEqual(soxi(path, "-r"), str(rate))
        self.assertEqual(soxi(path, "-b"), "16")
        self.assertEqual(int(soxi(path, "-s")), rate * seconds)

    def test_real_game_is_silent_on_login_at_the_device_rate(self):
        deployment = types.SimpleNamespace(secret="unused", port=9)
        for rate in (22050, 44100):
            game_folder = test_game_e2e.GameFolder(deployment)
            try:
                game_folder.write_setting("recordAudio", "1")
                game_folder.write_setting("recordAudioLengthInSeconds", "2")
                game_folder.write_setting("soundSampleRate", str(rate))
                game = harness.Game(self.x, os.path.abspath(GAME), game_folder.dir,
                                    env_extra=self.disk_audio())
                self.games.append(game)
                path = os.path.join(game_folder.dir, AIFF)
                wait_for_capture(path, 2 * rate, game)
                game.stop()
                self.check_layout(path, rate, 2)
                data = samples(path)
                self.assertEqual(len(data), 4 * rate)
                self.assertEqual(max(abs(v) for v in data), 0)
                log = game_folder.log() + "\n".join(game.output())
                self.assertIn("Height in grid per timbre = 10", log)
                self.assertIn("Game shell ready", log)
            finally:
                game_folder.cleanup()

    def test_seeded_piece_sounds_and_repeats_exactly(self):
        seed = early_seed([0])
        runs = []
        for name in ("first", "second"):
            game, path = self.play(seed, 4, name=name)
            wait_for_capture(path, 4 * 22050, game)
            game.stop()
            self.check_layout(path, 22050, 4)
            runs.append(samples(path))
        first, second = runs
        self.assertEqual(len(first), 8 * 22050)
        self.assertEqual(first.tobytes(), second.tobytes())
        # The note at column 0 rises over its first 1.5 s.
        loud = max(abs(v) for v in first)
        self.assertGreater(loud, 1000)
        self.assertEqual(first[0], 0)  # the master loudness starts at 0
        left = [abs(v) for v in first[0::2]]
        right = [abs(v) for v in first[1::2]]
        self.assertGreater(max(left), 0)
        self.assertGreater(max(right), 0)
        self.assertNotEqual(left, right)  # the parts are panned

    def test_loudness_zero_is_silent(self):
        seed = early_seed([0])
        game, path = self.play(seed, 3, loudness=0)
        wait_for_capture(path, 3 * 22050, game)
        game.stop()
        self.check_layout(path, 22050, 3)
        self.assertEqual(max(abs(v) for v in samples(path)), 0)

    def test_pause_fades_to_silence_within_a_second(self):
        seed = early_seed([0, 1, 2])
        seconds = 7
        game, path = self.play(seed, seconds, name="pause")
        window = window_of(game, "Bricklore music test")
        time.sleep(2.5)
        game.xdo("windowfocus", "--sync", window)
        game.xdo("key", "Escape")
        index = game.wait_for(lambda line: line.startswith("paused at "), timeout=20)
        paused_at = int(game.output()[index].split()[-1])
        wait_for_capture(path, seconds * 22050, game)
        game.stop()
        self.assertLess(paused_at + 2 * 22050, seconds * 22050, "paused too late to judge")
        data = samples(path)
        frames = len(data) // 2

        def peak(start, end):
            start, end = max(0, start), min(frames, end)
            return max(abs(v) for v in data[2 * start:2 * end]) if end > start else 0

        # Sound before the pause, a fade rather than a cut after it, and
        # silence once a second (and a device buffer) has passed.
        before = peak(paused_at - 11025, paused_at)
        self.assertGreater(before, 500)
        self.assertGreater(peak(paused_at + 4096, paused_at + 11025), 0)
        self.assertLess(peak(paused_at + 16538, paused_at + 22050), before)
        self.assertEqual(peak(paused_at + 22050 + 4096, frames), 0)


if __name__ == "__main__":
    unittest.main()
