// Seeded houses built by the architect: designed, graded by level, proven
// robbable by the bots' planner, and accepted by the same checks as an
// owner's edit check-in of the default house (exit paths, mandatory
// objects, prices within the owner's money, the replayed self test).
#include <string>

#include "GameRecords.h"
#include "GameServer.h"
#include "HouseArchitect.h"
#include "ServerCrypto.h"
#include "ServerLog.h"

bool GameServer::designSeededHouse(HouseRecord *ioHouse, int inIndex) {
    if (mDesignRules == nullptr || mConfig.houseSize != 13) {
        return false;
    }
    int level = kLowestHouseLevel + inIndex % (kHighestHouseLevel - kLowestHouseLevel + 1);
    DesignedHouse design;
    if (!designProvenHouse(*mDesignRules, level, (uint32_t)randomInt(0, 1 << 30), 8, &design)) {
        return false;
    }
    HouseMap designed;
    if (!parseHouseMap(design.map, mCatalog, 13, 13, &designed)) {
        return false;
    }
    // The owner's edit of the default house into the design, as the server
    // would take it at check-in: the money it leaves must cover the cost.
    long long cost = 0;
    if (!priceHouseEdit(defaultHouseMap(), designed, mCatalog, mPrices, &cost)) {
        return false;
    }
    HouseRecord owner = *ioHouse;
    owner.money = cost + 400LL * level + randomInt(200, 1500);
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
    if (const char *why = planEditCheckIn(owner, checkout, fields, 0, &plan)) {
        serverLogInfo("designed house of level %d refused: %s", level, why);
        return false;
    }
    std::string why;
    if (!mValidator->checkSelfTest(plan.claim, &why)) {
        serverLogInfo("designed house of level %d: self test refused: %s", level, why.c_str());
        return false;
    }
    ioHouse->map = plan.afterText;
    ioHouse->money = plan.money;
    ioHouse->selfTestMap = plan.afterText;
    ioHouse->selfTestMoves = design.selfTestMoves;
    ioHouse->selfTestWifeMoney = plan.claim.wifeMoney;
    ioHouse->mustSelfTest = 0;
    // Loot worth the trouble: tools for the vault, more of them higher up.
    QuantityList vault;
    const std::vector<CatalogElement> &tools = mCatalog.tools();
    for (int kinds = randomInt(0, level / 2 + 1); kinds > 0 && !tools.empty(); kinds--) {
        addQuantity(&vault, tools[(size_t)randomInt(0, (int)tools.size() - 1)].id, randomInt(1, 2));
    }
    ioHouse->vault = writeQuantityList(vault);
    return true;
}
