/*
 * Builds request tickets from the login state and swaps a fresh one into a request text. The HMAC
 * covers the sequence number, the version number and the shared secret, keyed with the download
 * code. Each ticket made moves serverSequenceNumber on, so tickets must be made in the order in
 * which their requests are sent.
 */
#include "protocol/ticketHash.h"

#include <limits.h>
#include <string.h>

#include "ostrakit/crypto/hashes/sha1.h"
#include "ostrakit/util/stringUtils.h"
#include "protocol/loginState.h"
#include "protocol/sharedServerSecret.h"

namespace {

void wipeAndFree(char *inString) { wipeAndFreeSecret(inString); }

char *keyFromDownloadCode() {
    const char *code = downloadCode != nullptr ? downloadCode : "";
    int numParts;
    // "AB-CD" gives the key "ABCD". The pieces are parts of the key, so they are wiped too.
    char **parts = split(code, "-", &numParts);
    char *key = join(parts, numParts, "");
    for (int i = 0; i < numParts; i++) {
        wipeAndFree(parts[i]);
    }
    delete[] parts;
    return key;
}

bool isUpperHexDigit(char inC) { return (inC >= '0' && inC <= '9') || (inC >= 'A' && inC <= 'F'); }

}  // namespace

char *getTicketHash() {
    char *key = keyFromDownloadCode();
    // Sequence number 7 gives "73" followed by the secret. The same number must go into the ticket
    // text below, so it is advanced after both uses.
    char *data = autoSprintf("%d%d%s", serverSequenceNumber, ticketHashVersionNumber,
                             getSharedServerSecret());
    char *hmac = hmac_sha1(key, data);
    wipeAndFree(data);
    wipeAndFree(key);
    char *ticket = autoSprintf("sequence_number=%d&ticket_hmac=%s", serverSequenceNumber,
                               hmac != nullptr ? hmac : "");
    delete[] hmac;
    // The login refuses a number it cannot count up from; past the last
    // int the server refuses the repeated ticket rather than the client
    // overflowing.
    if (serverSequenceNumber < INT_MAX) {
        serverSequenceNumber++;
    }
    return ticket;
}

char *replaceTicketHash(char *inString) {
    if (inString == nullptr) {
        return nullptr;
    }
    const char *sequenceField = "sequence_number=";
    const char *hmacField = "ticket_hmac=";
    char *start = strstr(inString, sequenceField);
    char *hmac = start != nullptr ? strstr(start, hmacField) : nullptr;
    if (hmac == nullptr) {
        char *copy = stringDuplicate(inString);
        delete[] inString;
        return copy;
    }
    char *end = hmac + strlen(hmacField);
    // Stops at the first character that is not a digit of the old HMAC, such as "&", so the fields
    // behind it survive.
    while (isUpperHexDigit(*end)) {
        end++;
    }
    // Made once an old ticket has been found, since each call uses up a number.
    char *ticket = getTicketHash();
    size_t before = (size_t)(start - inString);
    size_t after = strlen(end);
    size_t ticketLength = strlen(ticket);
    char *result = new char[before + ticketLength + after + 1];
    memcpy(result, inString, before);
    memcpy(result + before, ticket, ticketLength);
    // The extra byte copies the terminator. The pointers lead into inString, so it is freed after
    // this.
    memcpy(result + before + ticketLength, end, after + 1);
    delete[] ticket;
    delete[] inString;
    return result;
}
