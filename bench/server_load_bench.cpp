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
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Database.h"
#include "ServerCrypto.h"
#include "sim/moveListText.h"
#include "sim/robberyVerdict.h"
#include "sim/simRules.h"

namespace {

// Players 0 to 49 make the measured load. makeTemplate adds one more account, number 50, which
// postLongSelfTests uses.
const int kPlayers = 50;
// Written to the server's secret.ini and also used here to sign tickets, so both sides compute the
// same HMAC.
const char *const kSecret =
    "bench-secret-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwx"
    "yzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrs";
// Goes into the server's config and into each HMAC computed here; the two must agree or the
// tickets do not match.
const int kVersion = 3;

// Sends one request on its own connection and returns the body, without looking at the status
// line. An empty string stands for a failed connection, an answer without a blank line and an
// empty body alike, so callers judge success by what the body contains.
std::string httpRequest(int inPort, const std::string &inRequestLine, const std::string &inBody) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return "";
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)inPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The limit applies to each recv, not to the whole exchange: an answer that keeps trickling in
    // may take longer than 10 seconds.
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
    // HTTP/1.0 without keep-alive ends the answer by closing, so reading goes on until recv gives
    // 0. A timeout gives -1 and ends the loop too, leaving what has arrived so far.
    while ((got = recv(fd, buffer, sizeof(buffer), 0)) > 0) {
        response.append(buffer, (size_t)got);
    }
    close(fd);
    size_t blank = response.find("\r\n\r\n");
    return blank == std::string::npos ? "" : response.substr(blank + 4);
}

// The command goes through the shell, so redirections and quotes work, and only exit status 0
// counts as success.
bool run(const std::string &inCommand) { return system(inCommand.c_str()) == 0; }

// A private PostgreSQL cluster for the benchmark's lifetime: a Unix socket in
// an owner-only folder, no network.  PostgreSQL refuses to run as root, so
// root runs it as the postgres user.
struct PostgresCluster {
    std::string dir, bin, as;
    int port = 0;
    bool started = false;
    int databases = 0;
    // As root the cluster runs on a test host of its own (a network
    // namespace, bench/delayed_db_host.sh), reached through its Unix socket
    // (a file, no delay) or over TCP at kHostAddress with a millisecond
    // added to every round trip.
    std::string netns, password;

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
                 " --locale=C --no-sync >/dev/null")) {
            return false;
        }
        std::string listen = "''";
        if (geteuid() == 0) {
            std::string name = "blpg" + std::to_string(getpid());
            if (run(std::string(BRICKLORE_BENCH_DIR) + "/delayed_db_host.sh up " + name + " '" +
                    dir + "/net' LR1")) {
                netns = name;
                listen = kHostAddress;
                password = randomHexString(16);
                FILE *hba = fopen((dir + "/data/pg_hba.conf").c_str(), "a");
                fprintf(hba, "host all bricklore %s/32 scram-sha-256\n", kThisSide);
                fclose(hba);
            } else {
                fprintf(stderr, "no test host for the database: the delayed run is skipped\n");
            }
        }
        std::string on = netns.empty() ? "" : "ip netns exec " + netns + " ";
        if (!run(on + as + bin + "/pg_ctl -D '" + dir + "/data' -l '" + dir +
                 "/log' -w -o \"-c listen_addresses=" + listen +
                 " -c unix_socket_directories=" + dir + " -p " + std::to_string(port) +
                 " -c max_connections=100 -c shared_buffers=128MB -c wal_compression=on\" start "
                 ">/dev/null")) {
            return false;
        }
        started = true;
        if (!netns.empty() && !sql("ALTER ROLE bricklore PASSWORD '" + password + "'")) {
            return false;
        }
        return true;
    }
    static constexpr const char *kHostAddress = "10.213.0.2";
    static constexpr const char *kThisSide = "10.213.0.1";
    // Over the delayed link ("" without a test host).
    std::string delayedConninfo(const std::string &inDatabase) const {
        return netns.empty()
                   ? ""
                   : std::string("host=") + kHostAddress + " port=" + std::to_string(port) +
                         " user=bricklore password=" + password + " dbname=" + inDatabase;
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
        if (!netns.empty()) {
            run(std::string(BRICKLORE_BENCH_DIR) + "/delayed_db_host.sh down " + netns + " '" +
                dir + "/net'");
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

// Starts the cluster at the first call and tries only once: after a failure each later call
// returns nullptr at once. The static object stops the server and cleans up when the process
// exits.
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
    // Seeded houses to rob (id, owner's character name), in id order.
    std::vector<std::pair<int, std::string>> victims;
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
    if (inHouses == 0) {
        return true;
    }
    if (!run(base + " seed " + std::to_string(inHouses) + " >/dev/null")) {
        return false;
    }
    std::string error;
    std::unique_ptr<Database> db =
        openDatabase(inPostgres ? database : "sqlite:" + outWorld->dir + "/" + database, &error);
    if (db == nullptr) {
        fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    Statement houses = db->prepare(
        "SELECT h.user_id, h.character_name FROM houses h JOIN users u ON u.id = h.user_id"
        " WHERE u.is_npc = 1 ORDER BY h.user_id LIMIT 20000");
    while (houses.step()) {
        outWorld->victims.emplace_back((int)houses.getInt(0), houses.getText(1));
    }
    houses.reset();
    return true;
}

// Removes the template folders when the process exits. PostgreSQL worlds keep their data in the
// cluster's folder, which goes with the cluster.
struct WorldTemplates {
    std::map<std::pair<int, bool>, WorldTemplate> worlds;
    ~WorldTemplates() {
        for (auto &entry : worlds) {
            run("rm -rf '" + entry.second.dir + "'");
        }
    }
};

// Builds a world on first use and returns the stored one afterwards. The pointer stays valid while
// further worlds are added, because a std::map does not move its entries. A failed build is not
// stored, so the next call tries again.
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

// A loopback port nobody listens on just now.
int freeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(fd, (sockaddr *)&address, sizeof(address));
    getsockname(fd, (sockaddr *)&address, &length);
    close(fd);
    return ntohs(address.sin_port);
}

struct Deployment {
    std::string dir;
    int port = 0;  // the first process's
    pid_t pid = -1;
    std::vector<int> ports;
    std::vector<pid_t> pids;
    std::vector<std::string> codes;
    std::vector<std::pair<int, std::string>> victims;

    // inDelayed: the processes reach the database over the delayed link.
    bool start(int inHouses, int inProcesses = 1, bool inPostgres = false, bool inDelayed = false) {
        const WorldTemplate *world = worldWith(inHouses, inPostgres);
        if (world == nullptr) {
            return false;
        }
        codes = world->codes;
        victims = world->victims;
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
            database = inDelayed ? cluster->delayedConninfo(copy) : cluster->conninfo(copy);
            if (database.empty()) {
                return false;
            }
        }
        for (int i = 0; i < inProcesses; i++) {
            int processPort = freeLoopbackPort();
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

    // Resident and peak resident memory of the server, in MB (the most of
    // any one process when there are several).
    void memory(double *outResident, double *outPeak) const {
        *outResident = *outPeak = 0;
        for (pid_t each : pids) {
            FILE *status = fopen(("/proc/" + std::to_string(each) + "/status").c_str(), "r");
            char line[256];
            while (status != nullptr && fgets(line, sizeof(line), status) != nullptr) {
                long kb = 0;
                if (sscanf(line, "VmRSS: %ld kB", &kb) == 1) {
                    *outResident = std::max(*outResident, kb / 1024.0);
                } else if (sscanf(line, "VmHWM: %ld kB", &kb) == 1) {
                    *outPeak = std::max(*outPeak, kb / 1024.0);
                }
            }
            if (status != nullptr) {
                fclose(status);
            }
        }
    }

    // Processor time of every server process (not the database's), in ms.
    double cpuMs() const {
        // Counts from the start of each process, so callers take the difference of two readings.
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

    // Each process is waited for after its signal, so none still has files open in the folder when
    // it is removed. A PostgreSQL copy stays in the cluster until that is removed.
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

// Returns without waiting for the handshake: EINPROGRESS counts as success, so the descriptor may
// still be connecting. Gives -1 when no connection could be started.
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
    // All entries begin at -1, which refresh() reads as "not open", so the first pass of the
    // thread opens both pools.
    HostileConnections(int inPort, int inIdle, int inSlow)
        : mPort(inPort), mIdle((size_t)inIdle, -1), mSlow((size_t)inSlow, -1) {
        mThread = std::thread([this]() { loop(); });
    }
    // The thread has to end before the descriptors are closed, as it replaces entries of both
    // pools while it runs.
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
            // A result of 0 means the server has closed its end. An open connection with nothing
            // to read gives -1 and is kept. The entry is set to -1 so that the next test reopens
            // it in the same pass.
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
        // The text ends after one header line, without the blank line that would complete the
        // request. After its 53 bytes it starts again with "GET", so the header never ends.
        const char *text = "GET /server.php?action=check_hmac HTTP/1.0\r\nHost: x\r\n";
        size_t position = 0;
        while (!mStop) {
            refresh(&mIdle);
            refresh(&mSlow);
            for (int fd : mSlow) {
                if (fd >= 0) {
                    // All slow connections share one position, so one that was reopened goes on
                    // from the middle of the text.
                    send(fd, text + position % strlen(text), 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                }
            }
            position++;
            // One second in slices of 100 ms, so that the destructor does not have to wait out the
            // full second.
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

// Signs with the current sequence number and then advances it, so each call yields a fresh ticket.
// Callers must send the requests in the order in which they made the tickets.
std::string ticketFields(const std::string &inKey, int inUser, int *ioSeq) {
    int seq = (*ioSeq)++;
    return "user_id=" + std::to_string(inUser) + "&sequence_number=" + std::to_string(seq) +
           "&ticket_hmac=" + computeTicketHMAC(inKey, seq, kVersion, kSecret);
}

// A player's login: its id and the next sequence number.
bool logIn(int inPort, int inPlayer, int *outID, int *outSequence) {
    std::string user = httpRequest(inPort,
                                   "GET /server.php?action=check_user&email=player" +
                                       std::to_string(inPlayer) + "%40bench.invalid",
                                   "");
    int minVersion, admin;
    return sscanf(user.c_str(), "%d %d %d %d", &minVersion, outID, outSequence, &admin) == 4;
}

// What a run took: seconds, the server's and the database's processor time
// (ms; the database's -1 without a cluster) and the server's memory (MB).
struct RunTotals {
    double seconds = 0, serverCpuMs = 0, databaseCpuMs = -1, resident = 0, peak = 0;
};

// Every player on a thread of its own, inPlayer(p, its latencies) once per
// benchmark iteration: the latencies of them all, and what the run took.
RunTotals runPlayerThreads(benchmark::State &state, const Deployment &inDeployment,
                           const PostgresCluster *inCluster,
                           const std::function<void(int, std::vector<double> *)> &inPlayer,
                           std::vector<double> *outLatencies) {
    std::mutex latencyLock;
    RunTotals totals;
    double cpuBefore = inDeployment.cpuMs();
    double databaseCpuBefore = inCluster != nullptr ? inCluster->cpuMs() : 0;
    double &seconds = totals.seconds;
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        std::vector<std::thread> players;
        for (int p = 0; p < kPlayers; p++) {
            players.emplace_back([&, p]() {
                std::vector<double> mine;
                inPlayer(p, &mine);
                std::lock_guard<std::mutex> hold(latencyLock);
                outLatencies->insert(outLatencies->end(), mine.begin(), mine.end());
            });
        }
        for (std::thread &player : players) {
            player.join();
        }
        seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    inDeployment.memory(&totals.resident, &totals.peak);
    totals.serverCpuMs = inDeployment.cpuMs() - cpuBefore;
    if (inCluster != nullptr) {
        totals.databaseCpuMs = inCluster->cpuMs() - databaseCpuBefore;
    }
    return totals;
}

// A run's figures from its latencies and what it took.
std::map<std::string, double> runFigures(std::vector<double> *ioLatencies,
                                         const RunTotals &inTotals) {
    const double inSeconds = inTotals.seconds, inServerCpuMs = inTotals.serverCpuMs,
                 inDatabaseCpuMs = inTotals.databaseCpuMs;
    std::vector<double> &latencies = *ioLatencies;
    std::sort(latencies.begin(), latencies.end());
    double count = (double)latencies.size();
    std::map<std::string, double> figures;
    figures["requests"] = count;
    figures["requests_per_s"] = count / inSeconds;
    figures["p50_ms"] = latencies[latencies.size() / 2];
    figures["p99_ms"] = latencies[latencies.size() * 99 / 100];
    // Less at the mercy of other load on the machine than the latencies.
    figures["server_cpu_us_per_request"] = inServerCpuMs * 1000.0 / count;
    if (inDatabaseCpuMs >= 0) {
        figures["database_cpu_us_per_request"] = inDatabaseCpuMs * 1000.0 / count;
    }
    figures["cpu_us_per_request"] =
        (inServerCpuMs + std::max(0.0, inDatabaseCpuMs)) * 1000.0 / count;
    figures["peak_rss_mb"] = inTotals.peak;
    return figures;
}

// The extra player of the long-list runs: over and over, a check-out of its
// own house and a check-in with a self test of about 99,000 moves (the
// longest list the server reads), to and fro along the middle row and then
// on to the vault.
void postLongSelfTests(const Deployment &inDeployment, std::atomic<bool> *inStop,
                       std::atomic<int> *outCheckIns) {
    int id, seq;
    if (!logIn(inDeployment.port, kPlayers, &id, &seq)) {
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

// What runs beside the measured players: nothing, a HostileConnections object, or a thread in
// postLongSelfTests.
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
    std::vector<double> latencies;
    RunTotals totals = runPlayerThreads(
        state, deployment, inPostgres ? postgresCluster() : nullptr,
        [&](int p, std::vector<double> *outMine) {
            const int myPort = deployment.portFor(p);
            int id, seq;
            if (!logIn(myPort, p, &id, &seq)) {
                failures++;
                return;
            }
            std::string key = ticketKeyFromCode(deployment.codes[(size_t)p]);
            std::vector<double> &mine = *outMine;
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
                        answer = httpRequest(
                            myPort, "GET /server.php?action=start_edit_house&" + prefix, "");
                        break;
                    case 1:
                        answer =
                            httpRequest(myPort, "GET /server.php?action=ping_house&" + prefix, "");
                        break;
                    case 2: {
                        answer = httpRequest(myPort, "POST /server.php",
                                             "action=list_houses&limit=8&name_search=&user_id=" +
                                                 std::to_string(id) + "&" + ticket);
                        break;
                    }
                    default:
                        answer =
                            httpRequest(myPort, "GET /server.php?action=check_hmac&" + prefix, "");
                }
                auto t1 = std::chrono::steady_clock::now();
                if (answer.find("OK") == std::string::npos) {
                    failures++;
                }
                mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
        },
        &latencies);
    stopLong = true;
    if (longPoster.joinable()) {
        longPoster.join();
    }
    hostile.reset();
    deployment.stop();
    state.counters["rss_mb"] = totals.resident;
    state.counters["peak_rss_mb"] = totals.peak;
    if (inHostility == Hostility::kLongMoveLists) {
        state.counters["long_check_ins"] = longCheckIns.load();
    }
    if (failures > 0 || latencies.empty()) {
        state.SkipWithError("some answers were refused or missing");
        return;
    }
    for (const auto &figure : runFigures(&latencies, totals)) {
        if (figure.first != "cpu_us_per_request") {
            state.counters[figure.first] = figure.second;
        }
    }
}

// HAProxy in front of a deployment's processes, as the README sets it up
// (four threads), on a free loopback port.
struct Balancer {
    pid_t pid = -1;
    int port = 0;

    bool start(const Deployment &inDeployment) {
        if (access("/usr/sbin/haproxy", X_OK) != 0) {
            return false;
        }
        port = freeLoopbackPort();
        std::string config = inDeployment.dir + "/haproxy.cfg";
        FILE *file = fopen(config.c_str(), "w");
        fprintf(file,
                "global\n  maxconn 4000\n  nbthread 4\n"
                "defaults\n  mode http\n  timeout connect 2s\n  timeout client 30s\n"
                "  timeout server 30s\n  retries 3\n  option redispatch\n"
                "frontend game\n  bind 127.0.0.1:%d\n  default_backend servers\n"
                "backend servers\n  balance roundrobin\n  option httpchk GET /\n"
                "  default-server inter 1s fall 2 rise 1\n",
                port);
        for (size_t i = 0; i < inDeployment.ports.size(); i++) {
            fprintf(file, "  server s%zu 127.0.0.1:%d check\n", i, inDeployment.ports[i]);
        }
        fclose(file);
        pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl("/usr/sbin/haproxy", "haproxy", "-db", "-f", config.c_str(), (char *)nullptr);
            _exit(127);
        }
        for (int k = 0; k < 500; k++) {
            if (httpRequest(port, "GET /reflector.php?action=reflect", "").find("http") == 0) {
                return true;
            }
            usleep(20000);
        }
        return false;
    }
    ~Balancer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

std::vector<std::string> splitOn(const std::string &inText, char inSeparator) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= inText.size()) {
        size_t at = inText.find(inSeparator, from);
        if (at == std::string::npos) {
            at = inText.size();
        }
        parts.push_back(inText.substr(from, at - from));
        from = at + 1;
    }
    return parts;
}

std::string formEncode(const std::string &inText) {
    std::string out;
    for (unsigned char c : inText) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += (char)c;
        } else {
            char hex[4];
            snprintf(hex, sizeof(hex), "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The realistic mix, one cycle of 20 requests per player: 7 house-list
// pages at skips from 0 to 400 (35 %), 5 ticket checks, two edit cycles
// (check-out, check-in with a self test the server replays) and two
// robberies (check-out of a seeded house, check-in of a walk in and out that
// the server replays).
enum class MixStep { kList, kCheck, kEdit, kEditIn, kRob, kRobIn };
const MixStep kMixCycle[] = {MixStep::kList,   MixStep::kCheck,  MixStep::kList,  MixStep::kEdit,
                             MixStep::kEditIn, MixStep::kList,   MixStep::kCheck, MixStep::kRob,
                             MixStep::kRobIn,  MixStep::kList,   MixStep::kCheck, MixStep::kList,
                             MixStep::kEdit,   MixStep::kEditIn, MixStep::kList,  MixStep::kCheck,
                             MixStep::kRob,    MixStep::kRobIn,  MixStep::kList,  MixStep::kCheck};
const int kMixCycleLength = (int)(sizeof(kMixCycle) / sizeof(kMixCycle[0]));

// How a run is set up and loaded.
struct MixRun {
    bool postgres = false;
    int processes = 1;
    bool delayed = false;
    int paceMs = 0;  // 0: flat out
    int perPlayer = 400;
    int listSkip = -1;  // >= 0: only house lists, at this skip
};

// Figures of the runs so far, by name, for the ratios.
std::map<std::string, std::map<std::string, double>> &mixFigures() {
    static std::map<std::string, std::map<std::string, double>> figures;
    return figures;
}

void runMix(benchmark::State &state, const std::string &inName, const MixRun &inRun) {
    // BRICKLORE_BENCH_MIX_HOUSES: a smaller world, to try the runs out.
    const char *houses = getenv("BRICKLORE_BENCH_MIX_HOUSES");
    const int kHouses = houses != nullptr ? atoi(houses) : 100000;
    if (inRun.postgres && postgresCluster() == nullptr) {
        state.SkipWithError("no PostgreSQL cluster (initdb, pg_ctl of Debian's postgresql)");
        return;
    }
    if (inRun.delayed && postgresCluster()->netns.empty()) {
        state.SkipWithError("no test host for the database (root, vde-switch, vde-wirefilter)");
        return;
    }
    Deployment deployment;
    Balancer balancer;
    if (!deployment.start(kHouses, inRun.processes, inRun.postgres, inRun.delayed) ||
        !balancer.start(deployment)) {
        state.SkipWithError("cannot start the servers or HAProxy (Debian's haproxy)");
        deployment.stop();
        return;
    }
    const int port = balancer.port;
    const int d = 13, start = d * (d / 2), vault = (d - 2) + (d / 2) * d;
    std::string selfTest;
    for (int cell = start + 1; cell <= vault; cell++) {
        selfTest += "m" + std::to_string(cell) + (cell < vault ? "#" : "");
    }
    // A robber steps in and out again, and the game's simulation says what
    // became of the house meanwhile, as the client's does.
    std::vector<MoveEntry> robberyMoves;
    const std::string robberyMoveText =
        "m" + std::to_string(start + 1) + "#m" + std::to_string(start) + "#L";
    static SimRules rules;
    static bool rulesLoaded = rules.loadFromFolder(BRICKLORE_ELEMENTS_DIR);
    if (!rulesLoaded || !parseMoveList(robberyMoveText, d * d, &robberyMoves)) {
        state.SkipWithError("cannot load the game's rules");
        deployment.stop();
        return;
    }
    std::atomic<int> failures(0);
    std::vector<double> latencies;
    RunTotals totals = runPlayerThreads(
        state, deployment, inRun.postgres ? postgresCluster() : nullptr,
        [&](int p, std::vector<double> *outMine) {
            int id, seq;
            if (!logIn(port, p, &id, &seq)) {
                failures++;
                return;
            }
            std::string key = ticketKeyFromCode(deployment.codes[(size_t)p]);
            unsigned random = 12345u + (unsigned)p * 7919u;
            size_t nextVictim = (size_t)p;
            std::vector<std::string> house;  // the edit check-out's answer
            Replayed robbery;
            std::vector<double> &mine = *outMine;
            auto due = std::chrono::steady_clock::now() +
                       std::chrono::microseconds(inRun.paceMs * 1000 * p / kPlayers);
            for (int r = 0; r < inRun.perPlayer; r++) {
                if (inRun.paceMs > 0) {
                    std::this_thread::sleep_until(due);
                }
                std::string ticket = ticketFields(key, id, &seq);
                auto t0 = inRun.paceMs > 0 ? due : std::chrono::steady_clock::now();
                due += std::chrono::milliseconds(inRun.paceMs);
                MixStep step =
                    inRun.listSkip >= 0 ? MixStep::kList : kMixCycle[r % kMixCycleLength];
                std::string answer;
                bool ok = true;
                if (step == MixStep::kList) {
                    random = random * 1103515245u + 12345u;
                    int skip =
                        inRun.listSkip >= 0 ? inRun.listSkip : 8 * (int)((random >> 16) % 51);
                    answer = httpRequest(port, "POST /server.php",
                                         "action=list_houses&skip=" + std::to_string(skip) +
                                             "&limit=8&name_search=&" + ticket);
                    ok = answer.size() > 2 && answer.compare(answer.size() - 2, 2, "OK") == 0;
                } else if (step == MixStep::kCheck) {
                    answer = httpRequest(port, "GET /server.php?action=check_hmac&" + ticket, "");
                    ok = answer.find("OK") != std::string::npos;
                } else if (step == MixStep::kEdit) {
                    answer =
                        httpRequest(port, "GET /server.php?action=start_edit_house&" + ticket, "");
                    house = splitOn(answer, ' ');
                    ok = house.size() == 16;
                } else if (step == MixStep::kEditIn) {
                    answer = httpRequest(
                        port, "POST /server.php",
                        "action=end_edit_house&" + ticket + "&died=0&house_map=" + house[0] +
                            "&vault_contents=" + house[1] + "&backpack_contents=" + house[2] +
                            "&gallery_contents=" + house[3] + "&price_list=" + house[4] +
                            "&purchase_list=#&sell_list=#&self_test_move_list=" + selfTest +
                            "&family_exit_paths=##");
                    ok = answer.find("OK") != std::string::npos;
                } else if (step == MixStep::kRob) {
                    // Each player robs houses of its own, each once.
                    const auto &victim = deployment.victims[nextVictim % deployment.victims.size()];
                    nextVictim += kPlayers;
                    std::string mapKey = randomHexString(40);
                    answer = httpRequest(port,
                                         "GET /server.php?action=start_rob_house&" + ticket +
                                             "&to_rob_home_id=" + std::to_string(victim.first) +
                                             "&to_rob_character_name=" + victim.second +
                                             "&map_encryption_key=" + mapKey,
                                         "");
                    std::vector<std::string> rob = splitOn(answer, ' ');
                    ok = rob.size() == 11;
                    std::string why;
                    ok = ok && replayRecordedMoves(rules, mapDecrypt(mapKey, kSecret, rob[1]),
                                                   robberyMoves, atoi(rob[4].c_str()), &rob[2],
                                                   &robbery, &why);
                } else {
                    std::string mapKey = randomHexString(40);
                    answer = httpRequest(
                        port, "POST /server.php",
                        "action=end_rob_house&" + ticket +
                            "&success=" + std::to_string(robbery.success) +
                            "&wife_killed_robber=" + (robbery.wifeKilledRobber ? "1" : "0") +
                            "&wife_killed=" + (robbery.wifeKilled ? "1" : "0") +
                            "&wife_robbed=" + (robbery.wifeRobbed ? "1" : "0") +
                            "&family_killed_count=" + std::to_string(robbery.familyKilledCount) +
                            "&backpack_contents=" + robbery.backpack +
                            "&move_list=" + robberyMoveText + "&map_encryption_key=" + mapKey +
                            "&encrypted_house_map=" +
                            formEncode(mapEncrypt(mapKey, kSecret, robbery.finalMap)));
                    ok = answer.find("OK") != std::string::npos;
                }
                auto t1 = std::chrono::steady_clock::now();
                if (!ok) {
                    if (failures++ < 3) {
                        fprintf(stderr, "%s: step %d answered: %.200s\n", inName.c_str(), (int)step,
                                answer.c_str());
                    }
                    // Whatever was checked out is given up at the next step.
                    house.assign(16, "#");
                }
                mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
        },
        &latencies);
    deployment.stop();
    state.counters["rss_mb"] = totals.resident;
    state.counters["peak_rss_mb"] = totals.peak;
    state.counters["refused"] = failures.load();
    if (latencies.empty() || failures > (int)latencies.size() / 100) {
        state.SkipWithError("more than 1 % of the answers were refused or missing");
        return;
    }
    std::map<std::string, double> &figures = mixFigures()[inName];
    figures = runFigures(&latencies, totals);
    for (const auto &figure : figures) {
        state.counters[figure.first] = figure.second;
    }
}

// The mix at 100,000 houses through HAProxy: one process on SQLite, 1, 2
// and 4 on PostgreSQL, and 4 with the database on a host of its own.
// Arguments: postgres, processes, delayed database, pace (0 flat out, 25 ms:
// 2,000 requests a second from the 50 players).
void BM_RealisticMixOn100000Houses(benchmark::State &state) {
    MixRun run;
    run.postgres = state.range(0) != 0;
    run.processes = (int)state.range(1);
    run.delayed = state.range(2) != 0;
    run.paceMs = (int)state.range(3);
    std::string name = std::string(run.postgres ? "pg" : "sqlite") + std::to_string(run.processes) +
                       (run.delayed ? "_delayed" : "") + (run.paceMs > 0 ? "_paced" : "_flat");
    runMix(state, name, run);
}

// House lists alone at skip 0 and skip 400, flat out (SQLite; 4 processes
// on PostgreSQL).
void BM_HouseListAtSkipOn100000Houses(benchmark::State &state) {
    MixRun run;
    run.postgres = state.range(0) != 0;
    run.processes = run.postgres ? 4 : 1;
    run.listSkip = (int)state.range(1);
    run.perPlayer = 200;
    runMix(
        state,
        std::string(run.postgres ? "pg4" : "sqlite1") + "_list_skip" + std::to_string(run.listSkip),
        run);
}

// The ratios of the runs above.
void BM_RealisticMixRatios(benchmark::State &state) {
    for (auto _ : state) {
    }
    auto &figures = mixFigures();
    auto ratio = [&](const std::string &inA, const std::string &inB, const char *inFigure) {
        auto a = figures.find(inA), b = figures.find(inB);
        if (a == figures.end() || b == figures.end() || b->second[inFigure] == 0) {
            return 0.0;
        }
        return a->second[inFigure] / b->second[inFigure];
    };
    for (const char *each : {"pg1", "pg2", "pg4", "pg4_delayed"}) {
        for (const char *pace : {"_flat", "_paced"}) {
            state.counters[std::string(each) + pace + "_vs_sqlite"] =
                ratio(each + std::string(pace), std::string("sqlite1") + pace, "requests_per_s");
        }
    }
    for (const char *each : {"sqlite1", "pg4"}) {
        state.counters[std::string(each) + "_list_skip400_vs_skip0_cpu"] =
            ratio(each + std::string("_list_skip400"), each + std::string("_list_skip0"),
                  "cpu_us_per_request");
        state.counters[std::string(each) + "_list_skip400_vs_skip0_p50"] =
            ratio(each + std::string("_list_skip400"), each + std::string("_list_skip0"), "p50_ms");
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
BENCHMARK(BM_RealisticMixOn100000Houses)
    ->ArgNames({"postgres", "processes", "delayed", "pace_ms"})
    ->ArgsProduct({{0}, {1}, {0}, {0, 25}})
    ->ArgsProduct({{1}, {1, 2, 4}, {0}, {0, 25}})
    ->ArgsProduct({{1}, {4}, {1}, {0, 25}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HouseListAtSkipOn100000Houses)
    ->ArgNames({"postgres", "skip"})
    ->ArgsProduct({{0, 1}, {0, 400}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealisticMixRatios)->Iterations(1);

}  // namespace
