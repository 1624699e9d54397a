// The list actions (houses, logged robberies) and the tapes (robbery and
// self-test logs).
#include "GameServer.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "GameRecords.h"
#include "RequestHelpers.h"
#include "ServerCrypto.h"
#include "ServerLog.h"

using namespace requestHelpers;

// ---------------------------------------------------------------- lists

namespace {

// Paging and name filter of the list actions.
struct ListPage {
    long long skip = 0;
    long long limit = 8;
    std::string words;
};

// "skip" (optional; below 0 counts as 0), "limit" (at most 50 are given)
// and "name_search" (at most 200 characters).  False on a bad field.
bool readListPage(const FormFields &inFields, ListPage *outPage) {
    long long skip = 0, limit = 8;
    if (inFields.find("skip") != nullptr &&
        !getIntField(inFields, "skip", -1000000, 1000000, &skip)) {
        return false;
    }
    if (!getIntField(inFields, "limit", 0, 1000000, &limit)) {
        return false;
    }
    const std::string *search = inFields.find("name_search");
    std::string words = search != nullptr ? *search : "";
    if (words.size() > 200) {
        return false;
    }
    outPage->skip = std::max(0LL, skip);
    outPage->limit = std::min(limit, 50LL);
    outPage->words = words;
    return true;
}

// Collects a page from rows that come in list order: only the rows of the
// page are built, and reading stops at the first row past it, so the cost
// follows skip + limit and not the number of rows.
class PageBuilder {
  public:
    // inSkipped: matching rows known to come before the first one read.
    explicit PageBuilder(const ListPage &inPage, long long inSkipped = 0)
        : mPage(inPage), mMatched(inSkipped) {}

    // True while rows are still wanted.
    bool wanted() const { return mMatched <= mPage.skip + mPage.limit; }
    // Whether the next matching row falls on the page (the caller then
    // builds it and hands it to add()); counts the row either way.
    bool nextOnPage() {
        long long index = mMatched++;
        return index >= mPage.skip && index < mPage.skip + mPage.limit;
    }
    void add(const std::string &inRow) { mAnswer += inRow + "\n"; }

    std::string answer() const {
        bool more = mMatched > mPage.skip + mPage.limit;
        return mAnswer + (more ? "1" : "0") + "#" + std::to_string(mPage.skip) + "\nOK";
    }

  private:
    const ListPage &mPage;
    long long mMatched;
    std::string mAnswer;
};

// A house's place in the house list: richest first, ties by id.
struct ListKey {
    long long money;
    long long id;
};

bool comesBefore(const ListKey &inA, const ListKey &inB) {
    return inA.money > inB.money || (inA.money == inB.money && inA.id < inB.id);
}

// The houses a viewer's list leaves out that are counted one by one to find
// where a page starts; past this many the list is read from the top.
const int kMostLeftOut = 1000;

const char *const kLeftOutSQL =
    "SELECT h.money, h.user_id FROM houses h WHERE h.user_id = ?1"
    " UNION SELECT h.money, h.user_id FROM checkouts k JOIN houses h ON h.user_id = k.house_id"
    " WHERE k.status = 'open'"
    " UNION SELECT h.money, h.user_id FROM ignores i"
    " JOIN houses h ON h.character_name = i.character_name WHERE i.user_id = ?1"
    " UNION SELECT h.money, h.user_id FROM users u JOIN houses h ON h.user_id = u.id"
    " WHERE u.permadead = 1"
    " LIMIT ?2";
const char *const kAtPositionPostgres =
    "SELECT money, user_id FROM houses ORDER BY money DESC, user_id LIMIT 1 OFFSET ?";
const char *const kAtPositionSQLite =
    "SELECT money, user_id FROM houses INDEXED BY houses_by_money"
    " ORDER BY money DESC, user_id LIMIT 1 OFFSET ?";

// Sends the two reads findListStart() begins with (the left-out houses and
// the house at position inSkip), together.
std::pair<Statement, Statement> sendListStart(Database *inDB, int inUserID, long long inSkip) {
    Statement leftOut = inDB->prepare(kLeftOutSQL);
    leftOut.bind(1, inUserID).bind(2, kMostLeftOut + 1).prefetch();
    Statement at = inDB->prepare(inDB->kind() == Database::Kind::POSTGRES ? kAtPositionPostgres
                                                                          : kAtPositionSQLite);
    at.bind(1, inSkip).prefetch();
    return {leftOut, at};
}

// Where the house list of viewer inUserID starts after inSkip listed houses,
// found without reading the houses before it.  The house at a position of
// the index on money is a walk of the index alone; the houses the list
// leaves out for this viewer (its own, those checked out, ignored names,
// dead owners) are few and read by key.  A start at position p is moved on
// by the left-out houses at or before p until none more fall before it.
// *outFound false: the list ends before that.  False: too many are left
// out, or the database failed.
// inSent: the reads sendListStart() sent for inSkip.
bool findListStart(Database *inDB, std::pair<Statement, Statement> inSent, long long inSkip,
                   ListKey *outStart, bool *outFound) {
    Statement &leftOut = inSent.first;
    Statement &at = inSent.second;
    long long position = inSkip;
    std::vector<ListKey> skipped;
    while (leftOut.step()) {
        skipped.push_back({leftOut.getInt(0), leftOut.getInt(1)});
    }
    leftOut.reset();
    if (inDB->failedSoFar() || skipped.size() > (size_t)kMostLeftOut) {
        at.reset();
        return false;
    }
    std::sort(skipped.begin(), skipped.end(), comesBefore);
    for (;;) {
        bool found = at.step();
        ListKey key = {found ? at.getInt(0) : 0, found ? at.getInt(1) : 0};
        at.reset();
        if (inDB->failedSoFar()) {
            return false;
        }
        if (!found) {
            *outFound = false;
            return true;
        }
        long long upTo =
            std::upper_bound(skipped.begin(), skipped.end(), key, comesBefore) - skipped.begin();
        if (inSkip + upTo == position) {
            *outStart = key;
            *outFound = true;
            return true;
        }
        position = inSkip + upTo;
        at.bind(1, position);
    }
}

// Houses in list order straight from the index on money, from where
// the page starts; each one's conditions are looked up by key, and
// reading stops after the page.  SQLite is told the index and hands rows
// over as they are read; PostgreSQL's planner finds the index, and its
// answer is sent whole, so it is told where the page ends (a name search
// reads on to the end, from the top).
#define HOUSE_LIST_COLUMNS_SQL                                                           \
    "SELECT h.user_id, h.character_name, h.last_robber_name, h.last_robber_id, h.money," \
    " h.bounty, h.rob_attempts, h.robber_deaths,"                                        \
    " EXISTS(SELECT 1 FROM chills c WHERE c.robber_id = ?1 AND c.house_id = h.user_id"   \
    "        AND c.until > ?2)"
#define HOUSE_LIST_CONDITIONS_SQL                                            \
    " WHERE h.money <= ?4 AND (h.money < ?4 OR h.user_id >= ?5)"             \
    " AND h.user_id != ?1 AND u.permadead = 0"                               \
    " AND NOT EXISTS(SELECT 1 FROM checkouts k WHERE k.house_id = h.user_id" \
    "                AND k.status = 'open')"                                 \
    " AND NOT EXISTS(SELECT 1 FROM ignores i WHERE i.user_id = ?1"           \
    "                AND i.character_name = h.character_name)"               \
    " ORDER BY h.money DESC, h.user_id ASC LIMIT ?3"
const char *const kHouseListSQLite = HOUSE_LIST_COLUMNS_SQL
    " FROM houses h INDEXED BY houses_by_money"
    " CROSS JOIN users u ON u.id = h.user_id" HOUSE_LIST_CONDITIONS_SQL;
const char *const kHouseListPostgres = HOUSE_LIST_COLUMNS_SQL
    " FROM houses h JOIN users u ON u.id = h.user_id" HOUSE_LIST_CONDITIONS_SQL;

}  // namespace

std::string GameServer::listHouses(int inUserID, const FormFields &inFields) {
    ListPage page;
    if (!readListPage(inFields, &page)) {
        return kDenied;
    }
    if (inFields.find("clear_ignore_list") != nullptr) {
        mDB->prepare("DELETE FROM ignores WHERE user_id = ?").bind(1, inUserID).run();
    }
    if (const std::string *ignore = inFields.find("add_to_ignore_list")) {
        if (!isNameShape(*ignore)) {
            return kDenied;
        }
        mDB->prepare(
               "INSERT INTO ignores(user_id, character_name) VALUES(?, ?)"
               " ON CONFLICT DO NOTHING")
            .bind(1, inUserID)
            .bind(2, *ignore)
            .run();
    }

    bool postgres = mDB->kind() == Database::Kind::POSTGRES;
    // From the top: PostgreSQL's money is a 32-bit integer.
    ListKey start = {postgres ? INT_MAX : LLONG_MAX, 0};
    long long skipped = 0;
    if (page.words.empty() && page.skip > 0) {
        bool found = false;
        bool sent = mLeftOutRead && mAtRead;
        std::pair<Statement, Statement> reads = sent ? std::make_pair(*mLeftOutRead, *mAtRead)
                                                     : sendListStart(mDB, inUserID, page.skip);
        mLeftOutRead.reset();
        mAtRead.reset();
        if (findListStart(mDB, reads, page.skip, &start, &found)) {
            if (!found) {
                return PageBuilder(page, page.skip).answer();
            }
            skipped = page.skip;
        } else if (mDB->failedSoFar()) {
            return kDenied;
        }
    }
    bool sentAhead = mListRead && skipped == 0 && page.skip == 0 && page.words.empty();
    Statement query =
        sentAhead ? *mListRead : mDB->prepare(postgres ? kHouseListPostgres : kHouseListSQLite);
    mListRead.reset();
    // A read sent ahead was bound as here when it was sent.
    if (!sentAhead) {
        query.bind(1, inUserID).bind(2, now()).bind(4, start.money).bind(5, start.id);
        if (page.words.empty()) {
            query.bind(3, page.skip - skipped + page.limit + 1);
        } else if (postgres) {
            query.bindNull(3);
        } else {
            query.bind(3, -1LL);  // no limit
        }
    }
    PageBuilder builder(page, skipped);
    while (builder.wanted() && query.step()) {
        std::string name = query.getText(1);
        if (!matchesSearch(name, page.words) || !builder.nextOnPage()) {
            continue;
        }
        std::string lastRobber = query.getInt(3) == inUserID ? "You" : query.getText(2);
        builder.add(std::to_string(query.getInt(0)) + "#" + name + "#" + lastRobber + "#" +
                    (query.getInt(5) ? "b" : "") + std::to_string(query.getInt(4)) + "#" +
                    std::to_string(query.getInt(6)) + "#" + std::to_string(query.getInt(7)) + "#" +
                    std::to_string(query.getInt(8)));
    }
    query.reset();
    return builder.answer();
}

void GameServer::prefetchHouseList(int inUserID, const FormFields &inFields) {
    ListPage page;
    // Only the top of an unfiltered list on PostgreSQL, and only when the
    // request changes no ignore list first.
    if (mDB->kind() != Database::Kind::POSTGRES || !readListPage(inFields, &page) ||
        !page.words.empty() || inFields.find("clear_ignore_list") != nullptr ||
        inFields.find("add_to_ignore_list") != nullptr) {
        return;
    }
    if (page.skip > 0) {
        // Further down, the reads that find where the page starts.
        std::pair<Statement, Statement> reads = sendListStart(mDB, inUserID, page.skip);
        mLeftOutRead = reads.first;
        mAtRead = reads.second;
        return;
    }
    mListRead = mDB->prepare(kHouseListPostgres);
    mListRead->bind(1, inUserID)
        .bind(2, now())
        .bind(3, page.limit + 1)
        .bind(4, INT_MAX)
        .bind(5, 0)
        .prefetch();
}

std::string GameServer::listLoggedRobberies(int inUserID, const FormFields &inFields) {
    ListPage page;
    if (!readListPage(inFields, &page)) {
        return kDenied;
    }
    HouseRecord house;
    if (!readHouse(inUserID, &house)) {
        return kDenied;
    }
    Statement query = mDB->prepare(
        "SELECT id, robber_name, money_taken, bounty, num_steps, robber_died, viewed"
        " FROM robbery_logs WHERE victim_id = ? AND victim_life = ? ORDER BY id DESC");
    query.bind(1, inUserID).bind(2, house.life);
    PageBuilder builder(page);
    while (builder.wanted() && query.step()) {
        std::string robber = query.getText(1);
        if (!matchesSearch(robber, page.words) || !builder.nextOnPage()) {
            continue;
        }
        builder.add(std::to_string(query.getInt(0)) + "#You#" + robber + "#" +
                    (query.getInt(3) ? "b" : "") + std::to_string(query.getInt(2)) + "#" +
                    std::to_string(query.getInt(4)) + "#" + std::to_string(query.getInt(5)) + "#" +
                    (query.getInt(6) ? "0" : "1"));
    }
    query.reset();
    return builder.answer();
}

// ---------------------------------------------------------------- tapes

std::string GameServer::getRobberyLog(int inUserID, bool inAdmin, const FormFields &inFields) {
    long long logID;
    if (!getIntField(inFields, "log_id", 1, LLONG_MAX / 2, &logID)) {
        return kDenied;
    }
    Statement query = mDB->prepare(
        "SELECT victim_id, victim_name, robber_id, robber_name, start_map, backpack, move_list,"
        " money_taken, bounty, wife_money, music_seed, wife_name, son_name, daughter_name"
        " FROM robbery_logs WHERE id = ?");
    query.bind(1, logID);
    if (!query.step()) {
        return kDenied;
    }
    int victim = (int)query.getInt(0);
    if (victim != inUserID && !inAdmin) {
        query.reset();
        return kDenied;
    }
    std::string answer = nameFor(inUserID, (int)query.getInt(2), query.getText(3)) + " " +
                         nameFor(inUserID, victim, query.getText(1)) + " " + query.getText(4) +
                         " " + query.getText(5) + " " + query.getText(6) + " " +
                         (query.getInt(8) ? "b" : "") + std::to_string(query.getInt(7)) + " " +
                         std::to_string(query.getInt(9)) + " " + std::to_string(query.getInt(10)) +
                         " " + query.getText(11) + " " + query.getText(12) + " " +
                         query.getText(13) + " OK";
    query.reset();
    if (victim == inUserID) {
        mDB->prepare("UPDATE robbery_logs SET viewed = 1 WHERE id = ?").bind(1, logID).run();
    }
    return answer;
}

std::string GameServer::getSelfTestLog(int inUserID, bool inAdmin, const FormFields &inFields) {
    long long ownerID;
    const std::string *name = inFields.find("house_owner_character_name");
    if (!getIntField(inFields, "house_owner_id", 1, INT_MAX, &ownerID) || name == nullptr) {
        return kDenied;
    }
    if (!inAdmin && ownerID != inUserID) {
        return kDenied;
    }
    HouseRecord house;
    if (!readHouse((int)ownerID, &house) || house.characterName != *name ||
        house.selfTestMoves.empty() || house.selfTestMap.empty()) {
        return kDenied;
    }
    return nameFor(inUserID, (int)ownerID, house.characterName) + " " + house.selfTestMap + " " +
           house.selfTestMoves + " " + std::to_string(house.selfTestWifeMoney) + " " +
           std::to_string(house.musicSeed) + " " + house.wifeName + " " + house.sonName + " " +
           house.daughterName + " OK";
}
