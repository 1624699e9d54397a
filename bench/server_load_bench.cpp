// Load on the game server: 50 simulated players on loopback, each sending
// signed requests one after another as the client's queue does (one HTTP/1.0
// connection per request).  Reports requests per second and the 99th
// percentile latency; every answer is checked, and every write is committed
// durably (WAL, full sync) before it is answered.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ServerCrypto.h"

namespace {

const int kPlayers = 50;
const char *const kSecret =
    "bench-secret-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwx"
    "yzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrs";
const int kVersion = 3;

std::string httpRequest(int inPort, const std::string &inRequestLine, const std::string &inBody) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return "";
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)inPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout = {10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    if (connect(fd, (sockaddr *)&address, sizeof(address)) != 0) {
        close(fd);
        return "";
    }
    std::string request = inRequestLine + " HTTP/1.0\r\nHost: 127.0.0.1\r\n";
    if (!inBody.empty()) {
        request += "Content-Length: " + std::to_string(inBody.size()) +
                   "\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    }
    request += "\r\n" + inBody;
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string response;
    char buffer[4096];
    ssize_t got;
    while ((got = recv(fd, buffer, sizeof(buffer), 0)) > 0) {
        response.append(buffer, (size_t)got);
    }
    close(fd);
    size_t blank = response.find("\r\n\r\n");
    return blank == std::string::npos ? "" : response.substr(blank + 4);
}

struct Deployment {
    std::string dir;
    int port = 0;
    pid_t pid = -1;
    std::vector<std::string> codes;

    bool start() {
        char pattern[] = "/tmp/bricklore-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return false;
        }
        dir = pattern;
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(fd, (sockaddr *)&address, sizeof(address));
        getsockname(fd, (sockaddr *)&address, &length);
        port = ntohs(address.sin_port);
        close(fd);
        FILE *secret = fopen((dir + "/secret.ini").c_str(), "w");
        fputs(kSecret, secret);
        fclose(secret);
        FILE *conf = fopen((dir + "/server.conf").c_str(), "w");
        fprintf(conf,
                "port = %d\ndatabase = bench.db\ngame_elements_dir = %s\n"
                "shared_server_secret_file = secret.ini\nticket_hash_version = %d\n",
                port, BRICKLORE_ELEMENTS_DIR, kVersion);
        fclose(conf);
        std::string base = std::string(BRICKLORE_SERVER_BINARY) + " --config " + dir + "/server.conf";
        for (int i = 0; i < kPlayers; i++) {
            std::string command = base + " adduser player" + std::to_string(i) + "@bench.invalid";
            FILE *pipe = popen(command.c_str(), "r");
            char line[64] = "";
            if (pipe == nullptr || fgets(line, sizeof(line), pipe) == nullptr) {
                return false;
            }
            pclose(pipe);
            codes.push_back(std::string(line, 19));
        }
        pid = fork();
        if (pid == 0) {
            freopen("/dev/null", "w", stderr);
            std::string config = dir + "/server.conf";
            execl(BRICKLORE_SERVER_BINARY, BRICKLORE_SERVER_BINARY, "--config", config.c_str(),
                  "serve", (char *)nullptr);
            _exit(127);
        }
        for (int i = 0; i < 200; i++) {
            if (httpRequest(port, "GET /reflector.php?action=reflect", "").find("http") == 0) {
                return true;
            }
            usleep(20000);
        }
        return false;
    }

    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        std::string command = "rm -rf '" + dir + "'";
        if (system(command.c_str()) != 0) {
            fprintf(stderr, "cannot remove %s\n", dir.c_str());
        }
    }
};

// Each player: log in, then a loop of signed requests: check-outs of the
// own house, pings, house lists and ticket checks, in turn.  Every one of
// them is a write (the ticket's sequence number is stored).
// inPaceMs 0: every player sends its next request as soon as the answer is
// in (the most load 50 players can make).  Otherwise each player sends one
// request every inPaceMs (50 players at 25 ms offer 2,000 requests per
// second) and the latency is measured from when the request was due.
void runPlayers(benchmark::State &state, int inPaceMs) {
    Deployment deployment;
    if (!deployment.start()) {
        state.SkipWithError("cannot start the server");
        deployment.stop();
        return;
    }
    const int perPlayer = (int)state.range(0);
    std::atomic<int> failures(0);
    std::mutex latencyLock;
    std::vector<double> latencies;
    double seconds = 0;

    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        std::vector<std::thread> players;
        for (int p = 0; p < kPlayers; p++) {
            players.emplace_back([&, p]() {
                std::string email = "player" + std::to_string(p) + "%40bench.invalid";
                std::string user = httpRequest(deployment.port,
                                               "GET /server.php?action=check_user&email=" + email, "");
                int minVersion, id, seq, admin;
                if (sscanf(user.c_str(), "%d %d %d %d", &minVersion, &id, &seq, &admin) != 4) {
                    failures++;
                    return;
                }
                std::string key = ticketKeyFromCode(deployment.codes[(size_t)p]);
                std::vector<double> mine;
                auto due = std::chrono::steady_clock::now() +
                           std::chrono::microseconds(inPaceMs * 1000 * p / kPlayers);
                for (int r = 0; r < perPlayer; r++) {
                    if (inPaceMs > 0) {
                        std::this_thread::sleep_until(due);
                    }
                    std::string ticket = "sequence_number=" + std::to_string(seq) + "&ticket_hmac=" +
                                         computeTicketHMAC(key, seq, kVersion, kSecret);
                    seq++;
                    std::string prefix = "user_id=" + std::to_string(id) + "&" + ticket;
                    auto t0 = inPaceMs > 0 ? due : std::chrono::steady_clock::now();
                    due += std::chrono::milliseconds(inPaceMs);
                    std::string answer;
                    switch (r % 4) {
                        case 0:
                            answer = httpRequest(deployment.port,
                                                 "GET /server.php?action=start_edit_house&" + prefix, "");
                            break;
                        case 1:
                            answer = httpRequest(deployment.port,
                                                 "GET /server.php?action=ping_house&" + prefix, "");
                            break;
                        case 2: {
                            answer = httpRequest(
                                deployment.port, "POST /server.php",
                                "action=list_houses&limit=8&name_search=&user_id=" +
                                    std::to_string(id) + "&" + ticket);
                            break;
                        }
                        default:
                            answer = httpRequest(deployment.port,
                                                 "GET /server.php?action=check_hmac&" + prefix, "");
                    }
                    auto t1 = std::chrono::steady_clock::now();
                    if (answer.find("OK") == std::string::npos) {
                        failures++;
                    }
                    mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                }
                std::lock_guard<std::mutex> hold(latencyLock);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        }
        for (std::thread &player : players) {
            player.join();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    deployment.stop();
    if (failures > 0 || latencies.empty()) {
        state.SkipWithError("some answers were refused or missing");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["requests_per_s"] = (double)latencies.size() / seconds;
    state.counters["p50_ms"] = latencies[latencies.size() / 2];
    state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
    state.counters["requests"] = (double)latencies.size();
}

void BM_SignedRequestsFiftyPlayersFlatOut(benchmark::State &state) { runPlayers(state, 0); }
void BM_SignedRequestsFiftyPlayersAt2000PerSecond(benchmark::State &state) {
    runPlayers(state, 25);
}

BENCHMARK(BM_SignedRequestsFiftyPlayersFlatOut)
    ->Arg(100)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignedRequestsFiftyPlayersAt2000PerSecond)
    ->Arg(200)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
