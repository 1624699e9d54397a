/*
 * Passes bindings and steps on to the back end's statement and records failures in the owning
 * Database. A Statement without an implementation binds nothing, yields no rows and reads as 0,
 * empty text or null, so a chain of calls can run on and failed() be asked afterwards.
 * openDatabase chooses the back end from the text of the setting alone.
 */
#include "Database.h"

#include "PostgresDatabase.h"
#include "ServerLog.h"
#include "SqliteDatabase.h"

Statement &Statement::bind(int inIndex, long long inValue) {
    if (mStatement != nullptr && !mStatement->bindInt(inIndex, inValue)) {
        mDatabase->markFailed("bind");
    }
    return *this;
}

Statement &Statement::bind(int inIndex, const std::string &inValue) {
    if (mStatement != nullptr && !mStatement->bindText(inIndex, inValue)) {
        mDatabase->markFailed("bind");
    }
    return *this;
}

Statement &Statement::bindNull(int inIndex) {
    if (mStatement != nullptr && !mStatement->bindNull(inIndex)) {
        mDatabase->markFailed("bind");
    }
    return *this;
}

bool Statement::step() {
    if (mStatement == nullptr) {
        return false;
    }
    std::string error;
    if (mStatement->step(&error)) {
        return true;
    }
    // False with an empty error is the normal end of the rows; only a filled one marks the
    // database.
    if (!error.empty()) {
        mDatabase->markFailed(error.c_str());
    }
    return false;
}

void Statement::run() {
    while (step()) {
    }
    reset();
}

long long Statement::getInt(int inColumn) const {
    return mStatement == nullptr ? 0 : mStatement->getInt(inColumn);
}

std::string Statement::getText(int inColumn) const {
    return mStatement == nullptr ? std::string() : mStatement->getText(inColumn);
}

bool Statement::isNull(int inColumn) const {
    return mStatement == nullptr || mStatement->isNull(inColumn);
}

void Statement::reset() {
    if (mStatement != nullptr) {
        mStatement->reset();
    }
}

void Database::markFailed(const char *inWhere) {
    // Only the first failure since the flag was last cleared is logged; later ones leave the flag
    // as it is.
    if (!mFailed) {
        serverLogError("database step failed: %s", inWhere);
    }
    mFailed = true;
}

bool isPostgresSpec(const std::string &inSpec) {
    if (inSpec.compare(0, 13, "postgresql://") == 0 || inSpec.compare(0, 11, "postgres://") == 0) {
        return true;
    }
    // keyword=value settings ("host=... dbname=..."); a file name never
    // needs an '=' before its first '/'.
    size_t equals = inSpec.find('=');
    // Without a '/', find gives npos, the largest size_t, so "host=db" passes. In "data/a=b.db"
    // the '/' at 4 comes before the '=' at 6, so it is a file.
    return inSpec.compare(0, 7, "sqlite:") != 0 && equals != std::string::npos &&
           inSpec.find('/') > equals;
}

std::string sqlitePathOf(const std::string &inSpec) {
    if (isPostgresSpec(inSpec)) {
        return "";
    }
    return inSpec.compare(0, 7, "sqlite:") == 0 ? inSpec.substr(7) : inSpec;
}

std::unique_ptr<Database> openDatabase(const std::string &inSpec, std::string *outError) {
    if (isPostgresSpec(inSpec)) {
        std::unique_ptr<PostgresDatabase> db(new PostgresDatabase());
        if (!db->open(inSpec, outError)) {
            return nullptr;
        }
        return std::unique_ptr<Database>(db.release());
    }
    std::string path = sqlitePathOf(inSpec);
    if (path.empty()) {
        *outError = "no database file named";
        return nullptr;
    }
    std::unique_ptr<SqliteDatabase> db(new SqliteDatabase());
    if (!db->open(path, outError)) {
        return nullptr;
    }
    return std::unique_ptr<Database>(db.release());
}
