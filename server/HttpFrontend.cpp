/*
 * Serves HTTP requests from a single epoll thread and leaves the game work to worker threads.
 * EventLoop reads a request, hands it to Dispatcher as a Job, and later writes the Finished answer
 * and drains the socket. Dispatcher sends likely check-ins through a preparing thread first, then
 * batches requests for the writers and signals the event thread through an eventfd. Connections
 * belong to the event thread alone, while the queues between threads share one mutex. Descriptor
 * numbers get reused, so jobs, answers and deadlines also carry a connection id. Binding must
 * succeed before the loop runs.
 */
#include "HttpFrontend.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "GameServer.h"
#include "ServerLog.h"

namespace {

// Larger than any house map, move list or list the client sends.
const size_t kMaxBodyBytes = 1 << 20;
// Counted up to the blank line that ends the head, 16384 bytes in all. The body has its own limit.
const size_t kMaxHeadBytes = 16 * 1024;
// After its answer a connection is kept this long for the client to close
// first: closing with unread bytes would reset the connection and could
// destroy the answer in flight.
const std::chrono::milliseconds kDrainTime(2000);
// Descriptors kept free for the database, its journal and the logs.
const int kReservedFiles = 64;
// A request's deadline moves on each time this much more of it has
// arrived: a large check-in on a slow line is read whole, while a trickle
// of a few bytes at a time still runs out of time.
const size_t kProgressBytes = 1024;

using Clock = std::chrono::steady_clock;

// A signal handler may write this type without tearing, and volatile makes the loop read it afresh
// on each round.
volatile sig_atomic_t stopRequested = 0;

// Sets a flag and nothing more, because few calls are allowed inside a signal handler.
// EventLoop::run sees it after the current round.
void onStopSignal(int) { stopRequested = 1; }

// Works on the text form. The third test covers an IPv4 client on an IPv6 socket, which shows up
// as ::ffff:127.0.0.1.
bool isLoopback(const std::string &inAddress) {
    return inAddress.compare(0, 4, "127.") == 0 || inAddress == "::1" ||
           inAddress.compare(0, 11, "::ffff:127.") == 0;
}

// The buffer is sized for the longer IPv6 form, which also holds IPv4. Another address family
// gives empty text, and isLoopback answers false for that.
std::string addressText(const sockaddr_storage &inAddress) {
    char text[INET6_ADDRSTRLEN] = "";
    if (inAddress.ss_family == AF_INET) {
        inet_ntop(AF_INET, &((const sockaddr_in &)inAddress).sin_addr, text, sizeof(text));
    } else if (inAddress.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &((const sockaddr_in6 &)inAddress).sin6_addr, text, sizeof(text));
    }
    return text;
}

bool equalsIgnoreCase(const std::string &inA, const char *inB) {
    size_t length = strlen(inB);
    if (inA.size() != length) {
        return false;
    }
    for (size_t i = 0; i < length; i++) {
        // The casts matter: tolower is undefined for negative values, which a plain char above 127
        // can be.
        if (tolower((unsigned char)inA[i]) != tolower((unsigned char)inB[i])) {
            return false;
        }
    }
    return true;
}

std::string trimmed(const std::string &inText) {
    size_t first = inText.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    size_t last = inText.find_last_not_of(" \t");
    return inText.substr(first, last - first + 1);
}

// One whole request on its way through the threads. It holds no pointer to the Connection, which
// the event thread may erase meanwhile; fd and id together find it again.
struct Job {
    int fd;
    unsigned long long id;
    PreparedRequest prepared;
};

// The complete response text, head included, for the connection that fd and id name.
struct Finished {
    int fd;
    unsigned long long id;
    std::string bytes;
};

// Takes whole requests from the event thread.  A check-in's replay is run
// first by one of the preparing workers, at the same time as anything else;
// every request then joins the queue of the writer threads (one per
// server, each with its own database connection), where the first writer
// free runs all that have gathered as one batch in one transaction (one
// sync for the lot) and hands the answers back to the event thread through
// an eventfd.
class Dispatcher {
  public:
    // Caps the work done in one transaction. With 300 requests waiting, one writer takes 128 and
    // leaves the other 172 for the next batch or another writer.
    static const size_t kMaxBatch = 128;

    Dispatcher(const std::vector<GameServer *> &inServers, int inWakeFD)
        : mServers(inServers), mWakeFD(inWakeFD) {}

    void start(int inPreparers) {
        for (int i = 0; i < inPreparers; i++) {
            mThreads.emplace_back([this]() { prepareLoop(); });
        }
        for (GameServer *server : mServers) {
            mThreads.emplace_back([this, server]() { writeLoop(server); });
        }
    }

    void submit(Job inJob) {
        // A cheap look at the text: a false match only costs a detour, and a
        // check-in that is missed is still replayed, under the lock.
        const std::string &text = inJob.prepared.request.fieldText;
        // Worked out before the job is moved into a queue, since text refers to a string inside
        // that job.
        bool replays = text.find("end_rob_house") != std::string::npos ||
                       text.find("end_edit_house") != std::string::npos;
        {
            std::lock_guard<std::mutex> hold(mLock);
            (replays ? mToPrepare : mToWrite).push_back(std::move(inJob));
        }
        (replays ? mPrepareReady : mWriteReady).notify_one();
    }

    // The swap keeps the lock short and empties the list in one step, so one wake-up can collect
    // the answers of several batches.
    std::vector<Finished> takeFinished() {
        std::lock_guard<std::mutex> hold(mLock);
        std::vector<Finished> finished;
        finished.swap(mFinished);
        return finished;
    }

    // Requests not yet begun are dropped unanswered (nothing of them was
    // applied); a batch under way finishes.
    void stop() {
        {
            std::lock_guard<std::mutex> hold(mLock);
            mToPrepare.clear();
            mToWrite.clear();
            // Set under the same lock that the waiting threads hold when they test it, so a thread
            // about to sleep cannot miss the wake-up that follows.
            mStopping = true;
        }
        mPrepareReady.notify_all();
        mWriteReady.notify_all();
        // Once the joins are done no more answers can appear, which is why the event loop calls
        // takeFinished again after stop.
        for (std::thread &thread : mThreads) {
            thread.join();
        }
        mThreads.clear();
    }

  private:
    void prepareLoop() {
        while (true) {
            Job job;
            {
                std::unique_lock<std::mutex> hold(mLock);
                // The condition is tested before sleeping and after waking, so neither a
                // notification sent earlier nor a spurious wake-up does harm.
                mPrepareReady.wait(hold, [&]() { return mStopping || !mToPrepare.empty(); });
                if (mStopping) {
                    return;
                }
                job = std::move(mToPrepare.front());
                mToPrepare.pop_front();
            }
            try {
                // Every preparing thread uses the first server, also while that server's writer is
                // inside handleBatch. So prepare must keep away from state that either of them
                // changes.
                mServers[0]->prepare(&job.prepared);
            } catch (...) {
                // A failed preparation leaves an empty memo and the job goes on to the writers, so
                // an exception here neither ends the thread nor loses the request.
                job.prepared.memo = ValidationMemo();
            }
            {
                std::lock_guard<std::mutex> hold(mLock);
                // If the stop came during the replay, the job is dropped like those that stop
                // cleared from the queues; nothing of it has been applied.
                if (mStopping) {
                    return;
                }
                mToWrite.push_back(std::move(job));
            }
            mWriteReady.notify_one();
        }
    }

    // Each writer keeps to its own server. The lock is held while jobs are taken and while results
    // are handed back, but not during handleBatch, so requests can gather meanwhile.
    void writeLoop(GameServer *inServer) {
        std::vector<Job> batch, again;
        std::vector<PreparedRequest *> requests;
        while (true) {
            {
                std::unique_lock<std::mutex> hold(mLock);
                mWriteReady.wait(hold, [&]() { return mStopping || !mToWrite.empty(); });
                if (mStopping) {
                    return;
                }
                // Takes what is there and does not wait for a full batch, so a lone request runs
                // at once.
                while (!mToWrite.empty() && batch.size() < kMaxBatch) {
                    batch.push_back(std::move(mToWrite.front()));
                    mToWrite.pop_front();
                }
            }
            requests.clear();
            for (Job &job : batch) {
                // These pointers lead into batch, which must not grow or be cleared until
                // handleBatch has returned and the answers are taken.
                requests.push_back(&job.prepared);
            }
            inServer->handleBatch(requests);
            {
                std::lock_guard<std::mutex> hold(mLock);
                for (Job &job : batch) {
                    if (job.prepared.runAgain) {
                        again.push_back(std::move(job));
                    } else {
                        mFinished.push_back({job.fd, job.id, httpAnswer(job.prepared.answer)});
                    }
                }
                // Undone by a clash with another writer: first in line for
                // the next batch.
                for (auto it = again.rbegin(); it != again.rend(); ++it) {
                    // Going backwards while pushing to the front keeps the order: for A, B to run
                    // again, B goes in first and then A, leaving A ahead of B.
                    mToWrite.push_front(std::move(*it));
                }
            }
            if (!again.empty()) {
                again.clear();
                mWriteReady.notify_one();
            }
            batch.clear();
            // An eventfd takes an 8-byte integer and adds it to its counter. The write follows the
            // filling of mFinished, so the event thread finds the answers when it wakes.
            unsigned long long one = 1;
            if (write(mWakeFD, &one, sizeof(one)) < 0) {
                // The counter is already non-zero: the event thread wakes anyway.
            }
        }
    }

    // Not owned here: the caller of runHttpFrontend keeps the servers alive until the loop has
    // returned.
    std::vector<GameServer *> mServers;
    int mWakeFD;
    std::vector<std::thread> mThreads;
    // Guards both job queues, the stop flag and the finished list.
    std::mutex mLock;
    std::condition_variable mPrepareReady, mWriteReady;
    std::deque<Job> mToPrepare, mToWrite;
    bool mStopping = false;
    std::vector<Finished> mFinished;
};

// A request goes through these in order, except that a refused head skips kWorking. The phase also
// decides which deadline queue applies and what the poller watches; a working connection is not in
// the poller at all.
enum class Phase { kReading, kWorking, kWriting, kDraining };

struct Connection {
    int fd = -1;
    // Tells apart two connections that had the same descriptor. If 7 is closed and given out
    // again, an answer for the old id no longer matches.
    unsigned long long id = 0;
    Phase phase = Phase::kReading;
    bool loopback = false;
    std::string input;
    size_t headEnd = std::string::npos;  // offset of the body
    HttpHead head;
    size_t progressMark = 0;  // input size when the deadline last moved
    std::string output;
    size_t sent = 0;
    // The deadline in force. Queue entries with an earlier time are leftovers of one that has
    // since moved.
    Clock::time_point deadline;
};

// Deadlines of one phase, in the order they fall (each phase's time is a
// constant from when it began).
struct DeadlineQueue {
    // Each entry holds the time, the descriptor and the connection id. Appending keeps the queue
    // sorted because the steady clock does not go back and the added time is constant. Entries are
    // not removed when a deadline moves or a connection closes, so readers of the queue check them
    // with live.
    std::deque<std::pair<Clock::time_point, std::pair<int, unsigned long long>>> entries;
};

class EventLoop {
  public:
    EventLoop(const std::vector<GameServer *> &inServers, const FrontendLimits &inLimits)
        : mServers(inServers), mLimits(inLimits), mRequestTime(inLimits.requestTimeoutSeconds) {}

    ~EventLoop() {
        // The worker threads were joined before run returned, so none of them can still write to
        // the wake descriptor closed below.
        for (auto &entry : mConnections) {
            ::close(entry.first);
        }
        if (mListenFD >= 0) {
            ::close(mListenFD);
        }
        if (mWakeFD >= 0) {
            ::close(mWakeFD);
        }
        if (mEpollFD >= 0) {
            ::close(mEpollFD);
        }
    }

    bool bind(const std::string &inAddress, int inPort, std::string *outError) {
        addrinfo hints = {};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // The numeric flags keep getaddrinfo from looking up names, so a host name is refused here
        // and does not stall the start.
        hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
        addrinfo *found = nullptr;
        std::string port = std::to_string(inPort);
        if (getaddrinfo(inAddress.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
            *outError = "cannot listen on " + inAddress + ":" + port + " (not a numeric address)";
            return false;
        }
        int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int yes = 1;
        // SO_REUSEADDR lets a restarted server take the port while connections of the last run are
        // still in TIME_WAIT.
        bool ok = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes)) == 0 &&
                  ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 &&
                  // A burst of players connecting at once must not see dropped
                  // connections and second-long retransmits.
                  listen(fd, SOMAXCONN) == 0;
        freeaddrinfo(found);
        if (!ok) {
            if (fd >= 0) {
                ::close(fd);
            }
            *outError = "cannot listen on " + inAddress + ":" + port;
            return false;
        }
        mListenFD = fd;
        mEpollFD = epoll_create1(EPOLL_CLOEXEC);
        // Non-blocking, because run reads the counter until a read fails and would otherwise hang
        // there.
        mWakeFD = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (mEpollFD < 0 || mWakeFD < 0 || !watch(mListenFD, EPOLLIN, EPOLL_CTL_ADD) ||
            !watch(mWakeFD, EPOLLIN, EPOLL_CTL_ADD)) {
            *outError = "cannot set up the connection poller";
            return false;
        }
        // Idle connections cost a descriptor each: allow as many as the
        // hard limit lets us.
        rlimit files = {};
        if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
            if (files.rlim_cur < files.rlim_max) {
                files.rlim_cur = files.rlim_max;
                setrlimit(RLIMIT_NOFILE, &files);
                // Read back because raising the limit may fail, and the count below must use the
                // limit that really holds.
                getrlimit(RLIMIT_NOFILE, &files);
            }
            // With a limit of 4096 and 10000 connections configured, 4032 are allowed. A limit of
            // 70 would leave 6, which is raised to 16. The clamp to 1 << 24 keeps an unlimited
            // value from overflowing a long.
            long usable = (long)std::min<rlim_t>(files.rlim_cur, 1 << 24) - kReservedFiles;
            mMaxConnections = (size_t)std::max(16L, std::min<long>(usable, mLimits.maxConnections));
        } else {
            mMaxConnections = (size_t)std::min(mLimits.maxConnections, 1000);
        }
        return true;
    }

    void run() {
        mWorkers.reset(new Dispatcher(mServers, mWakeFD));
        // At least one preparing thread is needed, since the check-ins that submit puts in its
        // queue are taken from there by no one else.
        mWorkers->start(std::max(1, mLimits.preparers));
        serverLogInfo("up to %zu connections, %d s per request", mMaxConnections,
                      mLimits.requestTimeoutSeconds);
        std::vector<epoll_event> events(256);
        while (!stopRequested) {
            // The 50 ms timeout bounds how late deadlines and a stop request are noticed when no
            // socket stirs. An interrupted wait gives -1, and then the event loop below has
            // nothing to go through.
            int count = epoll_wait(mEpollFD, events.data(), (int)events.size(), 50);
            if (count < 0 && errno != EINTR) {
                serverLogError("connection poller failed: %s", strerror(errno));
                break;
            }
            for (int i = 0; i < count; i++) {
                int fd = events[(size_t)i].data.fd;
                if (fd == mListenFD) {
                    acceptAll();
                } else if (fd == mWakeFD) {
                    unsigned long long counter;
                    // The first read returns the whole counter and resets it to zero; the next one
                    // fails and ends the loop.
                    while (read(mWakeFD, &counter, sizeof(counter)) > 0) {
                    }
                    for (Finished &finished : mWorkers->takeFinished()) {
                        answerReady(finished);
                    }
                } else {
                    serve(fd, events[(size_t)i].events);
                }
            }
            expire();
            if (mListenPaused && mConnections.size() < mMaxConnections) {
                // If adding the listener fails, the flag stays set and the next round tries again.
                mListenPaused = !watch(mListenFD, EPOLLIN, EPOLL_CTL_ADD);
            }
        }
        ::close(mListenFD);
        // Marks the listener as closed so that the destructor does not close the number a second
        // time.
        mListenFD = -1;
        // Must come before the last takeFinished, because a batch under way still delivers its
        // answers while stop waits.
        mWorkers->stop();
        // Answers of the requests that finished go out if the socket takes
        // them now.
        for (Finished &finished : mWorkers->takeFinished()) {
            auto found = mConnections.find(finished.fd);
            if (found != mConnections.end() && found->second.id == finished.id) {
                ssize_t ignored =
                    send(finished.fd, finished.bytes.data(), finished.bytes.size(), MSG_NOSIGNAL);
                (void)ignored;
                shutdown(finished.fd, SHUT_WR);
            }
        }
    }

  private:
    // Without EPOLLET the poller is level-triggered: a descriptor with data left unread is
    // reported again on the next wait.
    bool watch(int inFD, uint32_t inEvents, int inOperation) {
        epoll_event event = {};
        event.events = inEvents;
        event.data.fd = inFD;
        return epoll_ctl(mEpollFD, inOperation, inFD, &event) == 0;
    }

    void closeConnection(int inFD) {
        epoll_ctl(mEpollFD, EPOLL_CTL_DEL, inFD, nullptr);
        ::close(inFD);
        // Destroys the Connection, so pointers and references to it are dead after this call.
        // Callers that still need the descriptor copy it first.
        mConnections.erase(inFD);
    }

    // Appends a new entry and leaves the former one in the queue; the deadline stored on the
    // connection shows which of them counts.
    void schedule(DeadlineQueue *ioQueue, Connection *ioConnection, Clock::duration inTime) {
        ioConnection->deadline = Clock::now() + inTime;
        ioQueue->entries.push_back({ioConnection->deadline, {ioConnection->fd, ioConnection->id}});
    }

    // Turns a queue key back into a connection, or null when it was closed, its descriptor now has
    // another id, or it has moved on to another phase.
    Connection *live(const std::pair<int, unsigned long long> &inKey, Phase inPhase) {
        auto found = mConnections.find(inKey.first);
        if (found == mConnections.end() || found->second.id != inKey.second ||
            found->second.phase != inPhase) {
            return nullptr;
        }
        return &found->second;
    }

    // The connection still sending its request whose last progress is the
    // oldest (entries left behind by a moved deadline are skipped).
    bool closeOldestReader() {
        auto &entries = mReadDeadlines.entries;
        while (!entries.empty()) {
            auto entry = entries.front();
            entries.pop_front();
            Connection *connection = live(entry.second, Phase::kReading);
            // An equal time marks the entry that schedule added last. One with an earlier time is
            // stale, and dropping it loses nothing, as the newer entry is further back.
            if (connection != nullptr && connection->deadline == entry.first) {
                closeConnection(entry.second.first);
                return true;
            }
        }
        // Nothing was being read. Connections being worked on, answered or drained are not given
        // up to make room.
        return false;
    }

    void acceptAll() {
        while (true) {
            sockaddr_storage peer = {};
            socklen_t length = sizeof(peer);
            int fd = accept4(mListenFD, (sockaddr *)&peer, &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                // The waiting client went away or a signal broke in; others may still be queued,
                // so the loop goes on.
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                // Closing a reader frees a descriptor, and the accept is tried again with it.
                if ((errno == EMFILE || errno == ENFILE) && closeOldestReader()) {
                    continue;
                }
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    // Out of descriptors with none to give up: stop listening
                    // until a connection ends, rather than spin.
                    epoll_ctl(mEpollFD, EPOLL_CTL_DEL, mListenFD, nullptr);
                    mListenPaused = true;
                }
                return;
            }
            // At the limit the newcomer takes the place of the reader that has gone longest
            // without progress. If there is none, the newcomer is closed without an answer.
            if (mConnections.size() >= mMaxConnections && !closeOldestReader()) {
                ::close(fd);
                continue;
            }
            Connection &connection = mConnections[fd];
            connection = Connection();
            connection.fd = fd;
            connection.id = ++mLastID;
            connection.loopback = isLoopback(addressText(peer));
            if (!watch(fd, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_ADD)) {
                ::close(fd);
                mConnections.erase(fd);
                continue;
            }
            schedule(&mReadDeadlines, &connection, mRequestTime);
        }
    }

    void serve(int inFD, uint32_t inEvents) {
        auto found = mConnections.find(inFD);
        if (found == mConnections.end()) {
            // An event without a matching connection is taken out of the poller, or level
            // triggering could report it again and again.
            epoll_ctl(mEpollFD, EPOLL_CTL_DEL, inFD, nullptr);
            return;
        }
        Connection &connection = found->second;
        switch (connection.phase) {
            case Phase::kReading:
                readRequest(&connection);
                break;
            case Phase::kWriting:
                // epoll reports these two even when they were not asked for. The reading phase
                // needs no such test, since recv returns the error or the end there.
                if (inEvents & (EPOLLERR | EPOLLHUP)) {
                    closeConnection(inFD);
                } else {
                    writeAnswer(&connection);
                }
                break;
            case Phase::kDraining:
                drain(&connection);
                break;
            case Phase::kWorking:
                break;
        }
    }

    void readRequest(Connection *ioConnection) {
        char buffer[65536];
        while (true) {
            ssize_t got = recv(ioConnection->fd, buffer, sizeof(buffer), 0);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            }
            if (got <= 0) {
                // Gone before the whole request arrived: nothing is done and
                // nothing answered.
                closeConnection(ioConnection->fd);
                return;
            }
            size_t before = ioConnection->input.size();
            ioConnection->input.append(buffer, (size_t)got);
            noteProgress(ioConnection);
            if (ioConnection->headEnd == std::string::npos) {
                // The blank line may be split between two reads, so the search starts 3 bytes
                // back. If 100 bytes end in the first three characters of it and the next read
                // brings the fourth, searching from 97 finds it.
                size_t from = before >= 3 ? before - 3 : 0;
                size_t blank = ioConnection->input.find("\r\n\r\n", from);
                if (blank == std::string::npos) {
                    if (ioConnection->input.size() > kMaxHeadBytes) {
                        refuse(ioConnection, HeadVerdict::kHeadTooLarge);
                        return;
                    }
                    continue;
                }
                // Tested again because a single read can bring up to 65536 bytes, enough for an
                // overlong head together with its end.
                if (blank > kMaxHeadBytes) {
                    refuse(ioConnection, HeadVerdict::kHeadTooLarge);
                    return;
                }
                HeadVerdict verdict = parseHttpHead(ioConnection->input.substr(0, blank),
                                                    kMaxBodyBytes, &ioConnection->head);
                if (verdict != HeadVerdict::kGood) {
                    refuse(ioConnection, verdict);
                    return;
                }
                // Skips the four characters of the blank line, so the offset names the first byte
                // of the body.
                ioConnection->headEnd = blank + 4;
            }
            // Bytes beyond the announced length do not delay the request; dispatch cuts the body
            // to that length.
            if (ioConnection->input.size() - ioConnection->headEnd >=
                ioConnection->head.contentLength) {
                dispatch(ioConnection);
                return;
            }
        }
    }

    // The read deadline counts from the last progress, not from the
    // accept: a request is dropped when it stops arriving for
    // request_timeout_s, not when it is merely slow.
    void noteProgress(Connection *ioConnection) {
        // With the mark at 0, 1000 bytes leave the deadline alone. At 1500 it moves and the mark
        // becomes 1500, so the next move needs 2524 bytes.
        if (ioConnection->input.size() - ioConnection->progressMark >= kProgressBytes) {
            ioConnection->progressMark = ioConnection->input.size();
            schedule(&mReadDeadlines, ioConnection, mRequestTime);
        }
    }

    void dispatch(Connection *ioConnection) {
        Job job;
        job.fd = ioConnection->fd;
        job.id = ioConnection->id;
        ServerRequest &request = job.prepared.request;
        request.path = ioConnection->head.path;
        request.fromLoopback = ioConnection->loopback;
        // A POST carries its fields in the body and its query is ignored. For a GET they come from
        // the query, and a body that was sent is ignored.
        if (ioConnection->head.method == "POST") {
            request.fieldText =
                ioConnection->input.substr(ioConnection->headEnd, ioConnection->head.contentLength);
        } else {
            request.fieldText = ioConnection->head.query;
        }
        // Swapping with an empty string gives the memory back, where clear would usually keep the
        // capacity for as long as the connection lives.
        std::string().swap(ioConnection->input);
        ioConnection->phase = Phase::kWorking;
        // Nothing is read while the request runs; a client that goes away
        // meanwhile is noticed when its answer is written.
        epoll_ctl(mEpollFD, EPOLL_CTL_DEL, ioConnection->fd, nullptr);
        mWorkers->submit(std::move(job));
    }

    // The front end's own answer to a request it cannot take: it never
    // reaches the server, so nothing is acted on.
    void refuse(Connection *ioConnection, HeadVerdict inVerdict) {
        // The descriptor has to leave the poller first, because startWriting may add it again and
        // EPOLL_CTL_ADD fails for one already present.
        epoll_ctl(mEpollFD, EPOLL_CTL_DEL, ioConnection->fd, nullptr);
        std::string().swap(ioConnection->input);
        startWriting(ioConnection, httpRefusal(inVerdict));
    }

    void answerReady(Finished &ioFinished) {
        auto found = mConnections.find(ioFinished.fd);
        // An answer whose connection is gone, or whose descriptor now belongs to another client,
        // is dropped here.
        if (found == mConnections.end() || found->second.id != ioFinished.id ||
            found->second.phase != Phase::kWorking) {
            return;
        }
        startWriting(&found->second, std::move(ioFinished.bytes));
    }

    void startWriting(Connection *ioConnection, std::string inBytes) {
        ioConnection->output = std::move(inBytes);
        ioConnection->sent = 0;
        ioConnection->phase = Phase::kWriting;
        // Head and body leave in one call, so no crash can part them; a
        // send buffer as large as the answer lets the kernel take it whole.
        int size = (int)std::min<size_t>(ioConnection->output.size() + 4096, 4 << 20);
        // Only answers above 64 KiB change the buffer. One of 100000 bytes asks for 104096, and
        // the request is capped at 4 MiB.
        if (ioConnection->output.size() > 64 * 1024) {
            setsockopt(ioConnection->fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
        }
        // Unlike the read deadline, this one does not move with progress: the whole answer has to
        // leave within the request time.
        schedule(&mWriteDeadlines, ioConnection, mRequestTime);
        int fd = ioConnection->fd;
        // The order of the tests matters. writeAnswer may have erased the connection, so the
        // pointer is used only after it returned true and the map still holds the descriptor. The
        // poller is needed just for what the kernel did not take at once.
        if (writeAnswer(ioConnection) && mConnections.count(fd) > 0 &&
            ioConnection->phase == Phase::kWriting) {
            if (!watch(fd, EPOLLOUT, EPOLL_CTL_ADD)) {
                closeConnection(fd);
            }
        }
    }

    // False when the connection was finished or closed.
    bool writeAnswer(Connection *ioConnection) {
        while (ioConnection->sent < ioConnection->output.size()) {
            ssize_t put = send(ioConnection->fd, ioConnection->output.data() + ioConnection->sent,
                               ioConnection->output.size() - ioConnection->sent, MSG_NOSIGNAL);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The send buffer is full. What is left goes out from sent onwards when the poller
                // reports room.
                return true;
            }
            if (put <= 0) {
                closeConnection(ioConnection->fd);
                return false;
            }
            ioConnection->sent += (size_t)put;
        }
        std::string().swap(ioConnection->output);
        // Closes the sending side alone: the client sees the end of the answer while its own
        // remaining bytes can still be read.
        shutdown(ioConnection->fd, SHUT_WR);
        ioConnection->phase = Phase::kDraining;
        schedule(&mDrainDeadlines, ioConnection, kDrainTime);
        int fd = ioConnection->fd;
        // On a first try the descriptor is not in the poller; later it is there for EPOLLOUT.
        // Removing and adding serves both cases, and a failed removal does not matter.
        epoll_ctl(mEpollFD, EPOLL_CTL_DEL, fd, nullptr);
        if (!watch(fd, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_ADD)) {
            closeConnection(fd);
        }
        return false;
    }

    // Reads and discards until the client closes or an error comes. If neither happens, the drain
    // deadline closes the connection.
    void drain(Connection *ioConnection) {
        char buffer[16384];
        while (true) {
            ssize_t got = recv(ioConnection->fd, buffer, sizeof(buffer), 0);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            }
            if (got <= 0) {
                closeConnection(ioConnection->fd);
                return;
            }
        }
    }

    void expireQueue(DeadlineQueue *ioQueue, Phase inPhase, Clock::time_point inNow) {
        auto &entries = ioQueue->entries;
        while (!entries.empty() && entries.front().first <= inNow) {
            auto key = entries.front().second;
            entries.pop_front();
            Connection *connection = live(key, inPhase);
            // A deadline that has moved into the future is left alone here, because its newer
            // entry is still in the queue.
            if (connection != nullptr && connection->deadline <= inNow) {
                closeConnection(key.first);
            }
        }
    }

    void expire() {
        Clock::time_point now = Clock::now();
        expireQueue(&mReadDeadlines, Phase::kReading, now);
        expireQueue(&mWriteDeadlines, Phase::kWriting, now);
        expireQueue(&mDrainDeadlines, Phase::kDraining, now);
    }

    std::vector<GameServer *> mServers;
    FrontendLimits mLimits;
    std::chrono::seconds mRequestTime;
    // bind replaces this value with one drawn from the descriptor limit and the configuration.
    size_t mMaxConnections = 1000;
    int mListenFD = -1, mEpollFD = -1, mWakeFD = -1;
    bool mListenPaused = false;
    unsigned long long mLastID = 0;
    // Keyed by descriptor. Adding other entries does not move an element of an unordered_map, so a
    // Connection pointer holds until its own entry is erased.
    std::unordered_map<int, Connection> mConnections;
    DeadlineQueue mReadDeadlines, mWriteDeadlines, mDrainDeadlines;
    std::unique_ptr<Dispatcher> mWorkers;
};

// The body is only ever read by its Content-Length: a chunked one could be
// sent again with a length (411), other codings are not understood (501).
HeadVerdict transferCodingVerdict(const std::string &inValue) {
    // The last coding in the list decides: "gzip, chunked" gives 411, while "gzip" alone gives
    // 501.
    size_t comma = inValue.rfind(',');
    std::string last = trimmed(comma == std::string::npos ? inValue : inValue.substr(comma + 1));
    return equalsIgnoreCase(last, "chunked") ? HeadVerdict::kLengthRequired
                                             : HeadVerdict::kNotImplemented;
}

}  // namespace

// Expects the head without its closing blank line. The result is built in a local and copied out
// at the end, so outHead stays untouched when the verdict is not kGood.
HeadVerdict parseHttpHead(const std::string &inHead, size_t inMaxBody, HttpHead *outHead) {
    HttpHead head;
    size_t lineEnd = inHead.find("\r\n");
    std::string requestLine = inHead.substr(0, lineEnd);
    size_t firstSpace = requestLine.find(' ');
    size_t secondSpace =
        firstSpace == std::string::npos ? std::string::npos : requestLine.find(' ', firstSpace + 1);
    // The request line must have exactly two spaces; fewer or more make it bad.
    if (secondSpace == std::string::npos ||
        requestLine.find(' ', secondSpace + 1) != std::string::npos) {
        return HeadVerdict::kBad;
    }
    head.method = requestLine.substr(0, firstSpace);
    std::string target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    std::string version = requestLine.substr(secondSpace + 1);
    if ((head.method != "GET" && head.method != "POST") || target.empty() || target[0] != '/' ||
        (version != "HTTP/1.0" && version != "HTTP/1.1")) {
        return HeadVerdict::kBad;
    }
    size_t mark = target.find('?');
    // Without a question mark, mark is npos and the whole target becomes the path. "/a?b=c" gives
    // the path "/a" and the query "b=c".
    head.path = target.substr(0, mark);
    head.query = mark == std::string::npos ? "" : target.substr(mark + 1);

    bool haveLength = false;
    // A head that is only a request line leaves this at npos, and the loop does not run.
    size_t position = lineEnd;
    while (position != std::string::npos) {
        position += 2;
        size_t next = inHead.find("\r\n", position);
        std::string line = inHead.substr(
            position, next == std::string::npos ? std::string::npos : next - position);
        position = next;
        size_t colon = line.find(':');
        // Refuses a line without a name, one that begins with a blank as folded headers do, and
        // one with a blank before the colon.
        if (colon == std::string::npos || colon == 0 || line[0] == ' ' || line[0] == '\t' ||
            line.find_first_of(" \t") < colon) {
            return HeadVerdict::kBad;
        }
        std::string name = line.substr(0, colon);
        std::string value = trimmed(line.substr(colon + 1));
        if (equalsIgnoreCase(name, "transfer-encoding")) {
            // Returned at once, so a Content-Length in the same head makes no difference,
            // whichever comes first.
            return transferCodingVerdict(value);
        }
        if (equalsIgnoreCase(name, "content-length")) {
            // A second Content-Length is refused even if it repeats the first. Nine digits give at
            // most 999999999, so stoul cannot overflow, and a sign is refused by the digit test.
            if (haveLength || value.empty() || value.size() > 9 ||
                value.find_first_not_of("0123456789") != std::string::npos) {
                return HeadVerdict::kBad;
            }
            haveLength = true;
            head.contentLength = (size_t)std::stoul(value);
        }
    }
    if (head.contentLength > inMaxBody) {
        return HeadVerdict::kTooLarge;
    }
    *outHead = head;
    return HeadVerdict::kGood;
}

std::string httpAnswer(const std::string &inBody) {
    // The client ends a request by reading until the connection closes, and
    // fails any answer that contains the text of a missing page: so every
    // answer is a 200 with a plain body, and the connection closes.
    return "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
           std::to_string(inBody.size()) + "\r\nContent-Type: text/plain\r\n\r\n" + inBody;
}

std::string httpRefusal(HeadVerdict inVerdict) {
    const char *status = nullptr;
    switch (inVerdict) {
        case HeadVerdict::kTooLarge:
            status = "413 Content Too Large";
            break;
        case HeadVerdict::kHeadTooLarge:
            status = "431 Request Header Fields Too Large";
            break;
        case HeadVerdict::kLengthRequired:
            status = "411 Length Required";
            break;
        case HeadVerdict::kNotImplemented:
            status = "501 Not Implemented";
            break;
        case HeadVerdict::kGood:
        case HeadVerdict::kBad:
            // A malformed head gets the same 200 answer with DENIED as the body; the verdicts
            // above get an error status of their own.
            return httpAnswer("DENIED");
    }
    // The fixed Content-Length of 6 is the length of DENIED and has to change with that text.
    return std::string("HTTP/1.1 ") + status +
           "\r\nConnection: close\r\nContent-Length: 6\r\nContent-Type: text/plain\r\n\r\nDENIED";
}

// Blocks the calling thread until the loop ends, and returns false when the address cannot be
// bound. Binding comes first, so a failed start leaves the process's signal handling as it was.
bool runHttpFrontend(const std::vector<GameServer *> &inServers, const std::string &inAddress,
                     int inPort, const FrontendLimits &inLimits, std::string *outError) {
    EventLoop loop(inServers, inLimits);
    if (!loop.bind(inAddress, inPort, outError)) {
        return false;
    }
    // Cleared before the handlers are installed, so a stop left from an earlier run does not end
    // this one at once.
    stopRequested = 0;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Without this, writing to a socket whose client has gone could end the process by a signal;
    // now the call fails with an error.
    signal(SIGPIPE, SIG_IGN);
    serverLogInfo("listening on %s:%d", inAddress.c_str(), inPort);
    loop.run();
    serverLogInfo("stopped");
    return true;
}
