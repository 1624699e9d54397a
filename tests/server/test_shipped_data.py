"""The server on the game data the client ships: the default house, the
price list and a first edit, with the real objects and tools."""

import os
import unittest

from brickserver import Player, ServerTestCase, default_map, straight_walk

ELEMENTS = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                        "data", "gameElements"))

PRICES = os.path.join(os.path.dirname(ELEMENTS), "prices.txt")


def shipped_prices():
    prices = {}
    with open(PRICES) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2 and not line.startswith("#"):
                prices[int(parts[0])] = parts[1]
    return prices


def folder_ids(kind):
    ids = {}
    for name in os.listdir(os.path.join(ELEMENTS, kind)):
        with open(os.path.join(ELEMENTS, kind, name, "info.txt")) as f:
            ids[name] = int(f.read().split()[0])
    return ids


@unittest.skipUnless(os.path.isdir(os.path.join(ELEMENTS, "houseObjects")), "no shipped data")
class ShippedDataTest(ServerTestCase):
    extra_config = {"game_elements_dir": ELEMENTS}
    if os.path.isfile(PRICES):
        extra_config["prices_file"] = PRICES

    def test_default_house_and_prices(self):
        objects = folder_ids("houseObjects")
        tools = folder_ids("tools")
        p = self.new_player("first@x.org")
        answer, house = p.start_edit()
        self.assertIsNotNone(house, answer)
        # The shipped ids of the exterior wall and the family are those the
        # harness's default house uses.
        self.assertEqual((objects["wall_exterior"], objects["wife"], objects["son"],
                          objects["daughter"]), (1, 20, 21, 22))
        self.assertEqual(house["map"], "#".join(default_map()))
        prices = Player.prices(house["price_list"])
        self.assertEqual(prices[0], 0)
        for name in ("wall_exterior", "wife", "son", "daughter", "vault_goal", "start",
                     "filler", "robber"):
            self.assertNotIn(objects[name], prices, name)
        for name, tool in tools.items():
            self.assertIn(tool, prices, name)
        self.assertIn(objects["wall_brick"], prices)
        if os.path.isfile(PRICES):
            for oid, price in shipped_prices().items():
                if price == "-":
                    self.assertNotIn(oid, prices)
                else:
                    self.assertEqual(prices[oid], int(price), oid)
        self.assertIn(objects["dog"], prices)

        cells = default_map()
        cells[30] = str(objects["wall_brick"])
        cells[40] = str(objects["dog"])
        new_map = "#".join(cells)
        self.assertEqual(p.end_edit(house, 0, house_map=new_map, moves=straight_walk()), "OK")
        state = self.dep.state(p.user_id)
        self.assertEqual(state["map"], new_map)
        self.assertEqual(state["money"], 2000 - prices[objects["wall_brick"]] - prices[objects["dog"]])


if __name__ == "__main__":
    unittest.main()
