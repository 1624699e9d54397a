// The determinism corpus's robberies: random houses built from the shipped
// objects, robbed live with random keys and tool uses.  Shared by the
// corpus test and the test that the server's check accepts every one.
#ifndef BRICKLORE_TESTS_SIM_CORPUS_ROBBERIES_H
#define BRICKLORE_TESTS_SIM_CORPUS_ROBBERIES_H

#include <functional>
#include <random>
#include <string>

class RobberySimulation;
class RobberyMapListener;

namespace corpus {

struct Outcome {
    int success;
    bool dead;
    int deathID, deathState;
    bool wifeKilledRobber, wifeKilled, wifeRobbed;
    int killed;
    int wifeMoney;
    std::string map;
    std::string moves;
};

// One robbery of the corpus: the house, what the robber carries, the
// wife's money and the live play.
struct Robbery {
    std::string map, backpack;
    int wifeMoney;
    Outcome live;
};

std::string randomHouse(std::mt19937 &inRng, int inD);

// What a test may watch of a live robbery: a map listener (set before the
// map, as the pages set theirs) and a call after every action, with the
// number of frames the pages would draw before the next one.
struct LiveWatch {
    std::function<RobberyMapListener *(const RobberySimulation &)> listenerFor;
    std::function<void(const RobberySimulation &, int inFrames)> afterAction;
};
Outcome playLive(const std::string &inMap, const std::string &inBackpack, int inWifeMoney,
                 std::mt19937 &inRng, const LiveWatch &inWatch = LiveWatch());

// Robbery inN of the corpus; inRng carries on from robbery inN - 1 (the
// corpus seeds it with kSeed).
const unsigned kSeed = 20261221;
Robbery nextRobbery(int inN, std::mt19937 &inRng, const LiveWatch &inWatch = LiveWatch());

}  // namespace corpus

#endif
