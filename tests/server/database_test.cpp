// The storage back ends' own promises, on the real thing: SQLite in a
// temporary file, and PostgreSQL on the database BRICKLORE_TEST_POSTGRES
// names, or the first line of the file BRICKLORE_TEST_POSTGRES_FILE names
// (CTest's fixture pg_fixture.py starts a private cluster and writes it;
// test_database_layer.py does the same for its own run).  Without either
// the PostgreSQL cases are skipped.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "Database.h"

namespace {

const char *postgresConnInfo() {
    static std::string connInfo;
    static bool read = false;
    if (!read) {
        read = true;
        if (const char *given = getenv("BRICKLORE_TEST_POSTGRES")) {
            connInfo = given;
        } else if (const char *path = getenv("BRICKLORE_TEST_POSTGRES_FILE")) {
            if (FILE *f = fopen(path, "r")) {
                int c;
                while ((c = fgetc(f)) != EOF && c != '\n') connInfo += (char)c;
                fclose(f);
            }
        }
    }
    return connInfo.empty() ? nullptr : connInfo.c_str();
}

std::unique_ptr<Database> openOrFail(const std::string &inConnInfo) {
    std::string error;
    std::unique_ptr<Database> db = openDatabase(inConnInfo, &error);
    EXPECT_TRUE(db != nullptr) << error;
    return db;
}

long long countRows(Database *inDB, const char *inSQL) {
    Statement query = inDB->prepare(inSQL);
    long long count = query.step() ? query.getInt(0) : -1;
    query.reset();
    return count;
}

TEST(SqliteDatabaseTest, RowLocksAreLeftToTheOneWriter) {
    char folder[] = "/tmp/bricklore-db-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path = std::string(folder) + "/game.db";
    {
        std::unique_ptr<Database> db = openOrFail(path);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->execConstant("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)"));
        ASSERT_TRUE(db->beginShared());
        db->prepare("INSERT INTO t(id, v) VALUES(?, ?)").bind(1, 7).bind(2, "seven").run();
        Statement locked = db->prepare("SELECT v FROM t WHERE id = ? FOR NO KEY UPDATE");
        locked.bind(1, 7);
        ASSERT_TRUE(locked.step());
        EXPECT_EQ(locked.getText(0), "seven");
        locked.reset();
        EXPECT_FALSE(db->failed());
        EXPECT_TRUE(db->commit());
    }
    unlink(path.c_str());
    rmdir(folder);
}

// One table of a few rows per case, made afresh.
class PostgresDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (postgresConnInfo() == nullptr) {
            GTEST_SKIP() << "no PostgreSQL database named (BRICKLORE_TEST_POSTGRES)";
        }
        mDB = openOrFail(postgresConnInfo());
        ASSERT_TRUE(mDB);
        ASSERT_TRUE(mDB->execConstant(
            "DROP TABLE IF EXISTS t; CREATE TABLE t(id BIGINT PRIMARY KEY, v TEXT NOT NULL);"
            "INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, 'three')"));
    }

    std::unique_ptr<Database> another() { return openOrFail(postgresConnInfo()); }

    std::unique_ptr<Database> mDB;
};

TEST_F(PostgresDatabaseTest, StatementsWithoutRowsTravelWithTheNextRead) {
    ASSERT_TRUE(mDB->beginShared());
    for (int id = 10; id < 13; id++) {
        mDB->prepare("INSERT INTO t(id, v) VALUES(?, ?)").bind(1, id).bind(2, "new").run();
    }
    // Sent on, not yet answered: a duplicate key is not known to have failed.
    mDB->prepare("INSERT INTO t(id, v) VALUES(?, ?)").bind(1, 10).bind(2, "again").run();
    EXPECT_FALSE(mDB->failedSoFar());
    // The next read runs after them, and learns of the failure.
    EXPECT_EQ(countRows(mDB.get(), "SELECT COUNT(*) FROM t"), -1);
    EXPECT_TRUE(mDB->failed());
    EXPECT_FALSE(mDB->conflicted());
    EXPECT_FALSE(mDB->commit());
    EXPECT_TRUE(mDB->commitStoredNothing());
    std::unique_ptr<Database> other = another();
    ASSERT_TRUE(other);
    EXPECT_EQ(countRows(other.get(), "SELECT COUNT(*) FROM t"), 3);

    // Without the duplicate they are all stored, in order.
    ASSERT_TRUE(mDB->beginShared());
    for (int id = 10; id < 13; id++) {
        mDB->prepare("INSERT INTO t(id, v) VALUES(?, ?)").bind(1, id).bind(2, "new").run();
    }
    mDB->prepare("UPDATE t SET v = 'changed' WHERE id >= ?").bind(1, 11).run();
    EXPECT_EQ(mDB->changes(), 2);
    EXPECT_TRUE(mDB->commit());
    EXPECT_EQ(countRows(other.get(), "SELECT COUNT(*) FROM t WHERE v = 'changed'"), 2);
    EXPECT_EQ(countRows(other.get(), "SELECT COUNT(*) FROM t"), 6);
}

TEST_F(PostgresDatabaseTest, PrefetchedReadsComeBackInTheOrderSent) {
    ASSERT_TRUE(mDB->beginShared());
    Statement before = mDB->prepare("SELECT v FROM t WHERE id = ?");
    before.bind(1, 1).prefetch();
    mDB->prepare("UPDATE t SET v = 'uno' WHERE id = 1").run();
    Statement after = mDB->prepare("SELECT v, (SELECT COUNT(*) FROM t) FROM t WHERE id = ?");
    after.bind(1, 1).prefetch();
    // Read the later one first: both came back with one answer.
    ASSERT_TRUE(after.step());
    EXPECT_EQ(after.getText(0), "uno");
    EXPECT_EQ(after.getInt(1), 3);
    EXPECT_FALSE(after.step());
    after.reset();
    ASSERT_TRUE(before.step());
    EXPECT_EQ(before.getText(0), "one");
    before.reset();

    // A statement prepared again before its prefetched rows were read
    // drops them: the rows read are those of the new binding.
    mDB->prepare("SELECT v FROM t WHERE id = ?").bind(1, 2).prefetch();
    Statement again = mDB->prepare("SELECT v FROM t WHERE id = ?");
    again.bind(1, 3);
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.getText(0), "three");
    EXPECT_FALSE(again.step());
    again.reset();
    EXPECT_FALSE(mDB->failed());
    EXPECT_TRUE(mDB->commit());
}

TEST_F(PostgresDatabaseTest, ADeadlockIsAClashAndTheLosersWorkCanRunAgain) {
    std::unique_ptr<Database> other = another();
    ASSERT_TRUE(other);
    std::atomic<int> holding(0);
    auto lockBoth = [&](Database *inDB, int inFirst, int inSecond, bool *outLocked,
                        bool *outClash) {
        const char *lock = "SELECT v FROM t WHERE id = ? FOR NO KEY UPDATE";
        *outLocked = false;
        *outClash = false;
        if (!inDB->beginShared()) {
            return;
        }
        Statement first = inDB->prepare(lock);
        first.bind(1, inFirst);
        bool gotFirst = first.step();
        first.reset();
        holding++;
        while (holding < 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Statement second = inDB->prepare(lock);
        second.bind(1, inSecond);
        bool gotSecond = second.step();
        second.reset();
        *outLocked = gotFirst && gotSecond && !inDB->failed();
        *outClash = inDB->conflicted();
        if (*outLocked) {
            // The winner holds both a moment, then lets go.
            inDB->prepare("UPDATE t SET v = v || '!' WHERE id IN (?, ?)")
                .bind(1, inFirst)
                .bind(2, inSecond)
                .run();
            EXPECT_TRUE(inDB->commit());
        } else {
            inDB->rollback();
        }
    };
    bool lockedA = false, clashA = false, lockedB = false, clashB = false;
    std::thread a([&]() { lockBoth(mDB.get(), 1, 2, &lockedA, &clashA); });
    std::thread b([&]() { lockBoth(other.get(), 2, 1, &lockedB, &clashB); });
    a.join();
    b.join();
    // The database broke the cycle: one won, the other was told it clashed.
    EXPECT_NE(lockedA, lockedB);
    EXPECT_EQ(clashA, !lockedA);
    EXPECT_EQ(clashB, !lockedB);
    Database *loser = lockedA ? other.get() : mDB.get();
    loser->clearFailure();
    holding = 2;
    bool lockedAgain = false, clashAgain = false;
    lockBoth(loser, 1, 2, &lockedAgain, &clashAgain);
    EXPECT_TRUE(lockedAgain);
    // Each of the two rows changed once by the winner and once by the rerun.
    EXPECT_EQ(countRows(mDB.get(), "SELECT COUNT(*) FROM t WHERE v LIKE '%!!'"), 2);
}

TEST_F(PostgresDatabaseTest, KeyLocksAndTheWholeDatabase) {
    std::unique_ptr<Database> other = another();
    std::unique_ptr<Database> admin = another();
    ASSERT_TRUE(other && admin);
    // Shared writers run side by side; a key is held by one at a time.
    ASSERT_TRUE(mDB->beginShared());
    mDB->lockKey(5, 42);
    EXPECT_FALSE(mDB->failed());
    ASSERT_TRUE(other->beginShared());
    EXPECT_EQ(countRows(other.get(), "SELECT COUNT(*) FROM t"), 3);
    EXPECT_FALSE(other->tryLockKey(5, 42));
    EXPECT_TRUE(other->tryLockKey(5, 43));

    // A writer that wants the whole database waits for both to end.
    std::atomic<bool> adminIn(false);
    std::thread waiting([&]() {
        if (admin->begin()) {
            adminIn = true;
            admin->commit();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(adminIn);
    EXPECT_TRUE(mDB->commit());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(adminIn);
    EXPECT_TRUE(other->tryLockKey(5, 42));
    EXPECT_TRUE(other->commit());
    waiting.join();
    EXPECT_TRUE(adminIn);
}

}  // namespace
