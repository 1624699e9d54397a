// The shared back end: one libpq connection to a PostgreSQL database that
// several server processes (and several writers in each) use at once.
// Request batches run side by side under a shared advisory lock, locking
// the rows they touch; administration takes that lock exclusively.
// Statements whose rows nobody reads are pipelined: they travel with the
// next statement that returns rows, so a request costs a few round trips
// rather than one per statement.
#ifndef BRICKLORE_SERVER_POSTGRES_DATABASE_H
#define BRICKLORE_SERVER_POSTGRES_DATABASE_H

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "Database.h"

struct pg_conn;
struct pg_result;

class PostgresDatabase : public Database {
  public:
    PostgresDatabase();
    ~PostgresDatabase() override;

    // inConnection: a postgresql:// URI or keyword=value settings.  The
    // database must store bytes as they come (encoding SQL_ASCII): the
    // game's texts are not all UTF-8.
    bool open(const std::string &inConnection, std::string *outError);
    void close();

    Kind kind() const override { return Kind::POSTGRES; }
    Statement prepare(const char *inSQL) override;
    bool execConstant(const char *inSQL) override;
    void queueConstant(const char *inSQL) override;
    bool begin() override;
    bool beginShared() override;
    bool commit() override;
    void rollback() override;
    void lockKey(int inSpace, int inKey) override;
    bool tryLockKey(int inSpace, int inKey) override;
    bool beginSnapshot() override;
    void endSnapshot() override;
    int changes() override;
    long long roundTrips() const override { return mRoundTrips; }

    // `?` and `?N` parameters as $N, outside quoted text; the number of
    // parameters in *outCount.
    static std::string numberParameters(const char *inSQL, int *outCount);

  protected:
    void settle() override;

  private:
    class PostgresStatement;
    friend class PostgresStatement;

    // A command sent and not yet answered: what its answer is wanted for.
    struct Awaited {
        enum Kind { kOutcome, kRows, kSync } kind;
        PostgresStatement *prepared;  // a statement being prepared, else null
        bool counts;                  // its row count is changes()
        // Whose rows these are (null: the caller of awaitAll's), and that
        // statement's run they belong to (a reset statement drops them).
        PostgresStatement *rowsFor;
        unsigned run;
    };

    bool sendPrepared(PostgresStatement *inStatement, bool inRows, std::string *outError);
    bool sendConstant(const char *inSQL, bool inRows);
    // Ends the pipeline with a sync and reads every answer up to it; the one
    // answer sent for with inRows goes to *outRows (the caller clears it).
    // A failure marks the transaction failed.
    bool awaitAll(pg_result **outRows, std::string *outError);
    bool beginWith(const char *inLock);
    // Forgets every command on its way (the connection is gone).
    void dropAwaited();
    bool setUpSession();
    // After a lost connection: connects again; every statement is prepared
    // again on its next run.
    bool reconnectIfLost();

    pg_conn *mConnection = nullptr;
    std::deque<Awaited> mAwaited;
    std::map<const char *, std::unique_ptr<PostgresStatement>> mCache;
    int mNextName = 0;
    int mChanges = 0;
    long long mRoundTrips = 0;
};

#endif
