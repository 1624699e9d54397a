// Seeded houses built by the architect: designed, graded by level, proven
// robbable by the bots' planner, and accepted by the same checks as an
// owner's edit check-in of the default house (exit paths, mandatory
// objects, prices within the owner's money, the replayed self test).
#include <memory>
#include <string>
#include <vector>

#include "GameRecords.h"
#include "GameServer.h"
#include "HouseArchitect.h"
#include "ServerCrypto.h"
#include "ServerLog.h"

namespace {

const int kDesignsPerLevel = 6;
const int kVariantsTried = 30;

struct CheckedDesign {
    std::string map;  // as the server stores it
    std::string selfTestMoves;
    long long cost = 0;  // of building it from the default house
};

}  // namespace

struct SeedDesigns {
    bool built[kHighestHouseLevel + 1] = {};
    std::vector<CheckedDesign> levels[kHighestHouseLevel + 1];
};

bool GameServer::designSeededHouse(HouseRecord *ioHouse, int inIndex) {
    if (mDesignRules == nullptr || mConfig.houseSize != 13) {
        return false;
    }
    if (!mSeedDesigns) {
        mSeedDesigns = std::make_shared<SeedDesigns>();
    }
    int level = kLowestHouseLevel + inIndex % (kHighestHouseLevel - kLowestHouseLevel + 1);
    std::vector<CheckedDesign> &pool = mSeedDesigns->levels[level];
    if (!mSeedDesigns->built[level]) {
        mSeedDesigns->built[level] = true;
        uint32_t variant = (uint32_t)randomInt(0, 1 << 30);
        for (int tried = 0; tried < kVariantsTried && (int)pool.size() < kDesignsPerLevel;
             tried++) {
            DesignedHouse design;
            if (!designProvenHouse(*mDesignRules, level, variant + (uint32_t)tried, 1, &design)) {
                continue;
            }
            HouseMap designed;
            long long cost = 0;
            if (!parseHouseMap(design.map, mCatalog, 13, 13, &designed) ||
                !priceHouseEdit(defaultHouseMap(), designed, mCatalog, mPrices, &cost)) {
                continue;
            }
            // The owner's edit of the default house into the design, as the
            // check-in would take it, with just the money it costs.
            HouseRecord owner = *ioHouse;
            owner.money = cost;
            CheckoutRecord checkout;
            checkout.kind = "edit";
            checkout.houseLife = owner.life;
            checkout.priceList = mPriceList;
            checkout.startMap = owner.map;
            checkout.startBackpack = owner.backpack;
            FormFields fields;
            fields.items = {{"house_map", design.map},
                            {"vault_contents", owner.vault},
                            {"backpack_contents", owner.backpack},
                            {"gallery_contents", owner.gallery},
                            {"price_list", mPriceList},
                            {"purchase_list", "#"},
                            {"sell_list", "#"},
                            {"self_test_move_list", design.selfTestMoves},
                            {"family_exit_paths", "##"}};
            EditCheckIn plan;
            std::string why;
            if (const char *refusal = planEditCheckIn(owner, checkout, fields, 0, &plan)) {
                why = refusal;
            } else if (!mValidator->checkSelfTest(plan.claim, &why)) {
                why = "self test: " + why;
            }
            if (!why.empty()) {
                serverLogInfo("a designed house of level %d is refused: %s", level, why.c_str());
                continue;
            }
            pool.push_back({plan.afterText, design.selfTestMoves, cost});
        }
    }
    if (pool.empty()) {
        return false;
    }
    const CheckedDesign &chosen = pool[(size_t)randomInt(0, (int)pool.size() - 1)];
    HouseMap map;
    if (!parseHouseMap(chosen.map, mCatalog, 13, 13, &map)) {
        return false;
    }
    // What is left after building it is the loot: more on higher levels.
    ioHouse->money = 400LL * level + randomInt(200, 1500);
    ioHouse->map = chosen.map;
    ioHouse->selfTestMap = chosen.map;
    ioHouse->selfTestMoves = chosen.selfTestMoves;
    ioHouse->selfTestWifeMoney = isWifeLiving(map, mCatalog) ? (int)(ioHouse->money / 2) : 0;
    ioHouse->mustSelfTest = 0;
    QuantityList vault;
    const std::vector<CatalogElement> &tools = mCatalog.tools();
    for (int kinds = randomInt(0, level / 2 + 1); kinds > 0 && !tools.empty(); kinds--) {
        addQuantity(&vault, tools[(size_t)randomInt(0, (int)tools.size() - 1)].id, randomInt(1, 2));
    }
    ioHouse->vault = writeQuantityList(vault);
    return true;
}
