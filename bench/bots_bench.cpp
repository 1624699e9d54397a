// The robber bots: the planner on designed houses (plans and searched states
// per second by skill and level, success at its own level), and the load 20
// bots at a human pace add to a real server.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HouseArchitect.h"
#include "RobberyPlanner.h"
#include "RobberyRun.h"
#include "ostrakit/util/log/AppLog.h"
#include "sim/simRules.h"

namespace {

// Measures the robbery planner in process and a real server under bot load. The two planner
// benchmarks draw on one lazily loaded rule set, take designed houses, play a whole robbery on
// each with playRobbery and turn the outcomes into counters. The first reuses a cached list of
// proven designs, while the second designs its houses afresh as it goes. The server benchmark
// shares none of that state: it seeds a database in a scratch folder, starts the server and then
// the bots as child processes, and reads its figures from /proc and from the bots' logs.
const SimRules &rules() {
    static SimRules *loaded = [] {
        AppLog::setLoggingLevel(Log::WARNING_LEVEL);  // no note per simulated step
        SimRules *r = new SimRules();
        r->loadFromFolder(BRICKLORE_ELEMENTS_DIR);
        return r;
    }();
    return *loaded;
}

// Proven designs of a level, made once.
const std::vector<DesignedHouse> &designs(int inLevel) {
    // Indexed by the level itself, hence the extra slot. The array is static, so the returned
    // reference stays valid between benchmark runs.
    static std::vector<DesignedHouse> made[kHighestHouseLevel + 1];
    std::vector<DesignedHouse> &list = made[inLevel];
    // Stops at eight designs or after 64 variants, so the list can come back short or even empty.
    for (uint32_t variant = 0; list.size() < 8 && variant < 64; variant++) {
        DesignedHouse house;
        if (designProvenHouse(rules(), inLevel, variant, 1, &house)) {
            list.push_back(house);
        }
    }
    return list;
}

// One whole robbery per iteration: every plan it makes, at the given skill,
// careful, with the level's kit.
void BM_PlanRobbery(benchmark::State &state) {
    int level = (int)state.range(0), skill = (int)state.range(1);
    const std::vector<DesignedHouse> &houses = designs(level);
    // An empty list would make the modulo below divide by zero.
    if (houses.empty()) {
        state.SkipWithError("no design");
        return;
    }
    long plans = 0, nodes = 0, robbed = 0, runs = 0;
    size_t next = 0;
    for (auto _ : state) {
        // Takes the houses in turn: with 8 of them, the ninth iteration is back at the first.
        const DesignedHouse &house = houses[next++ % houses.size()];
        RobberyRunSettings settings;
        settings.planner = settingsForSkill(skill, true);
        RobberyOutcome outcome = playRobbery(&rules(), house.map, 0, house.kit, settings, {});
        plans += outcome.plans;
        nodes += outcome.nodes;
        robbed += outcome.success == 1;
        runs++;
        benchmark::DoNotOptimize(outcome.moveList.data());
    }
    state.counters["plans/s"] = benchmark::Counter((double)plans, benchmark::Counter::kIsRate);
    state.counters["states/s"] = benchmark::Counter((double)nodes, benchmark::Counter::kIsRate);
    state.counters["success"] = runs > 0 ? (double)robbed / runs : 0;
}
BENCHMARK(BM_PlanRobbery)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {1, 3, 5}})
    ->ArgNames({"level", "skill"})
    ->Unit(benchmark::kMillisecond);

// 1,000 designed houses of a level, each robbed by the careful planner of
// that level with that level's kit (proven or not).
void BM_SuccessAtOwnLevel(benchmark::State &state) {
    int level = (int)state.range(0);
    for (auto _ : state) {
        int designed = 0, robbed = 0;
        for (uint32_t variant = 0; variant < 1000; variant++) {
            DesignedHouse house = designHouse(rules(), level, variant);
            // A variant without a map is left out of both counts, so the success rate is a share
            // of the houses designed, not of 1,000.
            if (house.map.empty()) {
                continue;
            }
            designed++;
            RobberyRunSettings settings;
            // The level doubles as the skill: level 3 houses meet a skill 3 planner.
            settings.planner = settingsForSkill(level, true);
            robbed += playRobbery(&rules(), house.map, 0, house.kit, settings, {}).success == 1;
        }
        state.counters["designed"] = designed;
        state.counters["success"] = designed > 0 ? (double)robbed / designed : 0;
    }
}
BENCHMARK(BM_SuccessAtOwnLevel)->DenseRange(1, 5)->Iterations(1)->Unit(benchmark::kSecond);

// ---- the server's load ----

std::string readFile(const std::string &inPath) {
    std::ifstream in(inPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// User and system CPU seconds of a process so far.
double cpuSeconds(pid_t inPid) {
    std::string stat = readFile("/proc/" + std::to_string(inPid) + "/stat");
    // The second field is the program name in parentheses, which may itself hold spaces or
    // parentheses, so fields are counted from the last closing one.
    size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    // What follows the name is field 3, so the count starts there; 14 and 15 are user and system
    // time in clock ticks.
    for (int i = 3; fields >> field; i++) {
        if (i == 14 || i == 15) {
            ticks += atof(field.c_str());
        }
    }
    // At 100 ticks per second, 250 ticks give 2.5 seconds.
    return ticks / (double)sysconf(_SC_CLK_TCK);
}

// Returns at once with the child's process id; the caller has to wait for it. The program must be
// given as a path, since execv does not search PATH.
pid_t spawn(const std::vector<std::string> &inArgs, const std::string &inLog) {
    pid_t child = fork();
    if (child == 0) {
        freopen(inLog.c_str(), "a", stdout);
        freopen(inLog.c_str(), "a", stderr);
        std::vector<char *> argv;
        for (const std::string &a : inArgs) {
            argv.push_back((char *)a.c_str());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        _exit(127);
    }
    return child;
}

// 20 bots at a human pace for 30 seconds against a server on 20 designed
// houses: the server's CPU share and its requests per second.
void BM_ServerLoadOf20Bots(benchmark::State &state) {
    char pattern[] = "/tmp/bricklore-bench-bots-XXXXXX";
    std::string dir = mkdtemp(pattern);
    {
        // The inner scope closes the file, and so flushes it, before another process reads it.
        std::ofstream secret(dir + "/secret.ini");
        secret << "bench-secret-for-the-bots-0123456789-abcdefghijklmnopqrstuvwxyz";
    }
    // Gives 20000 to 39999, so that concurrent runs seldom collide: process 45678 gets 25678.
    int port = 20000 + (int)(getpid() % 20000);
    {
        std::ofstream conf(dir + "/server.conf");
        conf << "port = " << port
             << "\ndatabase = bench.db\ngame_elements_dir = " << BRICKLORE_ELEMENTS_DIR
             << "\nprices_file = " << BRICKLORE_PRICES_FILE
             << "\nshared_server_secret_file = secret.ini\nticket_hash_version = 3\n";
    }
    std::string server = BRICKLORE_SERVER_BINARY, config = dir + "/server.conf";
    if (system((server + " --config " + config + " seed 20 >/dev/null").c_str()) != 0) {
        state.SkipWithError("seed failed");
        return;
    }
    pid_t serverPid = spawn({server, "--config", config, "serve"}, dir + "/server.log");
    // Polls the log for up to 5 seconds (100 times 50 ms) so that the bots do not start before the
    // server listens.
    for (int i = 0; i < 100 && readFile(dir + "/server.log").find("listening") == std::string::npos;
         i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const int kSeconds = 30;
    for (auto _ : state) {
        // The idle share is taken before the bots exist, as a baseline for the busy one.
        double idleStart = cpuSeconds(serverPid);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        double idle = (cpuSeconds(serverPid) - idleStart) / 5;
        pid_t bots = spawn({BRICKLORE_BOTS_BINARY, "--config", config, "--count", "20", "--seconds",
                            std::to_string(kSeconds), "--server", server},
                           dir + "/bots.out");
        double start = cpuSeconds(serverPid);
        auto t0 = std::chrono::steady_clock::now();
        int status = 0;
        waitpid(bots, &status, 0);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // A share of one core: 3 CPU seconds over 30 seconds of wall time is 10%.
        double busy = (cpuSeconds(serverPid) - start) / wall;
        state.counters["server CPU % idle"] = idle * 100;
        state.counters["server CPU % with bots"] = busy * 100;
        int robberies = 0, requests = 0;
        // The range has to match the --count passed to the bots.
        for (int i = 1; i <= 20; i++) {
            std::string log = readFile(dir + "/bots/bot" + std::to_string(i) + ".log");
            // Stepping one character past each match keeps find from returning the same one again.
            for (size_t at = 0; (at = log.find("robbery house=", at)) != std::string::npos; at++) {
                robberies++;
            }
            for (size_t at = 0; (at = log.find("Starting web request", at)) != std::string::npos;
                 at++) {
                requests++;
            }
        }
        state.counters["robberies/s"] = robberies / wall;
        state.counters["requests/s"] = requests / wall;
    }
    kill(serverPid, SIGTERM);
    // Waits for the server to exit before its folder is deleted.
    waitpid(serverPid, nullptr, 0);
    system(("rm -rf '" + dir + "'").c_str());
}
// Real time, because the work happens in other processes and this one mostly sleeps.
BENCHMARK(BM_ServerLoadOf20Bots)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
