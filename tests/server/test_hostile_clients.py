"""Clients that never finish their requests: idle and trickling connections
do not keep honest players waiting, a body that stops short of its
Content-Length is never acted on (and gets no answer), and every answer
leaves in one write."""

import os
import re
import resource
import shutil
import signal
import socket
import subprocess
import threading
import time
import unittest

from brickserver import PAINTINGS, SERVER_BINARY, START, VAULT, ServerTestCase, raw_http

REQUEST_TIMEOUT_S = 2


def raise_file_limit(needed):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < needed:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(needed, soft)), hard))
    return resource.getrlimit(resource.RLIMIT_NOFILE)[0] >= needed


def read_to_close(sock, timeout):
    sock.settimeout(timeout)
    chunks = []
    while True:
        try:
            chunk = sock.recv(65536)
        except ConnectionResetError:
            break
        if not chunk:
            break
        chunks.append(chunk)
    return b"".join(chunks)


def post_head(port, length):
    return ("POST /server.php HTTP/1.0\r\nHost: 127.0.0.1:%d\r\nContent-Length: %d\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n\r\n" % (port, length)).encode()


class HostileClientTest(ServerTestCase):
    extra_config = {"request_timeout_s": str(REQUEST_TIMEOUT_S)}

    def truncated(self, body, half_close=True):
        """Sends body with its last byte withheld; returns what the server
        answered before closing."""
        data = body.encode()
        with socket.create_connection(("127.0.0.1", self.dep.port), timeout=10) as s:
            s.sendall(post_head(self.dep.port, len(data)) + data[:-1])
            if half_close:
                s.shutdown(socket.SHUT_WR)
            return read_to_close(s, REQUEST_TIMEOUT_S * 4)

    def test_idle_and_trickling_connections_leave_honest_players_answered(self):
        idle_count, slow_count = 1000, 64
        if not raise_file_limit(idle_count + slow_count + 200):
            self.skipTest("not enough file descriptors for the connections")
        player = self.new_player("honest@x.org")
        idle = [socket.create_connection(("127.0.0.1", self.dep.port), timeout=10)
                for _ in range(idle_count)]
        slow = [socket.create_connection(("127.0.0.1", self.dep.port), timeout=10)
                for _ in range(slow_count)]
        stop = threading.Event()
        trickle_closed = []

        def trickle():
            # One header byte per connection every 0.2 s: never a whole request.
            text = b"GET /server.php?action=check_hmac&user_id=1 HTTP/1.0\r\nHost: x\r\n" * 50
            position = 0
            while not stop.is_set() and position < len(text):
                for s in slow:
                    try:
                        s.send(text[position:position + 1])
                    except OSError:
                        if s not in trickle_closed:
                            trickle_closed.append(s)
                position += 1
                stop.wait(0.2)

        sender = threading.Thread(target=trickle)
        sender.start()
        try:
            time.sleep(0.5)
            for _ in range(30):
                # A short client timeout: a request stuck behind the others fails.
                answer = raw_http(self.dep.port, "GET", "/server.php?action=check_hmac&user_id=%d&%s"
                                  % (player.user_id, player.ticket()), timeout=2)
                self.assertEqual(answer, "OK")
            # Held past the request deadline, every one of them is closed
            # without an answer.
            time.sleep(REQUEST_TIMEOUT_S + 1.5)
            for s in idle[:50] + idle[-50:] + slow:
                self.assertEqual(read_to_close(s, 3), b"")
            self.assertIsNone(self.dep.process.poll())
        finally:
            stop.set()
            sender.join(timeout=10)
            for s in idle + slow:
                s.close()
        self.assertEqual(player.get("check_hmac"), "OK")

    def test_truncated_bodies_are_never_acted_on(self):
        robber = self.new_player("robber@x.org")
        owner = self.new_player("owner@x.org")
        owner_state = self.dep.state(owner.user_id)
        painting = sorted(PAINTINGS)[-1]

        def edit_checked_out():
            _, house = robber.start_edit()
            self.assertIsNotNone(house)
            return house

        # (action, fields after the ticket, set-up, check after the honest retry)
        house = {}

        def setup_edit():
            house.clear()
            house.update(edit_checked_out())

        cases = [
            ("start_edit_house", lambda: "", lambda: None,
             lambda a: self.assertEqual(a.split()[-1], "OK")),
            ("start_self_test", lambda: "", setup_edit, lambda a: self.assertEqual(a, "OK")),
            ("end_self_test", lambda: "", lambda: None, lambda a: self.assertEqual(a, "OK")),
            ("buy_auction", lambda: "&object_id=%d" % painting, setup_edit,
             lambda a: self.assertEqual(a.split()[-1], "OK")),
            ("end_edit_house", lambda: robber.end_edit_body(house, 2, backpack="300:1",
                                                            purchases="300:1"),
             setup_edit, lambda a: self.assertEqual(a, "OK")),
            ("start_rob_house", lambda: "&to_rob_home_id=%d&to_rob_character_name=%s"
             "&map_encryption_key=%s" % (owner.user_id, owner_state["character_name"], "AB" * 20),
             lambda: None, lambda a: self.assertEqual(a.split()[-1], "OK")),
            ("end_rob_house", lambda: robber.end_rob_body(owner_state["map"], 2, "m%d#m%d#L" % (
                START + 1, START), backpack="300:1"), lambda: None,
             lambda a: self.assertEqual(a, "0 # # OK")),
        ]
        for index, (action, fields, setup, check) in enumerate(cases):
            with self.subTest(action=action):
                setup()
                before = self.dep.state(robber.user_id)
                ticket = robber.ticket()
                body = "action=%s&user_id=%d&%s%s" % (action, robber.user_id, ticket, fields())
                # Half-closed, or left hanging to the deadline: nothing comes back.
                self.assertEqual(self.truncated(body, half_close=index % 2 == 0), b"")
                self.assertEqual(self.dep.state(robber.user_id), before)
                # The honest retry, with the very same ticket, is the first
                # the server acts on.
                check(self.dep.post("/server.php", body))

    def test_the_deadline_follows_a_slow_request_and_drops_a_stalled_one(self):
        player = self.new_player("slow@x.org")
        _, house = player.start_edit()
        # A table placed, and a self test of some 48 KB that walks to and fro
        # before it goes to the vault: three times the deadline on the way,
        # at 8 KB/s.
        cells = house["map"].split("#")
        cells[30] = "30"
        moves = "#".join(["m%d" % (START + 1)] + ["m%d#m%d" % (START + 2, START + 1)] * 6000 +
                         ["m%d" % i for i in range(START + 2, VAULT + 1)])
        body = ("action=end_edit_house&user_id=%d&%s%s" % (
            player.user_id, player.ticket(),
            player.end_edit_body(house, 0, house_map="#".join(cells), moves=moves))).encode()
        self.assertGreater(len(body), 40 * 1024)
        data = post_head(self.dep.port, len(body)) + body

        def send_slowly(sock, stop_at):
            for offset in range(0, stop_at, 1024):
                sock.sendall(data[offset:min(offset + 1024, stop_at)])
                time.sleep(0.125)

        with socket.create_connection(("127.0.0.1", self.dep.port), timeout=10) as s:
            send_slowly(s, len(data))
            answer = read_to_close(s, 10).decode()
        self.assertTrue(answer.startswith("HTTP/1.1 200 OK"), answer[:200])
        self.assertTrue(answer.endswith("\r\n\r\nOK"), answer[-200:])
        self.assertEqual(self.dep.state(player.user_id)["money"], 2000 - 50)
        # The same request stopping halfway: dropped without an answer once
        # nothing more came for the deadline.
        with socket.create_connection(("127.0.0.1", self.dep.port), timeout=10) as s:
            send_slowly(s, len(data) // 2)
            stalled = time.time()
            self.assertEqual(read_to_close(s, 4 * REQUEST_TIMEOUT_S), b"")
            self.assertGreaterEqual(time.time() - stalled, REQUEST_TIMEOUT_S - 0.5)

    def test_body_beyond_the_limit_is_refused(self):
        player = self.new_player("big@x.org")
        ticket = player.ticket()
        body = "action=list_houses&limit=8&user_id=%d&%s&name_search=%s" % (
            player.user_id, ticket, "a" * (1 << 20))
        # Refused from its head alone, before any of the body is read.
        head = ("POST /server.php HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n"
                % len(body)).encode()
        with socket.create_connection(("127.0.0.1", self.dep.port), timeout=10) as s:
            s.sendall(head)
            answer = read_to_close(s, 10).decode("latin-1")
        self.assertTrue(answer.startswith("HTTP/1.1 413 "), answer[:100])
        self.assertTrue(answer.endswith("\r\n\r\nDENIED"), answer[-100:])
        # Sent whole, the same: the server may reset the connection under the
        # unread body, but it answers nothing else.
        with socket.create_connection(("127.0.0.1", self.dep.port), timeout=10) as s:
            try:
                s.sendall(head + body.encode())
            except OSError:
                pass
            answer = read_to_close(s, 10).decode("latin-1")
        if answer:
            self.assertTrue(answer.startswith("HTTP/1.1 413 "), answer[:100])
        # The ticket was never used.
        self.assertEqual(player.get("check_hmac", ticket=ticket), "OK")

    def test_malformed_heads_are_refused(self):
        port = self.dep.port
        player = self.new_player("heads@x.org")
        chunked = "action=check_hmac&user_id=%d&%s" % (player.user_id, player.ticket(seq=player.seq))
        # (request, status); every one is sent whole and read whole by the
        # server before it answers, so the answer always arrives.
        cases = [
            (b"GARBAGE\r\n\r\n", "200"),
            (b"POST /server.php HTTP/1.0\r\nContent-Length: -4\r\n\r\n", "200"),
            (b"POST /server.php HTTP/1.0\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
             "200"),
            (("POST /server.php HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n%x\r\n%s\r\n0\r\n\r\n"
              % (len(chunked), chunked)).encode(), "411"),
            (("POST /server.php HTTP/1.1\r\nContent-Length: %d\r\nTransfer-Encoding: chunked"
              "\r\n\r\n%s" % (len(chunked), chunked)).encode(), "411"),
            (b"POST /server.php HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\nabc", "501"),
            # Longer than the head may be: still without its end, and whole.
            (b"GET /server.php?action=reflect HTTP/1.0\r\nX-Filler: " + b"x" * 20000, "431"),
            (b"GET /server.php?action=reflect HTTP/1.0\r\nX-Filler: " + b"x" * 20000 + b"\r\n\r\n",
             "431"),
        ]
        for raw, status in cases:
            with self.subTest(raw=raw[:60]):
                with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
                    s.sendall(raw)
                    answer = read_to_close(s, 10).decode("latin-1")
                self.assertTrue(answer.startswith("HTTP/1.1 %s " % status), answer[:100])
                self.assertIn("\r\nConnection: close\r\n", answer)
                self.assertTrue(answer.endswith("\r\n\r\nDENIED"), answer[-100:])
        self.assertIn("/server.php", self.dep.get("/reflector.php", "action=reflect&email=a"))
        # Neither chunked request was acted on: their ticket is still unused.
        self.assertEqual(player.get("check_hmac"), "OK")


class ConnectionLimitTest(ServerTestCase):
    """At its connection limit the server gives up the connection that has
    been sending its request the longest, so a flood of idle connections
    cannot lock honest players out."""

    extra_config = {"max_connections": "16", "request_timeout_s": "30"}

    def test_oldest_idle_connection_makes_room(self):
        player = self.new_player("room@x.org")
        idle = [socket.create_connection(("127.0.0.1", self.dep.port), timeout=10)
                for _ in range(40)]
        try:
            for _ in range(5):
                self.assertEqual(raw_http(self.dep.port, "GET", "/server.php?action=check_hmac"
                                          "&user_id=%d&%s" % (player.user_id, player.ticket()),
                                          timeout=5), "OK")
            # The first ones were closed, unanswered, to make room.
            self.assertEqual(read_to_close(idle[0], 5), b"")
        finally:
            for s in idle:
                s.close()


@unittest.skipUnless(shutil.which("strace"), "strace is not installed")
class OneWriteAnswerTest(ServerTestCase):
    """Every answer, head and body, goes out in a single system call, so a
    crash can never leave a head without its body."""

    def setUp(self):
        # The server runs under strace, which records each write's bytes.
        self.trace = None
        super().setUp()

    def test_head_and_body_in_one_write(self):
        self.dep.stop()
        self.trace = os.path.join(self.dep.dir, "trace.txt")
        log = open(self.dep.log_path, "ab")
        self.dep.process = subprocess.Popen(
            ["strace", "-f", "-qq", "-e", "trace=write,writev,sendto,sendmsg", "-s", "200000",
             "-o", self.trace, SERVER_BINARY, "--config", self.dep.config_path, "serve"],
            stdout=log, stderr=log)
        log.close()
        deadline = time.time() + 15
        while True:
            try:
                with socket.create_connection(("127.0.0.1", self.dep.port), timeout=1):
                    break
            except OSError:
                if time.time() > deadline:
                    self.skipTest("the server does not start under strace")
                time.sleep(0.1)
        tracer = self.dep.process
        with open("/proc/%d/task/%d/children" % (tracer.pid, tracer.pid)) as f:
            server_pid = int(f.read().split()[0])

        def stop_server():
            # strace leaves its child running when it is stopped itself: the
            # server is stopped, and strace ends with it.
            try:
                with open("/proc/%d/cmdline" % server_pid, "rb") as f:
                    ours = self.dep.config_path.encode() in f.read()
                if ours:
                    os.kill(server_pid, signal.SIGTERM)
            except (OSError, ProcessLookupError):
                pass
            self.dep.stop()

        self.addCleanup(stop_server)
        player = self.new_player("one@x.org")
        _, house = player.start_edit()
        self.assertEqual(player.end_edit(house, 2), "OK")
        self.assertEqual(self.dep.get("/nothing", "x=1"), "DENIED")
        stop_server()
        with open(self.trace, errors="replace") as f:
            text = f.read()
        heads = [m for m in re.finditer(r'"HTTP/1\.[01] 200 [^"]*', text)]
        self.assertGreaterEqual(len(heads), 4, text[-2000:])
        for match in heads:
            written = match.group(0)
            head, sep, body = written.partition("\\r\\n\\r\\n")
            self.assertTrue(sep and body, "an answer's head went out alone: %s" % written[:300])


if __name__ == "__main__":
    unittest.main()
