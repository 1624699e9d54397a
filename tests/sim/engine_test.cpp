// The transition engine over small hand-made rule books.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/houseTransitionsEngine.h"
#include "sim/simRules.h"

using namespace simProp;

namespace {

// Objects every book below shares.
enum {
    kFloor = 0,
    kWall = 1,
    kPlate = 2,
    kDog = 3,
    kCat = 4,
    kSource = 5,
    kWireLR = 6,
    kWireTB = 7,
    kCrossing = 8,
    kLamp = 9,
    kDoor = 10,
    kWire = 11,
    kSpikes = 12,
    kSon = 13,
    kGate = 14,
    kSaw = 300
};

struct Book {
    SimRules rules;
    Book() {
        rules.addObject(kFloor, "floor");
        rules.addObject(kWall, "wall");
        rules.setState(kWall, 0, bit(blocking) | bit(visionBlocking));
        rules.addObject(kPlate, "plate");
        rules.setState(kPlate, 2, bit(powered));
        rules.addObject(kDog, "dog");
        rules.setState(kDog, 0, bit(mobile) | bit(playerSeeking));
        rules.setState(kDog, 3, bit(mobile) | bit(stuck));
        rules.addObject(kCat, "cat");
        rules.setState(kCat, 0, bit(mobile) | bit(playerAvoiding));
        rules.addObject(kSource, "source");
        rules.setState(kSource, 0, bit(powered) | bit(blocking));
        rules.addObject(kWireLR, "wireLR");
        rules.setState(kWireLR, 0, bit(conductiveLeftToRight));
        rules.addObject(kWireTB, "wireTB");
        rules.setState(kWireTB, 0, bit(conductiveTopToBottom));
        rules.addObject(kCrossing, "crossing");
        rules.setState(kCrossing, 0, bit(conductiveLeftToRight) | bit(conductiveTopToBottom));
        rules.addObject(kLamp, "lamp");
        rules.setState(kLamp, 0, bit(conductiveInternal));
        rules.setState(kLamp, 2, bit(conductiveInternal));
        rules.addObject(kDoor, "door");  // takes power only while closed
        rules.setState(kDoor, 0, bit(conductiveInternal));
        rules.setState(kDoor, 1, 0);
        rules.addObject(kWire, "wire");
        rules.setState(kWire, 0, bit(conductive));
        rules.addObject(kSpikes, "spikes");
        rules.setState(kSpikes, 2, bit(deadly));
        rules.addObject(kSon, "son");
        rules.setState(kSon, 0, bit(family) | bit(son));
        rules.addObject(kGate, "gate");
        rules.setState(kGate, 0, bit(mobileBlocking));
        rules.addTool(kSaw, "saw", 1);
    }
    void rulesText(const char *inText) { ASSERT_GT(rules.parseRuleText(inText), 0); }
};

// A W x H house; cells are set by (x, y), y northwards.
struct House {
    int w, h;
    std::vector<int> ids, states, mids, mstates, starts;
    std::vector<float> fades;
    House(int inW, int inH)
        : w(inW),
          h(inH),
          ids(inW * inH, 0),
          states(inW * inH, 0),
          mids(inW * inH, 0),
          mstates(inW * inH, 0),
          starts(inW * inH, -1),
          fades(inW * inH, 1.0f) {}
    int at(int inX, int inY) const { return inX + inY * w; }
    void floor(int inX, int inY, int inID, int inState = 0) {
        ids[at(inX, inY)] = inID;
        states[at(inX, inY)] = inState;
    }
    void pet(int inX, int inY, int inID, int inState = 0) {
        mids[at(inX, inY)] = inID;
        mstates[at(inX, inY)] = inState;
        starts[at(inX, inY)] = at(inX, inY);
    }
    void step(TransitionEngine &inEngine, int inRobber, int inLastRobber, int inStart = -1) {
        inEngine.applyTransitions(ids.data(), states.data(), mids.data(), mstates.data(),
                                  starts.data(), fades.data(), w, h, inRobber, inLastRobber,
                                  inStart);
    }
};

// Lines are trimmed as the rule file loader trims them (blanks, tabs and
// line ends only): a form feed before the trigger stays part of its name and
// the line does not parse, in the book as in the loader (found by
// fuzz_rule_file: the book took the line, the loader did not).
TEST(RuleGrammar, TextLinesTrimmedAsTheLoaderTrimsThem) {
    struct Case {
        const char *text;
        int rules;
    } cases[] = {
        {" \tplayer # plate => 2\t \r\nsaw # wall => 2\n", 2},
        {"\fplayer # plate => 2", 0},
        {"player # plate => 2 \v", 1},
        {"\r\n\n  \t\r", 0},
    };
    for (const Case &c : cases) {
        Book b;
        SimRules fresh = b.rules;
        int before = fresh.getNumRules();
        EXPECT_EQ(c.rules, fresh.parseRuleText(c.text)) << c.text;
        EXPECT_EQ(before + c.rules, fresh.getNumRules()) << c.text;
    }
}

TEST(RuleGrammar, FormsAndRejections) {
    Book b;
    struct Case {
        const char *line;
        bool ok;
        SimRule rule;
    } cases[] = {
        {"player # plate => 2", true, {trigger_player, -1, kPlate, -1, 2}},
        {"player#plate=>2", true, {trigger_player, -1, kPlate, -1, 2}},
        {"dog : 3 # plate : 1 => 2", true, {kDog, 3, kPlate, 1, 2}},
        {"dog:3#plate=>2", true, {kDog, 3, kPlate, -1, 2}},
        {"noMobile # plate : 2 => 1", true, {trigger_noMobile, -1, kPlate, 2, 1}},
        {"saw # wall => 2", true, {kSaw, -1, kWall, -1, 2}},
        {"player # plate", false, {}},
        {"nobody # plate => 2", false, {}},
        {"player # nothing => 2", false, {}},
        {"a:1:2:3 # plate => 1", false, {}},
        {"player # plate => x", false, {}},
    };
    for (const Case &c : cases) {
        SimRules fresh = b.rules;
        int before = fresh.getNumRules();
        EXPECT_EQ(c.ok, fresh.parseRuleLine(c.line)) << c.line;
        if (!c.ok) {
            EXPECT_EQ(before, fresh.getNumRules()) << c.line;
            continue;
        }
        int n;
        const SimRule *rules = fresh.getRules(c.rule.triggerID, &n);
        ASSERT_EQ(1, n) << c.line;
        EXPECT_EQ(c.rule.triggerState, rules[0].triggerState) << c.line;
        EXPECT_EQ(c.rule.targetID, rules[0].targetID) << c.line;
        EXPECT_EQ(c.rule.targetStartState, rules[0].targetStartState) << c.line;
        EXPECT_EQ(c.rule.targetEndState, rules[0].targetEndState) << c.line;
    }
}

TEST(RuleBook, UnknownIdsAndStatesStayInsideTheTables) {
    Book b;
    EXPECT_EQ(0u, b.rules.getPropertyMask(-5, 0));
    EXPECT_EQ(0u, b.rules.getPropertyMask(1 << 30, 0));
    EXPECT_EQ(0u, b.rules.getPropertyMask(500, 0));  // a gap in the id space
    // A state past the slots, or an empty slot, reads as state 0.
    EXPECT_TRUE(b.rules.isPropertySet(kDog, 99, playerSeeking));
    EXPECT_TRUE(b.rules.isPropertySet(kDog, -7, playerSeeking));
    EXPECT_TRUE(b.rules.isPropertySet(kDog, 1, playerSeeking));  // slot 1 empty
    EXPECT_TRUE(b.rules.isPropertySet(kDog, 3, stuck));
    EXPECT_FALSE(b.rules.isPropertySet(kDog, 3, playerSeeking));
    EXPECT_EQ(7, b.rules.checkTransition(kDog, 7, -1, 0));
    EXPECT_EQ(7, b.rules.checkTransition(kDog, 7, 1 << 30, 0));
    EXPECT_FALSE(b.rules.getToolInRange(-1));
    EXPECT_FALSE(b.rules.getToolInRange(299));
    EXPECT_TRUE(b.rules.getToolInRange(kSaw));
}

TEST(Engine, RuleWithoutColonsAppliesInAnyOtherState) {
    Book b;
    b.rulesText("player # plate => 2");
    for (int start : {0, 1, 5}) {
        EXPECT_EQ(2, b.rules.checkTransition(kPlate, start, trigger_player, -1));
    }
    EXPECT_EQ(2, b.rules.checkTransition(kPlate, 2, trigger_player, -1));
    TransitionEngine e(&b.rules);
    House h(3, 1);
    h.floor(1, 0, kPlate, 5);
    h.step(e, 1, 0);
    EXPECT_EQ(2, h.states[1]);
}

TEST(Engine, NoMobileRulesChainButPlayerRulesTakeOneStep) {
    Book b;
    b.rulesText(
        "noMobile # plate : 0 => 1\nnoMobile # plate : 1 => 2\n"
        "player # door : 0 => 1\nplayer # door : 1 => 2\n");
    TransitionEngine e(&b.rules);
    House h(3, 1);
    h.floor(2, 0, kPlate, 0);
    h.floor(0, 0, kDoor, 0);
    h.step(e, 0, 0);
    EXPECT_EQ(2, h.states[2]);  // both noMobile rules in one step
    EXPECT_EQ(1, h.states[0]);  // the robber's door moved one state only
    h.step(e, 0, 0);
    EXPECT_EQ(2, h.states[0]);
}

TEST(Engine, SeekingDogStepsCloserUnlessAWallIsBetween) {
    Book b;
    TransitionEngine e(&b.rules);
    {
        House h(5, 3);
        h.pet(3, 1, kDog);
        h.step(e, h.at(1, 1), h.at(0, 1));
        EXPECT_EQ(0, h.mids[h.at(3, 1)]);
        EXPECT_EQ(kDog, h.mids[h.at(2, 1)]);
        EXPECT_EQ(h.at(3, 1), h.starts[h.at(2, 1)]);  // its starting cell travels along
        EXPECT_EQ(-1, h.starts[h.at(3, 1)]);
    }
    {
        // Walled in front, and the cells above and below are no closer.
        House h(5, 3);
        h.pet(3, 1, kDog);
        h.floor(2, 1, kWall);
        h.step(e, h.at(1, 1), h.at(0, 1));
        EXPECT_EQ(kDog, h.mids[h.at(3, 1)]);
    }
    {
        // A pet gate stops the dog, not the robber.
        House h(5, 3);
        h.pet(3, 1, kDog);
        h.floor(2, 1, kGate);
        h.step(e, h.at(1, 1), h.at(0, 1));
        EXPECT_EQ(kDog, h.mids[h.at(3, 1)]);
    }
    {
        // Frozen: nothing moves.
        House h(5, 3);
        h.pet(3, 1, kDog);
        e.freezeMobileObjects(true);
        h.step(e, h.at(1, 1), h.at(0, 1));
        e.freezeMobileObjects(false);
        EXPECT_EQ(kDog, h.mids[h.at(3, 1)]);
    }
}

TEST(Engine, DeadPetBarsTheCellsAroundItExceptTheRobbersForASeeker) {
    Book b;
    TransitionEngine e(&b.rules);
    // Dog at (4,1), robber at (2,1), a dead dog at (3,2) whose zone covers
    // (3,1): the dog cannot step closer.
    House h(6, 3);
    h.pet(4, 1, kDog);
    h.pet(3, 2, kDog, 3);
    h.step(e, h.at(2, 1), h.at(1, 1));
    EXPECT_EQ(kDog, h.mids[h.at(4, 1)]);
    // Next to the robber, inside the zone, the seeker may still jump on him.
    House g(6, 3);
    g.pet(3, 1, kDog);
    g.pet(3, 2, kDog, 3);
    g.step(e, g.at(2, 1), g.at(1, 1));
    EXPECT_EQ(kDog, g.mids[g.at(2, 1)]);
}

TEST(Engine, AvoidingPetOnTheRobbersCellFleesFromWhereHeCameFrom) {
    Book b;
    TransitionEngine e(&b.rules);
    // Robber came from the west onto the cat at (2,2): every neighbour is
    // one cell from him; the east one is farthest from his previous cell.
    House h(5, 5);
    h.pet(2, 2, kCat);
    h.step(e, h.at(2, 2), h.at(1, 2));
    EXPECT_EQ(kCat, h.mids[h.at(3, 2)]);
    // Came from the south: north is the farthest.
    House g(5, 5);
    g.pet(2, 2, kCat);
    g.step(e, g.at(2, 2), g.at(2, 1));
    EXPECT_EQ(kCat, g.mids[g.at(2, 3)]);
    // Not on his cell: it steps away.
    House k(5, 1);
    k.pet(2, 0, kCat);
    k.step(e, k.at(1, 0), k.at(0, 0));
    EXPECT_EQ(kCat, k.mids[k.at(3, 0)]);
}

TEST(Engine, MobileTriggerFiresWhereAPetArrivedAndOnTheRobbersCell) {
    Book b;
    b.rulesText("mobile # plate : 0 => 2\nnoMobile # plate : 2 => 0\n");
    TransitionEngine e(&b.rules);
    House h(6, 1);
    h.pet(4, 0, kDog);
    h.floor(3, 0, kPlate);
    h.floor(1, 0, kPlate);
    h.floor(5, 0, kPlate, 2);
    h.step(e, h.at(1, 0), h.at(0, 0));
    EXPECT_EQ(2, h.states[h.at(3, 0)]);  // the dog stepped onto it
    EXPECT_EQ(2, h.states[h.at(1, 0)]);  // the robber stands on it
    EXPECT_EQ(0, h.states[h.at(5, 0)]);  // released
}

TEST(Engine, ThreeKindsOfConduction) {
    Book b;
    b.rulesText("power # lamp => 2\nnoPower # lamp : 2 => 0\n");
    TransitionEngine e(&b.rules);
    std::vector<uint8_t> powered, vertical;
    auto affected = [](const House &inH) {
        std::vector<int> all;
        for (int i = 0; i < inH.w * inH.h; i++) all.push_back(i);
        return all;
    };
    {
        // Source, a left-to-right wire, a top-to-bottom wire: the last stays dark.
        House h(4, 1);
        h.floor(0, 0, kSource);
        h.floor(1, 0, kWireLR);
        h.floor(2, 0, kWireTB);
        e.propagatePower(h.ids.data(), h.states.data(), h.mids.data(), h.mstates.data(), 4, 1,
                         affected(h), &powered, &vertical);
        EXPECT_TRUE(powered[1]);
        EXPECT_FALSE(vertical[1]);
        EXPECT_FALSE(powered[2]);
    }
    {
        // A crossing fed from the west carries power east but not north.
        House h(3, 2);
        h.floor(0, 0, kSource);
        h.floor(1, 0, kCrossing);
        h.floor(2, 0, kWireLR);
        h.floor(1, 1, kWireTB);
        e.propagatePower(h.ids.data(), h.states.data(), h.mids.data(), h.mstates.data(), 3, 2,
                         affected(h), &powered, &vertical);
        EXPECT_TRUE(powered[h.at(1, 0)]);
        EXPECT_TRUE(powered[h.at(2, 0)]);
        EXPECT_FALSE(powered[h.at(1, 1)]);
        // Fed from below it carries power north instead.
        House g(3, 3);
        g.floor(1, 0, kSource);
        g.floor(1, 1, kCrossing);
        g.floor(1, 2, kWireTB);
        g.floor(2, 1, kWireLR);
        e.propagatePower(g.ids.data(), g.states.data(), g.mids.data(), g.mstates.data(), 3, 3,
                         affected(g), &powered, &vertical);
        EXPECT_TRUE(powered[g.at(1, 2)]);
        EXPECT_TRUE(vertical[g.at(1, 1)]);
        EXPECT_FALSE(powered[g.at(2, 1)]);
    }
    {
        // A lamp lights from the wire beside it; the wire beyond stays dark.
        House h(5, 1);
        h.floor(0, 0, kSource);
        h.floor(1, 0, kWire);
        h.floor(2, 0, kLamp);
        h.floor(3, 0, kWire);
        h.step(e, h.at(4, 0), h.at(4, 0));
        EXPECT_EQ(2, h.states[h.at(2, 0)]);
        e.propagatePower(h.ids.data(), h.states.data(), h.mids.data(), h.mstates.data(), 5, 1,
                         affected(h), &powered, &vertical);
        EXPECT_TRUE(powered[h.at(1, 0)]);
        EXPECT_TRUE(powered[h.at(2, 0)]);
        EXPECT_FALSE(powered[h.at(3, 0)]);
    }
    {
        // No source, nothing powered; the lamp goes back dark.
        House h(3, 1);
        h.floor(0, 0, kWire);
        h.floor(1, 0, kLamp, 2);
        h.step(e, h.at(2, 0), h.at(2, 0));
        EXPECT_EQ(0, h.states[h.at(1, 0)]);
    }
}

TEST(Engine, PowerPlateDrivesAPowerNorthTarget) {
    Book b;
    b.rulesText(
        "player # plate : 0 => 2\nnoMobile # plate : 2 => 0\n"
        "powerNorth # door : 0 => 1\nnoPowerNorth # door : 1 => 0\n");
    TransitionEngine e(&b.rules);
    // Door at (1,0) with a vertical wire north of it, fed from a plate at (1,2).
    House h(3, 3);
    h.floor(1, 0, kDoor);
    h.floor(1, 1, kWireTB);
    h.floor(1, 2, kPlate);
    h.step(e, h.at(1, 2), h.at(0, 2));
    EXPECT_EQ(1, h.states[h.at(1, 0)]);
    h.step(e, h.at(0, 2), h.at(1, 2));  // robber steps off: plate up, door shuts
    EXPECT_EQ(0, h.states[h.at(1, 2)]);
    EXPECT_EQ(0, h.states[h.at(1, 0)]);
}

TEST(Engine, OscillatingCircuitEndsInTheLowestState) {
    Book b;
    // Power opens the door, and the open door takes no power: 0 -> 1 -> 0
    // round after round.
    b.rulesText("power # door : 0 => 1\nnoPower # door : 1 => 0\n");
    TransitionEngine e(&b.rules);
    House h(3, 1);
    h.floor(0, 0, kSource);
    h.floor(1, 0, kDoor, 0);
    h.step(e, h.at(2, 0), h.at(2, 0));
    EXPECT_TRUE(e.getLastLoopDetected());
    EXPECT_EQ(0, h.states[h.at(1, 0)]);
    EXPECT_LE(e.getLastPowerRounds(), 66);
    // Starting from the other state it also settles in 0.
    House g(3, 1);
    g.floor(0, 0, kSource);
    g.floor(1, 0, kDoor, 1);
    g.step(e, g.at(2, 0), g.at(2, 0));
    EXPECT_EQ(0, g.states[g.at(1, 0)]);
}

TEST(Engine, CircuitThatNeverRepeatsIsCutOffWithinTheBound) {
    Book b;
    // Rules listed from the top down, so each round climbs one state only
    // and the floor never repeats.
    std::string text;
    for (int s = 99; s >= 0; s--) {
        text += "power # lamp : " + std::to_string(s) + " => " + std::to_string(s + 1) + "\n";
    }
    b.rulesText(text.c_str());
    TransitionEngine e(&b.rules);
    House h(3, 1);
    h.floor(0, 0, kSource);
    h.floor(1, 0, kLamp, 0);
    h.step(e, h.at(2, 0), h.at(2, 0));
    EXPECT_TRUE(e.getLastLoopDetected());
    // 33 rounds until the count passes 32, then 1 + 32 rounds of resolution;
    // the door keeps the lowest state it had during those.
    EXPECT_EQ(66, e.getLastPowerRounds());
    EXPECT_EQ(33, h.states[h.at(1, 0)]);
}

TEST(Engine, ObjectsOnObjects) {
    Book b;
    b.rulesText("spikes : 2 # dog => 3\ndog : 0 # spikes : 0 => 2\nson # dog : 0 => 4\n");
    TransitionEngine e(&b.rules);
    e.freezeMobileObjects(true);
    House h(4, 1);
    h.floor(1, 0, kSpikes, 0);
    h.pet(1, 0, kDog, 0);
    h.step(e, h.at(3, 0), h.at(3, 0));
    // The dog read the spikes before they sprang; the spikes read the dog
    // as it was before this pass.
    EXPECT_EQ(0, h.mstates[h.at(1, 0)]);
    EXPECT_EQ(2, h.states[h.at(1, 0)]);
    h.step(e, h.at(3, 0), h.at(3, 0));
    EXPECT_EQ(3, h.mstates[h.at(1, 0)]);
    // A dog on the son's cell is changed by the family pass, not by the
    // objects-on-objects pass.
    House g(4, 1);
    g.floor(2, 0, kSon, 0);
    g.pet(2, 0, kDog, 0);
    g.step(e, g.at(0, 0), g.at(0, 0));
    EXPECT_EQ(4, g.mstates[g.at(2, 0)]);
    e.freezeMobileObjects(false);
}

TEST(Engine, ToolChangesTheMobileBeforeTheFloor) {
    Book b;
    b.rulesText("saw # dog => 3\nsaw # plate => 2\n");
    TransitionEngine e(&b.rules);
    House h(3, 1);
    h.floor(1, 0, kPlate);
    h.pet(1, 0, kDog);
    EXPECT_TRUE(e.applyToolTransition(h.ids.data(), h.states.data(), h.mids.data(),
                                      h.mstates.data(), 3, 1, kSaw, 1));
    EXPECT_EQ(3, h.mstates[1]);
    EXPECT_EQ(0, h.states[1]);
    // Without a mobile the floor object takes it.
    h.mids[1] = 0;
    EXPECT_TRUE(e.applyToolTransition(h.ids.data(), h.states.data(), h.mids.data(),
                                      h.mstates.data(), 3, 1, kSaw, 1));
    EXPECT_EQ(2, h.states[1]);
    // Targets outside the map change nothing.
    EXPECT_FALSE(e.applyToolTransition(h.ids.data(), h.states.data(), h.mids.data(),
                                       h.mstates.data(), 3, 1, kSaw, 3));
    EXPECT_FALSE(e.applyToolTransition(h.ids.data(), h.states.data(), h.mids.data(),
                                       h.mstates.data(), 3, 1, kSaw, -1));
}

TEST(Engine, VisibilityRulesOnFloorAndMobile) {
    Book b;
    b.rulesText("visible # lamp : 0 => 2\nnotVisible # lamp : 2 => 0\nvisible # cat : 0 => 1\n");
    TransitionEngine e(&b.rules);
    House h(3, 1);
    h.floor(0, 0, kLamp);
    h.floor(2, 0, kLamp, 2);
    h.pet(1, 0, kCat);
    bool seen[3] = {true, true, false};
    e.applyVisibilityTransitions(h.ids.data(), h.states.data(), h.mids.data(), h.mstates.data(), 3,
                                 1, seen);
    EXPECT_EQ(2, h.states[0]);
    EXPECT_EQ(1, h.mstates[1]);
    EXPECT_EQ(0, h.states[2]);
}

}  // namespace
