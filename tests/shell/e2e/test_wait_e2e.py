"""The real game under Xvfb when the server is missing, wrong or silent:
the login names a closed port and a web server that is not a game server
apart from a refused code, a silent server gets words under the waiting
icon and after 30 s the way back to the login page, "=" never lands in a
text field, and a display that does not exist ends the game at once with
one line.  Screenshots of each state are kept in the test's output folder."""

import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import test_game_e2e as shell_e2e  # noqa: E402


def closed_port():
    """A loopback port nothing listens on."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class SilentServer:
    """Takes connections on loopback and never answers."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.connections = []
        self.stopping = False
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        self.sock.settimeout(0.2)
        while not self.stopping:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                continue
            self.connections.append(conn)

    def close(self):
        self.stopping = True
        self.thread.join(timeout=5)
        for conn in self.connections:
            conn.close()
        self.sock.close()


class WaitE2E(shell_e2e.GameCase):
    def ocr(self, path):
        """The screenshot's words as tesseract reads them: any colour on
        black made black on white and blown up, so the pixel font is large
        enough ("" without tesseract)."""
        big = path[:-4] + "_ocr.png"
        subprocess.run(["convert", path, "-colorspace", "Gray", "-threshold", "8%", "-negate",
                        "-filter", "point", "-resize", "300%", big], check=True, timeout=30)
        try:
            result = subprocess.run(["tesseract", big, "-", "--psm", "11"], capture_output=True,
                                    text=True, timeout=60)
        except FileNotFoundError:
            return ""
        return " ".join(result.stdout.split())

    def log_in_by_hand(self, email, code):
        self.type(email)
        self.key("Tab")
        self.type(code)
        self.key("Return")

    def test_closed_port_wrong_path_and_wrong_code_say_different_things(self):
        port = closed_port()
        web_root = tempfile.mkdtemp(prefix="bricklore-web-")
        web = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "0"],
                               cwd=web_root, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True)
        try:
            # "Serving HTTP on 127.0.0.1 port N (http://127.0.0.1:N/) ..."
            line = web.stdout.readline()
            web_port = int(line.split(" port ")[1].split()[0])
            code = self.deployment.add_user("told@example.com")
            cases = [
                ("wait_login_unreachable", "http://127.0.0.1:%d/reflector.php" % port, code,
                 "loginUnreachable 127.0.0.1:%d" % port),
                ("wait_login_not_game_server",
                 "http://127.0.0.1:%d/no/such/reflector.php" % web_port, code,
                 "loginNotGameServer 127.0.0.1:%d" % web_port),
                ("wait_login_refused",
                 "http://127.0.0.1:%d/reflector.php" % self.deployment.port,
                 "2222-2222-2222-2222", "loginFailed"),
            ]
            texts = {}
            for shot, reflector, typed_code, logged in cases:
                with self.subTest(shot):
                    self.folder.cleanup()
                    self.folder = shell_e2e.GameFolder(self.deployment)
                    self.folder.write_setting("reflectorURL", reflector)
                    self.start_game()
                    self.log_in_by_hand("told@example.com", typed_code)
                    pressed = time.time()
                    self.wait_for_log("Login did not go through: " + logged)
                    self.assertLess(time.time() - pressed, 10)
                    self.settle(0.5)
                    texts[shot] = self.ocr(self.screenshot(shot))
                    self.assertNotIn("Request not denied", self.folder.log())
                    self.quit_game()
            # Read off the screen: each case says its own thing.
            if all(texts.values()):
                self.assertIn("cannot", texts["wait_login_unreachable"].lower())
                self.assertIn("address", texts["wait_login_not_game_server"].lower())
                self.assertIn("login failed", texts["wait_login_refused"].lower())
        finally:
            web.kill()
            web.wait(timeout=10)
            web.stdout.close()

    def test_silent_server_is_told_and_left_after_thirty_seconds(self):
        silent = SilentServer()
        try:
            self.folder.write_setting("reflectorURL",
                                      "http://127.0.0.1:%d/reflector.php" % silent.port)
            self.folder.write_setting("email", "patient@example.com")
            self.folder.write_setting("downloadCode", "2222-3333")
            self.start_game()
            deadline = time.time() + shell_e2e.WAIT
            while not silent.connections and time.time() < deadline:
                time.sleep(0.1)
            self.assertTrue(silent.connections, "the game never asked")
            # The game counts the wait on the clock, so the test does too;
            # a few frames more make sure what is due has been drawn.
            asked = time.time()
            time.sleep(max(0, asked + 7.5 - time.time()))
            self.settle(0.3)
            words = self.ocr(self.screenshot("wait_words"))
            if words:
                self.assertIn("Waiting for the", words)
                self.assertIn("(try 1)", words)
            time.sleep(max(0, asked + 33 - time.time()))
            self.settle(0.3)
            self.screenshot("wait_way_back")
            self.world_click(-4, -4)
            self.wait_for_log("Back to the login page after a long wait")
            self.settle(0.5)
            self.screenshot("wait_back_at_login")
            # Back at the login, nothing is asked until the player says so.
            settled = len(silent.connections)
            self.settle(2)
            self.assertEqual(len(silent.connections), settled)
            self.quit_game()
        finally:
            silent.close()

    def test_screenshot_key_stays_out_of_the_fields(self):
        code = self.deployment.add_user("eq@example.com")
        self.start_game()
        self.log_in_by_hand("eq=@example.com", code)
        self.wait_for_log("Request not denied, result OK")
        self.assertEqual(self.folder.read_setting("email"), "eq@example.com")
        shots = os.listdir(os.path.join(self.folder.dir, "screenShots"))
        self.assertEqual(len(shots), 1, shots)
        self.quit_game()

    def test_missing_display_ends_the_game_with_one_line(self):
        env = self.display.env()
        env["DISPLAY"] = ":99999"
        env.pop("WAYLAND_DISPLAY", None)
        started = time.time()
        result = subprocess.run([os.path.abspath(shell_e2e.GAME)], cwd=self.folder.dir, env=env,
                                capture_output=True, text=True, timeout=30)
        self.assertLess(time.time() - started, 10)
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = result.stderr.strip().splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertIn('":99999"', lines[0])
        self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    unittest.main()
