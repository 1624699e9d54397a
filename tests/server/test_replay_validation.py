"""Robberies and self tests judged by replaying them: honest ones, whose
outcome comes from the game's own simulation (bricklore-resim), are
accepted as played; lying ones are refused with nothing applied."""

import os
import unittest

from brickserver import (D, START, VAULT, Deployment, ServerTestCase, default_map, resimulate,
                         straight_walk)

SHIPPED_ELEMENTS = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                                "..", "data", "gameElements"))

WALL = START + 3                 # a brick wall across the middle row
PIT = START + 1 + D              # a pit just below the first step
AROUND = [START + 1, START + 2, START + 2 - D, START + 3 - D, START + 4 - D, START + 4] + \
    list(range(START + 5, VAULT + 1))


def walk(cells):
    return "#".join("m%d" % c for c in cells)


SAW_WALK = "m%d#m%d#t300@%d#" % (START + 1, START + 2, WALL) + walk(range(WALL, VAULT + 1))


def with_cells(changes):
    cells = default_map()
    for index, value in changes.items():
        cells[index] = value
    return "#".join(cells)


class ReplayCase(ServerTestCase):
    def elements(self):
        return (self.extra_config or {}).get("game_elements_dir",
                                             os.path.join(self.dep.dir, "gameElements"))

    def resim(self, house_map, moves, wife_money, backpack):
        return resimulate(self.elements(), house_map, moves, wife_money, backpack)

    def start(self):
        answer, rob = self.robber.start_rob(self.victim.user_id, self.victim_name)
        self.assertIsNotNone(rob, answer)
        self.assertEqual(rob["map"], self.dep.state(self.victim.user_id)["map"])
        return rob

    def honest_check_in(self, moves, **lies):
        """Posts what the simulation says the robbery came to (unless a
        field is overridden by a lie)."""
        rob = self.start()
        outcome = self.resim(rob["map"], moves, int(rob["wife_money"]), rob["backpack"])
        success = 0 if outcome["gave_up"] == "1" else int(outcome["success"])
        claim = dict(final_map=outcome["final_map"], success=success, moves=moves,
                     backpack=outcome["backpack_after"],
                     wife_robbed=int(outcome["wife_robbed"]),
                     wife_killed_robber=int(outcome["wife_killed_robber"]),
                     wife_killed=int(outcome["wife_killed"]),
                     family_killed=int(outcome["family_killed_count"]))
        claim.update(lies)
        return self.robber.end_rob(**claim), outcome


class ReplayValidationTest(ReplayCase):
    def setUp(self):
        super().setUp()
        self.victim = self.new_player("victim@x.org")
        self.robber = self.new_player("robber@x.org")
        # The victim walls off the middle row and digs a pit, and proves the
        # house with a walk around the wall.
        self.victim_map = with_cells({WALL: "2", PIT: "40"})
        _, house = self.victim.start_edit()
        self.assertEqual(self.victim.end_edit(house, 0, house_map=self.victim_map,
                                              moves=walk(AROUND), vault="301:2",
                                              purchases="301:2"), "OK")
        _, house = self.robber.start_edit()
        self.assertEqual(self.robber.end_edit(house, 2, backpack="300:1", purchases="300:1"), "OK")
        self.victim_name = self.dep.state(self.victim.user_id)["character_name"]

    def test_honest_robberies_are_accepted_as_played(self):
        money = self.dep.state(self.victim.user_id)["money"]
        answer, outcome = self.honest_check_in(walk(AROUND))
        self.assertEqual(outcome["success"], "1")
        # The vault half of the money and both crowbars; the wife keeps hers.
        self.assertEqual(answer, "%d 301:2 # OK" % (money - money // 2))
        victim = self.dep.state(self.victim.user_id)
        self.assertEqual((victim["money"], victim["vault"]), (money // 2, "#"))
        self.assertEqual(victim["map"], outcome["final_map"])
        self.dep.set_clock(601)

        # Back out through the door with nothing.
        answer, outcome = self.honest_check_in(walk([START + 1, START]) + "#L")
        self.assertEqual((outcome["success"], answer), ("2", "0 # # OK"))
        self.assertEqual(self.dep.state(self.robber.user_id)["deaths"], 0)
        self.dep.set_clock(1202)

        # Through the wall with the saw, which is used up.
        answer, outcome = self.honest_check_in(SAW_WALK)
        self.assertEqual((outcome["success"], outcome["tools_used"]), ("1", "300:1"))
        self.assertEqual(answer, "%d # # OK" % (money // 2 - money // 4))
        sawn = self.dep.state(self.victim.user_id)["map"]
        self.assertEqual(sawn, outcome["final_map"])
        self.assertNotEqual(sawn.split("#")[WALL], "2")
        self.assertEqual(self.dep.state(self.robber.user_id)["backpack"], "#")
        self.dep.set_clock(1803)

        # Into the pit: a death the robber owns up to.
        answer, outcome = self.honest_check_in(walk([START + 1, PIT]))
        self.assertEqual((outcome["dead"], outcome["success"], answer), ("1", "0", "0 # # OK"))
        self.assertEqual(self.dep.state(self.robber.user_id)["deaths"], 1)
        self.assertEqual(self.dep.state(self.victim.user_id)["map"], outcome["final_map"])
        self.assertEqual(self.dep.state(self.victim.user_id)["robber_deaths"], 1)

    def test_lying_robberies_are_refused_without_effect(self):
        start_map = self.victim_map
        money = self.dep.state(self.victim.user_id)["money"]
        cases = [
            ("vault claimed through a wall",
             dict(final_map=start_map, success=1, moves=straight_walk(), backpack="300:1")),
            ("alive after walking into the pit",
             dict(final_map=start_map, success=2, backpack="300:1",
                  moves=walk([START + 1, PIT, START + 1, START]) + "#L")),
            ("dead walker claims the door",
             dict(final_map=start_map, success=2, backpack="300:1",
                  moves=walk([START + 1, PIT]) + "#L")),
            ("family killed that was never met",
             dict(final_map=start_map, success=2, backpack="300:1", family_killed=1,
                  moves=walk([START + 1, START]) + "#L")),
            ("wife robbed without meeting her",
             dict(final_map=start_map, success=2, backpack="300:1", wife_robbed=1,
                  moves=walk([START + 1, START]) + "#L")),
            ("killed by the wife in a pit",
             dict(final_map=start_map, success=0, backpack="300:1", wife_killed_robber=1,
                  moves=walk([START + 1, PIT]))),
            ("wall claimed sawn without a saw stroke",
             dict(final_map=start_map.replace("#2#", "#2:2!#", 1), success=1,
                  moves=walk(AROUND), backpack="300:1")),
            ("pit filled in the final map",
             dict(final_map=with_cells({WALL: "2"}), success=1, moves=walk(AROUND),
                  backpack="300:1")),
            ("saw kept after sawing",
             dict(final_map=self.resim(start_map, SAW_WALK, money // 2, "300:1")["final_map"],
                  success=1, moves=SAW_WALK, backpack="300:1")),
            ("saw used on bare floor",
             dict(final_map=start_map, success=2, backpack="#",
                  moves="m%d#t300@%d#m%d#L" % (START + 1, START + 1 - D, START))),
            ("a tool not carried",
             dict(final_map=start_map, success=1, backpack="300:1",
                  moves=SAW_WALK.replace("t300", "t301"))),
            ("saw thrown away unused",
             dict(final_map=start_map, success=1, moves=walk(AROUND), backpack="#")),
            ("vault claimed by a give-up",
             dict(final_map=start_map, success=1, backpack="300:1",
                  moves=walk(AROUND[:4]) + "#S")),
        ]
        for label, kw in cases:
            with self.subTest(label):
                self.start()
                self.assertEqual(self.robber.end_rob(**kw), "DENIED")
                self.assertIsNone(self.dep.state(self.robber.user_id)["checkout"])
        robber = self.dep.state(self.robber.user_id)
        victim = self.dep.state(self.victim.user_id)
        self.assertEqual((robber["deaths"], robber["money"], robber["backpack"]),
                         (0, 1900, "300:1"))
        self.assertEqual((victim["money"], victim["map"], victim["vault"], victim["robber_deaths"]),
                         (money, self.victim_map, "301:2", 0))
        self.assertEqual(self.victim.post_list("list_logged_robberies").split(), ["0#0", "OK"])
        # After all that, the honest version of the first lie still goes in.
        answer, _ = self.honest_check_in(walk(AROUND))
        self.assertEqual(answer, "%d 301:2 # OK" % (money - money // 2))

    def test_the_resimulators_verdict_is_the_servers(self):
        """Claimed as bricklore-resim reports them, what it refuses is
        refused and what it accepts goes in."""
        for label, moves in [
                ("into the wall", straight_walk()),
                ("a jump", walk([START + 1, START + 3])),
                ("a step after the pit", walk([START + 1, PIT, START + 1])),
                ("a give-up, then on", walk(AROUND[:3]) + "#S#" + walk(AROUND[3:])),
                ("out away from the door", walk(AROUND[:2]) + "#L")]:
            with self.subTest(label):
                answer, outcome = self.honest_check_in(moves)
                self.assertTrue(outcome["verdict"].startswith("refuse "), outcome["verdict"])
                self.assertEqual(answer, "DENIED")
                self.assertIsNone(self.dep.state(self.robber.user_id)["checkout"])
        # A give-up after the vault changes nothing: the vault robbery goes in.
        money = self.dep.state(self.victim.user_id)["money"]
        answer, outcome = self.honest_check_in(walk(AROUND) + "#S")
        self.assertEqual((outcome["verdict"], outcome["success"], outcome["dead"]),
                         ("accept", "1", "0"))
        self.assertEqual(answer, "%d 301:2 # OK" % (money - money // 2))

    def test_self_tests_must_reach_the_vault(self):
        self.assertIn("robberies judged: replay", self.dep.read_log())
        _, house = self.victim.start_edit()
        for label, moves in [("through the wall", straight_walk()),
                             ("into the pit", walk([START + 1, PIT] + AROUND[1:])),
                             ("short of the vault", walk(AROUND[:-1]))]:
            with self.subTest(label):
                _, house = self.victim.start_edit()
                self.assertEqual(self.victim.end_edit(house, 0, moves=moves), "DENIED")
                self.assertIsNone(self.dep.state(self.victim.user_id)["checkout"])
        _, house = self.victim.start_edit()
        self.assertEqual(self.victim.end_edit(house, 0, moves=walk(AROUND)), "OK")


@unittest.skipUnless(os.path.isdir(os.path.join(SHIPPED_ELEMENTS, "houseObjects")), "no shipped data")
class ShippedRulesReplayTest(ReplayCase):
    """The game's own rules: a dart knocks the wife out, her purse is taken
    on the way out."""

    extra_config = {"game_elements_dir": SHIPPED_ELEMENTS}
    WIFE_AT = START + 4
    DART, SAW = 305, 300

    def setUp(self):
        super().setUp()
        self.victim = self.new_player("victim@x.org")
        self.robber = self.new_player("robber@x.org")
        cells = default_map()
        cells[102], cells[self.WIFE_AT] = "0", "20"
        _, house = self.victim.start_edit()
        self.assertEqual(self.victim.end_edit(
            house, 0, house_map="#".join(cells),
            moves=walk([START + 1, START + 2, START + 3, START + 3 - D, START + 4 - D,
                        START + 5 - D] + list(range(START + 5, VAULT + 1)))), "OK")
        _, house = self.robber.start_edit()
        self.assertEqual(self.robber.end_edit(house, 2, backpack="%d:1#%d:1" % (self.SAW, self.DART),
                                              purchases="%d:1#%d:1" % (self.SAW, self.DART)), "OK")
        self.victim_name = self.dep.state(self.victim.user_id)["character_name"]
        self.purse_run = ("m%d#t%d@%d#" % (START + 1, self.DART, self.WIFE_AT) +
                          walk([START + 2, START + 3, START + 4, START + 3, START + 2, START + 1,
                                START]) + "#L")

    def test_knocked_out_wife_robbed_on_the_way_out(self):
        money = self.dep.state(self.victim.user_id)["money"]
        lies = [("no one hurt", dict(family_killed=0, wife_killed=0)),
                ("purse left alone", dict(wife_robbed=0)),
                ("the dart kept", dict(backpack="%d:1#%d:1" % (self.SAW, self.DART))),
                ("the vault instead of the door", dict(success=1))]
        for label, lie in lies:
            with self.subTest(label):
                answer, _ = self.honest_check_in(self.purse_run, **lie)
                self.assertEqual(answer, "DENIED")
        self.assertEqual(self.dep.state(self.victim.user_id)["money"], money)
        answer, outcome = self.honest_check_in(self.purse_run)
        self.assertEqual((outcome["wife_killed"], outcome["wife_robbed"],
                          outcome["family_killed_count"], outcome["success"]), ("1", "1", "1", "2"))
        self.assertEqual(answer, "%d # # OK" % (money // 2))
        victim = self.dep.state(self.victim.user_id)
        self.assertEqual((victim["money"], victim["map"]), (money - money // 2, outcome["final_map"]))
        self.assertEqual(self.dep.state(self.robber.user_id)["backpack"], "%d:1" % self.SAW)


class TrustModeTest(ServerTestCase):
    """The configuration can still choose the shape-only judge, which cannot
    see a wall in the way."""

    extra_config = {"verify_mode": "trust"}

    def test_a_blocked_walk_passes_shape_checks(self):
        owner = self.new_player("owner@x.org")
        _, house = owner.start_edit()
        self.assertEqual(owner.end_edit(house, 0, house_map=with_cells({WALL: "2"}),
                                        moves=straight_walk()), "OK")
        self.assertIn("robberies judged: trust", self.dep.read_log())


class VerifyModeSettingTest(unittest.TestCase):
    def test_only_known_modes_start(self):
        for mode, ok in (("replay", True), ("trust", True), ("none", False), ("", False)):
            with self.subTest(mode=mode):
                dep = Deployment({"verify_mode": mode})
                self.addCleanup(dep.cleanup)
                result = dep.command("seed", "1", check=False)
                self.assertEqual(result.returncode == 0, ok, result.stderr)
                if not ok:
                    self.assertIn("verify_mode", result.stderr)


if __name__ == "__main__":
    unittest.main()
