"""The real game under Xvfb through HAProxy, configured as server/README.md
documents it, in front of three server processes on one PostgreSQL
database.  A process is killed outright after it committed a purchase, and
again after a check-in, before its answer left: the balancer answers the
game with an error, and the game must take that for a failed request, ask
again, and be answered from the shared retry cache as done; never shown a
refusal of what was applied, never charged twice.

Between each balancer port and its process sits a small proxy that passes
requests on and, when told, kills the process once it has answered and
drops the answer."""

import os
import signal
import socket
import sys
import threading
import unittest

import pagesE2E
import test_game_e2e as shell_e2e

sys.path.insert(0, os.path.join(pagesE2E.SOURCE, "tests", "server"))
sys.path.insert(0, os.path.join(pagesE2E.SOURCE, "tests", "support"))
import pgcluster  # noqa: E402
import waiting  # noqa: E402
from haproxyconfig import (haproxy_binary, read_request, read_until_closed,  # noqa: E402
                           test_config)
from test_balanced import PROCESSES, Balanced, start_haproxy  # noqa: E402
from brickserver import free_port  # noqa: E402


class KillingProxy:
    """Listens on a port of its own and passes each request to process i.
    When a request of an action in `arm` has been answered, the process is
    killed, the answer dropped (the connection closes without it), the
    action disarmed and noted in `dropped`, and the process started again."""

    def __init__(self, group, i, arm, dropped, lock):
        self.group, self.i = group, i
        self.arm, self.dropped, self.lock = arm, dropped, lock
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.port = free_port()
        self.listener.bind(("127.0.0.1", self.port))
        self.listener.listen(64)
        threading.Thread(target=self.accept, daemon=True).start()

    def close(self):
        self.listener.close()

    def accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.serve, args=(connection,), daemon=True).start()

    def serve(self, connection):
        with connection:
            connection.settimeout(30)
            try:
                request = read_request(connection)
                if request is None:
                    return
                with socket.create_connection(("127.0.0.1", self.group.ports[self.i]),
                                              timeout=30) as upstream:
                    upstream.sendall(request)
                    answer = read_until_closed(upstream)
            except OSError:
                return
            action = None
            with self.lock:
                for armed in list(self.arm):
                    if b"action=" + armed.encode() + b"&" in request:
                        self.arm.discard(armed)
                        action = armed
            if action is None:
                connection.sendall(answer)
                return
            # Committed and answered, but the answer never leaves.
            process = self.group.processes[self.i]
            process.send_signal(signal.SIGKILL)
            process.wait(timeout=15)
            with self.lock:
                self.dropped.append((action, answer.decode("latin-1")))
        self.group.start_process(self.i)


class BalancedGameE2E(pagesE2E.ShippedGameE2E):
    click_settle = 0.4

    @classmethod
    def setUpClass(cls):
        why = pgcluster.available()
        if why is not None:
            raise unittest.SkipTest("no PostgreSQL for the tests: " + why)
        if haproxy_binary() is None:
            raise unittest.SkipTest("no HAProxy for the tests: haproxy is not installed")
        cls.group = Balanced({"ticket_hash_version": shell_e2e.CLIENT_TICKET_VERSION,
                              "game_elements_dir": pagesE2E.SHIPPED_ELEMENTS,
                              "starting_money": "2000", "auction_start_price": "1000"})
        cls.lock = threading.Lock()
        cls.arm, cls.dropped = set(), []
        cls.proxies = []
        try:
            for i in range(PROCESSES):
                cls.group.start_process(i)
            cls.proxies = [KillingProxy(cls.group, i, cls.arm, cls.dropped, cls.lock)
                           for i in range(PROCESSES)]
            cls.group.haproxy = start_haproxy(
                cls.group.dep.dir,
                test_config(cls.group.balancer_port, [p.port for p in cls.proxies]),
                cls.group.balancer_port)
        except Exception:
            cls.tear_down_group()
            raise
        # The game's folder reaches the reflector through the balancer.
        cls.deployment = cls.group.via(cls.group.balancer_port)
        cls.display = shell_e2e.Display()

    @classmethod
    def tear_down_group(cls):
        for proxy in cls.proxies:
            proxy.close()
        cls.group.stop()
        cls.group.dep.cleanup()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()
        cls.tear_down_group()

    def setUp(self):
        super().setUp()
        self.folder.write_setting("webRetrySeconds", "2")
        self.folder.write_setting("requestLog", "1")

    def house(self, user):
        rows = self.group.dep.query("SELECT money, gallery FROM houses WHERE user_id = ?", (user,))
        return rows[0]

    def open_checkouts(self, user):
        return self.group.dep.query("SELECT COUNT(*) FROM checkouts WHERE user_id = ?"
                                    " AND status = 'open'", (user,))[0][0]

    def drop_next(self, action):
        with self.lock:
            self.arm.add(action)

    def wait_dropped(self, count):
        def dropped():
            with self.lock:
                return len(self.dropped) >= count
        waiting.wait_until(dropped, "a dropped answer", alive=lambda: self.game.poll() is None,
                           detail=lambda: self.folder.log()[-3000:])

    def test_answers_lost_with_a_killed_process_are_asked_again_and_kept(self):
        email = "balanced@example.com"
        code = self.group.dep.add_user(email)
        user = self.group.dep.query("SELECT id FROM users WHERE email = ?", (email,))[0][0]
        self.save_login(email, code)
        self.start_game()
        self.wait_for_log("LootValue = 2000")
        self.settle(1.0)
        self.assertEqual(self.open_checkouts(user), 1)

        # The purchase: painting 1 at the auction's start price.
        self.world_click(-8, -5)
        self.wait_for_log(" 1#1000 2#1000 ")
        self.settle(1.0)
        self.world_click(-4.5, 5)
        self.drop_next("buy_auction")
        self.world_click(5, -5)
        self.wait_dropped(1)
        self.assertEqual(self.dropped[0][1].split("\r\n\r\n", 1)[1], "1000 OK")
        self.wait_for_log("Web result = 1000 OK")
        self.settle(0.8)
        self.screenshot("balanced_bought_after_a_lost_answer")
        self.assertEqual(self.house(user), (1000, 1))

        # Back to the house, and checked in (nothing changed on the map).
        self.world_click(4, -4, settle=1.0)
        checked_in = self.log_count("Web result = OK")
        self.drop_next("end_edit_house")
        self.world_click(8, -5)
        self.wait_dropped(2)
        self.assertEqual(self.dropped[1][1].split("\r\n\r\n", 1)[1], "OK")
        self.wait_for_count("Web result = OK", checked_in + 1)
        self.settle(0.8)
        self.screenshot("balanced_checked_in_after_a_lost_answer")
        self.assertEqual(self.open_checkouts(user), 0)
        # Applied once each: one painting, paid once.
        self.assertEqual(self.house(user), (1000, 1))

        # The game's standard output reaches its file whole once it ends.
        self.quit_game()
        log = self.folder.log()
        # Each balancer error failed its request, which was asked for again;
        # no error page was read as the server's answer, nothing refused.
        self.assertGreaterEqual(log.count("got 404 Not Found error"), 2, log[-3000:])
        self.assertGreaterEqual(log.count("Restarting web request"), 2)
        self.assertNotIn("Web result = DENIED", log)
        for line in log.splitlines():
            if "Web result" in line:
                self.assertNotIn("Gateway", line)
        with open(os.path.join(self.folder.dir, "requestLog.txt")) as f:
            requests = f.read()
        self.assertGreaterEqual(requests.count("action=buy_auction"), 2, requests)
        self.assertGreaterEqual(requests.count("action=end_edit_house"), 2, requests)


if __name__ == "__main__":
    unittest.main()
