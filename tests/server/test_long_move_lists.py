"""A check-in with a very long move list is replayed without holding up the
other players: their requests are answered while the replay runs, and the
long check-in itself is still judged by the replay."""

import threading
import time
import unittest

from brickserver import START, ServerTestCase, raw_http

# Just under the longest move list the server reads (400,000 characters).
LONG_MOVES = "#".join("m%d" % (START + 1 + i % 2) for i in range(99000))


class LongMoveListTest(ServerTestCase):
    def test_other_players_are_answered_during_a_long_replay(self):
        robber = self.new_player("robber@x.org")
        victim = self.new_player("victim@x.org")
        honest = [self.new_player("honest%d@x.org" % i) for i in range(3)]
        state = self.dep.state(victim.user_id)
        _, rob = robber.start_rob(victim.user_id, state["character_name"])
        self.assertIsNotNone(rob)
        finished = {}

        def long_check_in():
            # Walks to and fro, then claims the vault: the replay has to play
            # every move to find that false.
            body = "action=end_rob_house&user_id=%d&%s%s" % (
                robber.user_id, robber.ticket(), robber.end_rob_body(state["map"], 1, LONG_MOVES))
            # A replay this long takes seconds in a sanitizer build.
            finished["answer"] = raw_http(self.dep.port, "POST", "/server.php", body, timeout=120)
            finished["at"] = time.monotonic()

        worker = threading.Thread(target=long_check_in)
        worker.start()
        time.sleep(0.15)
        answered = []
        for player in honest:
            self.assertEqual(player.get("check_hmac"), "OK")
            rows = player.post_list("list_houses")
            self.assertTrue(rows.endswith("OK"), rows)
            answered.append(time.monotonic())
        worker.join(timeout=150)
        self.assertFalse(worker.is_alive())
        self.assertEqual(finished["answer"], "DENIED")
        self.assertIsNone(self.dep.state(robber.user_id)["checkout"])
        # The honest answers came while the replay was still running.
        self.assertLess(max(answered), finished["at"])


if __name__ == "__main__":
    unittest.main()
