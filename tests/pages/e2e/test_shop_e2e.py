"""The real game under Xvfb against the real local server, driven with the
mouse: from the edit page buy a painting at auction, then load the backpack
(buy two tools, sell one, move one to the vault, undo), go back to editing
and check in.  The server must hold the same backpack, vault, gallery and
money as the client showed; after the next check-out the painting hangs in
the gallery.  Screenshots of every page land in the test's output folder."""

import os
import subprocess
import time
import unittest

import pagesE2E  # sets the import paths of the harnesses below
import brickserver  # noqa: E402
import test_game_e2e as game_e2e  # noqa: E402

# The game draws 640 x 480 pixels (scaled only by whole factors): the
# screenshots are cut to that size.
WIDTH, HEIGHT = 640, 480


class ShopE2E(pagesE2E.ShippedGameE2E):
    deployment_config = {"starting_money": "2000", "default_tool_price": "100",
                         "auction_start_price": "1000"}
    click_settle = 0.4

    def setUp(self):
        super().setUp()
        self.folder.write_setting("screenWidth", str(WIDTH))
        self.folder.write_setting("screenHeight", str(HEIGHT))
        self.folder.write_setting("useLargestWindow", "0")

    def click(self, x, y, settle=None):
        self.world_click(x, y, settle)

    def shot(self, name):
        """The game window alone, as a PNG in the output folder."""
        geometry = self.xdotool("getwindowgeometry", self.window)
        x, y = geometry.split("Position: ")[1].split(" ")[0].split(",")
        path = os.path.join(game_e2e.SHOTS, "shop_%s.png" % name)
        subprocess.run(["import", "-display", self.display.name, "-window", "root", "-crop",
                        "%dx%d+%s+%s" % (WIDTH, HEIGHT, x, y), "+repage", path],
                       check=True, timeout=30)
        self.shots.append(path)
        return path

    def test_equip_a_robbery_and_buy_a_painting(self):
        self.shots = []
        email = "shopper@example.com"
        code = self.deployment.add_user(email)
        # The scripted player signs with the game's ticket version.
        brickserver.TICKET_VERSION = int(game_e2e.CLIENT_TICKET_VERSION)
        player = brickserver.Player(self.deployment, email, code)
        self.assertEqual(player.login(), "OK")
        user = player.user_id
        before = self.deployment.state(user)
        self.assertEqual((before["money"], before["gallery"]), (2000, "#"))

        self.save_login(email, code)
        self.start_game()
        self.wait_for_log("LootValue = 2000")
        self.settle(1.0)
        self.shot("1_edit_page")

        # The auction: the first lot is painting 1 at the start price.
        self.click(-8, -5)
        self.wait_for_log("[list_auctions]")
        self.wait_for_log(" 1#1000 2#1000 ")
        self.settle(1.0)
        self.shot("2_auction_page")
        self.click(-4.5, 5)
        self.shot("3_auction_ringed")
        self.click(5, -5)
        self.wait_for_log("Web result = 1000 OK")
        self.settle(0.8)
        self.shot("4_bought_painting")
        state = self.deployment.state(user)
        self.assertEqual((state["money"], state["gallery"]), (1000, "1"))
        self.click(4, -4, settle=1.0)
        self.shot("5_edit_with_painting")

        # The backpack: two of the first tool, sell one, move one to the
        # vault, undo the sale (it goes back into the backpack).
        self.click(8, -3, settle=1.0)
        self.shot("6_backpack_page")
        # The picker's box opens the tool grid; the second tool is chosen.
        self.click(8, 5, settle=1.0)
        self.shot("6b_tool_grid")
        self.click(-1.5, 5, settle=1.0)
        self.shot("6c_tool_chosen")
        self.click(5, 5)
        self.click(5, 5)
        self.shot("7_bought_two")
        self.click(8, -2.5)
        self.shot("8_sell_mode")
        self.click(-8, 5)
        self.shot("9_sold_one")
        self.click(8, -1.5)
        self.click(-8, 5)
        self.shot("10_moved_to_vault")
        self.click(8, 0)
        self.shot("11_undone")
        self.click(8, -5, settle=1.0)
        self.shot("12_back_to_editing")

        # Check in: nothing on the map changed, so no self test.
        self.click(8, -5)
        self.wait_for_count("Web result = OK", 1)
        self.settle(0.8)
        self.shot("13_checked_in")
        state = self.deployment.state(user)
        tools = state["backpack"].split(":")
        self.assertEqual(len(tools), 2, state)
        tool = tools[0]
        self.assertEqual(tool, "301", "the grid's choice was bought")
        self.assertEqual(state["backpack"], tool + ":1")
        self.assertEqual(state["vault"], tool + ":1")
        self.assertEqual(state["gallery"], "1")
        self.assertEqual(state["money"], 2000 - 1000 - 2 * 100)
        self.quit_game()

        # The next check-out brings the painting and the tools back.
        self.start_game()
        self.wait_for_log("Gallery = 1")
        self.wait_for_log("Backpack = %s:1" % tool)
        self.settle(1.0)
        self.shot("14_next_checkout")
        self.quit_game()
        for path in self.shots:
            self.assertGreater(os.path.getsize(path), 0, path)


if __name__ == "__main__":
    unittest.main()
