// One bot's line to the game server, through the game's own request queue,
// tickets and login state: the requests a player's client would send.
//
// The queue and the login state are the process's, so each bot runs in a
// process of its own.
#ifndef BRICKLORE_BOTS_BOT_CLIENT_H
#define BRICKLORE_BOTS_BOT_CLIENT_H

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

// Set by SIGTERM: finish what is under way without pauses, then stop.
extern volatile sig_atomic_t gBotStopRequested;

class BotLog {
  public:
    explicit BotLog(FILE *inFile) : mFile(inFile) {}
    void line(const char *inFormat, ...) __attribute__((format(printf, 2, 3)));

  private:
    FILE *mFile;
};

class BotClient {
  public:
    BotClient(const std::string &inBaseURL, const std::string &inEmail,
              const std::string &inDownloadCode, BotLog *inLog);
    ~BotClient();

    // Reflector, user check and ticket check; retried with back-off until it
    // works or a stop is requested.  False when stopped or refused.
    bool login();
    bool loggedIn() const { return mLoggedIn; }
    int getUserID() const;

    // A signed GET of an action with its fields ("&name=value..."), or a
    // signed POST (the ticket after the user id, or last when inTicketLast).
    // The answer body; empty when stopped before any answer came.  A server
    // that does not answer is retried with growing pauses.
    std::string get(const std::string &inAction, const std::string &inFields);
    std::string post(const std::string &inAction, const std::string &inFields,
                     bool inTicketLast = false);

  private:
    // One request; false when no answer came within inSeconds.
    bool fetch(const char *inMethod, const std::string &inURL, const std::string &inBody,
               std::string *outBody, int inSeconds);
    // Waits, growing the pause each time; false when a stop came meanwhile.
    bool backOff();

    std::string mBaseURL, mEmail, mCode;
    BotLog *mLog;
    bool mLoggedIn = false;
    int mFailures = 0;
};

// Lines cut at blanks, as the game reads answers.
std::vector<std::string> answerTokens(const std::string &inBody);

#endif
