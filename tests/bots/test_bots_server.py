"""bricklore-bots against the real game server on the shipped game data: the
bots make their accounts with the server's commands, rob designed houses
over HTTP, and everything the server stored (robbery logs, money, deaths)
is what the bots' own simulation said.  Also: stopping by time and by
SIGTERM leaves no robbery open, and a server that goes away is waited for."""

import os
import re
import signal
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "server"))

import test_local_server  # noqa: E402
from brickserver import Deployment, require_backend  # noqa: E402

BOTS = os.environ.get("BRICKLORE_BOTS", "bricklore-bots")
RESIM = os.environ.get("BRICKLORE_RESIM", "bricklore-resim")
DATA = os.path.abspath(os.path.join(HERE, "..", "..", "data"))
ELEMENTS = os.path.join(DATA, "gameElements")
# The game's own ticket version: the bots sign with the client's code.
GAME_TICKET_VERSION = "3"
STARTING_MONEY = 2000

ROBBERY = re.compile(r"robbery house=(\d+) owner=(\S+) success=(\d) dead=(\d) gave_up=(\d) "
                     r"taken=(\d+) .*checkin=(\S+) local_verdict=(\S+) .* moves=(\S+)$")
SPENT = re.compile(r"house: checked in.* spent=(\d+): OK$")


def read_bot_log(path):
    """The bot's events in order: ("robbery", fields) and ("spent", amount)."""
    events = []
    if not os.path.exists(path):
        return events  # not started yet
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            m = ROBBERY.search(line)
            if m:
                events.append(("robbery", {
                    "house": int(m.group(1)), "success": int(m.group(3)),
                    "dead": int(m.group(4)), "gave_up": int(m.group(5)),
                    "taken": int(m.group(6)), "checkin": m.group(7),
                    "verdict": m.group(8), "moves": m.group(9)}))
                continue
            m = SPENT.search(line)
            if m:
                events.append(("spent", int(m.group(1))))
    return events


class BotsTestCase(unittest.TestCase):
    extra_config = {}

    def setUp(self):
        require_backend()
        config = {"game_elements_dir": ELEMENTS, "prices_file": os.path.join(DATA, "prices.txt"),
                  "ticket_hash_version": GAME_TICKET_VERSION}
        config.update(self.extra_config)
        self.dep = Deployment(config)
        self.addCleanup(self.dep.cleanup)
        self.logs = os.path.join(self.dep.dir, "botlogs")
        seeded = self.dep.command("seed", "10")
        self.assertIn("added 10 houses", seeded.stdout)
        self.dep.start()

    def bots(self, *args):
        return [BOTS, "--config", self.dep.config_path, "--log-dir", self.logs,
                "--server", os.environ.get("BRICKLORE_SERVER", "bricklore-server")] + list(args)

    def bot_events(self, count):
        return {n: read_bot_log(os.path.join(self.logs, "bot%d.log" % n))
                for n in range(1, count + 1)}

    def log_texts_of(self, n):
        with open(os.path.join(self.logs, "bot%d.log" % n)) as f:
            return f.read()

    def log_texts(self, count):
        texts = []
        for n in range(1, count + 1):
            path = os.path.join(self.logs, "bot%d.log" % n)
            if os.path.exists(path):
                with open(path) as f:
                    texts.append(f.read()[-4000:])
        return "\n".join(texts)

    def bot_ids(self, count):
        ids = {}
        for n in range(1, count + 1):
            rows = self.dep.query("SELECT id FROM users WHERE email = ?", ("bot%d@localhost" % n,))
            self.assertEqual(len(rows), 1)
            ids[n] = rows[0][0]
        return ids

    def wait_for(self, what, seconds=120):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if what():
                return True
            time.sleep(0.2)
        return False


class ServerAgreesWithTheBots(BotsTestCase):
    def test_every_robbery_is_stored_as_the_bots_played_it(self):
        count, robberies = 3, 5
        run = subprocess.run(self.bots("--count", str(count), "--fast", "--robberies",
                                       str(robberies)),
                             capture_output=True, text=True, timeout=600)
        self.assertEqual(run.returncode, 0, run.stderr)
        # Nothing of the bots' reaches the terminal.
        self.assertEqual(run.stdout + run.stderr, "")
        events = self.bot_events(count)
        ids = self.bot_ids(count)
        played = [(n, e) for n in events for kind, e in events[n] if kind == "robbery"]
        self.assertEqual(len(played), count * robberies, self.log_texts(count))
        for n, e in played:
            with self.subTest(bot=n, house=e["house"]):
                self.assertEqual(e["checkin"], "accepted")
                self.assertEqual(e["verdict"], "agrees")
        self.assertNotIn("refused", self.dep.read_log())
        # Each bot went home after three robberies and furnished its house,
        # checked in with a self test the server replayed.
        for n in range(1, count + 1):
            with self.subTest(bot=n):
                self.assertRegex(self.log_texts_of(n),
                                 r"house: checked in with new furniture after a self test, "
                                 r"bought \S+, spent=\d+: OK")

        logs = self.dep.query("SELECT robber_id, victim_id, victim_life, move_list, success,"
                              " robber_died, money_taken, start_map, backpack, wife_money"
                              " FROM robbery_logs ORDER BY id")
        self.assertLessEqual(len(logs), len(played))
        stored = {}
        for row in logs:
            stored.setdefault((row[0], row[1], row[3]), []).append(row)
        unlogged = 0
        for n, e in played:
            with self.subTest(bot=n, house=e["house"]):
                # Two robberies of one house may share their moves: the one
                # that took the same money is this one.
                rows = stored.get((ids[n], e["house"], e["moves"]), [])
                same = [r for r in rows if r[6] == e["taken"]]
                if not same and e["taken"] == 0:
                    rows = []
                if not rows:
                    # The server logs no robbery of a house whose owner died
                    # meanwhile (here: another bot, robbing elsewhere); it
                    # pays nothing for it.
                    unlogged += 1
                    self.assertEqual(e["taken"], 0)
                    self.assertIn(e["house"], ids.values())
                    self.assertGreater(self.dep.query(
                        "SELECT life FROM houses WHERE user_id = ?", (e["house"],))[0][0], 1)
                    continue
                row = (same or rows)[0]
                rows.remove(row)
                self.assertEqual(row[4], e["success"])
                self.assertEqual(row[5], 1 if e["success"] == 0 else 0)
                self.assertEqual(row[6], e["taken"])
                # The game's re-simulator, run on what the server stored,
                # ends the robbery the same way.
                map_file = os.path.join(self.dep.dir, "stored.map")
                with open(map_file, "w") as f:
                    f.write(row[7])
                resim = subprocess.run([RESIM, "--elements", ELEMENTS, "--map", map_file,
                                        "--moves", "-", "--backpack", row[8],
                                        "--wife-money", str(row[9])], input=row[3],
                                       capture_output=True, text=True, timeout=60)
                self.assertIn("verdict accept", resim.stdout, resim.stderr)
                self.assertIn("success %d" % e["success"], resim.stdout, resim.stderr)
        self.assertEqual(len(logs) + unlogged, len(played))

        # Deaths and money: a death starts a new life with the starting money;
        # since then the bot has what it took, less what it spent, less what
        # robbers took from its own house in this life.
        for n in events:
            with self.subTest(bot=n):
                deaths = sum(1 for kind, e in events[n] if kind == "robbery" and e["success"] == 0)
                self.assertEqual(self.dep.query("SELECT deaths FROM users WHERE id = ?",
                                                (ids[n],))[0][0], deaths)
                money = STARTING_MONEY
                for kind, e in events[n]:
                    if kind == "spent":
                        money -= e
                    elif e["success"] == 0:
                        money = STARTING_MONEY
                    else:
                        money += e["taken"]
                life, stored_money = self.dep.query(
                    "SELECT life, money FROM houses WHERE user_id = ?", (ids[n],))[0]
                robbed = self.dep.query(
                    "SELECT COALESCE(SUM(money_taken), 0) FROM robbery_logs"
                    " WHERE victim_id = ? AND victim_life = ?", (ids[n], life))[0][0]
                self.assertEqual(stored_money, money - robbed)


class StoppingAndWaiting(BotsTestCase):
    # Robbed houses are soon worth another try: the bots never run out.
    extra_config = {"chill_seconds": "1"}

    def open_bot_checkouts(self):
        return self.dep.query("SELECT COUNT(*) FROM checkouts k JOIN users u ON u.id = k.user_id"
                              " WHERE u.email LIKE 'bot%'")[0][0]

    def robbery_lines(self, count):
        return sum(1 for n, ev in self.bot_events(count).items() for kind, _ in ev
                   if kind == "robbery")

    def test_seconds_and_sigterm_stop_the_bots_between_robberies(self):
        run = subprocess.run(self.bots("--count", "2", "--fast", "--seconds", "3"),
                             capture_output=True, text=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertGreater(self.robbery_lines(2), 0)
        self.assertEqual(self.open_bot_checkouts(), 0)

        # At a human pace, stopped in the middle of a robbery: it is finished
        # and checked in first.
        before = self.robbery_lines(2)
        bots = subprocess.Popen(self.bots("--count", "2"), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: bots.poll() is None and bots.kill())
        self.assertTrue(self.wait_for(lambda: self.dep.query(
            "SELECT COUNT(*) FROM checkouts WHERE kind = 'rob'")[0][0] > 0))
        bots.send_signal(signal.SIGTERM)
        self.assertEqual(bots.wait(timeout=180), 0)
        self.assertEqual(self.open_bot_checkouts(), 0)
        self.assertGreater(self.robbery_lines(2), before)
        self.assertNotIn("refused", self.dep.read_log())

    def test_a_server_that_goes_away_is_waited_for(self):
        bots = subprocess.Popen(self.bots("--count", "1", "--fast"), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: bots.poll() is None and bots.kill())
        self.assertTrue(self.wait_for(lambda: self.robbery_lines(1) > 0))
        self.dep.stop()
        log = os.path.join(self.logs, "bot1.log")
        def waiting():
            with open(log) as f:
                return "server not answering" in f.read()
        self.assertTrue(self.wait_for(waiting, 180))
        before = self.robbery_lines(1)
        self.dep.start()
        self.assertTrue(self.wait_for(lambda: self.robbery_lines(1) > before, 180))
        bots.send_signal(signal.SIGTERM)
        self.assertEqual(bots.wait(timeout=180), 0)


class LocalServerBots(test_local_server.RunFolderCase):
    """scripts/local-server.sh starts the bots with the server and stops them
    first; a setting and the environment turn them off."""

    def setUp(self):
        super().setUp()
        os.symlink(os.path.abspath(BOTS), os.path.join(self.run_dir, "bricklore-bots"))
        self.pidfile = os.path.join(self.run_dir, "server", "bots.pid")

    def script(self, command, bots=None):
        env = dict(os.environ, BRICKLORE_LOCAL_PORT=str(self.port))
        env.pop("BRICKLORE_LOCAL_BOTS", None)
        if bots is not None:
            env["BRICKLORE_LOCAL_BOTS"] = bots
        return subprocess.run(["bash", test_local_server.SCRIPT, command, self.run_dir],
                              capture_output=True, text=True, timeout=120, env=env)

    def test_bots_play_while_the_server_runs(self):
        started = self.script("start", bots="2")
        self.assertEqual(started.returncode, 0, started.stderr)
        self.assertIn("2 robber bots are playing", started.stdout)
        with open(self.pidfile) as f:
            pid = int(f.read())
        log = os.path.join(self.run_dir, "server", "bots", "bot1.log")

        def robbed():
            return os.path.exists(log) and any(k == "robbery" for k, _ in read_bot_log(log))
        deadline = time.time() + 180
        while time.time() < deadline and not robbed():
            time.sleep(0.5)
        self.assertTrue(robbed())
        self.assertEqual(self.script("stop").returncode, 0)
        self.assertFalse(os.path.exists(self.pidfile))
        with self.assertRaises(ProcessLookupError):
            os.kill(pid, 0)
        for _, e in [ev for ev in read_bot_log(log) if ev[0] == "robbery"]:
            self.assertEqual(e["checkin"], "accepted")

    def test_a_setting_or_the_environment_turns_them_off(self):
        for bots, setting in (("0", None), (None, "0\n")):
            with self.subTest(bots=bots, setting=setting):
                path = os.path.join(self.run_dir, "settings", "localBots.ini")
                if setting is not None:
                    with open(path, "w") as f:
                        f.write(setting)
                started = self.script("start", bots=bots)
                self.assertEqual(started.returncode, 0, started.stderr)
                self.assertNotIn("robber bots", started.stdout)
                self.assertFalse(os.path.exists(self.pidfile))
                self.assertEqual(self.script("stop").returncode, 0)
        self.assertNotEqual(self.script("start", bots="many").returncode, 0)


if __name__ == "__main__":
    unittest.main()
