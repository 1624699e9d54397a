// The own-house actions: editing, pinging, the self test and checking in.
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
    // This comes before the DELETE because that statement removes the user's checkout rows
    // whatever their status, and after it no open checkout would be left to find.
    forfeitOpenCheckout(inUserID);
    mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();

    // The house, locked, and then whether anyone holds it: a robbery
    // starting elsewhere waits for this.
    Statement houseRow = houseQuery(mDB, inUserID, true).prefetch();
    Statement held = checkoutsOnHouse(inUserID).prefetch();
    // The tapes of the house's present life, read with it: one round trip.
    Statement tapes = mDB->prepare(
        "SELECT COUNT(*) FROM robbery_logs r JOIN houses h ON h.user_id = r.victim_id"
        " WHERE r.victim_id = ? AND r.victim_life = h.life");
    tapes.bind(1, inUserID).prefetch();
    HouseRecord house;
    if (!readHouseRow(&houseRow, inUserID, &house)) {
        return kDenied;
    }
    bool changed = false;
    if (houseCheckedOut(&held, &changed)) {
        return kDenied;
    }
    // When the check reports a change, the record read above can be out of date. It is read again
    // here, because wages added to the old copy would be saved over the newer row.
    if (changed && !loadHouse(inUserID, &house)) {
        return kDenied;
    }

    // Wages since the last visit, a capped number of whole periods.
    HouseMap map;
    // An unreadable map does not refuse the visit. It only means the wife earns nothing, since
    // isWifeLiving needs a parsed map.
    bool mapOK = parseHouseMap(house.map, mCatalog, 13, 14, &map);
    long long t = now();
    // The division drops the unfinished period. With a period of 100 s and 250 s since the last
    // pay, 2 periods are paid and lastPaidAt moves on by 200 s, so the other 50 s still count next
    // time. With a cap of 3 and 1000 s gone, 3 are paid, 700 s remain, and lastPaidAt jumps to t.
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
        // If the clock stands behind lastPaidAt the division can give a negative number, and the
        // reply below must not report that.
        periods = 0;
    }

    // The row keeps what the house looked like at the start. planEditCheckIn later compares the
    // life, the map and the price list with these copies, so they must be the same values that the
    // reply sends.
    mDB->prepare(
           "INSERT INTO checkouts(user_id, kind, house_id, house_life, status, started_at,"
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

    long long tapeCount = tapes.step() ? tapes.getInt(0) : 0;
    tapes.reset();

    // The fields are told apart by position, with one space between them, so adding or moving one
    // shifts the meaning of those after it for the client.
    return house.map + " " + house.vault + " " + house.backpack + " " + house.gallery + " " +
           mPriceList + " " + std::to_string(house.money) + " " +
           std::to_string(house.mustSelfTest) + " " + std::to_string(house.musicSeed) + " " +
           house.wifeName + " " + house.sonName + " " + house.daughterName + " " +
           std::to_string(periods) + " " + std::to_string(youPaid) + " " +
           std::to_string(wifePaid) + " " + std::to_string(tapeCount) + " OK";
}

// The answer rests on the stored checkout alone: no row is a denial, and a row that is no longer
// open means the time ran out. The kind is not looked at, unlike in selfTestNotice.
std::string GameServer::pingHouse(int inUserID) {
    CheckoutRecord checkout;
    if (!loadCheckout(inUserID, &checkout)) {
        return kDenied;
    }
    if (checkout.status != "open") {
        return "OUT_OF_TIME";
    }
    if (mode() == "going_down") {
        return "OK\nSERVER_GOING_DOWN";
    }
    return "OK";
}

// Stores whether a self test is running as 1 or 0 on the checkout row. The status is tested before
// the kind, so a closed checkout of another kind gets OUT_OF_TIME and not a denial.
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
    // A checkout taken in one life must not be applied to the house of another, even though both
    // belong to the same user.
    if (inHouse.life != inCheckout.houseLife) {
        return "house changed";
    }
    const char *names[] = {"house_map",        "vault_contents",      "backpack_contents",
                           "gallery_contents", "price_list",          "purchase_list",
                           "sell_list",        "self_test_move_list", "family_exit_paths"};
    // Presence is settled here once, so the lookups further down can dereference what find
    // returns. The content of family_exit_paths is not read: the ways out are worked out from the
    // map itself.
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
    // Equal sizes let the loop below use one index for both cell arrays.
    if (after.size != before.size) {
        return "house size changed";
    }
    if (after.cells[(size_t)after.startIndex()].id != kFloorID) {
        return "start tile not empty";
    }
    if (after.countFloorID(kVaultID) != 1) {
        return "not exactly one vault";
    }
    // Mandatory objects may move but not change in number, so their ids are gathered and compared
    // in sorted order. Ids 5, 9, 5 match 5, 5, 9, while 5, 9, 9 do not. The property is looked up
    // with state 0, so an object counts the same whatever state it is in.
    std::vector<int> mandatoryBefore, mandatoryAfter;
    for (size_t i = 0; i < after.cells.size(); i++) {
        const MapCell &u = before.cells[i];
        const MapCell &c = after.cells[i];
        bool permanentBefore = mCatalog.hasProperty(u.id, u.state, kPermanent);
        bool permanentAfter = mCatalog.hasProperty(c.id, c.state, kPermanent);
        // Testing both sides stops a permanent cell from being added as well as from being removed
        // or altered.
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

    // The edit cost, recomputed from the map itself as the editor counts it.
    long long editCost = 0;
    if (!priceHouseEdit(before, after, mCatalog, mPrices, &editCost)) {
        return "an object that is not for sale";
    }

    plan.afterText = writeHouseMap(after, mCatalog);
    std::vector<MoveEntry> selfTestMoves;
    // The list is parsed even when no self test is claimed, so a malformed one refuses the
    // check-in either way.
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
    // Gathers the ids met in the six lists, so a tool that appears in just one of them is still
    // balanced below. The quantities held here are not read.
    QuantityList toolIDs;
    for (const QuantityList *list :
         {&oldVault, &oldBackpack, &newVault, &newBackpack, &bought, &sold}) {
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
        // Vault and backpack are summed, so moving a tool between them costs nothing and needs no
        // entry in the purchase or sell list.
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
        // A sale brings half the price, rounded down. With 3 held, 2 bought, 1 sold and a price of
        // 25, the new lists must hold 4 and the cost is 50 - 12 = 38.
        toolMoney += in * price - out * (price / 2);
    }
    // Only the net result is tested, so money from sales can pay for purchases and edits of the
    // same visit.
    plan.money = inHouse.money - editCost - toolMoney;
    if (plan.money < 0) {
        return "not enough money";
    }

    // Here 0 means the self test was survived and 2 that none was run; endEditHouse has dealt with
    // 1 before making the plan.
    plan.selfTest = inDied != 2;
    if (!plan.selfTest) {
        if (inHouse.mustSelfTest ||
            normalizedHouseMap(after, mCatalog) != normalizedHouseMap(before, mCatalog)) {
            return "a changed house needs a self test";
        }
    } else {
        // The claim points at the map inside this same plan. A copy of the plan would still point
        // into the first one, so the plan has to stay in place until the claim has been checked.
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
    // Sorted copies are compared, so the player may rearrange the gallery but not add, drop or
    // duplicate an entry. plan.gallery itself keeps the order that was sent.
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
    // Up to this point, and with a bad value here, a denial leaves the checkout row as it is. The
    // refusals further down delete it.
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
        // The replay runs before any field of the house is changed. Its detailed reason goes to
        // the log, while the client gets the same denial as for other refusals.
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
    // With died at 2 this clears nothing, since planEditCheckIn refuses that value while the flag
    // is set.
    house.mustSelfTest = 0;
    // The stored test is replaced only by a new one that passed. After a visit without a test the
    // earlier map, moves and wife's money stay together. The wife's share is worked out as in
    // plan.claim: 101 left gives 50.
    if (died == 0) {
        house.selfTestMap = plan.afterText;
        house.selfTestMoves = *inFields.find("self_test_move_list");
        house.selfTestWifeMoney = isWifeLiving(plan.after, mCatalog) ? (int)(plan.money / 2) : 0;
    }
    saveHouse(house);
    mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();
    return "OK";
}
