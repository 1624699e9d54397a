"""The play command's local server: first start makes the account and the
houses, the game's settings point at the server, stop ends it."""

import fcntl
import os
import shutil
import stat
import subprocess
import tempfile
import unittest

import brickserver
from brickserver import Deployment, Player, make_game_elements

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "local-server.sh")


class RunFolderCase(unittest.TestCase):
    """A run folder with the server, the shared secret and game elements."""

    def setUp(self):
        self.run_dir = tempfile.mkdtemp(prefix="bricklore-run-")
        self.port = brickserver.free_port()
        self.addCleanup(shutil.rmtree, self.run_dir, True)
        os.symlink(os.path.abspath(brickserver.SERVER_BINARY),
                   os.path.join(self.run_dir, "bricklore-server"))
        os.mkdir(os.path.join(self.run_dir, "settings"))
        with open(os.path.join(self.run_dir, "settings", "sharedServerSecret.ini"), "w") as f:
            f.write("s" * 225)
        make_game_elements(os.path.join(self.run_dir, "gameElements"))
        self.addCleanup(self.script, "stop")

    def script(self, command, port=True):
        # A port of the test's own: the script's default port is shared by
        # every run folder, and these tests run side by side.
        env = {k: v for k, v in os.environ.items() if k != "BRICKLORE_LOCAL_PORT"}
        if port:
            env["BRICKLORE_LOCAL_PORT"] = str(self.port)
        return subprocess.run(["bash", SCRIPT, command, self.run_dir], capture_output=True,
                              text=True, timeout=60, env=env)

    def setting(self, name):
        with open(os.path.join(self.run_dir, "settings", name + ".ini")) as f:
            return f.read()


class LocalServerTest(RunFolderCase):
    def test_first_start_makes_a_playable_account(self):
        result = self.script("start")
        self.assertEqual(result.returncode, 0, result.stderr)
        code_file = os.path.join(self.run_dir, "settings", "downloadCode.ini")
        self.assertEqual(stat.S_IMODE(os.stat(code_file).st_mode) & 0o077, 0)
        url = self.setting("reflectorURL")
        port = int(url.split(":")[2].split("/")[0])

        dep = Deployment.__new__(Deployment)
        dep.port = port
        dep.secret = "s" * 225
        with open(os.path.join(os.path.dirname(SCRIPT), "..", "gameSource", "protocol", "ticketHash.h")) as f:
            version = int(f.read().split("ticketHashVersionNumber = ")[1].split(";")[0])
        saved = brickserver.TICKET_VERSION
        brickserver.TICKET_VERSION = version
        self.addCleanup(setattr, brickserver, "TICKET_VERSION", saved)
        player = Player(dep, self.setting("email"), self.setting("downloadCode"))
        self.assertEqual(player.login(), "OK")
        self.assertEqual(player.admin, 1)
        answer = player.post_list("list_houses")
        self.assertEqual(len(answer.split()), 6 + 2, answer)

        # A second start while running changes nothing; stop, then start
        # again keeps the same account.
        self.assertEqual(self.script("start").returncode, 0)
        self.assertEqual(self.script("stop").returncode, 0)
        code = self.setting("downloadCode")
        self.assertEqual(self.script("start").returncode, 0)
        self.assertEqual(self.setting("downloadCode"), code)
        url = self.setting("reflectorURL")
        dep.port = int(url.split(":")[2].split("/")[0])
        again = Player(dep, self.setting("email"), code)
        self.assertEqual(again.login(), "OK")
        self.assertEqual(self.script("stop").returncode, 0)
        with self.assertRaises(OSError):
            brickserver.raw_http(dep.port, "GET", "/server.php", timeout=2)


class LocalServerLifeTest(RunFolderCase):
    def serves(self):
        try:
            return brickserver.raw_http(self.port, "GET", "/server.php", timeout=2) == "DENIED"
        except OSError:
            return False

    def test_a_restart_keeps_the_port_beside_connections_in_time_wait(self):
        self.assertEqual(self.script("start").returncode, 0)
        # Answered connections the server closed first: TIME_WAIT on its side.
        for _ in range(20):
            self.assertTrue(self.serves())
        self.assertEqual(self.script("stop").returncode, 0)
        self.assertFalse(self.serves())
        # Not told the port this time: the last one is kept, at once.
        result = self.script("start", port=False)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("serving on 127.0.0.1:%d" % self.port, result.stdout)
        self.assertEqual(self.setting("reflectorURL"),
                         "http://127.0.0.1:%d/reflector.php" % self.port)
        self.assertTrue(self.serves())

    def fake_game(self, folder):
        """A program named bricklore working in folder, as a game would."""
        program = os.path.join(folder, "bricklore")
        shutil.copy(shutil.which("sleep"), program)
        game = subprocess.Popen([program, "60"], cwd=folder)
        self.addCleanup(game.wait)
        self.addCleanup(game.kill)
        return game

    def test_release_stops_the_server_only_when_no_game_of_the_folder_is_left(self):
        self.assertEqual(self.script("start").returncode, 0)
        elsewhere = tempfile.mkdtemp(prefix="bricklore-other-run-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        other = self.fake_game(elsewhere)
        game = self.fake_game(self.run_dir)
        self.assertEqual(self.script("games").stdout.split(), [str(game.pid)])
        result = self.script("release")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("still runs", result.stdout)
        self.assertTrue(self.serves())
        game.kill()
        game.wait()
        # A game of another run folder does not hold this one's server.
        self.assertIsNone(other.poll())
        self.assertEqual(self.script("games").stdout, "")
        self.assertEqual(self.script("release").returncode, 0)
        self.assertFalse(self.serves())
        self.assertFalse(os.path.exists(os.path.join(self.run_dir, "server", "server.pid")))


class LocalAccountRecoveryTest(RunFolderCase):
    """The local account comes back when its code or the database is lost."""

    def login(self):
        url = self.setting("reflectorURL")
        dep = Deployment.__new__(Deployment)
        dep.port = int(url.split(":")[2].split("/")[0])
        dep.secret = "s" * 225
        with open(os.path.join(os.path.dirname(SCRIPT), "..", "gameSource", "protocol",
                               "ticketHash.h")) as f:
            version = int(f.read().split("ticketHashVersionNumber = ")[1].split(";")[0])
        saved = brickserver.TICKET_VERSION
        brickserver.TICKET_VERSION = version
        try:
            return Player(dep, self.setting("email"), self.setting("downloadCode")).login()
        finally:
            brickserver.TICKET_VERSION = saved

    def restart(self):
        self.assertEqual(self.script("stop").returncode, 0)
        result = self.script("start")
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def setUp(self):
        super().setUp()
        first = self.script("start")
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertIn("made the local account player@localhost", first.stdout)
        self.copy = os.path.join(self.run_dir, "server", "localAccount.code")
        self.code_file = os.path.join(self.run_dir, "settings", "downloadCode.ini")

    def test_the_code_is_kept_owner_only_in_the_server_folder_too(self):
        self.assertEqual(stat.S_IMODE(os.stat(self.copy).st_mode) & 0o077, 0)
        with open(self.copy) as f:
            self.assertEqual(f.read(), self.setting("downloadCode"))
        # A normal restart says nothing about the account.
        again = self.restart()
        self.assertNotIn("account", again.stdout)
        self.assertEqual(self.login(), "OK")

    def test_a_deleted_game_code_is_restored(self):
        code = self.setting("downloadCode")
        os.remove(self.code_file)
        result = self.restart()
        self.assertIn("restored it from", result.stdout)
        self.assertNotIn(code, result.stdout + result.stderr)
        self.assertEqual(self.setting("downloadCode"), code)
        self.assertEqual(self.login(), "OK")

    def test_a_code_the_server_does_not_know_is_replaced(self):
        for path in (self.code_file, self.copy):
            with open(path, "w") as f:
                f.write("AAAA-BBBB-CCCC-DDDD")
        result = self.restart()
        self.assertIn("does not know the saved download code", result.stdout)
        new_code = self.setting("downloadCode")
        self.assertNotEqual(new_code, "AAAA-BBBB-CCCC-DDDD")
        self.assertNotIn(new_code, result.stdout + result.stderr)
        self.assertEqual(self.login(), "OK")

    def test_a_deleted_database_makes_the_account_again(self):
        self.assertEqual(self.script("stop").returncode, 0)
        for name in os.listdir(os.path.join(self.run_dir, "server")):
            if name.startswith("bricklore.db"):
                os.remove(os.path.join(self.run_dir, "server", name))
        result = self.restart()
        self.assertIn("database is gone", result.stdout)
        self.assertIn("made the local account", result.stdout)
        self.assertEqual(self.login(), "OK")

    def test_a_player_with_another_account_is_left_alone(self):
        with open(os.path.join(self.run_dir, "settings", "email.ini"), "w") as f:
            f.write("someone@example.org")
        with open(self.code_file, "w") as f:
            f.write("THEIR-OWN-CODE")
        result = self.restart()
        self.assertNotIn("account", result.stdout)
        self.assertEqual(self.setting("downloadCode"), "THEIR-OWN-CODE")


class PlayScriptTest(unittest.TestCase):
    """scripts/play.sh in a copy of the tree whose helpers only note that
    they ran."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="bricklore-play-")
        self.addCleanup(shutil.rmtree, self.root, True)
        scripts = os.path.join(self.root, "scripts")
        os.mkdir(scripts)
        shutil.copy(os.path.join(os.path.dirname(SCRIPT), "play.sh"), scripts)
        self.log = os.path.join(self.root, "ran.txt")
        run = os.path.join(self.root, "build", "plain", "run")
        os.makedirs(os.path.join(run, "settings"))
        self.run = run
        # With this file present the local server reports a game of the
        # run folder running (one started by hand).
        self.hand_game = os.path.join(self.root, "hand-game")
        for path, name in ((os.path.join(scripts, "install-deps.sh"), "install-deps"),
                           (os.path.join(scripts, "build.sh"), "build"),
                           (os.path.join(scripts, "local-server.sh"), "local-server"),
                           (os.path.join(run, "bricklore"), "game")):
            with open(path, "w") as f:
                f.write('#!/bin/sh\necho "%s $*" >> "%s"\n' % (name, self.log))
                if name == "local-server":
                    f.write('[ "$1" = games ] && [ -f "%s" ] && echo 4242\nexit 0\n'
                            % self.hand_game)
            os.chmod(path, 0o755)

    def play(self, env):
        return subprocess.run(["bash", os.path.join(self.root, "scripts", "play.sh")],
                              capture_output=True, text=True, timeout=60, env=env)

    def ran(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [line.split(" /")[0].strip() for line in f]

    def test_no_display_stops_before_installing_or_building(self):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        result = self.play(env)
        self.assertEqual(result.returncode, 1)
        self.assertIn("no display", result.stderr)
        self.assertEqual(self.ran(), [])

    def test_builds_only_what_playing_needs(self):
        env = dict(os.environ, DISPLAY=":99")
        result = self.play(env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.ran(), ["local-server games", "install-deps",
                                      "build plain bricklore bricklore-server run_layout",
                                      "local-server start", "game", "local-server release"])

    def test_a_second_play_in_the_run_folder_touches_nothing(self):
        env = dict(os.environ, DISPLAY=":99")
        # A play under way holds the run folder's lock.
        with open(os.path.join(self.run, ".play.lock"), "a") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            result = self.play(env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("already running", result.stdout)
        self.assertEqual(self.ran(), [])
        # A game started by hand in the folder counts too.
        open(self.hand_game, "w").close()
        result = self.play(env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("already running", result.stdout)
        self.assertEqual(self.ran(), ["local-server games"])


if __name__ == "__main__":
    unittest.main()
