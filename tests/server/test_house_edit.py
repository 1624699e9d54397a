"""The own house: check-out, keep-alive, self tests, check-in and the money
the server recomputes itself."""

import unittest

from brickserver import (DAUGHTER, SON, START, VAULT, WIFE, Player, ServerTestCase,
                         default_map, straight_walk)


def with_cells(cells, changes):
    cells = list(cells)
    for index, value in changes.items():
        cells[index] = value
    return "#".join(cells)


class CheckoutTest(ServerTestCase):
    def setUp(self):
        super().setUp()
        self.p = self.new_player("owner@x.org")

    def test_new_house_is_the_default_house_with_a_proven_self_test(self):
        answer, house = self.p.start_edit()
        self.assertIsNotNone(house, answer)
        self.assertEqual(house["map"], "#".join(default_map()))
        self.assertEqual((house["vault"], house["backpack"], house["gallery"]), ("#", "#", "#"))
        self.assertEqual(house["money"], 2000)
        self.assertEqual(house["must_self_test"], 0)
        self.assertNotEqual(house["music_seed"], 0)
        for name in ("wife", "son", "daughter"):
            self.assertRegex(house[name], r"^[A-Z][a-z]+$")
        self.assertEqual((house["payments"], house["you_paid"], house["wife_paid"],
                          house["tapes"]), (0, 0, 0, 0))
        prices = Player.prices(house["price_list"])
        # The eraser is priced; permanent and family objects never are.
        self.assertIn(0, prices)
        for unpriced in (1, 20, 21, 22, 997, 998, 999, 1000):
            self.assertNotIn(unpriced, prices)
        self.assertEqual(prices[30], 50)
        self.assertEqual(prices[300], 100)
        # The self-test log of the default house walks the middle row.
        log = self.p.get("get_self_test_log", "&house_owner_id=%d&house_owner_character_name=%s"
                         % (self.p.user_id, self.dep.state(self.p.user_id)["character_name"]))
        tokens = log.split()
        self.assertEqual(len(tokens), 9, log)
        self.assertEqual(tokens[0], "You")
        self.assertEqual(tokens[2], straight_walk())
        self.assertEqual(tokens[3], "1000")

    def test_ping_keeps_an_open_checkout_and_refuses_without_one(self):
        self.assertEqual(self.p.get("ping_house"), "DENIED")
        self.p.start_edit()
        self.assertEqual(self.p.get("ping_house"), "OK")
        self.dep.command("setmode", "going_down")
        self.assertEqual(self.p.get("ping_house"), "OK\nSERVER_GOING_DOWN")

    def test_idle_edit_expires_without_penalty(self):
        _, house = self.p.start_edit()
        name = self.dep.state(self.p.user_id)["character_name"]
        self.dep.set_clock(421)
        self.assertEqual(self.p.get("ping_house"), "OUT_OF_TIME")
        self.assertEqual(self.p.end_edit(house, 2), "OUT_OF_TIME")
        state = self.dep.state(self.p.user_id)
        self.assertEqual((state["deaths"], state["character_name"]), (0, name))
        # Activity within the timeout keeps it alive.
        _, house = self.p.start_edit()
        self.dep.set_clock(421 + 300)
        self.assertEqual(self.p.get("ping_house"), "OK")
        self.dep.set_clock(421 + 600)
        self.assertEqual(self.p.end_edit(house, 2), "OK")

    def test_self_test_left_running_into_expiry_is_a_death(self):
        _, house = self.p.start_edit()
        name = self.dep.state(self.p.user_id)["character_name"]
        self.assertEqual(self.p.get("start_self_test"), "OK")
        self.dep.set_clock(500)
        self.assertEqual(self.p.get("ping_house"), "OUT_OF_TIME")
        state = self.dep.state(self.p.user_id)
        self.assertEqual(state["deaths"], 1)
        self.assertNotEqual(state["character_name"], name)

    def test_walking_out_of_the_self_test_ends_it(self):
        self.p.start_edit()
        self.assertEqual(self.p.get("start_self_test"), "OK")
        self.assertEqual(self.p.get("end_self_test"), "OK")
        self.assertEqual(self.dep.state(self.p.user_id)["checkout"]["self_test_running"], 0)
        self.dep.set_clock(500)
        self.p.get("ping_house")
        self.assertEqual(self.dep.state(self.p.user_id)["deaths"], 0)

    def test_payments_are_reported_and_capped(self):
        self.p.start_edit()
        self.dep.set_clock(3 * 3600 + 10)
        _, house = self.p.start_edit()
        self.assertEqual((house["payments"], house["you_paid"], house["wife_paid"]), (3, 300, 150))
        self.assertEqual(house["money"], 2450)
        # A retried check-out repeats the answer but pays nothing twice.
        _, again = self.p.start_edit()
        self.assertEqual(again, house)
        self.assertEqual(self.dep.state(self.p.user_id)["money"], 2450)
        self.p.get("ping_house")
        _, house = self.p.start_edit()
        self.assertEqual(house["payments"], 0)
        self.assertEqual(house["money"], 2450)
        self.dep.set_clock(3 * 3600 + 10 + 100 * 3600)
        _, house = self.p.start_edit()
        self.assertEqual(house["payments"], 24)
        self.assertEqual(house["money"], 2450 + 24 * 150)


class CheckinTest(ServerTestCase):
    def setUp(self):
        super().setUp()
        self.p = self.new_player("builder@x.org")
        _, self.house = self.p.start_edit()
        self.cells = default_map()

    def assert_refused_and_released(self, answer):
        self.assertEqual(answer, "DENIED")
        self.assertIsNone(self.dep.state(self.p.user_id)["checkout"])
        self.assertEqual(self.dep.state(self.p.user_id)["deaths"], 0)

    def test_unchanged_house_checks_in_without_self_test(self):
        self.assertEqual(self.p.end_edit(self.house, 2), "OK")
        state = self.dep.state(self.p.user_id)
        self.assertEqual(state["money"], 2000)
        self.assertIsNone(state["checkout"])

    def test_edit_cost_comes_from_the_map_not_the_client(self):
        # Two tables and a brick wall placed (3 x 50), then a table erased
        # again would be free: the diff sees only what is new.
        new_map = with_cells(self.cells, {30: "30", 31: "30", 32: "2"})
        answer = self.p.end_edit(self.house, 0, house_map=new_map, moves=straight_walk())
        self.assertEqual(answer, "OK")
        state = self.dep.state(self.p.user_id)
        self.assertEqual(state["money"], 2000 - 150)
        self.assertEqual(state["map"], new_map)
        # The stored self test is the new one; the next checkout carries it.
        _, house = self.p.start_edit()
        self.assertEqual(house["map"], new_map)
        self.assertEqual(house["money"], 1850)

    def test_changed_house_without_self_test_is_refused(self):
        new_map = with_cells(self.cells, {30: "30"})
        self.assert_refused_and_released(self.p.end_edit(self.house, 2, house_map=new_map))
        self.assertEqual(self.dep.state(self.p.user_id)["map"], "#".join(self.cells))

    def test_refusals(self):
        walk = straight_walk()
        sealed_son = with_cells(self.cells, {SON - 13: "2", SON - 1: "2"})
        cases = [
            ("permanent wall removed", dict(house_map=with_cells(self.cells, {1: "0"}), moves=walk)),
            ("start tile filled", dict(house_map=with_cells(self.cells, {START: "30"}), moves=walk)),
            ("second vault", dict(house_map=with_cells(self.cells, {30: "999"}), moves=walk)),
            ("wife removed", dict(house_map=with_cells(self.cells, {WIFE: "0"}), moves=walk)),
            ("extra daughter", dict(house_map=with_cells(self.cells, {30: "22"}), moves=walk)),
            ("son sealed in", dict(house_map=sealed_son, moves=walk)),
            ("unpriced object placed", dict(house_map=with_cells(self.cells, {30: "998"}),
                                            moves=walk)),
            ("self test not reaching the vault",
             dict(house_map=with_cells(self.cells, {30: "30"}), moves="m79#m80")),
            ("self test jumping", dict(house_map=with_cells(self.cells, {30: "30"}),
                                       moves="m79#m89")),
            ("self test with a tool", dict(house_map=with_cells(self.cells, {30: "30"}),
                                           moves="t300@80#" + walk)),
            ("bad map", dict(house_map="0#0#0", moves=walk)),
            ("too expensive", dict(house_map=with_cells(
                self.cells, {i: "2" for i in range(14, 14 + 11)} |
                {i: "2" for i in range(27, 27 + 11)} | {i: "2" for i in range(40, 40 + 11)} |
                {i: "30" for i in range(53, 53 + 11)}), moves=walk)),
        ]
        for label, kwargs in cases:
            with self.subTest(label):
                _, house = self.p.start_edit()
                self.assert_refused_and_released(self.p.end_edit(house, 0, **kwargs))
        state = self.dep.state(self.p.user_id)
        self.assertEqual((state["money"], state["map"]), (2000, "#".join(self.cells)))

    def test_foreign_price_list_is_refused(self):
        tampered = dict(self.house)
        tampered["price_list"] = self.house["price_list"].replace("30@50", "30@1")
        new_map = with_cells(self.cells, {30: "30"})
        self.assert_refused_and_released(
            self.p.end_edit(tampered, 0, house_map=new_map, moves=straight_walk()))

    def test_tools_bought_and_sold_are_paid_at_list_and_half_price(self):
        answer = self.p.end_edit(self.house, 2, backpack="300:2#301:1", purchases="300:3#301:1",
                                 sales="300:1")
        self.assertEqual(answer, "OK")
        state = self.dep.state(self.p.user_id)
        self.assertEqual(state["money"], 2000 - 400 + 50)
        self.assertEqual(state["backpack"], "300:2#301:1")
        _, house = self.p.start_edit()
        # Moving tools between backpack and vault is free.
        self.assertEqual(self.p.end_edit(house, 2, backpack="300:1", vault="301:1#300:1"), "OK")
        self.assertEqual(self.dep.state(self.p.user_id)["money"], 1650)

    def test_tools_that_do_not_add_up_are_refused(self):
        cases = [
            ("tool from nowhere", dict(backpack="300:1")),
            ("bought but vanished", dict(purchases="300:1")),
            ("sold what was never held", dict(sales="300:1")),
            ("not a tool", dict(backpack="30:1", purchases="30:1")),
            ("nine backpack slots", dict(
                backpack="#".join("%d:1" % t for t in [300, 301, 302] * 3),
                purchases="300:3#301:3#302:3")),
            ("zero quantity", dict(backpack="300:0")),
        ]
        for label, kwargs in cases:
            with self.subTest(label):
                _, house = self.p.start_edit()
                self.assert_refused_and_released(self.p.end_edit(house, 2, **kwargs))
        self.assertEqual(self.dep.state(self.p.user_id)["money"], 2000)

    def test_retried_checkin_is_applied_once(self):
        new_map = with_cells(self.cells, {30: "30"})
        body = self.p.end_edit_body(self.house, 0, house_map=new_map, moves=straight_walk(),
                                    backpack="300:1", purchases="300:1")
        self.assertEqual(self.p.post("end_edit_house", body), "OK")
        # The answer was lost; the client sends the same body, new ticket.
        self.assertEqual(self.p.post("end_edit_house", body), "OK")
        state = self.dep.state(self.p.user_id)
        self.assertEqual(state["money"], 2000 - 50 - 100)
        self.assertEqual(state["backpack"], "300:1")
        # Something in between breaks the chain: now it is a new request.
        self.p.get("ping_house")
        self.assertEqual(self.p.post("end_edit_house", body), "DENIED")

    def test_death_in_the_self_test_starts_a_new_life(self):
        before = self.dep.state(self.p.user_id)
        self.p.end_edit(self.house, 2, backpack="300:1", purchases="300:1")
        _, house = self.p.start_edit()
        self.assertEqual(self.p.end_edit(house, 1), "OK")
        after = self.dep.state(self.p.user_id)
        self.assertEqual(after["life"], before["life"] + 1)
        self.assertEqual(after["deaths"], 1)
        self.assertNotEqual(after["character_name"], before["character_name"])
        self.assertEqual((after["money"], after["backpack"], after["map"]),
                         (2000, "#", "#".join(self.cells)))
        self.assertIsNone(after["checkout"])
        # The old self-test log went with the old name.
        log = self.p.get("get_self_test_log", "&house_owner_id=%d&house_owner_character_name=%s"
                         % (self.p.user_id, before["character_name"]))
        self.assertEqual(log, "DENIED")

    def test_self_test_log_is_for_the_owner_and_admins(self):
        new_map = with_cells(self.cells, {30: "30"})
        self.assertEqual(self.p.end_edit(self.house, 0, house_map=new_map, moves=straight_walk()),
                         "OK")
        name = self.dep.state(self.p.user_id)["character_name"]
        fields = "&house_owner_id=%d&house_owner_character_name=%s" % (self.p.user_id, name)
        stranger = self.new_player("stranger@x.org")
        admin = self.new_player("admin@x.org", admin=True)
        self.assertEqual(stranger.get("get_self_test_log", fields), "DENIED")
        tokens = admin.get("get_self_test_log", fields).split()
        self.assertEqual(len(tokens), 9)
        self.assertEqual(tokens[:3], [name, new_map, straight_walk()])
        self.assertEqual(tokens[3], "975")  # half of what was left, the wife living


if __name__ == "__main__":
    unittest.main()
