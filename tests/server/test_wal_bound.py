"""Under a minute of steady writes the write-ahead log stays near its limit
instead of growing with every acknowledged write, and nothing acknowledged
is lost."""

import os
import threading
import time
import unittest

from brickserver import ServerTestCase, sqlite_only

LIMIT_KB = 512
LOAD_SECONDS = 60
# One commit can carry a batch of requests past the limit before the log is
# cut back.
SLACK_BYTES = 2 << 20


@sqlite_only
class WalBoundTest(ServerTestCase):
    extra_config = {"wal_limit_kb": str(LIMIT_KB), "starting_money": "100000000"}

    def test_log_stays_bounded_under_steady_writes(self):
        players = [self.new_player("writer%d@x.org" % i) for i in range(8)]
        wal = self.dep.db_path + "-wal"
        stop = threading.Event()
        done = {p.user_id: 0 for p in players}
        errors = []

        def write(player):
            try:
                while not stop.is_set():
                    _, house = player.start_edit()
                    count = done[player.user_id] + 1
                    answer = player.end_edit(house, 2, backpack="300:%d" % count,
                                             purchases="300:1")
                    if answer != "OK":
                        errors.append(answer)
                        return
                    done[player.user_id] = count
            except Exception as error:  # noqa: BLE001 - reported below
                errors.append(repr(error))

        threads = [threading.Thread(target=write, args=(p,)) for p in players]
        for t in threads:
            t.start()
        largest = 0
        deadline = time.time() + LOAD_SECONDS
        try:
            while time.time() < deadline and not errors:
                try:
                    largest = max(largest, os.path.getsize(wal))
                except OSError:
                    pass
                time.sleep(0.1)
        finally:
            stop.set()
            for t in threads:
                t.join(timeout=30)
        self.assertEqual(errors, [])
        writes = sum(done.values())
        self.assertGreater(writes, 500, "too little load to judge the log")
        self.assertLessEqual(largest, LIMIT_KB * 1024 + SLACK_BYTES,
                             "log reached %d bytes after %d writes" % (largest, writes))
        for p in players:
            self.assertEqual(self.dep.state(p.user_id)["backpack"], "300:%d" % done[p.user_id])


if __name__ == "__main__":
    unittest.main()
