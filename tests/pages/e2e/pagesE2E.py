"""What the page end-to-end tests share: the import paths of the server and
shell harnesses, and a game test case against the real local server on the
shipped game elements with the helpers to drive it (clicks at world
positions and house cells, scripted players and their houses, the saved
login, walks to the vault, waiting for log lines and robbery logs)."""

import os
import sqlite3
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
for folder in (("tests", "server"), ("tests", "shell", "e2e"), ("tests", "platform", "e2e")):
    path = os.path.join(SOURCE, *folder)
    if path not in sys.path:
        sys.path.insert(0, path)

import brickserver  # noqa: E402
import test_game_e2e as shell_e2e  # noqa: E402

SHIPPED_ELEMENTS = os.path.join(SOURCE, "data", "gameElements")
# Preloaded to move the game's clock ahead (e2e/timeShift.c), when built.
TIME_SHIFT = os.environ.get("BRICKLORE_TIME_SHIFT")
# Scripted players sign their tickets as the game does.
brickserver.TICKET_VERSION = int(shell_e2e.CLIENT_TICKET_VERSION)


class ShippedGameE2E(shell_e2e.GameE2E):
    """The real game under Xvfb against one real server for the class."""

    # Server settings a test class adds to (or changes in) the defaults.
    deployment_config = {}

    @classmethod
    def setUpClass(cls):
        config = {"ticket_hash_version": shell_e2e.CLIENT_TICKET_VERSION,
                  "game_elements_dir": SHIPPED_ELEMENTS}
        config.update(cls.deployment_config)
        cls.deployment = brickserver.Deployment(config)
        cls.deployment.start()
        cls.display = shell_e2e.Display()

    # The saved-account and login tests of the shell suite are not repeated.
    test_saved_account_logs_in_without_a_key = None
    test_logging_in_by_hand = None
    test_wrong_code_is_refused_and_can_be_retried = None
    test_pause_screen_notes = None

    def cell_click(self, x, y):
        """A click on the tile of house cell (x, y) of a 13 x 13 house."""
        self.world_click(0.875 * x - 5.25, 0.875 * y - 5.25)

    def player(self, email, admin=False):
        code = self.deployment.add_user(email, admin=admin)
        return brickserver.Player(self.deployment, email, code), code

    def save_login(self, email, code):
        """The game logs in from its saved settings as this player."""
        self.folder.write_setting("email", email)
        self.folder.write_setting("downloadCode", code)

    def plain_house(self, email):
        """A scripted player with the plainest house: the vault at the end of
        the row the robber starts on, proved by a straight walk.  The player,
        its code and the house as it was checked out."""
        player, code = self.player(email)
        self.assertEqual(player.login(), "OK")
        _, house = player.start_edit()
        self.assertEqual(player.end_edit(house, 0, house_map="#".join(brickserver.default_map()),
                                         moves=brickserver.straight_walk()), "OK")
        return player, code, house

    def own_house_being_robbed(self, email, admin=False):
        """A player for the game whose own house a scripted thief is robbing,
        so its check-out is refused and offers only the way to the menu.  The
        player and its code."""
        robber, code = self.player(email, admin=admin)
        self.assertEqual(robber.login(), "OK")
        robber_name = self.deployment.state(robber.user_id)["character_name"]
        thief, _ = self.player("thief-" + email)
        self.assertEqual(thief.login(), "OK")
        answer, _ = thief.start_rob(robber.user_id, robber_name)
        self.assertTrue(answer.endswith("OK"), answer)
        return robber, code

    def select_in_menu(self, owner_name):
        """From the refused check-out to the menu, where the owner's house is
        searched for and selected."""
        self.wait_for_log("Web result = DENIED")
        self.settle(1.0)
        self.world_click(4, -4)
        self.wait_for_log("[list_houses]")
        self.settle(1.0)
        # The whole name: two houses may share a surname, and the first row
        # is the one taken.
        self.type(owner_name.replace("_", " "))
        self.key("Return")
        self.wait_for_count("[list_houses]", 2)
        self.settle(1.5)
        self.world_click(0, 2.625)

    def start_shifted_game(self):
        """The game with its clock under the test's control."""
        self.shift_file = os.path.join(self.folder.dir, "timeShift.txt")
        self.shift_clock(0)
        display_env = self.display.env
        shift_file = self.shift_file

        def env():
            values = display_env()
            values["LD_PRELOAD"] = TIME_SHIFT
            values["BRICKLORE_TIME_SHIFT_FILE"] = shift_file
            values["ASAN_OPTIONS"] = "detect_leaks=0:verify_asan_link_order=0"
            return values
        self.display.env = env
        try:
            self.start_game()
        finally:
            self.display.env = display_env

    def shift_clock(self, seconds):
        with open(self.shift_file, "w") as f:
            f.write("%d\n" % seconds)

    def walk_right(self, steps):
        """The robber walked east, one arrow key per tile."""
        for _ in range(steps):
            self.key("Right")
            self.settle(0.12)

    def open_first_tape_from_home(self):
        """From the edit page to the first tape of the own house, loaded
        (the straight walk of own_house_being_robbed's robber)."""
        self.world_click(8, -1.75)
        self.wait_for_log("[list_logged_robberies]")
        self.settle(1.5)
        self.world_click(0, 2.625)
        self.world_click(-4, -4)
        self.wait_for_log("[get_robbery_log]")
        self.wait_for_log(" %s " % brickserver.straight_walk())
        self.settle(1.5)

    def wait_for_robbery_log(self):
        """The robbery's check-in sent, and (if the server takes it before
        the wait runs out) its log stored; the test checks the log."""
        self.wait_for_log("[end_rob_house]")
        deadline = time.time() + shell_e2e.WAIT
        while not self.robbery_logged() and time.time() < deadline:
            time.sleep(0.2)

    def robbery_logged(self):
        with sqlite3.connect(self.deployment.db_path) as db:
            return db.execute("SELECT COUNT(*) FROM robbery_logs").fetchone()[0] > 0

    def log_count(self, text):
        return self.folder.log().count(text)

    def wait_for_count(self, text, count):
        """Until the game's log holds text count times (the game must live)."""
        deadline = time.time() + shell_e2e.WAIT
        while self.log_count(text) < count:
            self.assertLess(time.time(), deadline, "no %d x %r:\n%s\nServer:\n%s" % (
                count, text, self.folder.log()[-3000:], self.deployment.read_log()[-2000:]))
            self.assertIsNone(self.game.poll(), self.folder.log()[-3000:])
            time.sleep(0.1)
