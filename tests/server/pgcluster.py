"""A private PostgreSQL cluster for the server's tests: initdb in a temporary
folder, the server on 127.0.0.1 at a free port with password logins only,
stopped again by stop() (and at exit).  Runs as the current user, or as the
unprivileged "postgres" user when the tests run as root (PostgreSQL refuses
to run as root)."""

import atexit
import glob
import os
import pwd
import secrets
import shutil
import subprocess
import tempfile
import time

import testports


def find_bin(name):
    found = shutil.which(name)
    if found:
        return found
    candidates = sorted(glob.glob("/usr/lib/postgresql/*/bin/" + name))
    return candidates[-1] if candidates else None


def available():
    """None when a cluster can be made here, else why not."""
    for name in ("initdb", "pg_ctl", "psql"):
        if find_bin(name) is None:
            return "PostgreSQL's %s is not installed (Debian package postgresql)" % name
    if os.geteuid() == 0:
        try:
            pwd.getpwnam("postgres")
        except KeyError:
            return "running as root and there is no postgres user to run the cluster as"
    return None


def free_port():
    return testports.reserve_port()


class Cluster:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="bricklore-pg-")
        self.data = os.path.join(self.dir, "data")
        self.port = free_port()
        self.user = "bricklore"
        self.password = secrets.token_hex(16)
        self.run_as = None
        if os.geteuid() == 0:
            self.run_as = "postgres"
            entry = pwd.getpwnam("postgres")
            os.chown(self.dir, entry.pw_uid, entry.pw_gid)
        os.chmod(self.dir, 0o700)
        self.started = False
        self.databases = 0

    def _run(self, args, **kw):
        if self.run_as is not None:
            args = ["runuser", "-u", self.run_as, "--"] + args
        return subprocess.run(args, capture_output=True, text=True, timeout=120, **kw)

    def start(self):
        pwfile = os.path.join(self.dir, "pw")
        with open(pwfile, "w") as f:
            f.write(self.password + "\n")
        if self.run_as is not None:
            entry = pwd.getpwnam(self.run_as)
            os.chown(pwfile, entry.pw_uid, entry.pw_gid)
        os.chmod(pwfile, 0o600)
        result = self._run([find_bin("initdb"), "-D", self.data, "-U", self.user,
                            "--pwfile=" + pwfile, "--auth=scram-sha-256", "-E", "SQL_ASCII",
                            "--locale=C", "--no-sync"])
        os.unlink(pwfile)
        if result.returncode != 0:
            raise RuntimeError("initdb failed: " + result.stderr)
        # Loopback only; no Unix socket outside the cluster's own folder.
        options = "-c listen_addresses=127.0.0.1 -p %d -c unix_socket_directories=%s " \
                  "-c max_connections=200 -c shared_buffers=64MB" % (self.port, self.dir)
        result = self._run([find_bin("pg_ctl"), "-D", self.data, "-l",
                            os.path.join(self.dir, "log"), "-o", options, "-w", "-t", "60",
                            "start"])
        if result.returncode != 0:
            raise RuntimeError("pg_ctl start failed: %s %s" % (result.stderr, self.log()))
        self.started = True
        atexit.register(self.stop)

    def log(self):
        try:
            with open(os.path.join(self.dir, "log"), errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""

    def conninfo(self, database):
        return "host=127.0.0.1 port=%d user=%s password=%s dbname=%s connect_timeout=10" % (
            self.port, self.user, self.password, database)

    def psql(self, database, sql):
        """Rows of one statement as lists of strings (fields split on \\x1f)."""
        env = dict(os.environ, PGPASSWORD=self.password)
        result = subprocess.run([find_bin("psql"), "-X", "-q", "-A", "-t", "-F", "\x1f",
                                 "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", str(self.port),
                                 "-U", self.user, "-d", database, "-c", sql],
                                capture_output=True, text=True, timeout=60, env=env)
        if result.returncode != 0:
            raise AssertionError("psql failed: " + result.stderr)
        return [line.split("\x1f") for line in result.stdout.splitlines() if line != ""]

    def new_database(self):
        self.databases += 1
        name = "game%d" % self.databases
        self.psql("postgres", "CREATE DATABASE %s ENCODING 'SQL_ASCII' TEMPLATE template0" % name)
        return name

    def stop(self):
        if self.started:
            self._run([find_bin("pg_ctl"), "-D", self.data, "-m", "fast", "-w", "stop"])
            self.started = False
        shutil.rmtree(self.dir, ignore_errors=True)


_shared = None


def shared_cluster():
    """One cluster for every test of this process, started on first use."""
    global _shared
    if _shared is None:
        _shared = Cluster()
        _shared.start()
    return _shared
