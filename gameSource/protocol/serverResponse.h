// Reading a game server answer by the conventions every action follows:
// whitespace-separated tokens (or lines) ending in "OK", numbers read with
// "%d" defaulting to 0, refusals marked by "DENIED".
#ifndef BRICKLORE_SERVER_RESPONSE_H
#define BRICKLORE_SERVER_RESPONSE_H

#include "ostrakit/util/SimpleVector.h"

class ServerResponse {
  public:
    // Copies the body; null counts as an empty answer.  inByLines cuts at
    // "\n" instead of at blanks, tabs, carriage returns and line feeds.
    explicit ServerResponse(const char *inBody, bool inByLines = false);
    ~ServerResponse();
    ServerResponse(const ServerResponse &) = delete;
    ServerResponse &operator=(const ServerResponse &) = delete;

    // "DENIED" anywhere in the body: the server refused the action.
    bool isDenied() const;
    // A keyword such as "OUT_OF_TIME" or "CHILLING" anywhere in the body.
    bool contains(const char *inKeyword) const;

    int getNumTokens() const;
    // Not a copy; null outside 0 .. getNumTokens()-1.
    const char *getToken(int inIndex) const;
    // The token read with "%d"; 0 when it is missing or unreadable.
    int getInt(int inIndex) const;

    // The last token is exactly "OK".
    bool endsWithOK() const;
    // Exactly inNumTokens tokens, the last one "OK".
    bool isWellFormed(int inNumTokens) const;
    // Some token is exactly "OK", for actions that answer nothing else (a
    // substring test would take "BROKEN" or "NOT_OK" as success).
    bool hasOK() const;

  private:
    char *mBody;
    SimpleVector<char *> mTokens;
};

// Why a request has not been answered, as far as the client can tell.  The
// one place that decides what counts as the game's answer: every attempt of
// a serial request is judged here.
enum class RequestTrouble {
    kNone,
    // No answer at all: the address, the name lookup or the connection failed.
    kUnreachable,
    // Something answered, but not as the game does: a page not found, a
    // broken HTTP answer, or a web page (a web server's or a proxy's error
    // page) where the game answers plain words.
    kNotGameServer,
};

// What a failed platform request (getWebRequestFailure's value) says.
RequestTrouble troubleOfFailedRequest(int inPlatformFailure);

// What an arrived body says: kNone for the game's answer.  Game answers are
// words, numbers and maps; none of them starts with "<".
RequestTrouble troubleOfAnswer(const char *inBody);

#endif
