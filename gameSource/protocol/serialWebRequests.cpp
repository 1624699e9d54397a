#include "protocol/serialWebRequests.h"

#include <stdio.h>
#include <string.h>

#include "ostrakit/game/game.h"
#include "ostrakit/io/file/fileUtils.h"
#include "ostrakit/network/web/redactSecrets.h"
#include "ostrakit/util/SettingsManager.h"
#include "ostrakit/util/SimpleVector.h"
#include "ostrakit/util/log/AppLog.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/loginState.h"
#include "protocol/ticketHash.h"

int currentActiveSerialWebRequest = -1;

namespace {

struct SerialWebRecord {
    // The number callers hold. It survives restarts, while activeHandle changes with each platform
    // request and is -1 until the first start.
    int handle;
    int activeHandle;
    bool done;
    bool started;
    // Set again at each restart, so the retry time counts from the latest attempt.
    time_t startTime;
    // Counts restarts, not attempts: it is 1 while the second attempt runs.
    int retryCount;
    char *method;
    char *url;
    char *body;
};

SimpleVector<SerialWebRecord> serialRecords;
int nextHandle = 0;
bool serverShutdown = false;
bool playerPermadead = false;

// A lower setting would restart requests nearly every frame.
const int minimumRetrySeconds = 2;
// Starts at the minimum, which is never too low, so the first low setting differs from it and is
// logged.
int lastReportedRetrySetting = minimumRetrySeconds;

time_t now() { return game_time(nullptr); }

char *copyOrNull(const char *inString) {
    return inString != nullptr ? stringDuplicate(inString) : nullptr;
}

int findRecord(int inHandle) {
    for (int i = 0; i < serialRecords.size(); i++) {
        if (serialRecords.getElement(i)->handle == inHandle) {
            return i;
        }
    }
    return -1;
}

// The action name for the log: after the first "action=" of the URL (or of
// the body when the URL has none) up to the next "&".
char *getActionName(const SerialWebRecord *inRecord) {
    const char *source = inRecord->url != nullptr ? strstr(inRecord->url, "action=") : nullptr;
    if (source == nullptr && inRecord->body != nullptr) {
        source = strstr(inRecord->body, "action=");
    }
    if (source == nullptr) {
        // An empty string instead of null, since the caller prints the result and then deletes it.
        return stringDuplicate("");
    }
    source += strlen("action=");
    const char *end = strchr(source, '&');
    size_t length = end != nullptr ? (size_t)(end - source) : strlen(source);
    char *name = new char[length + 1];
    memcpy(name, source, length);
    name[length] = '\0';
    return name;
}

// With the setting requestLog at 1, every request put on the wire (restarts
// too) is appended to "requestLog.txt", secrets redacted, one line each:
// method, URL and body.  A whole-game regression test compares what a
// playback sends with what the recorded game sent.
void appendToRequestLog(const SerialWebRecord *inRecord) {
    if (SettingsManager::getIntSetting("requestLog", 0) != 1) {
        return;
    }
    // It holds the player's e-mail and every request: owner-only.
    FILE *f = openOwnerOnly("requestLog.txt", "ab");
    if (f == nullptr) {
        AppLog::error("Failed to open requestLog.txt");
        return;
    }
    char *shownURL = redactSecrets(inRecord->url);
    char *shownBody = redactSecrets(inRecord->body);
    fprintf(f, "%s %s %s\n", inRecord->method != nullptr ? inRecord->method : "GET",
            shownURL != nullptr ? shownURL : "", shownBody != nullptr ? shownBody : "");
    delete[] shownURL;
    delete[] shownBody;
    fclose(f);
}

void startOnPlatform(SerialWebRecord *inRecord) {
    inRecord->activeHandle =
        startWebRequest(inRecord->method != nullptr ? inRecord->method : "GET",
                        inRecord->url != nullptr ? inRecord->url : "", inRecord->body);
    appendToRequestLog(inRecord);
}

// Both words are searched for anywhere in the body, so one answer can raise both signals. They
// stay raised until resetWebRequestSerial.
void checkForShutdown(int inPlatformHandle) {
    char *body = getWebResult(inPlatformHandle);
    if (body == nullptr) {
        return;
    }
    if (strstr(body, "SHUTDOWN") != nullptr) {
        serverShutdown = true;
        int numParts;
        char **parts = split(body, "\n", &numParts);
        // Only a body of exactly two lines, "SHUTDOWN" and then a reason, replaces the message;
        // otherwise the earlier one stays.
        if (numParts == 2) {
            delete[] shutdownMessage;
            shutdownMessage = stringDuplicate(parts[1]);
        }
        for (int i = 0; i < numParts; i++) {
            delete[] parts[i];
        }
        delete[] parts;
    }
    if (strstr(body, "PERMADEAD") != nullptr) {
        playerPermadead = true;
    }
    delete[] body;
}

void restartIfDue(int inIndex) {
    SerialWebRecord *record = serialRecords.getElement(inIndex);
    time_t elapsed = now() - record->startTime;
    if (elapsed <= getEffectiveWebRetrySeconds()) {
        return;
    }
    int oldHandle = record->activeHandle;
    if (stepWebRequest(oldHandle) == -1) {
        printf("\nWeb request %d failed\n", oldHandle);
    }
    clearWebRequest(oldHandle);

    record->url = replaceTicketHash(record->url);
    record->body = replaceTicketHash(record->body);
    startOnPlatform(record);

    char *shownURL = redactSecrets(record->url);
    char *shownBody = redactSecrets(record->body);
    printf("\nRestarting web request %d as %d [%s %s %s]\n\n", oldHandle, record->activeHandle,
           record->method != nullptr ? record->method : "GET", shownURL != nullptr ? shownURL : "",
           shownBody != nullptr ? shownBody : "");
    delete[] shownURL;
    delete[] shownBody;

    record->startTime = now();
    record->retryCount++;

    // Later requests were signed when they were made; the restarted one now
    // carries a higher number, so sign them again to keep queue order.
    for (int i = inIndex + 1; i < serialRecords.size(); i++) {
        SerialWebRecord *later = serialRecords.getElement(i);
        if (!later->started) {
            later->url = replaceTicketHash(later->url);
            later->body = replaceTicketHash(later->body);
        }
    }
}

// Starts the record if needed, steps it once and marks it done or
// considers a restart.  Returns 1 when its response arrived.
int advance(int inIndex) {
    SerialWebRecord *record = serialRecords.getElement(inIndex);
    // A new record is started and stepped in the same call. The start time must be set here,
    // because restartIfDue below compares against it.
    if (!record->started) {
        startOnPlatform(record);
        char *action = getActionName(record);
        printf("\nStarting web request %d [%s]\n\n", record->activeHandle, action);
        delete[] action;
        record->startTime = now();
        record->started = true;
        currentActiveSerialWebRequest = record->handle;
    }
    // A failure is handled like a slow answer: it ends in a restart.
    int result = stepWebRequest(record->activeHandle);
    if (result == 1) {
        record->done = true;
        currentActiveSerialWebRequest = -1;
        checkForShutdown(record->activeHandle);
        return 1;
    }
    restartIfDue(inIndex);
    return 0;
}

void freeRecord(SerialWebRecord *inRecord) {
    delete[] inRecord->method;
    delete[] inRecord->url;
    delete[] inRecord->body;
}

}  // namespace

int getEffectiveWebRetrySeconds() {
    if (webRetrySeconds >= minimumRetrySeconds) {
        return webRetrySeconds;
    }
    // Called many times per request, so a low value is logged only when it differs from the last
    // one logged: a setting of 1 warns once and gives 2 each time, and a change to 0 warns again.
    if (webRetrySeconds != lastReportedRetrySetting) {
        lastReportedRetrySetting = webRetrySeconds;
        AppLog::warningF("webRetrySeconds %d is too low, using %d", webRetrySeconds,
                         minimumRetrySeconds);
    }
    return minimumRetrySeconds;
}

int startWebRequestSerial(const char *inMethod, const char *inURL, const char *inBody) {
    SerialWebRecord record;
    record.handle = nextHandle++;
    record.activeHandle = -1;
    record.done = false;
    record.started = false;
    record.startTime = 0;
    record.retryCount = 0;
    record.method = copyOrNull(inMethod);
    record.url = copyOrNull(inURL);
    record.body = copyOrNull(inBody);
    // This copies the struct but not its strings, so the queued record now owns them until
    // freeRecord.
    serialRecords.push_back(record);
    return record.handle;
}

int stepWebRequestSerial(int inHandle) {
    // A handle that is not (or no longer) queued answers -1 and drives
    // nothing, even while other requests wait.
    if (findRecord(inHandle) == -1) {
        return -1;
    }
    // Walks from the oldest record. With handle 0 done but not cleared, 1 running and 2 waiting, a
    // step of 2 passes over 0, advances 1 and returns 0. Even if 1 finishes in that call, 2 is
    // started only by a later step, so one call never advances two records.
    for (int i = 0; i < serialRecords.size(); i++) {
        SerialWebRecord *record = serialRecords.getElement(i);
        if (record->handle == inHandle) {
            int result = advance(i);
            if (result == 1 && (serverShutdown || playerPermadead)) {
                // The shell leaves the page; the answer is swallowed.
                return 0;
            }
            return result;
        }
        if (!record->done) {
            // An earlier request still holds the wire.
            advance(i);
            return 0;
        }
    }
    return -1;
}

char *getWebResultSerial(int inHandle) {
    int index = findRecord(inHandle);
    if (index == -1) {
        return nullptr;
    }
    SerialWebRecord *record = serialRecords.getElement(index);
    if (!record->started) {
        return nullptr;
    }
    return getWebResult(record->activeHandle);
}

int getWebRequestRetryStatus(int inHandle) {
    int index = findRecord(inHandle);
    if (index == -1) {
        return 0;
    }
    SerialWebRecord *record = serialRecords.getElement(index);
    if (!record->started) {
        return 0;
    }
    // One restart gives 2, the number of the attempt now running.
    if (record->retryCount > 0) {
        return record->retryCount + 1;
    }
    // Integer division: with the default of 10, the first attempt reports 1 from 5 seconds on.
    if (now() - record->startTime >= getEffectiveWebRetrySeconds() / 2) {
        return 1;
    }
    return 0;
}

void clearWebRequestSerial(int inHandle) {
    int index = findRecord(inHandle);
    if (index == -1) {
        return;
    }
    SerialWebRecord *record = serialRecords.getElement(index);
    // A record that never started has no platform request to end; its activeHandle is still -1.
    if (record->started) {
        clearWebRequest(record->activeHandle);
    }
    // Removing the running request frees the wire, and the next step of a waiting handle starts
    // the following record.
    if (currentActiveSerialWebRequest == inHandle) {
        currentActiveSerialWebRequest = -1;
    }
    // The strings go first, since deleteElement drops the only pointers to them.
    freeRecord(record);
    serialRecords.deleteElement(index);
}

int takeWebAnswerSerial(int *ioHandle, char **outBody) {
    *outBody = nullptr;
    if (*ioHandle == -1) {
        return 0;
    }
    int result = stepWebRequestSerial(*ioHandle);
    // Also the result when an answer is swallowed after a shutdown or permadead signal, so the
    // handle stays set and the record stays queued.
    if (result == 0) {
        return 0;
    }
    // The body has to be fetched before the clearing below, after which the handle is unknown and
    // would give null.
    if (result == 1) {
        *outBody = getWebResultSerial(*ioHandle);
        if (*outBody == nullptr) {
            *outBody = stringDuplicate("");
        }
    }
    clearWebRequestSerial(*ioHandle);
    *ioHandle = -1;
    return result;
}

bool getServerShutdown() { return serverShutdown; }

bool getPermadead() { return playerPermadead; }

void resetWebRequestSerial() {
    // Each clearing removes the first element and moves the next one up, so index 0 is right every
    // time.
    while (serialRecords.size() > 0) {
        clearWebRequestSerial(serialRecords.getElement(0)->handle);
    }
    serverShutdown = false;
    playerPermadead = false;
    currentActiveSerialWebRequest = -1;
}
