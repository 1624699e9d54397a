"""The help and the first-visit tips in the real game under Xvfb against the
real local server (shipped game elements).  F1 opens the help over the
login, edit, replay and robbery pages; while it shows, keys and clicks meant
for the page do nothing there; F1 or Esc closes it and the page is as it
was.  The tips of the edit and robbery pages show until the first action,
which still acts, and stay gone after a restart.  Screenshots of every
state are kept in the test's output folder; where tesseract is installed
the help's words are read off the screen too."""

import os
import shutil
import subprocess
import unittest

import pagesE2E  # sets the import paths of the harnesses below
from brickserver import straight_walk  # noqa: E402
import test_game_e2e as shell_e2e  # noqa: E402

# The help's panel, its headings, and the tip line's colour.
PANEL = (20, 26, 56)
TIP = (255, 255, 128)
# A grid's cell under the help, and the object picker's next button.
CELL = (2, 9)
PICKER_NEXT = (6.72, 4.0)


class HelpE2E(pagesE2E.ShippedGameE2E):
    def game_image(self, path):
        """The game's own picture: the window's 640 x 480 in the middle of
        the screen."""
        out = path[:-4] + "_game.png"
        subprocess.run(["convert", path, "-gravity", "center", "-crop", "640x480+0+0",
                        "+repage", out], check=True, timeout=30)
        return out

    def differing_pixels(self, a, b):
        result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"],
                                capture_output=True, text=True, timeout=30)
        return int(float(result.stderr.split()[0]))

    def strip_pixels(self, path, rgb, top, bottom):
        """Pixels of a colour between two world heights of the game image."""
        game = self.game_image(path)
        y0 = int(round((0.5 - top / 15.0) * 480))
        y1 = int(round((0.5 - bottom / 15.0) * 480))
        strip = game[:-4] + "_strip.png"
        subprocess.run(["convert", game, "-crop", "640x%d+0+%d" % (y1 - y0, y0), "+repage",
                        strip], check=True, timeout=30)
        return self.count_pixels(strip, rgb)

    def read_words(self, path):
        """The screen's words by tesseract, lower case; None without it."""
        if shutil.which("tesseract") is None:
            return None
        big = path[:-4] + "_ocr.png"
        subprocess.run(["convert", self.game_image(path), "-colorspace", "gray", "-negate",
                        "-scale", "300%", big], check=True, timeout=30)
        result = subprocess.run(["tesseract", big, "stdout"], capture_output=True, text=True,
                                timeout=60)
        return result.stdout.lower()

    def open_help(self, name, page_words):
        """F1 opens the help over the page: the panel covers the window and
        (read by tesseract where there is one) it says what it is."""
        self.key("F1")
        self.assertGreater(self.wait_for_pixels(name, PANEL, True), 640 * 480 // 2)
        shot = self.screenshot(name)
        words = self.read_words(shot)
        if words is not None:
            for word in ["help", "controls", "rules"] + page_words:
                self.assertIn(word, words, words)
        return shot

    def close_help(self, name, how):
        self.key(how)
        self.assertEqual(self.wait_for_pixels(name, PANEL, False), 0)
        self.settle(0.5)
        return self.screenshot(name)

    def assert_same_page(self, before, after):
        self.assertEqual(self.differing_pixels(self.game_image(before), self.game_image(after)),
                         0)

    def done_to_menu(self, checkins=1):
        """Done on the edit page without a change checks the house in; then
        the check-in page's way to the menu."""
        self.world_click(8, -5)
        self.wait_for_count("[end_edit_house]", checkins)
        self.settle(1.5)
        self.world_click(4, -4)
        self.wait_for_count("[list_houses]", checkins)
        self.settle(1.5)

    def search_houses(self, name, lists):
        """The rob list searched for a name (typed into its focused field)."""
        self.type(name)
        self.key("Return")
        self.wait_for_count("[list_houses]", lists)
        self.settle(1.5)

    def test_lists_are_titled_and_say_what_is_missing(self):
        _, code = self.player("newcomer@example.com")
        self.save_login("newcomer@example.com", code)
        self.start_game()
        self.wait_for_log("HouseMap = ")
        self.settle(1.5)
        self.done_to_menu()
        self.search_houses("Zzyzx", 2)
        shot = self.screenshot("lists_no_such_house")
        words = self.read_words(shot)
        if words is not None:
            # The words of the centred line that read reliably.
            for text in ["houses you can rob", "matches"]:
                self.assertIn(text, words, words)
        # Nobody has robbed the newcomer's house.
        self.world_click(-4, -6)
        self.wait_for_log("[list_logged_robberies]")
        self.settle(1.5)
        shot = self.screenshot("lists_no_tapes")
        words = self.read_words(shot)
        if words is not None:
            for text in ["robberies of your house", "has robbed your house yet"]:
                self.assertIn(text, words, words)
        self.quit_game()

    def test_help_on_the_login_page_takes_keys_and_clicks(self):
        self.start_game()
        self.settle(1.0)
        before = self.screenshot("help_login_before")
        self.open_help("help_login_help", ["download code"])
        # Typed letters and a click on "@" would land in the e-mail field.
        self.type("qq")
        self.world_click(6, 1)
        # Esc closes the help without pausing the game.
        after = self.close_help("help_login_closed", "Escape")
        self.assert_same_page(before, after)
        self.type("a")
        self.settle(0.5)
        typed = self.screenshot("help_login_typed")
        self.assertGreater(self.differing_pixels(self.game_image(before),
                                                 self.game_image(typed)), 0)
        # F1 opens it again on the paused game, Esc closes it there and the
        # pause panel is back; Enter resumes.
        self.key("Escape")
        self.settle(0.8)
        paused = self.screenshot("help_login_paused")
        self.open_help("help_login_paused_help", [])
        self.type("zz")
        again = self.close_help("help_login_paused_closed", "Escape")
        self.assert_same_page(paused, again)
        self.key("Return")
        self.quit_game()

    def test_help_and_tips_on_the_edit_replay_and_robbery_pages(self):
        # The player's house has been robbed once (a tape), and another
        # house can be robbed.
        owner, code, _ = self.plain_house("owner@example.com")
        owner_name = self.deployment.state(owner.user_id)["character_name"]
        thief, _, _ = self.plain_house("thief@example.com")
        thief_name = self.deployment.state(thief.user_id)["character_name"]
        answer, rob = thief.start_rob(owner.user_id, owner_name)
        self.assertIsNotNone(rob, answer)
        self.assertTrue(thief.end_rob(rob["map"], 1, straight_walk()).endswith("OK"))

        self.save_login("owner@example.com", code)
        self.start_game()
        self.wait_for_log("HouseMap = ")
        self.settle(2.0)

        # The edit page: its tip on the tip line, and the help over it.
        before = self.screenshot("help_edit_before")
        self.assertGreater(self.strip_pixels(before, TIP, -6.6, -7.4), 50)
        self.open_help("help_edit_help", ["the family out"])
        # Picking the next object and placing it would change the house.
        self.world_click(*PICKER_NEXT)
        self.cell_click(*CELL)
        after = self.close_help("help_edit_closed", "F1")
        self.assert_same_page(before, after)
        self.assertFalse(os.path.exists(self.folder.setting_path("editTipSeen")))

        # The first click goes to the page and takes the tip away.
        self.world_click(*PICKER_NEXT)
        self.world_click(0, 7)  # off the picker, so its tip goes too
        self.settle(1.0)
        clicked = self.screenshot("help_edit_first_click")
        self.assertEqual(self.strip_pixels(clicked, TIP, -6.6, -7.4), 0)
        self.assertGreater(self.differing_pixels(self.game_image(before),
                                                 self.game_image(clicked)), 0)
        self.assertEqual(self.folder.read_setting("editTipSeen"), "1")

        # The tapes, and the replay of the robbery.
        self.open_first_tape_from_home()
        before = self.screenshot("help_replay_before")
        self.open_help("help_replay_help", ["watch a robbery"])
        # Step would move the tape on.
        self.world_click(-8, -5)
        after = self.close_help("help_replay_closed", "Escape")
        self.assert_same_page(before, after)
        self.world_click(-8, -5)
        self.settle(0.8)
        stepped = self.screenshot("help_replay_stepped")
        self.assertGreater(self.differing_pixels(self.game_image(before),
                                                 self.game_image(stepped)), 0)

        # Back home, done without a change: checked in, then the menu.
        self.world_click(8, -5)
        self.wait_for_count("[list_logged_robberies]", 2)
        self.settle(1.0)
        self.world_click(4, -4)
        self.wait_for_count("HouseMap = ", 2)
        self.settle(1.5)
        self.done_to_menu()
        self.search_houses(thief_name.replace("_", " "), 2)
        self.world_click(0, 2.625)
        self.world_click(-4, -4)
        self.wait_for_log("MaxSeconds = ")
        self.settle(2.0)

        # The robbery: the tip, and the help; arrows under it do not walk.
        before = self.screenshot("help_rob_before")
        self.assertGreater(self.strip_pixels(before, TIP, -6.6, -7.4), 50)
        self.open_help("help_rob_help", ["leave by the door"])
        self.key("Right")
        self.key("Right")
        after = self.close_help("help_rob_closed", "F1")
        self.assert_same_page(before, after)
        self.key("Right")
        self.settle(1.0)
        walked = self.screenshot("help_rob_walked")
        self.assertEqual(self.strip_pixels(walked, TIP, -6.6, -7.4), 0)
        self.assertGreater(self.differing_pixels(self.game_image(before),
                                                 self.game_image(walked)), 0)
        self.assertEqual(self.folder.read_setting("robTipSeen"), "1")
        self.walk_right(11)
        self.wait_for_robbery_log()
        self.settle(1.0)
        self.quit_game()

        # After a restart the edit page's tip stays away.
        self.start_game()
        self.wait_for_log("HouseMap = ")
        self.settle(2.0)
        again = self.screenshot("help_edit_after_restart")
        self.assertEqual(self.strip_pixels(again, TIP, -6.6, -7.4), 0)
        self.quit_game()


if __name__ == "__main__":
    unittest.main()
