"""Play outlives the server process: a house checked out for an edit (with
its self test running) or for a robbery is checked in after the server was
stopped or killed and started again, once; and a check-in the server
committed but never answered gets its first answer on the game's retry."""

import signal
import socket
import time
import unittest

from brickserver import ServerTestCase, resimulate, straight_walk
# The walled-off house of the replay suite, and the self test around it.
from test_replay_validation import AROUND, WALL, walk, with_cells

STOPS = (("SIGTERM", signal.SIGTERM), ("SIGKILL", signal.SIGKILL))


class RestartTest(ServerTestCase):
    def setUp(self):
        super().setUp()
        self.owner = self.new_player("owner@x.org")
        self.robber = self.new_player("robber@x.org")
        self.owner_name = self.dep.state(self.owner.user_id)["character_name"]
        self.wall_map = with_cells({WALL: "2"})

    def restart(self, sig):
        self.dep.stop(sig=sig)
        self.dep.start()

    def edit_body(self, player, house):
        """A wall placed (50) and a crowbar bought for the vault (100),
        proven by a self test around the wall."""
        return player.end_edit_body(house, 0, house_map=self.wall_map, moves=walk(AROUND),
                                    vault="301:1", purchases="301:1")

    def rob_body(self, rob):
        """What the game's simulation says the straight walk to the vault
        comes to, as the game posts it."""
        outcome = resimulate(self.dep.dir + "/gameElements", rob["map"], straight_walk(),
                             int(rob["wife_money"]), rob["backpack"])
        self.assertEqual(outcome["success"], "1", outcome)
        return self.robber.end_rob_body(outcome["final_map"], 1, straight_walk(),
                                        backpack=outcome["backpack_after"],
                                        wife_robbed=int(outcome["wife_robbed"]))

    def test_self_tested_edit_survives_a_restart(self):
        for name, sig in STOPS:
            with self.subTest(stop=name):
                owner = self.new_player("builder-%s@x.org" % name.lower())
                _, house = owner.start_edit()
                self.assertIsNotNone(house)
                self.assertEqual(owner.get("start_self_test"), "OK")
                # The server goes away while the player walks the self test.
                self.restart(sig)
                state = self.dep.state(owner.user_id)
                self.assertEqual((state["checkout"]["kind"], state["checkout"]["self_test_running"],
                                  state["deaths"]), ("edit", 1, 0))
                self.assertEqual(owner.get("ping_house"), "OK")
                self.assertEqual(owner.get("end_self_test"), "OK")
                body = self.edit_body(owner, house)
                self.assertEqual(owner.post("end_edit_house", body), "OK")
                # The game's retry of a lost answer: the same, applied once.
                self.assertEqual(owner.post("end_edit_house", body), "OK")
                state = self.dep.state(owner.user_id)
                self.assertEqual((state["map"], state["vault"], state["money"], state["deaths"],
                                  state["checkout"]), (self.wall_map, "301:1", 2000 - 150, 0, None))

    def test_robbery_survives_a_restart(self):
        for name, sig in STOPS:
            with self.subTest(stop=name):
                victim = self.new_player("victim-%s@x.org" % name.lower())
                victim_name = self.dep.state(victim.user_id)["character_name"]
                _, rob = self.robber.start_rob(victim.user_id, victim_name)
                self.assertIsNotNone(rob)
                self.restart(sig)
                self.assertEqual(self.dep.state(self.robber.user_id)["checkout"]["kind"], "rob")
                body = self.rob_body(rob)
                before = self.dep.state(self.robber.user_id)["money"]
                answer = self.robber.post("end_rob_house", body)
                tokens = answer.split()
                self.assertEqual((len(tokens), tokens[-1]), (4, "OK"), answer)
                self.assertEqual(self.robber.post("end_rob_house", body), answer)
                loot = int(tokens[0])
                self.assertGreater(loot, 0)
                self.assertEqual(self.dep.state(self.robber.user_id)["money"], before + loot)
                self.assertEqual(self.dep.state(victim.user_id)["money"], 2000 - loot)

    def post_unanswered(self, player, action, fields):
        """Sends a request whole and never reads its answer, as a game whose
        connection broke; returns the open socket."""
        body = ("action=%s&user_id=%d&%s%s" % (action, player.user_id, player.ticket(),
                                               fields)).encode()
        head = ("POST /server.php HTTP/1.0\r\nHost: 127.0.0.1:%d\r\nContent-Length: %d\r\n"
                "Content-Type: application/x-www-form-urlencoded\r\n\r\n"
                % (self.dep.port, len(body))).encode()
        s = socket.create_connection(("127.0.0.1", self.dep.port), timeout=10)
        self.addCleanup(s.close)
        s.sendall(head + body)
        return s

    def stored_answer(self, player, action):
        """Waits for the server to commit the request, then gives the answer
        it stored for a retry."""
        deadline = time.time() + 60
        while time.time() < deadline:
            rows = self.dep.query("SELECT canonical, response FROM last_request WHERE user_id = ?",
                                  (player.user_id,))
            if rows and ("action=" + action) in rows[0][0]:
                return rows[0][1]
            time.sleep(0.05)
        self.fail("the server never committed " + action)

    def test_check_in_committed_before_a_crash_gets_its_first_answer(self):
        # The edit, then the robbery of the edited house.
        _, house = self.owner.start_edit()
        edit = self.edit_body(self.owner, house)
        self.post_unanswered(self.owner, "end_edit_house", edit)
        first = self.stored_answer(self.owner, "end_edit_house")
        self.assertEqual(first, "OK")
        self.dep.stop(sig=signal.SIGKILL)
        self.dep.start()
        self.assertEqual(self.owner.post("end_edit_house", edit), first)
        owner = self.dep.state(self.owner.user_id)
        self.assertEqual((owner["map"], owner["money"], owner["checkout"]),
                         (self.wall_map, 2000 - 150, None))

        robber_money = self.dep.state(self.robber.user_id)["money"]
        _, rob = self.robber.start_rob(self.owner.user_id, self.owner_name)
        self.assertIsNotNone(rob)
        # Around the wall to the vault.
        outcome = resimulate(self.dep.dir + "/gameElements", rob["map"], walk(AROUND),
                             int(rob["wife_money"]), rob["backpack"])
        self.assertEqual(outcome["success"], "1", outcome)
        body = self.robber.end_rob_body(outcome["final_map"], 1, walk(AROUND),
                                        backpack=outcome["backpack_after"],
                                        wife_robbed=int(outcome["wife_robbed"]))
        self.post_unanswered(self.robber, "end_rob_house", body)
        first = self.stored_answer(self.robber, "end_rob_house")
        self.assertEqual(first.split()[-1], "OK", first)
        self.dep.stop(sig=signal.SIGKILL)
        self.dep.start()
        self.assertEqual(self.robber.post("end_rob_house", body), first)
        robber = self.dep.state(self.robber.user_id)
        self.assertEqual((robber["money"], robber["vault"], robber["checkout"]),
                         (robber_money + int(first.split()[0]), "301:1", None))
        self.assertEqual(self.dep.state(self.owner.user_id)["vault"], "#")

    def test_start_up_ends_only_checkouts_whose_time_is_up(self):
        other = self.new_player("other@x.org")
        self.owner.start_edit()
        self.assertEqual(self.owner.get("start_self_test"), "OK")
        other.start_edit()
        self.assertEqual(other.get("start_self_test"), "OK")
        self.dep.stop()
        # The owner's self test was left 500 s ago; the other's is fresh.
        self.dep.query("UPDATE checkouts SET last_touch = last_touch - 500 WHERE user_id = ?",
                       (self.owner.user_id,))
        self.dep.start()
        owner = self.dep.state(self.owner.user_id)
        self.assertEqual((owner["deaths"], owner["checkout"]["status"]), (1, "expired"))
        self.assertEqual(self.owner.get("ping_house"), "OUT_OF_TIME")
        state = self.dep.state(other.user_id)
        self.assertEqual((state["deaths"], state["checkout"]["status"]), (0, "open"))
        self.assertEqual(other.get("ping_house"), "OK")


if __name__ == "__main__":
    unittest.main()
