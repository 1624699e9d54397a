// The deployment's shared server secret: mixed into every request ticket
// and every map keystream block, never sent, logged or shown.
#ifndef BRICKLORE_SHARED_SERVER_SECRET_H
#define BRICKLORE_SHARED_SERVER_SECRET_H

// The secret, read once from the setting "sharedServerSecret": the whole
// first line of the file (blanks included, as the server reads it), without
// its line end.  "" (with an error logged) when the setting is missing.
// The returned text stays owned here.
const char *getSharedServerSecret();

// Tests and tools may supply the secret instead (copied; null forgets it so
// that it is read again from the settings).
void setSharedServerSecret(const char *inSecret);

// Overwrites a string that held secret material, then frees it (delete[]).
// Null is ignored.
void wipeAndFreeSecret(char *inString);

#endif
