/*
 * Runs a small TCP server inside the test process. One thread polls the listening socket and
 * accepts, and each accepted connection gets its own thread, which reads one request, stores it,
 * answers as scripted and closes. The script and the counters are shared between the test's thread
 * and these threads and are guarded by mLock. The stop flag is atomic instead, because the waiting
 * loops check it between short polls. Destruction raises that flag and joins the threads before
 * the listening socket is closed.
 */
#include "loopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

// Compared by content with the whole response, so a fixed response with this same text also holds
// its connection open.
const char *const LoopbackServer::hangResponse = "<hang>";

LoopbackServer::LoopbackServer()
    : mListenFd(-1),
      mPort(0),
      mStop(false),
      mMode(Mode::Respond),
      mConnections(0),
      mOpen(0),
      mMaxOpen(0) {
    mListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(mListenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    struct sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so several servers can run side by side.
    address.sin_port = 0;
    if (bind(mListenFd, (struct sockaddr *)&address, sizeof(address)) != 0 ||
        listen(mListenFd, 64) != 0) {
        abort();
    }
    socklen_t length = sizeof(address);
    // The chosen port is known only after bind, so it is read back here.
    getsockname(mListenFd, (struct sockaddr *)&address, &length);
    mPort = ntohs(address.sin_port);
    mResponse = "HTTP/1.0 200 OK\r\n\r\nOK";
    // Started in the body rather than the initialiser list: mLock and mHandlers are declared after
    // mThread and would not exist yet.
    mThread = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
    mStop = true;
    // The accepting thread is the one that appends to mHandlers, so it must end before the list is
    // walked.
    mThread.join();
    for (std::thread &handler : mHandlers) {
        handler.join();
    }
    close(mListenFd);
}

void LoopbackServer::setResponse(const std::string &inBytes, Mode inMode) {
    std::lock_guard<std::mutex> holder(mLock);
    mResponse = inBytes;
    mMode = inMode;
}

void LoopbackServer::setResponder(
    std::function<std::string(int, const std::string &)> inResponder) {
    std::lock_guard<std::mutex> holder(mLock);
    mResponder = inResponder;
}

void LoopbackServer::setMode(Mode inMode) {
    std::lock_guard<std::mutex> holder(mLock);
    mMode = inMode;
}

std::vector<std::string> LoopbackServer::requests() {
    std::lock_guard<std::mutex> holder(mLock);
    return mRequests;
}

int LoopbackServer::connectionCount() {
    std::lock_guard<std::mutex> holder(mLock);
    return mConnections;
}

int LoopbackServer::maxConcurrent() {
    std::lock_guard<std::mutex> holder(mLock);
    return mMaxOpen;
}

// Returns at once if enough requests are already stored, and false if the time runs out first.
// Connections closed without reading store no request and so never count.
bool LoopbackServer::waitForRequests(int inCount, int inTimeoutMs) {
    std::unique_lock<std::mutex> holder(mLock);
    return mChanged.wait_for(holder, std::chrono::milliseconds(inTimeoutMs),
                             [&] { return (int)mRequests.size() >= inCount; });
}

int LoopbackServer::refusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (struct sockaddr *)&address, sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, (struct sockaddr *)&address, &length);
    close(fd);
    return ntohs(address.sin_port);
}

void LoopbackServer::serve() {
    while (!mStop) {
        struct pollfd poller = {mListenFd, POLLIN, 0};
        // The 20 ms limit bounds how long a stop goes unnoticed while no client connects.
        if (poll(&poller, 1, 20) <= 0) {
            continue;
        }
        int fd = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        int index;
        {
            std::lock_guard<std::mutex> holder(mLock);
            // Numbered here and not in the handler's thread, so indices follow the order of
            // acceptance however the threads are scheduled.
            index = mConnections++;
            mOpen++;
            if (mOpen > mMaxOpen) {
                mMaxOpen = mOpen;
            }
        }
        mHandlers.emplace_back([this, fd, index] { handle(fd, index); });
    }
}

// Reads until the headers and the announced body are in, the peer closes,
// or the server stops.
static std::string readRequest(int inFd, const std::atomic<bool> &inStop) {
    std::string data;
    char buffer[65536];
    while (!inStop) {
        size_t headerEnd = data.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
            // With the blank line found at 50 and a Content-Length of 3, the request is whole at
            // 50 + 4 + 3 = 57 bytes. Without that header it ends at the blank line.
            size_t wanted = headerEnd + 4;
            size_t at = data.find("Content-Length: ");
            // The position test ignores the same text inside a body; 16 is the length of the
            // header name with its colon and space.
            if (at != std::string::npos && at < headerEnd) {
                wanted += strtoul(data.c_str() + at + 16, nullptr, 10);
            }
            if (data.size() >= wanted) {
                break;
            }
        }
        struct pollfd poller = {inFd, POLLIN, 0};
        if (poll(&poller, 1, 20) <= 0) {
            continue;
        }
        ssize_t got = recv(inFd, buffer, sizeof(buffer), 0);
        // The peer closed or the read failed: whatever has arrived is returned, possibly
        // incomplete or empty, and is still stored as a request.
        if (got <= 0) {
            break;
        }
        data.append(buffer, (size_t)got);
    }
    return data;
}

static void sendAll(int inFd, const std::string &inBytes) {
    size_t sent = 0;
    while (sent < inBytes.size()) {
        // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error; otherwise SIGPIPE could end the test process.
        ssize_t n = send(inFd, inBytes.data() + sent, inBytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += (size_t)n;
    }
}

void LoopbackServer::handle(int inFd, int inIndex) {
    Mode mode;
    {
        std::lock_guard<std::mutex> holder(mLock);
        mode = mMode;
    }
    if (mode == Mode::CloseWithoutReading) {
        closeConnection(inFd);
        return;
    }
    std::string request = readRequest(inFd, mStop);
    std::string response;
    std::function<std::string(int, const std::string &)> responder;
    {
        std::lock_guard<std::mutex> holder(mLock);
        mRequests.push_back(request);
        responder = mResponder;
        response = mResponse;
        // Read again, so a mode set while the request was coming in applies to its answer.
        mode = mMode;
    }
    // The request is stored before any answer goes out, so a client holding its answer can already
    // find it in requests().
    mChanged.notify_all();
    // Called on a copy and outside mLock, so a responder may itself call methods that take the
    // lock.
    if (responder) {
        response = responder(inIndex, request);
    }
    if (mode == Mode::Hang || response == hangResponse) {
        // Silent until the client gives up (closes) or the server stops.
        char scratch[4096];
        while (!mStop) {
            struct pollfd poller = {inFd, POLLIN, 0};
            if (poll(&poller, 1, 10) > 0 && recv(inFd, scratch, sizeof(scratch), 0) <= 0) {
                break;
            }
        }
    } else if (mode == Mode::Trickle) {
        // One byte every 2 ms at the fastest, so 20 bytes take at least 40 ms; a stop ends it
        // early.
        for (size_t i = 0; i < response.size() && !mStop; i++) {
            sendAll(inFd, response.substr(i, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    } else {
        sendAll(inFd, response);
    }
    closeConnection(inFd);
}

// Counted as closed before the peer can see the close, so a client that
// connects again at once is never taken for a second, concurrent one.
void LoopbackServer::closeConnection(int inFd) {
    {
        std::lock_guard<std::mutex> holder(mLock);
        mOpen--;
    }
    close(inFd);
}
