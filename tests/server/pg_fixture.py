"""A private PostgreSQL cluster kept between two CTest runs of this script:
`start STATE` (the fixture's set-up) starts one and writes the connection
of a fresh database to STATE/conninfo (owner-only) for the C++ database
cases; `stop STATE` (its clean-up) stops it and removes it.  Where no
cluster can be made, start writes nothing and the cases skip themselves."""

import atexit
import json
import os
import shutil
import subprocess
import sys

import pgcluster


def stop(state):
    try:
        with open(os.path.join(state, "cluster.json")) as f:
            saved = json.load(f)
    except (OSError, ValueError):
        saved = None
    if saved is not None:
        cluster = pgcluster.Cluster.__new__(pgcluster.Cluster)
        cluster.__dict__.update(saved)
        cluster.started = True
        cluster.stop()
    shutil.rmtree(state, ignore_errors=True)


def start(state):
    # A cluster left by an interrupted run goes first.
    stop(state)
    os.makedirs(state, mode=0o700)
    why = pgcluster.available()
    if why is not None:
        print("no PostgreSQL for the tests: %s; the PostgreSQL cases skip" % why)
        return 0
    cluster = pgcluster.Cluster()
    cluster.start()
    # It outlives this process: the clean-up stops it.
    atexit.unregister(cluster.stop)
    keep = {k: v for k, v in cluster.__dict__.items() if k != "started"}
    with open(os.path.join(state, "cluster.json"), "w") as f:
        json.dump(keep, f)
    path = os.path.join(state, "conninfo")
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write(cluster.conninfo(cluster.new_database()) + "\n")
    print("PostgreSQL cluster on 127.0.0.1:%d for the database cases" % cluster.port)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        sys.exit("usage: pg_fixture.py start|stop STATE_FOLDER")
    if sys.argv[1] == "start":
        sys.exit(start(sys.argv[2]))
    stop(sys.argv[2])
