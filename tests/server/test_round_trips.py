"""What each request waits for on PostgreSQL: the round trips every action
makes to the database (as the server logs them), against a budget.  With
the database on another host each one costs a network round trip, so a
statement that stops travelling with the others shows here first."""

import re
import unittest

import brickserver
from brickserver import START, ServerTestCase, default_map, straight_walk

LOGGED = re.compile(r"user (\d+) (\w+) -> \d+ bytes, (\d+) round trips")

# Round trips of the request itself (its batch's commit comes on top); the
# first request of a batch also carries the batch's read of the mode.
BUDGET = [
    ("check_hmac", 1),
    ("list top", 1),
    ("list skip 8", 2),
    ("list ignoring", 2),
    ("list_auctions", 2),
    ("ping_house", 1),
    ("start_edit_house", 2),
    ("end_edit_house", 2),
    ("start_rob_house", 2),
    ("end_rob_house", 2),
]


class RoundTripTest(ServerTestCase):
    extra_config = {"verify_mode": "trust"}

    def setUp(self):
        if brickserver.BACKEND != "postgres":
            raise unittest.SkipTest("round trips are PostgreSQL's; SQLite runs in the process")
        super().setUp()

    def trips(self, player, label, request):
        """Runs request() and gives its answer and the round trips logged for it."""
        before = len(LOGGED.findall(self.dep.read_log()))
        answer = request()
        found = [m for m in LOGGED.findall(self.dep.read_log())[before:]
                 if int(m[0]) == player.user_id]
        self.assertEqual(len(found), 1, (label, found))
        self.measured[label] = int(found[0][2])
        return answer

    def test_each_action_stays_within_its_budget(self):
        self.measured = {}
        self.assertEqual(self.dep.command("seed", "40").returncode, 0)
        victim = self.new_player("victim@x.org")
        robber = self.new_player("robber@x.org")
        self.trips(robber, "check_hmac", lambda: robber.get("check_hmac"))
        answer, house = self.trips(victim, "start_edit_house", victim.start_edit)
        self.assertIsNotNone(house, answer)
        self.assertEqual(self.trips(victim, "ping_house", lambda: victim.get("ping_house")), "OK")
        self.assertEqual(self.trips(victim, "end_edit_house",
                                    lambda: victim.end_edit(house, 0, moves=straight_walk())),
                         "OK")
        top = self.trips(robber, "list top", lambda: robber.post_list("list_houses"))
        self.assertEqual(top.split()[-1], "OK", top)
        # The page sent ahead is the page read the ordinary way.
        self.assertEqual(robber.post_list("list_houses", skip=0), top)
        self.assertEqual(self.trips(robber, "list skip 8",
                                    lambda: robber.post_list("list_houses", skip=8)).split()[-1],
                         "OK")
        first = top.split()[0].split("#")
        ignoring = self.trips(robber, "list ignoring",
                              lambda: robber.post_list("list_houses", ignore=first[1]))
        # An ignore list changed by the request shapes its own page.
        self.assertNotIn(first[0] + "#", [row[:len(first[0]) + 1] for row in ignoring.split()])
        self.assertEqual(robber.post_list("list_houses", clear=True), top)
        self.assertEqual(self.trips(robber, "list_auctions",
                                    lambda: robber.get("list_auctions")).split()[-1], "OK")
        name = self.dep.state(victim.user_id)["character_name"]
        _, rob = self.trips(robber, "start_rob_house",
                            lambda: robber.start_rob(victim.user_id, name))
        self.assertIsNotNone(rob)
        self.assertEqual(self.trips(robber, "end_rob_house", lambda: robber.end_rob(
            "#".join(default_map()), 2, "m%d#m%d#L" % (START + 1, START))), "0 # # OK")
        for label, most in BUDGET:
            with self.subTest(label):
                self.assertLessEqual(self.measured[label], most, self.measured)


if __name__ == "__main__":
    unittest.main()
