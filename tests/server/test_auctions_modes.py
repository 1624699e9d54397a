"""Auctions with falling prices, and the server-wide going-down and shutdown
modes."""

import unittest

from brickserver import ServerTestCase, default_map, straight_walk, url_encode


class AuctionTest(ServerTestCase):
    extra_config = {"auction_period_s": "600", "auction_start_price": "1000",
                    "auction_price_step": "300", "auction_floor_price": "200"}

    def setUp(self):
        super().setUp()
        self.p = self.new_player("collector@x.org")

    def lots(self, player=None):
        answer = (player or self.p).post("list_auctions", "")
        tokens = answer.split()
        self.assertEqual(tokens[-1], "OK", answer)
        seconds = int(tokens[0])
        self.assertGreaterEqual(seconds, 1)
        self.assertLessEqual(seconds, 600)
        return seconds, dict(tuple(map(int, lot.split("#"))) for lot in tokens[1:-1])

    def test_prices_fall_per_period_down_to_the_floor(self):
        _, lots = self.lots()
        self.assertEqual(lots, {1: 1000, 2: 1000, 3: 1000})
        seconds, _ = self.lots()
        self.dep.set_clock(seconds)
        self.assertEqual(self.lots()[1][1], 700)
        self.dep.set_clock(seconds + 600 * 10)
        self.assertEqual(self.lots()[1][1], 200)

    def test_buying_needs_a_checkout_money_and_a_lot(self):
        self.assertEqual(self.p.post("buy_auction", "&object_id=2"), "DENIED")
        _, house = self.p.start_edit()
        self.assertEqual(self.p.post("buy_auction", "&object_id=2"), "1000 OK")
        # A retry of the purchase is answered again but charged once.
        body = "&object_id=2"
        self.assertEqual(self.p.post("buy_auction", body), "1000 OK")
        self.assertEqual(self.dep.state(self.p.user_id)["money"], 1000)
        self.p.get("ping_house")
        self.assertEqual(self.p.post("buy_auction", body), "DENIED")
        self.assertEqual(self.p.post("buy_auction", "&object_id=3"), "1000 OK")
        state = self.dep.state(self.p.user_id)
        self.assertEqual((state["money"], state["gallery"]), (0, "3#2"))
        self.assertEqual(self.p.post("buy_auction", "&object_id=1"), "DENIED")
        self.assertEqual(self.p.post("buy_auction", "&object_id=77"), "DENIED")
        self.assertEqual(self.lots()[1], {1: 1000})
        # The paintings are kept through the check-in, in the player's order.
        self.assertEqual(self.p.end_edit(house, 2, gallery="2#3"), "OK")
        self.assertEqual(self.dep.state(self.p.user_id)["gallery"], "2#3")

    def test_no_buying_during_a_self_test_or_with_a_foreign_gallery(self):
        _, house = self.p.start_edit()
        self.p.get("start_self_test")
        self.assertEqual(self.p.post("buy_auction", "&object_id=1"), "DENIED")
        self.p.get("end_self_test")
        self.assertEqual(self.p.post("buy_auction", "&object_id=1"), "1000 OK")
        self.assertEqual(self.p.end_edit(house, 2, gallery="1#2"), "DENIED")

    def test_paintings_of_the_dead_return_to_the_auction(self):
        _, house = self.p.start_edit()
        self.p.post("buy_auction", "&object_id=1")
        self.assertEqual(self.p.end_edit(house, 1), "OK")
        self.assertIn(1, self.lots()[1])
        self.assertEqual(self.dep.state(self.p.user_id)["gallery"], "#")


class ModeTest(ServerTestCase):
    def test_going_down_then_shutdown_then_back(self):
        p = self.new_player("modes@x.org")
        _, house = p.start_edit()
        # Admin commands say what they did.
        self.assertEqual(self.dep.command("setmode", "going_down").stdout,
                         "server mode is now going_down\n")
        self.assertEqual(p.get("ping_house"), "OK\nSERVER_GOING_DOWN")
        self.assertEqual(len(p.get("start_edit_house").split()), 16)

        self.dep.command("setmode", "shutdown", "Back after the upgrade.")
        expected = "SHUTDOWN\nBack after the upgrade."
        self.assertEqual(p.get("ping_house"), expected)
        self.assertEqual(self.dep.get("/reflector.php", "action=reflect&email=a%40b"), expected)
        self.assertEqual(self.dep.get("/server.php", "action=check_user&email=" +
                                      url_encode(p.email)), expected)
        self.assertEqual(self.dep.post("/server.php", "garbage"), expected)

        self.assertEqual(self.dep.command("setmode", "normal").stdout, "server mode is now normal\n")
        # The checkout ended with the shutdown, without penalty.
        self.assertEqual(p.get("ping_house"), "DENIED")
        state = self.dep.state(p.user_id)
        self.assertEqual((state["deaths"], state["checkout"]), (0, None))
        self.assertEqual(p.end_edit(house, 2), "DENIED")

    def test_bad_mode_commands_change_nothing(self):
        for args in (("setmode", "sleeping"), ("setmode", "shutdown", "two\nlines")):
            with self.subTest(args):
                self.assertNotEqual(self.dep.command(*args, check=False).returncode, 0)
        p = self.new_player("still@x.org")
        self.assertEqual(p.get("check_hmac"), "OK")


    def test_seeded_houses_are_listed_for_a_lone_player(self):
        self.assertEqual(self.dep.command("seed", "5").stdout,
                         "added 5 houses of non-player owners\n")
        p = self.new_player("lonely@x.org", admin=True)
        rows, paging = self.listed_houses(p)
        self.assertEqual((len(rows), paging), (5, "0#0"))
        self.assertEqual(len({row[1] for row in rows}), 5)
        monies = [int(row[3]) for row in rows]
        self.assertEqual(monies, sorted(monies, reverse=True))
        for row in rows:
            with self.subTest(row=row[1]):
                self.assertTrue(500 <= int(row[3]) <= 4000)
                log = p.get("get_self_test_log", "&house_owner_id=%s&house_owner_character_name=%s"
                            % (row[0], row[1])).split()
                self.assertEqual(len(log), 9)
                self.assertEqual(log[2], straight_walk())
                # Furnished, but the middle rows and the family are untouched.
                cells = log[1].split("#")
                self.assertNotEqual(cells, default_map())
                for i, (cell, plain) in enumerate(zip(cells, default_map())):
                    if 5 <= i // 13 <= 7 or plain != "0":
                        self.assertEqual(cell, plain, i)
        # One of them robbed along its proven walk: the vault is emptied; the
        # wife, who was never met, keeps her half.
        house_id, name, money = int(rows[0][0]), rows[0][1], int(rows[0][3])
        answer, rob = p.start_rob(house_id, name)
        self.assertIsNotNone(rob, answer)
        tokens = p.end_rob(rob["map"], 1, straight_walk()).split()
        self.assertEqual(len(tokens), 4)
        self.assertEqual(int(tokens[0]), money - money // 2)
        self.assertEqual(self.dep.state(p.user_id)["vault"], tokens[1])


class NoTestActionsTest(ServerTestCase):
    extra_config = {"enable_test_actions": "0"}

    def test_clock_and_state_hooks_do_not_exist(self):
        p = self.new_player("plain@x.org")
        for query in ("test_set_clock&offset=1000", "test_get_state&user_id=%d" % p.user_id):
            with self.subTest(query):
                self.assertEqual(self.dep.test_action(query), "DENIED")
        p.start_edit()
        self.assertEqual(p.get("ping_house"), "OK")


if __name__ == "__main__":
    unittest.main()
