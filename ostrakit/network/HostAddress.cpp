/*
 * Turns host names into dotted IPv4 text and moves addresses through streams. getNumericalAddress
 * copies an address that is already dotted; otherwise it calls lookupIPv4Address and formats the
 * result into a new HostAddress with the same port. mAddressString is owned by the object and
 * mAddressLength must match it, since serialize writes exactly that many characters.
 */
#include "ostrakit/network/HostAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include "ostrakit/network/NetworkFunctionLocks.h"
#include "ostrakit/util/stringUtils.h"

// Both locks are allocated and not deleted, so they stay usable for threads still running while
// static objects are destroyed at exit.
MutexLock &NetworkFunctionLocks::mGetHostByNameLock = *new MutexLock();
MutexLock &NetworkFunctionLocks::mInet_ntoaLock = *new MutexLock();

bool lookupIPv4Address(const char *inName, struct in_addr *outAddress) {
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo *found = nullptr;
    int status;
    {
        // The lock is held for the whole lookup, so a slow name delays other threads here; reading
        // and freeing the result need no lock.
        MutexLockHolder holder(&NetworkFunctionLocks::mGetHostByNameLock);
        status = getaddrinfo(inName, nullptr, &hints, &found);
    }
    bool ok = status == 0 && found != nullptr;
    if (ok) {
        *outAddress = ((const struct sockaddr_in *)found->ai_addr)->sin_addr;
    }
    if (found != nullptr) {
        freeaddrinfo(found);
    }
    return ok;
}

// mAddressLength is measured from mAddressString, so the class must keep declaring the string
// first: members are initialized in declaration order.
HostAddress::HostAddress(const char *inAddressString, int inPort)
    : mAddressString(stringDuplicate(inAddressString != nullptr ? inAddressString : "")),
      mAddressLength((int)strlen(mAddressString)),
      mPort(inPort) {}

HostAddress::~HostAddress() { delete[] mAddressString; }

HostAddress *HostAddress::copy() const { return new HostAddress(mAddressString, mPort); }

bool HostAddress::isNumerical() const {
    struct in_addr parsed;
    // inet_pton accepts only the full four-part form, so "127.1" is not numerical and goes to the
    // name lookup.
    return inet_pton(AF_INET, mAddressString, &parsed) == 1;
}

HostAddress *HostAddress::getNumericalAddress() const {
    if (isNumerical()) {
        return copy();
    }
    if (mAddressLength == 0) {
        return nullptr;
    }
    struct in_addr found;
    if (!lookupIPv4Address(mAddressString, &found)) {
        return nullptr;
    }
    char dotted[INET_ADDRSTRLEN];
    const char *converted;
    {
        MutexLockHolder holder(&NetworkFunctionLocks::mInet_ntoaLock);
        converted = inet_ntop(AF_INET, &found, dotted, sizeof(dotted));
    }
    if (converted == nullptr) {
        return nullptr;
    }
    return new HostAddress(dotted, mPort);
}

void HostAddress::print() const { printf("%s:%d", mAddressString, mPort); }

int HostAddress::serialize(OutputStream *inOutputStream) {
    if (inOutputStream->writeLong(mAddressLength) != 4) {
        return -1;
    }
    if (mAddressLength > 0 && inOutputStream->write((const unsigned char *)mAddressString,
                                                    mAddressLength) != mAddressLength) {
        return -1;
    }
    if (inOutputStream->writeLong(mPort) != 4) {
        return -1;
    }
    // Two 4-byte numbers plus the text: "example.org" has 11 characters and takes 19 bytes.
    return 8 + mAddressLength;
}

// Host names are at most 253 characters; anything far longer is damage.
static const long maxStoredAddressLength = 4096;

int HostAddress::deserialize(InputStream *inInputStream) {
    long length;
    // The length is checked before it sizes the allocation below.
    if (inInputStream->readLong(&length) != 4 || length < 0 || length > maxStoredAddressLength) {
        return -1;
    }
    char *text = new char[length + 1];
    if (length > 0 && inInputStream->read((unsigned char *)text, length) != length) {
        delete[] text;
        return -1;
    }
    text[length] = '\0';
    long port;
    // A zero byte inside the text would make the C string shorter than mAddressLength, so such a
    // record is refused.
    if (memchr(text, '\0', (size_t)length) != nullptr || inInputStream->readLong(&port) != 4) {
        delete[] text;
        return -1;
    }
    // The old text is freed only after the whole record has been read, so each failure above
    // leaves the object as it was.
    delete[] mAddressString;
    mAddressString = text;
    mAddressLength = (int)length;
    mPort = (int)port;
    return (int)(8 + length);
}
