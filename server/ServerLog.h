// Time-stamped lines on standard error.  Callers pass only what is safe to
// show: never a download code, ticket, secret or request body.
#ifndef BRICKLORE_SERVER_LOG_H
#define BRICKLORE_SERVER_LOG_H

void serverLogInfo(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));
void serverLogError(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));
void setServerLogQuiet(bool inQuiet);

// The game code the server shares (element loaders, the simulation) logs
// through the game's log; this sends its lines at inLevel and more severe to
// the server's log instead of standard output, where admin commands print
// their answers.
void routeGameLogToServerLog(int inLevel);

#endif
