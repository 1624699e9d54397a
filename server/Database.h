// A thin layer over SQLite: one connection, statements prepared once and
// bound by position.  No SQL text is ever built from outside input.
#ifndef BRICKLORE_SERVER_DATABASE_H
#define BRICKLORE_SERVER_DATABASE_H

#include <atomic>
#include <map>
#include <thread>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class Database;

// A prepared statement, reset and cleared on every run().
class Statement {
  public:
    Statement(Database *inDatabase, sqlite3_stmt *inStatement)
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
    sqlite3_stmt *mStatement;
};

class Database {
  public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating it owner-only) and sets WAL mode, full sync and a
    // busy timeout so the admin commands can share the file.
    bool open(const std::string &inPath, std::string *outError);
    void close();

    // A statement from the cache, reset and ready to bind.  The text must be
    // a constant of the program.
    Statement prepare(const char *inSQL);

    // Runs constant SQL text without parameters (schema, transactions).
    bool execConstant(const char *inSQL);

    bool begin();  // BEGIN IMMEDIATE; clears the failure flag
    bool commit();
    void rollback();

    // Moves the write-ahead log into the database from a thread of its own,
    // so no request waits for most of a checkpoint's copying and syncs.
    // That alone never lets the log start over while writes keep coming:
    // so once a commit leaves more than inLogLimitBytes in the log, the
    // writer finishes the copy itself and cuts the log back to nothing.
    bool startBackgroundCheckpoints(long long inLogLimitBytes, std::string *outError);

    bool failed() const { return mFailed; }
    void clearFailure() { mFailed = false; }
    void markFailed(const char *inWhere);
    long long lastInsertID() const;
    int changes() const;

  private:
    void stopBackgroundCheckpoints();
    static int onLogCommit(void *inSelf, sqlite3 *inDB, const char *inName, int inPages);

    sqlite3 *mDB = nullptr;
    std::string mPath;
    std::thread mCheckpointer;
    std::atomic<bool> mStopCheckpointer{false};
    int mLogLimitPages = 0;
    std::map<const char *, sqlite3_stmt *> mCache;
    bool mFailed = false;
};

#endif
