// Diagnostic output never shows request secrets.
#ifndef OSTRAKIT_REDACT_SECRETS_H
#define OSTRAKIT_REDACT_SECRETS_H

// A new copy of a URL or form body in which the values of the fields
// "ticket_hmac" and "map_encryption_key" read "...".  Null gives null.
char *redactSecrets(const char *inText);

#endif
