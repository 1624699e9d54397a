/*
 * Runs the server's SQL on one SQLite connection, with prepared statements cached for reuse and
 * writes grouped between begin and commit. A failure noted during a batch turns its commit into a
 * rollback. A background thread copies the write-ahead log through a second connection, and a
 * commit hook on the first truncates the log once it grows too long. Call open before
 * startBackgroundWork; close stops the thread, then drops the statements, then the connection.
 */
#include "SqliteDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

#include "ServerLog.h"

// Owns one prepared statement and finalizes it when destroyed, which has to happen before its
// connection is closed. Instances live in mCache and are reused from one prepare call to the next.
class SqliteDatabase::SqliteStatement : public StatementImpl {
  public:
    explicit SqliteStatement(sqlite3_stmt *inStatement) : mStatement(inStatement) {}
    ~SqliteStatement() override { sqlite3_finalize(mStatement); }

    bool bindInt(int inIndex, long long inValue) override {
        return sqlite3_bind_int64(mStatement, inIndex, inValue) == SQLITE_OK;
    }
    bool bindText(int inIndex, const std::string &inValue) override {
        // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's string may
        // be gone by the time of step.
        return sqlite3_bind_text(mStatement, inIndex, inValue.data(), (int)inValue.size(),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    bool bindNull(int inIndex) override {
        return sqlite3_bind_null(mStatement, inIndex) == SQLITE_OK;
    }
    // False means either the end of the rows or an error; outError is written only for an error.
    bool step(std::string *outError) override {
        int result = sqlite3_step(mStatement);
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result != SQLITE_DONE) {
            *outError = sqlite3_errstr(result);
        }
        return false;
    }
    long long getInt(int inColumn) const override {
        return sqlite3_column_int64(mStatement, inColumn);
    }
    std::string getText(int inColumn) const override {
        const unsigned char *text = sqlite3_column_text(mStatement, inColumn);
        // Asked after the text, because fetching the text may convert the value and change its
        // byte count. A NULL column reads as an empty string; isNull tells the two apart.
        int length = sqlite3_column_bytes(mStatement, inColumn);
        return text == nullptr ? std::string() : std::string((const char *)text, (size_t)length);
    }
    bool isNull(int inColumn) const override {
        return sqlite3_column_type(mStatement, inColumn) == SQLITE_NULL;
    }
    void reset() override {
        sqlite3_reset(mStatement);
        // sqlite3_reset keeps the bound values, so they are cleared separately; otherwise a
        // parameter left unbound would reuse the previous caller's value.
        sqlite3_clear_bindings(mStatement);
    }
    // Leaves the bindings: a statement left mid-row would hold the read
    // snapshot open.
    void stop() { sqlite3_reset(mStatement); }

  private:
    sqlite3_stmt *mStatement;
};

SqliteDatabase::SqliteDatabase() = default;
SqliteDatabase::~SqliteDatabase() { close(); }

bool SqliteDatabase::open(const std::string &inPath, std::string *outError) {
    close();
    // Create the file ourselves so it is owner-only from its first byte; the
    // journal files SQLite makes beside it copy its mode.  An existing file
    // is never opened and closed here: closing any descriptor of it would
    // drop every lock this process holds on it, and another process could
    // then take its journal away from a connection still using it.
    struct stat info;
    if (stat(inPath.c_str(), &info) != 0) {
        // O_EXCL makes this fail if another process creates the file after the stat above.
        int fd = ::open(inPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            *outError = "cannot create the database file " + inPath;
            return false;
        }
        ::close(fd);
    } else if ((info.st_mode & 077) != 0 && chmod(inPath.c_str(), 0600) != 0) {
        *outError = "cannot make the database file owner-only: " + inPath;
        return false;
    }
    if (sqlite3_open_v2(inPath.c_str(), &mDB, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        *outError = "cannot open the database " + inPath + ": " +
                    (mDB != nullptr ? sqlite3_errmsg(mDB) : "out of memory");
        // SQLite can hand back a handle even when opening fails, so it still has to be closed,
        // after its message has been read.
        close();
        return false;
    }
    sqlite3_busy_timeout(mDB, 5000);
    mPath = inPath;
    // Foreign key checks are a setting of the connection, not of the file, so they are switched on
    // at each open.
    if (!execConstant("PRAGMA journal_mode=WAL") || !execConstant("PRAGMA synchronous=FULL") ||
        !execConstant("PRAGMA foreign_keys=ON")) {
        *outError = "cannot set up the database " + inPath;
        close();
        return false;
    }
    return true;
}

int SqliteDatabase::onLogCommit(void *inSelf, sqlite3 *inDB, const char *inName, int inPages) {
    SqliteDatabase *self = (SqliteDatabase *)inSelf;
    // inPages is the log's length in pages after the commit. A limit of 0 turns the truncation
    // off.
    if (self->mLogLimitPages > 0 && inPages >= self->mLogLimitPages) {
        // Runs after the commit, before the next transaction of this (the
        // only) writer: waits for the background copy if one is under way,
        // copies what is left and truncates the log.
        int logFrames = 0, copied = 0;
        int result = sqlite3_wal_checkpoint_v2(inDB, inName, SQLITE_CHECKPOINT_TRUNCATE, &logFrames,
                                               &copied);
        // Busy means another connection still uses the log; a later commit over the limit tries
        // again.
        if (result != SQLITE_OK && result != SQLITE_BUSY) {
            serverLogError("cannot cut back the write-ahead log: %s", sqlite3_errstr(result));
        }
    }
    // An error returned here would be reported as the result of the commit, although its data is
    // already stored.
    return SQLITE_OK;
}

bool SqliteDatabase::startBackgroundWork(long long inLogLimitBytes, std::string *outError) {
    // Also refuses a second start: assigning to a std::thread that is still running would end the
    // process.
    if (mDB == nullptr || mCheckpointer.joinable()) {
        *outError = "database not open";
        return false;
    }
    sqlite3 *checkpointDB = nullptr;
    if (sqlite3_open_v2(mPath.c_str(), &checkpointDB, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        *outError = "cannot open a second connection for checkpoints";
        sqlite3_close(checkpointDB);
        return false;
    }
    sqlite3_busy_timeout(checkpointDB, 1000);
    execConstant("PRAGMA wal_autocheckpoint=0");
    long long pageSize = 4096;
    {
        Statement query = prepare("PRAGMA page_size");
        if (query.step() && query.getInt(0) > 0) {
            pageSize = query.getInt(0);
        }
        query.reset();
    }
    // Turns bytes into pages: 4194304 bytes at 4096 a page give 1024. The lower bound of 1 keeps a
    // tiny limit from becoming 0, which would switch the truncation off.
    mLogLimitPages = (int)std::max(1LL, std::min(inLogLimitBytes / pageSize, (long long)INT_MAX));
    sqlite3_wal_hook(mDB, &SqliteDatabase::onLogCommit, this);
    // Cleared before the thread starts, or a start following an earlier stop would end at once.
    mStopCheckpointer = false;
    mCheckpointer = std::thread([this, checkpointDB]() {
        while (!mStopCheckpointer) {
            // Rounds are about half a second apart, slept in 50 ms pieces so that a stop request
            // is noticed soon.
            for (int i = 0; i < 10 && !mStopCheckpointer; i++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            int logFrames = 0, copied = 0;
            // PASSIVE never blocks the writer; what it cannot copy now waits
            // for the next round.
            sqlite3_wal_checkpoint_v2(checkpointDB, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames,
                                      &copied);
        }
        sqlite3_close(checkpointDB);
    });
    return true;
}

void SqliteDatabase::stopBackgroundCheckpoints() {
    if (mCheckpointer.joinable()) {
        mStopCheckpointer = true;
        // Waits for a checkpoint under way; the thread closes its own connection before it ends.
        mCheckpointer.join();
    }
}

void SqliteDatabase::close() {
    stopBackgroundCheckpoints();
    if (mDB != nullptr) {
        sqlite3_wal_hook(mDB, nullptr, nullptr);
    }
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones. Statements handed out by prepare point into this cache and must not be used
    // afterwards.
    mCache.clear();
    if (mDB != nullptr) {
        sqlite3_close(mDB);
        mDB = nullptr;
    }
}

Statement SqliteDatabase::prepare(const char *inSQL) {
    // The key is the address of the text, not its content. Pass string literals: a buffer refilled
    // with other SQL would get the old statement back.
    auto found = mCache.find(inSQL);
    if (found != mCache.end()) {
        // Using the same SQL again resets the shared statement, so an earlier user still reading
        // its rows loses its place.
        found->second->reset();
        return Statement(this, found->second.get());
    }
    // The one writer holds the whole file: row locks are PostgreSQL's.
    static const char kRowLock[] = " FOR NO KEY UPDATE";
    size_t length = strlen(inSQL);
    // Cuts the 18-character suffix off by shortening the length given to SQLite, whose grammar
    // does not know it. It is recognised only at the very end of the text.
    if (length >= sizeof(kRowLock) - 1 &&
        strcmp(inSQL + length - (sizeof(kRowLock) - 1), kRowLock) == 0) {
        length -= sizeof(kRowLock) - 1;
    }
    sqlite3_stmt *statement = nullptr;
    if (mDB == nullptr ||
        sqlite3_prepare_v2(mDB, inSQL, (int)length, &statement, nullptr) != SQLITE_OK) {
        serverLogError("cannot prepare a statement: %s",
                       mDB != nullptr ? sqlite3_errmsg(mDB) : "no database");
        markFailed("prepare");
        return Statement(this, nullptr);
    }
    SqliteStatement *made = new SqliteStatement(statement);
    mCache[inSQL].reset(made);
    return Statement(this, made);
}

bool SqliteDatabase::execConstant(const char *inSQL) {
    char *message = nullptr;
    if (mDB == nullptr || sqlite3_exec(mDB, inSQL, nullptr, nullptr, &message) != SQLITE_OK) {
        serverLogError("database: %s", message != nullptr ? message : "not open");
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool SqliteDatabase::begin() {
    mFailed = false;
    // IMMEDIATE takes the write lock now, so waiting for another writer, up to the 5 seconds set
    // in open, happens here and not halfway through the batch.
    if (!execConstant("BEGIN IMMEDIATE")) {
        mFailed = true;
        return false;
    }
    return true;
}

bool SqliteDatabase::commit() {
    // Statements left mid-row would hold the read snapshot open.
    for (auto &entry : mCache) {
        entry.second->stop();
    }
    // True when the batch had failed before COMMIT was tried; a COMMIT that itself fails leaves it
    // false.
    mStoredNothing = mFailed;
    if (mFailed) {
        rollback();
        return false;
    }
    if (!execConstant("COMMIT")) {
        rollback();
        return false;
    }
    return true;
}

void SqliteDatabase::rollback() {
    // SQLite ends a transaction by itself after some errors, such as a full disk; autocommit is
    // then back on and a ROLLBACK would only fail.
    if (mDB != nullptr && !sqlite3_get_autocommit(mDB)) {
        execConstant("ROLLBACK");
    }
}

// Counts the rows of the latest INSERT, UPDATE or DELETE, so read it before running another.
int SqliteDatabase::changes() { return mDB == nullptr ? 0 : sqlite3_changes(mDB); }

// A plain BEGIN takes no lock yet: the snapshot is fixed by the first read after it, not by this
// call.
bool SqliteDatabase::beginSnapshot() { return execConstant("BEGIN"); }

void SqliteDatabase::endSnapshot() {
    for (auto &entry : mCache) {
        entry.second->stop();
    }
    execConstant("COMMIT");
    clearFailure();
}
