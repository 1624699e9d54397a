// The storage interface: one connection to the game's database, statements
// prepared once and bound by position.  No SQL text is ever built from
// outside input.  Two back ends share the same schema and SQL: SQLite (an
// embedded file, the default) and PostgreSQL (a shared server, for several
// server processes).  SQL is written with `?` or `?N` parameters; the
// PostgreSQL back end numbers them as it needs.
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
    // Runs to completion (for statements without rows).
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

    // A writing transaction: writers are taken one at a time, in this
    // process and in every other process on the same database.  Clears the
    // failure flag.
    virtual bool begin() = 0;
    // Durable when it returns true.
    virtual bool commit() = 0;
    virtual void rollback() = 0;

    // A reading transaction on one consistent snapshot, ended by
    // endSnapshot().
    virtual bool beginSnapshot() = 0;
    virtual void endSnapshot() = 0;

    // Rows changed by the last statement that changed any.
    virtual int changes() const = 0;

    // Housekeeping beside the writer (the SQLite log's checkpoints); a
    // no-op where the back end does it itself.
    virtual bool startBackgroundWork(long long inLogLimitBytes, std::string *outError) {
        (void)inLogLimitBytes;
        (void)outError;
        return true;
    }

    bool failed() const { return mFailed; }
    void clearFailure() { mFailed = false; }
    void markFailed(const char *inWhere);

  protected:
    bool mFailed = false;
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
