// The seam through which every self test and robbery is judged: either by
// replaying it through the game's own simulation, or (trust mode) by shape
// and consistency checks alone.
#ifndef BRICKLORE_SERVER_PLAY_VALIDATOR_H
#define BRICKLORE_SERVER_PLAY_VALIDATOR_H

#include <string>
#include <vector>

#include "ElementCatalog.h"
#include "GameFormats.h"

struct SelfTestClaim {
    const HouseMap *map = nullptr;  // the house as checked in
    std::vector<MoveEntry> moves;
    int wifeMoney = 0;
};

struct RobberyClaim {
    const HouseMap *startMap = nullptr;
    const HouseMap *finalMap = nullptr;  // as the client reports it
    QuantityList startBackpack;
    QuantityList endBackpack;
    std::vector<MoveEntry> moves;
    int success = 0;  // 0 died or gave up, 1 vault reached, 2 left
    int wifeKilledRobber = 0;
    int wifeKilled = 0;
    int wifeRobbed = 0;
    int familyKilledCount = 0;
    int wifeMoney = 0;
};

class PlayValidator {
  public:
    virtual ~PlayValidator() {}
    // "trust" or "replay", as the configuration names it.
    virtual const char *mode() const = 0;
    // False with a reason (for the log) when the claim cannot be true.
    virtual bool checkSelfTest(const SelfTestClaim &inClaim, std::string *outWhy) const = 0;
    virtual bool checkRobbery(const RobberyClaim &inClaim, std::string *outWhy) const = 0;
};

// Shape, inventory and consistency checks only: the move list is a walk of
// single steps from the start tile that ends as claimed, every tool used was
// in the backpack and the backpack shrank by exactly those tools, and a
// robbery changed object states only (no object appeared, vanished or
// swapped places, apart from mobiles moving).  It cannot tell whether a move
// was blocked, deadly or possible: that needs the simulation.
class FormatPlayValidator : public PlayValidator {
  public:
    explicit FormatPlayValidator(const ElementCatalog &inCatalog) : mCatalog(inCatalog) {}
    const char *mode() const override { return "trust"; }
    bool checkSelfTest(const SelfTestClaim &inClaim, std::string *outWhy) const override;
    bool checkRobbery(const RobberyClaim &inClaim, std::string *outWhy) const override;

  private:
    const ElementCatalog &mCatalog;
};

class SimRules;

// Replays the move list through the same simulation the client plays with,
// on the map the server handed out, and holds the claim against what really
// happens: the ending, the family, the tools used and the house afterwards.
// Each check builds its own simulation; the rule book is only read, so one
// validator may serve any number of threads.
class ReplayPlayValidator : public PlayValidator {
  public:
    ReplayPlayValidator(const ElementCatalog &inCatalog, const SimRules &inRules)
        : mCatalog(inCatalog), mRules(inRules) {}
    const char *mode() const override { return "replay"; }
    bool checkSelfTest(const SelfTestClaim &inClaim, std::string *outWhy) const override;
    bool checkRobbery(const RobberyClaim &inClaim, std::string *outWhy) const override;

  private:
    const ElementCatalog &mCatalog;
    const SimRules &mRules;
};

#endif
