// The client's request ticket: getTicketHash over any download code, secret
// and sequence number, against an HMAC-SHA1 of OpenSSL's, and its
// replacement in a request built as the pages build theirs, which the
// server must then read as the same request with the new ticket (same
// fields, same text for retry detection).
#include <limits.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "GameServer.h"
#include "fuzzSupport.h"
#include "protocol/loginState.h"
#include "protocol/ticketHash.h"

namespace {

std::string opensslTicketHMAC(const std::string &inCode, int inSequence,
                              const std::string &inSecret) {
    std::string key;
    for (char c : inCode) {
        if (c != '-') key += c;
    }
    std::string data =
        std::to_string(inSequence) + std::to_string(ticketHashVersionNumber) + inSecret;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha1(), key.data(), (int)key.size(), (const unsigned char *)data.data(),
             data.size(), digest, &length) == nullptr) {
        abort();
    }
    static const char *hex = "0123456789ABCDEF";
    std::string text;
    for (unsigned int i = 0; i < length; i++) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

std::string ticketText(const std::string &inCode, int inSequence, const std::string &inSecret) {
    return "sequence_number=" + std::to_string(inSequence) +
           "&ticket_hmac=" + opensslTicketHMAC(inCode, inSequence, inSecret);
}

std::string take(char *inText) {
    std::string text = inText != nullptr ? inText : "";
    delete[] inText;
    return text;
}

char *copyOf(const std::string &inText) {
    char *copy = new char[inText.size() + 1];
    memcpy(copy, inText.c_str(), inText.size() + 1);
    return copy;
}

// The sequence number: a decimal text, clamped into what the client keeps
// (0 .. INT_MAX; the login starts it at the server's value).
int sequenceFrom(const std::string &inText) {
    long long value = 0;
    for (char c : inText) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return (int)value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    // Download code, secret, sequence number, the fields before the ticket,
    // the fields after it.
    std::vector<std::string> parts = splitInput(inData, inSize, 5);
    std::string code = parts[0], secret = parts[1];
    std::string fields = parts[3], after = cText(parts[4]);
    int sequence = sequenceFrom(parts[2]);

    delete[] downloadCode;
    downloadCode = copyOf(code);
    setSharedServerSecret(secret.c_str());
    serverSequenceNumber = sequence;

    std::string ticket = take(getTicketHash());
    FUZZ_CHECK(ticket == ticketText(code, sequence, secret), "ticket for %d:\n  %s\n  %s", sequence,
               ticket.c_str(), ticketText(code, sequence, secret).c_str());
    int next = sequence < INT_MAX ? sequence + 1 : INT_MAX;
    FUZZ_CHECK(serverSequenceNumber == next, "sequence %d after %d", serverSequenceNumber,
               sequence);

    // Text without a ticket comes back as it is and uses up no number.
    if (strstr(fields.c_str(), "sequence_number=") == nullptr) {
        std::string unchanged = take(replaceTicketHash(copyOf(fields)));
        FUZZ_CHECK(unchanged == fields, "text without a ticket changed %s",
                   firstDifference(unchanged, fields).c_str());
        FUZZ_CHECK(serverSequenceNumber == next, "a text without a ticket used up a number");
    }

    // A request as a page builds it: its own fields never hold a raw
    // "sequence_number=" (values are encoded), and whatever follows the
    // ticket starts a new field.
    if (fields.find("sequence_number=") != std::string::npos) return 0;
    if (!after.empty()) after = "&" + after;
    std::string request = "action=x" + fields + "&" + ticket + after;
    std::string resent = take(replaceTicketHash(copyOf(request)));
    std::string expected = "action=x" + fields + "&" + ticketText(code, next, secret) + after;
    FUZZ_CHECK(resent == expected, "replaced ticket %s", firstDifference(resent, expected).c_str());

    FormFields before, again;
    bool readBefore = parseFormFields(request, &before);
    bool readAgain = parseFormFields(resent, &again);
    FUZZ_CHECK(readBefore == readAgain, "the server reads only one of the two requests");
    if (!readBefore) return 0;
    FUZZ_CHECK(before.canonical == again.canonical,
               "the resent request looks like another request %s",
               firstDifference(before.canonical, again.canonical).c_str());
    FUZZ_CHECK(before.items.size() == again.items.size(), "field count");
    for (size_t i = 0; i < before.items.size(); i++) {
        const auto &a = before.items[i];
        const auto &b = again.items[i];
        FUZZ_CHECK(a.first == b.first, "field %zu named differently", i);
        if (a.first == "sequence_number" || a.first == "ticket_hmac") continue;
        FUZZ_CHECK(a.second == b.second, "field %s changed", a.first.c_str());
    }
    const std::string *number = again.find("sequence_number");
    const std::string *hmac = again.find("ticket_hmac");
    FUZZ_CHECK(number != nullptr && *number == std::to_string(next), "the server reads no number");
    FUZZ_CHECK(hmac != nullptr && *hmac == opensslTicketHMAC(code, next, secret),
               "the server reads another HMAC");
    return 0;
}
