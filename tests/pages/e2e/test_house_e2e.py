"""The player's own house in the real game under Xvfb against the real local
server, driven with xdotool: automatic login, the check-out, the edit page
showing the house, placing an object for money and undoing it, the object
grid page, done without changes, and the check-in the server then holds;
the payment report after two pay periods on the server's test clock;
and a checkout lost (taken over by a second check-out, or expired on the
server's test clock) ending on the stale page when the next ping is due,
the game's clock moved ahead by a preloaded time() shim.  Screenshots of
each page are kept in the test's output folder."""

import os
import sqlite3
import time
import unittest

import pagesE2E  # sets the import paths of the harnesses below
import brickserver  # noqa: E402
import test_game_e2e as shell_e2e  # noqa: E402

TIME_SHIFT = pagesE2E.TIME_SHIFT
RUN_DIR = os.environ.get("BRICKLORE_RUN_DIR",
                         os.path.join(pagesE2E.SOURCE, "build", "plain", "run"))
SHOTS = shell_e2e.SHOTS
WAIT = shell_e2e.WAIT

# The grid's cells are 0.875 world units apart with cell (0, 0) of the
# window at (-5.25, -5.25), y upwards.


def cell_position(index, d=13):
    return (0.875 * (index % d) - 5.25, 0.875 * (index // d) - 5.25)


class HouseE2E(pagesE2E.ShippedGameE2E):
    # The game's own objects and prices, as the play command serves.
    deployment_config = {"game_elements_dir": os.path.join(RUN_DIR, "gameElements"),
                         "prices_file": os.path.join(RUN_DIR, "prices.txt")}
    click_settle = 0.4

    def reach_edit_page(self, email):
        code = self.deployment.add_user(email)
        self.save_login(email, code)
        self.start_shifted_game()
        self.wait_for_log("Daughter = ")
        self.settle(1.0)
        return code

    def wait_for_stale(self, name):
        # Something done on the page keeps the pings going; then the ping
        # falls due.
        self.world_click(*cell_position(70))
        self.world_click(8, -0.5)
        self.shift_clock(245)
        self.wait_for_log("Server response:  ")
        self.settle(1.0)
        self.screenshot(name)

    def user_id(self, email):
        db = sqlite3.connect("file:%s?mode=ro" % self.deployment.db_path, uri=True)
        try:
            return db.execute("SELECT id FROM users WHERE email = ?", (email,)).fetchone()[0]
        finally:
            db.close()

    def log_value(self, prefix):
        for line in self.folder.log().splitlines():
            if prefix in line:
                return line.split(prefix, 1)[1].strip()
        self.fail("no %r in the log" % prefix)

    def test_check_out_edit_and_check_in(self):
        email = "house@example.com"
        code = self.deployment.add_user(email)
        self.save_login(email, code)
        uid = self.user_id(email)
        before = self.deployment.state(uid)

        self.start_game()
        self.wait_for_log("HouseMap = ")
        self.wait_for_log("Daughter = ")
        self.settle(1.0)
        checked_out_map = self.log_value("HouseMap = ")
        self.assertEqual(checked_out_map, before["map"])
        money = int(self.log_value("LootValue = "))
        self.assertEqual(money, before["money"])
        self.screenshot("house_edit_page")

        # Pick the brick wall on the grid page: the second item in the
        # server's list (the bare floor comes first).
        self.world_click(8, 5)
        self.settle(0.5)
        self.screenshot("house_object_grid_page")
        self.world_click(-1.5, 5)
        self.settle(0.5)

        # Place it on two empty floor cells, take the second away again by
        # clicking it, then undo all three edits.
        self.world_click(*cell_position(70))
        self.world_click(*cell_position(71))
        self.screenshot("house_placed_walls")
        self.world_click(*cell_position(71))
        self.screenshot("house_removed_wall")
        for _ in range(3):
            self.world_click(8, -0.5)
        self.screenshot("house_after_undo")

        # Done without changes: checked in with died = 2 and no moves.
        self.world_click(8, -5)
        self.wait_for_log("Web result = OK")
        self.settle(0.8)
        self.screenshot("house_checked_in")

        after = self.deployment.state(uid)
        self.assertEqual(after["map"], checked_out_map)
        self.assertEqual(after["money"], money)
        self.assertNotIn("end_edit_house refused", self.deployment.read_log())
        log = self.folder.log()
        self.assertIn("pointer down at full index 70", log)
        self.assertEqual(log.count("pointer down at full index 71"), 2)
        self.assertNotIn(code, log)
        self.quit_game()

    def test_payments_are_reported_before_editing(self):
        email = "paid@example.com"
        code = self.deployment.add_user(email)
        self.save_login(email, code)
        # Two pay periods pass on the server's clock.
        self.deployment.set_clock(2 * 3600 + 60)
        try:
            self.start_game()
            self.wait_for_log("Daughter = ")
            self.settle(1.0)
            self.screenshot("house_payment_report")
            self.assertEqual(self.log_value("LootValue = "), "2300")
            self.world_click(4, -4)
            self.settle(0.8)
            self.screenshot("house_edit_after_payments")
        finally:
            self.deployment.set_clock(0)
        self.quit_game()

    @unittest.skipUnless(TIME_SHIFT, "no time shift library")
    def test_checkout_taken_over_ends_on_the_stale_page(self):
        email = "twice@example.com"
        code = self.reach_edit_page(email)
        # The same account checks the house out again elsewhere.
        other = brickserver.Player(self.deployment, email, code)
        # Signed as the game signs.
        saved = brickserver.TICKET_VERSION
        brickserver.TICKET_VERSION = int(shell_e2e.CLIENT_TICKET_VERSION)
        try:
            self.assertEqual(other.login(), "OK")
            answer, house = other.start_edit()
        finally:
            brickserver.TICKET_VERSION = saved
        self.assertIsNotNone(house, answer)
        self.wait_for_stale("house_stale_taken_over")
        self.assertNotIn("OK", self.log_value("Server response:  "))
        self.quit_game()

    @unittest.skipUnless(TIME_SHIFT, "no time shift library")
    def test_expired_checkout_ends_on_the_stale_page(self):
        self.reach_edit_page("expired@example.com")
        # Past the server's idle timeout for checkouts.
        self.deployment.set_clock(600)
        try:
            self.wait_for_stale("house_stale_expired")
        finally:
            self.deployment.set_clock(0)
        self.assertIn("OUT_OF_TIME", self.log_value("Server response:  "))
        self.quit_game()


if __name__ == "__main__":
    unittest.main()
