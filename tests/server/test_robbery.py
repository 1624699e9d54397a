"""Robbing: the house list, check-out exclusivity, the map cipher, loot,
deaths, time limits, retries, and the tapes the victim gets."""

import threading
import unittest

from brickserver import START, VAULT, ServerTestCase, default_map, straight_walk


def with_cells(cells, changes):
    cells = list(cells)
    for index, value in changes.items():
        cells[index] = value
    return "#".join(cells)


# A brick wall below the first step of the walk, sawn through on the way.
BRICK = START + 1 - 13
ROB_WALK = "m%d#t300@%d#" % (START + 1, BRICK) + "#".join(
    "m%d" % i for i in range(START + 2, VAULT + 1))


class RobberyTest(ServerTestCase):
    # Loot, logs and refusals under the shape-only judge: the outcomes here
    # (a sawn wall, a robbed wife) need rules this small element set lacks,
    # so they are claimed rather than played.  Replayed robberies have their
    # own suite.
    extra_config = {"verify_mode": "trust"}

    def setUp(self):
        super().setUp()
        self.victim = self.new_player("victim@x.org")
        self.robber = self.new_player("robber@x.org")
        self.cells = default_map()
        # The victim builds a brick wall, buys a painting and two crowbars.
        _, house = self.victim.start_edit()
        self.assertEqual(self.victim.post("buy_auction", "&object_id=1"), "1000 OK")
        self.victim_map = with_cells(self.cells, {BRICK: "2"})
        self.assertEqual(self.victim.end_edit(house, 0, house_map=self.victim_map,
                                              moves=straight_walk(), gallery="1",
                                              vault="301:2", purchases="301:2"), "OK")
        # The robber buys a saw.
        _, house = self.robber.start_edit()
        self.assertEqual(self.robber.end_edit(house, 2, backpack="300:1", purchases="300:1"), "OK")
        self.victim_name = self.dep.state(self.victim.user_id)["character_name"]
        self.robber_name = self.dep.state(self.robber.user_id)["character_name"]

    def test_house_list_rows_and_paging(self):
        rows, paging = self.listed_houses(self.robber)
        self.assertEqual(rows, [[str(self.victim.user_id), self.victim_name, "Nobody", "750",
                                 "0", "0", "0"]])
        self.assertEqual(paging, "0#0")
        for i in range(10):
            self.new_player("extra%d@x.org" % i, login=False)
        rows, paging = self.listed_houses(self.robber)
        self.assertEqual(len(rows), 8)
        self.assertEqual(paging, "1#0")
        # Richest first; the poorer victim comes last.
        self.assertEqual(rows[0][3], "2000")
        rows, paging = self.listed_houses(self.robber, skip=8)
        self.assertEqual((len(rows), paging), (3, "0#8"))
        self.assertEqual(rows[-1][0], str(self.victim.user_id))
        # A search for the victim's last name, with the name's own case lost.
        last = self.victim_name.split("_")[-1].lower()
        rows, _ = self.listed_houses(self.robber, search=last)
        self.assertIn(str(self.victim.user_id), [r[0] for r in rows])
        for row in rows:
            self.assertIn(last, row[1].lower())
        # Ignored names stay out until the list is cleared.
        rows, _ = self.listed_houses(self.robber, search=last, ignore=self.victim_name)
        self.assertNotIn(str(self.victim.user_id), [r[0] for r in rows])
        rows, _ = self.listed_houses(self.robber, clear=True)
        self.assertIn(str(self.victim.user_id), [r[0] for r in self.listed_houses(self.robber,
                                                                                    skip=8)[0]])

    def test_full_robbery_takes_vault_wife_money_tools_and_paintings(self):
        answer, rob = self.robber.start_rob(self.victim.user_id, self.victim_name)
        self.assertIsNotNone(rob, answer)
        self.assertEqual(rob["map"], self.victim_map)
        self.assertEqual((rob["owner"], rob["backpack"], rob["gallery"], rob["wife_money"],
                          rob["max_seconds"]), (self.victim_name, "300:1", "1", "375", "300"))
        self.assertEqual(self.dep.state(self.victim.user_id)["rob_attempts"], 1)

        final = with_cells(self.cells, {BRICK: "2:2!"})
        body = self.robber.end_rob_body(final, 1, ROB_WALK, wife_robbed=1)
        self.assertEqual(self.robber.post("end_rob_house", body), "750 301:2 1 OK")
        # A retry of the same check-in repeats the answer and pays nothing.
        self.assertEqual(self.robber.post("end_rob_house", body), "750 301:2 1 OK")

        robber = self.dep.state(self.robber.user_id)
        self.assertEqual((robber["money"], robber["vault"], robber["gallery"], robber["backpack"]),
                         (1900 + 750, "301:2", "1", "#"))
        victim = self.dep.state(self.victim.user_id)
        self.assertEqual((victim["money"], victim["vault"], victim["gallery"]), (0, "#", "#"))
        self.assertEqual(victim["map"], final)
        self.assertEqual(victim["must_self_test"], 1)
        self.assertEqual(victim["last_robber_name"], self.robber_name)
        self.assertIsNone(robber["checkout"])

        # The tape, as the victim sees it.
        answer = self.victim.post_list("list_logged_robberies")
        tokens = answer.split()
        self.assertEqual(len(tokens), 3, answer)
        log_id, you, robber_name, value, steps, died, unseen = tokens[0].split("#")
        self.assertEqual((you, robber_name, value, steps, died, unseen),
                         ("You", self.robber_name, "750", str(len(ROB_WALK.split("#"))), "0", "1"))
        self.assertEqual(self.robber.get("get_robbery_log", "&log_id=%s" % log_id), "DENIED")
        tokens = self.victim.get("get_robbery_log", "&log_id=%s" % log_id).split()
        self.assertEqual(len(tokens), 12)
        self.assertEqual(tokens[:6], [self.robber_name, "You", self.victim_map, "300:1",
                                      ROB_WALK, "750"])
        self.assertEqual(tokens[6], "375")
        self.assertEqual(tokens[-1], "OK")
        self.assertTrue(self.victim.post_list("list_logged_robberies").split()[0].endswith("#0"))
        _, house = self.victim.start_edit()
        self.assertEqual((house["tapes"], house["must_self_test"]), (1, 1))
        # Penniless, the victim cannot pay to repair the wall (a stuck state
        # put back costs a placement), but can prove the house as it is.
        self.assertEqual(self.victim.end_edit(house, 0, house_map=self.victim_map,
                                              moves=straight_walk()), "DENIED")
        _, house = self.victim.start_edit()
        self.assertEqual(self.victim.end_edit(house, 0, house_map=final,
                                              moves=straight_walk()), "OK")
        # Chilling: the robber may not come back at once.
        self.assertEqual(self.robber.start_rob(self.victim.user_id, self.victim_name)[0],
                         "CHILLING")
        row = [r for r in self.listed_houses(self.robber)[0] if r[0] == str(self.victim.user_id)]
        self.assertEqual(row[0][2], "You")
        self.assertEqual(row[0][6], "1")
        self.dep.set_clock(601)
        self.assertEqual(len(self.robber.start_rob(self.victim.user_id, self.victim_name)[0].split()), 11)

    def test_one_player_at_a_time(self):
        other = self.new_player("other@x.org")
        answer, rob = self.robber.start_rob(self.victim.user_id, self.victim_name)
        self.assertIsNotNone(rob, answer)
        self.assertEqual(other.start_rob(self.victim.user_id, self.victim_name)[0], "DENIED")
        self.assertEqual(self.victim.get("start_edit_house"), "DENIED")
        self.assertNotIn(str(self.victim.user_id), [r[0] for r in self.listed_houses(other)[0]])
        # A house being edited cannot be robbed either.
        self.victim.login()
        other_house = self.other_edit(other)
        self.assertEqual(self.robber.start_rob(other.user_id,
                                               self.dep.state(other.user_id)["character_name"])[0],
                         "DENIED")
        self.assertIsNotNone(other_house)

    def test_simultaneous_robbers_get_one_checkout(self):
        robbers = [self.new_player("rush%d@x.org" % i) for i in range(8)]
        answers = [None] * len(robbers)

        def rob(i):
            answers[i] = robbers[i].start_rob(self.victim.user_id, self.victim_name)[0]

        threads = [threading.Thread(target=rob, args=(i,)) for i in range(len(robbers))]
        for t in threads:
            t.start()
        for t in threads:
            t.join(timeout=30)
        winners = [a for a in answers if a is not None and len(a.split()) == 11]
        self.assertEqual(len(winners), 1, answers)
        self.assertEqual(sorted(a for a in answers if a not in winners), ["DENIED"] * 7)
        self.assertEqual(self.dep.state(self.victim.user_id)["rob_attempts"], 1)

    def other_edit(self, player):
        return player.start_edit()[1]

    def test_wrong_name_or_own_house(self):
        self.assertEqual(self.robber.start_rob(self.victim.user_id, "Someone_Else")[0], "RECLAIMED")
        self.assertEqual(self.robber.start_rob(999, "Nobody_Here")[0], "RECLAIMED")
        self.assertEqual(self.robber.start_rob(self.robber.user_id, self.robber_name)[0], "DENIED")
        bad_key = self.robber.get("start_rob_house", "&to_rob_home_id=%d&to_rob_character_name=%s"
                                  "&map_encryption_key=%s" % (self.victim.user_id, self.victim_name,
                                                              "abc"))
        self.assertEqual(bad_key, "DENIED")
        self.assertEqual(self.dep.state(self.victim.user_id)["rob_attempts"], 0)

    def test_death_in_the_house(self):
        self.robber.start_rob(self.victim.user_id, self.victim_name)
        moves = "m%d#m%d" % (START + 1, START + 2)
        self.assertEqual(self.robber.end_rob(self.victim_map, 0, moves, backpack="300:1"),
                         "0 # # OK")
        robber = self.dep.state(self.robber.user_id)
        self.assertEqual((robber["deaths"], robber["money"], robber["backpack"]), (1, 2000, "#"))
        self.assertNotEqual(robber["character_name"], self.robber_name)
        victim = self.dep.state(self.victim.user_id)
        self.assertEqual((victim["robber_deaths"], victim["money"], victim["must_self_test"]),
                         (1, 750, 0))
        row = self.victim.post_list("list_logged_robberies").split()[0].split("#")
        self.assertEqual(row[5], "1")

    def test_leaving_with_the_wifes_purse(self):
        self.robber.start_rob(self.victim.user_id, self.victim_name)
        moves = "m%d#m%d#L" % (START + 1, START)
        self.assertEqual(self.robber.end_rob(self.victim_map, 2, moves, backpack="300:1",
                                             wife_robbed=1), "375 # # OK")
        self.assertEqual(self.dep.state(self.victim.user_id)["money"], 375)
        self.assertEqual(self.dep.state(self.victim.user_id)["vault"], "301:2")

    def test_time_limit(self):
        self.robber.start_rob(self.victim.user_id, self.victim_name)
        self.dep.set_clock(250)
        self.assertEqual(self.robber.get("ping_house"), "OK")
        self.dep.set_clock(316)
        self.assertEqual(self.robber.get("ping_house"), "OUT_OF_TIME")
        self.assertEqual(self.robber.end_rob(self.victim_map, 1, straight_walk(), backpack="300:1"),
                         "OUT_OF_TIME")
        self.assertEqual(self.dep.state(self.robber.user_id)["deaths"], 1)
        victim = self.dep.state(self.victim.user_id)
        self.assertEqual((victim["robber_deaths"], victim["money"]), (1, 750))
        # The next check-out clears the stale robbery.
        self.assertEqual(len(self.robber.start_edit()[0].split()), 16)

    def test_walking_away_from_a_robbery_is_a_death(self):
        self.robber.start_rob(self.victim.user_id, self.victim_name)
        self.assertEqual(len(self.robber.start_edit()[0].split()), 16)
        self.assertEqual(self.dep.state(self.robber.user_id)["deaths"], 1)
        self.assertEqual(self.dep.state(self.victim.user_id)["robber_deaths"], 1)

    def test_impossible_check_ins_are_refused_without_effect(self):
        final = with_cells(self.cells, {BRICK: "2:2!"})
        cases = [
            ("object moved", dict(final_map=with_cells(self.cells, {BRICK: "0", 30: "2"}),
                                  success=1, moves=ROB_WALK)),
            ("vault removed", dict(final_map=with_cells(self.cells, {BRICK: "2", VAULT: "0"}),
                                   success=1, moves=ROB_WALK)),
            ("tool not carried", dict(final_map=final, success=1, backpack="300:1",
                                      moves=ROB_WALK.replace("t300", "t301"))),
            ("tool kept after use", dict(final_map=final, success=1, moves=ROB_WALK,
                                         backpack="300:1")),
            ("tools appear", dict(final_map=final, success=1, moves=ROB_WALK, backpack="302:5")),
            ("claims the vault short of it", dict(final_map=self.victim_map, success=1,
                                                  moves="m%d" % (START + 1), backpack="300:1")),
            ("teleport", dict(final_map=self.victim_map, success=1, backpack="300:1",
                              moves="m%d#m%d" % (START + 1, VAULT))),
            ("moves after the vault", dict(final_map=final, success=1,
                                           moves=ROB_WALK + "#m%d" % (VAULT - 1))),
            ("left away from the door", dict(final_map=self.victim_map, success=2,
                                             moves="m%d#L" % (START + 1), backpack="300:1")),
            ("unreadable map", dict(final_map="garbage", success=1, moves=ROB_WALK)),
        ]
        for label, kw in cases:
            with self.subTest(label):
                _, rob = self.robber.start_rob(self.victim.user_id, self.victim_name)
                self.assertIsNotNone(rob)
                self.assertEqual(self.robber.end_rob(**kw), "DENIED")
                self.assertIsNone(self.dep.state(self.robber.user_id)["checkout"])
                self.dep.set_clock(0)
        robber = self.dep.state(self.robber.user_id)
        victim = self.dep.state(self.victim.user_id)
        self.assertEqual((robber["deaths"], robber["money"], robber["backpack"]), (0, 1900, "300:1"))
        self.assertEqual((victim["money"], victim["map"], victim["gallery"]),
                         (750, self.victim_map, "1"))
        self.assertEqual(self.victim.post_list("list_logged_robberies").split(), ["0#0", "OK"])

    def test_give_up_entries_may_trail(self):
        self.robber.start_rob(self.victim.user_id, self.victim_name)
        moves = "m%d#S#S" % (START + 1)
        self.assertEqual(self.robber.end_rob(self.victim_map, 0, moves, backpack="300:1"),
                         "0 # # OK")
        self.robber.start_rob(self.victim.user_id, self.victim_name)
        self.assertEqual(self.robber.end_rob(self.victim_map, 0, "m%d#S#m%d" % (START + 1, START + 2)),
                         "DENIED")


if __name__ == "__main__":
    unittest.main()
