"""The play command with the real game under Xvfb: a second play in the same
run folder leaves the first game alone; the local server stopped and
started while the game waits on its check-in comes back on the same port,
and the game's own retry checks the house in; the server goes when the
last game of the folder ends.

play.sh and local-server.sh run unchanged from a scratch tree whose
install and build steps do nothing and whose run folder is a copy of the
build's."""

import os
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "server"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))

import testports  # noqa: E402
import waiting  # noqa: E402
from test_game_e2e import WAIT, Display  # noqa: E402

RUN_DIR = os.environ.get("BRICKLORE_RUN_DIR", os.path.join(SOURCE, "build", "plain", "run"))
SHOTS = os.environ.get("BRICKLORE_SHOTS", tempfile.gettempdir())


def world_point(geometry, x, y):
    values = dict(line.split("=") for line in geometry.split())
    width, height = int(values["WIDTH"]), int(values["HEIGHT"])
    return (int(round((x / (15.0 * width / height) + 0.5) * width)),
            int(round((0.5 - y / 15.0) * height)))


class PlayScriptE2E(unittest.TestCase):
    def setUp(self):
        if not os.path.isfile(os.path.join(RUN_DIR, "bricklore")):
            self.skipTest("no run folder at " + RUN_DIR)
        self.root = tempfile.mkdtemp(prefix="bricklore-play-e2e-")
        self.addCleanup(shutil.rmtree, self.root, True)
        scripts = os.path.join(self.root, "scripts")
        os.makedirs(scripts)
        for name in ("play.sh", "local-server.sh"):
            shutil.copy(os.path.join(SOURCE, "scripts", name), scripts)
        for name in ("install-deps.sh", "build.sh"):
            with open(os.path.join(scripts, name), "w") as f:
                f.write("#!/bin/sh\nexit 0\n")
            os.chmod(os.path.join(scripts, name), 0o755)
        os.makedirs(os.path.join(self.root, "gameSource", "protocol"))
        shutil.copy(os.path.join(SOURCE, "gameSource", "protocol", "ticketHash.h"),
                    os.path.join(self.root, "gameSource", "protocol"))
        self.run_dir = os.path.join(self.root, "build", "plain", "run")
        shutil.copytree(RUN_DIR, self.run_dir, symlinks=True,
                        ignore=shutil.ignore_patterns("server", "screenShots", "recordedGames",
                                                      "log.txt*", "requestLog.txt", ".play.lock"))
        for name in ("email", "downloadCode", "reflectorURL"):
            path = os.path.join(self.run_dir, "settings", name + ".ini")
            if os.path.exists(path):
                os.remove(path)
        self.write_setting("webRetrySeconds", "3")
        self.display = Display()
        self.addCleanup(self.display.close)
        self.port = testports.reserve_port()
        self.plays = []
        self.addCleanup(self.end_everything)

    def write_setting(self, name, value):
        with open(os.path.join(self.run_dir, "settings", name + ".ini"), "w") as f:
            f.write(value)

    def env(self, **extra):
        env = self.display.env()
        # The game play.sh starts keeps its redraw count here.
        env["BRICKLORE_FRAME_COUNT_FILE"] = os.path.join(self.root, "frames.txt")
        env.update(extra)
        return env

    def settle(self, game_seconds, game):
        waiting.wait_frames(os.path.join(self.root, "frames.txt"), game_seconds,
                            "%.2f s of frames" % game_seconds, alive=lambda: game.poll() is None,
                            detail=lambda: self.game_log()[-3000:])

    def play(self, name):
        out = open(os.path.join(self.root, name + ".txt"), "wb")
        # Its own process group: the cleanup ends the script and its game.
        process = subprocess.Popen(["bash", os.path.join(self.root, "scripts", "play.sh")],
                                   env=self.env(BRICKLORE_LOCAL_PORT=str(self.port)),
                                   stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        out.close()
        self.plays.append(process)
        return process

    def output(self, name):
        with open(os.path.join(self.root, name + ".txt"), errors="replace") as f:
            return f.read()

    def local_server(self, command, **extra):
        return subprocess.run(["bash", os.path.join(self.root, "scripts", "local-server.sh"),
                               command, self.run_dir], env=dict(os.environ, **extra),
                              capture_output=True, text=True, timeout=60)

    def server_pid(self):
        try:
            with open(os.path.join(self.run_dir, "server", "server.pid")) as f:
                pid = int(f.read())
            os.kill(pid, 0)
            return pid
        except (OSError, ValueError):
            return None

    def game_log(self):
        text = ""
        for path in (os.path.join(self.run_dir, "log.txt"), os.path.join(self.root, "first.txt")):
            try:
                with open(path, errors="replace") as f:
                    text += f.read()
            except OSError:
                pass
        return text

    def wait_for(self, what, check, process):
        waiting.wait_until(check, what, seconds=80, alive=lambda: process.poll() is None,
                           detail=lambda: self.game_log()[-3000:])

    def xdotool(self, *args):
        result = subprocess.run(["xdotool"] + list(args), env=self.env(), capture_output=True,
                                text=True, timeout=WAIT)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def screenshot(self, name):
        path = os.path.join(SHOTS, name + ".png")
        subprocess.run(["import", "-display", self.display.name, "-window", "root", path],
                       check=True, timeout=30)

    def end_everything(self):
        for process in self.plays:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(timeout=15)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait(timeout=15)
        self.local_server("stop")

    def port_serves(self, port):
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=2):
                return True
        except OSError:
            return False

    def test_play_twice_and_a_server_restart_under_a_running_game(self):
        first = self.play("first")
        # Logged in from the saved local account, the house checked out.
        self.wait_for("checked-out house", lambda: "Daughter = " in self.game_log(), first)
        server = self.server_pid()
        self.assertIsNotNone(server)
        games = self.local_server("games").stdout.split()
        self.assertEqual(len(games), 1, games)

        second = self.play("second")
        self.assertEqual(second.wait(timeout=WAIT), 0, self.output("second"))
        self.assertIn("already running", self.output("second"))
        self.assertIsNone(first.poll())
        self.assertEqual(self.server_pid(), server)
        self.assertEqual(self.local_server("games").stdout.split(), games)

        # The server goes away; the player checks the house in meanwhile.
        self.assertEqual(self.local_server("stop").returncode, 0)
        self.assertFalse(self.port_serves(self.port))
        answered = self.game_log().count("Web result = OK")
        window = self.xdotool("search", "--name", "^Bricklore$").split()[0]
        x, y = world_point(self.xdotool("getwindowgeometry", "--shell", window), 8, -5)
        self.xdotool("mousemove", "--window", window, str(x), str(y))
        self.settle(0.15, first)
        self.xdotool("click", "1")
        self.wait_for("retried check-in", lambda: "Restarting web request" in self.game_log(),
                      first)
        # Started again without being told the port: the last one is kept.
        started = self.local_server("start")
        self.assertEqual(started.returncode, 0, started.stderr)
        self.assertIn("serving on 127.0.0.1:%d" % self.port, started.stdout)
        self.wait_for("check-in answered",
                      lambda: self.game_log().count("Web result = OK") > answered, first)
        self.screenshot("play_checked_in_after_server_restart")
        self.assertNotIn("could not be checked in", self.game_log())
        with sqlite3.connect("file:%s?mode=ro" % os.path.join(self.run_dir, "server",
                                                              "bricklore.db"), uri=True) as db:
            self.assertEqual(db.execute("SELECT COUNT(*) FROM checkouts").fetchone()[0], 0)

        # Quitting the game ends the play and, the last game gone, the server.
        server = self.server_pid()
        self.xdotool("key", "Escape")
        self.settle(0.3, first)
        self.xdotool("type", "%")
        self.assertEqual(first.wait(timeout=WAIT), 0, self.output("first")[-2000:])
        self.assertIsNone(self.server_pid())
        with self.assertRaises(OSError):
            os.kill(server, 0)


if __name__ == "__main__":
    unittest.main()
