"""The house list on a seeded world: every page, filter and skip gives the
rows an independent reading of the database says it should (richest first,
ties by id; not the viewer's own, not a dead owner's, not one checked out,
not an ignored name; "You" for the viewer's own robberies; the chill flag),
and large seeds are made by the server's own command."""

import os
import pty
import subprocess
import time
import unittest

import brickserver
from brickserver import START, ServerTestCase

SEARCH_WORDS = ["", "a", "mabel", "quint+o", "A_", "zzz", "e+e+e"]


def expected_page(dep, viewer, skip, limit, search, now):
    rows = dep.query(
        "SELECT h.user_id, h.character_name, h.last_robber_name, h.last_robber_id, h.money,"
        " h.bounty, h.rob_attempts, h.robber_deaths FROM houses h JOIN users u"
        " ON u.id = h.user_id WHERE u.permadead = 0")
    open_houses = {r[0] for r in dep.query(
        "SELECT house_id FROM checkouts WHERE status = 'open'")}
    ignored = {r[0] for r in dep.query(
        "SELECT character_name FROM ignores WHERE user_id = ?", (viewer,))}
    chilled = {r[0] for r in dep.query(
        "SELECT house_id FROM chills WHERE robber_id = ? AND until > ?", (viewer, now))}
    words = [w for w in search.lower().replace("+", " ").split(" ") if w]
    listed = []
    for uid, name, robber, robber_id, money, bounty, attempts, deaths in rows:
        spaced = name.lower().replace("_", " ")
        if uid == viewer or uid in open_houses or name in ignored:
            continue
        if not all(w in spaced for w in words):
            continue
        listed.append((-money, uid, "%d#%s#%s#%s%d#%d#%d#%d" % (
            uid, name, "You" if robber_id == viewer else robber, "b" if bounty else "", money,
            attempts, deaths, 1 if uid in chilled else 0)))
    listed.sort()
    skip = max(0, skip or 0)
    limit = min(limit, 50)
    page = [row for _, _, row in listed[skip:skip + limit]]
    more = len(listed) > skip + limit
    return page, "%d#%d" % (1 if more else 0, skip)


class HouseListPagingTest(ServerTestCase):
    extra_config = {"starting_money": "3000"}

    def list_page(self, player, skip, limit, search):
        body = "action=list_houses%s&limit=%d&name_search=%s&user_id=%d&%s" % (
            "" if skip is None else "&skip=%d" % skip, limit, search, player.user_id,
            player.ticket())
        tokens = self.dep.post("/server.php", body).split("\n")
        self.assertEqual(tokens[-1], "OK", tokens[-3:])
        return tokens[:-2], tokens[-2]

    def test_pages_match_an_independent_reading(self):
        self.assertEqual(self.dep.command("seed", "300").returncode, 0)
        viewer = self.new_player("viewer@x.org")
        busy = self.new_player("busy@x.org")
        victim = self.new_player("victim@x.org")
        self.assertIsNotNone(busy.start_edit()[1])
        # The viewer robs the victim and leaves: a chill, and "You" as robber.
        victim_state = self.dep.state(victim.user_id)
        _, rob = viewer.start_rob(victim.user_id, victim_state["character_name"])
        self.assertIsNotNone(rob)
        self.assertEqual(viewer.end_rob(victim_state["map"], 2, "m%d#m%d#L" % (START + 1, START)),
                         "0 # # OK")
        # Ties in money, a dead owner and an ignored name, written while the
        # server is down.
        self.dep.stop()
        self.dep.query("UPDATE houses SET money = 2500 WHERE user_id % 7 = 0")
        self.dep.query("UPDATE houses SET bounty = 1 WHERE user_id % 11 = 0")
        self.dep.query("UPDATE users SET permadead = 1 WHERE id % 13 = 0 AND id < 300")
        ignored = self.dep.query("SELECT character_name FROM houses WHERE user_id = 50")[0][0]
        self.dep.start()
        self.assertIsNotNone(busy.start_edit()[1])
        self.assertEqual(self.list_page(viewer, None, 1, "")[1][:1], "1")
        body = "action=list_houses&limit=8&name_search=&add_to_ignore_list=%s&user_id=%d&%s" % (
            ignored, viewer.user_id, viewer.ticket())
        self.assertTrue(self.dep.post("/server.php", body).endswith("OK"))

        now = int(time.time())
        for search in SEARCH_WORDS:
            for skip, limit in [(None, 8), (0, 1), (8, 8), (37, 50), (-5, 8), (280, 8),
                                (295, 100), (5000, 8), (0, 0)]:
                with self.subTest(search=search, skip=skip, limit=limit):
                    got = self.list_page(viewer, skip, limit, search)
                    self.assertEqual(got, expected_page(self.dep, viewer.user_id, skip,
                                                        limit, search, now))

    def test_large_and_repeated_seeds(self):
        for _ in range(2):
            result = self.dep.command("seed", "1500")
            self.assertEqual(result.returncode, 0, result.stderr)
        houses, names = self.dep.query(
            "SELECT COUNT(*), COUNT(DISTINCT character_name) FROM houses")[0]
        npcs = self.dep.query("SELECT COUNT(*) FROM users WHERE is_npc = 1")[0][0]
        self.assertEqual((houses, names, npcs), (3000, 3000, 3000))
        self.assertNotEqual(self.dep.command("seed", "0", check=False).returncode, 0)
        # Not on a terminal: no progress, only the last line.
        self.assertEqual(result.stderr, "")
        self.assertEqual(result.stdout, "added 1500 houses of non-player owners\n")

    def test_seed_shows_progress_on_a_terminal(self):
        controller, terminal = pty.openpty()
        try:
            process = subprocess.Popen(
                [brickserver.SERVER_BINARY, "--config", self.dep.config_path, "seed", "1200"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=terminal)
            os.close(terminal)
            shown = b""
            while True:
                try:
                    chunk = os.read(controller, 4096)
                except OSError:  # the terminal's far end closed
                    break
                if not chunk:
                    break
                shown += chunk
            self.assertEqual(process.wait(timeout=60), 0)
        finally:
            os.close(controller)
        self.assertEqual(shown.decode().replace("\r\n", "\n"),
                         "\rseeding: 500 of 1200 houses (41 %)"
                         "\rseeding: 1000 of 1200 houses (83 %)"
                         "\rseeding: 1200 of 1200 houses (100 %)\n")

    def test_pages_deep_in_a_world_with_many_left_out(self):
        # Pages far down the list, where the houses left out before the page
        # are few, and then where more than a thousand owners are dead.
        self.assertEqual(self.dep.command("seed", "3000").returncode, 0)
        viewer = self.new_player("viewer@x.org")
        for dead_every in (500, 2):
            with self.subTest(dead_every=dead_every):
                self.dep.stop()
                self.dep.query("UPDATE users SET permadead = CASE WHEN id %% %d = 0 THEN 1"
                               " ELSE 0 END WHERE is_npc = 1" % dead_every)
                self.dep.start()
                now = int(time.time())
                for skip in (1, 400, 1499, 1500, 2990, 3100):
                    got = self.list_page(viewer, skip, 8, "")
                    self.assertEqual(got, expected_page(self.dep, viewer.user_id, skip, 8, "",
                                                        now), skip)


@unittest.skipIf(brickserver.BACKEND != "postgres", "PostgreSQL's planner only")
class HouseListPlanTest(ServerTestCase):
    def house_list_plans(self, since):
        """The plans PostgreSQL logged for the house list since offset since."""
        with open(os.path.join(self.dep.cluster.dir, "log"), errors="replace") as f:
            f.seek(since)
            entries = f.read().split("LOG:  duration:")
        return [e for e in entries if "FROM houses h JOIN users u" in e]

    def test_house_list_in_a_big_world_reads_the_index_without_workers(self):
        # A world of 100,000 houses made by SQL (a seed would take minutes):
        # with its statistics, a generic plan of the house list once sorted
        # the whole table with parallel workers.
        self.assertEqual(self.dep.command("seed", "1").returncode, 0)
        viewer = self.new_player("viewer@x.org")
        self.dep.stop()
        self.dep.query(
            "INSERT INTO users(id, email, download_code, is_npc, created_at)"
            " SELECT 1000 + g, 'bulk' || g || '@local.invalid', download_code, 1, created_at"
            " FROM users, generate_series(1, 100000) g WHERE is_npc = 1")
        self.dep.query(
            "INSERT INTO houses SELECT 1000 + g, life, 'Bulk_' || g, wife_name, son_name,"
            " daughter_name, map, vault, backpack, gallery, 500 + (g * 7919) % 3500, music_seed,"
            " must_self_test, rob_attempts, robber_deaths, last_robber_name, last_robber_id,"
            " last_paid_at, bounty, self_test_map, self_test_moves, self_test_wife_money"
            " FROM houses h JOIN users u ON u.id = h.user_id, generate_series(1, 100000) g"
            " WHERE u.is_npc = 1 AND u.id < 1000")
        self.dep.query("ANALYZE")
        database = self.dep.pg_database
        self.dep.query("ALTER DATABASE %s SET session_preload_libraries = 'auto_explain'" %
                       database)
        self.dep.query("ALTER DATABASE %s SET auto_explain.log_min_duration = 0" % database)
        log_path = os.path.join(self.dep.cluster.dir, "log")
        since = os.path.getsize(log_path)
        self.dep.start()
        # From the top, deep down, and a name search (which reads on).
        for skip, search in ((None, ""), (400, ""), (0, "bulk+1")):
            rows, more = self.listed_houses(viewer, skip=skip, search=search)
            self.assertEqual((len(rows), more), (8, "1#%d" % (skip or 0)))
        self.dep.stop()
        plans = self.house_list_plans(since)
        self.assertEqual(len(plans), 3, plans)
        for plan in plans:
            self.assertIn("Index Scan using houses_by_money", plan)
            self.assertNotIn("Gather", plan)
            self.assertNotIn("Parallel", plan)


if __name__ == "__main__":
    unittest.main()
