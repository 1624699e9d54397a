// A TCP connection over the system's BSD sockets.
#ifndef OSTRAKIT_SOCKET_H
#define OSTRAKIT_SOCKET_H

class HostAddress;

class Socket {
  public:
    // Takes ownership of an open socket descriptor.
    explicit Socket(int inDescriptor, bool inConnected);
    ~Socket();
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    // Starts the socket framework once per process; false when it cannot
    // be started (the caller then fails).
    static bool initSocketFramework();

    // 1 when connected (remembered once true); otherwise checks without
    // waiting: 0 while the connection is pending, -1 when it failed.
    int isConnected();

    // Bytes sent, -1 on error; the non-blocking form returns -2 when
    // nothing could be sent without waiting.  With inAllowDelay false the
    // small-packet delay is switched off around the send.
    int send(const unsigned char *inBuffer, int inNumBytes, bool inAllowedToBlock,
             bool inAllowDelay = true);

    // inTimeout -1: blocks until inNumBytes arrived or the peer closed.
    // Otherwise one attempt waiting at most inTimeout ms: the byte count,
    // -2 when nothing arrived in time, -1 when the peer closed or on error.
    int receive(unsigned char *outBuffer, int inNumBytes, long inTimeout);

    // Shuts both directions down and closes, once.
    void breakConnection();

    // The dotted address and port of the peer, or null.
    HostAddress *getRemoteHostAddress();

    void *mNativeObjectPointer;
    bool mConnected;
    bool mIsConnectionBroken;

    static bool sInitialized;
};

#endif
