// The shared back end: one libpq connection to a PostgreSQL database that
// several server processes use at once.  Writers take one advisory lock
// per transaction, so the requests of every process are applied one after
// another, exactly as by the single writer of the embedded back end.
#ifndef BRICKLORE_SERVER_POSTGRES_DATABASE_H
#define BRICKLORE_SERVER_POSTGRES_DATABASE_H

#include <map>
#include <memory>
#include <string>

#include "Database.h"

struct pg_conn;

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
    bool begin() override;
    bool commit() override;
    void rollback() override;
    bool beginSnapshot() override;
    void endSnapshot() override;
    int changes() const override { return mChanges; }

    // `?` and `?N` parameters as $N, outside quoted text; the number of
    // parameters in *outCount.
    static std::string numberParameters(const char *inSQL, int *outCount);

  private:
    class PostgresStatement;
    friend class PostgresStatement;

    // After a lost connection: connects again; every statement is prepared
    // again on its next run.
    bool reconnectIfLost();

    pg_conn *mConnection = nullptr;
    std::map<const char *, std::unique_ptr<PostgresStatement>> mCache;
    int mNextName = 0;
    int mChanges = 0;
};

#endif
