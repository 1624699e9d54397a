// The list actions (houses, logged robberies) and the tapes (robbery and
// self-test logs).
#include "GameServer.h"

#include <algorithm>
#include <climits>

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
    explicit PageBuilder(const ListPage &inPage) : mPage(inPage) {}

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
    long long mMatched = 0;
    std::string mAnswer;
};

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

    // Houses in list order straight from the index on money; each one's
    // conditions are looked up by key, and reading stops after the page.
    // SQLite is told the index and hands rows over as they are read;
    // PostgreSQL's planner finds the index, and its answer is sent whole, so
    // it is told where the page ends (a name search reads on to the end).
    static const char *const kHouseListSQLite =
        "SELECT h.user_id, h.character_name, h.last_robber_name, h.last_robber_id, h.money,"
        " h.bounty, h.rob_attempts, h.robber_deaths,"
        " EXISTS(SELECT 1 FROM chills c WHERE c.robber_id = ?1 AND c.house_id = h.user_id"
        "        AND c.until > ?2)"
        " FROM houses h INDEXED BY houses_by_money CROSS JOIN users u ON u.id = h.user_id"
        " WHERE h.user_id != ?1 AND u.permadead = 0"
        " AND NOT EXISTS(SELECT 1 FROM checkouts k WHERE k.house_id = h.user_id"
        "                AND k.status = 'open')"
        " AND NOT EXISTS(SELECT 1 FROM ignores i WHERE i.user_id = ?1"
        "                AND i.character_name = h.character_name)"
        " ORDER BY h.money DESC, h.user_id ASC";
    static const char *const kHouseListPostgres =
        "SELECT h.user_id, h.character_name, h.last_robber_name, h.last_robber_id, h.money,"
        " h.bounty, h.rob_attempts, h.robber_deaths,"
        " EXISTS(SELECT 1 FROM chills c WHERE c.robber_id = ?1 AND c.house_id = h.user_id"
        "        AND c.until > ?2)"
        " FROM houses h JOIN users u ON u.id = h.user_id"
        " WHERE h.user_id != ?1 AND u.permadead = 0"
        " AND NOT EXISTS(SELECT 1 FROM checkouts k WHERE k.house_id = h.user_id"
        "                AND k.status = 'open')"
        " AND NOT EXISTS(SELECT 1 FROM ignores i WHERE i.user_id = ?1"
        "                AND i.character_name = h.character_name)"
        " ORDER BY h.money DESC, h.user_id ASC LIMIT ?3";
    bool postgres = mDB->kind() == Database::Kind::POSTGRES;
    Statement query = mDB->prepare(postgres ? kHouseListPostgres : kHouseListSQLite);
    query.bind(1, inUserID).bind(2, now());
    if (postgres) {
        if (page.words.empty()) {
            query.bind(3, page.skip + page.limit + 1);
        } else {
            query.bindNull(3);
        }
    }
    PageBuilder builder(page);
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
