"""Every action with signed tickets but junk in one field at a time, the
other fields valid: the server keeps answering, never accepts what it cannot
check, and keeps its data."""

import itertools
import secrets
import unittest

from brickserver import START, ServerTestCase, map_encrypt, url_encode

JUNK = ["", "-1", "2147483648", "99999999999999999999", "abc", "%00", "%25", "##",
        "1:2:3", "0#0", "m-5", "t@", "::", "@@", "1@", "m79#L#m80", "A" * 3000,
        "+", "1e3", "0x10", "%2B1", "1,2,3,4"]

SIMPLE = {
    "start_edit_house": [], "ping_house": [], "start_self_test": [], "end_self_test": [],
    "list_houses": ["skip", "limit", "name_search", "add_to_ignore_list", "clear_ignore_list"],
    "list_logged_robberies": ["skip", "limit", "name_search"],
    "start_rob_house": ["to_rob_home_id", "to_rob_character_name", "map_encryption_key"],
    "get_robbery_log": ["log_id"],
    "get_self_test_log": ["house_owner_id", "house_owner_character_name"],
    "list_auctions": [],
    "buy_auction": ["object_id"],
}
POSTED = ("list_houses", "list_logged_robberies", "list_auctions", "buy_auction")


def body(fields):
    return "".join("&%s=%s" % item for item in fields)


class BadInputTest(ServerTestCase):
    def setUp(self):
        super().setUp()
        self.p = self.new_player("fuzz@x.org")
        self.target = self.new_player("target@x.org")
        self.target_before = self.dep.state(self.target.user_id)

    def tearDown(self):
        self.assertIsNone(self.dep.process.poll(), "the server died")
        self.assertEqual(self.dep.state(self.target.user_id)["map"], self.target_before["map"])
        self.assertEqual(self.dep.state(self.target.user_id)["money"], 2000)
        self.assertEqual(self.p.get("check_hmac"), "OK")

    def test_simple_actions(self):
        for action, fields in SIMPLE.items():
            for field, junk in itertools.product(fields or [None], JUNK):
                extra = "" if field is None else "&%s=%s" % (field, junk)
                answer = self.p.post(action, extra) if action in POSTED else self.p.get(action, extra)
                with self.subTest(action=action, field=field, junk=junk[:20]):
                    self.assertNotEqual(answer, "")
                    if action in ("start_rob_house", "buy_auction", "get_robbery_log",
                                  "get_self_test_log") and field is not None:
                        self.assertNotIn("OK", answer)

    def test_check_in_fields(self):
        _, house = self.p.start_edit()
        valid = [("died", "2"), ("house_map", house["map"]), ("vault_contents", "#"),
                 ("backpack_contents", "#"), ("gallery_contents", "#"),
                 ("price_list", house["price_list"]), ("purchase_list", "#"),
                 ("sell_list", "#"), ("self_test_move_list", "#"), ("family_exit_paths", "##")]
        self.assertEqual(self.p.post("end_edit_house", body(valid)), "OK")
        for i, junk in itertools.product(range(len(valid)), JUNK):
            name = valid[i][0]
            if name in ("family_exit_paths", "self_test_move_list"):
                # Not read for a check-in without a self test (the exit
                # paths are recomputed by the server in any case).
                continue
            self.p.start_edit()
            fields = list(valid)
            fields[i] = (name, junk)
            with self.subTest(field=name, junk=junk[:20]):
                self.assertEqual(self.p.post("end_edit_house", body(fields)), "DENIED")
        state = self.dep.state(self.p.user_id)
        self.assertEqual((state["money"], state["map"], state["deaths"]), (2000, house["map"], 0))

    def test_robbery_check_in_fields(self):
        name = self.target_before["character_name"]
        _, rob = self.p.start_rob(self.target.user_id, name)
        key = secrets.token_hex(20).upper()
        valid = [("success", "0"), ("wife_killed_robber", "0"), ("wife_killed", "0"),
                 ("wife_robbed", "0"), ("family_killed_count", "0"), ("backpack_contents", "#"),
                 ("move_list", "m%d" % (START + 1)), ("map_encryption_key", key),
                 ("encrypted_house_map", url_encode(map_encrypt(key, self.dep.secret, rob["map"])))]
        self.assertEqual(self.p.post("end_rob_house", body(valid)), "0 # # OK")
        for i, junk in itertools.product(range(len(valid)), JUNK):
            self.assertIsNotNone(self.p.start_rob(self.target.user_id, name)[1])
            fields = list(valid)
            fields[i] = (valid[i][0], junk)
            answer = self.p.post("end_rob_house", body(fields))
            with self.subTest(field=valid[i][0], junk=junk[:20]):
                # Junk never takes anything: at most the robber dies.
                self.assertIn(answer, ("DENIED", "0 # # OK"))


if __name__ == "__main__":
    unittest.main()
