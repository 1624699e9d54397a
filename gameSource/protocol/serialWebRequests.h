// The one queue through which every request reaches the game server.
//
// Requests go on the wire one at a time in creation order, whichever handle
// a page steps.  A request that has not finished after webRetrySeconds is
// restarted (with a fresh ticket, and every later unstarted request is
// re-signed so sequence numbers keep rising in queue order); network and
// HTTP failures, and answers that are not the game's (a proxy's error page),
// only lead to restarts.  Every response is watched for
// "SHUTDOWN" and "PERMADEAD".
#ifndef BRICKLORE_SERIAL_WEB_REQUESTS_H
#define BRICKLORE_SERIAL_WEB_REQUESTS_H

#include "protocol/serverResponse.h"

// Copies the strings (each may be null) and queues the request; nothing is
// sent yet.  Returns a serial handle, never reused.
int startWebRequestSerial(const char *inMethod, const char *inURL, const char *inBody);

// Advances the queue by one frame: 1 the response of inHandle is ready, 0
// not yet, -1 no such handle.
int stepWebRequestSerial(int inHandle);

// A new copy of the body, or null (unknown handle, never started, no
// response yet).
char *getWebResultSerial(int inHandle);

// 0 no sign of trouble (or unknown / not started), 1 first attempt and at
// least half of webRetrySeconds gone, n >= 2 on attempt n.
int getWebRequestRetryStatus(int inHandle);

// Why the request has no answer yet: kNone until an attempt has failed or
// brought an answer that is not the game's (which is not taken: it is
// restarted like a failure); kNone again once the game's answer is in.
RequestTrouble getWebRequestTrouble(int inHandle);

// The attempt now running: 1 for the first, n after n - 1 restarts; 0 while
// the request waits for its turn (or is unknown).
int getWebRequestAttempt(int inHandle);

// Ends and removes the request; an unknown handle is ignored.
void clearWebRequestSerial(int inHandle);

// What a page does with its request each frame: steps *ioHandle and, once
// the request has ended, clears it and sets *ioHandle to -1.  0 while it
// runs (or for a handle of -1); -1 when it failed; 1 when answered, with the
// body in *outBody (a new string, never null; the caller deletes it).
int takeWebAnswerSerial(int *ioHandle, char **outBody);

bool getServerShutdown();
bool getPermadead();

// The serial handle now on the wire, or -1.
extern int currentActiveSerialWebRequest;

// The restart time actually used: webRetrySeconds, raised to 2 when lower.
int getEffectiveWebRetrySeconds();

// Clears every queued request and the two signals; for tests and a fresh
// start.  Handles keep growing.
void resetWebRequestSerial();

#endif
