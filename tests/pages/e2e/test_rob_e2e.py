"""Robbing a house in the real game under Xvfb against the real local server
(with the shipped game elements, robberies judged by replay): from the menu
pick a house, walk the robber to the vault with the arrow keys, see the
check-in, and compare the server's record with what the game did.
Screenshots of the menu, the pick list, the robbery and the check-in are
kept in the test's output folder."""

import sqlite3
import time
import unittest

import pagesE2E  # sets the import paths of the harnesses below
from brickserver import START, VAULT, default_map, straight_walk  # noqa: E402
import test_game_e2e as shell_e2e  # noqa: E402


class RobE2E(pagesE2E.ShippedGameE2E):
    def robbery_logs(self):
        with sqlite3.connect(self.deployment.db_path) as db:
            return db.execute("SELECT victim_id, robber_id, move_list, money_taken, success,"
                              " robber_died FROM robbery_logs ORDER BY id").fetchall()

    def test_rob_a_house_from_the_menu_to_the_check_in(self):
        # A victim with the plainest house.
        victim, _, _ = self.plain_house("victim@example.com")
        victim_before = self.deployment.state(victim.user_id)

        # The robber is the player of the game, logged in from saved settings;
        # someone else is robbing the robber's own house.
        _, code = self.own_house_being_robbed("robber@example.com")

        self.save_login("robber@example.com", code)
        self.start_game()
        self.wait_for_log("[start_edit_house]")
        self.wait_for_log("Web result = DENIED")
        self.settle(1.0)
        self.screenshot("rob_own_house_being_robbed")
        self.world_click(4, -4)
        self.wait_for_log("[list_houses]")
        self.wait_for_log("OK\n")
        self.settle(1.5)  # the rows appear one by one
        self.screenshot("rob_menu")

        # The thief's house is listed too: search for the victim's whole
        # name (typed into the focused search field, Enter filters); a
        # surname alone may be another house's too.
        victim_name = self.deployment.state(victim.user_id)["character_name"]
        self.type(victim_name.replace("_", " "))
        self.key("Return")
        deadline = time.time() + shell_e2e.WAIT
        while self.folder.log().count("[list_houses]") < 2 and time.time() < deadline:
            time.sleep(0.1)
        self.settle(1.5)
        self.screenshot("rob_pick_list_searched")
        self.world_click(0, 2.625)
        self.settle(0.5)
        self.screenshot("rob_pick_list_selected")
        self.world_click(-4, -4)
        self.wait_for_log("MaxSeconds = ")
        self.settle(1.0)
        self.screenshot("rob_robbery_start")

        # Quitting is blocked during the robbery: the pause screen's quit
        # key does nothing, and Enter resumes.
        self.key("Escape")
        self.settle(0.5)
        self.type("%")
        self.settle(1.0)
        self.assertIsNone(self.game.poll())
        self.screenshot("rob_robbery_quit_blocked")
        self.key("Return")
        self.settle(0.5)

        # Walk east to the vault, one key per tile.
        self.walk_right(VAULT - START - 1)
        self.screenshot("rob_robbery_before_vault")
        self.key("Right")
        self.wait_for_robbery_log()
        self.settle(1.5)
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


    def test_self_tests_after_editing(self):
        owner, code = self.player("owner@example.com")
        self.save_login("owner@example.com", code)
        self.start_game()
        self.wait_for_log("HouseMap = ")
        self.settle(1.0)

        # The picker's next object (a brick wall after the floorboards),
        # placed away from the robber's row, then done: the changed house
        # must be proved by a self test.
        self.world_click(6.72, 4.0)
        self.cell_click(2, 9)
        self.settle(0.3)
        self.screenshot("selftest_edit_changed")
        self.world_click(8, -5)
        self.wait_for_log("[start_self_test]")
        self.settle(1.0)
        self.screenshot("selftest_start")
        self.walk_right(VAULT - START)
        # The vault reached: the house is checked in with the test's moves,
        # and the menu follows.
        self.wait_for_log("[end_edit_house]")
        self.wait_for_log("[list_houses]")
        self.settle(1.0)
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
        self.settle(1.0)
        # A fresh edit page starts the picker on the floorboards again.
        self.world_click(6.72, 4.0)
        self.cell_click(3, 9)
        self.settle(0.3)
        self.screenshot("selftest_edit_changed_again")
        self.world_click(8, -5)
        self.wait_for_count("[start_self_test]", 2)
        self.settle(0.5)
        self.key("Right")
        self.settle(0.2)
        self.key("Left")
        self.settle(0.2)
        self.key("Left")
        self.wait_for_log("[end_self_test]")
        self.settle(1.0)
        self.screenshot("selftest_walked_out_editing")
        state = self.deployment.state(owner_id)
        self.assertIsNotNone(state["checkout"])
        self.assertEqual(state["checkout"]["self_test_running"], 0)
        # Editing again, quitting is allowed.
        self.quit_game()


if __name__ == "__main__":
    unittest.main()
