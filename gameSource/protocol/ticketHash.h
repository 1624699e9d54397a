// Request tickets: a sequence number and an HMAC that prove to the game
// server that a request comes from the logged-in player, in order.
#ifndef BRICKLORE_TICKET_HASH_H
#define BRICKLORE_TICKET_HASH_H

// Mixed into every ticket; the server uses the same value.
static const int ticketHashVersionNumber = 3;

// A new "sequence_number=%d&ticket_hmac=%s" for serverSequenceNumber, which
// it then advances.  The HMAC key is downloadCode without its dashes.
char *getTicketHash();

// Takes ownership of inString (freeing it) and returns a new string whose
// first ticket is replaced by a fresh one; text without a ticket comes back
// as an unchanged copy without using up a sequence number.  Null gives null.
char *replaceTicketHash(char *inString);

// The deployment's shared server secret is read once, from the setting
// "sharedServerSecret", on the first ticket.  Tests and tools may supply
// it instead (copied; null forgets it so that it is read again).
void setSharedServerSecret(const char *inSecret);

#endif
