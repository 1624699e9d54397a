// Opens outgoing TCP connections.
#ifndef OSTRAKIT_SOCKET_CLIENT_H
#define OSTRAKIT_SOCKET_CLIENT_H

class HostAddress;
class Socket;

class SocketClient {
  public:
    // Creates a TCP socket and connects it.  inTimeoutInMilliseconds -1
    // blocks; otherwise waits at most that long and, when the connection is
    // not complete by then, sets *outTimedOut.  With a timeout of 0 the
    // socket is still returned, not yet connected, and the connection
    // completes in the background (poll Socket::isConnected()).  Null on
    // failure, and on a time-out above 0.
    static Socket *connectToServer(const HostAddress *inAddress, long inTimeoutInMilliseconds,
                                   char *outTimedOut);
};

#endif
