"""Several server processes on one PostgreSQL database behind HAProxy, as
server/README.md configures it: honest play through the balancer, processes
killed outright mid-way and started again, races between processes for one
house, and the balancer's own error answers, which the game must take for
failed requests."""

import copy
import os
import random
import secrets
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest

import pgcluster
from brickserver import Deployment, Player, free_port, resimulate, straight_walk
from haproxyconfig import haproxy_binary, read_request, read_until_closed, test_config

PROCESSES = 3
PLAYERS = 50
LOAD_SECONDS = 15
# The check-in run: players editing with self tests, and robbers each
# robbing a house of their own over and over.
EDITORS = 30
ROBBERS = 10


def wait_listening(port, process, what):
    deadline = time.time() + 15
    while time.time() < deadline:
        if process.poll() is not None:
            raise AssertionError("%s exited" % what)
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.05)
    raise AssertionError("%s did not start listening" % what)


def start_haproxy(folder, config, port):
    path = os.path.join(folder, "haproxy.cfg")
    with open(path, "w") as f:
        f.write(config)
    log = open(os.path.join(folder, "haproxy.log"), "ab")
    process = subprocess.Popen([haproxy_binary(), "-db", "-f", path], stdout=log, stderr=log)
    log.close()
    wait_listening(port, process, "haproxy")
    return process


class Balanced:
    """PROCESSES server processes, one configuration each (their ports
    differ), one database, HAProxy in front on its own port."""

    def __init__(self, extra_config):
        self.balancer_port = free_port()
        config = {"shared_database": "1",
                  "public_base_url": "http://127.0.0.1:%d" % self.balancer_port}
        config.update(extra_config)
        self.dep = Deployment(config, backend="postgres")
        with open(self.dep.config_path) as f:
            text = f.read()
        self.ports, self.configs, self.processes = [], [], []
        for i in range(PROCESSES):
            port = self.dep.port if i == 0 else free_port()
            path = os.path.join(self.dep.dir, "server%d.conf" % i)
            with open(path, "w") as f:
                f.write(text.replace("port = %d\n" % self.dep.port, "port = %d\n" % port))
            self.ports.append(port)
            self.configs.append(path)
            self.processes.append(None)
        self.haproxy = None

    def start_process(self, i):
        log = open(os.path.join(self.dep.dir, "server%d.log" % i), "ab")
        self.processes[i] = subprocess.Popen(
            [self.dep_binary(), "--config", self.configs[i], "serve"], stdout=log, stderr=log)
        log.close()
        wait_listening(self.ports[i], self.processes[i], "server process %d" % i)

    def dep_binary(self):
        import brickserver
        return brickserver.SERVER_BINARY

    def start(self):
        for i in range(PROCESSES):
            self.start_process(i)
        self.haproxy = start_haproxy(self.dep.dir, test_config(self.balancer_port, self.ports),
                                     self.balancer_port)

    def via(self, port):
        """The deployment as seen through one port (the balancer's or one
        process's)."""
        view = copy.copy(self.dep)
        view.port = port
        return view

    def kill(self, i):
        self.processes[i].send_signal(signal.SIGKILL)
        self.processes[i].wait(timeout=15)
        self.processes[i] = None

    def stop(self):
        codes = []
        for i, process in enumerate(self.processes):
            if process is not None:
                process.send_signal(signal.SIGTERM)
                codes.append(process.wait(timeout=15))
                self.processes[i] = None
        if self.haproxy is not None:
            self.haproxy.send_signal(signal.SIGTERM)
            try:
                self.haproxy.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.haproxy.kill()
                self.haproxy.wait(timeout=15)
            self.haproxy = None
        return codes

    def logs(self):
        text = ""
        for name in sorted(os.listdir(self.dep.dir)):
            if name.endswith(".log"):
                with open(os.path.join(self.dep.dir, name), errors="replace") as f:
                    text += "--- %s\n%s\n" % (name, f.read()[-1500:])
        return text


class BalancedTest(unittest.TestCase):
    def setUp(self):
        why = pgcluster.available()
        if why is not None:
            raise unittest.SkipTest("no PostgreSQL for the tests: " + why)
        if haproxy_binary() is None:
            raise unittest.SkipTest("no HAProxy for the tests: haproxy is not installed "
                                    "(Debian package haproxy)")
        self.lock = threading.Lock()
        self.lost = 0
        # No chill: a robber may rob the same house again straight away.
        self.group = Balanced({"starting_money": "1000000", "chill_seconds": "0"})
        self.addCleanup(self.group.dep.cleanup)
        self.addCleanup(self.group.stop)
        self.group.start()

    def new_player(self, email, port):
        code = self.group.dep.add_user(email)
        player = Player(self.group.via(port), email, code)
        self.assertEqual(player.login(), "OK")
        return player

    def until_answered(self, request):
        """A lost answer (process killed, balancer error) is asked again, as
        the game does: the same request with the next ticket."""
        deadline = time.time() + 60
        while True:
            try:
                return request()
            except (OSError, AssertionError):
                if time.time() > deadline:
                    raise
                with self.lock:
                    self.lost += 1
                time.sleep(0.05)

    def kill_processes_for(self, seconds):
        """Kills a process outright now and then, starting it again a moment
        later; the number of kills."""
        kills = 0
        rng = random.Random(24)
        end = time.time() + seconds
        while time.time() < end:
            time.sleep(rng.uniform(0.5, 1.5))
            victim = rng.randrange(PROCESSES)
            self.group.kill(victim)
            kills += 1
            time.sleep(rng.uniform(0.2, 0.8))
            self.group.start_process(victim)
        return kills

    def repeat_until_stopped(self, player, stop, errors, counts, once):
        """Plays once(count) over and over until stop is set, counting the
        acknowledged rounds in counts; once gives what went wrong, or None.
        The first failure ends the player's play and lands in errors."""
        count = 0
        try:
            while not stop.is_set():
                failure = once(count)
                if failure is not None:
                    errors.append("%s: %s" % (player.email, failure))
                    return
                count += 1
                counts[player.user_id] = count
        except Exception as e:  # noqa: BLE001 - reported by play_while_killing
            errors.append("%s: %r" % (player.email, e))

    def edit_until_stopped(self, player, stop, errors, counts, check_in):
        """Checks the player's house out and in again until stop is set;
        check_in(house, count) gives the request that checks the house in
        (a retry sends it again)."""
        def once(count):
            answer, house = self.until_answered(player.start_edit)
            if house is None:
                return "start_edit_house: %s" % answer
            answer = self.until_answered(check_in(house, count))
            if answer != "OK":
                return "end_edit_house: %s" % answer
            return None
        self.repeat_until_stopped(player, stop, errors, counts, once)

    def play_while_killing(self, threads, stop, errors):
        """Runs the players' threads while processes are killed, then stops
        them: none failed, and processes were killed often enough."""
        for t in threads:
            t.start()
        kills = self.kill_processes_for(LOAD_SECONDS)
        stop.set()
        for t in threads:
            t.join(timeout=90)
            self.assertFalse(t.is_alive())
        self.assertEqual(errors, [], self.group.logs())
        self.assertGreaterEqual(kills, 5)
        # The kills did cut requests off: their retries are in the count.
        self.assertGreater(self.lost, 0)

    def assert_saws_held_and_paid(self, reader, player, acknowledged):
        """The player holds one saw per acknowledged purchase, each paid for
        once; the player's state and the saws held."""
        state = reader.state(player.user_id)
        held = 0 if state["backpack"] == "#" else int(state["backpack"].split(":")[1])
        self.assertEqual(held, acknowledged, player.email)
        self.assertEqual(state["money"], 1000000 - 100 * held, player.email)
        return state, held

    def test_play_through_the_balancer_while_processes_are_killed(self):
        group = self.group
        players = [self.new_player("many%d@x.org" % i, group.balancer_port)
                   for i in range(PLAYERS)]
        # The reflector sends the game to the balancer.
        self.assertEqual(players[0].server_url_path, "/server.php")
        acknowledged = {p.user_id: 0 for p in players}
        stop = threading.Event()
        errors = []

        def play(player):
            def check_in(house, count):
                return lambda: player.end_edit(house, 2, backpack="300:%d" % (count + 1),
                                               purchases="300:1")
            self.edit_until_stopped(player, stop, errors, acknowledged, check_in)

        threads = [threading.Thread(target=play, args=(p,)) for p in players]
        self.play_while_killing(threads, stop, errors)
        self.assertGreater(sum(acknowledged.values()), 5 * PLAYERS, "too little play")

        # Every acknowledged purchase is there exactly once, and paid for.
        reader = group.via(group.ports[0])
        for p in players:
            self.assert_saws_held_and_paid(reader, p, acknowledged[p.user_id])
        self.assertEqual(sorted(group.stop()), [0] * PROCESSES)

    def test_check_ins_through_the_balancer_while_processes_are_killed(self):
        """Check-ins replayed by the server (self-tested edits, robberies) sent
        through the balancer while processes are killed: every acknowledged
        check-in is there exactly once and whole."""
        group = self.group
        editors = [self.new_player("editor%d@x.org" % i, group.balancer_port)
                   for i in range(EDITORS)]
        pairs = [(self.new_player("robber%d@x.org" % i, group.balancer_port),
                  self.new_player("mark%d@x.org" % i, group.balancer_port))
                 for i in range(ROBBERS)]
        reader = group.via(group.ports[0])
        names = {mark.user_id: reader.state(mark.user_id)["character_name"] for _, mark in pairs}
        elements = os.path.join(group.dep.dir, "gameElements")
        edits = {p.user_id: 0 for p in editors}
        robberies = {robber.user_id: 0 for robber, _ in pairs}
        stop = threading.Event()
        errors = []

        def edit(player):
            def check_in(house, count):
                # A saw bought, and the house proven by a walk along the
                # middle row (replayed by the server).  A retry sends the
                # very same fields.
                body = player.end_edit_body(house, 0, moves=straight_walk(),
                                            backpack="300:%d" % (count + 1), purchases="300:1")
                return lambda: player.post("end_edit_house", body)
            self.edit_until_stopped(player, stop, errors, edits, check_in)

        def rob(robber, mark):
            def once(count):
                key = secrets.token_hex(20).upper()
                answer, robbery = self.until_answered(
                    lambda: robber.start_rob(mark.user_id, names[mark.user_id], key=key))
                if robbery is None:
                    return "start_rob_house: %s" % answer
                # Straight to the vault, claimed as the game's own
                # simulation plays it.
                moves = straight_walk()
                outcome = resimulate(elements, robbery["map"], moves,
                                     int(robbery["wife_money"]), robbery["backpack"])
                if (outcome["success"], outcome["wife_robbed"]) != ("1", "0"):
                    return "the walk did not end at the vault: %r" % (outcome,)
                body = robber.end_rob_body(outcome["final_map"], 1, moves,
                                           backpack=outcome["backpack_after"],
                                           wife_killed_robber=int(outcome["wife_killed_robber"]),
                                           wife_killed=int(outcome["wife_killed"]),
                                           family_killed=int(outcome["family_killed_count"]))
                answer = self.until_answered(lambda: robber.post("end_rob_house", body))
                if not answer.endswith(" OK"):
                    return "end_rob_house: %s" % answer
                return None
            self.repeat_until_stopped(robber, stop, errors, robberies, once)

        threads = [threading.Thread(target=edit, args=(p,)) for p in editors] + \
            [threading.Thread(target=rob, args=pair) for pair in pairs]
        self.play_while_killing(threads, stop, errors)
        self.assertGreater(sum(edits.values()), 2 * EDITORS, "too few edits")
        self.assertGreater(sum(robberies.values()), 2 * ROBBERS, "too few robberies")

        # Each acknowledged edit: its saw once, paid once, its self test
        # stored, its checkout gone.
        for p in editors:
            state, held = self.assert_saws_held_and_paid(reader, p, edits[p.user_id])
            self.assertIsNone(state["checkout"], p.email)
            if held:
                self.assertEqual(group.dep.query("SELECT self_test_moves FROM houses"
                                                 " WHERE user_id = ?", (p.user_id,)),
                                 [(straight_walk(),)], p.email)
        # Each acknowledged robbery: one attempt counted, one tape, the vault
        # half of the money moved from the house to the robber (the wife
        # keeps her half each time), no checkout left.
        for robber, mark in pairs:
            count = robberies[robber.user_id]
            left = 1000000
            for _ in range(count):
                left //= 2
            victim = reader.state(mark.user_id)
            self.assertEqual((victim["rob_attempts"], victim["money"]), (count, left), robber.email)
            thief = reader.state(robber.user_id)
            self.assertEqual(thief["money"], 1000000 + (1000000 - left), robber.email)
            self.assertIsNone(thief["checkout"], robber.email)
            self.assertEqual(group.dep.query("SELECT COUNT(*) FROM robbery_logs WHERE robber_id = ?"
                                             " AND victim_id = ?", (robber.user_id, mark.user_id)),
                             [(count,)], robber.email)
        self.assertEqual(group.dep.query("SELECT COUNT(*) FROM checkouts WHERE status = 'open'"),
                         [(0,)])
        self.assertEqual(sorted(group.stop()), [0] * PROCESSES)

    def test_two_processes_race_for_one_house_and_one_check_out(self):
        group = self.group
        victims = [self.new_player("victim%d@x.org" % i, group.ports[0]) for i in range(8)]
        for round_number, victim in enumerate(victims):
            robbers = [self.new_player("robber%d_%d@x.org" % (round_number, i), group.ports[i])
                       for i in range(2)]
            name = group.via(group.ports[0]).state(victim.user_id)["character_name"]
            barrier = threading.Barrier(len(robbers))
            results = [None] * len(robbers)

            def rob(i):
                barrier.wait()
                results[i] = robbers[i].start_rob(victim.user_id, name)[1] is not None

            threads = [threading.Thread(target=rob, args=(i,)) for i in range(len(robbers))]
            for t in threads:
                t.start()
            for t in threads:
                t.join(timeout=30)
            self.assertEqual(sorted(results), [False, True], "round %d" % round_number)

        # One player's check-out asked of two processes at once: one
        # checkout, and both answers agree (the second is the first's
        # retry or a refusal, never a second checkout).
        player = self.new_player("twice@x.org", group.ports[0])
        other = Player(group.via(group.ports[1]), player.email, player.code)
        other.user_id = player.user_id
        tickets = [player.ticket(), player.ticket()]
        answers = [None, None]
        barrier = threading.Barrier(2)

        def check_out(i, who):
            barrier.wait()
            answers[i] = who.get("start_edit_house", ticket=tickets[i])

        threads = [threading.Thread(target=check_out, args=(0, player)),
                   threading.Thread(target=check_out, args=(1, other))]
        for t in threads:
            t.start()
        for t in threads:
            t.join(timeout=30)
        ok = [a for a in answers if a.endswith("OK")]
        self.assertTrue(ok, answers)
        self.assertTrue(len(ok) == 1 or ok[0] == ok[1], answers)
        self.assertEqual(group.dep.query("SELECT COUNT(*) FROM checkouts WHERE user_id = ?"
                                         " AND status = 'open'", (player.user_id,)), [(1,)])
        # And the racing robberies left one open robbery checkout per house.
        self.assertEqual(group.dep.query(
            "SELECT house_id, COUNT(*) FROM checkouts WHERE kind = 'rob' AND status = 'open'"
            " GROUP BY house_id HAVING COUNT(*) > 1"), [])


class BalancerErrorAnswersTest(unittest.TestCase):
    """The balancer's 502, 503 and 504 answers, under the documented
    configuration, carry the text the game fails a request on (a response
    holding "404 Not Found"): it asks again with a new ticket, and is never
    shown a refusal for a request a process applied before it died."""

    def setUp(self):
        if haproxy_binary() is None:
            raise unittest.SkipTest("no HAProxy for the tests: haproxy is not installed "
                                    "(Debian package haproxy)")
        self.dir = tempfile.mkdtemp(prefix="bricklore-haproxy-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def fake_server(self, behaviour):
        """A loopback listener that reads each request's head and then
        closes at once ("close") or keeps the connection silent ("hang")."""
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        self.addCleanup(listener.close)
        held = []

        def serve():
            while True:
                try:
                    connection, _ = listener.accept()
                except OSError:
                    return
                connection.settimeout(5)
                try:
                    data = read_request(connection) or b""
                except OSError:
                    data = b""
                if behaviour == "close" or data.startswith(b"OPTIONS") or \
                        data.startswith(b"GET / "):
                    # Health checks see a live server; requests get nothing.
                    if data.startswith(b"GET / "):
                        connection.sendall(b"HTTP/1.0 200 OK\r\n\r\nDENIED")
                    connection.close()
                else:
                    held.append(connection)

        threading.Thread(target=serve, daemon=True).start()
        self.addCleanup(lambda: [c.close() for c in held])
        return listener.getsockname()[1]

    def answer(self, config, port):
        process = start_haproxy(self.dir, config, port)
        self.addCleanup(process.wait, 15)
        self.addCleanup(process.terminate)
        with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
            s.sendall(b"POST /server.php HTTP/1.0\r\nHost: x\r\nContent-Length: 20\r\n"
                      b"Content-Type: application/x-www-form-urlencoded\r\n\r\n"
                      b"action=buy_auction&x")
            return read_until_closed(s).decode("latin-1")

    def test_error_answers_fail_the_request_in_the_game(self):
        cases = [
            # A process that took the request and died before answering.
            ("502", lambda: [self.fake_server("close")], {}),
            # No process up at all.
            ("503", lambda: [free_port()], {}),
            # A process that does not answer in time (a shorter wait here).
            ("504", lambda: [self.fake_server("hang")],
             {"  timeout server 30s": "  timeout server 1s"}),
        ]
        for status, servers, changes in cases:
            with self.subTest(status=status):
                port = free_port()
                config = test_config(port, servers())
                for old, new in changes.items():
                    self.assertIn(old, config)
                    config = config.replace(old, new)
                response = self.answer(config, port)
                head, _, body = response.partition("\r\n\r\n")
                self.assertTrue(head.startswith("HTTP/1.1 %s " % status), response[:300])
                # The game's own rule: any "404 Not Found" fails the request.
                self.assertIn("404 not found", response.lower())
                self.assertNotIn("DENIED", body)
                self.assertNotIn("OK", body.split())


class PostgresConnectionTest(unittest.TestCase):
    """One process whose database connections are cut by the database
    server carries on on new ones."""

    def test_connections_cut_by_the_database_server(self):
        why = pgcluster.available()
        if why is not None:
            raise unittest.SkipTest("no PostgreSQL for the tests: " + why)
        writers = 3
        dep = Deployment({"starting_money": "1000000", "database_writers": str(writers)},
                         backend="postgres")
        self.addCleanup(dep.cleanup)
        dep.start()
        code = dep.add_user("cut@x.org")
        player = Player(dep, "cut@x.org", code)
        self.assertEqual(player.login(), "OK")
        for count in range(1, 4):
            cut = dep.query("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity"
                            " WHERE datname = current_database() AND pid <> pg_backend_pid()")
            # First every writer's and the snapshot reader's; later those
            # connected again since (a writer connects again when it next
            # runs a batch, the reader once a check-in is replayed on it).
            if count == 1:
                self.assertEqual(cut, [(writers + 1,)])
            else:
                self.assertIn(cut[0][0], range(1, writers + 2), count)
            _, house = player.start_edit()
            self.assertIsNotNone(house)
            self.assertEqual(player.end_edit(house, 2, backpack="300:%d" % count,
                                             purchases="300:1"), "OK")
        self.assertEqual(dep.state(player.user_id)["money"], 1000000 - 300)
        self.assertEqual(dep.stop(), 0, dep.read_log()[-2000:])


if __name__ == "__main__":
    unittest.main()
