"""The play command's local server: first start makes the account and the
houses, the game's settings point at the server, stop ends it."""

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


class LocalServerTest(unittest.TestCase):
    def setUp(self):
        self.run_dir = tempfile.mkdtemp(prefix="bricklore-run-")
        self.addCleanup(shutil.rmtree, self.run_dir, True)
        os.symlink(os.path.abspath(brickserver.SERVER_BINARY),
                   os.path.join(self.run_dir, "bricklore-server"))
        os.mkdir(os.path.join(self.run_dir, "settings"))
        with open(os.path.join(self.run_dir, "settings", "sharedServerSecret.ini"), "w") as f:
            f.write("s" * 225)
        make_game_elements(os.path.join(self.run_dir, "gameElements"))
        self.addCleanup(self.script, "stop")

    def script(self, command):
        return subprocess.run(["bash", SCRIPT, command, self.run_dir], capture_output=True,
                              text=True, timeout=60)

    def setting(self, name):
        with open(os.path.join(self.run_dir, "settings", name + ".ini")) as f:
            return f.read()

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


if __name__ == "__main__":
    unittest.main()
