// How far a robber bot's planner may search, and how it treats the unknown.
#ifndef BRICKLORE_BOTS_PLANNER_SETTINGS_H
#define BRICKLORE_BOTS_PLANNER_SETTINGS_H

struct PlannerSettings {
    int skill = 3;          // 1 .. 5: how far the search may go
    bool careful = true;    // never steps where it has not looked
    int maxNodes = 0;       // 0: by skill
    int maxDepth = 0;       // 0: by skill
    double maxSeconds = 0;  // 0: by skill (wall clock per plan)
};

// The budget of a skill level (1 .. 5; others are clamped).
PlannerSettings settingsForSkill(int inSkill, bool inCareful);

#endif
