// Small request helpers shared by the server's pipeline and its actions.
#ifndef BRICKLORE_SERVER_REQUEST_HELPERS_H
#define BRICKLORE_SERVER_REQUEST_HELPERS_H

#include <algorithm>
#include <cctype>
#include <string>

#include "GameFormats.h"
#include "GameServer.h"

namespace requestHelpers {

const char *const kDenied = "DENIED";

inline bool isHex40(const std::string &inText) {
    if (inText.size() != 40) {
        return false;
    }
    for (char c : inText) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

// Answers of applied actions end with the token "OK"; refusals never do.
inline bool isAppliedAnswer(const std::string &inAnswer) {
    size_t n = inAnswer.size();
    return n >= 2 && inAnswer.compare(n - 2, 2, "OK") == 0 &&
           (n == 2 || inAnswer[n - 3] == ' ' || inAnswer[n - 3] == '\n');
}

inline bool getIntField(const FormFields &inFields, const char *inName, long long inLow,
                        long long inHigh, long long *outValue) {
    const std::string *text = inFields.find(inName);
    return text != nullptr && parseDecimal(*text, inLow, inHigh, outValue);
}

// Character names travel as words joined by '_': letters only here.
inline bool isNameShape(const std::string &inText) {
    if (inText.empty() || inText.size() > 100) {
        return false;
    }
    for (char c : inText) {
        if (!isalpha((unsigned char)c) && c != '_') {
            return false;
        }
    }
    return true;
}

inline std::string lowerCase(std::string inText) {
    for (char &c : inText) {
        c = (char)tolower((unsigned char)c);
    }
    return inText;
}

// Every search word must occur in the name, ignoring case, '_' as space.
inline bool matchesSearch(const std::string &inName, const std::string &inSearch) {
    std::string name = lowerCase(inName);
    std::replace(name.begin(), name.end(), '_', ' ');
    std::string words = lowerCase(inSearch);
    std::replace(words.begin(), words.end(), '+', ' ');
    size_t pos = 0;
    while (pos < words.size()) {
        while (pos < words.size() && words[pos] == ' ') {
            pos++;
        }
        size_t end = words.find(' ', pos);
        if (end == std::string::npos) {
            end = words.size();
        }
        if (end > pos && name.find(words.substr(pos, end - pos)) == std::string::npos) {
            return false;
        }
        pos = end;
    }
    return true;
}

}  // namespace requestHelpers

#endif
