/*
 * Wraps one TCP socket descriptor, kept on the heap behind an untyped pointer: it checks whether a
 * connection has completed, sends, receives and names the peer. breakConnection closes the
 * descriptor and sets a flag, which the other methods test before they use the descriptor. send
 * and receive return a byte count, -1 for failure, or -2 when nothing could be moved yet.
 */
#include "ostrakit/network/Socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ostrakit/network/HostAddress.h"
#include "ostrakit/network/NetworkFunctionLocks.h"

bool Socket::sInitialized = false;

static int descriptorOf(const Socket *inSocket) {
    return *static_cast<int *>(inSocket->mNativeObjectPointer);
}

bool Socket::initSocketFramework() {
    // BSD sockets need no start-up; every send passes MSG_NOSIGNAL so that a
    // peer that went away gives an error instead of SIGPIPE.
    sInitialized = true;
    return true;
}

// Takes over the descriptor, which the destructor closes.
Socket::Socket(int inDescriptor, bool inConnected)
    : mNativeObjectPointer(new int(inDescriptor)),
      mConnected(inConnected),
      mIsConnectionBroken(false) {}

Socket::~Socket() {
    breakConnection();
    delete static_cast<int *>(mNativeObjectPointer);
}

void Socket::breakConnection() {
    // The system may hand a closed descriptor's number to a new socket, so closing twice could cut
    // off an unrelated connection.
    if (mIsConnectionBroken) {
        return;
    }
    int descriptor = descriptorOf(this);
    shutdown(descriptor, SHUT_RDWR);
    close(descriptor);
    mIsConnectionBroken = true;
}

// Returns 1 when connected, 0 while still connecting and -1 on failure, without waiting. Success
// is remembered, so later calls skip the system.
int Socket::isConnected() {
    if (mConnected) {
        return 1;
    }
    if (mIsConnectionBroken) {
        return -1;
    }
    struct pollfd poller;
    poller.fd = descriptorOf(this);
    poller.events = POLLOUT;
    poller.revents = 0;
    int ready = poll(&poller, 1, 0);
    if (ready < 0) {
        return errno == EINTR ? 0 : -1;
    }
    if (ready == 0) {
        return 0;
    }
    // A socket becomes writable when connecting ends, whether well or badly; SO_ERROR tells which.
    int socketError = 0;
    socklen_t length = sizeof(socketError);
    if (getsockopt(poller.fd, SOL_SOCKET, SO_ERROR, &socketError, &length) != 0 ||
        socketError != 0) {
        return -1;
    }
    if (poller.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        return -1;
    }
    mConnected = true;
    return 1;
}

static void setNoDelay(int inDescriptor, int inOn) {
    setsockopt(inDescriptor, IPPROTO_TCP, TCP_NODELAY, &inOn, sizeof(inOn));
}

// May send fewer bytes than asked; the caller must send the rest.
int Socket::send(const unsigned char *inBuffer, int inNumBytes, bool inAllowedToBlock,
                 bool inAllowDelay) {
    if (mIsConnectionBroken || inNumBytes < 0) {
        return -1;
    }
    int descriptor = descriptorOf(this);
    // Without delay, TCP_NODELAY is on for this send only, so small data leaves at once instead of
    // waiting to be joined with more.
    if (!inAllowDelay) {
        setNoDelay(descriptor, 1);
    }
    int flags = MSG_NOSIGNAL | (inAllowedToBlock ? 0 : MSG_DONTWAIT);
    ssize_t sent;
    do {
        sent = ::send(descriptor, inBuffer, (size_t)inNumBytes, flags);
    } while (sent < 0 && errno == EINTR);
    // The setsockopt call below could overwrite errno, which is still needed to tell -2 from -1.
    int savedErrno = errno;
    if (!inAllowDelay) {
        setNoDelay(descriptor, 0);
    }
    if (sent < 0) {
        if (!inAllowedToBlock && (savedErrno == EAGAIN || savedErrno == EWOULDBLOCK)) {
            return -2;
        }
        return -1;
    }
    return (int)sent;
}

int Socket::receive(unsigned char *outBuffer, int inNumBytes, long inTimeout) {
    if (mIsConnectionBroken || inNumBytes < 0) {
        return -1;
    }
    int descriptor = descriptorOf(this);
    // -1 waits until the buffer is full. If the peer closes after 3 of 10 bytes, 3 is returned and
    // the next call gives -1.
    if (inTimeout == -1) {
        int total = 0;
        while (total < inNumBytes) {
            ssize_t got = recv(descriptor, outBuffer + total, (size_t)(inNumBytes - total), 0);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return total > 0 ? total : -1;
            }
            total += (int)got;
        }
        return total;
    }
    // 0, and negative values other than -1, skip the wait and take just what has already arrived.
    if (inTimeout > 0) {
        struct pollfd poller;
        poller.fd = descriptor;
        poller.events = POLLIN;
        poller.revents = 0;
        int ready = poll(&poller, 1, inTimeout > 2147483647L ? 2147483647 : (int)inTimeout);
        if (ready < 0) {
            // An interrupted wait is reported as a timeout, possibly early, rather than begun
            // again at full length.
            if (errno == EINTR) {
                return -2;
            }
            perror("Selecting socket during receive failed");
            return -1;
        }
        if (ready == 0) {
            return -2;
        }
    }
    ssize_t got;
    do {
        got = recv(descriptor, outBuffer, (size_t)inNumBytes, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        return (int)got;
    }
    if (got == 0) {
        // Zero bytes means the peer has closed its side, unless zero were asked for.
        return inNumBytes == 0 ? 0 : -1;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        return -2;
    }
    // These errors are ordinary ways for a connection to end, so they aren't printed.
    if (errno != ECONNRESET && errno != ENOTCONN && errno != EPIPE) {
        printf("Unexpected return value from socket receive: %d.\n", (int)got);
    }
    return -1;
}

HostAddress *Socket::getRemoteHostAddress() {
    if (mIsConnectionBroken) {
        return nullptr;
    }
    struct sockaddr_in peer;
    socklen_t length = sizeof(peer);
    // A peer of another address family, such as IPv6, gives null.
    if (getpeername(descriptorOf(this), (struct sockaddr *)&peer, &length) != 0 ||
        peer.sin_family != AF_INET) {
        return nullptr;
    }
    char dotted[INET_ADDRSTRLEN];
    const char *converted;
    {
        MutexLockHolder holder(&NetworkFunctionLocks::mInet_ntoaLock);
        converted = inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof(dotted));
    }
    if (converted == nullptr) {
        return nullptr;
    }
    // The port arrives in network byte order, while HostAddress holds it in the host's order.
    return new HostAddress(dotted, ntohs(peer.sin_port));
}
