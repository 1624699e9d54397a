/*
 * Turns what a robber has seen into a short list of steps, by a best-first search in which each
 * step runs the real simulation on a private copy. RobberView keeps the last sight of each cell,
 * believedRobbery lays that memory and the guesses over a copy of the real robbery, and
 * planRobbery grows a tree of such copies from there. States already met are recognised by a
 * digest of house, family, robber and backpack. The caller must observe before it plans, since the
 * view has no cells until then. The real robbery is only read here, so a plan changes nothing
 * until it is acted out.
 */
#include "RobberyPlanner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <queue>
#include <unordered_set>

#include "sim/moveListText.h"

// ---------------------------------------------------------------- simulation

void PlanningSimulation::setCell(int inFullIndex, int inID, int inState, int inMobileID,
                                 int inMobileState) {
    // An index off the map is ignored. Only the cell layers change here, so a caller that alters
    // walls or doors must recompute visibility afterwards, as believedRobbery does once at its
    // end.
    if (inFullIndex < 0 || inFullIndex >= mNumMapSpots) {
        return;
    }
    mHouseMapIDs[inFullIndex] = inID;
    mHouseMapCellStates[inFullIndex] = inState;
    mHouseMapMobileIDs[inFullIndex] = inMobileID;
    mHouseMapMobileCellStates[inFullIndex] = inMobileState;
}

// The search holds thousands of copies at once, so each one sheds its cache and move list before
// it is stored. The cache position goes back to 0 together with the emptied cache.
void PlanningSimulation::trimForCopy() {
    mVisCache.clear();
    mVisCacheNext = 0;
    mMoveList.clear();
}

namespace {

// The result depends on the order of the values mixed in, so equal states must feed their parts in
// the same order to get the same hash.
inline void mix(uint64_t *ioHash, uint64_t inValue) {
    *ioHash ^= inValue + 0x9e3779b97f4a7c15ULL + (*ioHash << 6) + (*ioHash >> 2);
}

}  // namespace

// The planner takes equal digests for equal states and drops the later one, so anything that can
// change the future but is left out here would make it discard states that differ. The move list
// stays out on purpose: two routes to the same situation should count as one.
uint64_t PlanningSimulation::stateHash() const {
    uint64_t h = 1469598103934665603ULL;
    mix(&h, (uint64_t)mRobberIndex);
    mix(&h, (uint64_t)mRobberState);
    mix(&h, (uint64_t)mSuccess * 2 + (mDead ? 1 : 0));
    mix(&h, (uint64_t)mWifeMoney);
    mix(&h, mRobberStoleFromWife ? 1 : 0);
    for (int i = 0; i < mNumMapSpots; i++) {
        // The shifts keep the four values apart while the mobile's id fits in 16 bits and both
        // states fit in 12. Larger values would overlap and make collisions likelier.
        uint64_t cell = ((uint64_t)(uint32_t)mHouseMapIDs[i] << 40) ^
                        ((uint64_t)(uint32_t)mHouseMapCellStates[i] << 28) ^
                        ((uint64_t)(uint32_t)mHouseMapMobileIDs[i] << 12) ^
                        (uint64_t)(uint32_t)mHouseMapMobileCellStates[i];
        // Empty cells are skipped to save time. Nothing is lost by it, because the index i goes in
        // with each filled cell, so the same object on another cell gives another digest.
        if (cell != 0) {
            mix(&h, cell * 31 + (uint64_t)i);
        }
    }
    for (size_t m = 0; m < mFamilyStatus.size(); m++) {
        mix(&h, ((uint64_t)mFamilyStatus[m] << 32) ^ ((uint64_t)mFamilyExitPathProgress[m] << 1) ^
                    (mFamilySeenRobber[m] ? 1 : 0));
    }
    return h;
}

// ---------------------------------------------------------------- view

void RobberView::reset(int inNumCells) {
    mKnown.assign((size_t)inNumCells, 0);
    mID.assign((size_t)inNumCells, 0);
    mState.assign((size_t)inNumCells, 0);
    mMobileID.assign((size_t)inNumCells, 0);
    mMobileState.assign((size_t)inNumCells, 0);
}

// A cell seen for the first time counts as changed even when it holds only zeros, since learning
// that a cell is empty is news too.
bool RobberView::remember(const RobberySimulation &inSim, int inCell) {
    int id = inSim.getCellID(inCell), state = inSim.getCellState(inCell);
    int mobile = inSim.getMobileID(inCell), mobileState = inSim.getMobileState(inCell);
    bool changed = !mKnown[inCell] || mID[inCell] != id || mState[inCell] != state ||
                   mMobileID[inCell] != mobile || mMobileState[inCell] != mobileState;
    mKnown[inCell] = 1;
    mID[inCell] = id;
    mState[inCell] = state;
    mMobileID[inCell] = mobile;
    mMobileState[inCell] = mobileState;
    return changed;
}

bool RobberView::observe(const RobberySimulation &inSim) {
    // A view of the wrong size, such as a new one, is emptied and sized to the map, so the first
    // call needs no reset before it.
    if ((int)mKnown.size() != inSim.getNumMapSpots()) {
        reset(inSim.getNumMapSpots());
    }
    bool changed = false;
    for (int c = 0; c < (int)mKnown.size(); c++) {
        if (inSim.isFullCellVisible(c) || c == inSim.getRobberIndex()) {
            // remember stands first in the condition on purpose: with changed in front, the short
            // circuit would skip storing each cell after the first change.
            changed = remember(inSim, c) || changed;
        }
    }
    return changed;
}

void RobberView::observeAll(const RobberySimulation &inSim) {
    reset(inSim.getNumMapSpots());
    for (int c = 0; c < (int)mKnown.size(); c++) {
        remember(inSim, c);
    }
}

int RobberView::numKnown() const {
    int count = 0;
    for (uint8_t k : mKnown) {
        // Known flags are 0 or 1, so their sum is the count.
        count += k;
    }
    return count;
}

// ---------------------------------------------------------------- tool kits

bool toolKitFromText(const std::string &inText, ToolKit *outKit) {
    // The kit is cleared first, so after a false return it holds just the entries read before the
    // bad one.
    outKit->clear();
    if (inText == "#") {
        return true;
    }
    for (const std::string &part : splitText(inText, '#')) {
        size_t colon = part.find(':');
        long long id = 0, count = 0;
        if (colon == std::string::npos || !parseDecimal(part.substr(0, colon), 0, 1000000, &id) ||
            !parseDecimal(part.substr(colon + 1), 0, 1000000, &count)) {
            return false;
        }
        // A tool listed twice ends up in one entry: "3:2#3:1" gives tool 3 with count 3.
        bool added = false;
        for (auto &entry : *outKit) {
            if (entry.first == (int)id) {
                entry.second += (int)count;
                added = true;
            }
        }
        if (!added) {
            outKit->push_back({(int)id, (int)count});
        }
    }
    return true;
}

std::string toolKitText(const ToolKit &inKit) {
    std::string out;
    for (const auto &entry : inKit) {
        // Used up tools are left out, so counts of 2, 0 and 1 for tools 3, 5 and 7 give "3:2#7:1".
        // A kit with nothing left gives "#", which toolKitFromText reads back as empty.
        if (entry.second <= 0) {
            continue;
        }
        if (!out.empty()) {
            out += "#";
        }
        out += std::to_string(entry.first) + ":" + std::to_string(entry.second);
    }
    return out.empty() ? "#" : out;
}

// ---------------------------------------------------------------- planner

PlannerSettings settingsForSkill(int inSkill, bool inCareful) {
    static const int kNodes[] = {300, 1500, 5000, 12000, 30000};
    static const int kDepth[] = {40, 70, 110, 160, 220};
    static const double kSeconds[] = {0.25, 0.6, 1.5, 3.0, 6.0};
    // Clamped because the level indexes the tables: skill 9 becomes 5 and takes the entry at index
    // 4, which is 30000 nodes, depth 220 and 6 seconds.
    int level = std::max(1, std::min(5, inSkill));
    PlannerSettings s;
    s.skill = level;
    s.careful = inCareful;
    s.maxNodes = kNodes[level - 1];
    s.maxDepth = kDepth[level - 1];
    s.maxSeconds = kSeconds[level - 1];
    return s;
}

PlanningSimulation believedRobbery(const PlanningSimulation &inReal, const RobberView &inView,
                                   bool inCareful) {
    PlanningSimulation belief = inReal;
    belief.trimForCopy();
    const SimRules *rules = inReal.getRules();
    for (int c = 0; c < inReal.getNumMapSpots(); c++) {
        // Visibility is asked of inReal, not of the copy, whose cells change during this loop.
        // Cells in sight keep their true content, moving pets included.
        if (inReal.isFullCellVisible(c) || c == inReal.getRobberIndex()) {
            continue;
        }
        if (inView.known(c)) {
            // A pet out of sight may be anywhere; one that cannot move stays.
            int mobile = inView.mobileID(c), mobileState = inView.mobileState(c);
            if (mobile != 0 && !rules->isPropertySet(mobile, mobileState, stuck) &&
                !rules->isPropertySet(mobile, mobileState, sleeping)) {
                mobile = 0;
                mobileState = 0;
            }
            belief.setCell(c, inView.id(c), inView.state(c), mobile, mobileState);
        } else if (inCareful) {
            belief.setCell(c, kFillerID, 0, 0, 0);
        } else {
            belief.setCell(c, 0, 1, 0, 0);
        }
    }
    // The copy still has the sight lines of the real house, which would leak what lies behind
    // unseen cells and mislead the exploring goal.
    belief.recomputeVisibility();
    return belief;
}

namespace {

// A node owns its simulation only until it is expanded. Parent and step stay behind, which is
// enough to rebuild the path.
struct Node {
    std::unique_ptr<PlanningSimulation> sim;
    ToolKit kit;
    int parent;
    PlanStep step;
    int depth;
    int cost;
};

// The comparison is reversed because priority_queue hands out its largest entry: the lowest f
// comes first, and among equals the one pushed earliest. This keeps the search order repeatable.
struct OpenEntry {
    int f;
    long order;
    int node;
    bool operator<(const OpenEntry &o) const {
        if (f != o.f) {
            return f > o.f;
        }
        return order > o.order;
    }
};

// Steps between two cells without diagonals on a map inD wide. With width 5, cells 7 (column 2,
// row 1) and 19 (column 4, row 3) are 4 apart.
int manhattan(int inA, int inB, int inD) {
    return abs(inA % inD - inB % inD) + abs(inA / inD - inB / inD);
}

}  // namespace

Plan planRobbery(const PlanningSimulation &inReal, const RobberView &inView, const ToolKit &inKit,
                 const PlannerSettings &inSettings, PlanGoal inGoal) {
    Plan plan;
    plan.goal = inGoal;
    // Each limit given as 0 falls back to the one of the skill level, independently of the others.
    PlannerSettings budget = settingsForSkill(inSettings.skill, inSettings.careful);
    int maxNodes = inSettings.maxNodes > 0 ? inSettings.maxNodes : budget.maxNodes;
    int maxDepth = inSettings.maxDepth > 0 ? inSettings.maxDepth : budget.maxDepth;
    double maxSeconds = inSettings.maxSeconds > 0 ? inSettings.maxSeconds : budget.maxSeconds;
    // A robbery that has no map or has already ended gives a plan that is not found and has no
    // steps.
    if (!inReal.isHouseMapSet() || inReal.getSuccess() != 0 || inReal.getDead()) {
        return plan;
    }
    const int D = inReal.getFullMapD();
    const int numCells = inReal.getNumMapSpots();
    const int start = inReal.getStartIndex();
    const int vault = inReal.getGoalIndex();
    std::vector<int> unknown;
    for (int c = 0; c < numCells; c++) {
        if (!inView.known(c)) {
            unknown.push_back(c);
        }
    }
    if (inGoal == PlanGoal::kExplore && unknown.empty()) {
        return plan;
    }
    PlanningSimulation belief = believedRobbery(inReal, inView, inSettings.careful);
    if (inGoal == PlanGoal::kExplore && inSettings.careful) {
        // Guessed rock the robber would already see from here does not count:
        // only a step that shows more is a find.
        std::vector<int> hidden;
        for (int c : unknown) {
            if (!belief.isFullCellVisible(c)) {
                hidden.push_back(c);
            }
        }
        unknown.swap(hidden);
    }
    // Estimates the steps still to go, ignoring walls and dangers. Leaving adds 1 for the leave
    // step itself, which follows after the start tile is reached.
    auto heuristic = [&](const PlanningSimulation &inSim) {
        int at = inSim.getRobberIndex();
        switch (inGoal) {
            case PlanGoal::kVault:
                return manhattan(at, vault, D);
            case PlanGoal::kLeave:
                return manhattan(at, start, D) + 1;
            case PlanGoal::kExplore: {
                int best = 1 << 20;
                for (int c : unknown) {
                    best = std::min(best, manhattan(at, c, D));
                }
                // A careful robber need only see the cell, not stand on it, so two steps are taken
                // off the distance, but never below 0.
                return inSettings.careful ? std::max(0, best - 2) : best;
            }
        }
        return 0;
    };
    auto reached = [&](const PlanningSimulation &inSim) {
        switch (inGoal) {
            case PlanGoal::kVault:
                return inSim.getSuccess() == 1;
            case PlanGoal::kLeave:
                return inSim.getSuccess() == 2;
            case PlanGoal::kExplore:
                if (inSim.getSuccess() != 0) {
                    return false;
                }
                if (!inSettings.careful) {
                    // The reckless robber must enter the unknown cell, which believedRobbery has
                    // laid out as bare floor.
                    return !inView.known(inSim.getRobberIndex());
                }
                for (int c : unknown) {
                    if (inSim.isFullCellVisible(c)) {
                        return true;
                    }
                }
                return false;
        }
        return false;
    };

    auto clockStart = std::chrono::steady_clock::now();
    std::vector<Node> nodes;
    nodes.reserve(1024);
    std::priority_queue<OpenEntry> open;
    std::unordered_set<uint64_t> seen;
    long order = 0;

    Node root;
    root.sim.reset(new PlanningSimulation(belief));
    root.kit = inKit;
    root.parent = -1;
    root.depth = 0;
    root.cost = 0;
    seen.insert(root.sim->stateHash());
    int rootH = heuristic(*root.sim);
    nodes.push_back(std::move(root));
    open.push({2 * rootH, order++, 0});

    // Walks up the parents to the root, whose parent is -1 and which has no step, then reverses
    // the steps into playing order.
    auto finish = [&](int inNode) {
        std::vector<PlanStep> steps;
        for (int n = inNode; nodes[n].parent >= 0; n = nodes[n].parent) {
            steps.push_back(nodes[n].step);
        }
        std::reverse(steps.begin(), steps.end());
        plan.steps = steps;
        plan.found = true;
    };

    while (!open.empty()) {
        OpenEntry top = open.top();
        open.pop();
        if (plan.nodes >= maxNodes) {
            plan.outOfBudget = true;
            break;
        }
        // The clock is read only at every 32nd node, so a plan may run somewhat past maxSeconds.
        if ((plan.nodes & 31) == 0) {
            double spent =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - clockStart)
                    .count();
            if (spent > maxSeconds) {
                plan.outOfBudget = true;
                break;
            }
        }
        plan.nodes++;
        // Taking the simulation out of the node frees its memory at the end of this round, so only
        // nodes still waiting in the queue hold one.
        std::unique_ptr<PlanningSimulation> here = std::move(nodes[top.node].sim);
        if (here == nullptr) {
            continue;
        }
        const int depth = nodes[top.node].depth;
        if (depth >= maxDepth) {
            continue;
        }
        // A copy, not a reference: the push_back on nodes below may move the whole vector.
        const ToolKit kit = nodes[top.node].kit;
        const int cost = nodes[top.node].cost;
        const int at = here->getRobberIndex();

        // Children: the four moves and a wait, leaving from the start tile,
        // and every tool the backpack holds on every cell it would change.
        struct Child {
            std::unique_ptr<PlanningSimulation> sim;
            PlanStep step;
            ToolKit kit;
            int stepCost;
        };
        std::vector<Child> children;
        const int x = at % D, y = at / D;
        // The robber's own cell comes first, and -1 marks a neighbour beyond the edge. On a map 13
        // wide, cell 13 gives 13, -1, 14, 0 and 26.
        const int targets[5] = {at, x > 0 ? at - 1 : -1, x < D - 1 ? at + 1 : -1,
                                y > 0 ? at - D : -1, y < D - 1 ? at + D : -1};
        bool waitTried = false;
        for (int t : targets) {
            if (t < 0) {
                continue;
            }
            // A step into a blocking cell would only be a wait. As the own cell is tried first,
            // waitTried is already set here and blocked neighbours drop out as duplicates.
            bool refused = t != at && here->isMapPropertySet(t, blocking);
            if (t == at || refused) {
                if (waitTried) {
                    continue;
                }
                waitTried = true;
            }
            Child child;
            child.sim.reset(new PlanningSimulation(*here));
            child.sim->moveRobber(refused ? at : t);
            child.step.kind = PlanStep::kMove;
            child.step.cell = refused ? at : t;
            child.kit = kit;
            child.stepCost = (t == at || refused) ? 2 : 1;
            children.push_back(std::move(child));
        }
        if (at == start) {
            Child child;
            child.sim.reset(new PlanningSimulation(*here));
            child.sim->robberTriedToLeave();
            child.step.kind = PlanStep::kLeave;
            child.kit = kit;
            child.stepCost = 1;
            children.push_back(std::move(child));
        }
        for (size_t k = 0; k < kit.size(); k++) {
            if (kit[k].second <= 0) {
                continue;
            }
            // The tool is readied once on a copy to learn its targets. Each target then starts
            // from a fresh copy of that, since firing changes the house.
            PlanningSimulation aiming(*here);
            aiming.startUsingTool(kit[k].first);
            std::vector<int> toolTargets = aiming.getToolTargets();
            for (int target : toolTargets) {
                // Looking around goes through doors, not through walls.
                if (inGoal == PlanGoal::kExplore && here->isMapPropertySet(target, wall)) {
                    continue;
                }
                Child child;
                child.sim.reset(new PlanningSimulation(aiming));
                if (!child.sim->fireToolAt(target)) {
                    continue;
                }
                child.step.kind = PlanStep::kTool;
                child.step.cell = target;
                child.step.tool = kit[k].first;
                child.kit = kit;
                child.kit[k].second--;
                // Tools are spent to get on, not to look around.
                child.stepCost = inGoal == PlanGoal::kExplore ? 15 : 3;
                children.push_back(std::move(child));
            }
        }

        for (Child &child : children) {
            PlanningSimulation &sim = *child.sim;
            // States in which the robber dies are dropped at once, so no plan leads through a
            // death the belief can foresee.
            if (sim.getDead()) {
                continue;
            }
            // playRobbery compares this with the real position to notice that the house answered
            // differently.
            child.step.robberAfter = sim.getRobberIndex();
            uint64_t hash = sim.stateHash();
            // The same house with fewer tools left offers fewer choices, so the backpack is part
            // of the state.
            for (const auto &entry : child.kit) {
                mix(&hash, ((uint64_t)entry.first << 20) ^ (uint64_t)entry.second);
            }
            if (!seen.insert(hash).second) {
                continue;
            }
            Node node;
            node.kit = std::move(child.kit);
            node.parent = top.node;
            node.step = child.step;
            node.depth = depth + 1;
            node.cost = cost + child.stepCost;
            // The goal is tested when a state is created, not when it is taken from the queue, so
            // the first hit ends the search even if a cheaper plan exists.
            bool done = reached(sim);
            int h = done ? 0 : heuristic(sim);
            sim.trimForCopy();
            node.sim = std::move(child.sim);
            nodes.push_back(std::move(node));
            int index = (int)nodes.size() - 1;
            if (done) {
                finish(index);
                return plan;
            }
            if (sim.getSuccess() != 0) {
                nodes[index].sim.reset();  // an end that is not the goal
                continue;
            }
            // Distance counts double, which favours getting closer over the cheapest route: cost 5
            // with 2 to go (9) comes before cost 3 with 4 to go (11).
            open.push({nodes[index].cost + 2 * h, order++, index});
        }
    }
    // Reached when the queue ran empty or a budget ran out; outOfBudget tells the two apart.
    return plan;
}
