#!/usr/bin/env python3
"""Records a whole game for the regression tests in tests/wholegame/.

    scripts/record-whole-game.py [--build build/plain] [--name NAME]
                                 [--out tests/wholegame/recordings]

Starts the local server (the real binary) with a fresh database, the game's
shipped objects and prices, a fixed price-list key, and one other player
whose house is fixed (the plainest house, proved by a straight walk); both
houses get fixed names and music seeds, so every run meets the same houses
and people.  Then runs the real game under its own Xvfb with recordGame on,
logged in from saved settings, and drives it with xdotool:

    login [edit_page] -> edit: the object grid [object_grid], two walls
    placed [two_walls_placed], one undone [one_wall_undone] -> self test
    [self_test_start], walked to the vault, checked in
    [self_test_checked_in] -> menu [menu]; meanwhile the other player
    (scripted, over the protocol) robs the recorded player's house along
    the proven walk, so a tape of it exists -> rob the other player's house
    [robbery_start, robbery_before_vault] -> check-in [robbery_checked_in]
    -> home [home_again] -> the tapes from the edit page [tapes_list] ->
    pick that robbery, fetched with a ticket [tape_start] -> step three
    moves [tape_stepped], play two more, stop [tape_stopped], play again,
    faster to the vault [tape_end] -> done -> home [home_after_tapes]

or, with --name login, logging in by hand (the download code typed)
[edit_page] -> a wall placed [wall_placed] -> the self test's start
[self_test_start],

pressing "=" at each named point (in brackets).  The game saves those
screenshots and the "=" presses are in the recording, so a playback saves
them again at the same frames.  Kept in the output folder: the recording,
the screenshots as PNG, the list of named points and the requests the game
sent (the robbery's among them the tape's ticketed get_robbery_log).

Two runs give the same screenshots, byte for byte, the same named points
and the same requests but for the robbery check-in's encrypted map: the
game makes that map's key from its clock.  The recording itself differs
between runs, by nature: it holds the real clock (its seed is the start
second, "t" events fall where the seconds do), the frame each input and
answer arrived in, the test server's port and that cipher.

Regenerate the recordings with this script when a page changes on purpose,
and say so in the commit."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "wholegame"))
sys.path.insert(0, os.path.join(ROOT, "tests", "server"))
sys.path.insert(0, os.path.join(ROOT, "tests", "shell", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tests", "platform", "e2e"))

import wholegame_common as common  # noqa: E402

WAIT = 40
# Fixed names and music seeds of the two houses (the server draws them at
# random): the names are in the screenshots and requests.
HOUSES = {
    "victim@wholegame.invalid": ("Zane_Rook", "Lottie", "Leonard", "Mae", 1185168584),
    common.RECORDED_EMAIL: ("Ada_Blythe", "Effie", "Wilbur", "Dora", 505071045),
}
# The view is 20 x 15 world units around (0, 0) at 4:3; grid cell (0, 0)
# is drawn at (-5.25, -5.25), cells 0.875 apart, y upwards.
VIEW_W, VIEW_H = 20.0, 15.0
# Frames for a tape's shroud to reach its still picture after a step: what
# the robber no longer sees darkens by one 255th a frame.  Counted in
# frames, not seconds, as a busy machine draws fewer of them.
SHROUD_FRAMES = 300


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
        # Before any server command, which would make a key of its own.
        shutil.copy(common.PRICE_KEY_FILE, os.path.join(self.deployment.dir, "priceListKey.ini"))
        self.resim = os.path.join(build, "tools", "resim", "bricklore-resim")
        self.elements = os.path.join(run, "gameElements")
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

    def move_world(self, x, y):
        px = int(round((x + VIEW_W / 2) / VIEW_W * self.width))
        py = int(round((VIEW_H / 2 - y) / VIEW_H * self.height))
        self.xdotool("mousemove", "--window", self.window, str(px), str(py))

    def click_world(self, x, y, after=0.5):
        """Returns the frame count just before the click."""
        self.move_world(x, y)
        time.sleep(0.2)
        frame = self.frames()
        self.xdotool("click", "1")
        time.sleep(after)
        return frame

    def frames(self):
        """Frames recorded so far: the game writes and flushes one line a
        frame (a web answer's body may add more, none comes while a tape
        plays)."""
        with open(os.path.join(self.folder.dir, "recordedGames", "recordedGame00001.txt"),
                  "rb") as f:
            return f.read().count(b"\n")

    def wait_frames(self, start, count):
        deadline = time.time() + WAIT
        while self.frames() < start + count:
            if time.time() > deadline:
                raise RuntimeError("the game stopped recording frames")
            time.sleep(0.002)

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

    # ---- the other player

    def add_user(self, email):
        """An account whose house has the fixed names and music seed."""
        code = self.deployment.add_user(email)
        name, wife, son, daughter, seed = HOUSES[email]
        self.deployment.query(
            "UPDATE houses SET character_name = ?, wife_name = ?, son_name = ?,"
            " daughter_name = ?, music_seed = ?"
            " WHERE user_id = (SELECT id FROM users WHERE email = ?)",
            (name, wife, son, daughter, seed, email))
        return code

    def rob_recorded_house(self):
        """The other player robs the recorded player's checked-in house
        along its proven walk and checks in what the game's own simulation
        says the robbery came to (the server replays it to judge)."""
        bs = self.brickserver
        user_id = self.deployment.query("SELECT id FROM users WHERE email = ?",
                                        (common.RECORDED_EMAIL,))[0][0]
        answer, rob = self.victim.start_rob(user_id, HOUSES[common.RECORDED_EMAIL][0])
        if rob is None:
            raise RuntimeError("the recorded house cannot be robbed: %r" % answer)
        moves = bs.straight_walk()
        with tempfile.TemporaryDirectory() as tmp:
            paths = {}
            for name, text in (("map", rob["map"]), ("moves", moves)):
                paths[name] = os.path.join(tmp, name)
                with open(paths[name], "w") as f:
                    f.write(text)
            out = subprocess.run([self.resim, "--elements", self.elements,
                                  "--map", paths["map"], "--moves", paths["moves"],
                                  "--wife-money", rob["wife_money"],
                                  "--backpack", rob["backpack"]],
                                 capture_output=True, text=True, timeout=60, check=True).stdout
        outcome = dict(line.split(" ", 1)
                       for line in out.split("--- outcome\n", 1)[1].splitlines())
        if outcome["success"] != "1" or outcome["gave_up"] == "1":
            raise RuntimeError("the walk does not reach the recorded house's vault: %r" % outcome)
        answer = self.victim.end_rob(outcome["final_map"], 1, moves,
                                     backpack=outcome["backpack_after"],
                                     wife_robbed=int(outcome["wife_robbed"]),
                                     wife_killed_robber=int(outcome["wife_killed_robber"]),
                                     wife_killed=int(outcome["wife_killed"]),
                                     family_killed=int(outcome["family_killed_count"]))
        if not answer.endswith("OK"):
            raise RuntimeError("the robbery of the recorded house was refused: %r" % answer)
        print("the other player robbed the recorded house", flush=True)

    # ---- the game

    def run(self, flow):
        bs = self.brickserver
        victim_code = self.add_user("victim@wholegame.invalid")
        code = self.add_user(common.RECORDED_EMAIL)
        self.deployment.start()
        self.display = self.shell_e2e.Display()
        self.folder = self.shell_e2e.GameFolder(self.deployment)

        # The house to rob: the plainest house, checked in with its proof.
        self.victim = bs.Player(self.deployment, "victim@wholegame.invalid", victim_code)
        victim = self.victim
        if victim.login() != "OK":
            raise RuntimeError("the victim cannot log in")
        _, house = victim.start_edit()
        if victim.end_edit(house, 0, house_map="#".join(bs.default_map()),
                           moves=bs.straight_walk()) != "OK":
            raise RuntimeError("the victim's house was not checked in")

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
        # listed.  While the game waits there, the other player robs the
        # checked-in house, for a tape to watch later.
        self.wait_for_log("[list_houses]")
        time.sleep(2.0)
        self.point("menu")
        self.rob_recorded_house()

        # The other player's house picked and robbed.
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

        # The tapes, from the edit page: the robbery of the own house
        # listed, picked and fetched with a ticket.
        self.click_world(8, -1.75)
        self.wait_for_log("[list_logged_robberies]")
        time.sleep(1.5)  # the rows appear one by one
        self.point("tapes_list")
        self.click_world(0, 2.625)
        time.sleep(0.3)
        self.click_world(-4, -4)
        self.wait_for_log("[get_robbery_log]")
        self.wait_for_log(" %s " % bs.straight_walk())
        self.wait_frames(self.frames(), SHROUD_FRAMES)
        self.point("tape_start")
        # Three moves stepped; two more played (play steps at once, then
        # every 32 frames: stopped 48 frames on, between the second and the
        # third, whatever the machine's pace); played again, faster five
        # times, to a move a frame and the vault.  The shots wait for the
        # shroud to settle, so every run takes the same pictures.
        for _ in range(3):
            self.click_world(-8, -5)
        self.wait_frames(self.frames(), SHROUD_FRAMES)
        self.point("tape_stepped")
        played = self.click_world(-8, -3.5, after=0)
        self.move_world(-8, -2)
        self.wait_frames(played, 48)
        self.xdotool("click", "1")
        self.wait_frames(self.frames(), SHROUD_FRAMES)
        self.point("tape_stopped")
        self.click_world(-8, -3.5, after=0.2)
        for _ in range(5):
            self.click_world(-8, -5)
        self.wait_frames(self.frames(), SHROUD_FRAMES)
        # At the vault the whole house is dark, the shroud lifted or not;
        # only restart is left.
        self.point("tape_end")

        # Done: back to the tapes, then home.
        self.click_world(8, -5)
        self.wait_for_log("[list_logged_robberies]", 2)
        time.sleep(1.5)
        self.click_world(4, -4)
        self.wait_for_log("Daughter = ", 3)
        time.sleep(1.5)
        self.point("home_after_tapes")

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
        if name.startswith("robbery"):
            # The tape's fetch is among the compared requests, with its ticket.
            fetch = [line for line in requests.splitlines() if "action=get_robbery_log" in line]
            if len(fetch) != 1 or "&log_id=1&sequence_number=" not in fetch[0] or \
                    "&ticket_hmac=..." not in fetch[0]:
                raise RuntimeError("no ticketed tape fetch among the requests:\n" + requests)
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
