// The embedded back end: one SQLite file in WAL mode with full sync.
#ifndef BRICKLORE_SERVER_SQLITE_DATABASE_H
#define BRICKLORE_SERVER_SQLITE_DATABASE_H

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "Database.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteDatabase : public Database {
  public:
    SqliteDatabase();
    ~SqliteDatabase() override;

    // Opens (creating it owner-only) and sets WAL mode, full sync and a
    // busy timeout so the admin commands can share the file.
    bool open(const std::string &inPath, std::string *outError);
    void close();

    Kind kind() const override { return Kind::SQLITE; }
    Statement prepare(const char *inSQL) override;
    bool execConstant(const char *inSQL) override;
    bool begin() override;  // BEGIN IMMEDIATE
    bool commit() override;
    void rollback() override;
    bool beginSnapshot() override;
    void endSnapshot() override;
    int changes() const override;

    // Moves the write-ahead log into the database from a thread of its own,
    // so no request waits for most of a checkpoint's copying and syncs.
    // That alone never lets the log start over while writes keep coming:
    // so once a commit leaves more than inLogLimitBytes in the log, the
    // writer finishes the copy itself and cuts the log back to nothing.
    bool startBackgroundWork(long long inLogLimitBytes, std::string *outError) override;

  private:
    class SqliteStatement;

    void stopBackgroundCheckpoints();
    static int onLogCommit(void *inSelf, sqlite3 *inDB, const char *inName, int inPages);

    sqlite3 *mDB = nullptr;
    std::string mPath;
    std::thread mCheckpointer;
    std::atomic<bool> mStopCheckpointer{false};
    int mLogLimitPages = 0;
    std::map<const char *, std::unique_ptr<SqliteStatement>> mCache;
};

#endif
