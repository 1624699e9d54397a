// A scripted game server on loopback for the robbery page tests: answers by
// action (from the query or the POST body) and keeps every request.
#ifndef BRICKLORE_ROB_PAGES_TEST_SUPPORT_H
#define BRICKLORE_ROB_PAGES_TEST_SUPPORT_H

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "loopbackServer.h"

struct SeenRequest {
    std::string method;
    std::string target;
    std::string body;
    // The query (GET) or body (POST) fields, as sent (not decoded).
    std::map<std::string, std::string> fields;
    std::string action() const {
        auto it = fields.find("action");
        return it == fields.end() ? "" : it->second;
    }
};

class ScriptedGameServer {
  public:
    ScriptedGameServer();
    void answer(const std::string &inAction, const std::string &inBody);
    // Answers the action from the request itself (overrides answer()).
    void respond(const std::string &inAction,
                 std::function<std::string(const SeenRequest &)> inResponder);
    // Answers the next request of the action only, then answer() again.
    void answerOnce(const std::string &inAction, const std::string &inBody);
    std::string base();
    std::vector<SeenRequest> requests();
    // The last request of the action; an empty one when there is none.
    SeenRequest last(const std::string &inAction);

  private:
    std::mutex mLock;
    std::map<std::string, std::string> mAnswers;
    std::map<std::string, std::string> mOnceAnswers;
    std::map<std::string, std::function<std::string(const SeenRequest &)>> mResponders;
    std::vector<SeenRequest> mSeen;
    // Last, so it is destroyed first: its thread may still be answering a
    // request that touches the members above.
    LoopbackServer mServer;
};

// Decodes %XX and "+" as the server does.
std::string urlDecode(const std::string &inText);

#endif
