// A scripted TCP server on 127.0.0.1 for the network tests.
//
// It accepts connections one after another on a port of its own, reads each
// HTTP request whole (headers plus Content-Length bytes), keeps the raw
// bytes, and answers as the test says: a fixed response then close, bytes
// trickled out slowly, or nothing at all until the server stops.
#ifndef BRICKLORE_TEST_LOOPBACK_SERVER_H
#define BRICKLORE_TEST_LOOPBACK_SERVER_H

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
  public:
    enum class Mode { Respond, Trickle, Hang, CloseWithoutReading };
    // A responder answering this holds that one connection open, silent.
    static const char *const hangResponse;

    LoopbackServer();
    ~LoopbackServer();

    int port() const { return mPort; }

    // What every following connection gets.
    void setResponse(const std::string &inBytes, Mode inMode = Mode::Respond);
    // Per-connection answer chosen by the index of the connection (0 first)
    // and the request; overrides setResponse.
    void setResponder(std::function<std::string(int, const std::string &)> inResponder);
    void setMode(Mode inMode);

    // Raw bytes of every request read so far, in arrival order.
    std::vector<std::string> requests();
    int connectionCount();
    // The most connections ever open at the same time.
    int maxConcurrent();

    // Waits (up to inTimeoutMs) until at least inCount requests were read.
    bool waitForRequests(int inCount, int inTimeoutMs = 5000);

    // A port that refuses connections (bound, then closed).
    static int refusedPort();

  private:
    void serve();
    void handle(int inFd, int inIndex);
    void closeConnection(int inFd);

    int mListenFd;
    int mPort;
    std::atomic<bool> mStop;
    std::thread mThread;
    std::mutex mLock;
    std::condition_variable mChanged;
    std::string mResponse;
    Mode mMode;
    std::function<std::string(int, const std::string &)> mResponder;
    std::vector<std::string> mRequests;
    int mConnections;
    int mOpen;
    int mMaxOpen;
    std::vector<std::thread> mHandlers;
};

#endif
