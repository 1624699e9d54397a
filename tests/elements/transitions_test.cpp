/*
 * Writes rule lines into a test folder, loads them with the elements they name, and checks the
 * parser, the trigger table and checkTransition. Each line is resolved from names to ids, becomes
 * a rule of five numbers and is filed under its trigger, where checkTransition looks it up. The
 * order of the lines matters, and -1 in a rule stands for any state. The signature covers the
 * parsed rules, so the tests pass the expected numbers along with the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elementFixture.h"

namespace {

// Flattens each rule to trigger, trigger state, target, start state and end state, so a whole list
// can be compared at once. "dog : 1 # robber : 1 => 4" becomes {80, 1, 1000, 1, 4}.
std::vector<std::vector<int>> parsedRules() {
    int count;
    const TransitionRecord *rules = getParsedTransitions(&count);
    std::vector<std::vector<int>> out;
    for (int i = 0; i < count; i++) {
        out.push_back({rules[i].triggerID, rules[i].triggerState, rules[i].targetID,
                       rules[i].targetStartState, rules[i].targetEndState});
    }
    return out;
}

}  // namespace

// Gives each test the same small set of elements, to which it adds its own rules. The ids are
// repeated as plain numbers in the expected rules, so changing one here means changing it there
// too.
class Transitions : public ElementFixture {
  protected:
    void SetUp() override {
        ElementFixture::SetUp();
        write.object("door", 10, "door", {1});
        write.state("door", 10, 0, {}, 1);
        write.object("pit", 40, "pit", {1});
        write.state("pit", 40, 0, {}, 1);
        write.object("dog", 80, "dog", {1});
        write.state("dog", 80, 0, {"mobile"}, 1);
        write.object("robber", 1000, "robber", {4});
        write.state("robber", 1000, 0, {}, 4);
        // This id lies above the built-in triggers, so a rule with the statue as trigger makes the
        // table grow past its usual size.
        write.object("statue", 20000, "statue", {1});
        write.state("statue", 20000, 0, {}, 1);
        write.tool("saw", 300, 1);
    }
};

TEST_F(Transitions, EveryRuleFormParsesAndUnparsableLinesAreReported) {
    // The first eight rules are valid and the last eight are not. CRLF, bare CR and LF are mixed
    // on purpose, since each must end a line.
    const std::string text =
        "player # door => 1\r\n"            // no colons
        "dog : 1 # robber : 1 => 4\r"       // two colons, bare CR
        "dog : 2 # door => 3\n"             // trigger state only
        "pit # robber : 1 => 2\n"           // target start state only
        "\n   \t\n"                         // blank lines
        "  power#door=>3  \n"               // no blanks at all
        "noPower\t#  door :\t3   =>   0\n"  // tabs and extra blanks
        "saw # door : 0 => 2\n"             // tool as trigger
        "statue # door => 5\n"              // large object id as trigger
        "pit # robber : 1 : 2 => 4\n"       // three colons
        "ghost # door => 1\n"               // unknown trigger
        "player # ghost => 1\n"             // unknown target
        "saw # saw => 1\n"                  // a tool is no target
        "player # door =>\n"                // end state missing
        "player door => 1\n"                // no "#"
        "# player # door => 1\n"            // no comments
        "dog : x # door => 1\n";            // state not a number
    // Only the valid lines, in file order. A state that the line leaves out is -1: "noPower # door
    // : 3 => 0" has no trigger state and gives {10004, -1, 10, 3, 0}.
    const std::vector<std::vector<int>> expected = {
        {10000, -1, 10, -1, 1}, {80, 1, 1000, 1, 4},   {80, 2, 10, -1, 3},  {40, -1, 1000, 1, 2},
        {10003, -1, 10, -1, 3}, {10004, -1, 10, 3, 0}, {300, -1, 10, 0, 2}, {20000, -1, 10, -1, 5}};
    // The signature is made from these expected rules, so a wrongly parsed line would also show up
    // as a loading failure.
    write.transitions(text, expected);

    // Refused lines are printed as well as reported, so the capture has to enclose the load.
    testing::internal::CaptureStdout();
    loadAll();
    std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(parsedRules(), expected);
    EXPECT_TRUE(reports().loadingFailures.empty());
    for (const char *line :
         {"pit # robber : 1 : 2 => 4", "ghost # door => 1", "player # ghost => 1", "saw # saw => 1",
          "player # door =>", "player door => 1", "# player # door => 1", "dog : x # door => 1"}) {
        std::string message = std::string("Failed to parse transition line:\n    '") + line + "'\n";
        EXPECT_NE(printed.find(message), std::string::npos) << line;
        EXPECT_TRUE(reports().anyProblemContains(std::string("'") + line + "'")) << line;
    }
    EXPECT_TRUE(reports().anyProblemContains(path("transitions.txt")));
    // The table reaches the largest trigger used.
    EXPECT_EQ(getNumTriggerRecords(), 20001);
    ASSERT_NE(getTriggerRecord(trigger_player), nullptr);
    // Several lines begin with "player", but only the first is valid; refused lines must leave no
    // rule behind.
    EXPECT_EQ(getTriggerRecord(trigger_player)->numTransitions, 1);
    EXPECT_EQ(getTriggerRecord(20001), nullptr);
    EXPECT_EQ(getTriggerRecord(-1), nullptr);
}

TEST_F(Transitions, TableCoversTheBuiltInTriggersAtLeast) {
    // The only trigger used is 10000, yet the table must still reach trigger_END, so its size is
    // one more than that index.
    write.transitions("player # door => 1\n", {{10000, -1, 10, -1, 1}});
    loadAll();
    EXPECT_EQ(getNumTriggerRecords(), trigger_END + 1);
    EXPECT_EQ(getTriggerRecord(trigger_END)->numTransitions, 0);
}

TEST_F(Transitions, TriggerNamesResolveBuiltInThenToolThenObject) {
    loadAll();
    const char *names[] = {"player",     "mobile",       "noMobile", "power",     "noPower",
                           "powerNorth", "noPowerNorth", "visible",  "notVisible"};
    // The position in names is the offset from 10000, so the order of the array matters: "visible"
    // at index 7 must give 10007.
    for (int t = 0; t < 9; t++) {
        EXPECT_EQ(getTriggerID(names[t]), 10000 + t) << names[t];
    }
    EXPECT_EQ(getTriggerID("saw"), 300);
    EXPECT_EQ(getTriggerID("pit"), 40);
    EXPECT_EQ(getTriggerID("Player"), -1);
    EXPECT_EQ(getTriggerID("nothing"), -1);
}

TEST_F(Transitions, CheckTransitionFindsTheFirstRuleThatChangesTheState) {
    // The last two rules differ only in their end state, which shows that the earlier line wins.
    write.transitions(
        "player # door => 1\n"
        "player # door : 1 => 2\n"
        "dog : 1 # robber : 1 => 4\n"
        "pit # robber : 1 => 2\n"
        "pit # robber : 1 => 3\n",
        {{10000, -1, 10, -1, 1},
         {10000, -1, 10, 1, 2},
         {80, 1, 1000, 1, 4},
         {40, -1, 1000, 1, 2},
         {40, -1, 1000, 1, 3}});
    loadAll();
    ASSERT_TRUE(reports().loadingFailures.empty());

    struct Case {
        // The fields follow the argument order of checkTransition, with the expected state last.
        int target, state, trigger, triggerState, expected;
    };
    // A rule that would leave the state as it is gets passed over. For the door in state 1,
    // "player # door => 1" changes nothing, so the next rule answers with 2; from state 2 the
    // first rule applies again and gives 1. When no rule fits, or the trigger id is outside the
    // table, the given state comes back.
    const Case cases[] = {
        {10, 0, trigger_player, -1, 1},  // any start state
        {10, 7, trigger_player, -1, 1},
        {10, 1, trigger_player, -1, 2},  // first rule would not change it
        {10, 2, trigger_player, -1, 1},
        {1000, 1, 80, 1, 4},             // dog hunting
        {1000, 1, 80, 0, 1},             // dog in another state
        {1000, 0, 80, 1, 0},             // robber in another state
        {1000, 1, 40, 5, 2},             // any trigger state; first of two rules
        {1000, 2, 40, 0, 2},             // no rule for state 2
        {40, 0, trigger_player, -1, 0},  // no rule for this target
        {10, 0, -5, 0, 0},               // trigger ids outside the table
        {10, 0, 2000000000, 0, 0},
        {10, 0, trigger_END, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(checkTransition(c.target, c.state, c.trigger, c.triggerState), c.expected)
            << c.target << " " << c.state << " " << c.trigger << " " << c.triggerState;
    }
}

TEST_F(Transitions, SignatureCoversTheParsedRulesOnly) {
    // Unparsable lines do not enter the signature.
    write.transitions("player # door => 1\nghost # door => 1\n", {{10000, -1, 10, -1, 1}});
    loadAll();
    EXPECT_TRUE(reports().loadingFailures.empty());

    // A changed end state breaks it.
    folder.write("transitions.txt", "player # door => 2\n");
    // Drops the reports of the first load, so the count below belongs to the second one alone.
    reports().clear();
    loadAll();
    ASSERT_EQ(reports().loadingFailures.size(), 1u);
    EXPECT_EQ(reports().loadingFailures[0], "badTransitionSignature\n" + folder.path());
    // The rules are used anyway.
    EXPECT_EQ(checkTransition(10, 0, trigger_player, -1), 2);
}

TEST_F(Transitions, NoRuleFileMeansNoRules) {
    loadAll();
    // A folder without transitions.txt is a valid set with zero rules, not a signature failure.
    EXPECT_TRUE(reports().loadingFailures.empty());
    int count;
    getParsedTransitions(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(checkTransition(10, 0, trigger_player, -1), 0);
}

TEST_F(Transitions, TwoBadElementsAreBothReportedAndTheLastIsShownLast) {
    // The text says end state 1 but the signature is made for 7, so the two disagree from the
    // start.
    write.transitions("player # door => 1\n", {{10000, -1, 10, -1, 7}});
    folder.write("tools/saw/reachSignature.txt", "0000");
    loadAll();
    ASSERT_EQ(reports().loadingFailures.size(), 2u);
    // The failures stand in load order: tools are read before the rules.
    EXPECT_EQ(reports().loadingFailures[0], "badReachSignature\n" + path("tools/saw"));
    EXPECT_EQ(reports().loadingFailures[1], "badTransitionSignature\n" + folder.path());
}

TEST_F(Transitions, HostileLinesNeverOverflowOrParse) {
    loadAll();
    // No element has a name like this, so the lines must be refused; the length is there to strain
    // the parser's handling of names.
    std::string longName(150, 'p');
    const std::string lines[] = {
        longName + " # door => 1",
        "player # " + longName + " => 1",
        "player : 99999999999999999999 # door => 1",
        std::string(5000, '#'),
        std::string(300, ':'),
        "=> => => # # :",
    };
    // Calls the parser directly, so a refusal shows only in its return value.
    for (const std::string &line : lines) {
        TransitionRecord record;
        EXPECT_FALSE(parseTransitionLine(line.c_str(), &record)) << line.substr(0, 40);
    }
    // Random bytes: must not crash or read out of bounds (the sanitizer
    // build watches), whatever the result.
    unsigned int seed = 12345;
    for (int i = 0; i < 2000; i++) {
        std::string line;
        // Lengths run from 0 to 59, so empty lines can occur too. The first line has 12345 % 60 =
        // 45 characters.
        int length = (int)(seed % 60);
        for (int c = 0; c < length; c++) {
            seed = seed * 1103515245u + 12345u;
            const char alphabet[] = "player door pit # : => 0123456789-\t";
            // The shift uses the upper bits because the low bits of this kind of generator repeat
            // quickly. Subtracting 1 keeps the terminating zero of the literal out of the choice.
            line += alphabet[(seed >> 16) % (sizeof(alphabet) - 1)];
        }
        seed = seed * 1103515245u + 12345u;
        TransitionRecord record;
        if (parseTransitionLine(line.c_str(), &record)) {
            // A random line may happen to be a valid rule. Then both names must have been
            // resolved, since -1 is the id of an unknown one.
            EXPECT_NE(record.targetID, -1) << line;
            EXPECT_NE(record.triggerID, -1) << line;
        }
    }
}
