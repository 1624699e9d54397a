#include "ostrakit/network/HostAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include "ostrakit/network/NetworkFunctionLocks.h"
#include "ostrakit/util/stringUtils.h"

MutexLock &NetworkFunctionLocks::mGetHostByNameLock = *new MutexLock();
MutexLock &NetworkFunctionLocks::mInet_ntoaLock = *new MutexLock();

HostAddress::HostAddress(const char *inAddressString, int inPort)
    : mAddressString(stringDuplicate(inAddressString != nullptr ? inAddressString : "")),
      mAddressLength((int)strlen(mAddressString)),
      mPort(inPort) {}

HostAddress::~HostAddress() { delete[] mAddressString; }

HostAddress *HostAddress::copy() const { return new HostAddress(mAddressString, mPort); }

bool HostAddress::isNumerical() const {
    struct in_addr parsed;
    return inet_pton(AF_INET, mAddressString, &parsed) == 1;
}

HostAddress *HostAddress::getNumericalAddress() const {
    if (isNumerical()) {
        return copy();
    }
    if (mAddressLength == 0) {
        return nullptr;
    }
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo *found = nullptr;
    int status;
    {
        MutexLockHolder holder(&NetworkFunctionLocks::mGetHostByNameLock);
        status = getaddrinfo(mAddressString, nullptr, &hints, &found);
    }
    if (status != 0 || found == nullptr) {
        if (found != nullptr) {
            freeaddrinfo(found);
        }
        return nullptr;
    }
    char dotted[INET_ADDRSTRLEN];
    const char *converted;
    {
        MutexLockHolder holder(&NetworkFunctionLocks::mInet_ntoaLock);
        const struct sockaddr_in *address = (const struct sockaddr_in *)found->ai_addr;
        converted = inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof(dotted));
    }
    freeaddrinfo(found);
    if (converted == nullptr) {
        return nullptr;
    }
    return new HostAddress(dotted, mPort);
}

void HostAddress::print() const { printf("%s:%d", mAddressString, mPort); }

static void writeInt32(unsigned char *outBytes, unsigned int inValue) {
    outBytes[0] = (unsigned char)(inValue >> 24);
    outBytes[1] = (unsigned char)(inValue >> 16);
    outBytes[2] = (unsigned char)(inValue >> 8);
    outBytes[3] = (unsigned char)inValue;
}

static unsigned int readInt32(const unsigned char *inBytes) {
    return ((unsigned int)inBytes[0] << 24) | ((unsigned int)inBytes[1] << 16) |
           ((unsigned int)inBytes[2] << 8) | (unsigned int)inBytes[3];
}

int HostAddress::getSerializedLength() const { return 8 + mAddressLength; }

int HostAddress::serialize(unsigned char *outBuffer) const {
    writeInt32(outBuffer, (unsigned int)mAddressLength);
    memcpy(outBuffer + 4, mAddressString, (size_t)mAddressLength);
    writeInt32(outBuffer + 4 + mAddressLength, (unsigned int)mPort);
    return getSerializedLength();
}

HostAddress *HostAddress::deserialize(const unsigned char *inBuffer, int inLength,
                                      int *outBytesUsed) {
    if (inLength < 8) {
        return nullptr;
    }
    unsigned int length = readInt32(inBuffer);
    if (length > (unsigned int)(inLength - 8)) {
        return nullptr;
    }
    if (memchr(inBuffer + 4, '\0', length) != nullptr) {
        return nullptr;
    }
    char *text = new char[length + 1];
    memcpy(text, inBuffer + 4, length);
    text[length] = '\0';
    int port = (int)readInt32(inBuffer + 4 + length);
    HostAddress *address = new HostAddress(text, port);
    delete[] text;
    if (outBytesUsed != nullptr) {
        *outBytesUsed = (int)(8 + length);
    }
    return address;
}
