// Load on the game server: 50 simulated players on loopback, each sending
// signed requests one after another as the client's queue does (one HTTP/1.0
// connection per request).  Reports requests per second, the 50th and 99th
// percentile latency and the server's resident memory; every answer is
// checked, and every write is committed durably (WAL, full sync) before it
// is answered.  The argument is the number of houses in the world, seeded by
// the server's own command before it starts; further runs measure the same
// load while an attacker holds 1,000 idle and 64 trickling connections, and
// while one player checks in self tests of near the longest move list.
// The comparison runs put 1, 2 or 4 server processes on one database of a
// private PostgreSQL cluster (players spread over the processes as a
// balancer would), beside one process on SQLite, with the same load.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

bool run(const std::string &inCommand) { return system(inCommand.c_str()) == 0; }

// A private PostgreSQL cluster for the benchmark's lifetime: a Unix socket in
// an owner-only folder, no network.  PostgreSQL refuses to run as root, so
// root runs it as the postgres user.
struct PostgresCluster {
    std::string dir, bin, as;
    int port = 0;
    bool started = false;
    int databases = 0;

    bool start() {
        glob_t found = {};
        if (glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) != 0 ||
            found.gl_pathc == 0) {
            globfree(&found);
            return false;
        }
        bin = found.gl_pathv[found.gl_pathc - 1];
        bin.resize(bin.size() - strlen("/initdb"));
        globfree(&found);
        char pattern[] = "/tmp/bricklore-bench-pg-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return false;
        }
        dir = pattern;
        as = geteuid() == 0 ? "runuser -u postgres -- " : "";
        if (geteuid() == 0 && !run("chown postgres '" + dir + "'")) {
            return false;
        }
        port = 5432;  // names the socket in the private folder only
        if (!run(as + bin + "/initdb -D '" + dir +
                 "/data' -U bricklore --auth=trust -E SQL_ASCII"
                 " --locale=C --no-sync >/dev/null") ||
            !run(as + bin + "/pg_ctl -D '" + dir + "/data' -l '" + dir +
                 "/log' -w -o \"-c "
                 "listen_addresses='' -c unix_socket_directories=" +
                 dir + " -p " + std::to_string(port) +
                 " -c max_connections=100 -c shared_buffers=128MB\" "
                 "start >/dev/null")) {
            return false;
        }
        started = true;
        return true;
    }
    std::string conninfo(const std::string &inDatabase) const {
        return "host=" + dir + " port=" + std::to_string(port) +
               " user=bricklore dbname=" + inDatabase;
    }
    bool sql(const std::string &inStatement) const {
        return run(bin + "/psql -X -q -h " + dir + " -p " + std::to_string(port) +
                   " -U bricklore -d postgres -c \"" + inStatement + "\" >/dev/null");
    }
    // Processor time of the cluster's processes so far (the postmaster and
    // every backend it started), in ms.
    double cpuMs() const;
    ~PostgresCluster() {
        if (started) {
            run(as + bin + "/pg_ctl -D '" + dir + "/data' -m fast -w stop >/dev/null");
        }
        if (!dir.empty()) {
            run("rm -rf '" + dir + "'");
        }
    }
};

double processCpuMs(pid_t inPid, pid_t *outParent);

double PostgresCluster::cpuMs() const {
    FILE *file = fopen((dir + "/data/postmaster.pid").c_str(), "r");
    long postmaster = 0;
    if (file == nullptr || fscanf(file, "%ld", &postmaster) != 1) {
        if (file != nullptr) {
            fclose(file);
        }
        return 0;
    }
    fclose(file);
    pid_t parent = 0;
    double total = processCpuMs((pid_t)postmaster, &parent);
    DIR *proc = opendir("/proc");
    while (dirent *entry = proc != nullptr ? readdir(proc) : nullptr) {
        pid_t pid = (pid_t)atol(entry->d_name);
        if (pid <= 0) {
            continue;
        }
        double used = processCpuMs(pid, &parent);
        if (parent == (pid_t)postmaster) {
            total += used;
        }
    }
    if (proc != nullptr) {
        closedir(proc);
    }
    return total;
}

PostgresCluster *postgresCluster() {
    static PostgresCluster cluster;
    static bool tried = false;
    if (!tried) {
        tried = true;
        cluster.start();
    }
    return cluster.started ? &cluster : nullptr;
}

// A deployment with the players and the seeded houses, made once per world
// size and copied for each benchmark (a seed of 100,000 houses takes a while).
struct WorldTemplate {
    std::string dir;
    std::vector<std::string> codes;
    std::string database;  // PostgreSQL: the database copied for each run
};

bool makeTemplate(int inHouses, bool inPostgres, WorldTemplate *outWorld) {
    char pattern[] = "/tmp/bricklore-bench-world-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return false;
    }
    outWorld->dir = pattern;
    FILE *secret = fopen((outWorld->dir + "/secret.ini").c_str(), "w");
    fputs(kSecret, secret);
    fclose(secret);
    std::string database = "bench.db";
    if (inPostgres) {
        PostgresCluster *cluster = postgresCluster();
        outWorld->database = "world" + std::to_string(inHouses);
        if (cluster == nullptr || !cluster->sql("CREATE DATABASE " + outWorld->database +
                                                " ENCODING 'SQL_ASCII' TEMPLATE template0")) {
            return false;
        }
        database = cluster->conninfo(outWorld->database);
    }
    FILE *conf = fopen((outWorld->dir + "/server.conf").c_str(), "w");
    fprintf(conf,
            "port = 1\ndatabase = %s\ngame_elements_dir = %s\n"
            "shared_server_secret_file = secret.ini\nticket_hash_version = %d\n",
            database.c_str(), BRICKLORE_ELEMENTS_DIR, kVersion);
    fclose(conf);
    std::string base =
        std::string(BRICKLORE_SERVER_BINARY) + " --config " + outWorld->dir + "/server.conf";
    for (int i = 0; i < kPlayers + 1; i++) {
        std::string command = base + " adduser player" + std::to_string(i) + "@bench.invalid";
        FILE *pipe = popen(command.c_str(), "r");
        char line[64] = "";
        if (pipe == nullptr || fgets(line, sizeof(line), pipe) == nullptr) {
            return false;
        }
        pclose(pipe);
        outWorld->codes.push_back(std::string(line, 19));
    }
    return inHouses == 0 || run(base + " seed " + std::to_string(inHouses) + " >/dev/null");
}

struct WorldTemplates {
    std::map<std::pair<int, bool>, WorldTemplate> worlds;
    ~WorldTemplates() {
        for (auto &entry : worlds) {
            run("rm -rf '" + entry.second.dir + "'");
        }
    }
};

const WorldTemplate *worldWith(int inHouses, bool inPostgres) {
    static WorldTemplates templates;
    auto &worlds = templates.worlds;
    auto found = worlds.find({inHouses, inPostgres});
    if (found == worlds.end()) {
        WorldTemplate world;
        if (!makeTemplate(inHouses, inPostgres, &world)) {
            return nullptr;
        }
        found = worlds.emplace(std::make_pair(inHouses, inPostgres), world).first;
    }
    return &found->second;
}

// Processor time a process has used so far (user and system), in ms, and
// its parent.
double processCpuMs(pid_t inPid, pid_t *outParent) {
    *outParent = 0;
    FILE *stat = fopen(("/proc/" + std::to_string(inPid) + "/stat").c_str(), "r");
    char text[1024] = "";
    size_t got = stat != nullptr ? fread(text, 1, sizeof(text) - 1, stat) : 0;
    if (stat != nullptr) {
        fclose(stat);
    }
    text[got] = '\0';
    const char *fields = strrchr(text, ')');
    int parent = 0;
    unsigned long user = 0, system = 0;
    if (fields == nullptr ||
        sscanf(fields + 2, "%*c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &parent, &user,
               &system) != 3) {
        return 0;
    }
    *outParent = (pid_t)parent;
    return (double)(user + system) * 1000.0 / (double)sysconf(_SC_CLK_TCK);
}

struct Deployment {
    std::string dir;
    int port = 0;  // the first process's
    pid_t pid = -1;
    std::vector<int> ports;
    std::vector<pid_t> pids;
    std::vector<std::string> codes;

    bool start(int inHouses, int inProcesses = 1, bool inPostgres = false) {
        const WorldTemplate *world = worldWith(inHouses, inPostgres);
        if (world == nullptr) {
            return false;
        }
        codes = world->codes;
        char pattern[] = "/tmp/bricklore-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return false;
        }
        dir = pattern;
        if (!run("cp -a '" + world->dir + "/.' '" + dir + "/'")) {
            return false;
        }
        std::string database = "bench.db";
        if (inPostgres) {
            static int runs = 0;
            std::string copy = world->database + "_run" + std::to_string(++runs);
            PostgresCluster *cluster = postgresCluster();
            if (cluster == nullptr ||
                !cluster->sql("CREATE DATABASE " + copy + " TEMPLATE " + world->database)) {
                return false;
            }
            database = cluster->conninfo(copy);
        }
        for (int i = 0; i < inProcesses; i++) {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof(address);
            bind(fd, (sockaddr *)&address, sizeof(address));
            getsockname(fd, (sockaddr *)&address, &length);
            int processPort = ntohs(address.sin_port);
            close(fd);
            std::string config = dir + "/server" + std::to_string(i) + ".conf";
            FILE *conf = fopen(config.c_str(), "w");
            fprintf(conf,
                    "port = %d\ndatabase = %s\ngame_elements_dir = %s\n"
                    "shared_server_secret_file = secret.ini\nticket_hash_version = %d\n"
                    "shared_database = %d\n",
                    processPort, database.c_str(), BRICKLORE_ELEMENTS_DIR, kVersion,
                    inProcesses > 1 ? 1 : 0);
            fclose(conf);
            pid_t child = fork();
            if (child == 0) {
                int null = open("/dev/null", O_WRONLY);
                dup2(null, 2);
                execl(BRICKLORE_SERVER_BINARY, BRICKLORE_SERVER_BINARY, "--config", config.c_str(),
                      "serve", (char *)nullptr);
                _exit(127);
            }
            ports.push_back(processPort);
            pids.push_back(child);
            bool up = false;
            for (int k = 0; k < 500 && !up; k++) {
                up = httpRequest(processPort, "GET /reflector.php?action=reflect", "")
                         .find("http") == 0;
                if (!up) {
                    usleep(20000);
                }
            }
            if (!up) {
                return false;
            }
        }
        port = ports[0];
        pid = pids[0];
        return true;
    }

    // The port player inPlayer talks to: the players are spread over the
    // processes.
    int portFor(int inPlayer) const { return ports[(size_t)inPlayer % ports.size()]; }

    // Resident and peak resident memory of the server, in MB.
    // (Of the first process when there are several.)
    void memory(double *outResident, double *outPeak) const {
        *outResident = *outPeak = 0;
        FILE *status = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
        char line[256];
        while (status != nullptr && fgets(line, sizeof(line), status) != nullptr) {
            long kb = 0;
            if (sscanf(line, "VmRSS: %ld kB", &kb) == 1) {
                *outResident = kb / 1024.0;
            } else if (sscanf(line, "VmHWM: %ld kB", &kb) == 1) {
                *outPeak = kb / 1024.0;
            }
        }
        if (status != nullptr) {
            fclose(status);
        }
    }

    // Processor time of every server process (not the database's), in ms.
    double cpuMs() const {
        double total = 0;
        for (pid_t each : pids) {
            total += cpuMsOf(each);
        }
        return total;
    }

    static double cpuMsOf(pid_t inPid) {
        pid_t parent;
        return processCpuMs(inPid, &parent);
    }

    void stop() {
        for (pid_t each : pids) {
            kill(each, SIGTERM);
            waitpid(each, nullptr, 0);
        }
        if (!run("rm -rf '" + dir + "'")) {
            fprintf(stderr, "cannot remove %s\n", dir.c_str());
        }
    }
};

int connectTo(int inPort) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)inPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, (sockaddr *)&address, sizeof(address)) != 0 &&
        errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

// An attacker's connections: some that never send a byte and some that send
// one header byte a second; any the server closes are opened again, so the
// counts hold for the whole run.
class HostileConnections {
  public:
    HostileConnections(int inPort, int inIdle, int inSlow)
        : mPort(inPort), mIdle((size_t)inIdle, -1), mSlow((size_t)inSlow, -1) {
        mThread = std::thread([this]() { loop(); });
    }
    ~HostileConnections() {
        mStop = true;
        mThread.join();
        for (int fd : mIdle) {
            close(fd);
        }
        for (int fd : mSlow) {
            close(fd);
        }
    }

  private:
    void refresh(std::vector<int> *ioPool) {
        for (int &fd : *ioPool) {
            char byte;
            if (fd >= 0 && recv(fd, &byte, 1, MSG_DONTWAIT) == 0) {
                close(fd);
                fd = -1;
            }
            if (fd < 0) {
                fd = connectTo(mPort);
            }
        }
    }

    void loop() {
        const char *text = "GET /server.php?action=check_hmac HTTP/1.0\r\nHost: x\r\n";
        size_t position = 0;
        while (!mStop) {
            refresh(&mIdle);
            refresh(&mSlow);
            for (int fd : mSlow) {
                if (fd >= 0) {
                    send(fd, text + position % strlen(text), 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                }
            }
            position++;
            for (int i = 0; i < 10 && !mStop; i++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }

    int mPort;
    std::vector<int> mIdle, mSlow;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

std::string ticketFields(const std::string &inKey, int inUser, int *ioSeq) {
    int seq = (*ioSeq)++;
    return "user_id=" + std::to_string(inUser) + "&sequence_number=" + std::to_string(seq) +
           "&ticket_hmac=" + computeTicketHMAC(inKey, seq, kVersion, kSecret);
}

// The extra player of the long-list runs: over and over, a check-out of its
// own house and a check-in with a self test of about 99,000 moves (the
// longest list the server reads), to and fro along the middle row and then
// on to the vault.
void postLongSelfTests(const Deployment &inDeployment, std::atomic<bool> *inStop,
                       std::atomic<int> *outCheckIns) {
    std::string user = httpRequest(inDeployment.port,
                                   "GET /server.php?action=check_user&email=player" +
                                       std::to_string(kPlayers) + "%40bench.invalid",
                                   "");
    int minVersion, id, seq, admin;
    if (sscanf(user.c_str(), "%d %d %d %d", &minVersion, &id, &seq, &admin) != 4) {
        return;
    }
    std::string key = ticketKeyFromCode(inDeployment.codes[(size_t)kPlayers]);
    const int d = 13, start = d * (d / 2), vault = (d - 2) + (d / 2) * d;
    std::string moves;
    for (int i = 0; i < 98000; i++) {
        moves += "m" + std::to_string(start + 1 + i % 2) + "#";
    }
    for (int cell = start + 1; cell <= vault; cell++) {
        moves += "m" + std::to_string(cell) + (cell < vault ? "#" : "");
    }
    while (!*inStop) {
        std::string house = httpRequest(
            inDeployment.port,
            "GET /server.php?action=start_edit_house&" + ticketFields(key, id, &seq), "");
        std::vector<std::string> tokens;
        size_t from = 0;
        while (from < house.size()) {
            size_t space = house.find(' ', from);
            tokens.push_back(house.substr(from, space - from));
            from = space == std::string::npos ? house.size() : space + 1;
        }
        if (tokens.size() != 16) {
            return;
        }
        std::string body = "action=end_edit_house&" + ticketFields(key, id, &seq) +
                           "&died=0&house_map=" + tokens[0] + "&vault_contents=" + tokens[1] +
                           "&backpack_contents=" + tokens[2] + "&gallery_contents=" + tokens[3] +
                           "&price_list=" + tokens[4] +
                           "&purchase_list=#&sell_list=#&self_test_move_list=" + moves +
                           "&family_exit_paths=##";
        httpRequest(inDeployment.port, "POST /server.php", body);
        (*outCheckIns)++;
    }
}

enum class Hostility { kNone, kIdleAndSlowConnections, kLongMoveLists };

// Each player: log in, then a loop of signed requests: check-outs of the
// own house, pings, house lists and ticket checks, in turn.  Every one of
// them is a write (the ticket's sequence number is stored).
// inPaceMs 0: every player sends its next request as soon as the answer is
// in (the most load 50 players can make).  Otherwise each player sends one
// request every inPaceMs (50 players at 25 ms offer 2,000 requests per
// second) and the latency is measured from when the request was due.
void runPlayers(benchmark::State &state, int inPaceMs, int inPerPlayer, Hostility inHostility,
                int inHouses, int inProcesses = 1, bool inPostgres = false) {
    // The attacker's connections need more descriptors than the default.
    rlimit files = {};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    Deployment deployment;
    if (!deployment.start(inHouses, inProcesses, inPostgres)) {
        state.SkipWithError("cannot start the server");
        deployment.stop();
        return;
    }
    const int perPlayer = inPerPlayer;
    std::unique_ptr<HostileConnections> hostile;
    std::atomic<bool> stopLong(false);
    std::atomic<int> longCheckIns(0);
    std::thread longPoster;
    if (inHostility == Hostility::kIdleAndSlowConnections) {
        hostile.reset(new HostileConnections(deployment.port, 1000, 64));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    } else if (inHostility == Hostility::kLongMoveLists) {
        longPoster =
            std::thread([&]() { postLongSelfTests(deployment, &stopLong, &longCheckIns); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::atomic<int> failures(0);
    std::mutex latencyLock;
    std::vector<double> latencies;
    double seconds = 0;

    double cpuBefore = deployment.cpuMs();
    PostgresCluster *cluster = inPostgres ? postgresCluster() : nullptr;
    double databaseCpuBefore = cluster != nullptr ? cluster->cpuMs() : 0;
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        std::vector<std::thread> players;
        for (int p = 0; p < kPlayers; p++) {
            players.emplace_back([&, p]() {
                const int myPort = deployment.portFor(p);
                std::string email = "player" + std::to_string(p) + "%40bench.invalid";
                std::string user =
                    httpRequest(myPort, "GET /server.php?action=check_user&email=" + email, "");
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
                    std::string ticket =
                        "sequence_number=" + std::to_string(seq) +
                        "&ticket_hmac=" + computeTicketHMAC(key, seq, kVersion, kSecret);
                    seq++;
                    std::string prefix = "user_id=" + std::to_string(id) + "&" + ticket;
                    auto t0 = inPaceMs > 0 ? due : std::chrono::steady_clock::now();
                    due += std::chrono::milliseconds(inPaceMs);
                    std::string answer;
                    switch (r % 4) {
                        case 0:
                            answer = httpRequest(
                                myPort, "GET /server.php?action=start_edit_house&" + prefix, "");
                            break;
                        case 1:
                            answer = httpRequest(myPort,
                                                 "GET /server.php?action=ping_house&" + prefix, "");
                            break;
                        case 2: {
                            answer =
                                httpRequest(myPort, "POST /server.php",
                                            "action=list_houses&limit=8&name_search=&user_id=" +
                                                std::to_string(id) + "&" + ticket);
                            break;
                        }
                        default:
                            answer = httpRequest(myPort,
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
        seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    double resident, peak;
    deployment.memory(&resident, &peak);
    double serverCpu = deployment.cpuMs() - cpuBefore;
    double databaseCpu = cluster != nullptr ? cluster->cpuMs() - databaseCpuBefore : 0;
    stopLong = true;
    if (longPoster.joinable()) {
        longPoster.join();
    }
    hostile.reset();
    deployment.stop();
    state.counters["rss_mb"] = resident;
    state.counters["peak_rss_mb"] = peak;
    if (inHostility == Hostility::kLongMoveLists) {
        state.counters["long_check_ins"] = longCheckIns.load();
    }
    if (failures > 0 || latencies.empty()) {
        state.SkipWithError("some answers were refused or missing");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["requests_per_s"] = (double)latencies.size() / seconds;
    state.counters["p50_ms"] = latencies[latencies.size() / 2];
    state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
    state.counters["requests"] = (double)latencies.size();
    // Less at the mercy of other load on the machine than the latencies.
    state.counters["server_cpu_us_per_request"] = serverCpu * 1000.0 / (double)latencies.size();
    if (cluster != nullptr) {
        state.counters["database_cpu_us_per_request"] =
            databaseCpu * 1000.0 / (double)latencies.size();
    }
}

void BM_SignedRequestsFiftyPlayersFlatOut(benchmark::State &state) {
    runPlayers(state, 0, 100, Hostility::kNone, (int)state.range(0));
}
void BM_SignedRequestsFiftyPlayersAt2000PerSecond(benchmark::State &state) {
    runPlayers(state, 25, 200, Hostility::kNone, (int)state.range(0));
}
void BM_At2000PerSecondUnderIdleAndSlowConnections(benchmark::State &state) {
    runPlayers(state, 25, 200, Hostility::kIdleAndSlowConnections, (int)state.range(0));
}
void BM_At2000PerSecondWhileOnePostsLongMoveLists(benchmark::State &state) {
    runPlayers(state, 25, 200, Hostility::kLongMoveLists, (int)state.range(0));
}
// 50 players flat out on 10,000 houses, 400 requests each: on SQLite (one
// process), or on PostgreSQL with the given number of processes.
void BM_FlatOutOn10000Houses(benchmark::State &state) {
    bool postgres = state.range(0) != 0;
    if (postgres && postgresCluster() == nullptr) {
        state.SkipWithError("no PostgreSQL cluster (initdb, pg_ctl of Debian's postgresql)");
        return;
    }
    runPlayers(state, 0, 400, Hostility::kNone, 10000, (int)state.range(1), postgres);
}

// The argument is the number of seeded houses.
BENCHMARK(BM_SignedRequestsFiftyPlayersFlatOut)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignedRequestsFiftyPlayersAt2000PerSecond)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_At2000PerSecondUnderIdleAndSlowConnections)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_At2000PerSecondWhileOnePostsLongMoveLists)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatOutOn10000Houses)
    ->ArgNames({"postgres", "processes"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 4})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
