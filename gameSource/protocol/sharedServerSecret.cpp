/*
 * Keeps the shared secret in memory, reading its settings file on the first call of
 * getSharedServerSecret and returning the same text afterwards. The flag beside the pointer
 * records that a value has been settled, be it read, supplied or found missing.
 * setSharedServerSecret replaces that value or puts the pair back to the unread state. Buffers
 * that held the secret are overwritten before they are freed.
 */
#include "protocol/sharedServerSecret.h"

#include <stdio.h>
#include <string.h>

#include "ostrakit/util/SettingsManager.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"

namespace {

char *sharedServerSecret = nullptr;
bool secretLoaded = false;

void wipeBytes(char *inBytes, size_t inLength) {
    volatile char *p = inBytes;
    for (size_t i = 0; i < inLength; i++) {
        p[i] = '\0';
    }
}

// The settings reader splits at blanks, which a secret may hold; this one
// keeps the whole line.
char *readSecretLine() {
    FILE *file = SettingsManager::getSettingsFile("sharedServerSecret", "rb");
    if (file == nullptr) {
        return nullptr;
    }
    // A growing buffer of our own, so every copy of the secret is wiped.
    size_t capacity = 256, length = 0;
    char *all = new char[capacity];
    int c;
    while ((c = fgetc(file)) != EOF) {
        if (length == capacity) {
            char *bigger = new char[capacity * 2];
            memcpy(bigger, all, length);
            wipeBytes(all, length);
            delete[] all;
            all = bigger;
            capacity *= 2;
        }
        all[length++] = (char)c;
    }
    fclose(file);

    size_t lineEnd = 0;
    // Either line end character stops the scan, so "abc\r\n" and "abc\n" both give a length of 3.
    while (lineEnd < length && all[lineEnd] != '\n' && all[lineEnd] != '\r') {
        lineEnd++;
    }
    bool moreLines = false;
    // Trailing line ends alone do not count as more lines; some other character must follow.
    for (size_t i = lineEnd; i < length; i++) {
        if (all[i] != '\n' && all[i] != '\r') {
            moreLines = true;
        }
    }
    if (moreLines) {
        AppLog::error(
            "Setting sharedServerSecret holds more than one line; only the first "
            "is used");
    }
    char *line = new char[lineEnd + 1];
    memcpy(line, all, lineEnd);
    line[lineEnd] = '\0';
    wipeBytes(all, length);
    delete[] all;
    // An empty first line is treated like a missing setting.
    if (lineEnd == 0) {
        delete[] line;
        return nullptr;
    }
    return line;
}

}  // namespace

void wipeAndFreeSecret(char *inString) {
    if (inString != nullptr) {
        wipeBytes(inString, strlen(inString));
        delete[] inString;
    }
}

const char *getSharedServerSecret() {
    if (!secretLoaded) {
        // Set before reading, so a missing file is looked for and logged once, not on every
        // ticket.
        secretLoaded = true;
        sharedServerSecret = readSecretLine();
        if (sharedServerSecret == nullptr) {
            // Tickets and map keys made without it are refused by the server.
            AppLog::error(
                "Setting sharedServerSecret is missing; the server will refuse "
                "request tickets");
            sharedServerSecret = stringDuplicate("");
        }
    }
    return sharedServerSecret;
}

void setSharedServerSecret(const char *inSecret) {
    // This frees the text that getSharedServerSecret handed out, so callers must not keep that
    // pointer across this call.
    wipeAndFreeSecret(sharedServerSecret);
    sharedServerSecret = nullptr;
    secretLoaded = false;
    if (inSecret != nullptr) {
        sharedServerSecret = stringDuplicate(inSecret);
        secretLoaded = true;
    }
}
