// The robbery actions: starting a robbery and checking it in.
#include "GameServer.h"

#include <algorithm>
#include <climits>

#include "GameRecords.h"
#include "RequestHelpers.h"
#include "ServerCrypto.h"
#include "ServerLog.h"

using namespace requestHelpers;

// ---------------------------------------------------------------- robbery

std::string GameServer::startRobHouse(int inUserID, const FormFields &inFields) {
    long long targetID;
    const std::string *targetName = inFields.find("to_rob_character_name");
    const std::string *key = inFields.find("map_encryption_key");
    if (!getIntField(inFields, "to_rob_home_id", 1, INT_MAX, &targetID) || targetName == nullptr ||
        key == nullptr || !isHex40(*key)) {
        return kDenied;
    }
    // Comes after the field check, so a malformed request leaves an earlier checkout alone. The
    // old row is deleted here because the insert below adds a new one for this user.
    forfeitOpenCheckout(inUserID);
    mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();

    // The target, locked, and then its owner and whether anyone holds it:
    // of two robbers (or the owner) racing for the house, the later waits
    // for the lock and then finds it taken.
    HouseRecord target, robber;
    // The prefetches send the queries ahead together, the locking one first, so that the owner and
    // checkout rows are read once the lock is held. The robber's own house is read without a lock,
    // as only its backpack is copied out.
    Statement targetRow = houseQuery(mDB, (int)targetID, true).prefetch();
    Statement owner = mDB->prepare("SELECT permadead FROM users WHERE id = ?");
    owner.bind(1, targetID).prefetch();
    Statement held = checkoutsOnHouse((int)targetID).prefetch();
    Statement robberRow = houseQuery(mDB, inUserID, false).prefetch();
    Statement chill =
        mDB->prepare("SELECT 1 FROM chills WHERE robber_id = ? AND house_id = ? AND until > ?");
    chill.bind(1, inUserID).bind(2, targetID).bind(3, now()).prefetch();
    bool targetRead = readHouseRow(&targetRow, (int)targetID, &target);
    // A house has the id of its owner's user row. A missing row and a nonzero permadead both mean
    // that nobody lives there any more.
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
    // When houseCheckedOut reports a change, the row read ahead may be stale, so it is loaded and
    // its name compared again before its map and money are used.
    if (changed && (!loadHouse((int)targetID, &target) || target.characterName != *targetName)) {
        return "RECLAIMED";
    }
    // A chill counts while its until is later than now: one that ends at 1300 still blocks at 1299
    // and no longer at 1300.
    bool chilling = chill.step();
    chill.reset();
    if (chilling) {
        return "CHILLING";
    }
    HouseMap map;
    if (!robberRead || !parseHouseMap(target.map, mCatalog, 13, 14, &map)) {
        return kDenied;
    }
    // A living wife carries half the money, rounded down, and the vault gets the rest: of 101 she
    // holds 50 and the vault 51. Without her the vault holds it all.
    long long wifeMoney = isWifeLiving(map, mCatalog) ? target.money / 2 : 0;
    long long t = now();
    // The checkout freezes what the robbery starts from: map, backpack, both shares of the money
    // and the house's life. endRobHouse judges the robbery by this row, so later changes to the
    // houses do not alter the claim's starting point.
    mDB->prepare(
           "INSERT INTO checkouts(user_id, kind, house_id, house_life, status, started_at,"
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
    // Only after saveHouse and mapEncrypt, both of which need the plain map. The answer carries
    // the cipher alone.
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
    // Moves are read against the number of cells in the start map, so this must follow its
    // parsing; a failed map stops the chain before that. The claimed backpack may hold at most 8
    // kinds, each listed once.
    if (!mapsOK || !parseQuantityList(inCheckout.startBackpack, 1, &claim.startBackpack) ||
        !parseQuantityList(*backpackText, 1, &claim.endBackpack) ||
        !parseMoveList(*moveText, (int)outPlan->startMap.cells.size(), &claim.moves) ||
        claim.endBackpack.size() > 8 || hasDuplicateIDs(claim.endBackpack)) {
        return "unreadable map, backpack or moves";
    }
    // The claim points into the plan itself, so the plan must outlive the claim and must not be
    // copied or moved while the claim is in use.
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

// Settles a robbery in three stages: planRobCheckIn reads the claim, checkRobberyOnce tests it,
// and then both houses are locked and the takings move from one to the other. The takings are
// worked out from the stored rows and the checkout; the claim supplies the outcome, the tools left
// and the final map.
std::string GameServer::endRobHouse(int inUserID, const FormFields &inFields) {
    CheckoutRecord checkout;
    if (!loadCheckout(inUserID, &checkout) || checkout.kind != "rob") {
        return kDenied;
    }
    if (checkout.status != "open") {
        return "OUT_OF_TIME";
    }
    // Each refusal from here on also removes the checkout, and the answer is a bare DENIED while
    // the reason goes to the log.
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
    // Done before loadTwoHouses takes the row locks, so the time it needs does not keep other
    // writers waiting for those houses.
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
    // In the result, 1 stands for the robber's house and 2 for the target's: 3 means both were
    // found, 1 that the target is gone.
    int found = loadTwoHouses(mDB, inUserID, checkout.houseID, &robber, &target);
    bool robberHoused = (found & 1) != 0, targetLoaded = (found & 2) != 0;
    if (!robberHoused) {
        return refuse("robber has no house");
    }
    // The same id can hold a later house; the life noted at checkout tells them apart.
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
    // The shares noted at checkout may exceed what the house has now: with 51 and 50 due but only
    // 80 left, 80 is taken. The lower bound keeps a negative balance from turning into a loss for
    // the robber.
    taken = std::max(0LL, std::min(taken, target.money));

    std::string finalCanonical = writeHouseMap(finalMap, mCatalog);
    // Compared in normalized form, and the flag is only set here, not cleared: an unchanged house
    // keeps whatever it had.
    if (normalizedHouseMap(finalMap, mCatalog) != normalizedHouseMap(startMap, mCatalog)) {
        target.mustSelfTest = 1;
    }
    target.map = finalCanonical;
    target.money -= taken;
    if (success == 1) {
        // An empty list is written as #. Both lists were already parsed into stolenTools and
        // stolenPaintings above, which the robber's side still needs.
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
    // With 47 kinds held and three new ones stolen, the first fills slot 48 and the other two are
    // dropped; a kind already held still grows when the vault is full.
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
    // Start map, backpack and wife money come from the checkout, because by now target.map holds
    // the final map and robber.backpack what was left over.
    mDB->prepare(
           "INSERT INTO robbery_logs(victim_id, victim_life, victim_name, robber_id,"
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
    mDB->prepare(
           "INSERT INTO chills(robber_id, house_id, until) VALUES(?, ?, ?)"
           " ON CONFLICT(robber_id, house_id) DO UPDATE SET until = excluded.until")
        .bind(1, inUserID)
        .bind(2, target.userID)
        .bind(3, now() + mConfig.chillSeconds)
        .run();
    return std::to_string(taken) + " " + writeQuantityList(stolenTools) + " " +
           writeIDList(stolenPaintings) + " OK";
}
