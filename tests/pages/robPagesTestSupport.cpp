/*
 * Plays the game server for page tests by picking a canned answer for each request's action. The
 * constructor installs one handler, which splits a raw HTTP request into its parts, records it and
 * then looks for a responder, a one-time answer and a standing answer, in that order. Tests fill
 * those tables and read the record while the handler may be running, so both sides take the same
 * lock.
 */
#include "robPagesTestSupport.h"

#include <stdlib.h>

namespace {

// "a=1&b&c=x=y" gives a as "1", b as empty and c as "x=y", since only the first "=" splits. Empty
// parts are skipped, and a repeated name keeps its last value.
std::map<std::string, std::string> parseFields(const std::string &inText) {
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start <= inText.size()) {
        size_t end = inText.find('&', start);
        if (end == std::string::npos) end = inText.size();
        std::string part = inText.substr(start, end - start);
        size_t eq = part.find('=');
        if (eq != std::string::npos) {
            fields[part.substr(0, eq)] = part.substr(eq + 1);
        } else if (!part.empty()) {
            fields[part] = "";
        }
        start = end + 1;
    }
    return fields;
}

}  // namespace

std::string urlDecode(const std::string &inText) {
    std::string out;
    for (size_t i = 0; i < inText.size(); i++) {
        if (inText[i] == '+') {
            out += ' ';
        } else if (inText[i] == '%' && i + 2 < inText.size()) {
            out += (char)strtol(inText.substr(i + 1, 2).c_str(), nullptr, 16);
            i += 2;
        } else {
            out += inText[i];
        }
    }
    return out;
}

ScriptedGameServer::ScriptedGameServer() {
    mServer.setResponder([this](int, const std::string &inRequest) {
        SeenRequest seen;
        std::string line = inRequest.substr(0, inRequest.find("\r\n"));
        size_t space = line.find(' ');
        seen.method = line.substr(0, space);
        // The target lies between the first and last space: in "GET /server.php?action=x HTTP/1.0"
        // these are at 3 and 24, which leaves 20 characters.
        seen.target = line.substr(space + 1, line.rfind(' ') - space - 1);
        size_t bodyAt = inRequest.find("\r\n\r\n");
        seen.body = bodyAt == std::string::npos ? "" : inRequest.substr(bodyAt + 4);
        size_t query = seen.target.find('?');
        seen.fields = parseFields(seen.method == "POST"        ? seen.body
                                  : query == std::string::npos ? std::string()
                                                               : seen.target.substr(query + 1));
        // Held until the answer is built, even while a responder runs. A responder must therefore
        // not call this server's own methods, which take the same non-recursive lock.
        std::lock_guard<std::mutex> hold(mLock);
        mSeen.push_back(seen);
        auto responder = mResponders.find(seen.action());
        if (responder != mResponders.end()) {
            return "HTTP/1.0 200 OK\r\n\r\n" + responder->second(seen);
        }
        auto once = mOnceAnswers.find(seen.action());
        if (once != mOnceAnswers.end()) {
            // Copied before the erase, which destroys the stored text.
            std::string answer = once->second;
            mOnceAnswers.erase(once);
            return "HTTP/1.0 200 OK\r\n\r\n" + answer;
        }
        auto it = mAnswers.find(seen.action());
        std::string answer = it == mAnswers.end() ? "DENIED" : it->second;
        return "HTTP/1.0 200 OK\r\n\r\n" + answer;
    });
}

void ScriptedGameServer::answer(const std::string &inAction, const std::string &inBody) {
    std::lock_guard<std::mutex> hold(mLock);
    mAnswers[inAction] = inBody;
}

void ScriptedGameServer::respond(const std::string &inAction,
                                 std::function<std::string(const SeenRequest &)> inResponder) {
    std::lock_guard<std::mutex> hold(mLock);
    mResponders[inAction] = inResponder;
}

// One-time answers do not queue: a second one for the same action replaces the first if that is
// still unused.
void ScriptedGameServer::answerOnce(const std::string &inAction, const std::string &inBody) {
    std::lock_guard<std::mutex> hold(mLock);
    mOnceAnswers[inAction] = inBody;
}

std::string ScriptedGameServer::base() {
    return "http://127.0.0.1:" + std::to_string(mServer.port()) + "/server.php";
}

std::vector<SeenRequest> ScriptedGameServer::requests() {
    std::lock_guard<std::mutex> hold(mLock);
    // A copy, so the caller can walk it while new requests are being recorded.
    return mSeen;
}

SeenRequest ScriptedGameServer::last(const std::string &inAction) {
    // Takes no lock itself, because requests() does.
    std::vector<SeenRequest> all = requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->action() == inAction) return *it;
    }
    return SeenRequest();
}
