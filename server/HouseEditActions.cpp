// The game actions: the own house, lists, robberies, tapes and auctions.
#include "GameServer.h"

#include <algorithm>
#include <climits>

#include "GameRecords.h"
#include "RequestHelpers.h"
#include "ServerCrypto.h"
#include "ServerLog.h"

using namespace requestHelpers;

// ---------------------------------------------------------------- own house

std::string GameServer::startEditHouse(int inUserID) {
    forfeitOpenCheckout(inUserID);
    mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();

    // The house, locked, and then whether anyone holds it: a robbery
    // starting elsewhere waits for this.
    Statement houseRow = houseQuery(mDB, inUserID, true).prefetch();
    Statement held = checkoutsOnHouse(inUserID).prefetch();
    HouseRecord house;
    if (!readHouseRow(&houseRow, inUserID, &house)) {
        return kDenied;
    }
    bool changed = false;
    if (houseCheckedOut(&held, &changed)) {
        return kDenied;
    }
    if (changed && !loadHouse(inUserID, &house)) {
        return kDenied;
    }

    // Wages since the last visit, a capped number of whole periods.
    HouseMap map;
    bool mapOK = parseHouseMap(house.map, mCatalog, 13, 14, &map);
    long long t = now();
    long long periods = (t - house.lastPaidAt) / mConfig.paymentPeriodSeconds;
    if (periods > mConfig.maxPaymentsPerVisit) {
        periods = mConfig.maxPaymentsPerVisit;
    }
    long long youPaid = 0, wifePaid = 0;
    if (periods >= 1) {
        youPaid = periods * mConfig.playerWage;
        if (mapOK && isWifeLiving(map, mCatalog)) {
            wifePaid = periods * mConfig.wifeWage;
        }
        house.money += youPaid + wifePaid;
        house.lastPaidAt += periods * mConfig.paymentPeriodSeconds;
        // Time beyond the cap is not owed later.
        if (t - house.lastPaidAt >= mConfig.paymentPeriodSeconds) {
            house.lastPaidAt = t;
        }
        saveHouse(house);
    } else {
        periods = 0;
    }

    mDB->prepare("INSERT INTO checkouts(user_id, kind, house_id, house_life, status, started_at,"
                 " last_touch, deadline, self_test_running, price_list, start_map,"
                 " start_backpack, wife_money, vault_money)"
                 " VALUES(?, 'edit', ?, ?, 'open', ?, ?, 0, 0, ?, ?, ?, 0, 0)")
        .bind(1, inUserID)
        .bind(2, inUserID)
        .bind(3, house.life)
        .bind(4, t)
        .bind(5, t)
        .bind(6, mPriceList)
        .bind(7, house.map)
        .bind(8, house.backpack)
        .run();

    Statement tapes =
        mDB->prepare("SELECT COUNT(*) FROM robbery_logs WHERE victim_id = ? AND victim_life = ?");
    tapes.bind(1, inUserID).bind(2, house.life);
    long long tapeCount = tapes.step() ? tapes.getInt(0) : 0;
    tapes.reset();

    return house.map + " " + house.vault + " " + house.backpack + " " + house.gallery + " " +
           mPriceList + " " + std::to_string(house.money) + " " +
           std::to_string(house.mustSelfTest) + " " + std::to_string(house.musicSeed) + " " +
           house.wifeName + " " + house.sonName + " " + house.daughterName + " " +
           std::to_string(periods) + " " + std::to_string(youPaid) + " " +
           std::to_string(wifePaid) + " " + std::to_string(tapeCount) + " OK";
}

std::string GameServer::pingHouse(int inUserID) {
    CheckoutRecord checkout;
    if (!loadCheckout(inUserID, &checkout)) {
        return kDenied;
    }
    if (checkout.status != "open") {
        return "OUT_OF_TIME";
    }
    if (mMode == "going_down") {
        return "OK\nSERVER_GOING_DOWN";
    }
    return "OK";
}

std::string GameServer::selfTestNotice(int inUserID, bool inStarting) {
    CheckoutRecord checkout;
    if (!loadCheckout(inUserID, &checkout)) {
        return kDenied;
    }
    if (checkout.status != "open") {
        return "OUT_OF_TIME";
    }
    if (checkout.kind != "edit") {
        return kDenied;
    }
    mDB->prepare("UPDATE checkouts SET self_test_running = ? WHERE user_id = ?")
        .bind(1, inStarting ? 1 : 0)
        .bind(2, inUserID)
        .run();
    return "OK";
}

// Everything a check-in of an edit claims, worked out from the house and
// checkout as stored and the fields as sent, without touching the database:
// the same plan is made outside the lock (to replay its self test there)
// and under it (to apply it).  Null, or why it is refused.
const char *GameServer::planEditCheckIn(const HouseRecord &inHouse,
                                        const CheckoutRecord &inCheckout,
                                        const FormFields &inFields, long long inDied,
                                        EditCheckIn *outPlan) const {
    EditCheckIn &plan = *outPlan;
    if (inHouse.life != inCheckout.houseLife) {
        return "house changed";
    }
    const char *names[] = {"house_map",    "vault_contents", "backpack_contents",
                           "gallery_contents", "price_list", "purchase_list",
                           "sell_list",    "self_test_move_list", "family_exit_paths"};
    for (const char *name : names) {
        if (inFields.find(name) == nullptr) {
            return "a field is missing";
        }
    }
    if (*inFields.find("price_list") != inCheckout.priceList) {
        return "not the price list of this checkout";
    }
    HouseMap before;
    HouseMap &after = plan.after;
    if (!parseHouseMap(inCheckout.startMap, mCatalog, 13, 14, &before) ||
        !parseHouseMap(*inFields.find("house_map"), mCatalog, 13, 14, &after)) {
        return "unreadable house map";
    }
    if (after.size != before.size) {
        return "house size changed";
    }
    if (after.cells[(size_t)after.startIndex()].id != kFloorID) {
        return "start tile not empty";
    }
    if (after.countFloorID(kVaultID) != 1) {
        return "not exactly one vault";
    }
    std::vector<int> mandatoryBefore, mandatoryAfter;
    for (size_t i = 0; i < after.cells.size(); i++) {
        const MapCell &u = before.cells[i];
        const MapCell &c = after.cells[i];
        bool permanentBefore = mCatalog.hasProperty(u.id, u.state, kPermanent);
        bool permanentAfter = mCatalog.hasProperty(c.id, c.state, kPermanent);
        if ((permanentBefore || permanentAfter) && (u.id != c.id || u.state != c.state)) {
            return "a permanent cell changed";
        }
        if (mCatalog.hasProperty(u.id, 0, kMandatory)) {
            mandatoryBefore.push_back(u.id);
        }
        if (mCatalog.hasProperty(c.id, 0, kMandatory)) {
            mandatoryAfter.push_back(c.id);
        }
    }
    std::sort(mandatoryBefore.begin(), mandatoryBefore.end());
    std::sort(mandatoryAfter.begin(), mandatoryAfter.end());
    if (mandatoryBefore != mandatoryAfter) {
        return "mandatory objects added or removed";
    }
    if (!allFamilyHaveExitPaths(after, mCatalog)) {
        return "a family member has no way out";
    }

    // The edit cost, recomputed from the map itself.
    long long editCost = 0;
    for (const auto &entry : computeEditDiff(before, after, mCatalog)) {
        int price;
        if (!priceOf(entry.first, &price)) {
            return "an object that is not for sale";
        }
        editCost += (long long)entry.second * price;
    }

    plan.afterText = writeHouseMap(after, mCatalog);
    std::vector<MoveEntry> selfTestMoves;
    if (!parseMoveList(*inFields.find("self_test_move_list"), (int)after.cells.size(),
                       &selfTestMoves)) {
        return "unreadable move list";
    }
    // Tools: nothing appears or vanishes except what was bought and sold.
    QuantityList oldVault, oldBackpack, bought, sold;
    QuantityList &newVault = plan.vault, &newBackpack = plan.backpack;
    if (!parseQuantityList(inHouse.vault, 1, &oldVault) ||
        !parseQuantityList(inHouse.backpack, 1, &oldBackpack) ||
        !parseQuantityList(*inFields.find("vault_contents"), 1, &newVault) ||
        !parseQuantityList(*inFields.find("backpack_contents"), 1, &newBackpack) ||
        !parseQuantityList(*inFields.find("purchase_list"), 0, &bought) ||
        !parseQuantityList(*inFields.find("sell_list"), 0, &sold)) {
        return "unreadable tool list";
    }
    if (newBackpack.size() > 8 || newVault.size() > 48 || hasDuplicateIDs(newVault) ||
        hasDuplicateIDs(newBackpack)) {
        return "tool lists over their slots";
    }
    QuantityList toolIDs;
    for (const QuantityList *list : {&oldVault, &oldBackpack, &newVault, &newBackpack, &bought, &sold}) {
        for (const auto &record : *list) {
            if (!mCatalog.isTool(record.first)) {
                return "not a tool";
            }
            addQuantity(&toolIDs, record.first, 0);
        }
    }
    long long toolMoney = 0;
    for (const auto &record : toolIDs) {
        int id = record.first;
        long long had = totalQuantity(oldVault, id) + totalQuantity(oldBackpack, id);
        long long has = totalQuantity(newVault, id) + totalQuantity(newBackpack, id);
        long long in = totalQuantity(bought, id), out = totalQuantity(sold, id);
        int price = 0;
        if ((in > 0 || out > 0) && !priceOf(id, &price)) {
            return "a tool that is not for sale";
        }
        if (had + in - out != has || had + in - out < 0) {
            return "tools do not add up";
        }
        toolMoney += in * price - out * (price / 2);
    }
    plan.money = inHouse.money - editCost - toolMoney;
    if (plan.money < 0) {
        return "not enough money";
    }

    plan.selfTest = inDied != 2;
    if (!plan.selfTest) {
        if (inHouse.mustSelfTest ||
            normalizedHouseMap(after, mCatalog) != normalizedHouseMap(before, mCatalog)) {
            return "a changed house needs a self test";
        }
    } else {
        plan.claim.map = &after;
        plan.claim.moves = selfTestMoves;
        // The self test ran with the money left after this visit's spending.
        plan.claim.wifeMoney = isWifeLiving(after, mCatalog) ? (int)(plan.money / 2) : 0;
    }

    std::vector<int> oldGallery;
    if (!parseIDList(inHouse.gallery, &oldGallery) ||
        !parseIDList(*inFields.find("gallery_contents"), &plan.gallery)) {
        return "unreadable gallery";
    }
    std::vector<int> sortedOld = oldGallery, sortedNew = plan.gallery;
    std::sort(sortedOld.begin(), sortedOld.end());
    std::sort(sortedNew.begin(), sortedNew.end());
    if (sortedOld != sortedNew) {
        return "the gallery is not the one held";
    }
    return nullptr;
}

std::string GameServer::endEditHouse(int inUserID, const FormFields &inFields) {
    CheckoutRecord checkout;
    if (!loadCheckout(inUserID, &checkout) || checkout.kind != "edit") {
        return kDenied;
    }
    if (checkout.status != "open") {
        return "OUT_OF_TIME";
    }
    long long died;
    if (!getIntField(inFields, "died", 0, 2, &died)) {
        return kDenied;
    }
    if (died == 1) {
        // Killed in the self test, or gave up: a new life, nothing else read.
        killUser(inUserID, false);
        return "OK";
    }

    // From here any refusal drops the checkout without penalty, so a check-in
    // that failed can never later expire into a death.
    auto refuse = [&](const char *inWhy) {
        serverLogInfo("user %d check-in refused: %s", inUserID, inWhy);
        mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();
        return kDenied;
    };

    HouseRecord house;
    if (!loadHouse(inUserID, &house)) {
        return refuse("house changed");
    }
    EditCheckIn plan;
    if (const char *why = planEditCheckIn(house, checkout, inFields, died, &plan)) {
        return refuse(why);
    }
    if (plan.selfTest) {
        std::string why;
        if (!checkSelfTestOnce(plan.claim, &why)) {
            serverLogInfo("user %d self test refused: %s", inUserID, why.c_str());
            return refuse("self test");
        }
    }

    house.map = plan.afterText;
    house.vault = writeQuantityList(plan.vault);
    house.backpack = writeQuantityList(plan.backpack);
    house.gallery = writeIDList(plan.gallery);
    house.money = plan.money;
    house.mustSelfTest = 0;
    if (died == 0) {
        house.selfTestMap = plan.afterText;
        house.selfTestMoves = *inFields.find("self_test_move_list");
        house.selfTestWifeMoney = isWifeLiving(plan.after, mCatalog) ? (int)(plan.money / 2) : 0;
    }
    saveHouse(house);
    mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();
    return "OK";
}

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
    if (inFields.find("skip") != nullptr && !getIntField(inFields, "skip", -1000000, 1000000, &skip)) {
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
        mDB->prepare("INSERT INTO ignores(user_id, character_name) VALUES(?, ?)"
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

// ---------------------------------------------------------------- robbery

std::string GameServer::startRobHouse(int inUserID, const FormFields &inFields) {
    long long targetID;
    const std::string *targetName = inFields.find("to_rob_character_name");
    const std::string *key = inFields.find("map_encryption_key");
    if (!getIntField(inFields, "to_rob_home_id", 1, INT_MAX, &targetID) || targetName == nullptr ||
        key == nullptr || !isHex40(*key)) {
        return kDenied;
    }
    forfeitOpenCheckout(inUserID);
    mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();

    // The target, locked, and then its owner and whether anyone holds it:
    // of two robbers (or the owner) racing for the house, the later waits
    // for the lock and then finds it taken.
    HouseRecord target, robber;
    Statement targetRow = houseQuery(mDB, (int)targetID, true).prefetch();
    Statement owner = mDB->prepare("SELECT permadead FROM users WHERE id = ?");
    owner.bind(1, targetID).prefetch();
    Statement held = checkoutsOnHouse((int)targetID).prefetch();
    Statement robberRow = houseQuery(mDB, inUserID, false).prefetch();
    bool targetRead = readHouseRow(&targetRow, (int)targetID, &target);
    bool ownerAlive = owner.step() && owner.getInt(0) == 0;
    owner.reset();
    bool robberRead = readHouseRow(&robberRow, inUserID, &robber);
    if (!ownerAlive || !targetRead || target.characterName != *targetName) {
        return "RECLAIMED";
    }
    if (targetID == inUserID) {
        return kDenied;
    }
    bool changed = false;
    if (houseCheckedOut(&held, &changed)) {
        return kDenied;
    }
    if (changed && (!loadHouse((int)targetID, &target) || target.characterName != *targetName)) {
        return "RECLAIMED";
    }
    Statement chill = mDB->prepare("SELECT 1 FROM chills WHERE robber_id = ? AND house_id = ? AND until > ?");
    chill.bind(1, inUserID).bind(2, targetID).bind(3, now());
    bool chilling = chill.step();
    chill.reset();
    if (chilling) {
        return "CHILLING";
    }
    HouseMap map;
    if (!robberRead || !parseHouseMap(target.map, mCatalog, 13, 14, &map)) {
        return kDenied;
    }
    long long wifeMoney = isWifeLiving(map, mCatalog) ? target.money / 2 : 0;
    long long t = now();
    mDB->prepare("INSERT INTO checkouts(user_id, kind, house_id, house_life, status, started_at,"
                 " last_touch, deadline, self_test_running, price_list, start_map,"
                 " start_backpack, wife_money, vault_money)"
                 " VALUES(?, 'rob', ?, ?, 'open', ?, ?, ?, 0, '', ?, ?, ?, ?)")
        .bind(1, inUserID)
        .bind(2, targetID)
        .bind(3, target.life)
        .bind(4, t)
        .bind(5, t)
        .bind(6, t + mConfig.robMaxSeconds)
        .bind(7, target.map)
        .bind(8, robber.backpack)
        .bind(9, wifeMoney)
        .bind(10, target.money - wifeMoney)
        .run();
    target.robAttempts++;
    saveHouse(target);

    std::string cipher = mapEncrypt(*key, mConfig.sharedServerSecret, target.map);
    wipeString(&target.map);
    return target.characterName + " " + cipher + " " + robber.backpack + " " + target.gallery +
           " " + std::to_string(wifeMoney) + " " + std::to_string(target.musicSeed) + " " +
           target.wifeName + " " + target.sonName + " " + target.daughterName + " " +
           std::to_string(mConfig.robMaxSeconds) + " OK";
}

// The claim of a robbery's check-in, read from the checkout and the fields
// alone (outside the lock as under it).  Null, or why it is refused.
const char *GameServer::planRobCheckIn(const CheckoutRecord &inCheckout, const FormFields &inFields,
                                       RobCheckIn *outPlan) const {
    long long success, wifeKilledRobber, wifeKilled, wifeRobbed, familyKilled;
    const std::string *backpackText = inFields.find("backpack_contents");
    const std::string *moveText = inFields.find("move_list");
    const std::string *key = inFields.find("map_encryption_key");
    const std::string *cipher = inFields.find("encrypted_house_map");
    if (!getIntField(inFields, "success", 0, 2, &success) ||
        !getIntField(inFields, "wife_killed_robber", 0, 1, &wifeKilledRobber) ||
        !getIntField(inFields, "wife_killed", 0, 1, &wifeKilled) ||
        !getIntField(inFields, "wife_robbed", 0, 1, &wifeRobbed) ||
        !getIntField(inFields, "family_killed_count", 0, 1000, &familyKilled) ||
        backpackText == nullptr || moveText == nullptr || key == nullptr || !isHex40(*key) ||
        cipher == nullptr || cipher->size() > 200000) {
        return "malformed fields";
    }

    std::string finalText = mapDecrypt(*key, mConfig.sharedServerSecret, *cipher);
    RobberyClaim &claim = outPlan->claim;
    bool mapsOK = parseHouseMap(inCheckout.startMap, mCatalog, 13, 14, &outPlan->startMap) &&
                  parseHouseMap(finalText, mCatalog, 13, 14, &outPlan->finalMap);
    wipeString(&finalText);
    if (!mapsOK || !parseQuantityList(inCheckout.startBackpack, 1, &claim.startBackpack) ||
        !parseQuantityList(*backpackText, 1, &claim.endBackpack) ||
        !parseMoveList(*moveText, (int)outPlan->startMap.cells.size(), &claim.moves) ||
        claim.endBackpack.size() > 8 || hasDuplicateIDs(claim.endBackpack)) {
        return "unreadable map, backpack or moves";
    }
    claim.startMap = &outPlan->startMap;
    claim.finalMap = &outPlan->finalMap;
    claim.success = (int)success;
    claim.wifeKilledRobber = (int)wifeKilledRobber;
    claim.wifeKilled = (int)wifeKilled;
    claim.wifeRobbed = (int)wifeRobbed;
    claim.familyKilledCount = (int)familyKilled;
    claim.wifeMoney = inCheckout.wifeMoney;
    return nullptr;
}

std::string GameServer::endRobHouse(int inUserID, const FormFields &inFields) {
    CheckoutRecord checkout;
    if (!loadCheckout(inUserID, &checkout) || checkout.kind != "rob") {
        return kDenied;
    }
    if (checkout.status != "open") {
        return "OUT_OF_TIME";
    }
    auto refuse = [&](const char *inWhy) {
        serverLogInfo("user %d robbery check-in refused: %s", inUserID, inWhy);
        mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();
        return kDenied;
    };
    RobCheckIn plan;
    if (const char *why = planRobCheckIn(checkout, inFields, &plan)) {
        return refuse(why);
    }
    RobberyClaim &claim = plan.claim;
    std::string why;
    if (!checkRobberyOnce(claim, &why)) {
        serverLogInfo("user %d robbery refused: %s", inUserID, why.c_str());
        return refuse("robbery");
    }
    const long long success = claim.success;
    const long long wifeRobbed = claim.wifeRobbed;
    const HouseMap &startMap = plan.startMap;
    const HouseMap &finalMap = plan.finalMap;
    const std::string *moveText = inFields.find("move_list");

    // Both houses locked in the order of their ids, as every writer that
    // locks two does, so two robbers of each other's houses cannot
    // deadlock.
    HouseRecord robber, target;
    bool robberHoused, targetLoaded;
    if (checkout.houseID < inUserID) {
        targetLoaded = loadHouse(checkout.houseID, &target);
        robberHoused = loadHouse(inUserID, &robber);
    } else {
        robberHoused = loadHouse(inUserID, &robber);
        targetLoaded = loadHouse(checkout.houseID, &target);
    }
    if (!robberHoused) {
        return refuse("robber has no house");
    }
    bool targetSame = targetLoaded && target.life == checkout.houseLife;
    mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();
    robber.backpack = writeQuantityList(claim.endBackpack);

    if (!targetSame) {
        // The owner died elsewhere meanwhile: that house is gone.
        saveHouse(robber);
        if (success == 0) {
            killUser(inUserID, false);
        }
        return "0 # # OK";
    }

    long long taken = 0;
    QuantityList stolenTools;
    std::vector<int> stolenPaintings;
    if (success == 1) {
        taken = checkout.vaultMoney + (wifeRobbed ? checkout.wifeMoney : 0);
        parseQuantityList(target.vault, 1, &stolenTools);
        parseIDList(target.gallery, &stolenPaintings);
    } else if (success == 2 && wifeRobbed) {
        taken = checkout.wifeMoney;
    }
    taken = std::max(0LL, std::min(taken, target.money));

    std::string finalCanonical = writeHouseMap(finalMap, mCatalog);
    if (normalizedHouseMap(finalMap, mCatalog) != normalizedHouseMap(startMap, mCatalog)) {
        target.mustSelfTest = 1;
    }
    target.map = finalCanonical;
    target.money -= taken;
    if (success == 1) {
        target.vault = "#";
        target.gallery = "#";
    }
    target.lastRobberName = robber.characterName;
    target.lastRobberID = inUserID;
    if (success == 0) {
        target.robberDeaths++;
    }
    saveHouse(target);

    robber.money += taken;
    QuantityList vault;
    parseQuantityList(robber.vault, 1, &vault);
    for (const auto &record : stolenTools) {
        bool present = false;
        for (const auto &held : vault) {
            present = present || held.first == record.first;
        }
        // The vault has 48 slots; kinds beyond them are lost.
        if (present || vault.size() < 48) {
            addQuantity(&vault, record.first, record.second);
        }
    }
    robber.vault = writeQuantityList(vault);
    std::vector<int> gallery;
    parseIDList(robber.gallery, &gallery);
    for (int painting : stolenPaintings) {
        gallery.push_back(painting);
        mDB->prepare("UPDATE paintings SET owner_id = ? WHERE painting_id = ?")
            .bind(1, inUserID)
            .bind(2, painting)
            .run();
    }
    robber.gallery = writeIDList(gallery);
    saveHouse(robber);

    int steps = 0;
    for (const MoveEntry &move : claim.moves) {
        steps += move.kind != 'S';
    }
    mDB->prepare("INSERT INTO robbery_logs(victim_id, victim_life, victim_name, robber_id,"
                 " robber_name, start_map, backpack, move_list, money_taken, bounty, wife_money,"
                 " music_seed, wife_name, son_name, daughter_name, success, robber_died,"
                 " num_steps, viewed, created_at)"
                 " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,?)")
        .bind(1, target.userID)
        .bind(2, target.life)
        .bind(3, target.characterName)
        .bind(4, inUserID)
        .bind(5, robber.characterName)
        .bind(6, checkout.startMap)
        .bind(7, checkout.startBackpack)
        .bind(8, *moveText)
        .bind(9, taken)
        .bind(10, target.bounty)
        .bind(11, checkout.wifeMoney)
        .bind(12, target.musicSeed)
        .bind(13, target.wifeName)
        .bind(14, target.sonName)
        .bind(15, target.daughterName)
        .bind(16, success)
        .bind(17, success == 0 ? 1 : 0)
        .bind(18, steps)
        .bind(19, now())
        .run();

    if (success == 0) {
        killUser(inUserID, false);
        return "0 # # OK";
    }
    mDB->prepare("INSERT INTO chills(robber_id, house_id, until) VALUES(?, ?, ?)"
                 " ON CONFLICT(robber_id, house_id) DO UPDATE SET until = excluded.until")
        .bind(1, inUserID)
        .bind(2, target.userID)
        .bind(3, now() + mConfig.chillSeconds)
        .run();
    return std::to_string(taken) + " " + writeQuantityList(stolenTools) + " " +
           writeIDList(stolenPaintings) + " OK";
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
    std::string answer =
        nameFor(inUserID, (int)query.getInt(2), query.getText(3)) + " " +
        nameFor(inUserID, victim, query.getText(1)) + " " + query.getText(4) + " " +
        query.getText(5) + " " + query.getText(6) + " " + (query.getInt(8) ? "b" : "") +
        std::to_string(query.getInt(7)) + " " + std::to_string(query.getInt(9)) + " " +
        std::to_string(query.getInt(10)) + " " + query.getText(11) + " " + query.getText(12) +
        " " + query.getText(13) + " OK";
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

// ---------------------------------------------------------------- auctions

std::string GameServer::listAuctions() {
    long long period = mConfig.auctionPeriodSeconds;
    long long secondsLeft = period - (now() % period + period) % period;
    std::string answer = std::to_string(secondsLeft);
    Statement query = mDB->prepare(
        "SELECT painting_id, listed_at FROM paintings WHERE owner_id IS NULL ORDER BY painting_id");
    while (query.step()) {
        answer += " " + std::to_string(query.getInt(0)) + "#" +
                  std::to_string(auctionPrice(query.getInt(1)));
    }
    query.reset();
    return answer + " OK";
}

std::string GameServer::buyAuction(int inUserID, const FormFields &inFields) {
    long long paintingID;
    if (!getIntField(inFields, "object_id", 0, INT_MAX, &paintingID)) {
        return kDenied;
    }
    CheckoutRecord checkout;
    if (!loadCheckout(inUserID, &checkout) || checkout.kind != "edit" ||
        checkout.status != "open" || checkout.selfTestRunning) {
        return kDenied;
    }
    // The house, then the painting: of two buyers the later waits for the
    // lot and then finds it sold.
    HouseRecord house;
    if (!loadHouse(inUserID, &house)) {
        return kDenied;
    }
    Statement lot = mDB->prepare(
        "SELECT listed_at FROM paintings WHERE painting_id = ? AND owner_id IS NULL"
        " FOR NO KEY UPDATE");
    lot.bind(1, paintingID);
    if (!lot.step()) {
        return kDenied;
    }
    int price = auctionPrice(lot.getInt(0));
    lot.reset();
    if (house.money < price) {
        return kDenied;
    }
    house.money -= price;
    std::vector<int> gallery;
    parseIDList(house.gallery, &gallery);
    gallery.insert(gallery.begin(), (int)paintingID);
    house.gallery = writeIDList(gallery);
    saveHouse(house);
    mDB->prepare("UPDATE paintings SET owner_id = ? WHERE painting_id = ?")
        .bind(1, inUserID)
        .bind(2, paintingID)
        .run();
    return std::to_string(price) + " OK";
}

