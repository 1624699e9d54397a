#include "HttpFrontend.h"

#include <atomic>
#include <sys/socket.h>
#include <csignal>
#include <thread>

#include <httplib.h>

#include "GameServer.h"
#include "ServerLog.h"

namespace {

// Larger than any house map, move list or list the client sends.
const size_t kMaxBodyBytes = 1 << 20;
const size_t kWorkerThreads = 64;

volatile sig_atomic_t stopRequested = 0;

void onStopSignal(int) { stopRequested = 1; }

bool isLoopback(const std::string &inAddress) {
    return inAddress.compare(0, 4, "127.") == 0 || inAddress == "::1" ||
           inAddress.compare(0, 11, "::ffff:127.") == 0;
}

// The client ends a request by reading until the connection closes, and
// fails any answer that contains the text of a missing page: so every
// answer is a 200 with a plain body, and the connection closes.
void answer(httplib::Response &ioResponse, const std::string &inBody) {
    // The library adds "Connection: close" itself: one request per
    // connection.
    ioResponse.status = 200;
    ioResponse.set_content(inBody, "text/plain");
}

// The library listens with a backlog of 5: a burst of players connecting
// at once would see dropped connections and second-long retransmits.
// Linux lets a listening socket's backlog be raised by listening again.
class Listener : public httplib::Server {
  public:
    bool widenBacklog(int inBacklog) { return ::listen(svr_sock_, inBacklog) == 0; }
};

std::string queryOf(const httplib::Request &inRequest) {
    size_t mark = inRequest.target.find('?');
    return mark == std::string::npos ? "" : inRequest.target.substr(mark + 1);
}

}  // namespace

bool runHttpFrontend(GameServer *inServer, const std::string &inAddress, int inPort,
                     std::string *outError) {
    Listener http;
    // Requests wait for the shared commit on their worker threads, so the
    // pool bounds how many one sync can cover.
    http.new_task_queue = []() { return new httplib::ThreadPool(kWorkerThreads); };
    http.set_keep_alive_max_count(1);
    http.set_read_timeout(5, 0);
    http.set_write_timeout(5, 0);
    http.set_payload_max_length(kMaxBodyBytes);

    http.Get(".*", [inServer](const httplib::Request &inRequest, httplib::Response &ioResponse) {
        ServerRequest request;
        request.path = inRequest.path;
        request.fieldText = queryOf(inRequest);
        request.fromLoopback = isLoopback(inRequest.remote_addr);
        answer(ioResponse, inServer->handle(request));
    });
    // The body is read here rather than by the library, whose own limit on
    // form bodies is smaller than a check-in with a long move list.
    http.Post(".*", [inServer](const httplib::Request &inRequest, httplib::Response &ioResponse,
                               const httplib::ContentReader &inReader) {
        std::string body;
        bool tooLarge = false;
        inReader([&](const char *inData, size_t inLength) {
            if (body.size() + inLength > kMaxBodyBytes) {
                tooLarge = true;
                return false;
            }
            body.append(inData, inLength);
            return true;
        });
        if (tooLarge) {
            answer(ioResponse, "DENIED");
            return;
        }
        ServerRequest request;
        request.path = inRequest.path;
        request.fieldText = body;
        request.fromLoopback = isLoopback(inRequest.remote_addr);
        answer(ioResponse, inServer->handle(request));
    });
    http.set_error_handler([](const httplib::Request &, httplib::Response &ioResponse) {
        answer(ioResponse, "DENIED");
    });
    http.set_exception_handler(
        [](const httplib::Request &, httplib::Response &ioResponse, std::exception_ptr) {
            answer(ioResponse, "DENIED");
        });

    if (!http.bind_to_port(inAddress.c_str(), inPort)) {
        *outError = "cannot listen on " + inAddress + ":" + std::to_string(inPort);
        return false;
    }
    if (!http.widenBacklog(SOMAXCONN)) {
        serverLogError("cannot widen the listen backlog");
    }
    stopRequested = 0;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    serverLogInfo("listening on %s:%d", inAddress.c_str(), inPort);
    // Signal handlers may not touch the listener; a watcher stops it.
    std::atomic<bool> finished(false);
    std::thread watcher([&]() {
        while (!finished) {
            if (stopRequested) {
                http.stop();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    bool ok = http.listen_after_bind();
    finished = true;
    watcher.join();
    serverLogInfo("stopped");
    return ok;
}
