// The shipped data set: loads without a single failure through the settings
// key, and has what a playable house needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "elementTestSupport.h"
#include "elements/formatText.h"
#include "elements/galleryObjects.h"
#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "ostrakit/util/SettingsManager.h"

namespace {

const std::string sourceDir = BRICKLORE_SOURCE_DIR;

// collect gets no context argument, so its messages land in this shared list. Both load paths
// below clear it before they install the handler.
std::vector<std::string> problems;

void collect(const char *inPath, const char *inProblem) {
    problems.push_back(std::string(inPath) + ": " + inProblem);
}

// Copies the ids into a vector and releases the array with delete[], so callers have nothing to
// free. The count is valid only after the call has written it.
std::vector<int> allObjectIDs() {
    int count;
    int *ids = getFullObjectIDList(&count);
    std::vector<int> out(ids, ids + count);
    delete[] ids;
    return out;
}

// Turns the allocated placeholder list into a string and frees it. The family test compares the
// whole result, so "s" means that one entry and nothing else.
std::string kinds(const char *inText) {
    char *k = getTextPlaceholders(inText);
    std::string out = k;
    delete[] k;
    return out;
}

// Loads the data once for the whole suite. The tests share the loaded tables and must only read
// them; a test that frees or reloads something would affect those that run after it.
class ShippedData : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        problems.clear();
        reports().clear();
        // The returned name is an allocated array. It is kept as a static string so that
        // TearDownTestSuite can put the old directory back.
        char *oldSettings = SettingsManager::getDirectoryName();
        settingsFolder = oldSettings;
        delete[] oldSettings;
        // The key comes from the deployment configuration, as in the game.
        SettingsManager::setDirectoryName((sourceDir + "/config/settings").c_str());
        // Null selects the default key, which is looked up through the settings directory, so that
        // directory is set first.
        setElementSignatureKey(nullptr);
        setGameElementsFolder((sourceDir + "/data/gameElements").c_str());
        // The handler has to be in place before the first init call, or problems met while loading
        // would not reach the list.
        setElementProblemHandler(collect);
        // Objects and tools come before the transitions because rule lines refer to them by name,
        // and a name that is not loaded yet cannot be resolved to an id.
        initHouseObjects();
        initTools();
        initGalleryObjects();
        initHouseTransitions();
    }
    static void TearDownTestSuite() {
        // Frees in the reverse order of loading, so the rules go before the objects and tools
        // whose ids they hold.
        freeHouseTransitions();
        freeGalleryObjects();
        freeTools();
        freeHouseObjects();
        setElementProblemHandler(nullptr);
        setGameElementsFolder(nullptr);
        SettingsManager::setDirectoryName(settingsFolder.c_str());
        // Goes back to the default key after the old settings directory is restored, so later
        // suites do not depend on the deployment key.
        setElementSignatureKey(nullptr);
    }
    static std::string settingsFolder;

    // States of an object that have their own picture.
    static std::vector<int> ownStates(int inID) {
        // A state number without a record of its own gives the same pointer as state 0. Such
        // numbers are left out, while state 0 itself stays. With three states where state 1 shares
        // the record of state 0, the result is {0, 2}.
        std::vector<int> states;
        for (int s = 0; s < getNumObjectStates(inID); s++) {
            if (getObjectState(inID, s) == getObjectState(inID, 0) && s != 0) {
                continue;
            }
            states.push_back(s);
        }
        return states;
    }
};

std::string ShippedData::settingsFolder;

}  // namespace

TEST_F(ShippedData, LoadsWithoutAnyFailureOrProblem) {
    EXPECT_TRUE(reports().loadingFailures.empty());
    // Each entry becomes a failure of its own, so the output names the bad element and not just
    // the fact that the list was not empty.
    for (const std::string &failure : reports().loadingFailures) {
        ADD_FAILURE() << failure;
    }
    for (const std::string &problem : problems) {
        ADD_FAILURE() << problem;
    }
    // A load that found nothing would also leave both lists empty and pass the loops above. These
    // lower bounds rule that out.
    EXPECT_GT(getNumHouseObjectRecords(), 20);
    int numRules;
    getParsedTransitions(&numRules);
    EXPECT_GT(numRules, 20);
}

TEST_F(ShippedData, FixedRolesAndPickerHiddenNames) {
    for (int id : {floorObjectID, startObjectID, fillerObjectID, vaultObjectID, robberObjectID}) {
        EXPECT_TRUE(isObjectIDKnown(id)) << id;
    }
    // Code refers to these objects by constant and data by name, so both must lead to the same id.
    EXPECT_EQ(getObjectID("start"), startObjectID);
    EXPECT_EQ(getObjectID("vault_goal"), vaultObjectID);
    int exterior = getObjectID("wall_exterior");
    // getObjectID returns -1 for an unknown name. Stopping here keeps that value out of the
    // property lookups.
    ASSERT_NE(exterior, -1);
    EXPECT_TRUE(isPropertySet(exterior, 0, permanent));
    EXPECT_EQ(getNumOrientations(exterior, 0), 16);

    // The corrupted-map fallback must be a closed room.
    EXPECT_TRUE(isPropertySet(fillerObjectID, 0, blocking));
    EXPECT_TRUE(isPropertySet(fillerObjectID, 0, permanent));
    EXPECT_TRUE(isPropertySet(vaultObjectID, 0, mandatory));
    EXPECT_FALSE(isPropertySet(vaultObjectID, 0, blocking));

    // Checking 99 against the state count demands at least 100 state numbers, even if many between
    // 1 and 99 have no picture of their own.
    for (int s : {0, 1, 99}) {
        EXPECT_LT(s, getNumObjectStates(robberObjectID));
        EXPECT_EQ(getNumOrientations(robberObjectID, s), 4) << s;
    }
    // Different pointers prove that state 99 has its own record and does not fall back to state 0.
    EXPECT_NE(getObjectState(robberObjectID, 99), getObjectState(robberObjectID, 0));
}

TEST_F(ShippedData, EveryPropertyIsUsed) {
    std::vector<int> ids = allObjectIDs();
    // endPropertyID is the exclusive end of the enum. A newly added property fails here, by name,
    // until at least one object sets it in some state.
    for (int p = 0; p < endPropertyID; p++) {
        bool used = false;
        for (int id : ids) {
            used = used || isPropertyEverSet(id, (propertyID)p);
        }
        EXPECT_TRUE(used) << getPropertyName((propertyID)p);
    }
}

TEST_F(ShippedData, IdsStayOutOfTheTriggerRangeAndApart) {
    std::set<int> objects;
    for (int id : allObjectIDs()) {
        // insert reports false in second when the id is already in the set, which is how a
        // duplicate shows up.
        EXPECT_TRUE(objects.insert(id).second) << "object id twice: " << id;
        // Built-in triggers, tools and objects share one triggerID number in the rules. An id
        // inside this half-open range, or one used by both a tool and an object, would answer to
        // rules meant for something else.
        EXPECT_FALSE(id >= trigger_player && id < trigger_END) << id;
    }
    int numTools;
    int *tools = getFullToolIDList(&numTools);
    EXPECT_GE(numTools, 6);
    for (int t = 0; t < numTools; t++) {
        EXPECT_EQ(objects.count(tools[t]), 0u) << "tool id is also an object: " << tools[t];
        EXPECT_FALSE(tools[t] >= trigger_player && tools[t] < trigger_END) << tools[t];
        // Every tool does something.
        const TransitionTriggerRecord *rules = getTriggerRecord(tools[t]);
        // A tool id beyond the end of the trigger table has no record, so this must hold before
        // numTransitions is read.
        ASSERT_NE(rules, nullptr) << getToolName(tools[t]);
        EXPECT_GT(rules->numTransitions, 0) << getToolName(tools[t]);
    }
    delete[] tools;
    int numPaintings;
    delete[] getFullGalleryObjectIDList(&numPaintings);
    EXPECT_GE(numPaintings, 12);
}

TEST_F(ShippedData, FamilyCanDieAndTheWifeCanKill) {
    for (const char *member : {"wife", "son", "daughter"}) {
        int id = getObjectID(member);
        ASSERT_NE(id, -1) << member;
        // The member's name doubles as the name of a property, so one string gives both the object
        // and the role that its states must carry.
        propertyID role = mapNameToID(member);
        bool living = false;
        bool dead = false;
        for (int s : ownStates(id)) {
            EXPECT_TRUE(isPropertySet(id, s, mandatory)) << member << " " << s;
            EXPECT_TRUE(isPropertySet(id, s, role)) << member << " " << s;
            EXPECT_EQ(kinds(getObjectDescription(id, s)), "s") << member << " " << s;
            // living and dead are gathered over all states: one state with family and one with
            // deadFamily are enough. No single state may have both, and a dead one must also be
            // stuck.
            living = living || isPropertySet(id, s, family);
            if (isPropertySet(id, s, deadFamily)) {
                dead = true;
                EXPECT_TRUE(isPropertySet(id, s, stuck)) << member << " " << s;
                EXPECT_FALSE(isPropertySet(id, s, family)) << member << " " << s;
            }
        }
        EXPECT_TRUE(living) << member;
        EXPECT_TRUE(dead) << member;
    }
    int wifeID = getObjectID("wife");
    bool dangerous = false;
    for (int s : ownStates(wifeID)) {
        // Either property in any one state is enough, so the wife may be harmless in her other
        // states.
        dangerous = dangerous || isPropertySet(wifeID, s, deadly) ||
                    isPropertySet(wifeID, s, deadlyAdjacent);
    }
    EXPECT_TRUE(dangerous);
}

TEST_F(ShippedData, EverythingDeadlyHasARuleThatKillsTheRobber) {
    for (int id : allObjectIDs()) {
        for (int s : ownStates(id)) {
            if (!isPropertySet(id, s, deadly) && !isPropertySet(id, s, deadlyAdjacent)) {
                continue;
            }
            // The robber starts in state 1. checkTransition returns the given state when no rule
            // changes it, so getting 1 back means that he survives this object.
            int death = checkTransition(robberObjectID, 1, id, s);
            EXPECT_NE(death, 1) << getObjectName(id) << " state " << s << " kills nobody";
            if (death != 1) {
                // A death state that shares the record of state 0 would look just like the living
                // robber.
                EXPECT_NE(getObjectState(robberObjectID, death), getObjectState(robberObjectID, 0))
                    << getObjectName(id) << ": death state " << death << " has no picture";
                EXPECT_EQ(getNumOrientations(robberObjectID, death), 4);
            }
        }
    }
}

TEST_F(ShippedData, WallsJoinInSixteenOrientationsAndGroupWithEachOther) {
    std::vector<int> walls;
    for (int id : allObjectIDs()) {
        // Objects with the wall property but another number of orientations are left out, so the
        // rules below bind only the joining walls.
        if (isPropertySet(id, 0, wall) && getNumOrientations(id, 0) == 16) {
            walls.push_back(id);
        }
    }
    ASSERT_GE(walls.size(), 3u);
    for (int a : walls) {
        EXPECT_TRUE(isPropertySet(a, 0, blocking)) << getObjectName(a);
        EXPECT_TRUE(isPropertySet(a, 0, visionBlocking)) << getObjectName(a);
        // The inner loop runs over the same list, so each pair is tested in both directions and
        // each wall against itself: three walls give nine checks.
        for (int b : walls) {
            EXPECT_TRUE(isInGroup(a, b)) << getObjectName(a) << " / " << getObjectName(b);
        }
    }
}

TEST_F(ShippedData, PetsChaseAndFleeAndPowerRulesChangeFloorObjectsOnly) {
    bool seeker = false, avoider = false;
    for (int id : allObjectIDs()) {
        // Both properties must belong to the same object, but not necessarily to the same state. A
        // mobile object and a separate seeking one would not do.
        seeker = seeker || (isPropertyEverSet(id, mobile) && isPropertyEverSet(id, playerSeeking));
        avoider =
            avoider || (isPropertyEverSet(id, mobile) && isPropertyEverSet(id, playerAvoiding));
    }
    EXPECT_TRUE(seeker);
    EXPECT_TRUE(avoider);

    for (int trigger : {trigger_power, trigger_noPower, trigger_powerNorth, trigger_noPowerNorth}) {
        const TransitionTriggerRecord *rules = getTriggerRecord(trigger);
        ASSERT_NE(rules, nullptr);
        for (int i = 0; i < rules->numTransitions; i++) {
            // One mobile state is enough to fail a target, even if the rule itself starts from a
            // state that is not mobile.
            EXPECT_FALSE(isPropertyEverSet(rules->transitions[i].targetID, mobile))
                << getObjectName(rules->transitions[i].targetID);
        }
    }
    for (propertyID kind :
         {powered, conductive, conductiveLeftToRight, conductiveTopToBottom, conductiveInternal}) {
        bool found = false;
        for (int id : allObjectIDs()) {
            found = found || isPropertyEverSet(id, kind);
        }
        EXPECT_TRUE(found) << getPropertyName(kind);
    }
}

// As the game starts: from the run folder, with every default (element
// folder "gameElements", the key from settings/signatureKey.ini).
TEST(RunFolder, ShippedDataLoadsWithTheDefaults) {
    char previous[4096];
    // The working directory belongs to the whole process, so it is saved here and restored at the
    // end for the tests that follow.
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(BRICKLORE_RUN_DIR), 0);
    char *oldSettings = SettingsManager::getDirectoryName();
    // This path is relative and only leads to the run folder's settings after the chdir above. The
    // two null calls then select the default element folder and key.
    SettingsManager::setDirectoryName("settings");
    setGameElementsFolder(nullptr);
    setElementSignatureKey(nullptr);
    problems.clear();
    reports().clear();
    setElementProblemHandler(collect);

    initHouseObjects();
    initTools();
    initGalleryObjects();
    initHouseTransitions();
    EXPECT_TRUE(reports().loadingFailures.empty());
    for (const std::string &problem : problems) {
        ADD_FAILURE() << problem;
    }
    EXPECT_TRUE(isObjectIDKnown(robberObjectID));
    EXPECT_GE(getNumToolRecords(), 6);

    freeHouseTransitions();
    freeGalleryObjects();
    freeTools();
    freeHouseObjects();
    setElementProblemHandler(nullptr);
    // The old name is still needed here, so its array is freed only after it has been handed back.
    SettingsManager::setDirectoryName(oldSettings);
    delete[] oldSettings;
    ASSERT_EQ(chdir(previous), 0);
}
