"""A server killed outright in the middle of a burst of writes keeps every
acknowledged action, applies none by halves, and leaves a sound database."""

import signal
import sqlite3
import threading
import time
import unittest

from brickserver import Player, ServerTestCase


class CrashTest(ServerTestCase):
    extra_config = {"starting_money": "1000000"}

    def test_kill_9_during_writes(self):
        players = [self.new_player("crash%d@x.org" % i) for i in range(6)]
        acknowledged = {p.user_id: 0 for p in players}
        stop = threading.Event()

        def play(player):
            count = 0
            deadline = time.time() + 20
            while not stop.is_set() and time.time() < deadline:
                try:
                    _, house = player.start_edit()
                    if house is None:
                        return
                    answer = player.end_edit(house, 2, backpack="300:%d" % (count + 1),
                                             purchases="300:1")
                except (OSError, AssertionError):
                    # Cut off by the kill: this answer never arrived.
                    return
                if answer != "OK":
                    return
                count += 1
                acknowledged[player.user_id] = count

        threads = [threading.Thread(target=play, args=(p,)) for p in players]
        for t in threads:
            t.start()
        time.sleep(1.0)
        self.dep.stop(sig=signal.SIGKILL)
        stop.set()
        for t in threads:
            t.join(timeout=30)
            self.assertFalse(t.is_alive())
        self.assertGreater(sum(acknowledged.values()), 10, "too few writes before the kill")

        if self.dep.backend == "sqlite":
            with sqlite3.connect(self.dep.db_path) as db:
                self.assertEqual(db.execute("PRAGMA integrity_check").fetchone()[0], "ok")
        self.dep.start()
        for p in players:
            state = self.dep.state(p.user_id)
            held = 0 if state["backpack"] == "#" else int(state["backpack"].split(":")[1])
            acked = acknowledged[p.user_id]
            # The request in flight at the kill may or may not have landed.
            self.assertIn(held, (acked, acked + 1), p.email)
            self.assertEqual(state["money"], 1000000 - 100 * held)
            # Play goes on: the next ticket number is above the last one used.
            fresh = Player(self.dep, p.email, p.code)
            self.assertEqual(fresh.login(), "OK")


if __name__ == "__main__":
    unittest.main()
