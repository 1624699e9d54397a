// The storage interface: one connection to the game's database, statements
// prepared once and bound by position.  No SQL text is ever built from
// outside input.  Two back ends share the same schema and SQL: SQLite (an
// embedded file, the default) and PostgreSQL (a shared server, for several
// server processes).  SQL is written with `?` or `?N` parameters; the
// PostgreSQL back end numbers them as it needs.  A trailing
// `FOR NO KEY UPDATE` locks the rows a query reads on PostgreSQL, where
// writers run side by side; SQLite, whose one writer holds the whole file,
// drops it.
#ifndef BRICKLORE_SERVER_DATABASE_H
#define BRICKLORE_SERVER_DATABASE_H

#include <memory>
#include <string>

class Database;

// What a back end prepares a statement into.
class StatementImpl {
  public:
    virtual ~StatementImpl() = default;
    virtual bool bindInt(int inIndex, long long inValue) = 0;
    virtual bool bindText(int inIndex, const std::string &inValue) = 0;
    virtual bool bindNull(int inIndex) = 0;
    // True when a row is available; false at the end or on an error (the
    // error then in *outError).
    virtual bool step(std::string *outError) = 0;
    virtual long long getInt(int inColumn) const = 0;
    virtual std::string getText(int inColumn) const = 0;
    virtual bool isNull(int inColumn) const = 0;
    virtual void reset() = 0;
    // Runs a statement whose rows nobody reads (or finishes one whose rows
    // were read); a back end may send it on and learn its outcome later.
    virtual bool runWithoutRows(std::string *outError) {
        while (step(outError)) {
        }
        return outError->empty();
    }
    // Sends the statement ahead of its first step(); a no-op where
    // statements run where they are stepped.
    virtual void prefetch() {}
};

// A prepared statement, reset and cleared on every run().
class Statement {
  public:
    Statement(Database *inDatabase, StatementImpl *inStatement)
        : mDatabase(inDatabase), mStatement(inStatement) {}

    Statement &bind(int inIndex, long long inValue);
    Statement &bind(int inIndex, int inValue) { return bind(inIndex, (long long)inValue); }
    Statement &bind(int inIndex, const std::string &inValue);
    Statement &bindNull(int inIndex);

    // Steps once: true when a row is available.  Errors mark the database
    // as failed and give false.
    bool step();
    // Sends the statement now, bound as it is, to be read by the first
    // step(): PostgreSQL sends it with everything else on its way, so reads
    // prefetched one after another cost one round trip.  They run in the
    // order sent, each seeing what those before it did and locked.
    Statement &prefetch();
    // Runs to completion (for statements without rows).  PostgreSQL sends
    // it on with the next statement that returns rows (or with failed(),
    // changes(), commit()), so a failure shows up there.
    void run();

    long long getInt(int inColumn) const;
    std::string getText(int inColumn) const;
    bool isNull(int inColumn) const;

    // Ready for new bindings.
    void reset();

  private:
    Database *mDatabase;
    StatementImpl *mStatement;
};

class Database {
  public:
    enum class Kind { SQLITE, POSTGRES };

    Database() = default;
    virtual ~Database() = default;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    virtual Kind kind() const = 0;

    // A statement from the cache, reset and ready to bind.  The text must be
    // a constant of the program.
    virtual Statement prepare(const char *inSQL) = 0;

    // Runs constant SQL text without parameters (schema, savepoints).
    virtual bool execConstant(const char *inSQL) = 0;
    // The same, sent on like Statement::run(): a failure marks the
    // transaction failed when it shows.
    virtual void queueConstant(const char *inSQL) {
        if (!execConstant(inSQL)) {
            markFailed(inSQL);
        }
    }

    // A writing transaction that has the database to itself: it waits for
    // every other writer, in this process and in every other process on the
    // same database, and keeps them waiting.  Clears the failure flag.
    virtual bool begin() = 0;
    // A writing transaction beside the other writers of this kind (and
    // before or after every begin()): on PostgreSQL it locks the rows it
    // reads with FOR NO KEY UPDATE and the keys it takes with lockKey();
    // SQLite has one writer, and this is begin().  PostgreSQL may start it
    // with the first statement that returns rows: a failure to start shows
    // there, with nothing done.
    virtual bool beginShared() { return begin(); }
    // Durable when it returns true.
    virtual bool commit() = 0;
    virtual void rollback() = 0;

    // Inside a writing transaction, until it ends: an exclusive lock on a
    // key of the program's own (inSpace, inKey), waiting for it
    // (lockKey) or giving up at once (tryLockKey: false when another
    // transaction holds it).  No-ops on SQLite.
    virtual void lockKey(int inSpace, int inKey) {
        (void)inSpace;
        (void)inKey;
    }
    virtual bool tryLockKey(int inSpace, int inKey) {
        (void)inSpace;
        (void)inKey;
        return true;
    }

    // A reading transaction on one consistent snapshot, ended by
    // endSnapshot().
    virtual bool beginSnapshot() = 0;
    virtual void endSnapshot() = 0;

    // Rows changed by the last statement that changed any.
    virtual int changes() = 0;

    // How many times this connection has waited for the database's answer
    // so far; 0 where statements run in the program itself.
    virtual long long roundTrips() const { return 0; }

    // Housekeeping beside the writer (the SQLite log's checkpoints); a
    // no-op where the back end does it itself.
    virtual bool startBackgroundWork(long long inLogLimitBytes, std::string *outError) {
        (void)inLogLimitBytes;
        (void)outError;
        return true;
    }

    // Whether a statement failed since the failure flag was cleared (statements
    // sent on are waited for first).
    bool failed() {
        settle();
        return mFailed;
    }
    // The same without waiting: failures known so far.
    bool failedSoFar() const { return mFailed; }
    // After commit() gave false: whether the transaction surely stored
    // nothing (it failed before its commit was run), rather than perhaps
    // having been stored by a commit whose answer was lost.
    bool commitStoredNothing() const { return mStoredNothing; }
    // Whether that failure was a clash with another transaction (a
    // deadlock): the same work may succeed once the other has ended.
    bool conflicted() const { return mFailed && mConflict; }
    void clearFailure() {
        mFailed = false;
        mConflict = false;
    }
    void markFailed(const char *inWhere);

  protected:
    // Waits for the outcome of every statement sent on.
    virtual void settle() {}

    bool mFailed = false;
    bool mConflict = false;
    bool mStoredNothing = false;
};

// Whether inSpec names a PostgreSQL database (a postgres:// or
// postgresql:// URI, or keyword=value connection settings) rather than an
// SQLite file (`sqlite:PATH` or a plain path).
bool isPostgresSpec(const std::string &inSpec);

// The SQLite file a database setting names ("" for a PostgreSQL one).
std::string sqlitePathOf(const std::string &inSpec);

// Opens the database inSpec names.  Connection settings may hold a password:
// they are never logged or shown.
std::unique_ptr<Database> openDatabase(const std::string &inSpec, std::string *outError);

#endif
