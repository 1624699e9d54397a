"""A player's house whose only way to the vault crosses a pit hidden behind
a bead curtain, robbed by bricklore-bots against the real server, then seen
by its owner in the real game under Xvfb: the reckless bot walks into the
pit and dies, the careful ones look behind the curtain and leave; the
owner's payment report and the tapes page with their robberies are kept as
screenshots."""

import os
import sqlite3
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pages", "e2e"))

import pagesE2E  # noqa: E402  (sets the harnesses' import paths)
import test_game_e2e as shell_e2e  # noqa: E402

BOTS = os.environ.get("BRICKLORE_BOTS", "bricklore-bots")
ELEMENTS = pagesE2E.SHIPPED_ELEMENTS

# Top row first; the start tile is the west end of the middle row.
HIDDEN_PIT = [
    "XXXXXXXXXXXXX",
    "X...........X",
    "X...........X",
    "X...........X",
    "X...........X",
    "Xw....BBBBBBX",
    "E.....CP...VX",
    "Xs....BBBBBBX",
    "Xd..........X",
    "X...........X",
    "X...........X",
    "X...........X",
    "XXXXXXXXXXXXX"]
FOLDERS = {"X": "wall_exterior", "B": "wall_brick", "V": "vault_goal", "w": "wife", "s": "son",
           "d": "daughter", "C": "bead_curtain", "P": "pit"}
PIT = 7 + 6 * 13


def element_id(folder):
    with open(os.path.join(ELEMENTS, "houseObjects", folder, "info.txt")) as f:
        return int(f.read().split()[0])


def hidden_pit_map():
    cells = ["0"] * 169
    for row, text in enumerate(HIDDEN_PIT):
        for x, key in enumerate(text):
            if key in FOLDERS:
                cells[x + (12 - row) * 13] = str(element_id(FOLDERS[key]))
    return "#".join(cells)


class HiddenPitE2E(pagesE2E.ShippedGameE2E):
    # Nothing for sale that bridges the pit or breaks a wall.
    deployment_config = {"prices_file": os.path.join(HERE, "pitHouse.prices")}

    def test_bots_die_in_or_turn_back_from_a_hidden_pit(self):
        owner, owner_code = self.player("owner@example.com")
        self.assertEqual(owner.login(), "OK")
        dep = self.deployment
        dep.stop()
        with sqlite3.connect(dep.db_path) as db:
            db.execute("UPDATE houses SET map = ?, money = 20000, must_self_test = 0"
                       " WHERE user_id = ?", (hidden_pit_map(), owner.user_id))
        dep.start()

        # Three bots: 1 and 2 careful, 3 reckless.  The owner's house is the
        # richest by far, so each tries it first (or once it is free).
        logs = os.path.join(dep.dir, "botlogs")
        run = subprocess.run([BOTS, "--config", dep.config_path, "--count", "3", "--fast",
                              "--seconds", "90", "--log-dir", logs,
                              "--server", os.environ.get("BRICKLORE_SERVER", "")],
                             capture_output=True, text=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stderr)
        bots = {}
        for n in (1, 2, 3):
            bots[dep.query("SELECT id FROM users WHERE email = ?",
                           ("bot%d@localhost" % n,))[0][0]] = n
        rows = dep.query("SELECT robber_id, success, robber_died, move_list FROM robbery_logs"
                         " WHERE victim_id = ? ORDER BY id", (owner.user_id,))
        tried = {bots[r[0]] for r in rows}
        self.assertEqual(tried, {1, 2, 3}, rows)
        for robber, success, died, moves in rows:
            with self.subTest(bot=bots[robber], moves=moves):
                if bots[robber] == 3:
                    # Into the pit, the last step of its robbery.
                    self.assertEqual((success, died), (0, 1))
                    self.assertTrue(moves.endswith("m%d" % PIT), moves)
                else:
                    self.assertEqual((success, died), (2, 0))
                    self.assertNotIn("m%d#" % PIT, moves)
                    self.assertTrue(moves.endswith("L"), moves)
        self.assertEqual(dep.state(owner.user_id)["robber_deaths"],
                         sum(1 for r in rows if r[2]))
        self.assertNotIn("refused", dep.read_log())

        # Two hours later the owner comes home: the wages first, then the
        # tapes of the bots' robberies.
        dep.set_clock(2 * 3600 + 60)
        self.save_login("owner@example.com", owner_code)
        self.start_game()
        self.wait_for_log("[start_edit_house]")
        self.wait_for_log("Web result = ")
        time.sleep(2.0)
        self.screenshot("bots_payment_report")
        self.world_click(4, -4)  # okay
        time.sleep(2.0)
        self.screenshot("bots_edit_page")
        self.world_click(8, -1.75)  # the tapes
        self.wait_for_log("[list_logged_robberies]")
        self.wait_for_count("Web result = ", 2)
        time.sleep(2.0)  # rows appear one by one
        self.screenshot("bots_tapes")
        answer = [line for line in self.folder.log().splitlines()
                  if "Web result = " in line][-1]
        # One row per robbery of the house, the dead robbers marked.
        listed = [t for t in self.folder.log().split("Web result = ")[-1].split()
                  if t.count("#") == 6]
        self.assertEqual(len(listed), min(8, len(rows)), answer)
        self.assertEqual(sum(int(t.split("#")[5]) for t in listed),
                         sum(1 for r in rows[-8:] if r[2]))
        self.quit_game()


if __name__ == "__main__":
    unittest.main()
