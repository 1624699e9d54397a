/*
 * Opens a TCP connection with plain BSD socket calls and wraps the descriptor in a Socket. A
 * timeout of -1 uses an ordinary blocking connect; other values switch the descriptor to
 * non-blocking, start the connect and wait in poll(). Once a descriptor exists, a path either
 * hands it to a new Socket, in blocking mode again, or closes it and returns null.
 */
#include "ostrakit/network/SocketClient.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ostrakit/network/HostAddress.h"
#include "ostrakit/network/NetworkFunctionLocks.h"
#include "ostrakit/network/Socket.h"

static void setBlocking(int inDescriptor, bool inBlocking) {
    int flags = fcntl(inDescriptor, F_GETFL, 0);
    if (flags < 0) {
        return;
    }
    // Changes just the one bit, so other status flags on the descriptor survive.
    flags = inBlocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    fcntl(inDescriptor, F_SETFL, flags);
}

// Fills outAddress from a dotted address, falling back to a name lookup.
static bool resolve(const HostAddress *inAddress, struct sockaddr_in *outAddress) {
    memset(outAddress, 0, sizeof(*outAddress));
    outAddress->sin_family = AF_INET;
    // The narrowing cast loses nothing because connectToServer() has already limited the port to
    // 1-65535.
    outAddress->sin_port = htons((unsigned short)inAddress->mPort);
    if (inet_pton(AF_INET, inAddress->mAddressString, &outAddress->sin_addr) == 1) {
        return true;
    }
    return lookupIPv4Address(inAddress->mAddressString, &outAddress->sin_addr);
}

Socket *SocketClient::connectToServer(const HostAddress *inAddress, long inTimeoutInMilliseconds,
                                      char *outTimedOut) {
    if (outTimedOut != nullptr) {
        *outTimedOut = false;
    }
    if (!Socket::sInitialized && !Socket::initSocketFramework()) {
        printf("initializing network socket framework failed\n");
        return nullptr;
    }
    if (inAddress == nullptr || inAddress->mPort < 1 || inAddress->mPort > 65535) {
        return nullptr;
    }
    struct sockaddr_in target;
    if (!resolve(inAddress, &target)) {
        printf("Host name lookup failed:  %s\n", inAddress->mAddressString);
        return nullptr;
    }
    int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        printf("Creating socket failed.\n");
        return nullptr;
    }

    if (inTimeoutInMilliseconds == -1) {
        int status;
        do {
            status = connect(descriptor, (struct sockaddr *)&target, sizeof(target));
        } while (status != 0 && errno == EINTR);
        if (status != 0) {
            close(descriptor);
            return nullptr;
        }
        return new Socket(descriptor, true);
    }

    setBlocking(descriptor, false);
    int status = connect(descriptor, (struct sockaddr *)&target, sizeof(target));
    if (status == 0) {
        setBlocking(descriptor, true);
        return new Socket(descriptor, true);
    }
    // EINPROGRESS is the normal answer here. After EINTR the connect also carries on in the
    // background, so both go on to the poll.
    if (errno != EINPROGRESS && errno != EINTR) {
        close(descriptor);
        return nullptr;
    }
    struct pollfd poller;
    poller.fd = descriptor;
    poller.events = POLLOUT;
    poller.revents = 0;
    int ready;
    do {
        // poll() takes an int, so a longer wait is capped: 3000000000 ms becomes 2147483647
        // instead of wrapping to a negative, endless wait.
        long wait = inTimeoutInMilliseconds > 2147483647L ? 2147483647L : inTimeoutInMilliseconds;
        ready = poll(&poller, 1, (int)wait);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
        setBlocking(descriptor, true);
        if (outTimedOut != nullptr) {
            *outTimedOut = true;
        }
        // Both time-outs set *outTimedOut, but only a timeout of 0 keeps the descriptor. The false
        // tells Socket that the connection is still pending.
        if (inTimeoutInMilliseconds == 0) {
            // Completes in the background; the caller polls isConnected().
            return new Socket(descriptor, false);
        }
        close(descriptor);
        return nullptr;
    }
    // POLLOUT is raised when the connect ends, whether it worked or not, so SO_ERROR has to be
    // read to tell the two apart. A refusal that arrives quickly gives null here even with a
    // timeout of 0.
    int socketError = 0;
    socklen_t length = sizeof(socketError);
    if (ready < 0 || getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &socketError, &length) != 0 ||
        socketError != 0) {
        close(descriptor);
        return nullptr;
    }
    setBlocking(descriptor, true);
    return new Socket(descriptor, true);
}
