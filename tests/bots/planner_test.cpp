// The robber bots' planner and the designed houses, on the shipped rule
// book: every robbery a bot plays is held against the server's own verdict.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HouseArchitect.h"
#include "RobberyPlanner.h"
#include "RobberyRun.h"
#include "sim/resimulateRobbery.h"
#include "sim/simRules.h"

namespace {

const SimRules &shippedRules() {
    static SimRules *rules = [] {
        SimRules *r = new SimRules();
        r->loadFromFolder(BRICKLORE_ELEMENTS_DIR);
        return r;
    }();
    return *rules;
}

// A 13 x 13 map from a plan drawn top row first (the architect's legend for
// the few keys used here).
std::string mapFromPlan(const std::vector<std::string> &inRows) {
    const SimRules &rules = shippedRules();
    std::vector<std::string> cells(169, "0");
    for (int row = 0; row < 13; row++) {
        for (int x = 0; x < 13; x++) {
            const char *name = nullptr;
            switch (inRows[(size_t)row][(size_t)x]) {
                case 'X':
                    name = "wall_exterior";
                    break;
                case 'B':
                    name = "wall_brick";
                    break;
                case 'V':
                    name = "vault_goal";
                    break;
                case 'w':
                    name = "wife";
                    break;
                case 's':
                    name = "son";
                    break;
                case 'd':
                    name = "daughter";
                    break;
                case 'C':
                    name = "bead_curtain";
                    break;
                case 'P':
                    name = "pit";
                    break;
            }
            if (name != nullptr) {
                cells[(size_t)(x + (12 - row) * 13)] = std::to_string(rules.getObjectID(name));
            }
        }
    }
    std::string text;
    for (size_t i = 0; i < cells.size(); i++) {
        text += (i ? "#" : "") + cells[i];
    }
    return text;
}

// The only way to the vault runs through a bead curtain onto a pit that
// cannot be seen from outside.
const std::vector<std::string> kHiddenPit = {"XXXXXXXXXXXXX",  //
                                             "X...........X",  //
                                             "X...........X",  //
                                             "X...........X",  //
                                             "X...........X",  //
                                             "Xw....BBBBBBX",  //
                                             "E.....CP...VX",  //
                                             "Xs....BBBBBBX",  //
                                             "Xd..........X",  //
                                             "X...........X",  //
                                             "X...........X",  //
                                             "X...........X",  //
                                             "XXXXXXXXXXXXX"};

// The server's verdict on what the bot played, and that it says what the
// bot claims.
void expectServerAgrees(const std::string &inMap, const ToolKit &inKit,
                        const RobberyOutcome &inOutcome) {
    ResimOutcome replay;
    ResimVerdict verdict;
    std::string backpack = toolKitText(inKit);
    ASSERT_TRUE(resimulateAndJudge(&shippedRules(), inMap.c_str(), inOutcome.moveList.c_str(), 0,
                                   backpack.c_str(), &replay, &verdict));
    EXPECT_TRUE(verdict.accepted) << verdict.why << "\n" << inOutcome.moveList;
    EXPECT_EQ(replay.success, inOutcome.success);
    EXPECT_EQ(replay.finalMap, inOutcome.finalMap);
    EXPECT_EQ(replay.backpackAfter, inOutcome.backpackAfter);
    EXPECT_EQ(replay.familyKilledCount, inOutcome.familyKilledCount);
}

TEST(Planner, ProvenDesignsOfEveryLevelAreRobbedAtTheirLevel) {
    for (int level = kLowestHouseLevel; level <= kHighestHouseLevel; level++) {
        int proven = 0;
        for (uint32_t variant = 0; variant < 12; variant++) {
            DesignedHouse house = designHouse(shippedRules(), level, variant);
            ASSERT_FALSE(house.map.empty()) << "level " << level;
            RobberyRunSettings settings;
            settings.planner = settingsForSkill(level, true);
            RobberyOutcome outcome =
                playRobbery(&shippedRules(), house.map, 0, house.kit, settings, {});
            EXPECT_EQ(outcome.success, 1)
                << "level " << level << " variant " << variant << ": " << outcome.ending << "\n"
                << outcome.moveList;
            proven += outcome.success == 1;
            expectServerAgrees(house.map, house.kit, outcome);
        }
        EXPECT_GT(proven, 0) << "level " << level;
    }
}

TEST(Planner, AHiddenPitKillsTheRecklessAndTurnsTheCarefulBack) {
    std::string map = mapFromPlan(kHiddenPit);
    int pit = 7 + 6 * 13;
    struct Case {
        bool careful;
        int skill;
        ToolKit kit;
        int success;
        bool dead;
    } cases[] = {
        {false, 1, {}, 0, true},
        {false, 5, {}, 0, true},
        {true, 1, {}, 2, false},
        {true, 5, {}, 2, false},
        // With a plank the careful robber bridges the pit.
        {true, 3, {{shippedRules().getToolID("plank"), 1}}, 1, false},
    };
    for (const Case &c : cases) {
        RobberyRunSettings settings;
        settings.planner = settingsForSkill(c.skill, c.careful);
        RobberyOutcome outcome = playRobbery(&shippedRules(), map, 0, c.kit, settings, {});
        SCOPED_TRACE(std::string(c.careful ? "careful" : "reckless") + " skill " +
                     std::to_string(c.skill) + ": " + outcome.ending + "\n" + outcome.moveList);
        EXPECT_EQ(outcome.success, c.success);
        EXPECT_EQ(outcome.dead, c.dead);
        if (c.dead) {
            EXPECT_EQ(outcome.deathSourceID, shippedRules().getObjectID("pit"));
            EXPECT_NE(outcome.moveList.find("m" + std::to_string(pit)), std::string::npos);
        } else if (c.kit.empty()) {
            // Whatever it did, it never set foot on the open pit.
            EXPECT_EQ(outcome.moveList.find("m" + std::to_string(pit) + "#"), std::string::npos)
                << "stepped on the pit";
        }
        expectServerAgrees(map, c.kit, outcome);
    }
}

// The planner only knows what the robber has seen: a vault behind a wall
// with no way in is never "found" from outside, and the robber leaves.
TEST(Planner, SeesOnlyWhatTheShroudShows) {
    const SimRules &rules = shippedRules();
    std::string map = mapFromPlan(kHiddenPit);
    PlanningSimulation sim(&rules);
    sim.setHouseMap(map.c_str());
    RobberView view;
    view.observe(sim);
    int vault = 11 + 6 * 13;
    EXPECT_FALSE(view.known(vault));
    EXPECT_TRUE(view.known(sim.getStartIndex()));
    // What the careful robber believes: rock wherever he has not looked.
    PlanningSimulation belief = believedRobbery(sim, view, true);
    EXPECT_EQ(belief.getCellID(vault), kFillerID);
    EXPECT_EQ(belief.getCellID(7 + 6 * 13), kFillerID);
    PlanningSimulation reckless = believedRobbery(sim, view, false);
    EXPECT_EQ(reckless.getCellID(7 + 6 * 13), 0);
    // A plan to the vault cannot be made before it was seen.
    Plan plan = planRobbery(sim, view, {}, settingsForSkill(5, true), PlanGoal::kVault);
    EXPECT_FALSE(plan.found);
    // Knowing the whole house (the owner's self test), no plan crosses the pit.
    view.observeAll(sim);
    plan = planRobbery(sim, view, {}, settingsForSkill(5, true), PlanGoal::kVault);
    EXPECT_FALSE(plan.found);
    plan = planRobbery(sim, view, {{rules.getToolID("plank"), 1}}, settingsForSkill(5, true),
                       PlanGoal::kVault);
    ASSERT_TRUE(plan.found);
    EXPECT_EQ(plan.steps.back().robberAfter, vault);
}

TEST(Planner, ToolKitsReadAndWriteQuantityLists) {
    ToolKit kit;
    ASSERT_TRUE(toolKitFromText("#", &kit));
    EXPECT_TRUE(kit.empty());
    EXPECT_EQ(toolKitText(kit), "#");
    ASSERT_TRUE(toolKitFromText("301:2#302:1#301:1", &kit));
    ASSERT_EQ(kit.size(), 2u);
    EXPECT_EQ(kit[0], std::make_pair(301, 3));
    EXPECT_EQ(toolKitText(kit), "301:3#302:1");
    kit[1].second = 0;  // used up: gone from the list
    EXPECT_EQ(toolKitText(kit), "301:3");
    for (const char *bad : {"", "301", "301:x", "a:1", "301:1#"}) {
        EXPECT_FALSE(toolKitFromText(bad, &kit)) << bad;
    }
}

}  // namespace
