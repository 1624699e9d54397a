"""Robbing a house in the real game under Xvfb against the real local server
(with the shipped game elements, robberies judged by replay): from the menu
pick a house, walk the robber to the vault with the arrow keys, see the
check-in, and compare the server's record with what the game did.
Screenshots of the menu, the pick list, the robbery and the check-in are
kept in the test's output folder."""

import json
import os
import sqlite3
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "server"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "shell", "e2e"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "platform", "e2e"))

import brickserver  # noqa: E402
from brickserver import START, VAULT, default_map, straight_walk  # noqa: E402
import test_game_e2e as shell_e2e  # noqa: E402
from test_game_e2e import Display, GameFolder  # noqa: E402

SHIPPED_ELEMENTS = os.path.join(SOURCE, "data", "gameElements")
# The scripted victim signs its tickets as the game does.
brickserver.TICKET_VERSION = int(shell_e2e.CLIENT_TICKET_VERSION)


class RobE2E(shell_e2e.GameE2E):
    @classmethod
    def setUpClass(cls):
        cls.deployment = brickserver.Deployment(
            {"ticket_hash_version": shell_e2e.CLIENT_TICKET_VERSION,
             "game_elements_dir": SHIPPED_ELEMENTS})
        cls.deployment.start()
        cls.display = Display()

    # The saved-account and login tests of the shell suite are not repeated.
    test_saved_account_logs_in_without_a_key = None
    test_logging_in_by_hand = None
    test_wrong_code_is_refused_and_can_be_retried = None
    test_pause_screen_notes = None

    def world_click(self, x, y):
        """A click at a world position: the view is 15 units high, centred."""
        geometry = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=") for line in geometry.split())
        width, height = int(values["WIDTH"]), int(values["HEIGHT"])
        px = int(round((x / (15.0 * width / height) + 0.5) * width))
        py = int(round((0.5 - y / 15.0) * height))
        self.xdotool("mousemove", "--window", self.window, str(px), str(py))
        time.sleep(0.15)
        self.xdotool("click", "1")
        time.sleep(0.3)

    def player(self, email):
        code = self.deployment.add_user(email)
        return brickserver.Player(self.deployment, email, code), code

    def robbery_logs(self):
        with sqlite3.connect(self.deployment.db_path) as db:
            return db.execute("SELECT victim_id, robber_id, move_list, money_taken, success,"
                              " robber_died FROM robbery_logs ORDER BY id").fetchall()

    def test_rob_a_house_from_the_menu_to_the_check_in(self):
        # A victim with the plainest house: the vault at the end of the row
        # the robber starts on, proved by a straight walk.
        victim, _ = self.player("victim@example.com")
        self.assertEqual(victim.login(), "OK")
        _, house = victim.start_edit()
        self.assertEqual(victim.end_edit(house, 0, house_map="#".join(default_map()),
                                         moves=straight_walk()), "OK")
        victim_before = self.deployment.state(victim.user_id)

        # The robber is the player of the game, logged in from saved settings.
        robber, code = self.player("robber@example.com")
        self.assertEqual(robber.login(), "OK")
        robber_name = self.deployment.state(robber.user_id)["character_name"]
        # Someone else is robbing the robber's own house, so its check-out
        # is refused and offers only the way to the menu.
        thief, _ = self.player("thief@example.com")
        self.assertEqual(thief.login(), "OK")
        answer, _ = thief.start_rob(robber.user_id, robber_name)
        self.assertTrue(answer.endswith("OK"), answer)

        self.folder.write_setting("email", "robber@example.com")
        self.folder.write_setting("downloadCode", code)
        self.start_game()
        self.wait_for_log("[start_edit_house]")
        self.wait_for_log("Web result = DENIED")
        time.sleep(1.0)
        self.screenshot("rob_own_house_being_robbed")
        self.world_click(4, -4)
        self.wait_for_log("[list_houses]")
        self.wait_for_log("OK\n")
        time.sleep(1.5)  # the rows appear one by one
        self.screenshot("rob_menu")

        # The thief's house is listed too: search for the victim's last name
        # (typed into the focused search field, Enter filters).
        victim_name = self.deployment.state(victim.user_id)["character_name"]
        last_name = victim_name.split("_")[-1]
        self.type(last_name)
        self.key("Return")
        deadline = time.time() + shell_e2e.WAIT
        while self.folder.log().count("[list_houses]") < 2 and time.time() < deadline:
            time.sleep(0.1)
        time.sleep(1.5)
        self.screenshot("rob_pick_list_searched")
        self.world_click(0, 2.625)
        time.sleep(0.5)
        self.screenshot("rob_pick_list_selected")
        self.world_click(-4, -4)
        self.wait_for_log("MaxSeconds = ")
        time.sleep(1.0)
        self.screenshot("rob_robbery_start")

        # Quitting is blocked during the robbery: the pause screen's quit
        # key does nothing, and Enter resumes.
        self.key("Escape")
        time.sleep(0.5)
        self.type("%")
        time.sleep(1.0)
        self.assertIsNone(self.game.poll())
        self.screenshot("rob_robbery_quit_blocked")
        self.key("Return")
        time.sleep(0.5)

        # Walk east to the vault, one key per tile.
        steps = VAULT - START
        for i in range(steps - 1):
            self.key("Right")
            time.sleep(0.12)
        self.screenshot("rob_robbery_before_vault")
        self.key("Right")
        self.wait_for_log("[end_rob_house]")
        deadline = time.time() + shell_e2e.WAIT
        while not self.robbery_logs() and time.time() < deadline:
            time.sleep(0.2)
        time.sleep(1.5)
        self.screenshot("rob_check_in")

        # The server's record is what the client did.
        logs = self.robbery_logs()
        self.assertEqual(len(logs), 1, self.folder.log()[-3000:])
        victim_id, robber_id, moves, taken, success, died = logs[0]
        self.assertEqual((victim_id, success, died), (victim.user_id, 1, 0))
        self.assertEqual(moves, straight_walk())
        victim_after = self.deployment.state(victim.user_id)
        self.assertEqual(taken, victim_before["money"] - victim_after["money"])
        self.assertIsNone(self.deployment.state(robber_id)["checkout"])
        # The plain map never reaches the log.
        self.assertNotIn("house_map=" + "#".join(default_map()), self.folder.log())
        self.quit_game()


    def cell_click(self, x, y):
        """A click on the tile of house cell (x, y) of a 13 x 13 house."""
        self.world_click(0.875 * x - 5.25, 0.875 * y - 5.25)

    def log_count(self, text):
        return self.folder.log().count(text)

    def wait_for_count(self, text, count):
        deadline = time.time() + shell_e2e.WAIT
        while self.log_count(text) < count and time.time() < deadline:
            self.assertIsNone(self.game.poll(), self.folder.log()[-3000:])
            time.sleep(0.1)
        self.assertGreaterEqual(self.log_count(text), count, self.folder.log()[-3000:])

    def test_self_tests_after_editing(self):
        owner, code = self.player("owner@example.com")
        self.folder.write_setting("email", "owner@example.com")
        self.folder.write_setting("downloadCode", code)
        self.start_game()
        self.wait_for_log("HouseMap = ")
        time.sleep(1.0)

        # The picker's next object (a brick wall after the floorboards),
        # placed away from the robber's row, then done: the changed house
        # must be proved by a self test.
        self.world_click(6.72, 4.0)
        self.cell_click(2, 9)
        time.sleep(0.3)
        self.screenshot("selftest_edit_changed")
        self.world_click(8, -5)
        self.wait_for_log("[start_self_test]")
        time.sleep(1.0)
        self.screenshot("selftest_start")
        for _ in range(VAULT - START):
            self.key("Right")
            time.sleep(0.12)
        # The vault reached: the house is checked in with the test's moves,
        # and the menu follows.
        self.wait_for_log("[end_edit_house]")
        self.wait_for_log("[list_houses]")
        time.sleep(1.0)
        self.screenshot("selftest_checked_in_menu")
        with sqlite3.connect(self.deployment.db_path) as db:
            owner_id = db.execute("SELECT id FROM users WHERE email = ?",
                                  ("owner@example.com",)).fetchone()[0]
        state = self.deployment.state(owner_id)
        self.assertIsNone(state["checkout"])
        self.assertNotEqual(state["map"].split("#")[2 + 9 * 13], "0")

        # Home again, another change, and a self test that walks out: back
        # to editing, the test ended on the server.
        self.world_click(4, -6)
        self.wait_for_count("HouseMap = ", 2)
        time.sleep(1.0)
        # A fresh edit page starts the picker on the floorboards again.
        self.world_click(6.72, 4.0)
        self.cell_click(3, 9)
        time.sleep(0.3)
        self.screenshot("selftest_edit_changed_again")
        self.world_click(8, -5)
        self.wait_for_count("[start_self_test]", 2)
        time.sleep(0.5)
        self.key("Right")
        time.sleep(0.2)
        self.key("Left")
        time.sleep(0.2)
        self.key("Left")
        self.wait_for_log("[end_self_test]")
        time.sleep(1.0)
        self.screenshot("selftest_walked_out_editing")
        state = self.deployment.state(owner_id)
        self.assertIsNotNone(state["checkout"])
        self.assertEqual(state["checkout"]["self_test_running"], 0)
        # Editing again, quitting is allowed.
        self.quit_game()


if __name__ == "__main__":
    unittest.main()
