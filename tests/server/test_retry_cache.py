"""The retry cache repeats only answers of applied state changes: a refusal
is decided anew once its reason has gone; a restart keeps the checkouts and
the answers that handed them out, while leaving shutdown, which ends every
checkout, forgets them."""

import signal
import unittest

from brickserver import ServerTestCase


class RetryCacheTest(ServerTestCase):
    def setUp(self):
        super().setUp()
        self.robber = self.new_player("robber@x.org")
        self.owner = self.new_player("owner@x.org")
        self.owner_name = self.dep.state(self.owner.user_id)["character_name"]

    def rob_fields(self):
        return "&to_rob_home_id=%d&to_rob_character_name=%s&map_encryption_key=%s" % (
            self.owner.user_id, self.owner_name, "C0FFEE" * 6 + "ABCD")

    def test_a_refusal_is_not_repeated_once_its_reason_is_gone(self):
        _, house = self.owner.start_edit()
        # The house is checked out by its owner: the robbery is refused.
        self.assertEqual(self.robber.get("start_rob_house", self.rob_fields()), "DENIED")
        self.assertEqual(self.owner.end_edit(house, 2), "OK")
        # The same request again is decided on today's state.
        answer = self.robber.get("start_rob_house", self.rob_fields())
        self.assertEqual(answer.split()[-1], "OK", answer)
        self.assertEqual(self.dep.state(self.robber.user_id)["checkout"]["kind"], "rob")

    def test_after_a_refusal_an_earlier_answer_is_not_repeated(self):
        _, house = self.robber.start_edit()
        self.assertEqual(self.robber.post("buy_auction", "&object_id=1"), "1000 OK")
        self.assertEqual(self.robber.post("buy_auction", "&object_id=1"), "1000 OK")
        self.assertEqual(self.robber.post("buy_auction", "&object_id=77"), "DENIED")
        # Not a retry any more: the painting is already held.
        self.assertEqual(self.robber.post("buy_auction", "&object_id=1"), "DENIED")
        self.assertEqual(self.dep.state(self.robber.user_id)["money"], 1000)

    def test_an_applied_answer_is_still_repeated(self):
        _, house = self.robber.start_edit()
        body = self.robber.end_edit_body(house, 2, backpack="300:1", purchases="300:1")
        self.assertEqual(self.robber.post("end_edit_house", body), "OK")
        self.assertEqual(self.robber.post("end_edit_house", body), "OK")
        self.assertEqual(self.dep.state(self.robber.user_id)["money"], 1900)

    def test_check_out_retried_after_a_restart_gets_its_first_answer(self):
        for stop in (signal.SIGTERM, signal.SIGKILL):
            with self.subTest(stop=stop):
                answer = self.robber.get("start_edit_house")
                self.assertEqual(answer.split()[-1], "OK", answer)
                self.dep.stop(sig=stop)
                self.dep.start()
                # The checkout lived on: the lost answer's retry repeats it,
                # and the check-in finds it.
                again, house = self.robber.start_edit()
                self.assertEqual(again, answer)
                self.assertEqual(self.dep.state(self.robber.user_id)["checkout"]["kind"], "edit")
                self.assertEqual(self.robber.end_edit(house, 2), "OK")

    def test_robbery_check_out_retried_after_a_restart(self):
        answer = self.robber.get("start_rob_house", self.rob_fields())
        self.assertEqual(answer.split()[-1], "OK", answer)
        self.dep.stop(sig=signal.SIGKILL)
        self.dep.start()
        self.assertEqual(self.robber.get("start_rob_house", self.rob_fields()), answer)
        self.assertEqual(self.dep.state(self.robber.user_id)["checkout"]["kind"], "rob")
        self.assertEqual(self.dep.state(self.owner.user_id)["rob_attempts"], 1)

    def test_leaving_shutdown_forgets_the_checkouts_answers(self):
        answer = self.robber.get("start_edit_house")
        self.assertEqual(answer.split()[-1], "OK", answer)
        self.dep.command("setmode", "shutdown", "maintenance")
        self.dep.command("setmode", "normal")
        _, house = self.robber.start_edit()
        self.assertIsNotNone(house)
        self.assertEqual(self.robber.end_edit(house, 2), "OK")



class RetryWindowTest(ServerTestCase):
    """An applied answer is repeated to a retry within the window and not
    after it: the same request then is a new one, decided anew."""

    extra_config = {"retry_cache_window_s": "100"}

    def test_the_answer_is_repeated_within_the_window_only(self):
        player = self.new_player("window@x.org")
        _, house = player.start_edit()
        self.assertIsNotNone(house)
        self.assertEqual(player.post("buy_auction", "&object_id=1"), "1000 OK")
        money = self.dep.state(player.user_id)["money"]
        # The clock moves on (seconds of the run itself come on top).
        for offset, answer in ((10, "1000 OK"), (90, "1000 OK"), (110, "DENIED")):
            with self.subTest(after=offset):
                self.dep.set_clock(offset)
                self.assertEqual(player.post("buy_auction", "&object_id=1"), answer)
                self.assertEqual(self.dep.state(player.user_id)["money"], money)

if __name__ == "__main__":
    unittest.main()
