// The determinism corpus's robberies: random houses built from the shipped
// objects, robbed live with random keys and tool uses.  Shared by the
// corpus test and the test that the server's check accepts every one.
#ifndef BRICKLORE_TESTS_SIM_CORPUS_ROBBERIES_H
#define BRICKLORE_TESTS_SIM_CORPUS_ROBBERIES_H

#include <random>
#include <string>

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

std::string randomHouse(std::mt19937 &inRng, int inD);
Outcome playLive(const std::string &inMap, const std::string &inBackpack, int inWifeMoney,
                 std::mt19937 &inRng);

}  // namespace corpus

#endif
