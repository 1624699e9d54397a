"""Watching the tapes in the real game under Xvfb against the real local
server (shipped game elements, robberies judged by replay): one player robs
a house in the game, then its owner logs in, opens the tapes from the edit
page, picks the robbery and watches it (step, play, faster, restart), saves
the whole map, and goes home.  The music of the log's seed sounds only
while the tape runs (the platform's audio capture with the disk driver).
Screenshots of every page looked at are kept in the test's output folder."""

import glob
import os
import shutil
import sqlite3
import struct
import subprocess
import time
import unittest

import pagesE2E  # sets the import paths of the harnesses below
from brickserver import START, VAULT, straight_walk  # noqa: E402
import test_game_e2e as shell_e2e  # noqa: E402
from test_game_e2e import GameFolder  # noqa: E402

AIFF_HEADER = 54
TIME_SHIFT = pagesE2E.TIME_SHIFT


class TapesE2E(pagesE2E.ShippedGameE2E):
    def start_game(self, audio_env=None):
        if audio_env is None:
            return super().start_game()
        # The same start with the disk audio driver, so the platform's
        # capture runs at the device's pace.
        env = self.game_env()
        env.update(audio_env)
        return super().start_game(env)

    def world_box(self, path, left, bottom, right, top):
        """The pixel geometry of a world rectangle in a screenshot of the
        screen (the window's view is 15 units high, centred)."""
        geometry = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=") for line in geometry.split())
        width, height = int(values["WIDTH"]), int(values["HEIGHT"])
        scale = height / 15.0
        x0 = int(values["X"]) + int(round(width / 2 + left * scale))
        y0 = int(values["Y"]) + int(round(height / 2 - top * scale))
        return "%dx%d+%d+%d" % (int((right - left) * scale), int((top - bottom) * scale), x0, y0)

    def world_mean(self, path, left, bottom, right, top):
        """The mean brightness (0 .. 1) of a world rectangle."""
        return float(subprocess.run(
            ["convert", path, "-crop", self.world_box(path, left, bottom, right, top),
             "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"],
            capture_output=True, text=True, check=True).stdout)

    def read_text(self, path, left, bottom, right, top):
        """What tesseract reads in a world rectangle, lower case, blanks
        squeezed: the pixel font (white or red) blown up, dark on light, its
        steps smoothed."""
        crop = path[:-4] + "_text.png"
        subprocess.run(["convert", path, "-crop", self.world_box(path, left, bottom, right, top),
                        "+repage", "-channel", "R", "-separate", "+channel", "-scale", "400%", "-negate",
                        "-threshold", "40%", "-blur", "0x3", "-threshold", "50%", "-bordercolor", "white",
                        "-border", "20", crop],
                       check=True, timeout=30)
        text = subprocess.run(["tesseract", crop, "-", "--psm", "7"], capture_output=True,
                              text=True, timeout=60).stdout
        return " ".join(text.lower().split())

    def robbery_logs(self):
        with sqlite3.connect(self.deployment.db_path) as db:
            return db.execute("SELECT id, victim_id, move_list, success, music_seed"
                              " FROM robbery_logs ORDER BY id").fetchall()

    def new_folder(self):
        self.folder.cleanup()
        self.folder = GameFolder(self.deployment)

    def rob_in_the_game(self, victim_name):
        """The game's player robs the named house: the own house is being
        robbed by a third player, so its check-out leads to the menu."""
        robber, code = self.own_house_being_robbed("robber@example.com")

        self.save_login("robber@example.com", code)
        self.start_game()
        self.select_in_menu(victim_name)
        self.world_click(-4, -4)
        self.wait_for_log("MaxSeconds = ")
        self.settle(1.0)
        self.walk_right(VAULT - START)
        self.wait_for_robbery_log()
        self.settle(1.0)
        self.quit_game()
        return robber

    def test_owner_watches_the_tape_of_a_robbery(self):
        # The owner's house: the plainest one.
        owner, owner_code, house = self.plain_house("owner@example.com")
        owner_name = self.deployment.state(owner.user_id)["character_name"]
        seed = int(house["music_seed"])

        self.rob_in_the_game(owner_name)
        # The deployment is the class's: other tests' robberies are in it too.
        logs = [log for log in self.robbery_logs() if log[1] == owner.user_id]
        self.assertEqual(len(logs), 1, self.folder.log()[-3000:])
        log_id, victim_id, moves, success, log_seed = logs[0]
        self.assertEqual((victim_id, moves, success, log_seed),
                         (owner.user_id, straight_walk(), 1, seed))

        # The owner logs in; only the tape plays music, so the capture is
        # silent until the replay starts.
        self.new_folder()
        self.save_login("owner@example.com", owner_code)
        self.folder.write_setting("recordAudio", "1")
        self.folder.write_setting("recordAudioLengthInSeconds", "240")
        self.start_game({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": os.devnull})
        aiff = os.path.join(self.folder.dir, "recordedAudio.aiff")
        self.wait_for_log("[start_edit_house]")
        self.wait_for_log("Web result = ")
        self.settle(2.0)
        self.screenshot("tapes_edit_page")
        silent_until = os.path.getsize(aiff)

        self.world_click(8, -1.75)
        self.wait_for_log("[list_logged_robberies]")
        self.settle(1.5)  # the rows appear one by one
        self.screenshot("tapes_menu")
        self.world_click(0, 2.625)
        self.settle(0.5)
        self.screenshot("tapes_menu_selected")
        self.world_click(-4, -4)
        self.wait_for_log("[get_robbery_log]")
        self.wait_for_log(" %s " % straight_walk())
        self.settle(1.5)
        self.screenshot("tapes_replay_start")
        sent = [line for line in self.folder.log().splitlines()
                if "Starting web request" in line and "get_robbery_log" in line]
        self.assertTrue(sent)
        # The answer the replay plays: the logged moves and the house's seed.
        answer = [line.split("Web result = ", 1)[1] for line in self.folder.log().splitlines()
                  if "Web result = " in line and straight_walk() in line]
        self.assertTrue(answer, self.folder.log()[-3000:])
        tokens = answer[-1].split()
        self.assertEqual(len(tokens), 12, tokens)
        self.assertEqual((tokens[4], int(tokens[7])), (straight_walk(), seed))

        # Step twice, then play, faster to the end.
        self.world_click(-8, -5)
        self.world_click(-8, -5)
        self.settle(0.8)
        self.screenshot("tapes_replay_stepped")
        self.world_click(-8, -3.5)
        self.settle(1.2)
        self.screenshot("tapes_replay_playing")
        for _ in range(5):
            self.world_click(-8, -5)
        self.settle(2.0)
        # The live robbery darkens at the vault; the tape's end shows the
        # house as it was left, and says so.
        end = self.screenshot("tapes_replay_end")
        playing_until = os.path.getsize(aiff)
        self.assertGreater(self.world_mean(end, -4, -4, 4, 4), 0.05)
        self.assertIn("end of tape", self.read_text(end, -4, -6.8, 4, -5.7))
        self.assertIn("show all", self.read_text(end, -9.9, 4.6, -6.1, 5.4))
        # Show All's label says when it is on.
        self.world_click(-8, 5)
        self.settle(1.5)
        shown = self.screenshot("tapes_replay_end_shown")
        self.assertIn("all shown", self.read_text(shown, -9.9, 4.6, -6.1, 5.4))
        self.world_click(-8, 5)
        self.settle(0.5)
        self.assertIn("show all", self.read_text(self.screenshot("tapes_replay_end_hidden"),
                                                 -9.9, 4.6, -6.1, 5.4))

        # "+" saves the whole map.
        self.type("+")
        deadline = time.time() + shell_e2e.WAIT
        while not glob.glob(os.path.join(self.folder.dir, "mapShots", "*.tga")):
            self.assertLess(time.time(), deadline, "no map shot")
            self.settle(0.2)
        shot = glob.glob(os.path.join(self.folder.dir, "mapShots", "*.tga"))[0]
        size = subprocess.run(["identify", "-format", "%w %h", shot], capture_output=True,
                              text=True, check=True).stdout.split()
        self.assertEqual(size[0], size[1])
        self.assertGreater(int(size[0]), 100)

        # Restart: the house as the robber found it.
        self.world_click(-8, -0.5)
        self.settle(1.0)
        self.screenshot("tapes_replay_restarted")

        # Done leads back to the tapes, and home to the own house.
        self.world_click(8, -5)
        self.wait_for_count("[list_logged_robberies]", 2)
        self.settle(1.5)
        self.screenshot("tapes_menu_again")
        self.world_click(4, -4)
        self.wait_for_count("[start_edit_house]", 2)
        self.settle(2.0)
        self.screenshot("tapes_home_again")
        self.quit_game()

        with open(aiff, "rb") as f:
            data = f.read()

        def loudest(start, end):
            start = max(start, AIFF_HEADER)
            end = min(end, len(data)) // 4 * 4
            if end <= start:
                return 0
            chunk = data[start - (start - AIFF_HEADER) % 4:end]
            values = struct.unpack(">%dh" % (len(chunk) // 2), chunk[:len(chunk) // 2 * 2])
            return max(abs(v) for v in values)

        self.assertEqual(loudest(AIFF_HEADER, silent_until), 0)
        self.assertGreater(loudest(silent_until, playing_until), 1000)

    def test_a_self_test_tape_opened_from_the_menu_returns_there(self):
        owner, _, _ = self.plain_house("tested-owner@example.com")
        owner_name = self.deployment.state(owner.user_id)["character_name"]
        _, code = self.own_house_being_robbed("admin@example.com", admin=True)
        self.save_login("admin@example.com", code)
        self.start_game()
        self.select_in_menu(owner_name)
        self.world_click(4, 6)
        self.wait_for_log("[get_self_test_log]")
        self.wait_for_log(" %s " % straight_walk())
        self.settle(1.5)
        self.screenshot("self_test_tape")
        self.world_click(8, -5)
        # The menu again (it lists the houses anew), not the tapes list.
        self.wait_for_count("[list_houses]", 3)
        self.settle(1.5)
        self.screenshot("self_test_tape_back_at_menu")
        self.assertEqual(self.log_count("[list_logged_robberies]"), 0)
        self.quit_game()

    def use_german(self):
        """The game folder gets the German language file and chooses it."""
        shutil.copy(os.path.join(shell_e2e.SOURCE, "data", "languages", "German.txt"),
                    os.path.join(self.folder.dir, "languages"))
        with open(os.path.join(self.folder.dir, "language.txt"), "w") as f:
            f.write("German\n")

    def german_help(self, name, words):
        """F1 opens the help in German; its words read off the screen; F1
        closes it."""
        self.key("F1")
        self.settle(1.0)
        shot = self.screenshot(name)
        big = shot[:-4] + "_ocr.png"
        subprocess.run(["convert", shot, "-colorspace", "gray", "-negate", "-scale", "300%",
                        big], check=True, timeout=30)
        read = subprocess.run(["tesseract", big, "stdout"], capture_output=True, text=True,
                              timeout=60).stdout.lower()
        for word in ["hilfe", "steuerung"] + words:
            self.assertIn(word, read, read)
        self.key("F1")
        self.settle(0.5)

    def test_the_help_in_german_on_the_login_robbery_edit_and_replay_pages(self):
        owner, owner_code, _ = self.plain_house("german-owner@example.com")
        owner_name = self.deployment.state(owner.user_id)["character_name"]

        # The robbery, by a player who reads German.
        robber, code = self.own_house_being_robbed("german-robber@example.com")
        self.save_login("german-robber@example.com", code)
        self.use_german()
        self.start_game()
        self.select_in_menu(owner_name)
        self.world_click(-4, -4)
        self.wait_for_log("MaxSeconds = ")
        self.settle(1.0)
        self.german_help("german_help_robbery", ["zur tur"])
        self.walk_right(VAULT - START)
        self.wait_for_robbery_log()
        self.settle(1.0)
        self.quit_game()

        # Its owner, in German too: the login, the house and the tape.
        self.new_folder()
        self.use_german()
        self.start_game()
        self.settle(1.0)
        self.german_help("german_help_login", ["e-mail"])
        self.quit_game()
        self.new_folder()
        self.use_german()
        self.save_login("german-owner@example.com", owner_code)
        self.start_game()
        self.wait_for_log("[start_edit_house]")
        self.wait_for_log("Web result = ")
        self.settle(2.0)
        self.german_help("german_help_edit", ["schutze den tresor"])
        self.open_first_tape_from_home()
        self.german_help("german_help_replay", ["ein band"])
        self.quit_game()

    @unittest.skipUnless(TIME_SHIFT, "no time shift library")
    def test_the_police_warning_stays_inside_a_960_wide_window(self):
        owner, _, _ = self.plain_house("police-owner@example.com")
        owner_name = self.deployment.state(owner.user_id)["character_name"]
        _, code = self.own_house_being_robbed("police-robber@example.com")
        self.save_login("police-robber@example.com", code)
        self.folder.write_setting("screenWidth", "960")
        self.folder.write_setting("screenHeight", "720")
        self.folder.write_setting("useLargestWindow", "0")
        self.start_shifted_game()
        geometry = self.xdotool("getwindowgeometry", "--shell", self.window)
        self.assertIn("WIDTH=960", geometry.split())
        self.select_in_menu(owner_name)
        self.world_click(-4, -4)
        self.wait_for_log("MaxSeconds = ")
        line = [l for l in self.folder.log().splitlines() if "MaxSeconds = " in l][-1]
        seconds = int(line.split("MaxSeconds = ")[1].split()[0])
        # Thirty seconds left: the warning and its count-down show.
        self.shift_clock(seconds - 30)
        self.settle(3.0)
        shot = self.screenshot("police_warning_960")

        def red_pixels(left, right, name):
            crop = shot[:-4] + name
            subprocess.run(["convert", shot, "-crop", self.world_box(shot, left, 6.7, right, 7.4),
                            "+repage", crop], check=True, timeout=30)
            return self.count_pixels(crop, (255, 0, 0))
        # The warning (the only red up there) is there, and nothing of it in
        # the window's last tenth of a unit ("Police arriving in" centred at
        # (8, 7) ran 0.6 past it).
        self.assertGreater(red_pixels(4.5, 9.9, "_warning.png"), 100)
        self.assertEqual(red_pixels(9.9, 10, "_edge.png"), 0)
        self.walk_right(VAULT - START)
        self.wait_for_robbery_log()
        self.settle(1.0)
        self.quit_game()


if __name__ == "__main__":
    unittest.main()
