/*
 * Runs SQL written with SQLite-style ? parameters over a single libpq connection. prepare() hands
 * out statements that the cache owns and reuses; each is prepared on the server at its first step
 * and then walks its buffered result row by row. Writers go through begin(), which takes a lock
 * shared by all writing transactions, and commit(); readers use beginSnapshot() and endSnapshot().
 * Both kinds of transaction start by restoring a lost connection, after which the cached
 * statements must be prepared again.
 */
#include "PostgresDatabase.h"

#include <libpq-fe.h>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ServerLog.h"

namespace {

// The key of the advisory lock every writing transaction holds.
const char *const kWriterLock = "SELECT pg_advisory_xact_lock(7302215)";

// A null result, which libpq gives when it is out of memory or cannot send, has the status
// PGRES_FATAL_ERROR and so counts as a failure.
bool resultOK(PGresult *inResult) {
    ExecStatusType status = PQresultStatus(inResult);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Replaces libpq's default processor, which prints notices to stderr.
void ignoreNotice(void *, const char *) {}

}  // namespace

// One cached query with its bound values and its current result. mResult is null until step() runs
// the query, and that is how step() tells the first call from later ones.
class PostgresDatabase::PostgresStatement : public StatementImpl {
  public:
    PostgresStatement(PostgresDatabase *inDatabase, const char *inSQL)
        : mDatabase(inDatabase) {
        mText = numberParameters(inSQL, &mCount);
        // The counter gives each statement its own name, since prepared names share one namespace
        // within a session.
        mName = "s" + std::to_string(inDatabase->mNextName++);
        mValues.resize((size_t)mCount);
        mSet.assign((size_t)mCount, false);
    }
    ~PostgresStatement() override { PQclear(mResult); }

    bool bindInt(int inIndex, long long inValue) override {
        // Numbers travel as text too; no parameter types are passed to PQprepare, so the server
        // infers them from the query.
        return bindText(inIndex, std::to_string(inValue));
    }
    bool bindText(int inIndex, const std::string &inValue) override {
        if (inIndex < 1 || inIndex > mCount) {
            return false;
        }
        mValues[(size_t)inIndex - 1] = inValue;
        mSet[(size_t)inIndex - 1] = true;
        return true;
    }
    bool bindNull(int inIndex) override {
        if (inIndex < 1 || inIndex > mCount) {
            return false;
        }
        // The old text stays in mValues, but run() sends a null pointer for a parameter that is
        // not set. One that was never bound goes out as NULL in the same way.
        mSet[(size_t)inIndex - 1] = false;
        return true;
    }
    // The first call executes the query and later calls only move to the next row, so a write is
    // not repeated until reset(). False means either no further row or a failure; only a failure
    // writes outError.
    bool step(std::string *outError) override {
        if (mResult == nullptr) {
            if (!run(outError)) {
                return false;
            }
            mRow = 0;
        } else {
            mRow++;
        }
        return PQresultStatus(mResult) == PGRES_TUPLES_OK && mRow < PQntuples(mResult);
    }
    long long getInt(int inColumn) const override {
        if (!onRow()) {
            return 0;
        }
        const char *text = PQgetvalue(mResult, mRow, inColumn);
        // Truth values (EXISTS) read as 1 and 0, as in SQLite.
        if (text[0] == 't' || text[0] == 'f') {
            return text[0] == 't';
        }
        // A NULL column arrives as an empty string and reads as 0; isNull() tells it from a real
        // 0.
        return atoll(text);
    }
    std::string getText(int inColumn) const override {
        if (!onRow()) {
            return "";
        }
        return std::string(PQgetvalue(mResult, mRow, inColumn),
                           (size_t)PQgetlength(mResult, mRow, inColumn));
    }
    bool isNull(int inColumn) const override {
        return !onRow() || PQgetisnull(mResult, mRow, inColumn);
    }
    // Frees the result and unbinds every parameter but keeps the server-side preparation, so the
    // next use skips PQprepare.
    void reset() override {
        PQclear(mResult);
        mResult = nullptr;
        mRow = 0;
        mSet.assign((size_t)mCount, false);
    }
    void forgetPrepared() { mPrepared = false; }

  private:
    // False before the first step, past the last row, after a failure and after reset(); the
    // getters then answer 0, an empty text or null instead of reading outside the result.
    bool onRow() const {
        return mResult != nullptr && mRow < PQntuples(mResult) && mRow >= 0;
    }
    bool run(std::string *outError) {
        pg_conn *connection = mDatabase->mConnection;
        if (connection == nullptr) {
            *outError = "no database connection";
            return false;
        }
        // Preparing waits until the first run, so a statement can be created while the connection
        // is down, and is repeated after a reconnect has cleared mPrepared.
        if (!mPrepared) {
            PGresult *made = PQprepare(connection, mName.c_str(), mText.c_str(), mCount, nullptr);
            bool ok = resultOK(made);
            if (!ok) {
                *outError = PQresultErrorMessage(made);
            }
            PQclear(made);
            if (!ok) {
                return false;
            }
            mPrepared = true;
        }
        std::vector<const char *> values((size_t)mCount);
        std::vector<int> lengths((size_t)mCount), formats((size_t)mCount, 0);
        for (size_t i = 0; i < (size_t)mCount; i++) {
            values[i] = mSet[i] ? mValues[i].c_str() : nullptr;
            lengths[i] = (int)mValues[i].size();
        }
        mResult = PQexecPrepared(connection, mName.c_str(), mCount, values.data(), lengths.data(),
                                 formats.data(), 0);
        // On failure mResult goes back to null, so a later step() executes again instead of
        // advancing in an error result.
        if (!resultOK(mResult)) {
            *outError = mResult != nullptr ? PQresultErrorMessage(mResult) : "no answer";
            if (outError->empty()) {
                *outError = PQerrorMessage(connection);
            }
            PQclear(mResult);
            mResult = nullptr;
            return false;
        }
        // Only results without rows update mChanges; a query that returns rows leaves the previous
        // count in place.
        if (PQresultStatus(mResult) == PGRES_COMMAND_OK) {
            mDatabase->mChanges = atoi(PQcmdTuples(mResult));
        }
        return true;
    }

    PostgresDatabase *mDatabase;
    std::string mText, mName;
    int mCount = 0;
    std::vector<std::string> mValues;
    std::vector<bool> mSet;
    PGresult *mResult = nullptr;
    int mRow = 0;
    bool mPrepared = false;
};

// Rewrites ? and ?N as PostgreSQL's $N outside single quotes, and counts the parameters by the
// highest number. "?2, ?1, ?" becomes "$2, $1, $3" with a count of 3. A doubled quote inside a
// literal flips quoted twice and so leaves it unchanged.
std::string PostgresDatabase::numberParameters(const char *inSQL, int *outCount) {
    std::string text;
    int next = 0, highest = 0;
    bool quoted = false;
    for (const char *c = inSQL; *c != '\0'; c++) {
        if (*c == '\'') {
            quoted = !quoted;
        }
        if (quoted || *c != '?') {
            text += *c;
            continue;
        }
        int number = 0;
        while (c[1] >= '0' && c[1] <= '9') {
            number = number * 10 + (c[1] - '0');
            c++;
        }
        // As in SQLite, a bare ? is one past the highest number so far.
        if (number == 0) {
            number = highest + 1;
        }
        next = number;
        if (next > highest) {
            highest = next;
        }
        text += "$" + std::to_string(number);
    }
    *outCount = highest;
    return text;
}

PostgresDatabase::PostgresDatabase() = default;
PostgresDatabase::~PostgresDatabase() { close(); }

bool PostgresDatabase::open(const std::string &inConnection, std::string *outError) {
    close();
    mConnection = PQconnectdb(inConnection.c_str());
    if (mConnection == nullptr || PQstatus(mConnection) != CONNECTION_OK) {
        // libpq's message names the server, never the password.
        *outError = std::string("cannot connect to the PostgreSQL database: ") +
                    (mConnection != nullptr ? PQerrorMessage(mConnection) : "out of memory");
        while (!outError->empty() && outError->back() == '\n') {
            outError->pop_back();
        }
        // Closing waits until the message has been copied, because its text belongs to the
        // connection.
        close();
        return false;
    }
    // "already exists, skipping" and the like.
    PQsetNoticeProcessor(mConnection, ignoreNotice, nullptr);
    const char *encoding = PQparameterStatus(mConnection, "server_encoding");
    if (encoding == nullptr || strcmp(encoding, "SQL_ASCII") != 0) {
        *outError = std::string("the PostgreSQL database must be created with ENCODING "
                                "'SQL_ASCII' (it stores the game's texts byte for byte), not ") +
                    (encoding != nullptr ? encoding : "unknown");
        close();
        return false;
    }
    // Acknowledged only once on disk, whatever the server's default.
    if (!execConstant("SET synchronous_commit = on")) {
        *outError = "cannot set up the PostgreSQL session";
        close();
        return false;
    }
    return true;
}

void PostgresDatabase::close() {
    // Destroys the statements, so any Statement handed out earlier must not be used after this.
    mCache.clear();
    if (mConnection != nullptr) {
        PQfinish(mConnection);
        mConnection = nullptr;
    }
}

bool PostgresDatabase::reconnectIfLost() {
    if (mConnection == nullptr) {
        return false;
    }
    if (PQstatus(mConnection) == CONNECTION_OK) {
        return true;
    }
    PQreset(mConnection);
    // Prepared statements live in the server session, and PQreset starts a new one. Without this,
    // the next run would execute names the new session does not know.
    for (auto &entry : mCache) {
        entry.second->forgetPrepared();
    }
    if (PQstatus(mConnection) != CONNECTION_OK) {
        serverLogError("the PostgreSQL connection is lost");
        return false;
    }
    // A session setting, so it has to be made again after every reset.
    return execConstant("SET synchronous_commit = on");
}

Statement PostgresDatabase::prepare(const char *inSQL) {
    auto found = mCache.find(inSQL);
    if (found != mCache.end()) {
        // The same SQL shares one statement: asking for it again discards the rows and bindings of
        // the earlier use, so two uses of one text cannot overlap.
        found->second->reset();
        return Statement(this, found->second.get());
    }
    PostgresStatement *made = new PostgresStatement(this, inSQL);
    mCache[inSQL].reset(made);
    return Statement(this, made);
}

bool PostgresDatabase::execConstant(const char *inSQL) {
    if (mConnection == nullptr) {
        serverLogError("database: not open");
        return false;
    }
    PGresult *result = PQexec(mConnection, inSQL);
    bool ok = resultOK(result);
    if (!ok) {
        const char *message = result != nullptr ? PQresultErrorMessage(result) : "";
        serverLogError("database: %s", *message != '\0' ? message : PQerrorMessage(mConnection));
    }
    PQclear(result);
    return ok;
}

bool PostgresDatabase::begin() {
    mFailed = false;
    // libpq notices a connection lost (a database server restart) only
    // when it is next used: then once more on a new connection.
    for (int attempt = 0; attempt < 2; attempt++) {
        if (!reconnectIfLost()) {
            break;
        }
        // The lock is taken before anything is read, so every read sees
        // what all earlier writers of every process committed.
        if (execConstant("BEGIN ISOLATION LEVEL READ COMMITTED") && execConstant(kWriterLock)) {
            return true;
        }
        // BEGIN may have succeeded before the lock failed. If the connection is still good
        // afterwards, the error was not a lost connection and another attempt is not made.
        rollback();
        if (PQstatus(mConnection) == CONNECTION_OK) {
            break;
        }
    }
    mFailed = true;
    return false;
}

bool PostgresDatabase::commit() {
    // Results and bindings end with the transaction; a Statement still held by a caller reads as
    // having no row.
    for (auto &entry : mCache) {
        entry.second->reset();
    }
    // After a recorded failure nothing is committed, even if the server would still accept it.
    if (mFailed || mConnection == nullptr) {
        rollback();
        return false;
    }
    PGresult *result = PQexec(mConnection, "COMMIT");
    // A transaction that had failed answers COMMIT with ROLLBACK.
    bool ok = PQresultStatus(result) == PGRES_COMMAND_OK && strcmp(PQcmdStatus(result), "COMMIT") == 0;
    if (!ok) {
        serverLogError("database: commit failed: %s", PQresultErrorMessage(result));
    }
    PQclear(result);
    if (!ok) {
        rollback();
    }
    return ok;
}

// Does nothing when no transaction is open or the connection is bad, so the failure paths can call
// it without knowing how far they got.
void PostgresDatabase::rollback() {
    if (mConnection != nullptr && PQtransactionStatus(mConnection) != PQTRANS_IDLE &&
        PQtransactionStatus(mConnection) != PQTRANS_UNKNOWN) {
        execConstant("ROLLBACK");
    }
}

// Every read in the transaction sees the same committed state. The writer lock is not taken, so a
// snapshot does not wait for writers or hold them up.
bool PostgresDatabase::beginSnapshot() {
    for (int attempt = 0; attempt < 2; attempt++) {
        if (!reconnectIfLost()) {
            return false;
        }
        if (execConstant("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) {
            return true;
        }
        rollback();
        if (PQstatus(mConnection) == CONNECTION_OK) {
            return false;
        }
    }
    return false;
}

void PostgresDatabase::endSnapshot() {
    for (auto &entry : mCache) {
        entry.second->reset();
    }
    // The transaction was read-only, so rolling it back loses nothing.
    rollback();
    clearFailure();
}
