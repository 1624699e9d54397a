/*
 * Copies text for output while replacing the values of listed form fields, scanning once from left
 * to right. The result is a new[] array that the caller must delete[].
 */
#include "ostrakit/network/web/redactSecrets.h"

#include <string.h>

#include <string>

// Each entry includes its "=", so a longer field name that merely begins the same way does not
// match.
static const char *const secretFields[] = {"ticket_hmac=", "map_encryption_key="};

static bool endsValue(char inC) {
    return inC == '\0' || inC == '&' || inC == ' ' || inC == '\t' || inC == '\r' || inC == '\n';
}

char *redactSecrets(const char *inText) {
    if (inText == nullptr) {
        return nullptr;
    }
    std::string out;
    const char *p = inText;
    while (*p != '\0') {
        bool matched = false;
        // A field name counts at the start or right after a separator, so
        // "xticket_hmac=" in some value is left alone.
        if (p == inText || p[-1] == '&' || p[-1] == '?' || p[-1] == ' ' || p[-1] == '\n') {
            for (const char *field : secretFields) {
                size_t length = strlen(field);
                if (strncmp(p, field, length) == 0) {
                    out.append(field, length);
                    out.append("...");
                    p += length;
                    // Stops on the separator without consuming it. The next round copies it, and
                    // it then lets a field right behind it match: "ticket_hmac=ab&x=1" becomes
                    // "ticket_hmac=...&x=1".
                    while (!endsValue(*p)) {
                        p++;
                    }
                    matched = true;
                    break;
                }
            }
        }
        if (!matched) {
            out.push_back(*p);
            p++;
        }
    }
    char *result = new char[out.size() + 1];
    memcpy(result, out.c_str(), out.size() + 1);
    return result;
}
