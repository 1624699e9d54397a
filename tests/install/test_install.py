"""The installed tree: `cmake --install` into a temporary DESTDIR, the files
and modes it lays out, the desktop entry, AppStream file, man pages and
service unit checked by their own validators, --help and --version of
every program, and the launcher's per-user game folder (two players, a
second start, an upgrade), once with the real game under Xvfb."""

import os
import re
import shutil
import socket
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))

sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
from xvfb import start_xvfb, stop_xvfb  # noqa: E402
import waiting  # noqa: E402

BUILD = os.environ.get("BRICKLORE_BUILD_DIR", os.path.join(SOURCE, "build", "plain"))
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
PREFIX = os.environ.get("BRICKLORE_PREFIX", "/usr/local")
VERSION = os.environ.get("BRICKLORE_VERSION", "")
GAMESDIR = os.environ.get("BRICKLORE_GAMESDIR", "games")
SHOTS = os.environ.get("BRICKLORE_SHOTS", tempfile.gettempdir())
APP_ID = "org.bricklore.Bricklore"
ICON_SIZES = (16, 32, 48, 64, 128, 256, 512)
PROGRAMS = ("bricklore", "bricklore-server", "bricklore-data", "bricklore-resim")
WAIT = waiting.limit(60)


def mode(path):
    return stat.S_IMODE(os.lstat(path).st_mode)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


def quiet_env(**extra):
    """No display and no configuration: what --help must cope with."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "XDG_DATA_HOME", "XDG_CONFIG_HOME")}
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    env.update(extra)
    return env


class Display:
    """A private Xvfb the size of the game's own picture (640 x 480), so the
    game's default full screen fills it exactly."""

    def __init__(self):
        self.process, number = start_xvfb(screen="640x480x24")
        self.name = ":%d" % number

    def env(self):
        env = dict(os.environ)
        env.update({"DISPLAY": self.name, "SDL_AUDIODRIVER": "dummy",
                    "LIBGL_ALWAYS_SOFTWARE": "1", "ASAN_OPTIONS": "detect_leaks=0"})
        return env

    def close(self):
        stop_xvfb(self.process)


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="bricklore-install-test-")
        cls.destdir = os.path.join(cls.tmp, "root")
        env = dict(os.environ, DESTDIR=cls.destdir)
        result = subprocess.run([CMAKE, "--install", BUILD], env=env, capture_output=True,
                                text=True, timeout=120)
        if result.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)
        cls.prefix = cls.destdir + PREFIX
        cls.etc = os.path.join(cls.destdir, "etc") if PREFIX == "/usr" else \
            os.path.join(cls.prefix, "etc")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def p(self, *parts):
        return os.path.join(self.prefix, *parts)

    def program(self, name):
        return self.p(GAMESDIR if name == "bricklore" else "bin", name)

    # ---- the tree ---------------------------------------------------------

    def test_layout_and_modes(self):
        for name in PROGRAMS:
            path = self.program(name)
            self.assertTrue(os.path.isfile(path), path)
            self.assertEqual(mode(path), 0o755, path)
        self.assertEqual(mode(self.p("libexec", "bricklore", "bricklore")), 0o755)
        share = self.p("share", "bricklore")
        for item in ("gameElements/transitions.txt", "graphics/font_8_16.tga",
                     "graphics/windowIcon.tga", "languages/English.txt", "prices.txt",
                     "settings/sharedServerSecret.ini", "settings/signatureKey.ini",
                     "settings/hashSalt.ini"):
            self.assertTrue(os.path.isfile(os.path.join(share, item)), item)
        # The shipped settings are the repository's deployment values.
        for name in ("sharedServerSecret.ini", "signatureKey.ini", "hashSalt.ini"):
            with open(os.path.join(SOURCE, "config", "settings", name), "rb") as a, \
                    open(os.path.join(share, "settings", name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        self.assertTrue(os.path.isfile(self.p("share", "applications", APP_ID + ".desktop")))
        self.assertTrue(os.path.isfile(self.p("share", "metainfo", APP_ID + ".metainfo.xml")))
        for size in ICON_SIZES:
            icon = self.p("share", "icons", "hicolor", "%dx%d" % (size, size), "apps",
                          APP_ID + ".png")
            self.assertEqual(png_size(icon), (size, size), icon)
        for page in ("man6/bricklore.6.gz", "man1/bricklore-data.1.gz",
                     "man1/bricklore-resim.1.gz", "man8/bricklore-server.8.gz"):
            self.assertTrue(os.path.isfile(self.p("share", "man", page)), page)
        self.assertTrue(os.path.isfile(self.p("lib", "systemd", "system",
                                              "bricklore-server.service")))
        conf = os.path.join(self.etc, "bricklore-server")
        self.assertTrue(os.path.isfile(os.path.join(conf, "server.conf")))
        self.assertEqual(mode(os.path.join(conf, "sharedServerSecret.ini")), 0o600)
        # Nothing of the source checkout's bookkeeping.
        self.assertFalse(os.path.exists(os.path.join(share, "languages", ".keep")))

    def scratch_server_config(self, name):
        """The installed configuration as it is, but for its state folder
        (a scratch one) and the tree's place; the configuration's path and
        the state folder."""
        conf_dir = os.path.join(self.etc, "bricklore-server")
        with open(os.path.join(conf_dir, "server.conf")) as f:
            text = f.read()
        self.assertIn("game_elements_dir = %s/share/bricklore/gameElements" % PREFIX, text)
        self.assertIn("shared_server_secret_file = sharedServerSecret.ini", text)
        state = os.path.join(self.tmp, name + "-state")
        os.makedirs(state)
        text = text.replace("/var/lib/bricklore-server", state).replace(PREFIX, self.prefix)
        scratch = os.path.join(self.tmp, name + "-conf")
        os.makedirs(scratch)
        with open(os.path.join(scratch, "server.conf"), "w") as f:
            f.write(text)
        shutil.copy(os.path.join(conf_dir, "sharedServerSecret.ini"), scratch)
        return os.path.join(scratch, "server.conf"), state

    def test_installed_server_configuration_is_usable(self):
        """The installed configuration, pointed at a scratch state folder,
        loads the installed data and answers an admin command."""
        conf, state = self.scratch_server_config("server")
        result = subprocess.run([self.p("bin", "bricklore-server"), "--config", conf, "seed", "1"],
                                env=quiet_env(), capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.exists(os.path.join(state, "bricklore.db")))

    def test_installed_game_and_server_agree_on_the_address_and_secrets(self):
        conf_dir = os.path.join(self.etc, "bricklore-server")
        with open(os.path.join(conf_dir, "server.conf")) as f:
            conf = dict(line.split(" = ", 1) for line in f.read().splitlines()
                        if " = " in line and not line.startswith("#"))
        with open(os.path.join(SOURCE, "gameSource", "shell", "game.cpp")) as f:
            default = re.search(r'defaultReflectorURL = "([^"]+)"', f.read()).group(1)
        self.assertEqual(default, "http://%s:%s/reflector.php" % (conf["listen"], conf["port"]))
        with open(os.path.join(SOURCE, "gameSource", "protocol", "ticketHash.h")) as f:
            version = re.search(r"ticketHashVersionNumber = (\d+);", f.read()).group(1)
        self.assertEqual(conf["ticket_hash_version"], version)
        with open(os.path.join(conf_dir, conf["shared_server_secret_file"]), "rb") as a, \
                open(self.p("share", "bricklore", "settings", "sharedServerSecret.ini"), "rb") as b:
            self.assertEqual(a.read(), b.read())
        # Written down for the player, in the game's manual.
        manual = subprocess.run(["gzip", "-dc", self.p("share", "man", "man6", "bricklore.6.gz")],
                                capture_output=True, text=True, check=True, timeout=30).stdout
        self.assertIn(default, manual)

    # ---- validators -------------------------------------------------------

    def run_validator(self, *command):
        result = subprocess.run(list(command), capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return result.stdout + result.stderr

    @unittest.skipUnless(shutil.which("desktop-file-validate"), "desktop-file-utils missing")
    def test_desktop_entry_validates(self):
        path = self.p("share", "applications", APP_ID + ".desktop")
        out = self.run_validator("desktop-file-validate", path)
        self.assertEqual(out.strip(), "")
        with open(path) as f:
            text = f.read()
        self.assertIn("Categories=Game;StrategyGame;", text)
        self.assertIn("Icon=" + APP_ID + "\n", text)
        self.assertIn("Exec=%s/%s/bricklore\n" % (PREFIX, GAMESDIR), text)

    @unittest.skipUnless(shutil.which("appstreamcli"), "appstream missing")
    def test_metainfo_validates(self):
        path = self.p("share", "metainfo", APP_ID + ".metainfo.xml")
        self.run_validator("appstreamcli", "validate", "--no-net", path)
        with open(path) as f:
            text = f.read()
        self.assertIn('<release version="%s"' % VERSION, text)
        self.assertIn("<metadata_license>CC0-1.0</metadata_license>", text)
        self.assertIn("<project_license>GPL-3.0-or-later AND CC-BY-SA-4.0</project_license>",
                      text)
        self.assertIn("<content_rating", text)
        self.assertIn("<screenshot", text)

    @unittest.skipUnless(shutil.which("man"), "man-db missing")
    def test_man_pages_render_without_warnings(self):
        for page, name in (("man6/bricklore.6.gz", "bricklore"),
                           ("man1/bricklore-data.1.gz", "bricklore-data"),
                           ("man1/bricklore-resim.1.gz", "bricklore-resim"),
                           ("man8/bricklore-server.8.gz", "bricklore-server")):
            path = self.p("share", "man", page)
            result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", path],
                                    env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0",
                                             MANPAGER="cat", PAGER="cat"),
                                    capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stderr.strip(), "", page)
            text = re.sub(".\x08", "", result.stdout)  # no bold or underline
            self.assertIn("NAME\n       %s - " % name, text)
            self.assertIn("SYNOPSIS", text)
            self.assertNotIn("@", text.replace("player@example.org", ""), page)

    @unittest.skipUnless(shutil.which("systemd-analyze"), "systemd missing")
    def test_service_unit_verifies(self):
        with open(self.p("lib", "systemd", "system", "bricklore-server.service")) as f:
            unit = f.read()
        for line in ("User=bricklore-server", "NoNewPrivileges=yes", "ProtectSystem=strict",
                     "PrivateTmp=yes", "StateDirectory=bricklore-server"):
            self.assertIn(line + "\n", unit)
        self.assertIn("ExecStart=%s/bin/bricklore-server --config " % PREFIX, unit)
        self.assertIn(" serve\n", unit)
        # verify wants the program to exist: point it into the DESTDIR.
        folder = os.path.join(self.tmp, "unit")
        os.makedirs(folder, exist_ok=True)
        copy = os.path.join(folder, "bricklore-server.service")
        with open(copy, "w") as f:
            f.write(unit.replace("ExecStart=" + PREFIX, "ExecStart=" + self.prefix))
        result = subprocess.run(["systemd-analyze", "verify", copy],
                                env=dict(os.environ, MANPATH=self.p("share", "man")),
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stderr.strip(), "")

    # ---- --help and --version ---------------------------------------------

    def test_every_program_answers_help_and_version(self):
        empty = os.path.join(self.tmp, "empty")
        os.makedirs(empty, exist_ok=True)
        # The launcher and the game it starts both answer, and so do the
        # game started directly and the server told of a missing
        # configuration: nothing is read before the options.
        cases = [(name, self.program(name), []) for name in PROGRAMS]
        cases.append(("bricklore", self.p("libexec", "bricklore", "bricklore"), []))
        cases.append(("bricklore-server", self.program("bricklore-server"),
                      ["--config", os.path.join(empty, "missing.conf")]))
        for name, program, lead in cases:
            with self.subTest(program=program, lead=lead):
                run = lambda *args: subprocess.run(  # noqa: E731
                    [program] + lead + list(args), cwd=empty, env=quiet_env(HOME=empty),
                    capture_output=True, text=True, timeout=30)
                result = run("--help")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith("usage: " + name), result.stdout)
                self.assertEqual(result.stderr, "")
                result = run("--version")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, "%s %s\n" % (name, VERSION))
                result = run("--no-such-option")
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertIn("usage: " + name, result.stderr)
                # Nothing was made or read: the folder is still empty.
                self.assertEqual(os.listdir(empty), [])

    # ---- the launcher's game folder ----------------------------------------

    def stub_tree(self, name):
        """A copy of the installed tree whose game only notes where it ran."""
        tree = os.path.join(self.tmp, name)
        shutil.copytree(self.destdir, tree, symlinks=True)
        game = os.path.join(tree + PREFIX, "libexec", "bricklore", "bricklore")
        os.remove(game)
        with open(game, "w") as f:
            f.write('#!/bin/sh\npwd > ran-in.txt\numask >> ran-in.txt\n')
        os.chmod(game, 0o755)
        return tree + PREFIX

    def launch(self, prefix, data_home, umask=0o022):
        """The launcher for a player whose data and settings folders are
        data_home/share and data_home/config (data_home itself when it is
        given as a (data, config) pair)."""
        data, config = data_home if isinstance(data_home, tuple) else \
            (data_home, os.path.join(data_home, "config"))
        result = subprocess.run([os.path.join(prefix, GAMESDIR, "bricklore")],
                                env=quiet_env(XDG_DATA_HOME=data, XDG_CONFIG_HOME=config),
                                preexec_fn=lambda: os.umask(umask),
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def test_launcher_gives_each_player_a_folder_and_upgrades_keep_settings(self):
        old = self.stub_tree("old")
        alice = os.path.join(self.tmp, "alice")
        bob = os.path.join(self.tmp, "bob")
        self.launch(old, alice)
        self.launch(old, bob)
        folder = os.path.join(alice, "bricklore")
        settings = os.path.join(alice, "config", "bricklore")
        with open(os.path.join(folder, "ran-in.txt")) as f:
            ran = f.read().split()
        self.assertEqual(ran, [folder, "0022"])  # in the folder, with the player's umask
        self.assertEqual(mode(folder), 0o700)
        self.assertEqual(mode(settings), 0o700)
        # The game reads its settings/ through a link to the settings folder.
        self.assertEqual(os.readlink(os.path.join(folder, "settings")), settings)
        for name in ("sharedServerSecret.ini", "signatureKey.ini", "hashSalt.ini"):
            self.assertEqual(mode(os.path.join(settings, name)), 0o600, name)
        for item in ("gameElements", "graphics", "languages", "prices.txt"):
            link = os.path.join(folder, item)
            self.assertTrue(os.path.islink(link), item)
            self.assertEqual(os.readlink(link), os.path.join(old, "share", "bricklore", item))

        # Alice's settings are hers: Bob's folder does not see them.
        with open(os.path.join(settings, "fullscreen.ini"), "w") as f:
            f.write("0")
        with open(os.path.join(settings, "hashSalt.ini"), "w") as f:
            f.write("alicesOwnSalt")
        self.assertFalse(os.path.exists(os.path.join(bob, "config", "bricklore",
                                                     "fullscreen.ini")))
        with open(os.path.join(bob, "config", "bricklore", "hashSalt.ini")) as f:
            self.assertNotEqual(f.read(), "alicesOwnSalt")
        # A loose secret from some other tool is made owner-only again.
        os.chmod(os.path.join(settings, "signatureKey.ini"), 0o644)

        before = sorted(os.listdir(folder))
        self.launch(old, alice)
        self.assertEqual(sorted(os.listdir(folder)), before)  # nothing duplicated
        self.assertEqual(sorted(os.listdir(settings)),
                         ["fullscreen.ini", "hashSalt.ini", "sharedServerSecret.ini",
                          "signatureKey.ini"])
        self.assertEqual(mode(os.path.join(settings, "signatureKey.ini")), 0o600)

        # The upgrade: the installation moves (new data, a new shared secret,
        # a new salt, one more shipped setting), the player's edits stay.
        new = self.stub_tree("new")
        shipped = os.path.join(new, "share", "bricklore", "settings")
        for name, value in (("sharedServerSecret.ini", "theNewDeploymentSecret"),
                            ("hashSalt.ini", "theNewSalt"), ("webRetrySeconds.ini", "12")):
            with open(os.path.join(shipped, name), "w") as f:
                f.write(value)
        with open(os.path.join(new, "share", "bricklore", "languages", "English.txt"), "a") as f:
            f.write('upgradeMarker "new text"\n')
        shutil.rmtree(os.path.dirname(old))  # the old version is gone
        self.launch(new, alice)
        def read(name):
            with open(os.path.join(settings, name)) as f:
                return f.read()
        self.assertEqual(read("sharedServerSecret.ini"), "theNewDeploymentSecret")
        self.assertEqual(read("hashSalt.ini"), "alicesOwnSalt")
        self.assertEqual(read("fullscreen.ini"), "0")
        self.assertEqual(read("webRetrySeconds.ini"), "12")
        self.assertEqual(mode(os.path.join(settings, "sharedServerSecret.ini")), 0o600)
        with open(os.path.join(folder, "languages", "English.txt")) as f:
            self.assertIn("upgradeMarker", f.read())
        self.assertEqual(sorted(os.listdir(folder)), before)

    def test_launcher_moves_settings_from_the_old_place(self):
        tree = self.stub_tree("moving")
        home = os.path.join(self.tmp, "oldtimer")
        old = os.path.join(home, "bricklore", "settings")
        config = os.path.join(home, "config", "bricklore")
        os.makedirs(old)
        os.makedirs(config)
        for folder, name, value in ((old, "email.ini", "me@example.org"),
                                    (old, "fullscreen.ini", "0"),
                                    (old, "reflectorURL.ini", "http://old.example/reflector.php"),
                                    (config, "reflectorURL.ini", "http://new.example/reflector.php")):
            with open(os.path.join(folder, name), "w") as f:
                f.write(value)
        os.chmod(os.path.join(old, "email.ini"), 0o644)
        result = self.launch(tree, home)
        folder = os.path.join(home, "bricklore")
        self.assertEqual(os.readlink(old), config)
        for name, value in (("email.ini", "me@example.org"), ("fullscreen.ini", "0"),
                            ("reflectorURL.ini", "http://new.example/reflector.php")):
            with open(os.path.join(config, name)) as f:
                self.assertEqual(f.read(), value, name)
        self.assertEqual(mode(os.path.join(config, "email.ini")), 0o600)
        # The one already in the settings folder won; the old copy is kept aside.
        self.assertIn("settings.old", result.stderr)
        with open(os.path.join(folder, "settings.old", "reflectorURL.ini")) as f:
            self.assertEqual(f.read(), "http://old.example/reflector.php")
        # Nothing more to move the next time.
        again = self.launch(tree, home)
        self.assertEqual(again.stderr, "")
        self.assertEqual(os.readlink(old), config)

    def test_launcher_keeps_a_players_own_data_folder(self):
        tree = self.stub_tree("own")
        home = os.path.join(self.tmp, "modder")
        own = os.path.join(home, "bricklore", "graphics")
        os.makedirs(own)
        with open(os.path.join(own, "mine.tga"), "w") as f:
            f.write("x")
        result = self.launch(tree, home)
        self.assertFalse(os.path.islink(own))
        self.assertEqual(os.listdir(own), ["mine.tga"])
        self.assertIn("using your own", result.stderr)

    def test_launcher_without_a_home(self):
        env = quiet_env()
        env.pop("HOME", None)
        result = subprocess.run([self.program("bricklore")], env=env, capture_output=True,
                                text=True, timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertIn("XDG_DATA_HOME", result.stderr)

    # ---- the real game, started as the desktop would -------------------------

    @unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xdotool"), "Xvfb or xdotool missing")
    def test_installed_launcher_runs_the_game_to_the_login_page(self):
        display = Display()
        try:
            data_home = os.path.join(self.tmp, "player")
            env = display.env()
            env["XDG_DATA_HOME"] = data_home
            env["XDG_CONFIG_HOME"] = os.path.join(data_home, "config")
            folder = os.path.join(data_home, "bricklore")
            for run in (1, 2):
                game = subprocess.Popen([self.program("bricklore")], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    window = self.wait_for_window(display, game)
                    self.wait_for_text(os.path.join(folder, "log.txt"), "Game shell ready", game)
                    time.sleep(1.0)
                    shot = os.path.join(SHOTS, "installed_login_%d.png" % run)
                    subprocess.run(["import", "-display", display.name, "-window", "root", shot],
                                   check=True, timeout=30)
                    # The login page draws its two fields in grey.
                    self.assertGreater(self.count_colour(shot, (64, 64, 64)), 2000, shot)
                    if shutil.which("xprop"):
                        icon = subprocess.run(["xprop", "-display", display.name, "-id", window,
                                               "_NET_WM_ICON"], capture_output=True, text=True,
                                              timeout=30).stdout
                        self.assertIn("Icon (64 x 64)", icon)
                    subprocess.run(["xdotool", "key", "Escape"], env=env, check=True, timeout=30)
                    time.sleep(0.3)
                    subprocess.run(["xdotool", "type", "%"], env=env, check=True, timeout=30)
                    self.assertEqual(game.wait(timeout=WAIT), 0)
                finally:
                    if game.poll() is None:
                        game.kill()
                        game.wait(timeout=10)
                if run == 1:
                    first = sorted(os.listdir(folder))
                    with open(os.path.join(folder, "settings", "fullscreen.ini"), "w") as f:
                        f.write("1")
            self.assertEqual(sorted(os.listdir(folder)), first)
            with open(os.path.join(folder, "settings", "fullscreen.ini")) as f:
                self.assertEqual(f.read(), "1")
            self.assertEqual(mode(os.path.join(folder, "settings", "sharedServerSecret.ini")),
                             0o600)
        finally:
            display.close()

    @unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xdotool"), "Xvfb or xdotool missing")
    def test_installed_game_logs_in_to_the_installed_server(self):
        """Nothing written by hand: the installed server on its installed
        address, the installed game started by its launcher, the player types
        the e-mail and the download code."""
        with socket.socket() as probe:
            probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                probe.bind(("127.0.0.1", 8137))
            except OSError:
                self.skipTest("the default address 127.0.0.1:8137 is taken on this machine")
        conf, _ = self.scratch_server_config("login")
        server_binary = self.p("bin", "bricklore-server")
        code = subprocess.run([server_binary, "--config", conf, "adduser", "player@example.org"],
                              env=quiet_env(), capture_output=True, text=True, check=True,
                              timeout=60).stdout.strip()
        server_log = os.path.join(self.tmp, "login-server.log")
        with open(server_log, "wb") as log:
            server = subprocess.Popen([server_binary, "--config", conf, "serve"], env=quiet_env(),
                                      stdout=log, stderr=log)
        display = Display()
        game = None
        try:
            self.wait_for_text(server_log, "listening on 127.0.0.1:8137", server)
            data_home = os.path.join(self.tmp, "login-player")
            env = display.env()
            frames = os.path.join(self.tmp, "login-frames.txt")
            env.update(XDG_DATA_HOME=data_home, XDG_CONFIG_HOME=os.path.join(data_home, "config"),
                       BRICKLORE_FRAME_COUNT_FILE=frames)
            folder = os.path.join(data_home, "bricklore")
            game = subprocess.Popen([self.program("bricklore")], env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            window = self.wait_for_window(display, game)
            self.wait_for_text(os.path.join(folder, "log.txt"), "Game shell ready", game)

            def settle(game_seconds):
                waiting.wait_frames(frames, game_seconds, alive=lambda: game.poll() is None)
            settle(1.0)
            self.assertFalse(os.path.exists(os.path.join(folder, "settings", "reflectorURL.ini")))

            def xdotool(*args):
                subprocess.run(["xdotool"] + list(args), env=env, check=True, timeout=30)
            xdotool("windowfocus", "--sync", window)
            xdotool("type", "--delay", "40", "player@example.org")
            xdotool("key", "Tab")
            xdotool("type", "--delay", "40", code)
            xdotool("key", "Return")
            self.wait_for_text(os.path.join(folder, "log.txt"), "Request not denied, result OK",
                               game)
            settle(0.5)
            subprocess.run(["import", "-display", display.name, "-window", "root",
                            os.path.join(SHOTS, "installed_logged_in.png")], check=True,
                           timeout=30)
            config = os.path.join(data_home, "config", "bricklore")
            with open(os.path.join(config, "email.ini")) as f:
                self.assertEqual(f.read(), "player@example.org")
            self.assertEqual(mode(os.path.join(config, "email.ini")), 0o600)
            xdotool("key", "Escape")
            settle(0.3)
            xdotool("type", "%")
            self.assertEqual(game.wait(timeout=WAIT), 0)
        finally:
            if game is not None and game.poll() is None:
                game.kill()
                game.wait(timeout=10)
            display.close()
            server.terminate()
            server.wait(timeout=15)

    def wait_for_window(self, display, game):
        deadline = time.time() + WAIT
        while time.time() < deadline:
            self.assertIsNone(game.poll(), "the game ended early")
            result = subprocess.run(["xdotool", "search", "--name", "^Bricklore$"],
                                    env=display.env(), capture_output=True, text=True,
                                    timeout=30)
            if result.returncode == 0 and result.stdout.split():
                return result.stdout.split()[0]
            time.sleep(0.2)
        self.fail("no window titled Bricklore")

    def wait_for_text(self, path, text, game):
        deadline = time.time() + WAIT
        while time.time() < deadline:
            try:
                with open(path, errors="replace") as f:
                    if text in f.read():
                        return
            except OSError:
                pass
            self.assertIsNone(game.poll(), "the game ended early")
            time.sleep(0.2)
        self.fail("no %r in %s" % (text, path))

    def count_colour(self, path, rgb):
        result = subprocess.run(
            ["convert", path, "-fuzz", "3%", "-fill", "black", "+opaque", "rgb(%d,%d,%d)" % rgb,
             "-fill", "white", "-opaque", "rgb(%d,%d,%d)" % rgb, "-format", "%[fx:mean*w*h]",
             "info:"], capture_output=True, text=True, check=True, timeout=30)
        return int(round(float(result.stdout.strip())))


if __name__ == "__main__":
    unittest.main()
