"""Runs the test game under its own Xvfb and drives it with xdotool.

Every wait is bounded; the game and the X server are always stopped."""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from xvfb import start_xvfb, stop_xvfb  # noqa: E402
import waiting  # noqa: E402


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


class XServer:
    """An Xvfb of its own on a display number nobody uses."""

    def __init__(self, width=1024, height=768):
        self.size = (width, height)
        self.proc = None
        self.display = None

    def __enter__(self):
        try:
            self.proc, number = start_xvfb(screen='%dx%dx24' % self.size,
                                           extra_args=('+extension', 'GLX', '-noreset'))
        except RuntimeError as e:
            raise TestFailure(str(e))
        self.display = ':%d' % number
        return self

    def env(self, **extra):
        e = dict(os.environ)
        e['DISPLAY'] = self.display
        e['LIBGL_ALWAYS_SOFTWARE'] = '1'
        e.setdefault('SDL_AUDIODRIVER', 'dummy')
        e.update(extra)
        return e

    def __exit__(self, *exc):
        stop_xvfb(self.proc)


class Game:
    """The test game running in a folder, its output collected line by line."""

    def __init__(self, xserver, program, folder, env_extra=None, user=None):
        self.x = xserver
        self.folder = folder
        self.lines = []
        self.lock = threading.Lock()
        cmd = [program]
        if user is not None:
            cmd = ['setpriv', '--reuid=%s' % user, '--regid=%s' % user, '--clear-groups',
                   '--'] + cmd
        self.proc = subprocess.Popen(cmd, cwd=folder, env=xserver.env(**(env_extra or {})),
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.proc.stdout:
            with self.lock:
                self.lines.append(raw.decode('latin-1').rstrip('\n'))

    def output(self):
        with self.lock:
            return list(self.lines)

    def wait_for(self, predicate, timeout=20, what=''):
        """Waits for a line for which predicate(line) holds; returns its index."""
        if isinstance(predicate, str):
            text = predicate
            predicate = lambda line: line == text
            what = what or text
        deadline = time.time() + waiting.limit(timeout)
        while time.time() < deadline:
            for i, line in enumerate(self.output()):
                if predicate(line):
                    return i
            if self.proc.poll() is not None:
                # Let the reader drain what is left.
                self.reader.join(timeout=2)
                for i, line in enumerate(self.output()):
                    if predicate(line):
                        return i
                break
            time.sleep(0.05)
        raise TestFailure('did not see %r; output was:\n%s' % (what, '\n'.join(self.output())))

    def count(self, text):
        return sum(1 for line in self.output() if line == text)

    def xdo(self, *args):
        subprocess.run(['xdotool'] + [str(a) for a in args], env=self.x.env(), timeout=10,
                       check=True)

    def window(self):
        deadline = time.time() + waiting.limit(15)
        while time.time() < deadline:
            r = subprocess.run(['xdotool', 'search', '--name', 'Bricklore platform test'],
                               env=self.x.env(), capture_output=True, text=True, timeout=10)
            ids = r.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.1)
        raise TestFailure('the game window did not appear')

    def key(self, *keys):
        for k in keys:
            self.xdo('key', '--delay', '30', k)
            time.sleep(0.15)

    def wait_exit(self, timeout=15):
        try:
            status = self.proc.wait(timeout=waiting.limit(timeout))
        except subprocess.TimeoutExpired:
            raise TestFailure('the game did not end; output:\n' + '\n'.join(self.output()))
        self.reader.join(timeout=5)
        if status != 0:
            raise TestFailure('exit status %d; output:\n%s' % (status, '\n'.join(self.output())))
        return status

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.reader.join(timeout=2)


def pixel(image_path, x, y):
    """(r, g, b) of one pixel, read by ImageMagick."""
    fmt = ','.join('%%[fx:int(255*p{{{x},{y}}}.{c}+0.5)]'.replace('%%', '%').format(x=x, y=y, c=c)
                   for c in 'rgb')
    r = subprocess.run(['convert', image_path, '-format', fmt, 'info:'],
                       capture_output=True, text=True, timeout=30, check=True)
    return tuple(int(v) for v in r.stdout.strip().split(','))


def image_size(image_path):
    r = subprocess.run(['identify', '-format', '%w %h', image_path], capture_output=True,
                       text=True, timeout=30, check=True)
    w, h = r.stdout.split()
    return int(w), int(h)


def differing_pixels(a, b, fuzz_percent):
    """Pixels that differ by more than the fuzz, counted by ImageMagick."""
    r = subprocess.run(['compare', '-metric', 'AE', '-fuzz', '%d%%' % fuzz_percent, a, b,
                        'null:'], capture_output=True, text=True, timeout=60)
    out = r.stderr.strip().split()[0]
    return int(float(out))


def close(a, b, tolerance=3):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class RunFolder:
    def __init__(self, keep=False):
        self.path = tempfile.mkdtemp(prefix='bricklore_e2e_')
        self.keep = keep

    def __enter__(self):
        return self.path

    def __exit__(self, *exc):
        if not self.keep:
            # A folder made read-only for a test must be writable to remove.
            os.chmod(self.path, 0o755)
            shutil.rmtree(self.path, ignore_errors=True)
