/*
 * Cuts an answer into tokens once, at construction, and serves later questions from that list or
 * from the kept copy of the body. Keyword tests search the body, while counts, numbers and the
 * "OK" checks go through getToken. Two free functions turn a platform failure or a raw body into a
 * RequestTrouble and need no ServerResponse object.
 */
#include "protocol/serverResponse.h"

#include <stdio.h>
#include <string.h>

#include "ostrakit/game/game.h"
#include "ostrakit/util/stringUtils.h"

ServerResponse::ServerResponse(const char *inBody, bool inByLines)
    : mBody(stringDuplicate(inBody != nullptr ? inBody : "")) {
    if (inByLines) {
        int numParts;
        char **parts = split(mBody, "\n", &numParts);
        for (int i = 0; i < numParts; i++) {
            // The piece itself is adopted, not copied, so just the array that carried the pieces
            // is deleted below; the destructor frees the tokens.
            mTokens.push_back(parts[i]);
        }
        delete[] parts;
    } else {
        SimpleVector<char *> *tokens = tokenizeString(mBody);
        for (int i = 0; i < tokens->size(); i++) {
            mTokens.push_back(*tokens->getElement(i));
        }
        delete tokens;
    }
}

ServerResponse::~ServerResponse() {
    for (int i = 0; i < mTokens.size(); i++) {
        delete[] * mTokens.getElement(i);
    }
    delete[] mBody;
}

bool ServerResponse::isDenied() const { return contains("DENIED"); }

bool ServerResponse::contains(const char *inKeyword) const {
    return inKeyword != nullptr && strstr(mBody, inKeyword) != nullptr;
}

int ServerResponse::getNumTokens() const { return mTokens.size(); }

const char *ServerResponse::getToken(int inIndex) const {
    char *const *token = mTokens.getElement(inIndex);
    return token != nullptr ? *token : nullptr;
}

int ServerResponse::getInt(int inIndex) const {
    const char *token = getToken(inIndex);
    int value = 0;
    // "%d" stops at the first character that does not fit, so "12abc" gives 12, while "abc"
    // converts nothing and gives 0.
    if (token == nullptr || sscanf(token, "%d", &value) != 1) {
        return 0;
    }
    return value;
}

bool ServerResponse::endsWithOK() const {
    // An empty answer asks for token -1, gets null and so does not count as OK.
    const char *last = getToken(getNumTokens() - 1);
    return last != nullptr && strcmp(last, "OK") == 0;
}

bool ServerResponse::isWellFormed(int inNumTokens) const {
    return getNumTokens() == inNumTokens && endsWithOK();
}

bool ServerResponse::hasOK() const {
    for (int i = 0; i < getNumTokens(); i++) {
        if (strcmp(getToken(i), "OK") == 0) {
            return true;
        }
    }
    return false;
}

RequestTrouble troubleOfFailedRequest(int inPlatformFailure) {
    return inPlatformFailure == WEB_FAILURE_BAD_ANSWER ? RequestTrouble::kNotGameServer
                                                       : RequestTrouble::kUnreachable;
}

RequestTrouble troubleOfAnswer(const char *inBody) {
    if (inBody == nullptr) {
        return RequestTrouble::kNone;
    }
    const char *p = inBody;
    // Leading blanks are skipped, so "\r\n<html>" is still recognised by its "<". An empty body
    // stops at its terminator and gives kNone.
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
        p++;
    }
    return *p == '<' ? RequestTrouble::kNotGameServer : RequestTrouble::kNone;
}
