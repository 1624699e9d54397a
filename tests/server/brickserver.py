"""Test harness for the game server: a small game-element set, a temporary
deployment (configuration, secrets, database), the real server process on a
free loopback port, and a scripted player that speaks the client's protocol
with the standard library only (its own HMAC, map cipher and URL encoding)."""

import base64
import hashlib
import hmac
import json
import os
import secrets
import shutil
import signal
import socket
import string
import subprocess
import tempfile
import re
import sqlite3
import time
import unittest

import pgcluster
import testports

SERVER_BINARY = os.environ.get("BRICKLORE_SERVER", "bricklore-server")
# The game's own simulation on the command line: the oracle for robberies.
RESIM_BINARY = os.environ.get("BRICKLORE_RESIM", "bricklore-resim")
# "sqlite" (the default) or "postgres": the back end every deployment uses.
BACKEND = os.environ.get("BRICKLORE_TEST_BACKEND", "sqlite")
# For what only the embedded back end has (its file, its log).
sqlite_only = unittest.skipIf(BACKEND != "sqlite", "SQLite's own files; not on " + BACKEND)


def require_backend():
    """Raises SkipTest when the chosen back end cannot run here."""
    if BACKEND == "postgres":
        why = pgcluster.available()
        if why is not None:
            raise unittest.SkipTest("no PostgreSQL for the tests: " + why)
TICKET_VERSION = 7
REQUEST_TIMEOUT = 10

# id -> (folder, {state: properties})
OBJECTS = {
    0: ("floor", {0: "", 1: ""}),
    1: ("wall_exterior", {0: "permanent blocking wall structural"}),
    2: ("wall_brick", {0: "blocking wall structural", 2: "stuck"}),
    10: ("door_wood", {0: "blocking structural", 2: "stuck structural"}),
    13: ("window", {0: "blocking wall", 2: "noAutoRevert wall"}),
    20: ("wife", {0: "mandatory family wife", 1: "mandatory family wife",
                  2: "mandatory deadFamily wife stuck"}),
    21: ("son", {0: "mandatory family son", 2: "mandatory deadFamily son stuck"}),
    22: ("daughter", {0: "mandatory family daughter",
                      2: "mandatory deadFamily daughter stuck"}),
    30: ("table", {0: "blocking"}),
    40: ("pit", {0: "deadly", 2: "stuck"}),
    80: ("dog", {0: "mobile", 1: "mobile playerSeeking deadly", 3: "mobile stuck",
                 4: "mobile interactingWithPlayer"}),
    997: ("start", {0: "", 1: ""}),
    998: ("filler", {0: "permanent blocking"}),
    999: ("vault_goal", {0: "mandatory", 1: "mandatory"}),
    1000: ("robber", {0: "", 1: ""}),
}
TOOLS = {300: "saw", 301: "crowbar", 302: "plank"}
# A 1x1 picture's header: the simulation reads only the size (one
# orientation), which decides that the state exists.
# A 1 x 1 picture: the server reads the elements with the game's own
# loaders, which read every picture whole.
TGA_PICTURE = bytes([0, 0, 2] + [0] * 9 + [1, 0, 1, 0, 32, 8]) + bytes([40, 80, 120, 255])
# What the tools do, in the game's rule file grammar.
TRANSITIONS = """saw # wall_brick => 2
crowbar # window => 2
crowbar # wife => 2
"""
PAINTINGS = {1: "painting_01", 2: "painting_02", 3: "painting_03"}

D = 13
START = D * (D // 2)          # 78
VAULT = (D - 2) + (D // 2) * D  # 89
WIFE, SON, DAUGHTER = 102, 76, 101


def make_game_elements(root):
    for oid, (name, states) in OBJECTS.items():
        folder = os.path.join(root, "houseObjects", name)
        for state, props in states.items():
            sdir = os.path.join(folder, str(state))
            os.makedirs(sdir)
            with open(os.path.join(sdir, "properties.txt"), "w") as f:
                f.write(props + "\n")
            with open(os.path.join(sdir, "sprite.tga"), "wb") as f:
                f.write(TGA_PICTURE)
        with open(os.path.join(folder, "info.txt"), "w") as f:
            f.write('%d "%s"\n' % (oid, name))
    for tid, name in TOOLS.items():
        folder = os.path.join(root, "tools", name)
        os.makedirs(folder)
        with open(os.path.join(folder, "info.txt"), "w") as f:
            f.write('%d "a %s"\n' % (tid, name))
        with open(os.path.join(folder, "plural.txt"), "w") as f:
            f.write('"%ss"\n' % name)
        with open(os.path.join(folder, "icon.tga"), "wb") as f:
            f.write(TGA_PICTURE)
    with open(os.path.join(root, "transitions.txt"), "w") as f:
        f.write(TRANSITIONS)
    for pid, name in PAINTINGS.items():
        folder = os.path.join(root, "gallery", name)
        os.makedirs(folder)
        with open(os.path.join(folder, "info.txt"), "w") as f:
            f.write('%d "%s"\n' % (pid, name))
        # A painting the game cannot show is no painting, on either side.
        with open(os.path.join(folder, name + ".tga"), "wb") as f:
            f.write(TGA_PICTURE)


def free_port():
    return testports.reserve_port()


def url_encode(text):
    """The client's encoder: letters, '-', '_', '.' kept, space as '+',
    every other byte (digits too) as %XX."""
    out = []
    for byte in text.encode():
        ch = chr(byte)
        if ch in string.ascii_letters or ch in "-_.":
            out.append(ch)
        elif ch == " ":
            out.append("+")
        else:
            out.append("%%%02X" % byte)
    return "".join(out)


def keystream(key, secret, length):
    stream = b""
    block = 0
    while len(stream) < length:
        stream += hashlib.sha1(("%d%s%s%d" % (block, key, secret, block)).encode()).digest()
        block += 1
    return stream[:length]


def map_encrypt(key, secret, plain):
    data = plain.encode()
    return base64.b64encode(bytes(a ^ b for a, b in zip(data, keystream(key, secret, len(data))))).decode()


def map_decrypt(key, secret, text):
    data = base64.b64decode(text)
    return bytes(a ^ b for a, b in zip(data, keystream(key, secret, len(data)))).decode()


def default_map():
    cells = ["0"] * (D * D)
    for y in range(D):
        for x in range(D):
            if x in (0, D - 1) or y in (0, D - 1):
                cells[x + y * D] = "1"
    cells[START] = "0"
    cells[VAULT] = "999"
    cells[WIFE] = "20"
    cells[SON] = "21"
    cells[DAUGHTER] = "22"
    return cells


def straight_walk():
    return "#".join("m%d" % i for i in range(START + 1, VAULT + 1))


def resimulate(elements, house_map, moves, wife_money, backpack):
    """What the game's simulation (bricklore-resim) says a robbery of
    house_map along moves comes to: its outcome block as a dict, with the
    server's verdict ("accept", or "refuse" and why; exit status 3)."""
    with tempfile.TemporaryDirectory() as tmp:
        paths = {}
        for name, text in (("map", house_map), ("moves", moves)):
            paths[name] = os.path.join(tmp, name)
            with open(paths[name], "w") as f:
                f.write(text)
        out = subprocess.run([RESIM_BINARY, "--elements", elements,
                              "--map", paths["map"], "--moves", paths["moves"],
                              "--wife-money", str(wife_money), "--backpack", backpack],
                             capture_output=True, text=True, timeout=30)
        if out.returncode not in (0, 3):
            raise subprocess.CalledProcessError(out.returncode, out.args, out.stdout, out.stderr)
        out = out.stdout
    block = out.split("--- outcome\n", 1)[1]
    return dict(line.split(" ", 1) for line in block.splitlines())


def raw_http(port, method, target, body=None, timeout=REQUEST_TIMEOUT):
    """One request as the client sends it: HTTP/1.0, Host only, read to close."""
    lines = ["%s %s HTTP/1.0" % (method, target), "Host: 127.0.0.1:%d" % port]
    payload = b""
    if body is not None:
        payload = body.encode() if isinstance(body, str) else body
        lines.append("Content-Length: %d" % len(payload))
        lines.append("Content-Type: application/x-www-form-urlencoded")
    request = ("\r\n".join(lines) + "\r\n\r\n").encode() + payload
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(request)
        chunks = []
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            chunks.append(chunk)
    response = b"".join(chunks).decode("latin-1")
    if "404 not found" in response.lower():
        raise AssertionError("response would fail the client: %r" % response[:200])
    head, sep, text = response.partition("\r\n\r\n")
    if not sep:
        raise AssertionError("response without a blank line: %r" % response[:200])
    lines = head.split("\r\n")
    if not lines[0].startswith("HTTP/1.") or " 200 " not in lines[0] + " " or \
            "connection: close" not in [l.lower() for l in lines[1:]]:
        raise AssertionError("unexpected response head: %r" % head)
    return text


class Deployment:
    """A temporary server installation; start() runs the real binary."""

    def __init__(self, extra_config=None, backend=None):
        self.backend = backend or BACKEND
        self.dir = tempfile.mkdtemp(prefix="bricklore-server-test-")
        self.secret = "".join(secrets.choice(string.ascii_letters + string.digits + "!$()*,;~")
                              for _ in range(225))
        with open(os.path.join(self.dir, "sharedServerSecret.ini"), "w") as f:
            f.write(self.secret)
        make_game_elements(os.path.join(self.dir, "gameElements"))
        self.port = free_port()
        self.config_path = os.path.join(self.dir, "server.conf")
        settings = {
            "port": str(self.port),
            "database": "game.db",
            "game_elements_dir": "gameElements",
            "shared_server_secret_file": "sharedServerSecret.ini",
            "ticket_hash_version": str(TICKET_VERSION),
            "enable_test_actions": "1",
        }
        self.cluster = None
        if self.backend == "postgres":
            self.cluster = pgcluster.shared_cluster()
            self.pg_database = self.cluster.new_database()
            settings["database"] = self.cluster.conninfo(self.pg_database)
        settings.update(extra_config or {})
        with open(self.config_path, "w") as f:
            f.write("# test deployment\n")
            for k, v in settings.items():
                f.write("%s = %s\n" % (k, v))
        self.process = None
        self.log_path = os.path.join(self.dir, "server.log")

    @property
    def db_path(self):
        return os.path.join(self.dir, "game.db")

    def query(self, sql, params=()):
        """Rows of one statement run on the deployment's database directly
        (?-parameters; tests' own values only)."""
        if self.cluster is None:
            with sqlite3.connect(self.db_path) as db:
                return db.execute(sql, params).fetchall()
        values = iter(params)

        def literal(_):
            value = next(values)
            if isinstance(value, int):
                return str(value)
            return "'" + str(value).replace("'", "''") + "'"
        rows = self.cluster.psql(self.pg_database, re.sub(r"\?", literal, sql))
        return [tuple(int(v) if re.fullmatch(r"-?\d+", v) else v for v in row) for row in rows]

    def command(self, *args, check=True):
        result = subprocess.run([SERVER_BINARY, "--config", self.config_path] + list(args),
                                capture_output=True, text=True, timeout=60)
        if check and result.returncode != 0:
            raise AssertionError("%s failed: %s" % (args, result.stderr))
        return result

    def add_user(self, email, admin=False):
        args = ["adduser", email] + (["--admin"] if admin else [])
        return self.command(*args).stdout.strip()

    def start(self):
        log = open(self.log_path, "ab")
        start_offset = log.tell()
        self.process = subprocess.Popen([SERVER_BINARY, "--config", self.config_path, "serve"],
                                        stdout=log, stderr=log)
        log.close()
        # A connection alone could reach some other process on the port; the
        # server's own log line says it is this one that listens.
        banner = "listening on 127.0.0.1:%d" % self.port
        deadline = time.time() + 15
        while time.time() < deadline:
            if self.process.poll() is not None:
                raise AssertionError("server exited: " + self.read_log())
            if banner in self.read_log()[start_offset:]:
                try:
                    with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                        return
                except OSError:
                    pass
            time.sleep(0.05)
        raise AssertionError("server did not start listening: " + self.read_log()[-3000:])

    def stop(self, sig=signal.SIGTERM):
        if self.process is None:
            return None
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            code = self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = self.process.wait(timeout=15)
        self.process = None
        return code

    def read_log(self):
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def cleanup(self):
        self.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    # direct protocol helpers
    def get(self, path, query):
        return raw_http(self.port, "GET", path + "?" + query)

    def post(self, path, body):
        return raw_http(self.port, "POST", path, body)

    def test_action(self, query):
        return self.get("/server.php", "action=" + query)

    def set_clock(self, offset):
        assert self.test_action("test_set_clock&offset=%d" % offset) == "OK"

    def state(self, user_id):
        return json.loads(self.test_action("test_get_state&user_id=%d" % user_id))


class Player:
    """A scripted client: the same requests, fields and tickets as the game."""

    def __init__(self, deployment, email, code):
        self.dep = deployment
        self.email = email
        self.code = code
        self.user_id = -1
        self.seq = 0
        self.server_url_path = None

    # tickets
    def ticket(self, seq=None, code=None):
        if seq is None:
            seq = self.seq
            self.seq += 1
        key = (self.code if code is None else code).replace("-", "")
        mac = hmac.new(key.encode(), ("%d%d%s" % (seq, TICKET_VERSION, self.dep.secret)).encode(),
                       hashlib.sha1).hexdigest().upper()
        return "sequence_number=%d&ticket_hmac=%s" % (seq, mac)

    def login(self):
        url = self.dep.get("/reflector.php", "action=reflect&email=" + url_encode(self.email)).strip()
        assert "http" in url and ".php" in url, url
        self.server_url_path = url[url.index("/", len("http://")):]
        answer = self.dep.get(self.server_url_path,
                              "action=check_user&email=" + url_encode(self.email))
        parts = answer.split()
        assert len(parts) == 5 and parts[4] == "OK", answer
        self.user_id = int(parts[1])
        self.seq = int(parts[2])
        self.admin = int(parts[3])
        return self.get("check_hmac")

    def get(self, action, fields="", ticket=None):
        query = "action=%s&user_id=%d%s&%s" % (action, self.user_id, fields,
                                                ticket if ticket is not None else self.ticket())
        return self.dep.get("/server.php", query)

    def post(self, action, fields, ticket=None):
        """POST with the ticket right after user_id."""
        body = "action=%s&user_id=%d&%s%s" % (action, self.user_id,
                                               ticket if ticket is not None else self.ticket(), fields)
        return self.dep.post("/server.php", body)

    def post_list(self, action, skip=None, search="", ignore=None, clear=False):
        body = "action=%s%s&limit=8&name_search=%s%s%s&user_id=%d&%s" % (
            action, "" if skip is None else "&skip=%d" % skip, search,
            "" if ignore is None else "&add_to_ignore_list=" + ignore,
            "&clear_ignore_list=1" if clear else "", self.user_id, self.ticket())
        return self.dep.post("/server.php", body)

    # flows
    def start_edit(self):
        answer = self.get("start_edit_house")
        tokens = answer.split()
        if len(tokens) != 16:
            return answer, None
        keys = ["map", "vault", "backpack", "gallery", "price_list", "money", "must_self_test",
                "music_seed", "wife", "son", "daughter", "payments", "you_paid", "wife_paid",
                "tapes", "ok"]
        house = dict(zip(keys, tokens))
        for k in ("money", "must_self_test", "music_seed", "payments", "you_paid", "wife_paid",
                  "tapes"):
            house[k] = int(house[k])
        return answer, house

    @staticmethod
    def prices(price_list):
        head, entries, mac = price_list.split(":")
        return {int(e.split("@")[0]): int(e.split("@")[1]) for e in entries.split("#")}

    def end_edit_body(self, house, died, house_map=None, vault=None, backpack=None, gallery=None,
                      purchases="#", sales="#", moves=None):
        return ("&died=%d&house_map=%s&vault_contents=%s&backpack_contents=%s"
                "&gallery_contents=%s&price_list=%s&purchase_list=%s&sell_list=%s"
                "&self_test_move_list=%s&family_exit_paths=%s") % (
            died, house_map or house["map"], vault or house["vault"],
            backpack or house["backpack"], gallery or house["gallery"], house["price_list"],
            purchases, sales, moves if moves is not None else "#", "##")

    def end_edit(self, house, died, **kw):
        return self.post("end_edit_house", self.end_edit_body(house, died, **kw))

    def start_rob(self, home_id, name, key=None):
        key = key or secrets.token_hex(20).upper()
        answer = self.get("start_rob_house", "&to_rob_home_id=%d&to_rob_character_name=%s"
                          "&map_encryption_key=%s" % (home_id, name, key))
        tokens = answer.split()
        if len(tokens) != 11:
            return answer, None
        rob = dict(zip(["owner", "cipher", "backpack", "gallery", "wife_money", "music_seed",
                        "wife", "son", "daughter", "max_seconds", "ok"], tokens))
        rob["map"] = map_decrypt(key, self.dep.secret, rob["cipher"])
        return answer, rob

    def end_rob_body(self, final_map, success, moves, backpack="#", wife_robbed=0,
                     wife_killed_robber=0, wife_killed=0, family_killed=0):
        key = secrets.token_hex(20).upper()
        cipher = map_encrypt(key, self.dep.secret, final_map)
        return ("&success=%d&wife_killed_robber=%d&wife_killed=%d&wife_robbed=%d"
                "&family_killed_count=%d&backpack_contents=%s&move_list=%s"
                "&map_encryption_key=%s&encrypted_house_map=%s") % (
            success, wife_killed_robber, wife_killed, wife_robbed, family_killed, backpack,
            moves, key, url_encode(cipher))

    def end_rob(self, final_map, success, moves, **kw):
        return self.post("end_rob_house", self.end_rob_body(final_map, success, moves, **kw))


class ServerTestCase(unittest.TestCase):
    """One fresh deployment and running server per test."""

    extra_config = None

    def setUp(self):
        require_backend()
        self.dep = Deployment(self.extra_config)
        self.addCleanup(self.dep.cleanup)
        self.dep.start()
        self.addCleanup(self.stop_cleanly)

    def stop_cleanly(self):
        # A stop request ends the server normally; sanitizer reports (leaks,
        # undefined behaviour) would make the exit code non-zero.
        if self.dep.process is not None:
            code = self.dep.stop()
            self.assertEqual(code, 0, self.dep.read_log()[-3000:])

    def new_player(self, email, admin=False, login=True):
        code = self.dep.add_user(email, admin=admin)
        player = Player(self.dep, email, code)
        if login:
            self.assertEqual(player.login(), "OK")
        return player

    def listed_houses(self, player, **kw):
        answer = player.post_list("list_houses", **kw)
        tokens = answer.split()
        self.assertEqual(tokens[-1], "OK", answer)
        rows = [t.split("#") for t in tokens[:-2]]
        for row in rows:
            self.assertEqual(len(row), 7, answer)
        return rows, tokens[-2]
