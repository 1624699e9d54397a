#include "elements/formatText.h"

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

// Length of the conversion starting at inText[0] == '%', and its kind:
// 's', 'd', '%' for "%%", or '?' for anything else (then the length is 1, so
// the "%" alone is copied and the rest of the text is read normally).
int readConversion(const char *inText, char *outKind) {
    char next = inText[1];
    if (next == 's' || next == 'd' || next == '%') {
        *outKind = next;
        return 2;
    }
    *outKind = '?';
    return 1;
}

}  // namespace

char *formatText(const char *inText, std::initializer_list<TextArg> inArgs) {
    std::string out;
    if (inText != nullptr) {
        const TextArg *nextArg = inArgs.begin();
        bool filling = true;

        for (const char *p = inText; *p != '\0';) {
            if (*p != '%') {
                out += *p;
                p++;
                continue;
            }
            char kind;
            int length = readConversion(p, &kind);

            if (kind == '%') {
                // Kept for texts written with printf in mind: "%%" is one "%".
                out += '%';
            } else if (kind == '?') {
                out += '%';
            } else if (filling && nextArg != inArgs.end() && nextArg->mKind == kind) {
                if (kind == 's') {
                    if (nextArg->mString != nullptr) {
                        out += nextArg->mString;
                    }
                } else {
                    char buffer[32];
                    snprintf(buffer, sizeof(buffer), "%ld", nextArg->mNumber);
                    out += buffer;
                }
                nextArg++;
            } else {
                // A mismatch: later arguments could no longer be told apart
                // safely, so nothing more is filled.
                filling = false;
                out.append(p, (size_t)length);
            }
            p += length;
        }
    }

    char *result = new char[out.size() + 1];
    memcpy(result, out.c_str(), out.size() + 1);
    return result;
}

char *getTextPlaceholders(const char *inText) {
    std::string kinds;
    if (inText != nullptr) {
        for (const char *p = inText; *p != '\0';) {
            if (*p != '%') {
                p++;
                continue;
            }
            char kind;
            p += readConversion(p, &kind);
            if (kind != '%') {
                kinds += kind;
            }
        }
    }
    char *result = new char[kinds.size() + 1];
    memcpy(result, kinds.c_str(), kinds.size() + 1);
    return result;
}

bool textPlaceholdersMatch(const char *inText, const char *inExpected) {
    char *kinds = getTextPlaceholders(inText);
    bool match = strcmp(kinds, inExpected != nullptr ? inExpected : "") == 0;
    delete[] kinds;
    return match;
}

char *makePossessive(char *inName) { return makePossessive(inName, "'s", "'"); }

char *makePossessive(char *inName, const char *inEnding, const char *inEndingAfterS) {
    std::string out = inName != nullptr ? inName : "";
    delete[] inName;
    out += (!out.empty() && out.back() == 's') ? inEndingAfterS : inEnding;
    char *result = new char[out.size() + 1];
    memcpy(result, out.c_str(), out.size() + 1);
    return result;
}
