"""The real game under Xvfb against the real local server: automatic login
from saved settings, logging in by hand with typed keys, the saved account
(the download code owner-only), and the pause screen's notes.  Screenshots
of each state are kept in the test's output folder."""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "server"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "platform", "e2e"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))

import brickserver  # noqa: E402
from xvfb import start_xvfb, stop_xvfb  # noqa: E402
import fixtures  # noqa: E402
import waiting  # noqa: E402

GAME = os.environ.get("BRICKLORE_GAME", "bricklore")
SHOTS = os.environ.get("BRICKLORE_SHOTS", tempfile.gettempdir())
CLIENT_TICKET_VERSION = "3"
# Seconds a wait for a log line may take, for this build and machine.
WAIT = waiting.limit(40)

# Language texts for a data folder without a language file of its own.
FALLBACK_TEXTS = {
    "loading": "Loading", "email": "Email:", "downloadCode": "Code:", "paste": "Paste",
    "loginButton": "Log In", "loginMessage": "Logging in", "quitMessage": "Esc then %",
    "atSignTip": "At sign", "loginFailed": "Login failed",
    "pauseMessage1": "Paused", "pauseMessage2": "Type a note", "pauseMessage3": "Type % to quit",
    "pauseMessage3b": "No quitting now",
}


class Display:
    def __init__(self):
        self.process, self.number = start_xvfb(screen="1024x768x24")
        self.name = ":%d" % self.number

    def env(self):
        env = dict(os.environ)
        env.update({"DISPLAY": self.name, "SDL_AUDIODRIVER": "dummy",
                    "LIBGL_ALWAYS_SOFTWARE": "1", "ASAN_OPTIONS": "detect_leaks=0"})
        return env

    def close(self):
        stop_xvfb(self.process)


class GameFolder:
    """A working folder for the game: data, fonts, deployment settings."""

    def __init__(self, deployment):
        self.dir = tempfile.mkdtemp(prefix="bricklore-game-e2e-")
        graphics = os.path.join(self.dir, "graphics")
        data_graphics = os.path.join(SOURCE, "data", "graphics")
        if os.path.exists(os.path.join(data_graphics, "font_8_16.tga")):
            shutil.copytree(data_graphics, graphics)
        else:
            os.makedirs(graphics)
            fixtures.write_font(os.path.join(graphics, "font_8_16.tga"), 8, 16, 6, 10)
            fixtures.write_font(os.path.join(graphics, "font_4_8.tga"), 4, 8, 3, 5)
        elements = os.path.join(SOURCE, "data", "gameElements")
        if os.path.isdir(elements):
            shutil.copytree(elements, os.path.join(self.dir, "gameElements"))
        signature_key = os.path.join(SOURCE, "config", "settings", "signatureKey.ini")
        languages = os.path.join(self.dir, "languages")
        os.makedirs(languages)
        english = os.path.join(SOURCE, "data", "languages", "English.txt")
        if os.path.exists(english):
            shutil.copy(english, languages)
        else:
            with open(os.path.join(languages, "English.txt"), "w") as f:
                for key, text in FALLBACK_TEXTS.items():
                    f.write('%s "%s"\n' % (key, text))
        with open(os.path.join(self.dir, "language.txt"), "w") as f:
            f.write("English\n")
        self.settings = os.path.join(self.dir, "settings")
        os.makedirs(self.settings)
        if os.path.exists(signature_key):
            shutil.copy(signature_key, self.settings)
        self.write_setting("fullscreen", "0")
        self.write_setting("hashSalt", "e2eSaltValue")
        self.write_setting("sharedServerSecret", deployment.secret)
        self.write_setting("reflectorURL",
                           "http://127.0.0.1:%d/reflector.php" % deployment.port)

    def write_setting(self, name, value):
        with open(os.path.join(self.settings, name + ".ini"), "w") as f:
            f.write(value)

    def setting_path(self, name):
        return os.path.join(self.settings, name + ".ini")

    def read_setting(self, name):
        with open(self.setting_path(name)) as f:
            return f.read().strip()

    def log(self):
        """The log file and the standard output together."""
        text = ""
        for name in ("log.txt", "stdout.txt"):
            try:
                with open(os.path.join(self.dir, name), errors="replace") as f:
                    text += f.read()
            except OSError:
                pass
        return text

    def cleanup(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class GameE2E(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deployment = brickserver.Deployment(
            {"ticket_hash_version": CLIENT_TICKET_VERSION})
        cls.deployment.start()
        cls.display = Display()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()
        cls.deployment.cleanup()

    def setUp(self):
        self.folder = GameFolder(self.deployment)
        self.game = None

    def tearDown(self):
        if self.game is not None and self.game.poll() is None:
            self.game.kill()
            self.game.wait(timeout=10)
        self.folder.cleanup()

    def frames_path(self):
        return os.path.join(self.folder.dir, "frames.txt")

    def game_env(self):
        """The display's environment, with the game's redraws counted for
        settle()."""
        env = self.display.env()
        env["BRICKLORE_FRAME_COUNT_FILE"] = self.frames_path()
        return env

    def settle(self, game_seconds):
        """Lets the game draw that many seconds of its own frames: what a
        click or a key sets going (fades, rows appearing, a page's turn) has
        then happened however slow this build and machine are."""
        waiting.wait_frames(self.frames_path(), game_seconds, "%.1f s of frames" % game_seconds,
                            alive=lambda: self.game.poll() is None,
                            detail=lambda: self.folder.log()[-3000:])

    def start_game(self, env=None):
        # A count left by an earlier run would read as frames already drawn.
        if os.path.exists(self.frames_path()):
            os.remove(self.frames_path())
        self.output = open(os.path.join(self.folder.dir, "stdout.txt"), "wb")
        self.game = subprocess.Popen([os.path.abspath(GAME)], cwd=self.folder.dir,
                                     env=self.game_env() if env is None else env,
                                     stdout=self.output, stderr=subprocess.STDOUT)
        self.output.close()
        result = self.xdotool("search", "--sync", "--name", "^Bricklore$", timeout=WAIT)
        self.window = result.split()[0]
        self.xdotool("windowfocus", "--sync", self.window)
        # Keys typed before the pages exist would be lost.
        self.wait_for_log("Game shell ready")
        self.settle(0.3)

    def xdotool(self, *args, timeout=15):
        result = subprocess.run(["xdotool"] + list(args), env=self.display.env(),
                                capture_output=True, text=True, timeout=timeout)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def type(self, text):
        self.xdotool("type", "--delay", "40", text)

    def key(self, *names):
        self.xdotool("key", "--delay", "60", *names)

    def screenshot(self, name):
        path = os.path.join(SHOTS, name + ".png")
        subprocess.run(["import", "-display", self.display.name, "-window", "root", path],
                       check=True, timeout=30)
        return path

    def count_pixels(self, path, rgb):
        """How many pixels of the screenshot have this colour, give or take
        rounding."""
        result = subprocess.run(
            ["convert", path, "-fuzz", "4%", "-fill", "black", "+opaque", "rgb(%d,%d,%d)" % rgb,
             "-fill", "white", "-opaque", "rgb(%d,%d,%d)" % rgb, "-format", "%[fx:mean*w*h]",
             "info:"], capture_output=True, text=True, check=True, timeout=30)
        return int(round(float(result.stdout.strip())))

    def wait_for_pixels(self, name, rgb, present):
        """Screenshots until pixels of the colour are there (or gone), so a
        slow machine's fades do not matter; returns the last count."""
        deadline = time.time() + WAIT
        while True:
            count = self.count_pixels(self.screenshot(name), rgb)
            if (count > 100) == present or time.time() > deadline:
                return count
            time.sleep(0.3)

    def wait_for_log(self, text):
        deadline = time.time() + WAIT
        while time.time() < deadline:
            if text in self.folder.log():
                return
            self.assertIsNone(self.game.poll(), "the game ended:\n" + self.folder.log())
            time.sleep(0.1)
        self.fail("no %r in the log:\n%s\nServer:\n%s" % (
            text, self.folder.log()[-3000:], self.deployment.read_log()[-2000:]))

    def quit_game(self):
        self.key("Escape")
        self.settle(0.3)
        self.type("%")
        self.assertEqual(self.game.wait(timeout=WAIT), 0)

    def test_saved_account_logs_in_without_a_key(self):
        code = self.deployment.add_user("saved@example.com")
        self.folder.write_setting("email", "saved@example.com")
        self.folder.write_setting("downloadCode", code)
        self.start_game()
        # The frames that log in only run when every data folder loaded.
        self.wait_for_log("Request not denied, result OK")
        self.screenshot("shell_after_auto_login")
        log = self.folder.log()
        self.assertNotIn(code, log)
        self.assertNotIn(code.replace("-", ""), log)
        self.quit_game()

    def test_logging_in_by_hand(self):
        code = self.deployment.add_user("hand@example.com")
        self.start_game()
        self.screenshot("shell_login_page")
        self.type("hand@example.com")
        self.key("Tab")
        # Lower case is turned into the code's capitals.
        self.type(code.lower())
        self.settle(0.3)
        self.screenshot("shell_login_typed")
        self.key("Return")
        self.wait_for_log("Request not denied, result OK")
        self.settle(0.5)
        self.screenshot("shell_after_login")

        self.assertEqual(self.folder.read_setting("email"), "hand@example.com")
        self.assertEqual(self.folder.read_setting("downloadCode"), code)
        mode = stat.S_IMODE(os.stat(self.folder.setting_path("downloadCode")).st_mode)
        self.assertEqual(mode, 0o600)
        log = self.folder.log()
        self.assertNotIn(code, log)
        self.assertNotIn(code.replace("-", ""), log)
        self.quit_game()

    def test_wrong_code_is_refused_and_can_be_retried(self):
        code = self.deployment.add_user("retry@example.com")
        self.start_game()
        self.type("retry@example.com")
        self.key("Tab")
        self.type("2222-2222-2222-2222")
        self.key("Return")
        self.wait_for_log("Login did not go through: loginFailed")
        self.assertNotIn("Request not denied", self.folder.log())
        self.assertFalse(os.path.exists(self.folder.setting_path("downloadCode")))
        self.screenshot("shell_login_refused")
        # The input comes back with the e-mail field focused.
        self.key("Tab")
        for _ in range(19):
            self.key("BackSpace")
        self.type(code)
        self.key("Return")
        self.wait_for_log("Request not denied, result OK")
        self.quit_game()

    def test_pause_screen_notes(self):
        self.start_game()
        yellow = (255, 255, 128)
        before = self.screenshot("shell_running")
        self.assertEqual(self.count_pixels(before, yellow), 0)

        self.key("Escape")
        self.settle(0.8)
        self.type("first note")
        self.key("Return")
        self.settle(1.0)
        self.key("Escape")
        self.settle(0.8)
        self.type("second pause with a longer note that wraps over more than one line")
        self.settle(0.5)
        self.assertGreater(self.wait_for_pixels("shell_pause_notes", yellow, True), 100)

        # Many paragraphs: only the last nine lines are shown.
        for i in range(8):
            self.key("Return")
            self.settle(0.8)
            self.key("Escape")
            self.settle(0.6)
            self.type("n%d" % i)
        self.settle(0.5)
        self.screenshot("shell_pause_nine_lines")

        # Resuming fades the panel away; the game runs on.
        self.key("Return")
        self.settle(1.0)
        self.assertEqual(self.wait_for_pixels("shell_resumed", yellow, False), 0)
        self.assertIsNone(self.game.poll())
        self.quit_game()


if __name__ == "__main__":
    unittest.main()
