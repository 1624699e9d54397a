"""bricklore-bots against a scripted game server on loopback that refuses
in every way a server may: houses answer CHILLING, RECLAIMED and DENIED, the
bot's own house is being robbed, and the one robbery that starts is checked
in too late (OUT_OF_TIME).  The bot goes on with the next house each time,
and what it sends is what the game sends: a map enciphered with the key of
its request, a move list that the game's re-simulator plays to the vault."""

import http.server
import os
import subprocess
import sys
import threading
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "server"))

import brickserver  # noqa: E402
import testports  # noqa: E402

BOTS = os.environ.get("BRICKLORE_BOTS", "bricklore-bots")
SERVER = os.environ.get("BRICKLORE_SERVER", "bricklore-server")
RESIM = os.environ.get("BRICKLORE_RESIM", "bricklore-resim")
ELEMENTS = os.path.abspath(os.path.join(HERE, "..", "..", "data", "gameElements"))
SECRET = "a-test-secret-for-the-scripted-server-0123456789"

HOUSES = {11: ("Ann_Chill", "CHILLING"), 12: ("Bob_Gone", "RECLAIMED"),
          13: ("Cy_Busy", "DENIED"), 14: ("Di_Late", None)}


class ScriptedServer(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    seen = []  # (action, fields), in order
    lock = threading.Lock()
    port = 0
    keys = {}

    def log_message(self, *args):
        pass

    def answer(self, text):
        body = text.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_fields(self, fields):
        action = fields.get("action", "")
        with self.lock:
            self.seen.append((action, fields))
        if action == "reflect":
            return "http://127.0.0.1:%d/server.php" % self.port
        if action == "check_user":
            return "35 7 100 0 OK"
        if action in ("check_hmac", "ping_house"):
            return "OK"
        if action == "start_edit_house":
            return "DENIED"  # the bot's own house is being robbed
        if action == "list_houses":
            rows = ["%d#%s#Nobody#%d#0#0#0" % (h, name, 6000 - 1000 * (h - 10))
                    for h, (name, _) in HOUSES.items()]
            return "\n".join(rows) + "\n0#0\nOK"
        if action == "start_rob_house":
            house = int(fields["to_rob_home_id"])
            name, refusal = HOUSES[house]
            if refusal:
                return refusal
            cipher = brickserver.map_encrypt(fields["map_encryption_key"], SECRET,
                                             "#".join(brickserver.default_map()))
            return "%s %s # # 0 1 Ann Bo Cy 300 OK" % (name, cipher)
        if action == "end_rob_house":
            return "OUT_OF_TIME"
        return "DENIED"

    def do_GET(self):
        query = urllib.parse.urlsplit(self.path).query
        self.answer(self.handle_fields(dict(urllib.parse.parse_qsl(query))))

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode()
        self.answer(self.handle_fields(dict(urllib.parse.parse_qsl(body))))


class BotsTakeEveryRefusal(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(os.environ.get("TMPDIR", "/tmp"),
                                "bricklore-bots-refusals-%d" % os.getpid())
        os.makedirs(self.dir, exist_ok=True)
        self.addCleanup(subprocess.run, ["rm", "-rf", self.dir])
        ScriptedServer.seen = []
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", testports.reserve_port()),
                                                      ScriptedServer)
        ScriptedServer.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)
        with open(os.path.join(self.dir, "secret.ini"), "w") as f:
            f.write(SECRET + "\n")
        self.config = os.path.join(self.dir, "server.conf")
        with open(self.config, "w") as f:
            f.write("port = %d\ndatabase = game.db\ngame_elements_dir = %s\n"
                    "shared_server_secret_file = secret.ini\nticket_hash_version = 3\n"
                    % (ScriptedServer.port, ELEMENTS))

    def test_a_refused_house_is_left_for_another(self):
        run = subprocess.run([BOTS, "--config", self.config, "--count", "1", "--fast",
                              "--seconds", "6", "--server", SERVER],
                             capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(self.dir, "bots", "bot1.log")) as f:
            log = f.read()
        for refusal in ("CHILLING", "RECLAIMED", "DENIED"):
            self.assertIn("answered %s; trying another" % refusal, log)
        self.assertIn("checkin=out_of_time", log)
        self.assertIn("house: cannot check it out (DENIED)", log)

        seen = list(ScriptedServer.seen)
        starts = [int(f["to_rob_home_id"]) for a, f in seen if a == "start_rob_house"]
        self.assertEqual(set(starts), set(HOUSES))
        # A refusing house is not asked again soon.
        for house in (11, 12, 13):
            self.assertEqual(starts.count(house), 1, starts)

        # The check-in as the game makes it: the final map under a fresh key
        # of its own, the moves and the outcome the game's re-simulator gives.
        checkins = [f for a, f in seen if a == "end_rob_house"]
        self.assertTrue(checkins)
        keys = {f["map_encryption_key"] for a, f in seen if a == "start_rob_house"}
        for fields in checkins:
            self.assertNotIn(fields["map_encryption_key"], keys)
            final = brickserver.map_decrypt(fields["map_encryption_key"], SECRET,
                                            fields["encrypted_house_map"])
            self.assertEqual(len(final.split("#")), 169)
            map_file = os.path.join(self.dir, "start.map")
            with open(map_file, "w") as f:
                f.write("#".join(brickserver.default_map()))
            resim = subprocess.run([RESIM, "--elements", ELEMENTS, "--map", map_file,
                                    "--moves", "-", "--backpack", "#"],
                                   input=fields["move_list"], capture_output=True, text=True,
                                   timeout=60)
            self.assertIn("verdict accept", resim.stdout)
            self.assertIn("success %s" % fields["success"], resim.stdout)
            self.assertEqual(fields["success"], "1")
            self.assertTrue(resim.stdout.rstrip().endswith(final), resim.stdout[-400:])


if __name__ == "__main__":
    unittest.main()
