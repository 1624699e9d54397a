// Test hooks and the administration commands.
#include "GameServer.h"

#include <algorithm>
#include <climits>

#include "GameRecords.h"
#include "RequestHelpers.h"
#include "ServerCrypto.h"
#include "ServerLog.h"

using namespace requestHelpers;

// ---------------------------------------------------------------- test hooks

std::string GameServer::handleTestAction(const std::string &inAction, const FormFields &inFields) {
    // The offset replaces the earlier one, it is not added: sending 60 twice leaves 60.
    if (inAction == "test_set_clock") {
        long long offset;
        if (!getIntField(inFields, "offset", -1000000000LL, 1000000000LL, &offset)) {
            return kDenied;
        }
        *mClockOffset = offset;
        return "OK";
    }
    if (inAction == "test_get_state") {
        long long userID;
        HouseRecord house;
        // The state is reported only for a user whose house can be read; otherwise the answer is a
        // denial, not an object with blank fields.
        if (!getIntField(inFields, "user_id", 1, INT_MAX, &userID) ||
            !readHouse((int)userID, &house)) {
            return kDenied;
        }
        CheckoutRecord checkout;
        bool hasCheckout = loadCheckout((int)userID, &checkout);
        Statement user = mDB->prepare("SELECT deaths, permadead, last_seq FROM users WHERE id = ?");
        user.bind(1, userID);
        long long deaths = 0, permadead = 0, lastSeq = 0;
        if (user.step()) {
            deaths = user.getInt(0);
            permadead = user.getInt(1);
            lastSeq = user.getInt(2);
        }
        user.reset();
        // Names and lists hold only letters, digits and "#:,!@_", so they need
        // no JSON escaping.
        return std::string("{") + "\"life\":" + std::to_string(house.life) +
               ",\"character_name\":\"" + house.characterName +
               "\",\"money\":" + std::to_string(house.money) + ",\"map\":\"" + house.map +
               "\",\"vault\":\"" + house.vault + "\",\"backpack\":\"" + house.backpack +
               "\",\"gallery\":\"" + house.gallery +
               "\",\"must_self_test\":" + std::to_string(house.mustSelfTest) +
               ",\"rob_attempts\":" + std::to_string(house.robAttempts) +
               ",\"robber_deaths\":" + std::to_string(house.robberDeaths) +
               ",\"last_robber_name\":\"" + house.lastRobberName +
               "\",\"deaths\":" + std::to_string(deaths) +
               ",\"permadead\":" + std::to_string(permadead) +
               ",\"last_seq\":" + std::to_string(lastSeq) + ",\"checkout\":" +
               (hasCheckout
                    ? "{\"kind\":\"" + checkout.kind + "\",\"status\":\"" + checkout.status +
                          "\",\"house_id\":" + std::to_string(checkout.houseID) +
                          ",\"self_test_running\":" + std::to_string(checkout.selfTestRunning) + "}"
                    : std::string("null")) +
               "}";
    }
    // Reached by action names that match neither hook.
    return kDenied;
}

// ---------------------------------------------------------------- administration

bool GameServer::addUser(const std::string &inEmail, bool inAdmin, std::string *outCode,
                         std::string *outError) {
    // Held until the method returns, so no other method that takes mLock can add the same address
    // between the lookup and the insert below.
    std::lock_guard<std::mutex> hold(mLock);
    std::string email = lowerCase(inEmail);
    bool shapeOK = !email.empty() && email.size() <= 254 && email.find('@') != std::string::npos;
    for (char c : email) {
        // Leaves only the byte values 33 to 126, which shuts out spaces, control characters and
        // everything outside ASCII.
        shapeOK = shapeOK && c > 32 && c < 127;
    }
    if (!shapeOK) {
        *outError = "not an e-mail address";
        return false;
    }
    // Drawn before the transaction begins, so a failing random source leaves nothing to roll back.
    std::string code = makeDownloadCode();
    if (code.empty()) {
        *outError = "no random source";
        return false;
    }
    if (!mDB->begin()) {
        *outError = "database busy";
        return false;
    }
    Statement exists = mDB->prepare("SELECT 1 FROM users WHERE email = ?");
    exists.bind(1, email);
    bool taken = exists.step();
    exists.reset();
    if (taken) {
        mDB->rollback();
        *outError = "that e-mail already has an account";
        return false;
    }
    Statement insert = mDB->prepare(
        "INSERT INTO users(email, download_code, is_admin, is_npc, created_at)"
        " VALUES(?, ?, ?, ?, ?) RETURNING id");
    // The fourth value marks the account as an NPC when the address ends in "@local.invalid",
    // which is 14 characters, with at least one more in front. Such accounts enter the count from
    // which seedHouses picks its next number.
    insert.bind(1, email)
        .bind(2, code)
        .bind(3, inAdmin ? 1 : 0)
        .bind(4, email.size() > 14 && email.compare(email.size() - 14, 14, "@local.invalid") == 0)
        .bind(5, now());
    HouseRecord house;
    house.userID = insert.step() ? (int)insert.getInt(0) : 0;
    insert.run();
    // The user and the house are written in the same transaction, so the commit stores both or
    // neither.
    newLife(&house, true);
    saveHouse(house);
    if (!mDB->commit()) {
        *outError = "cannot store the account";
        return false;
    }
    *outCode = code;
    return true;
}

bool GameServer::setAdmin(const std::string &inEmail, bool inAdmin, std::string *outError) {
    std::lock_guard<std::mutex> hold(mLock);
    if (!mDB->begin()) {
        *outError = "database busy";
        return false;
    }
    // Addresses are stored in lower case by addUser, so the given one is lowered before it is
    // compared.
    mDB->prepare("UPDATE users SET is_admin = ? WHERE email = ?")
        .bind(1, inAdmin ? 1 : 0)
        .bind(2, lowerCase(inEmail))
        .run();
    // Taken straight after the update, before the commit, so that the count still refers to this
    // statement.
    bool found = mDB->changes() == 1;
    // The commit runs even when no row matched, so a mistyped address does not leave the
    // transaction open. The value of found then selects the message.
    if (!mDB->commit() || !found) {
        *outError = found ? "cannot store the change" : "no such account";
        return false;
    }
    return true;
}

// Both codes are turned into keys by ticketKeyFromCode and the keys are compared, not the texts as
// written. An unknown address gives the same false as a wrong code.
bool GameServer::checkDownloadCode(const std::string &inEmail, const std::string &inCode) {
    std::lock_guard<std::mutex> hold(mLock);
    Statement query = mDB->prepare("SELECT download_code FROM users WHERE email = ?");
    query.bind(1, lowerCase(inEmail));
    if (!query.step()) {
        return false;
    }
    std::string stored = ticketKeyFromCode(query.getText(0));
    query.reset();
    std::string given = ticketKeyFromCode(inCode);
    // An empty key is refused before the comparison, since it would equal a stored code whose key
    // is empty as well. The comparison takes constant time so that its duration does not tell how
    // much of the key matched.
    bool same = !given.empty() && constantTimeEquals(stored, given);
    // Both keys are wiped on the way out, whether they matched or not.
    wipeString(&stored);
    wipeString(&given);
    return same;
}

bool GameServer::newDownloadCode(const std::string &inEmail, std::string *outCode,
                                 std::string *outError) {
    std::lock_guard<std::mutex> hold(mLock);
    std::string code = makeDownloadCode();
    if (code.empty()) {
        *outError = "no random source";
        return false;
    }
    if (!mDB->begin()) {
        *outError = "database busy";
        return false;
    }
    // Overwrites the stored code, so the old one stops matching in checkDownloadCode once this is
    // committed.
    mDB->prepare("UPDATE users SET download_code = ? WHERE email = ?")
        .bind(1, code)
        .bind(2, lowerCase(inEmail))
        .run();
    bool found = mDB->changes() == 1;
    if (!mDB->commit() || !found) {
        wipeString(&code);
        *outError = found ? "cannot store the change" : "no such account";
        return false;
    }
    *outCode = code;
    // The caller has its copy by now, given only after the commit succeeded, so it never receives
    // a code that was not stored.
    wipeString(&code);
    return true;
}

bool GameServer::setMode(const std::string &inMode, const std::string &inReason,
                         std::string *outError) {
    std::lock_guard<std::mutex> hold(mLock);
    if (inMode != "normal" && inMode != "going_down" && inMode != "shutdown") {
        *outError = "mode must be normal, going_down or shutdown";
        return false;
    }
    // The reason is the second line of a two-line answer.
    if (inReason.find_first_of("\r\n") != std::string::npos || inReason.size() > 500) {
        *outError = "the reason must be one short line";
        return false;
    }
    if (!mDB->begin()) {
        *outError = "database busy";
        return false;
    }
    // Must be read before setState replaces it, since the test below needs both the old and the
    // new mode.
    std::string old = getState("mode", "normal");
    setState("mode", inMode);
    setState("shutdown_message", inReason);
    // Going from normal to going_down, or setting shutdown twice, leaves the checkouts alone;
    // going_down to shutdown, or shutdown to normal, drops them.
    if ((old == "shutdown") != (inMode == "shutdown")) {
        // Entering or leaving shutdown ends every checkout without penalty.
        dropAllCheckouts();
    }
    if (!mDB->commit()) {
        *outError = "cannot store the mode";
        return false;
    }
    return true;
}

bool GameServer::seedHouses(int inCount, std::string *outError,
                            const std::function<void(int)> &inProgress) {
    // Objects a seeded house may hold: anything for sale that stays put.
    std::vector<int> furnishings;
    for (const auto &entry : mPrices) {
        // The price list can also hold ids that are no house objects, such as tools, and these
        // must not land in a map cell. The floor is left out because placing it would change
        // nothing.
        if (entry.first != kFloorID && mCatalog.isObject(entry.first) &&
            !mCatalog.hasProperty(entry.first, 0, kMobile)) {
            furnishings.push_back(entry.first);
        }
    }
    // Owners are numbered on from those of earlier seeds; a number taken
    // by hand is skipped.
    const int kBatch = 500;
    std::lock_guard<std::mutex> hold(mLock);
    Statement counted = mDB->prepare("SELECT COUNT(*) FROM users WHERE is_npc = 1");
    // With three NPC accounts present, numbering goes on at 4.
    long long next = counted.step() ? counted.getInt(0) + 1 : 1;
    counted.reset();
    int made = 0;
    long long skipped = 0;
    // Each round is one transaction of up to 500 houses: 1200 houses are committed as 500, 500 and
    // 200. A later failure undoes only its own round, and the houses of earlier rounds stay.
    while (made < inCount) {
        if (!mDB->begin()) {
            *outError = "database busy";
            return false;
        }
        // The number advances for a taken address too, while made and inBatch count only houses
        // really created.
        for (int inBatch = 0; inBatch < kBatch && made < inCount; next++) {
            std::string email = "npc" + std::to_string(next) + "@local.invalid";
            Statement exists = mDB->prepare("SELECT 1 FROM users WHERE email = ?");
            exists.bind(1, email);
            bool taken = exists.step();
            exists.reset();
            if (taken) {
                // Bounds the search for unused numbers: for 10 houses, the 100011th taken address
                // ends the run.
                if (++skipped > (long long)inCount + 100000) {
                    mDB->rollback();
                    *outError = "could not create every house";
                    return false;
                }
                continue;
            }
            std::string code = makeDownloadCode();
            if (code.empty()) {
                mDB->rollback();
                *outError = "no random source";
                return false;
            }
            Statement insert = mDB->prepare(
                "INSERT INTO users(email, download_code, is_admin, is_npc, created_at)"
                " VALUES(?, ?, 0, 1, ?) RETURNING id");
            insert.bind(1, email).bind(2, code).bind(3, now());
            HouseRecord house;
            house.userID = insert.step() ? (int)insert.getInt(0) : 0;
            insert.run();
            // The code is handed to nobody here, so the copy in memory is wiped as soon as the row
            // has it.
            wipeString(&code);
            newLife(&house, true);
            // Passing made as the index makes the designs step through the levels in turn. When no
            // design can be had, the house from newLife gets random furnishings instead.
            if (!designSeededHouse(&house, made)) {
                furnishSeededHouse(&house, furnishings);
            }
            saveHouse(house);
            made++;
            inBatch++;
        }
        if (!mDB->commit()) {
            *outError = "cannot store the houses";
            return false;
        }
        // Runs after the commit, so the number reported is stored, but with mLock still held: the
        // callback must not call a method that takes it.
        if (inProgress) {
            inProgress(made);
        }
    }
    // PostgreSQL plans by the tables' statistics, which its own upkeep
    // gathers only a while later: until then it takes a world of thousands
    // of houses for a few dozen, and the house list reads every house.
    if (mDB->kind() == Database::Kind::POSTGRES && !mDB->execConstant("ANALYZE users, houses")) {
        *outError = "cannot update the table statistics";
        // The houses are already committed at this point, so this false does not mean that they
        // are gone.
        return false;
    }
    return true;
}

// A seeded house gets some money, a few tools in the vault and a few objects
// away from the middle rows, so its stored self test (a walk along the
// middle row) stays true and the family keeps its way out.
void GameServer::furnishSeededHouse(HouseRecord *ioHouse, const std::vector<int> &inFurnishings) {
    // A map that cannot be read or has another size leaves the house just as newLife made it.
    HouseMap map;
    if (!parseHouseMap(ioHouse->map, mCatalog, 13, 14, &map)) {
        return;
    }
    int d = map.size;
    if (!inFurnishings.empty()) {
        int placements = randomInt(4, 12);
        // The limit on attempts ends the loop in a crowded house, which then gets fewer objects
        // than were drawn.
        for (int attempt = 0; attempt < 100 && placements > 0; attempt++) {
            // Keeps off the outermost ring of cells: for a map of 13, both run from 1 to 11.
            int x = randomInt(1, d - 2), y = randomInt(1, d - 2);
            // For a map of 13 the middle row is 6, so rows 5, 6 and 7 stay as they are.
            if (y >= d / 2 - 1 && y <= d / 2 + 1) {
                continue;
            }
            // Cells are stored row by row: x 3 and y 2 in a map of 13 is cell 29.
            MapCell &cell = map.cells[(size_t)(x + y * d)];
            if (cell.id != kFloorID || cell.mobileID != 0) {
                continue;
            }
            cell.id = inFurnishings[(size_t)randomInt(0, (int)inFurnishings.size() - 1)];
            cell.state = 0;
            // The object is put down first and then judged, as the exit check needs the finished
            // map. If it shuts in a family member, the floor comes back and the attempt is used
            // up.
            if (!allFamilyHaveExitPaths(map, mCatalog)) {
                cell.id = kFloorID;
                continue;
            }
            placements--;
        }
    }
    ioHouse->map = writeHouseMap(map, mCatalog);
    // The stored self test belongs to a particular map, so its copy has to follow the new one.
    ioHouse->selfTestMap = ioHouse->map;
    ioHouse->money = randomInt(500, 4000);
    // Half of the money just drawn, rounded down: 1501 gives 750. It must therefore come after the
    // money is set.
    ioHouse->selfTestWifeMoney = isWifeLiving(map, mCatalog) ? (int)(ioHouse->money / 2) : 0;
    QuantityList vault;
    const std::vector<CatalogElement> &tools = mCatalog.tools();
    for (int kinds = randomInt(0, 2); kinds > 0 && !tools.empty(); kinds--) {
        // The same tool can be drawn twice; addQuantity then raises its count, so the vault holds
        // one record for each tool.
        addQuantity(&vault, tools[(size_t)randomInt(0, (int)tools.size() - 1)].id, randomInt(1, 3));
    }
    ioHouse->vault = writeQuantityList(vault);
}
