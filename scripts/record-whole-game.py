#!/usr/bin/env python3
"""Records a whole game for the regression tests in tests/wholegame/.

    scripts/record-whole-game.py [--build build/plain] [--name NAME]
                                 [--out tests/wholegame/recordings]

Starts the local server (the real binary) with a fresh database, the game's
shipped objects and prices, and one other player whose house is fixed (the
plainest house, proved by a straight walk), so every run meets the same
houses.  Then runs the real game under its own Xvfb with recordGame on,
logged in from saved settings, and drives it with xdotool:

    login -> edit (place two walls, undo one) -> self test (walk to the
    vault) -> check-in -> menu -> rob the other player's house -> check-in
    -> back home (the tapes pages are not there yet)

or, with --name login, logging in by hand (the download code typed) -> a
wall placed -> the self test's start.

pressing "=" at each named point.  The game saves those screenshots and the
"=" presses are in the recording, so a playback saves them again at the
same frames.  Kept in the output folder: the recording, the screenshots as
PNG, the list of named points and the requests the game sent.

Regenerate the recordings with this script when a page changes on purpose,
and say so in the commit."""

import argparse
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "wholegame"))
sys.path.insert(0, os.path.join(ROOT, "tests", "server"))
sys.path.insert(0, os.path.join(ROOT, "tests", "shell", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tests", "platform", "e2e"))

import wholegame_common as common  # noqa: E402

WAIT = 40
# The view is 20 x 15 world units around (0, 0) at 4:3; grid cell (0, 0)
# is drawn at (-5.25, -5.25), cells 0.875 apart, y upwards.
VIEW_W, VIEW_H = 20.0, 15.0


def cell_position(index, d=13):
    return (0.875 * (index % d) - 5.25, 0.875 * (index // d) - 5.25)


class Recorder:
    def __init__(self, build):
        os.environ.setdefault("BRICKLORE_SERVER", os.path.join(build, "run", "bricklore-server"))
        import brickserver
        import test_game_e2e as shell_e2e
        self.brickserver = brickserver
        self.shell_e2e = shell_e2e
        brickserver.TICKET_VERSION = int(shell_e2e.CLIENT_TICKET_VERSION)
        run = os.path.join(build, "run")
        self.game_binary = os.path.join(run, "bricklore")
        self.deployment = brickserver.Deployment({
            "ticket_hash_version": shell_e2e.CLIENT_TICKET_VERSION,
            "game_elements_dir": os.path.join(run, "gameElements"),
            "prices_file": os.path.join(run, "prices.txt"),
        })
        # The map cipher of a robbery is keyed with the shared secret too, so
        # the recording and its playback use the same test-only one.
        with open(common.SECRET_FILE) as f:
            self.deployment.secret = f.read().strip()
        with open(os.path.join(self.deployment.dir, "sharedServerSecret.ini"), "w") as f:
            f.write(self.deployment.secret)
        self.display = None
        self.game = None
        self.folder = None
        self.shots = 0
        self.points = []

    # ---- driving

    def env(self):
        return self.display.env()

    def xdotool(self, *args, timeout=15):
        result = subprocess.run(["xdotool"] + list(args), env=self.env(), capture_output=True,
                                text=True, timeout=timeout)
        if result.returncode != 0:
            raise RuntimeError("xdotool %s: %s" % (args, result.stderr))
        return result.stdout

    def key(self, *names):
        self.xdotool("key", "--delay", "80", *names)

    def log(self):
        return self.folder.log()

    def wait_for_log(self, text, count=1):
        deadline = time.time() + WAIT
        while time.time() < deadline:
            if self.log().count(text) >= count:
                return
            if self.game.poll() is not None:
                raise RuntimeError("the game ended:\n" + self.log()[-3000:])
            time.sleep(0.1)
        raise RuntimeError("no %r in the log:\n%s\nServer:\n%s" % (
            text, self.log()[-3000:], self.deployment.read_log()[-2000:]))

    def click_world(self, x, y):
        px = int(round((x + VIEW_W / 2) / VIEW_W * self.width))
        py = int(round((VIEW_H / 2 - y) / VIEW_H * self.height))
        self.xdotool("mousemove", "--window", self.window, str(px), str(py))
        time.sleep(0.2)
        self.xdotool("click", "1")
        time.sleep(0.5)

    def point(self, name):
        """A named point: "=" makes the game save a screenshot of the frame
        that sees the key, here and again when the recording plays back."""
        time.sleep(0.5)
        self.shots += 1
        self.key("equal")
        path = os.path.join(self.folder.dir, "screenShots", "screen%05d.tga" % self.shots)
        deadline = time.time() + WAIT
        while not os.path.exists(path) and time.time() < deadline:
            time.sleep(0.1)
        if not os.path.exists(path):
            raise RuntimeError("the screenshot for %s was not taken" % name)
        time.sleep(0.3)
        self.points.append((self.shots, name))
        print("point %d %s" % (self.shots, name), flush=True)

    # ---- the game

    def run(self, flow):
        bs = self.brickserver
        self.deployment.start()
        self.display = self.shell_e2e.Display()
        self.folder = self.shell_e2e.GameFolder(self.deployment)

        # The house to rob: the plainest house, checked in with its proof.
        victim_code = self.deployment.add_user("victim@wholegame.invalid")
        victim = bs.Player(self.deployment, "victim@wholegame.invalid", victim_code)
        if victim.login() != "OK":
            raise RuntimeError("the victim cannot log in")
        _, house = victim.start_edit()
        if victim.end_edit(house, 0, house_map="#".join(bs.default_map()),
                           moves=bs.straight_walk()) != "OK":
            raise RuntimeError("the victim's house was not checked in")

        code = self.deployment.add_user(common.RECORDED_EMAIL)
        for name, value in common.GAME_SETTINGS.items():
            self.folder.write_setting(name, value)
        self.folder.write_setting("recordGame", "1")
        if flow != "login":
            self.folder.write_setting("email", common.RECORDED_EMAIL)
            self.folder.write_setting("downloadCode", code)

        output = open(os.path.join(self.folder.dir, "stdout.txt"), "wb")
        self.game = subprocess.Popen([self.game_binary], cwd=self.folder.dir, env=self.env(),
                                     stdout=output, stderr=subprocess.STDOUT)
        output.close()
        self.window = self.xdotool("search", "--sync", "--name", "^Bricklore$",
                                   timeout=WAIT).split()[0]
        self.xdotool("windowfocus", "--sync", self.window)
        geometry = dict(line.split("=", 1) for line in
                        self.xdotool("getwindowgeometry", "--shell", self.window).split()
                        if "=" in line)
        self.width, self.height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])

        if flow == "login":
            # Typed by hand: the code field's keys are recorded as
            # placeholders, the answers replay the login all the same.
            # ("=" would land in a text field, so no named point here.)
            self.wait_for_log("Game shell ready")
            time.sleep(1.0)
            self.xdotool("type", "--delay", "60", common.RECORDED_EMAIL)
            self.key("Tab")
            self.xdotool("type", "--delay", "60", code.lower())
            self.key("Return")
        # The login, then the own house's check-out.
        self.wait_for_log("Daughter = ")
        time.sleep(1.0)
        self.point("edit_page")
        if flow == "login":
            self.click_world(8, 5)
            time.sleep(0.5)
            self.click_world(-1.5, 5)
            time.sleep(0.5)
            self.click_world(*cell_position(70))
            self.point("wall_placed")
            self.click_world(8, -5)
            time.sleep(2.0)
            self.point("self_test_start")
            self.stop_game()
            return

        # Edit: the brick wall from the object grid on two floor cells off
        # the walk to the vault, the second one undone.
        self.click_world(8, 5)
        time.sleep(0.5)
        self.point("object_grid")
        self.click_world(-1.5, 5)
        time.sleep(0.5)
        self.click_world(*cell_position(70))
        self.click_world(*cell_position(71))
        self.point("two_walls_placed")
        self.click_world(8, -0.5)
        self.point("one_wall_undone")

        # Done with a change: the self test, a straight walk to the vault.
        self.click_world(8, -5)
        time.sleep(2.0)
        self.point("self_test_start")
        for _ in range(bs.VAULT - bs.START):
            self.key("Right")
            time.sleep(0.15)
        self.wait_for_log("[end_edit_house]")
        self.wait_for_log("Web result = OK")
        time.sleep(0.5)
        self.point("self_test_checked_in")

        # The check-in leads to the menu with the other player's house
        # listed; picked and robbed.
        self.wait_for_log("[list_houses]")
        time.sleep(2.0)
        self.point("menu")
        self.click_world(0, 2.625)
        time.sleep(0.5)
        self.click_world(-4, -4)
        self.wait_for_log("MaxSeconds = ")
        time.sleep(1.5)
        self.point("robbery_start")
        for _ in range(bs.VAULT - bs.START - 1):
            self.key("Right")
            time.sleep(0.15)
        self.point("robbery_before_vault")
        self.key("Right")
        self.wait_for_log("[end_rob_house]")
        time.sleep(2.0)
        self.point("robbery_checked_in")

        # Back home: the own house checked out again.
        self.click_world(4, -4)
        self.wait_for_log("Daughter = ", 2)
        time.sleep(1.5)
        self.point("home_again")

        self.stop_game()

    def stop_game(self):
        """The recording stops with the game, as if it were closed here: a
        playback then reaches the end of the file and the game goes on
        live.  Every frame's batch is flushed as it ends."""
        time.sleep(1.0)
        self.game.terminate()
        self.game.wait(timeout=WAIT)

    def keep(self, out, name):
        recorded = os.path.join(self.folder.dir, "recordedGames", "recordedGame00001.txt")
        if not os.path.exists(recorded):
            raise RuntimeError("the game wrote no recording")
        os.makedirs(out, exist_ok=True)
        shutil.copy(recorded, os.path.join(out, name + ".txt"))
        shots = os.path.join(out, name)
        shutil.rmtree(shots, ignore_errors=True)
        os.makedirs(shots)
        with open(os.path.join(out, name + ".points.txt"), "w") as f:
            for number, point in self.points:
                common.tga_to_png(os.path.join(self.folder.dir, "screenShots",
                                               "screen%05d.tga" % number),
                                  os.path.join(shots, point + ".png"))
                f.write("%d %s\n" % (number, point))
        with open(os.path.join(self.folder.dir, "requestLog.txt")) as f:
            requests = common.normalise_requests(f.read())
        with open(os.path.join(out, name + ".requests.txt"), "w") as f:
            f.write(requests)
        print("kept %s in %s" % (name, out))

    def close(self):
        if self.game is not None and self.game.poll() is None:
            self.game.kill()
            self.game.wait(timeout=10)
        if self.display is not None:
            self.display.close()
        self.deployment.stop()
        self.deployment.cleanup()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "plain"))
    parser.add_argument("--name", default="robbery",
                        help="robbery: the whole game from a saved login; "
                             "login: logging in by hand, one wall, the self test's start")
    parser.add_argument("--out", default=common.RECORDINGS)
    parser.add_argument("--keep-folder", action="store_true",
                        help="leave the game's run folder for a look")
    args = parser.parse_args()
    recorder = Recorder(os.path.abspath(args.build))
    try:
        recorder.run("login" if args.name.startswith("login") else "robbery")
        recorder.keep(os.path.abspath(args.out), args.name)
    finally:
        if args.keep_folder and recorder.folder is not None:
            print("game folder: %s" % recorder.folder.dir)
            recorder.folder.cleanup = lambda: None
        else:
            if recorder.folder is not None:
                recorder.folder.cleanup()
        recorder.close()


if __name__ == "__main__":
    main()
