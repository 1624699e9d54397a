/*
 * Plays one whole robbery in a loop of planning, acting and looking. The real simulation, the
 * backpack and the view live through the run, while plans come and go: each step is carried out on
 * the real house, the view is updated, and a surprise makes the next round plan afresh. The robber
 * heads for the vault once he has seen it, explores otherwise, and turns to leaving when neither
 * works or a limit is reached.
 */
#include "RobberyRun.h"

#include <chrono>

#include "RobberyPlanner.h"

namespace {

// Carries out one planned step on the real robbery.  False when it could
// not be done as planned (a tool target that is none in the real house).
bool act(PlanningSimulation *ioSim, ToolKit *ioKit, const PlanStep &inStep) {
    switch (inStep.kind) {
        case PlanStep::kMove:
            ioSim->moveRobber(inStep.cell);
            return true;
        case PlanStep::kLeave:
            // Leaving counts only from the start tile, so elsewhere the step is refused and the
            // simulation stays untouched.
            if (ioSim->getRobberIndex() != ioSim->getStartIndex()) {
                return false;
            }
            ioSim->robberTriedToLeave();
            return true;
        case PlanStep::kTool: {
            for (auto &entry : *ioKit) {
                if (entry.first != inStep.tool || entry.second <= 0) {
                    continue;
                }
                ioSim->startUsingTool(inStep.tool);
                if (!ioSim->fireToolAt(inStep.cell)) {
                    // The tool is put away again and its count stays as it was, so a failed use
                    // costs nothing from the backpack.
                    ioSim->stopUsingTool();
                    return false;
                }
                entry.second--;
                return true;
            }
            return false;
        }
    }
    return false;
}

}  // namespace

RobberyOutcome playRobbery(const SimRules *inRules, const std::string &inHouseMap, int inWifeMoney,
                           const ToolKit &inKit, const RobberyRunSettings &inSettings,
                           const ActionGate &inGate) {
    RobberyOutcome out;
    PlanningSimulation sim(inRules);
    sim.setHouseMap(inHouseMap.c_str());
    sim.setWifeMoney(inWifeMoney);
    ToolKit kit = inKit;
    RobberView view;
    // The view must be filled before the first plan, because replan asks it at once whether the
    // vault is known.
    if (inSettings.knowsHouse) {
        view.observeAll(sim);
    } else {
        view.observe(sim);
    }
    PlannerSettings planner = inSettings.planner;

    Plan plan;
    size_t next = 0;
    // Once set it stays set, so from then on replan searches only for the way out.
    bool heading = false;  // heading out: no more exploring
    int fruitless = 0;     // explorations in a row that showed nothing new
    bool planSawSomething = false;
    int failedActs = 0;

    auto replan = [&]() {
        auto t0 = std::chrono::steady_clock::now();
        plan = Plan();
        next = 0;
        bool vaultKnown = view.known(sim.getGoalIndex());
        if (!heading) {
            if (vaultKnown) {
                plan = planRobbery(sim, view, kit, planner, PlanGoal::kVault);
                out.nodes += plan.nodes;
                out.plans++;
            }
            // Exploring is also tried when the vault is known but no way to it was found, as an
            // unseen cell may open one. After three fruitless explorations in a row it is skipped
            // and the robber leaves.
            if (!plan.found && fruitless < 3) {
                plan = planRobbery(sim, view, kit, planner, PlanGoal::kExplore);
                out.nodes += plan.nodes;
                out.plans++;
            }
        }
        if (!plan.found) {
            heading = true;
            // The way out is searched as the careful robber would, over what
            // was seen, with a larger budget: it is the robber's life.
            PlannerSettings out2 = planner;
            out2.careful = true;
            // Only the node limit is replaced, by the 30000 of skill 5; depth and time stay those
            // of the run's own settings.
            out2.maxNodes = settingsForSkill(5, true).maxNodes;
            plan = planRobbery(sim, view, kit, out2, PlanGoal::kLeave);
            out.nodes += plan.nodes;
            out.plans++;
        }
        out.planningSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return plan.found;
    };

    bool needPlan = true;
    while (sim.getSuccess() == 0 && !sim.getDead()) {
        // Reaching a limit does not end the run. It drops the current plan once and turns the
        // robber homeward, so the walk out may go beyond maxActions.
        if (out.actions >= inSettings.maxActions ||
            out.planningSeconds > inSettings.maxPlanningSeconds) {
            if (!heading) {
                heading = true;
                needPlan = true;
            }
        }
        if (needPlan || next >= plan.steps.size()) {
            // This judges the plan just finished or abandoned, so it has to come before replan
            // overwrites it.
            if (plan.found && plan.goal == PlanGoal::kExplore) {
                fruitless = planSawSomething ? 0 : fruitless + 1;
            }
            planSawSomething = false;
            if (!replan()) {
                out.ending = "no way on and no way out";
                break;
            }
            needPlan = false;
        }
        // An empty gate lets each step pass. Otherwise it is asked before each action, and a false
        // ends the run with the robber still in the house.
        if (inGate && !inGate()) {
            out.ending = "stopped";
            break;
        }
        const PlanStep step = plan.steps[next++];
        if (!act(&sim, &kit, step)) {
            // The house is not as believed (a tool target that is none); a
            // robber that keeps failing so heads out, then gives up.
            needPlan = true;
            if (++failedActs >= 3) {
                heading = true;
            }
            if (failedActs >= 6) {
                out.ending = "could not act as planned";
                break;
            }
            continue;
        }
        // Only failures in a row count: the third turns the robber homeward, the sixth ends the
        // run.
        failedActs = 0;
        out.actions++;
        bool changed = view.observe(sim);
        if (sim.getRobberIndex() != step.robberAfter && step.kind != PlanStep::kLeave) {
            needPlan = true;  // the house did not answer as foreseen
        } else if (changed && planner.careful) {
            // New sights may show a danger or a shorter way, so the careful robber drops the rest
            // of his plan. The reckless one walks on until the plan ends or goes wrong.
            needPlan = true;
        }
        planSawSomething = planSawSomething || changed;
    }

    out.success = sim.getSuccess();
    out.dead = sim.getDead();
    out.deathSourceID = sim.getDeathSourceID();
    if (out.success == 0 && !out.dead) {
        out.gaveUp = true;
        // Must run before the results below are read, since a robber who stops inside still leaves
        // the family and pets to be settled.
        sim.processFamilyAndMobilesAtEnd();
        if (out.ending.empty()) {
            out.ending = "gave up";
        }
    } else if (out.success == 1) {
        out.ending = "reached the vault";
    } else if (out.success == 2) {
        // The same result has two wordings: heading tells a robber who turned back from one who
        // left otherwise.
        out.ending = heading ? "found no safe way and left" : "left";
    } else {
        out.ending = "died";
    }
    out.wifeKilledRobber = sim.getWifeKilledRobber();
    out.wifeKilled = sim.getWifeKilled();
    out.wifeRobbed = sim.getWifeRobbed();
    out.familyKilledCount = sim.getFamilyKilledCount();
    out.moveList = sim.getMoveList();
    out.finalMap = sim.getHouseMap();
    out.backpackAfter = toolKitText(kit);
    return out;
}
