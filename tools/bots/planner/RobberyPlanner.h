// The robber bots' planner: a search over robber moves and tool uses on the
// game's own robbery simulation, from what the robber has seen.
//
// The robber remembers every cell the shroud has shown him (RobberView).
// A plan is searched on a copy of the robbery in which every cell he does
// not see now holds what he last saw there, and every cell he never saw
// holds a guess: solid rock for a careful robber (he never steps where he
// has not looked), bare floor for a reckless one.  Each search step is one
// real simulation step of that copy, so traps, pets, power and the family
// answer as they will in the house, as far as the robber can know it.
#ifndef BRICKLORE_BOTS_ROBBERY_PLANNER_H
#define BRICKLORE_BOTS_ROBBERY_PLANNER_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "PlannerSettings.h"
#include "ToolKit.h"
#include "sim/RobberySimulation.h"

// The robbery simulation with the few extra handles a planner needs.  It
// adds no behaviour: the bots play their real robberies on it as well.
class PlanningSimulation : public RobberySimulation {
  public:
    explicit PlanningSimulation(const SimRules *inRules) : RobberySimulation(inRules) {}

    // Puts an object and a mobile on a cell (ids 0 for none).
    void setCell(int inFullIndex, int inID, int inState, int inMobileID, int inMobileState);
    // Drops what a copy need not carry: recent line-of-sight results and the
    // move list (the planner keeps its own).
    void trimForCopy();
    // A digest of everything that decides what comes next.
    uint64_t stateHash() const;
};

// What the robber has seen of the house, as he last saw it.
class RobberView {
  public:
    void reset(int inNumCells);
    // Remembers every cell the robber sees now.  True when the view changed
    // (a cell seen for the first time, or seen holding something else).
    bool observe(const RobberySimulation &inSim);
    // Every cell counts as seen (the owner's self test in his own house).
    void observeAll(const RobberySimulation &inSim);

    bool known(int inCell) const { return mKnown[inCell] != 0; }
    int numCells() const { return (int)mKnown.size(); }
    int numKnown() const;
    int id(int inCell) const { return mID[inCell]; }
    int state(int inCell) const { return mState[inCell]; }
    int mobileID(int inCell) const { return mMobileID[inCell]; }
    int mobileState(int inCell) const { return mMobileState[inCell]; }

  private:
    bool remember(const RobberySimulation &inSim, int inCell);
    std::vector<uint8_t> mKnown;
    std::vector<int> mID, mState, mMobileID, mMobileState;
};

enum class PlanGoal {
    kVault,    // stand on the vault
    kExplore,  // see (careful) or enter (reckless) a cell not yet seen
    kLeave,    // walk back out through the start tile
};

struct PlanStep {
    enum Kind { kMove, kTool, kLeave } kind = kMove;
    int cell = -1;  // move target (the robber's own cell: a wait), tool target
    int tool = -1;
    int robberAfter = -1;  // where the robber stands afterwards, as foreseen
};

struct Plan {
    bool found = false;
    PlanGoal goal = PlanGoal::kVault;
    std::vector<PlanStep> steps;
    long nodes = 0;  // states searched
    bool outOfBudget = false;
};

// The copy of inReal that the robber believes in (see above).
PlanningSimulation believedRobbery(const PlanningSimulation &inReal, const RobberView &inView,
                                   bool inCareful);

// A plan towards inGoal from where the real robbery stands.  inKit is the
// backpack as it is now.  Not found when the goal cannot be reached safely
// within the budget.
Plan planRobbery(const PlanningSimulation &inReal, const RobberView &inView, const ToolKit &inKit,
                 const PlannerSettings &inSettings, PlanGoal inGoal);

#endif
