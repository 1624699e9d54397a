// Request tickets: a sequence number and an HMAC that prove to the game
// server that a request comes from the logged-in player, in order.
#ifndef BRICKLORE_TICKET_HASH_H
#define BRICKLORE_TICKET_HASH_H

// The secret mixed into every ticket (setSharedServerSecret for tests).
#include "protocol/sharedServerSecret.h"

// Mixed into every ticket; the server uses the same value.
static const int ticketHashVersionNumber = 3;

// A new "sequence_number=%d&ticket_hmac=%s" for serverSequenceNumber, which
// it then advances.  The HMAC key is downloadCode without its dashes.
char *getTicketHash();

// Takes ownership of inString (freeing it) and returns a new string whose
// first ticket is replaced by a fresh one; text without a ticket comes back
// as an unchanged copy without using up a sequence number.  Null gives null.
char *replaceTicketHash(char *inString);

#endif
