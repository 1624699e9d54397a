#include "PostgresDatabase.h"

#include <libpq-fe.h>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ServerLog.h"

namespace {

// The advisory lock on the whole world: request batches hold it shared,
// administration (schema, seeding, modes, accounts) exclusively.
const char *const kSharedWorldLock = "SELECT pg_advisory_xact_lock_shared(7302215)";
const char *const kWholeWorldLock = "SELECT pg_advisory_xact_lock(7302215)";

// A null result, which libpq gives when it is out of memory or cannot send, has the status
// PGRES_FATAL_ERROR and so counts as a failure.
bool resultOK(PGresult *inResult) {
    ExecStatusType status = PQresultStatus(inResult);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// A clash with another transaction: deadlock, serialisation, lock refused.
bool isConflict(PGresult *inResult) {
    const char *state = PQresultErrorField(inResult, PG_DIAG_SQLSTATE);
    return state != nullptr && (strcmp(state, "40P01") == 0 || strcmp(state, "40001") == 0 ||
                                strcmp(state, "55P03") == 0);
}

// Replaces libpq's default processor, which prints notices to stderr.
void ignoreNotice(void *, const char *) {}

std::string trimmedMessage(const char *inMessage) {
    std::string message = inMessage != nullptr ? inMessage : "";
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    return message;
}

}  // namespace

class PostgresDatabase::PostgresStatement : public StatementImpl {
  public:
    PostgresStatement(PostgresDatabase *inDatabase, const char *inSQL) : mDatabase(inDatabase) {
        mText = numberParameters(inSQL, &mCount);
        mName = "s" + std::to_string(inDatabase->mNextName++);
        mValues.resize((size_t)mCount);
        mSet.assign((size_t)mCount, false);
    }
    ~PostgresStatement() override { PQclear(mResult); }

    bool bindInt(int inIndex, long long inValue) override {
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
        mSet[(size_t)inIndex - 1] = false;
        return true;
    }
    bool step(std::string *outError) override {
        if (mResult == nullptr) {
            if (!mAwaiting && !mDatabase->sendPrepared(this, true, outError)) {
                return false;
            }
            bool ok = mDatabase->awaitAll(nullptr, outError);
            if (!ok || mResult == nullptr) {
                mAwaiting = false;
                if (outError->empty()) {
                    *outError = "no answer";
                }
                return false;
            }
        }
        // Rows prefetched may have come with an earlier statement's: the
        // first step is on the first row either way.
        mRow++;
        return PQresultStatus(mResult) == PGRES_TUPLES_OK && mRow < PQntuples(mResult);
    }
    bool runWithoutRows(std::string *outError) override {
        // Rows already read or on their way: the statement is only finished.
        if (mResult != nullptr || mAwaiting) {
            return true;
        }
        return mDatabase->sendPrepared(this, false, outError);
    }
    void prefetch() override {
        if (mResult == nullptr && !mAwaiting) {
            std::string error;
            if (!mDatabase->sendPrepared(this, true, &error)) {
                mDatabase->markFailed(error.c_str());
            }
        }
    }
    // The rows of this statement's run inRun, or why there are none.
    void deliver(unsigned inRun, PGresult *inRows) {
        if (inRun != mRun) {
            PQclear(inRows);
            return;
        }
        mAwaiting = false;
        PQclear(mResult);
        mResult = inRows;
        mRow = -1;
    }
    void markAwaiting() { mAwaiting = true; }
    unsigned run() const { return mRun; }
    long long getInt(int inColumn) const override {
        if (!onRow()) {
            return 0;
        }
        const char *text = PQgetvalue(mResult, mRow, inColumn);
        // Truth values (EXISTS) read as 1 and 0, as in SQLite.
        if (text[0] == 't' || text[0] == 'f') {
            return text[0] == 't';
        }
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
    void reset() override {
        PQclear(mResult);
        mResult = nullptr;
        mRow = -1;
        mSet.assign((size_t)mCount, false);
        // Rows still on their way belong to the run before.
        mAwaiting = false;
        mRun++;
    }

    // Sends the statement (prepared first on this connection's first use):
    // libpq copies the values into its buffer, so the bindings may change
    // at once.
    bool send(pg_conn *inConnection, bool *outPreparing, std::string *outError) {
        *outPreparing = false;
        if (!mPrepared) {
            if (!PQsendPrepare(inConnection, mName.c_str(), mText.c_str(), mCount, nullptr)) {
                *outError = trimmedMessage(PQerrorMessage(inConnection));
                return false;
            }
            mPrepared = true;
            *outPreparing = true;
        }
        std::vector<const char *> values((size_t)mCount);
        std::vector<int> lengths((size_t)mCount), formats((size_t)mCount, 0);
        for (size_t i = 0; i < (size_t)mCount; i++) {
            values[i] = mSet[i] ? mValues[i].c_str() : nullptr;
            lengths[i] = (int)mValues[i].size();
        }
        if (!PQsendQueryPrepared(inConnection, mName.c_str(), mCount, values.data(), lengths.data(),
                                 formats.data(), 0)) {
            *outError = trimmedMessage(PQerrorMessage(inConnection));
            return false;
        }
        return true;
    }
    void forgetPrepared() { mPrepared = false; }

  private:
    bool onRow() const { return mResult != nullptr && mRow < PQntuples(mResult) && mRow >= 0; }

    PostgresDatabase *mDatabase;
    std::string mText, mName;
    int mCount = 0;
    std::vector<std::string> mValues;
    std::vector<bool> mSet;
    PGresult *mResult = nullptr;
    int mRow = -1;  // the row read, -1 before the first step
    bool mPrepared = false;
    bool mAwaiting = false;  // sent, rows not yet read
    unsigned mRun = 0;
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
        *outError = "cannot connect to the PostgreSQL database: " +
                    (mConnection != nullptr ? trimmedMessage(PQerrorMessage(mConnection))
                                            : std::string("out of memory"));
        close();
        return false;
    }
    // "already exists, skipping" and the like.
    PQsetNoticeProcessor(mConnection, ignoreNotice, nullptr);
    const char *encoding = PQparameterStatus(mConnection, "server_encoding");
    if (encoding == nullptr || strcmp(encoding, "SQL_ASCII") != 0) {
        *outError = std::string(
                        "the PostgreSQL database must be created with ENCODING "
                        "'SQL_ASCII' (it stores the game's texts byte for byte), not ") +
                    (encoding != nullptr ? encoding : "unknown");
        close();
        return false;
    }
    if (!setUpSession()) {
        *outError = "cannot set up the PostgreSQL session";
        close();
        return false;
    }
    return true;
}

bool PostgresDatabase::setUpSession() {
    // Acknowledged only once on disk, whatever the server's default.  Every
    // statement is planned once per connection: the program's statements
    // are key lookups and the house list, whose plan (the index on money)
    // holds for any page, and planning again on every run costs more than
    // running them.  No parallel plans: a generic plan cannot tell a page of
    // a few rows from a read of the whole table, and in a world of many
    // houses the planner then starts workers for the house list, several
    // milliseconds a page where the index alone takes a fraction of one.
    if (!execConstant("SET synchronous_commit = on; SET plan_cache_mode = force_generic_plan;"
                      " SET max_parallel_workers_per_gather = 0")) {
        return false;
    }
    if (PQpipelineStatus(mConnection) == PQ_PIPELINE_OFF && !PQenterPipelineMode(mConnection)) {
        serverLogError("database: cannot pipeline statements");
        return false;
    }
    return true;
}

void PostgresDatabase::close() {
    mCache.clear();
    mAwaited.clear();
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
    dropAwaited();
    PQreset(mConnection);
    for (auto &entry : mCache) {
        entry.second->forgetPrepared();
    }
    if (PQstatus(mConnection) != CONNECTION_OK) {
        serverLogError("the PostgreSQL connection is lost");
        return false;
    }
    return setUpSession();
}

bool PostgresDatabase::sendPrepared(PostgresStatement *inStatement, bool inRows,
                                    std::string *outError) {
    if (mConnection == nullptr) {
        *outError = "no database connection";
        return false;
    }
    bool preparing = false;
    bool sent = inStatement->send(mConnection, &preparing, outError);
    if (preparing) {
        mAwaited.push_back({Awaited::kOutcome, inStatement, false, nullptr, 0});
    }
    if (!sent) {
        return false;
    }
    if (inRows) {
        inStatement->markAwaiting();
        mAwaited.push_back({Awaited::kRows, nullptr, true, inStatement, inStatement->run()});
    } else {
        mAwaited.push_back({Awaited::kOutcome, nullptr, true, nullptr, 0});
    }
    return true;
}

bool PostgresDatabase::sendConstant(const char *inSQL, bool inRows) {
    if (mConnection == nullptr ||
        !PQsendQueryParams(mConnection, inSQL, 0, nullptr, nullptr, nullptr, nullptr, 0)) {
        markFailed(mConnection != nullptr ? trimmedMessage(PQerrorMessage(mConnection)).c_str()
                                          : "no database connection");
        return false;
    }
    mAwaited.push_back({inRows ? Awaited::kRows : Awaited::kOutcome, nullptr, false, nullptr, 0});
    return true;
}

bool PostgresDatabase::awaitAll(PGresult **outRows, std::string *outError) {
    if (mConnection == nullptr) {
        *outError = "no database connection";
        markFailed(outError->c_str());
        return false;
    }
    if (mAwaited.empty()) {
        return true;
    }
    bool ok = true;
    std::string firstError;
    auto fail = [&](const std::string &inWhy) {
        if (firstError.empty()) {
            firstError = inWhy;
        }
        ok = false;
    };
    mRoundTrips++;
    if (!PQpipelineSync(mConnection)) {
        fail(trimmedMessage(PQerrorMessage(mConnection)));
        dropAwaited();
    } else {
        mAwaited.push_back({Awaited::kSync, nullptr, false, nullptr, 0});
    }
    while (!mAwaited.empty()) {
        Awaited awaited = mAwaited.front();
        mAwaited.pop_front();
        PGresult *result = PQgetResult(mConnection);
        if (result == nullptr) {
            // Nothing where an answer was due: the connection is gone.
            fail(PQstatus(mConnection) == CONNECTION_OK
                     ? std::string("the database answered out of turn")
                     : trimmedMessage(PQerrorMessage(mConnection)));
            if (awaited.rowsFor != nullptr) {
                awaited.rowsFor->deliver(awaited.run, nullptr);
            }
            dropAwaited();
            break;
        }
        ExecStatusType status = PQresultStatus(result);
        if (awaited.kind == Awaited::kSync) {
            if (status != PGRES_PIPELINE_SYNC) {
                fail("the database answered out of turn");
                dropAwaited();
            }
            PQclear(result);
            continue;
        }
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            if (awaited.counts && status == PGRES_COMMAND_OK) {
                mChanges = atoi(PQcmdTuples(result));
            }
            if (awaited.kind == Awaited::kRows && awaited.rowsFor != nullptr) {
                awaited.rowsFor->deliver(awaited.run, result);
                result = nullptr;
            } else if (awaited.kind == Awaited::kRows && outRows != nullptr) {
                *outRows = result;
                result = nullptr;
            }
        } else {
            if (awaited.prepared != nullptr) {
                awaited.prepared->forgetPrepared();
            }
            if (awaited.rowsFor != nullptr) {
                awaited.rowsFor->deliver(awaited.run, nullptr);
            }
            if (status == PGRES_PIPELINE_ABORTED) {
                fail("not run after an earlier failure");
            } else {
                mConflict = mConflict || isConflict(result);
                fail(trimmedMessage(PQresultErrorMessage(result)));
            }
            // The caller's own command: its answer, whatever it is.
            if (awaited.kind == Awaited::kRows && awaited.rowsFor == nullptr &&
                outRows != nullptr) {
                *outRows = result;
                result = nullptr;
            }
        }
        PQclear(result);
        // Each command's answers end with a null.
        while ((result = PQgetResult(mConnection)) != nullptr) {
            PQclear(result);
        }
        if (PQstatus(mConnection) != CONNECTION_OK) {
            fail(trimmedMessage(PQerrorMessage(mConnection)));
            dropAwaited();
        }
    }
    if (!ok) {
        *outError = firstError.empty() ? "database failure" : firstError;
        markFailed(outError->c_str());
    }
    return ok;
}

void PostgresDatabase::dropAwaited() {
    for (const Awaited &awaited : mAwaited) {
        if (awaited.rowsFor != nullptr) {
            awaited.rowsFor->deliver(awaited.run, nullptr);
        }
    }
    mAwaited.clear();
}

void PostgresDatabase::settle() {
    if (!mAwaited.empty()) {
        std::string error;
        awaitAll(nullptr, &error);
    }
}

int PostgresDatabase::changes() {
    settle();
    return mChanges;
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
    settle();
    // Several statements at once (the schema) need the simple protocol,
    // which a pipeline does not take.
    bool pipelined = PQpipelineStatus(mConnection) != PQ_PIPELINE_OFF;
    if (pipelined) {
        PQexitPipelineMode(mConnection);
    }
    mRoundTrips++;
    PGresult *result = PQexec(mConnection, inSQL);
    bool ok = resultOK(result);
    if (!ok) {
        const char *message = result != nullptr ? PQresultErrorMessage(result) : "";
        serverLogError(
            "database: %s",
            trimmedMessage(*message != '\0' ? message : PQerrorMessage(mConnection)).c_str());
    }
    PQclear(result);
    if (pipelined && PQstatus(mConnection) == CONNECTION_OK) {
        PQenterPipelineMode(mConnection);
    }
    return ok;
}

void PostgresDatabase::queueConstant(const char *inSQL) { sendConstant(inSQL, false); }

bool PostgresDatabase::beginWith(const char *inLock) {
    clearFailure();
    // libpq notices a connection lost (a database server restart) only
    // when it is next used: then once more on a new connection.
    for (int attempt = 0; attempt < 2; attempt++) {
        if (!reconnectIfLost()) {
            break;
        }
        // The lock is taken before anything is read.
        std::string error;
        if (sendConstant("BEGIN ISOLATION LEVEL READ COMMITTED", false) &&
            sendConstant(inLock, false) && awaitAll(nullptr, &error)) {
            clearFailure();
            return true;
        }
        rollback();
        if (PQstatus(mConnection) == CONNECTION_OK) {
            break;
        }
        clearFailure();
    }
    mFailed = true;
    return false;
}

bool PostgresDatabase::begin() { return beginWith(kWholeWorldLock); }

bool PostgresDatabase::beginShared() {
    // On a connection that seems fine, the transaction's start travels with
    // its first read; the caller runs the batch again if that fails.
    if (mConnection != nullptr && PQstatus(mConnection) == CONNECTION_OK && mAwaited.empty()) {
        clearFailure();
        return sendConstant("BEGIN ISOLATION LEVEL READ COMMITTED", false) &&
               sendConstant(kSharedWorldLock, false);
    }
    return beginWith(kSharedWorldLock);
}

void PostgresDatabase::lockKey(int inSpace, int inKey) {
    prepare("SELECT pg_advisory_xact_lock(?, ?)").bind(1, inSpace).bind(2, inKey).run();
}

bool PostgresDatabase::tryLockKey(int inSpace, int inKey) {
    Statement query = prepare("SELECT pg_try_advisory_xact_lock(?, ?)");
    query.bind(1, inSpace).bind(2, inKey);
    bool taken = query.step() && query.getInt(0) == 1;
    query.reset();
    return taken;
}

bool PostgresDatabase::commit() {
    for (auto &entry : mCache) {
        entry.second->reset();
    }
    mStoredNothing = mFailed || mConnection == nullptr;
    if (mStoredNothing) {
        rollback();
        return false;
    }
    // Whatever is still on its way goes with the commit: a failure among
    // it leaves the commit unrun.
    PGresult *result = nullptr;
    std::string error;
    mStoredNothing = !sendConstant("COMMIT", true);
    bool ok = !mStoredNothing && awaitAll(&result, &error) && result != nullptr &&
              PQresultStatus(result) == PGRES_COMMAND_OK &&
              // A transaction that had failed answers COMMIT with ROLLBACK.
              strcmp(PQcmdStatus(result), "COMMIT") == 0;
    // Not run, or answered with anything but success: nothing stored.
    // Only a commit cut off without an answer may have been stored.
    mStoredNothing = !ok && (mStoredNothing || result != nullptr);
    if (!ok) {
        serverLogError("database: commit failed: %s",
                       error.empty() ? "the transaction had failed" : error.c_str());
    }
    PQclear(result);
    if (!ok) {
        rollback();
    }
    return ok;
}

void PostgresDatabase::rollback() {
    if (mConnection == nullptr) {
        return;
    }
    std::string error;
    if (!mAwaited.empty()) {
        awaitAll(nullptr, &error);
    }
    PGTransactionStatusType status = PQtransactionStatus(mConnection);
    if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR) {
        if (sendConstant("ROLLBACK", false)) {
            awaitAll(nullptr, &error);
        }
    }
}

bool PostgresDatabase::beginSnapshot() {
    for (int attempt = 0; attempt < 2; attempt++) {
        if (!reconnectIfLost()) {
            return false;
        }
        std::string error;
        if (sendConstant("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", false) &&
            awaitAll(nullptr, &error)) {
            return true;
        }
        rollback();
        clearFailure();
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
