// 200 designed houses per level against the server's own rules: every
// proven design is a house an owner could check in as an edit of the
// default house (what the editor and the server demand of one), its self
// test replays to the vault, and the robbery that proved it replays on the
// server to the vault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ElementCatalog.h"
#include "GameFormats.h"
#include "HouseArchitect.h"
#include "PlayValidator.h"
#include "RobberyRun.h"
#include "ostrakit/util/log/AppLog.h"
#include "sim/simRules.h"

namespace {

struct World {
    SimRules rules;
    ElementCatalog catalog;
    QuantityList prices;
    HouseMap defaultMap;
};

const World &world() {
    static World *w = [] {
        AppLog::setLoggingLevel(Log::WARNING_LEVEL);
        World *made = new World();
        made->rules.loadFromFolder(BRICKLORE_ELEMENTS_DIR);
        std::string error;
        made->catalog.load(BRICKLORE_ELEMENTS_DIR, &error);
        // The shipped shop prices ("id price" lines; "-" not for sale).
        FILE *file = fopen(BRICKLORE_PRICES_FILE, "r");
        char line[256];
        while (file != nullptr && fgets(line, sizeof(line), file) != nullptr) {
            int id, price;
            if (line[0] != '#' && sscanf(line, "%d %d", &id, &price) == 2) {
                made->prices.push_back({id, price});
            }
        }
        if (file != nullptr) {
            fclose(file);
        }
        // The house every owner starts with: outer walls, the way in on the
        // west, the vault and the family in the east.
        HouseMap &d = made->defaultMap;
        d.size = 13;
        d.cells.resize(169);
        int wall = made->catalog.objectIDByName("wall_exterior");
        for (int i = 0; i < 169; i++) {
            int x = i % 13, y = i / 13;
            if (x == 0 || y == 0 || x == 12 || y == 12) {
                d.cells[(size_t)i].id = wall;
            }
        }
        d.cells[(size_t)d.startIndex()].id = kFloorID;
        d.cells[(size_t)(11 + 6 * 13)].id = kVaultID;
        d.cells[(size_t)(11 + 7 * 13)].id = made->catalog.objectIDByName("wife");
        d.cells[(size_t)(11 + 5 * 13)].id = made->catalog.objectIDByName("son");
        d.cells[(size_t)(10 + 7 * 13)].id = made->catalog.objectIDByName("daughter");
        return made;
    }();
    return *w;
}

std::vector<int> mandatoryIDs(const HouseMap &inMap, const ElementCatalog &inCatalog) {
    std::vector<int> ids;
    for (const MapCell &cell : inMap.cells) {
        if (inCatalog.hasProperty(cell.id, 0, kMandatory)) {
            ids.push_back(cell.id);
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(DesignedHouses, TwoHundredPerLevelPassTheServersRulesAndReplays) {
    const World &w = world();
    ASSERT_GT(w.prices.size(), 10u);
    ReplayPlayValidator validator(w.catalog, w.rules);
    for (int level = kLowestHouseLevel; level <= kHighestHouseLevel; level++) {
        int proven = 0;
        for (uint32_t variant = 0; variant < 200; variant++) {
            SCOPED_TRACE("level " + std::to_string(level) + " variant " + std::to_string(variant));
            DesignedHouse house;
            if (!designProvenHouse(w.rules, level, variant, 1, &house)) {
                continue;
            }
            proven++;
            HouseMap map;
            ASSERT_TRUE(parseHouseMap(house.map, w.catalog, 13, 13, &map));
            ASSERT_EQ(map.size, 13);
            // The owner's edit: the outer walls (permanent) untouched, the
            // way in empty, one vault, the same mandatory objects, the family
            // with its way out, everything placed for sale.
            for (size_t i = 0; i < map.cells.size(); i++) {
                const MapCell &was = w.defaultMap.cells[i];
                if (w.catalog.hasProperty(was.id, 0, kPermanent)) {
                    EXPECT_EQ(map.cells[i].id, was.id) << "cell " << i;
                }
            }
            EXPECT_EQ(map.cells[(size_t)map.startIndex()].id, kFloorID);
            EXPECT_EQ(map.countFloorID(kVaultID), 1);
            EXPECT_EQ(mandatoryIDs(map, w.catalog), mandatoryIDs(w.defaultMap, w.catalog));
            EXPECT_TRUE(allFamilyHaveExitPaths(map, w.catalog));
            long long cost = -1;
            EXPECT_TRUE(priceHouseEdit(w.defaultMap, map, w.catalog, w.prices, &cost));
            EXPECT_GT(cost, 0);

            // The self test, without tools, as the server replays it.
            SelfTestClaim selfTest;
            selfTest.map = &map;
            ASSERT_TRUE(parseMoveList(house.selfTestMoves, 169, &selfTest.moves));
            std::string why;
            EXPECT_TRUE(validator.checkSelfTest(selfTest, &why)) << why;

            // The robbery that proved it, checked in as the bots do.
            RobberyRunSettings settings;
            settings.planner = settingsForSkill(level, true);
            RobberyOutcome outcome = playRobbery(&w.rules, house.map, 0, house.kit, settings, {});
            ASSERT_EQ(outcome.success, 1) << outcome.ending;
            HouseMap final;
            ASSERT_TRUE(parseHouseMap(outcome.finalMap, w.catalog, 13, 13, &final));
            RobberyClaim claim;
            claim.startMap = &map;
            claim.finalMap = &final;
            ASSERT_TRUE(parseQuantityList(toolKitText(house.kit), 1, &claim.startBackpack));
            ASSERT_TRUE(parseQuantityList(outcome.backpackAfter, 1, &claim.endBackpack));
            ASSERT_TRUE(parseMoveList(outcome.moveList, 169, &claim.moves));
            claim.success = outcome.success;
            claim.familyKilledCount = outcome.familyKilledCount;
            claim.wifeKilled = outcome.wifeKilled;
            claim.wifeKilledRobber = outcome.wifeKilledRobber;
            claim.wifeRobbed = outcome.wifeRobbed;
            EXPECT_TRUE(validator.checkRobbery(claim, &why)) << why;
        }
        // Designs that the planner at their level cannot rob are never used;
        // they are rare.
        EXPECT_GE(proven, 190) << "level " << level;
    }
}

}  // namespace
