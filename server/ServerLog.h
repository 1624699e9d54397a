// Time-stamped lines on standard error.  Callers pass only what is safe to
// show: never a download code, ticket, secret or request body.
#ifndef BRICKLORE_SERVER_LOG_H
#define BRICKLORE_SERVER_LOG_H

void serverLogInfo(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));
void serverLogError(const char *inFormat, ...) __attribute__((format(printf, 1, 2)));
void setServerLogQuiet(bool inQuiet);

#endif
