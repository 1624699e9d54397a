/*
 * Plays a robber who keeps a house: run logs in, then alternates visits home with robberies until
 * a stop request or the check-in limit. tendHouse checks the house out, buys tools, may add
 * furniture, walks a self test and checks the result in. robOne picks a listed house, decrypts its
 * map, plays the robbery locally, replays it as a cross-check and posts the move list with the
 * final map. The two are tied together by mRobberiesSinceHome, which decides when to go home,
 * while mAvoidUntil keeps robOne away from houses that refused or beat the bot.
 */
#include "RobberBot.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "HouseArchitect.h"
#include "RobberyRun.h"
#include "model/HouseModel.h"
#include "model/houseMapText.h"
#include "ostrakit/network/web/URLUtils.h"
#include "protocol/sha1Encryption.h"
#include "sim/moveListText.h"
#include "sim/resimulateRobbery.h"
#include "sim/simRules.h"

namespace {

// A linear congruential step; unsigned overflow wraps by definition. The lowest 8 bits are dropped
// because they repeat in short cycles, which would show in uses such as "% 4". The result lies
// between 0 and 0xffffff.
unsigned nextRandom(unsigned *ioState) {
    *ioState = *ioState * 1103515245u + 12345u;
    return (*ioState >> 8) & 0xffffff;
}

// Dividing by the largest value nextRandom can return makes both inLow and inHigh reachable.
double randomBetween(unsigned *ioState, double inLow, double inHigh) {
    return inLow + (inHigh - inLow) * (nextRandom(ioState) / (double)0xffffff);
}

// The middle field of a price list: "id@price" joined by "#".
std::map<int, int> readPrices(const std::string &inPriceList) {
    std::map<int, int> prices;
    size_t first = inPriceList.find(':');
    size_t last = inPriceList.rfind(':');
    if (first == std::string::npos || last == first) {
        return prices;
    }
    std::string middle = inPriceList.substr(first + 1, last - first - 1);
    for (const std::string &entry : splitText(middle, '#')) {
        size_t at = entry.find('@');
        long long id, price;
        if (at != std::string::npos && parseDecimal(entry.substr(0, at), 0, 1000000000, &id) &&
            parseDecimal(entry.substr(at + 1), 0, 1000000000, &price)) {
            prices[(int)id] = (int)price;
        }
    }
    return prices;
}

std::string freshMapKey(unsigned *ioRandom) {
    static int keysMade = 0;
    float samples[20];
    for (float &s : samples) {
        s = (float)randomBetween(ioRandom, 0, 1000);
    }
    // The running count goes in beside the samples and the clock, so two keys made within the same
    // second still have different inputs.
    char *key = makeMapEncryptionKey(samples, 20, keysMade++, time(nullptr));
    std::string text = key;
    delete[] key;
    return text;
}

// The returned test holds the bare pointer, so the rules must outlive it.
MapPropertyTest propertyTestOf(const SimRules *inRules) {
    return [inRules](int inID, int inState, propertyID inProperty) {
        return inRules->isPropertySet(inID, inState, inProperty);
    };
}

// clear alone would only set the length to zero and leave the characters in the buffer, so they
// are overwritten first.
void wipe(std::string *ioText) {
    std::fill(ioText->begin(), ioText->end(), '\0');
    ioText->clear();
}

}  // namespace

// Skill and care follow from the number alone, so a bot keeps its character across restarts. Bot 6
// gets skill 2 + 2 = 4 and is reckless, because 6 divides by 3; bot 7 gets skill 5 and is careful.
BotPersona personaFor(int inNumber) {
    BotPersona p;
    p.number = inNumber;
    p.skill = 2 + (inNumber % 4);  // 3, 4, 5, 2, 3, ...
    p.careful = inNumber % 3 != 0;
    return p;
}

// One bad row rejects the whole answer, though rows read before it stay in outRows; use them only
// when this returns true.
bool readHouseList(const std::string &inBody, std::vector<ListedHouse> *outRows) {
    outRows->clear();
    std::vector<std::string> tokens = answerTokens(inBody);
    if (tokens.size() < 2 || tokens.back() != "OK" || inBody.find("DENIED") != std::string::npos) {
        return false;
    }
    // The last two tokens are not rows: "OK" and the one before it. An answer of 10 tokens
    // therefore holds 8 houses.
    for (size_t i = 0; i + 2 < tokens.size(); i++) {
        std::vector<std::string> parts = splitText(tokens[i], '#');
        if (parts.size() != 7) {
            return false;
        }
        ListedHouse row;
        long long value;
        row.id = atoi(parts[0].c_str());
        row.ownerName = parts[1];
        std::string money = parts[3];
        // A leading 'b' marks a bounty and is cut off before the number is parsed: "b500" is a
        // bounty house worth 500.
        if (!money.empty() && money[0] == 'b') {
            row.bounty = true;
            money = money.substr(1);
        }
        if (!parseDecimal(money, -1000000000000LL, 1000000000000LL, &value)) {
            return false;
        }
        row.value = (int)std::min(value, (long long)1 << 30);
        row.attempts = atoi(parts[4].c_str());
        row.deaths = atoi(parts[5].c_str());
        row.chilling = parts[6] == "1";
        outRows->push_back(row);
    }
    return true;
}

RobberBot::RobberBot(const SimRules *inRules, BotClient *inClient, BotLog *inLog,
                     const BotPersona &inPersona)
    : mRules(inRules), mClient(inClient), mLog(inLog), mPersona(inPersona) {
    // Bots started in the same second share the clock value. The odd multiplier maps different
    // numbers to different values, so their random sequences start apart.
    mRandom = (unsigned)time(nullptr) ^ ((unsigned)inPersona.number * 2654435761u);
}

// True when the time ran out undisturbed, false when a stop was requested. The wait is cut into 50
// ms pieces to notice a stop soon; a fast persona does not wait at all.
bool RobberBot::pause(double inSeconds) {
    if (mPersona.fast) {
        return !gBotStopRequested;
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(inSeconds);
    while (std::chrono::steady_clock::now() < end) {
        if (gBotStopRequested) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void RobberBot::run() {
    mLog->line("bot %d: skill %d, %s", mPersona.number, mPersona.skill,
               mPersona.careful ? "careful" : "reckless");
    if (!mClient->login()) {
        return;
    }
    if (tendHouse(false)) {
        mVisitsHome = 1;
    } else {
        // 3 is the threshold the loop tests, so the visit is tried again before the first robbery.
        mRobberiesSinceHome = 3;  // busy: home again soon
    }
    while (!gBotStopRequested &&
           (mPersona.robberyLimit == 0 || mCheckIns < mPersona.robberyLimit)) {
        // Home every third robbery or so (again at once when the house was
        // busy); every other visit brings a new piece of furniture.
        if (mRobberiesSinceHome >= 3 && tendHouse((mVisitsHome + 1) % 2 == 0)) {
            mVisitsHome++;
            mRobberiesSinceHome = 0;
        }
        if (!robOne()) {
            pause(mPersona.fast ? 0 : 15);
            if (mPersona.fast) {
                // pause returns at once for a fast bot, so this sleep is what keeps a run of
                // failed attempts from flooding the server.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
        pause(mPersona.secondsBetweenRobberies * randomBetween(&mRandom, 0.5, 1.5));
    }
    mLog->line("bot %d stops after %d check-ins", mPersona.number, mCheckIns);
}

// False only when the house could not be checked out, which makes run try again soon. Later
// trouble, such as a refused self test, still returns true and counts as a visit.
bool RobberBot::tendHouse(bool inEdit) {
    std::string answer = mClient->get("start_edit_house", "");
    std::vector<std::string> t = answerTokens(answer);
    if (answer.find("DENIED") != std::string::npos || t.size() != 16 || t[15] != "OK") {
        mLog->line("house: cannot check it out (%s)", answer.substr(0, 40).c_str());
        return false;
    }
    std::string map = t[0], vault = t[1], backpack = t[2], gallery = t[3], priceList = t[4];
    long long money = atoll(t[5].c_str());
    const long long moneyAtCheckout = money;
    bool mustSelfTest = t[6] == "1";
    mLog->line("house: checked out, $%lld, %s payments, %s tapes", money, t[11].c_str(),
               t[14].c_str());
    std::map<int, int> prices = readPrices(priceList);

    // Tools the bot's skill makes use of, one of each, from at most 40% of
    // its money.
    static const char *const kWanted[] = {"crowbar",   "plank",        "drugged_meat",
                                          "explosive", "wire_cutters", "saw"};
    // Skill 2 considers the first three tools of the list, skill 5 all six.
    int kinds = std::min(6, mPersona.skill + 1);
    ToolKit kit, bought;
    toolKitFromText(backpack, &kit);
    long long budget = money * 2 / 5;
    for (int k = 0; k < kinds; k++) {
        int tool = mRules->getToolID(kWanted[k]);
        auto price = prices.find(tool);
        // A tool that is too dear is skipped, not the end of the shopping. With $1000 the budget
        // is 400: after one for 250, one for 200 is passed over but a later one for 100 still
        // fits. The kit stops growing at 8 entries.
        if (tool < 0 || price == prices.end() || price->second > budget || kit.size() >= 8) {
            continue;
        }
        bool held = false;
        for (const auto &entry : kit) {
            held = held || (entry.first == tool && entry.second > 0);
        }
        if (held) {
            continue;
        }
        // The kit goes back as the whole backpack, while bought lists just the new tools for
        // purchase_list; both must record the purchase.
        kit.push_back({tool, 1});
        bought.push_back({tool, 1});
        budget -= price->second;
        money -= price->second;
    }

    // Now and then a new piece of furniture, kept only when the family still
    // has its way out and the self test still reaches the vault.
    std::string edited = map;
    MapPropertyTest test = propertyTestOf(mRules);
    if (inEdit) {
        HouseMapLayers layers;
        readHouseMapText(map.c_str(), test, &layers);
        static const char *const kFurniture[] = {"potted_plant", "table", "couch", "bookshelf"};
        int id = mRules->getObjectID(kFurniture[nextRandom(&mRandom) % 4]);
        auto price = prices.find(id);
        int D = layers.fullMapD;
        // Furniture may cost at most a quarter of what the tools left over. D > 4 keeps both
        // moduli below positive.
        if (id >= 0 && price != prices.end() && price->second <= money / 4 && D > 4) {
            for (int attempt = 0; attempt < 20; attempt++) {
                // For D = 32 this gives x from 2 to 30 and y from 1 to 30, so the outermost rows
                // and columns and column 1 are never touched.
                int x = 2 + (int)(nextRandom(&mRandom) % (unsigned)(D - 3));
                int y = 1 + (int)(nextRandom(&mRandom) % (unsigned)(D - 2));
                int cell = x + y * D;
                if (layers.ids[cell] != 0 || layers.mobileIDs[cell] != 0) {
                    continue;
                }
                layers.ids[cell] = id;
                layers.states[cell] = 0;
                // The piece is already in the layers when the exits are checked, so the test sees
                // the house as it would be. If it blocks someone, the cell is emptied again below
                // and another spot is tried, up to 20 in all.
                if (findFamilyExitPaths(layersOf(&layers), test).allHaveExitPath) {
                    edited = writeHouseMapText((int)layers.ids.size(), layers.ids.data(),
                                               layers.states.data(), layers.mobileIDs.data(),
                                               layers.mobileStates.data(), test);
                    money -= price->second;
                    break;
                }
                layers.ids[cell] = 0;
            }
        }
    }

    // The self test, as the owner would walk it, knowing the house.
    std::string moves = "#";
    // 2 is sent when no self test was walked, 0 once one has reached the vault; moves stays "#" in
    // the first case.
    int died = 2;
    if (edited != map || mustSelfTest) {
        RobberyRunSettings settings;
        settings.planner = settingsForSkill(5, true);
        settings.knowsHouse = true;
        RobberyOutcome test1 = playRobbery(mRules, edited, 0, {}, settings, {});
        if (test1.success != 1 && edited != map) {
            edited = map;  // the edit cut the way: drop it
            // The plain map is walked again only if the server demands a self test. Otherwise the
            // failed result stands, died stays 2 and the house goes back without one.
            test1 = mustSelfTest ? playRobbery(mRules, edited, 0, {}, settings, {}) : test1;
        }
        if (test1.success == 1) {
            moves = test1.moveList;
            died = 0;
        } else if (mustSelfTest) {
            mLog->line("house: no self test found; leaving it checked out");
            return true;
        }
    }
    if (died == 0) {
        // The server has to agree to the self test before its moves are sent in end_edit_house; on
        // a refusal nothing is checked in.
        std::string notice = mClient->get("start_self_test", "");
        if (answerTokens(notice) != std::vector<std::string>{"OK"}) {
            mLog->line("house: self test refused (%s)", notice.c_str());
            return true;
        }
    }
    PlanningSimulation paths(mRules);
    // Taken from edited after a failed edit has been dropped, so the exit paths always belong to
    // the house_map sent with them.
    paths.setHouseMap(edited.c_str());
    std::string fields =
        "&died=" + std::to_string(died) + "&house_map=" + edited + "&vault_contents=" + vault +
        "&backpack_contents=" + toolKitText(kit) + "&gallery_contents=" + gallery +
        "&price_list=" + priceList + "&purchase_list=" + toolKitText(bought) + "&sell_list=#" +
        "&self_test_move_list=" + moves + "&family_exit_paths=" + paths.getFamilyExitPaths();
    std::string done = mClient->post("end_edit_house", fields);
    bool accepted = answerTokens(done) == std::vector<std::string>{"OK"};
    mLog->line("house: checked in%s%s, bought %s, spent=%lld: %s",
               edited != map ? " with new furniture" : "", died == 0 ? " after a self test" : "",
               toolKitText(bought).c_str(), accepted ? moneyAtCheckout - money : 0,
               accepted ? "OK" : "refused");
    return true;
}

// True when a house was tried, even if it refused or the robbery failed; false when the list or
// the start answer was unusable or nothing suited, which makes run wait before the next attempt.
bool RobberBot::robOne() {
    std::vector<ListedHouse> rows, page;
    // At most two pages of 8, so 16 houses; a short page is the last one and ends the loop early.
    for (int skip = 0; skip < 16; skip += 8) {
        std::string fields =
            (skip > 0 ? "&skip=" + std::to_string(skip) : std::string()) + "&limit=8&name_search=";
        if (!readHouseList(mClient->post("list_houses", fields, true), &page)) {
            mLog->line("list: unreadable answer");
            return false;
        }
        rows.insert(rows.end(), page.begin(), page.end());
        if (page.size() < 8) {
            break;
        }
    }
    // Taste: rich houses where few robbers died, not chilling, not one that
    // just turned the bot away.
    time_t now = time(nullptr);
    const ListedHouse *choice = nullptr;
    double best = -1;
    for (const ListedHouse &row : rows) {
        auto avoid = mAvoidUntil.find(row.id);
        if (row.chilling || (avoid != mAvoidUntil.end() && avoid->second > now)) {
            continue;
        }
        double fear = mPersona.careful ? 3.0 : 1.0;
        // A house worth 900 with two deaths scores 1000 / 7, about 143, for a careful bot and 1000
        // / 3, about 333, for a reckless one, before luck and bounty. Adding 100 keeps a house
        // worth nothing above zero, so it can still be chosen.
        double score = (row.value + 100.0) / (1.0 + fear * row.deaths) *
                       randomBetween(&mRandom, 0.4, 1.6) * (row.bounty ? 1.5 : 1.0);
        if (score > best) {
            best = score;
            choice = &row;
        }
    }
    if (choice == nullptr) {
        mLog->line("list: nothing to rob among %d houses", (int)rows.size());
        return false;
    }
    ListedHouse target = *choice;

    // The server gets this key with the request, and the map in its answer is decrypted with the
    // same key below, so it must be kept until then.
    std::string key = freshMapKey(&mRandom);
    std::string answer =
        mClient->get("start_rob_house", "&to_rob_home_id=" + std::to_string(target.id) +
                                            "&to_rob_character_name=" + target.ownerName +
                                            "&map_encryption_key=" + key);
    // Refusals are looked for before the token count is checked, because a refusing answer would
    // otherwise be logged as a bad one and the house would not be avoided.
    for (const char *refusal : {"DENIED", "RECLAIMED", "CHILLING"}) {
        if (answer.find(refusal) != std::string::npos) {
            mLog->line("rob: house %d (%s) answered %s; trying another", target.id,
                       target.ownerName.c_str(), refusal);
            // Someone else is in it: soon free again.  Reclaimed or chilling:
            // not for a long while.
            mAvoidUntil[target.id] = now + (strcmp(refusal, "DENIED") == 0 ? 20 : 600);
            return true;
        }
    }
    std::vector<std::string> t = answerTokens(answer);
    if (t.size() != 11 || t[10] != "OK") {
        mLog->line("rob: bad answer for house %d", target.id);
        return false;
    }
    char *plain = sha1Decrypt(key.c_str(), t[1].c_str());
    std::string map = plain != nullptr ? plain : "";
    clearString(plain);
    std::string backpack = t[2];
    int wifeMoney = atoi(t[4].c_str());
    int maxSeconds = atoi(t[9].c_str());
    ToolKit kit;
    toolKitFromText(backpack, &kit);

    // The last 20 s are held back for the replay and the check-in. With 300 s allowed, actions end
    // at 280 s and planning may take 300 / 4 = 75 s; the planning limit never falls below 5 s.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds - 20);
    RobberyRunSettings settings;
    settings.planner = settingsForSkill(mPersona.skill, mPersona.careful);
    settings.maxPlanningSeconds = std::max(5, maxSeconds / 4);
    ActionGate gate = [&]() {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // After a stop request the pauses are dropped but the gate stays open, so a robbery under
        // way is still played out and checked in.
        if (!gBotStopRequested && !mPersona.fast) {
            pause(mPersona.secondsPerAction * randomBetween(&mRandom, 0.6, 1.4));
        }
        // Tested again because the pause itself may have run past the deadline.
        return std::chrono::steady_clock::now() <= deadline;
    };
    RobberyOutcome outcome = playRobbery(mRules, map, wifeMoney, kit, settings, gate);

    // The server's own verdict, here first: a claim it would refuse is a
    // fault in the bot, and worth a line.
    ResimOutcome replay;
    ResimVerdict verdict;
    // The replay starts from the same map, wife money and original backpack text as the robbery,
    // so a difference comes from the play or the claim. It only affects the log: the claim is
    // posted either way.
    bool judged = resimulateAndJudge(mRules, map.c_str(), outcome.moveList.c_str(), wifeMoney,
                                     backpack.c_str(), &replay, &verdict);
    bool agrees = judged && verdict.accepted && replay.success == outcome.success &&
                  replay.finalMap == outcome.finalMap;
    // Wiped only now, since both the robbery and the replay read it.
    wipe(&map);

    std::string key2 = freshMapKey(&mRandom);
    char *cipher = sha1Encrypt(key2.c_str(), outcome.finalMap.c_str());
    // The cipher text is encoded because it travels as one form field, and characters with a
    // meaning there would break it up.
    char *encoded = URLUtils::urlEncode(cipher);
    std::string fields = "&success=" + std::to_string(outcome.success) +
                         "&wife_killed_robber=" + std::to_string(outcome.wifeKilledRobber ? 1 : 0) +
                         "&wife_killed=" + std::to_string(outcome.wifeKilled ? 1 : 0) +
                         "&wife_robbed=" + std::to_string(outcome.wifeRobbed ? 1 : 0) +
                         "&family_killed_count=" + std::to_string(outcome.familyKilledCount) +
                         "&backpack_contents=" + outcome.backpackAfter +
                         "&move_list=" + outcome.moveList + "&map_encryption_key=" + key2 +
                         "&encrypted_house_map=" + encoded;
    delete[] cipher;
    delete[] encoded;
    wipe(&outcome.finalMap);
    std::string done = mClient->post("end_rob_house", fields);
    std::vector<std::string> d = answerTokens(done);
    // Counted once the result is posted, whatever the answer, so a refused check-in also counts
    // toward the limit and the next visit home.
    mCheckIns++;
    mRobberiesSinceHome++;
    if (outcome.success != 1) {
        // Measured from when the list was read, not from the end of the robbery, so time spent in
        // the house is part of the 600 or 120 s. A success sets no ban.
        mAvoidUntil[target.id] = now + (outcome.success == 2 ? 600 : 120);
    }
    const char *status = "accepted";
    int taken = 0;
    // Tested first, so an answer that also contains DENIED is still logged as out_of_time. taken
    // stays 0 unless the check-in was accepted.
    if (done.find("OUT_OF_TIME") != std::string::npos) {
        status = "out_of_time";
    } else if (done.find("DENIED") != std::string::npos || d.size() != 4 || d[3] != "OK") {
        status = "refused";
    } else {
        taken = atoi(d[0].c_str());
    }
    mLog->line(
        "robbery house=%d owner=%s success=%d dead=%d gave_up=%d taken=%d actions=%d plans=%d "
        "nodes=%ld planning=%.2fs checkin=%s local_verdict=%s ending=\"%s\" moves=%s",
        target.id, target.ownerName.c_str(), outcome.success, outcome.dead ? 1 : 0,
        outcome.gaveUp ? 1 : 0, taken, outcome.actions, outcome.plans, outcome.nodes,
        outcome.planningSeconds, status, agrees ? "agrees" : "DISAGREES", outcome.ending.c_str(),
        outcome.moveList.c_str());
    if (outcome.success == 0) {
        // A dead robber starts a new life: a new house, an empty backpack.
        mRobberiesSinceHome = 3;
    }
    return true;
}
