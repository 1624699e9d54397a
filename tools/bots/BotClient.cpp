/*
 * Carries one bot's requests to the game server over the process-wide web queue, one at a time.
 * login asks the reflector for the server's URL, then fills the globals serverURL, userID,
 * serverSequenceNumber and downloadCode. get and post build on serverURL and userID and take a
 * ticket for each attempt, so login must have succeeded before either is called. fetch makes a
 * single try; its callers pair it with backOff, whose count mFailures goes back to 0 when a get, a
 * post or a whole login succeeds.
 */
#include "BotClient.h"

#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <thread>

#include "ostrakit/network/web/URLUtils.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/loginState.h"
#include "protocol/serialWebRequests.h"
#include "protocol/ticketHash.h"

volatile sig_atomic_t gBotStopRequested = 0;

void BotLog::line(const char *inFormat, ...) {
    if (mFile == nullptr) {
        return;
    }
    time_t t = time(nullptr);
    struct tm parts;
    gmtime_r(&t, &parts);
    char stamp[32];
    strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &parts);
    fprintf(mFile, "%s ", stamp);
    va_list args;
    va_start(args, inFormat);
    vfprintf(mFile, inFormat, args);
    va_end(args);
    fputc('\n', mFile);
    // Flushed line by line, so the last event is in the file even if the process is killed right
    // after it.
    fflush(mFile);
}

namespace {

// The target owns its string: the old one is freed before the copy replaces it. A null target is
// fine, since delete[] on null does nothing.
void replaceString(char **ioTarget, const std::string &inValue) {
    delete[] * ioTarget;
    *ioTarget = stringDuplicate(inValue.c_str());
}

std::string takeTicket() {
    char *ticket = getTicketHash();
    std::string text = ticket;
    delete[] ticket;
    return text;
}

std::string encoded(const std::string &inText) {
    char *e = URLUtils::urlEncode(inText.c_str());
    std::string text = e;
    delete[] e;
    return text;
}

}  // namespace

std::vector<std::string> answerTokens(const std::string &inBody) {
    std::vector<std::string> out;
    SimpleVector<char *> *tokens = tokenizeString(inBody.c_str());
    for (int i = 0; i < tokens->size(); i++) {
        out.push_back(*tokens->getElement(i));
        delete[] * tokens->getElement(i);
    }
    delete tokens;
    return out;
}

BotClient::BotClient(const std::string &inBaseURL, const std::string &inEmail,
                     const std::string &inDownloadCode, BotLog *inLog)
    : mBaseURL(inBaseURL), mEmail(inEmail), mCode(inDownloadCode), mLog(inLog) {
    resetWebRequestSerial();
    webRetrySeconds = 10;
    userID = -1;
}

BotClient::~BotClient() {
    resetWebRequestSerial();
    // The code was the HMAC key: no copy outlives the bot.
    if (downloadCode != nullptr) {
        memset(downloadCode, 0, strlen(downloadCode));
    }
    std::fill(mCode.begin(), mCode.end(), '\0');
}

int BotClient::getUserID() const { return userID; }

bool BotClient::fetch(const char *inMethod, const std::string &inURL, const std::string &inBody,
                      std::string *outBody, int inSeconds) {
    int handle =
        startWebRequestSerial(inMethod, inURL.c_str(), inBody.empty() ? nullptr : inBody.c_str());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(inSeconds);
    bool answered = false;
    while (std::chrono::steady_clock::now() < deadline) {
        int state = stepWebRequestSerial(handle);
        if (state == 1) {
            char *body = getWebResultSerial(handle);
            *outBody = body != nullptr ? body : "";
            delete[] body;
            answered = true;
            break;
        }
        // A failed request or a server shutdown ends the wait before the deadline. *outBody is
        // then left untouched, so callers must go by the return value.
        if (state == -1 || getServerShutdown()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // Every way out of the loop passes here, so the handle is released after a timeout or failure
    // too.
    clearWebRequestSerial(handle);
    return answered;
}

bool BotClient::backOff() {
    mFailures++;
    // Failures 1 to 6 wait 1, 2, 4, 8, 16 and 32 s; from the seventh on, 1 << 6 = 64 is cut to 60.
    // Capping the shift also keeps a long outage from shifting past the width of int.
    int seconds = 1 << std::min(mFailures - 1, 6);
    if (seconds > 60) {
        seconds = 60;
    }
    mLog->line("server not answering; trying again in %d s", seconds);
    // Sleeping in tenths of a second lets a stop request cut even a 60 s wait short almost at
    // once.
    for (int i = 0; i < seconds * 10; i++) {
        if (gBotStopRequested) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return !gBotStopRequested;
}

// A step that gets no answer sends the loop back to the reflector, so a changed server URL is
// picked up. A refusal is final and returns false without a retry.
bool BotClient::login() {
    mLoggedIn = false;
    while (!gBotStopRequested) {
        std::string reflected;
        if (!fetch("GET", mBaseURL + "/reflector.php?action=reflect&email=" + encoded(mEmail), "",
                   &reflected, 20)) {
            if (!backOff()) {
                return false;
            }
            continue;
        }
        char *trimmed = trimWhitespace(reflected.c_str());
        std::string script = trimmed;
        delete[] trimmed;
        if (script.find("DENIED") != std::string::npos || script.empty()) {
            mLog->line("reflector refused the login");
            return false;
        }
        replaceString(&serverURL, script);
        std::string user;
        if (!fetch("GET", script + "?action=check_user&email=" + encoded(mEmail), "", &user, 20)) {
            if (!backOff()) {
                return false;
            }
            continue;
        }
        std::vector<std::string> t = answerTokens(user);
        if (t.size() != 5 || t[4] != "OK") {
            mLog->line("login refused: %s", user.c_str());
            return false;
        }
        userID = atoi(t[1].c_str());
        serverSequenceNumber = atoi(t[2].c_str());
        // The ticket for check_hmac is keyed with this code, so it must be in place before
        // takeTicket runs below.
        replaceString(&downloadCode, mCode);
        std::string check;
        if (!fetch("GET",
                   script + "?action=check_hmac&user_id=" + std::to_string(userID) + "&" +
                       takeTicket(),
                   "", &check, 20)) {
            if (!backOff()) {
                return false;
            }
            continue;
        }
        if (answerTokens(check) != std::vector<std::string>{"OK"}) {
            mLog->line("ticket refused at login: %s", check.c_str());
            return false;
        }
        mFailures = 0;
        mLoggedIn = true;
        mLog->line("logged in as user %d", userID);
        return true;
    }
    return false;
}

// The URL is rebuilt on each pass so that a retry takes its own ticket. A stop request is looked
// at only after a failed fetch, so one try is still made while stopping.
std::string BotClient::get(const std::string &inAction, const std::string &inFields) {
    while (true) {
        std::string url = std::string(serverURL) + "?action=" + inAction +
                          "&user_id=" + std::to_string(userID) + inFields + "&" + takeTicket();
        std::string body;
        if (fetch("GET", url, "", &body, 30)) {
            mFailures = 0;
            return body;
        }
        if (!backOff()) {
            return "";
        }
    }
}

std::string BotClient::post(const std::string &inAction, const std::string &inFields,
                            bool inTicketLast) {
    while (true) {
        std::string user = "user_id=" + std::to_string(userID);
        // With inTicketLast, fields "&limit=8" for user 7 give
        // "action=list_houses&limit=8&user_id=7&" and then the ticket; otherwise the user id and
        // ticket stand before the fields.
        std::string body = inTicketLast
                               ? "action=" + inAction + inFields + "&" + user + "&" + takeTicket()
                               : "action=" + inAction + "&" + user + "&" + takeTicket() + inFields;
        std::string answer;
        if (fetch("POST", serverURL, body, &answer, 30)) {
            mFailures = 0;
            return answer;
        }
        if (!backOff()) {
            return "";
        }
    }
}
