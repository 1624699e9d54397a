"""The storage layer's own cases (server_database_tests) on a database of a
private PostgreSQL cluster: pipelined statements, prefetched reads,
failures and clashes, key locks and the exclusive transaction."""

import os
import subprocess
import unittest

import brickserver
import pgcluster

BINARY = os.environ.get("BRICKLORE_DATABASE_TESTS", "server_database_tests")


class PostgresLayerTest(unittest.TestCase):
    def test_postgres_cases(self):
        if brickserver.BACKEND != "postgres":
            raise unittest.SkipTest("the SQLite cases run as server_database_tests itself")
        why = pgcluster.available()
        if why is not None:
            raise unittest.SkipTest("no PostgreSQL for the tests: " + why)
        cluster = pgcluster.shared_cluster()
        env = dict(os.environ, BRICKLORE_TEST_POSTGRES=cluster.conninfo(cluster.new_database()))
        result = subprocess.run([BINARY, "--gtest_filter=PostgresDatabaseTest.*"],
                                capture_output=True, text=True, timeout=120, env=env)
        self.assertEqual(result.returncode, 0, result.stdout[-4000:] + result.stderr[-2000:])
        # Every case ran: none was skipped for want of the database.
        self.assertIn("[  PASSED  ] 4 tests.", result.stdout)
        self.assertNotIn("SKIPPED", result.stdout)


if __name__ == "__main__":
    unittest.main()
