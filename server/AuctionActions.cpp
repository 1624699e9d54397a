// The auction actions: the lots on offer and buying one.
#include "GameServer.h"

#include <algorithm>
#include <climits>

#include "GameRecords.h"
#include "RequestHelpers.h"
#include "ServerCrypto.h"
#include "ServerLog.h"

using namespace requestHelpers;

// ---------------------------------------------------------------- auctions

std::string GameServer::listAuctions() {
    long long period = mConfig.auctionPeriodSeconds;
    // The inner sum keeps the remainder non-negative even for a time below zero. With a period of
    // 120, time 250 leaves 110 seconds; an exact multiple gives the full 120, not 0.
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
    // Buying requires an open checkout of kind "edit" with no self-test running; anything else is
    // refused before the house or the lot is read.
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
    // The price is worked out again at the moment of purchase, so it can differ from the one the
    // buyer saw in the list.
    int price = auctionPrice(lot.getInt(0));
    lot.reset();
    // Money equal to the price is enough and leaves the house with 0.
    if (house.money < price) {
        return kDenied;
    }
    house.money -= price;
    std::vector<int> gallery;
    parseIDList(house.gallery, &gallery);
    // The newest purchase goes to the front of the gallery.
    gallery.insert(gallery.begin(), (int)paintingID);
    house.gallery = writeIDList(gallery);
    saveHouse(house);
    // The owner needs no second check: the lot was read as unowned, and on PostgreSQL its row
    // stays locked until the transaction ends.
    mDB->prepare("UPDATE paintings SET owner_id = ? WHERE painting_id = ?")
        .bind(1, inUserID)
        .bind(2, paintingID)
        .run();
    return std::to_string(price) + " OK";
}
