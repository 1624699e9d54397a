// The house pages' test pieces: a scripted game server on loopback that
// answers by action (GET query or POST form) and records every request,
// and a fixture with a logged-in player pointed at it.
#ifndef BRICKLORE_HOUSE_TEST_SUPPORT_H
#define BRICKLORE_HOUSE_TEST_SUPPORT_H

#include <unistd.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "loopbackServer.h"
#include "shellTestSupport.h"

struct RecordedRequest {
    std::string method;
    std::string action;
    // The query (GET) or the form body (POST).
    std::string fields;
};

class HouseFakeServer {
  public:
    HouseFakeServer();
    ~HouseFakeServer();

    // Answers of one action, in turn; the last one repeats.  Unknown
    // actions answer "DENIED".
    void answer(const std::string &inAction, const std::vector<std::string> &inBodies);
    void answer(const std::string &inAction, const std::string &inBody) {
        answer(inAction, std::vector<std::string>{inBody});
    }
    // While held, requests of the action get no answer yet.
    void hold(const std::string &inAction, bool inHold);

    std::string base() { return "http://127.0.0.1:" + std::to_string(mServer->port()); }
    std::vector<RecordedRequest> requests();
    std::vector<std::string> actions();
    int count(const std::string &inAction);
    bool waitForRequests(int inCount) { return mServer->waitForRequests(inCount); }

  private:
    std::unique_ptr<LoopbackServer> mServer;
    std::mutex mLock;
    std::map<std::string, std::deque<std::string>> mAnswers;
    std::map<std::string, bool> mHeld;
    std::vector<RecordedRequest> mRequests;
    std::atomic<bool> mStopping{false};
};

// The value of a field of a query or form ("" when absent), as sent.
std::string fieldOf(const std::string &inFields, const std::string &inName);
// The same, percent-decoded ('+' as blank), as the server reads it.
std::string decodedFieldOf(const std::string &inFields, const std::string &inName);
// The field names of a query or form, in order.
std::vector<std::string> fieldNames(const std::string &inFields);

class HousePageTest : public ShellTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Steps inPage until inDone() holds or inMaxFrames pass, sleeping a
    // little each frame so the loopback server can answer.
    template <class P, class F>
    int stepUntil(P *inPage, F inDone, int inMaxFrames = 4000) {
        int frames = 0;
        while (!inDone() && frames < inMaxFrames) {
            inPage->base_step();
            usleep(300);
            frames++;
        }
        return frames;
    }

    std::unique_ptr<HouseFakeServer> mServer;
};

// With the shipped house objects, tools, paintings and transitions
// loaded (the temporary folder links to the laid-out game data).
class HouseElementsTest : public HousePageTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// A start_edit_house answer with the given fields (16 tokens).
std::string checkoutAnswer(const std::string &inMap = "0#0#0", const std::string &inVault = "#",
                           const std::string &inBackpack = "#", const std::string &inGallery = "#",
                           const std::string &inPrices = "a:2@10#30@40:b", int inMoney = 1000,
                           int inMustSelfTest = 0, int inSeed = 77,
                           const std::string &inWife = "Anne", const std::string &inSon = "Bob",
                           const std::string &inDaughter = "Cleo", int inPayments = 0,
                           int inYouPaid = 0, int inWifePaid = 0, int inTapes = 0);

// Links gameElements and languages of the laid-out game data into the
// working folder.
void linkGameData();

// The server's new house of side 13: outer walls, the door, the vault and
// the family, plus inExtra cells (index, token).
std::string newHouse(std::vector<std::pair<int, std::string>> inExtra = {});

// Takes a getter's string (null as "(null)") and frees it.
std::string taken(char *inString);

#endif
