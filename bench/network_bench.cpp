// Speed of the HTTP client and the serial request queue on loopback.
//
// BM_WebRequestStepInFlight: one step() of a request whose server has the
// request but has not answered yet (the state a request spends most frames
// in).  BM_SerialQueue1000Gets and BM_Curl1000Gets fetch the same 1,000
// URLs from the same loopback server, the first through the queue, the
// second with one curl process that opens a connection per URL; the ratio
// of their times is the figure to watch.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "ostrakit/game/game.h"
#include "ostrakit/network/web/WebRequest.h"
#include "protocol/loginState.h"
#include "protocol/serialWebRequests.h"

time_t game_time(time_t *outT) { return time(outT); }

namespace {

// Answers every request with a short body; with inSilent it reads the
// request and then says nothing until stopped.
class BenchServer {
  public:
    explicit BenchServer(bool inSilent) : mSilent(inSilent), mStop(false) {
        mFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(mFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        struct sockaddr_in address;
        memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(mFd, (struct sockaddr *)&address, sizeof(address));
        listen(mFd, 128);
        socklen_t length = sizeof(address);
        getsockname(mFd, (struct sockaddr *)&address, &length);
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { serve(); });
    }
    ~BenchServer() {
        mStop = true;
        mThread.join();
        close(mFd);
    }
    int port() const { return mPort; }

  private:
    void serve() {
        const char *reply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n17 4 OK";
        while (!mStop) {
            struct pollfd poller = {mFd, POLLIN, 0};
            if (poll(&poller, 1, 10) <= 0) {
                continue;
            }
            int client = accept4(mFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t got = recv(client, buffer, sizeof(buffer), 0);
                if (got <= 0) {
                    break;
                }
                request.append(buffer, (size_t)got);
            }
            if (mSilent) {
                while (!mStop) {
                    struct pollfd wait = {client, POLLIN, 0};
                    if (poll(&wait, 1, 10) > 0 && recv(client, buffer, sizeof(buffer), 0) <= 0) {
                        break;
                    }
                }
            } else {
                send(client, reply, strlen(reply), MSG_NOSIGNAL);
            }
            close(client);
        }
    }

    bool mSilent;
    std::atomic<bool> mStop;
    int mFd;
    int mPort;
    std::thread mThread;
};

void BM_WebRequestStepInFlight(benchmark::State &state) {
    BenchServer server(true);
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/s.php?action=x";
    WebRequest request("GET", url.c_str(), nullptr);
    // Let it connect and send; then it waits for an answer that never comes.
    for (int i = 0; i < 2000; i++) {
        request.step();
        usleep(100);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(request.step());
    }
}
BENCHMARK(BM_WebRequestStepInFlight)->Unit(benchmark::kMicrosecond);

// Every step() over the whole life of a request (lookup, connect, send,
// receive) and the construction that starts it.  Per request the slowest
// step is what a frame would feel; its median and 99th percentile over
// all requests are reported (the maximum mostly shows the times this
// process was not scheduled at all).
void BM_WebRequestWholeLifeSteps(benchmark::State &state) {
    BenchServer server(false);
    // Argument 1: a host name, resolved on the lookup thread; 0: dotted.
    std::string host = state.range(0) ? "localhost" : "127.0.0.1";
    std::string url = "http://" + host + ":" + std::to_string(server.port()) + "/s.php?action=x";
    std::vector<double> slowestSteps;
    std::vector<double> starts;
    for (auto _ : state) {
        auto startBegin = std::chrono::steady_clock::now();
        WebRequest request("GET", url.c_str(), nullptr);
        starts.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - startBegin)
                .count());
        int result = 0;
        double slowest = 0;
        while (result == 0) {
            auto begin = std::chrono::steady_clock::now();
            result = request.step();
            double took =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
                    .count();
            slowest = took > slowest ? took : slowest;
        }
        slowestSteps.push_back(slowest);
        if (result != 1) {
            state.SkipWithError("request failed");
        }
    }
    auto percentile = [](std::vector<double> &inValues, double inFraction) {
        if (inValues.empty()) {
            return 0.0;
        }
        std::sort(inValues.begin(), inValues.end());
        return inValues[(size_t)(inFraction * (double)(inValues.size() - 1))];
    };
    state.counters["slowest_step_p50_us"] = percentile(slowestSteps, 0.5);
    state.counters["slowest_step_p99_us"] = percentile(slowestSteps, 0.99);
    state.counters["construct_p50_us"] = percentile(starts, 0.5);
    state.counters["construct_p99_us"] = percentile(starts, 0.99);
}
BENCHMARK(BM_WebRequestWholeLifeSteps)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

const int numRequests = 1000;

void BM_SerialQueue1000Gets(benchmark::State &state) {
    BenchServer server(false);
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/s.php?action=bench";
    webRetrySeconds = 10;
    for (auto _ : state) {
        for (int i = 0; i < numRequests; i++) {
            int handle = startWebRequestSerial("GET", url.c_str(), nullptr);
            int result;
            while ((result = stepWebRequestSerial(handle)) == 0) {
            }
            char *body = getWebResultSerial(handle);
            if (result != 1 || body == nullptr || strcmp(body, "17 4 OK") != 0) {
                state.SkipWithError("wrong answer");
            }
            delete[] body;
            clearWebRequestSerial(handle);
        }
    }
    state.counters["requests_per_s"] =
        benchmark::Counter((double)numRequests, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SerialQueue1000Gets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Curl1000Gets(benchmark::State &state) {
    BenchServer server(false);
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/s.php?action=bench";
    char configName[] = "/tmp/brickloreCurlXXXXXX";
    int configFd = mkstemp(configName);
    FILE *config = fdopen(configFd, "w");
    for (int i = 0; i < numRequests; i++) {
        fprintf(config, "url = \"%s\"\noutput = \"/dev/null\"\n", url.c_str());
    }
    fclose(config);
    // HTTP/1.0 and a closing server: one connection per URL, as the queue.
    std::string command = std::string("curl --http1.0 -s -K ") + configName;
    for (auto _ : state) {
        if (system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
        }
    }
    unlink(configName);
    state.counters["requests_per_s"] =
        benchmark::Counter((double)numRequests, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Curl1000Gets)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
