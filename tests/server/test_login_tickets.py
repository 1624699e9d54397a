"""Login, tickets and the request pipeline: what every action relies on."""

import hashlib
import json
import hmac
import os
import socket
import stat
import subprocess
import unittest

import brickserver

from brickserver import (TICKET_VERSION, Deployment, Player, ServerTestCase, raw_http,
                         url_encode)


class LoginTest(ServerTestCase):
    def test_reflector_points_every_email_at_the_game_script(self):
        for email in ("bob1@x.org", "nobody@nowhere.invalid"):
            url = self.dep.get("/reflector.php", "action=reflect&email=" + url_encode(email))
            self.assertEqual(url.strip(), "http://127.0.0.1:%d/server.php" % self.dep.port)

    def test_check_user_answers_version_id_next_sequence_and_admin(self):
        player = self.new_player("Mabel7@Example.org", login=False)
        admin = self.new_player("boss@example.org", admin=True, login=False)
        # The e-mail travels with digits percent-encoded and in any case.
        answer = self.dep.get("/server.php",
                              "action=check_user&email=" + url_encode("mabel7@example.ORG"))
        tokens = answer.split()
        self.assertEqual(len(tokens), 5, answer)
        self.assertEqual(tokens[0], "35")
        self.assertEqual(tokens[2], "1")
        self.assertEqual(tokens[3], "0")
        self.assertEqual(tokens[4], "OK")
        self.assertEqual(self.dep.get("/server.php", "action=check_user&email=" +
                                      url_encode("boss@example.org")).split()[3], "1")
        self.assertEqual(player.login(), "OK")
        self.assertEqual(admin.login(), "OK")
        # After requests, the next login continues above the last number.
        player.get("ping_house")
        last = player.seq - 1
        again = self.dep.get("/server.php", "action=check_user&email=" + url_encode(player.email))
        self.assertEqual(int(again.split()[2]), last + 1)

    def test_admin_flag_and_json_form(self):
        result = self.dep.command("adduser", "json@x.org", "--json")
        record = json.loads(result.stdout)
        self.assertEqual((record["email"], record["admin"]), ("json@x.org", 0))
        self.assertRegex(record["download_code"], r"^[2-9A-HJ-NP-Z]{4}(-[2-9A-HJ-NP-Z]{4}){3}$")
        check = "action=check_user&email=" + url_encode("json@x.org")
        self.assertEqual(self.dep.get("/server.php", check).split()[3], "0")
        self.assertEqual(self.dep.command("setadmin", "json@x.org", "1").stdout,
                         "json@x.org is now an admin\n")
        self.assertEqual(self.dep.get("/server.php", check).split()[3], "1")
        self.assertNotEqual(self.dep.command("setadmin", "ghost@x.org", "1", check=False).returncode, 0)
        self.assertNotEqual(self.dep.command("adduser", "not-an-address", check=False).returncode, 0)

    def test_checkcode_and_newcode(self):
        p = self.new_player("codes@x.org")

        def check(email, code):
            return subprocess.run([brickserver.SERVER_BINARY, "--config", self.dep.config_path,
                                   "checkcode", email], input=code + "\n", capture_output=True,
                                  text=True, timeout=60)

        self.assertEqual(check("codes@x.org", p.code).returncode, 0)
        self.assertEqual(check("CODES@x.org", p.code.replace("-", "")).returncode, 0)
        for email, code in (("codes@x.org", "AAAA-BBBB-CCCC-DDDD"), ("codes@x.org", ""),
                            ("ghost@x.org", p.code)):
            with self.subTest(email=email, code=code):
                result = check(email, code)
                self.assertEqual(result.returncode, 1)
                self.assertNotIn(p.code, result.stderr)
        new = self.dep.command("newcode", "codes@x.org").stdout.strip()
        self.assertRegex(new, r"^[2-9A-HJ-NP-Z]{4}(-[2-9A-HJ-NP-Z]{4}){3}$")
        self.assertEqual(check("codes@x.org", p.code).returncode, 1)
        self.assertEqual(check("codes@x.org", new).returncode, 0)
        self.assertEqual(Player(self.dep, "codes@x.org", new).login(), "OK")
        self.assertNotEqual(self.dep.command("newcode", "ghost@x.org", check=False).returncode, 0)

    def test_unknown_email_is_denied(self):
        self.assertEqual(self.dep.get("/server.php", "action=check_user&email=ghost%40x.org"),
                         "DENIED")

    def test_download_code_is_from_the_login_alphabet(self):
        code = self.dep.add_user("codes@x.org")
        self.assertRegex(code, r"^[2-9A-HJ-NP-Z]{4}(-[2-9A-HJ-NP-Z]{4}){3}$")
        # Adding the same e-mail twice is refused and prints no new code.
        again = self.dep.command("adduser", "codes@x.org", check=False)
        self.assertNotEqual(again.returncode, 0)
        self.assertEqual(again.stdout, "")


class TicketTest(ServerTestCase):
    def setUp(self):
        super().setUp()
        self.player = self.new_player("tix@x.org")

    def test_ticket_matches_an_independent_hmac(self):
        seq = self.player.seq
        mac = hmac.new(self.player.code.replace("-", "").encode(),
                       b"%d%d%s" % (seq, TICKET_VERSION, self.dep.secret.encode()),
                       hashlib.sha1).hexdigest().upper()
        answer = self.dep.get("/server.php", "action=check_hmac&user_id=%d&sequence_number=%d"
                              "&ticket_hmac=%s" % (self.player.user_id, seq, mac))
        self.assertEqual(answer, "OK")

    def test_bad_replayed_and_lower_tickets_are_refused(self):
        p = self.player
        seq = p.seq
        cases = [
            ("wrong code", p.ticket(seq=seq, code="2222-3333-4444-5555")),
            ("lower-case hmac", p.ticket(seq=seq).lower()),
        ]
        for label, ticket in cases:
            with self.subTest(label):
                self.assertEqual(p.get("check_hmac", ticket=ticket), "DENIED")
        # None of those moved the sequence on: the same number still works.
        self.assertEqual(p.get("check_hmac", ticket=p.ticket(seq=seq)), "OK")
        for label, number in (("replayed", seq), ("lower", seq - 1), ("negative", -5)):
            with self.subTest(label):
                self.assertEqual(p.get("check_hmac", ticket=p.ticket(seq=number)), "DENIED")
        # Gaps are normal (restarted and dropped requests).
        self.assertEqual(p.get("check_hmac", ticket=p.ticket(seq=seq + 50)), "OK")
        self.assertEqual(self.dep.state(p.user_id)["last_seq"], seq + 50)

    def test_code_with_or_without_dashes_is_the_same_key(self):
        p = self.player
        bare = p.code.replace("-", "")
        self.assertEqual(p.get("check_hmac", ticket=p.ticket(code=bare)), "OK")
        self.assertEqual(p.get("check_hmac", ticket=p.ticket(code="-".join(bare))), "OK")
        self.assertEqual(p.get("check_hmac", ticket=p.ticket(code=bare.lower())), "DENIED")

    def test_ticket_of_another_user_is_refused(self):
        other = self.new_player("other@x.org")
        forged = other.ticket(seq=self.player.seq + 100)
        self.assertEqual(self.player.get("start_edit_house", ticket=forged), "DENIED")
        self.assertIsNone(self.dep.state(self.player.user_id)["checkout"])

    def test_malformed_requests_are_denied_never_crash(self):
        p = self.player
        uid = p.user_id
        bad = [
            ("GET", "/server.php?action=check_hmac&user_id=%d" % uid, None),
            ("GET", "/server.php?action=check_hmac&user_id=abc&" + p.ticket(), None),
            ("GET", "/server.php?action=check_hmac&user_id=%d&sequence_number=1x"
                    "&ticket_hmac=%s" % (uid, "A" * 40), None),
            ("GET", "/server.php?action=check_hmac&user_id=%d&user_id=2&%s" % (uid, p.ticket()),
             None),
            ("GET", "/server.php?action=no_such_action&user_id=%d&%s" % (uid, p.ticket()), None),
            ("GET", "/server.php?action=check_user&email=%ZZ", None),
            ("GET", "/server.php?action=check_user&email=%4", None),
            ("GET", "/server.php", None),
            ("GET", "/missing.php?action=reflect", None),
            ("GET", "/", None),
            ("POST", "/server.php", "action=end_edit_house&user_id=%d&%s&died=9" % (uid, p.ticket())),
            ("POST", "/server.php", "&&&==&="),
            ("POST", "/server.php", "action=list_houses&limit=x&name_search=&user_id=%d&%s"
                                    % (uid, p.ticket())),
            ("POST", "/reflector.php", ""),
            ("GET", "/server.php?action=test_set_clock", None),
        ]
        for method, target, body in bad:
            with self.subTest(target=target, body=body):
                self.assertEqual(raw_http(self.dep.port, method, target, body), "DENIED")
        # Still serving, state untouched.
        self.assertEqual(p.get("check_hmac"), "OK")

    def test_oversized_body_is_refused(self):
        p = self.player
        ticket = p.ticket()
        body = ("action=end_edit_house&user_id=%d&%s&house_map=%s" % (
            p.user_id, ticket, "0#" * (3 << 20))).encode()
        request = b"POST /server.php HTTP/1.0\r\nContent-Length: %d\r\n\r\n" % len(body)
        # Refused from its head: the server may reset the connection under
        # the body it never reads, and answers nothing but the refusal.
        answer = b""
        with socket.create_connection(("127.0.0.1", self.dep.port), timeout=30) as s:
            try:
                s.sendall(request + body)
                while True:
                    chunk = s.recv(65536)
                    if not chunk:
                        break
                    answer += chunk
            except OSError:
                pass
        if answer:
            self.assertTrue(answer.startswith(b"HTTP/1.1 413 "), answer[:100])
            self.assertNotIn(b"OK\r\n\r\n", answer)
        # Its ticket is still unused.
        self.assertEqual(p.get("check_hmac", ticket=ticket), "OK")


class SecretsTest(unittest.TestCase):
    def test_database_is_owner_only_and_log_holds_no_secret(self):
        dep = Deployment()
        self.addCleanup(dep.cleanup)
        os.umask(0o022)
        dep.start()
        code = dep.add_user("quiet@x.org")
        player = Player(dep, "quiet@x.org", code)
        self.assertEqual(player.login(), "OK")
        ticket = player.ticket()
        self.assertEqual(player.get("start_edit_house", ticket=ticket).split()[-1], "OK")
        dep.stop()
        for name in os.listdir(dep.dir):
            if name.startswith("game.db") or name.startswith("priceListKey"):
                mode = stat.S_IMODE(os.stat(os.path.join(dep.dir, name)).st_mode)
                self.assertEqual(mode & 0o077, 0, "%s is mode %o" % (name, mode))
        log = dep.read_log()
        self.assertIn("start_edit_house", log)
        for secret in (code, code.replace("-", ""), dep.secret, dep.secret[:40],
                       ticket.split("=")[-1]):
            self.assertNotIn(secret, log)

    def test_missing_secret_or_version_stops_the_server(self):
        dep = Deployment()
        self.addCleanup(dep.cleanup)
        with open(dep.config_path) as f:
            text = f.read()
        for drop in ("shared_server_secret_file", "ticket_hash_version"):
            with self.subTest(drop):
                with open(dep.config_path, "w") as f:
                    f.write("\n".join(l for l in text.splitlines() if not l.startswith(drop)))
                result = dep.command("serve", check=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(drop, result.stderr)


class PermadeathTest(ServerTestCase):
    extra_config = {"lives": "1"}

    def test_last_life_lost_makes_every_answer_permadead(self):
        p = self.new_player("mortal@x.org")
        answer, house = p.start_edit()
        self.assertIsNotNone(house, answer)
        self.assertEqual(p.end_edit(house, 1), "OK")
        self.assertEqual(p.get("start_edit_house"), "PERMADEAD")
        self.assertEqual(self.dep.get("/server.php", "action=check_user&email=" +
                                      url_encode(p.email)), "PERMADEAD")
        # Others no longer see the house.
        other = self.new_player("survivor@x.org")
        rows, _ = self.listed_houses(other)
        self.assertNotIn(str(p.user_id), [r[0] for r in rows])


if __name__ == "__main__":
    unittest.main()
