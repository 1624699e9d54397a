// bricklore-bots: robber bots that play a game server through the game's
// own protocol.
//
//   bricklore-bots --config SERVER_CONF --count N [--seconds S] [--fast]
//                  [--robberies K] [--log-dir DIR] [--server PATH]
//
// Accounts come from the server's administration commands on that
// configuration; each bot then plays over HTTP, in a process of its own,
// and writes what it did to its own log (DIR/botN.log, by default the
// folder "bots" beside the configuration).  Exits 0 when every bot ended
// well.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BotClient.h"
#include "RobberBot.h"
#include "ostrakit/util/log/AppLog.h"
#include "protocol/sharedServerSecret.h"
#include "protocol/ticketHash.h"
#include "sim/simRules.h"

namespace {

// The main loop polls this flag, and a signal handler may write it because of its type. Each
// forked bot has its own copy, so setting it in the parent tells the bots nothing; the loop has to
// send them a signal.
volatile sig_atomic_t gParentStop = 0;

// Installed before the forks, so the parent and every bot run this same handler, each on its own
// copies of the two flags. It only assigns, so a second signal changes nothing.
void onStopSignal(int) {
    gBotStopRequested = 1;
    gParentStop = 1;
}

void usage(FILE *inTo) {
    fprintf(inTo,
            "usage: bricklore-bots --config SERVER_CONF --count N [--seconds S] [--fast]\n"
            "                      [--robberies K] [--log-dir DIR] [--server PATH]\n"
            "  --count N      bots to run (1 to 200); accounts botI@localhost, made or reused\n"
            "  --seconds S    stop by themselves after S seconds\n"
            "  --fast         no human pauses\n"
            "  --robberies K  each bot stops after K robberies\n"
            "  --log-dir DIR  where the bots' logs go (default: bots/ beside the configuration)\n"
            "  --server PATH  the bricklore-server program for the account commands\n");
}

// "conf/server.conf" gives "conf" and a bare "server.conf" gives ".". "/server.conf" gives an
// empty text, which resolve() still turns into a path under the root.
std::string folderOf(const std::string &inPath) {
    size_t slash = inPath.rfind('/');
    return slash == std::string::npos ? "." : inPath.substr(0, slash);
}

// Paths in the configuration count from the configuration's own folder, not from the working
// directory; a leading slash leaves a path as it is.
std::string resolve(const std::string &inBase, const std::string &inPath) {
    return !inPath.empty() && inPath[0] == '/' ? inPath : inBase + "/" + inPath;
}

// For " a b \n", a is 1 and b is 3, so three characters from 1 are kept: "a b". Text of blanks
// alone has no first character to keep and gives an empty string.
std::string trim(const std::string &inText) {
    size_t a = inText.find_first_not_of(" \t\r\n");
    size_t b = inText.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? "" : inText.substr(a, b - a + 1);
}

// The server configuration's "key = value" lines.
bool readConfig(const std::string &inPath, std::map<std::string, std::string> *outValues) {
    FILE *file = fopen(inPath.c_str(), "r");
    if (file == nullptr) {
        return false;
    }
    char line[4096];
    while (fgets(line, sizeof(line), file) != nullptr) {
        std::string text = line;
        // The comment is cut off before the "=" is looked for, so "# port = 90" sets nothing and
        // no value can hold a "#". The split is at the first "=", so a value may contain more of
        // them. When a key comes twice, the later line wins.
        size_t hash = text.find('#');
        if (hash != std::string::npos) {
            text = text.substr(0, hash);
        }
        size_t eq = text.find('=');
        if (eq != std::string::npos) {
            (*outValues)[trim(text.substr(0, eq))] = trim(text.substr(eq + 1));
        }
    }
    fclose(file);
    return true;
}

// The first line of a file, without its line end.
bool readFirstLine(const std::string &inPath, std::string *outLine) {
    FILE *file = fopen(inPath.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::string text;
    // An int, since EOF must stay distinct from the byte 0xFF.
    int c;
    while ((c = fgetc(file)) != EOF && c != '\n') {
        text += (char)c;
    }
    fclose(file);
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    *outLine = text;
    return true;
}

// Runs an administration command; its standard output, trimmed, or empty
// when it failed.  Arguments are passed as they are, never through a shell.
std::string adminCommand(const std::string &inServer, const std::string &inConfig,
                         const std::vector<std::string> &inArgs) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return "";
    }
    pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return "";
    }
    if (child == 0) {
        // The command's standard output becomes the pipe. Its error output is dropped, so the
        // complaint of an adduser that fails does not reach the terminal.
        dup2(pipeEnds[1], 1);
        int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, 2);
        }
        close(pipeEnds[0]);
        // execvp wants a list of pointers ended by a null one. They point into strings that stay
        // alive until the program is replaced.
        std::vector<char *> argv;
        argv.push_back((char *)inServer.c_str());
        argv.push_back((char *)"--config");
        argv.push_back((char *)inConfig.c_str());
        for (const std::string &a : inArgs) {
            argv.push_back((char *)a.c_str());
        }
        argv.push_back(nullptr);
        execvp(inServer.c_str(), argv.data());
        // Reached only when execvp failed. _exit leaves alone the output buffers copied from the
        // parent, and 127 makes the parent return an empty result.
        _exit(127);
    }
    // The parent must give up its write end, or the read loop below would never see the end of the
    // output.
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    ssize_t got;
    // Reads to the end before waiting: a child blocked on a full pipe would never exit if the
    // parent sat in waitpid first.
    while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0) {
        output.append(buffer, (size_t)got);
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::string result = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? trim(output) : "";
    // The output can hold an account's code, so this copy is overwritten; result still carries it
    // to the caller.
    std::fill(output.begin(), output.end(), '\0');
    return result;
}

// Tries the folder of the running program first, then the path built in through the macro. The
// last resort is a bare name, which works because execvp searches PATH when a name has no slash.
std::string findServerProgram(const char *inArgv0) {
    char self[PATH_MAX];
    // readlink writes no closing null, so the string is built from the length n.
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string dir = n > 0 ? folderOf(std::string(self, (size_t)n)) : folderOf(inArgv0);
    for (const std::string &candidate :
         {dir + "/bricklore-server", std::string(BRICKLORE_SERVER_BINARY)}) {
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "bricklore-server";
}

}  // namespace

int main(int argc, char **argv) {
    std::string config, logDir, server;
    int count = 0, seconds = 0, robberies = 0;
    bool fast = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // An option that comes last without its value matches no branch below and ends in the
        // usage text and exit code 2.
        bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--config" && hasValue) {
            config = argv[++i];
        } else if (a == "--count" && hasValue) {
            count = atoi(argv[++i]);
        } else if (a == "--seconds" && hasValue) {
            seconds = atoi(argv[++i]);
        } else if (a == "--robberies" && hasValue) {
            robberies = atoi(argv[++i]);
        } else if (a == "--log-dir" && hasValue) {
            logDir = argv[++i];
        } else if (a == "--server" && hasValue) {
            server = argv[++i];
        } else if (a == "--fast") {
            fast = true;
        } else {
            usage(stderr);
            return 2;
        }
    }
    // atoi turns text that is no number into 0. For --count that is refused here; for --seconds
    // and --robberies 0 means no limit.
    if (config.empty() || count < 1 || count > 200 || seconds < 0 || robberies < 0) {
        usage(stderr);
        return 2;
    }
    std::map<std::string, std::string> settings;
    if (!readConfig(config, &settings)) {
        fprintf(stderr, "bricklore-bots: cannot read %s\n", config.c_str());
        return 1;
    }
    std::string base = folderOf(config);
    // count() is asked first because [] on a map would add an empty entry for a missing key.
    std::string listen = settings.count("listen") ? settings["listen"] : "127.0.0.1";
    if (listen == "0.0.0.0" || listen.empty()) {
        listen = "127.0.0.1";
    }
    std::string port = settings.count("port") ? settings["port"] : "8080";
    std::string url = settings.count("public_base_url") ? settings["public_base_url"]
                                                        : "http://" + listen + ":" + port;
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    std::string secret;
    if (!settings.count("shared_server_secret_file") ||
        !readFirstLine(resolve(base, settings["shared_server_secret_file"]), &secret)) {
        fprintf(stderr, "bricklore-bots: the configuration names no readable shared secret\n");
        return 1;
    }
    // A version written in the configuration wins over one in a file. The comparison comes before
    // any account is touched or any bot started.
    std::string version =
        settings.count("ticket_hash_version") ? settings["ticket_hash_version"] : "";
    if (version.empty() && settings.count("ticket_hash_version_file")) {
        readFirstLine(resolve(base, settings["ticket_hash_version_file"]), &version);
        version = trim(version);
    }
    if (atoi(version.c_str()) != ticketHashVersionNumber) {
        fprintf(stderr, "bricklore-bots: the server's ticket version is not the game's (%d)\n",
                ticketHashVersionNumber);
        return 1;
    }
    std::string elements = resolve(
        base, settings.count("game_elements_dir") ? settings["game_elements_dir"] : "gameElements");
    // The simulation's notes on every step would swamp the bots' logs (and
    // slow the planner); warnings and errors are kept.
    AppLog::setLoggingLevel(Log::WARNING_LEVEL);
    // Loaded once, before the forks, so each bot starts with the rules already in its memory.
    SimRules rules;
    if (!rules.loadFromFolder(elements.c_str())) {
        fprintf(stderr, "bricklore-bots: no game elements in %s\n", elements.c_str());
        return 1;
    }
    if (logDir.empty()) {
        logDir = base + "/bots";
    }
    // The result is not looked at, as the folder may exist already; if it could not be made,
    // opening bots.log below fails and ends the run.
    mkdir(logDir.c_str(), 0700);
    if (server.empty()) {
        server = findServerProgram(argv[0]);
    }
    std::string parentLogPath = logDir + "/bots.log";
    FILE *parentLog = fopen(parentLogPath.c_str(), "a");
    if (parentLog == nullptr) {
        fprintf(stderr, "bricklore-bots: cannot write %s\n", parentLogPath.c_str());
        return 1;
    }
    BotLog log(parentLog);

    // Accounts: made the first time, and given a new code when they exist
    // (the code lives only in this process's memory).
    std::vector<std::string> emails, codes;
    // Bot i finds its address and code at index i - 1 of the two lists. One account that can be
    // neither made nor given a new code ends the run before any bot has started.
    for (int i = 1; i <= count; i++) {
        std::string email = "bot" + std::to_string(i) + "@localhost";
        std::string code = adminCommand(server, config, {"adduser", email});
        if (code.empty()) {
            code = adminCommand(server, config, {"newcode", email});
        }
        if (code.empty()) {
            fprintf(stderr, "bricklore-bots: %s cannot make or reuse the account %s\n",
                    server.c_str(), email.c_str());
            return 1;
        }
        emails.push_back(email);
        codes.push_back(code);
    }
    log.line("starting %d bots against %s%s", count, url.c_str(), fast ? " (fast)" : "");

    // Set after the account commands, so until here Ctrl-C simply ends the program, and before the
    // forks, so the bots inherit the handler.
    struct sigaction stop = {};
    stop.sa_handler = onStopSignal;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    // Writing to a connection the other side has closed then returns an error instead of killing
    // the process. The bots inherit this too.
    signal(SIGPIPE, SIG_IGN);

    std::vector<pid_t> children;
    for (int i = 1; i <= count; i++) {
        pid_t child = fork();
        if (child < 0) {
            log.line("cannot start bot %d", i);
            continue;
        }
        if (child == 0) {
            fclose(parentLog);
            std::string path = logDir + "/bot" + std::to_string(i) + ".log";
            FILE *file = fopen(path.c_str(), "a");
            if (file == nullptr) {
                _exit(1);
            }
            // Everything the game's code prints goes to the bot's own log.
            fflush(stdout);
            // Both streams share the log's open file, which is in append mode, so their writes
            // land at its end and do not overwrite the bot's own lines.
            dup2(fileno(file), 1);
            dup2(fileno(file), 2);
            setvbuf(stdout, nullptr, _IOLBF, 0);  // in order with the bot's own lines
            setSharedServerSecret(secret.c_str());
            // This is the bot's own copy after the fork; the parent's string stays whole for the
            // bots still to be started.
            std::fill(secret.begin(), secret.end(), '\0');
            BotLog botLog(file);
            BotPersona persona = personaFor(i);
            persona.fast = fast;
            persona.robberyLimit = robberies;
            {
                // The inner braces destroy the bot and the client, which were given botLog, before
                // its file is closed.
                BotClient client(url, emails[(size_t)i - 1], codes[(size_t)i - 1], &botLog);
                // Each bot inherits the codes of all accounts, so the whole list is overwritten,
                // but only once the client has been built with its own.
                for (std::string &c : codes) {
                    std::fill(c.begin(), c.end(), '\0');
                }
                RobberBot bot(&rules, &client, &botLog, persona);
                bot.run();
            }
            // _exit flushes no stdio buffers, so what the game's code printed must be written out
            // here.
            fflush(stdout);
            fclose(file);
            _exit(0);
        }
        children.push_back(child);
    }
    // The parent may wipe codes and secret only after the last fork, since every bot takes them
    // from its inherited copy.
    for (std::string &c : codes) {
        std::fill(c.begin(), c.end(), '\0');
    }
    std::fill(secret.begin(), secret.end(), '\0');

    auto started = std::chrono::steady_clock::now();
    bool forwarded = false;
    std::chrono::steady_clock::time_point forwardedAt;
    size_t running = children.size();
    bool allWell = true;
    while (running > 0) {
        int status = 0;
        // WNOHANG returns at once when no bot has ended, which leaves the loop free to check the
        // time and the stop flag.
        pid_t done = waitpid(-1, &status, WNOHANG);
        if (done > 0) {
            running--;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                log.line("bot process %d ended abnormally (status %d)", (int)done, status);
                allWell = false;
            }
            // Looks for the next ended bot without sleeping, so many that end together are
            // collected in one go.
            continue;
        }
        auto now = std::chrono::steady_clock::now();
        // With --seconds 60 the bots get SIGTERM after about 60 seconds, and those still running
        // about 120 seconds later are killed. The steady clock keeps this right when the system
        // time is changed.
        bool timeUp = seconds > 0 && now - started >= std::chrono::seconds(seconds);
        if ((gParentStop || timeUp) && !forwarded) {
            forwarded = true;
            forwardedAt = now;
            log.line("stopping the bots");
            for (pid_t child : children) {
                kill(child, SIGTERM);
            }
        }
        // A bot finishes its robbery first; one that hangs is not waited for
        // for ever.
        if (forwarded && now - forwardedAt > std::chrono::seconds(120)) {
            // SIGKILL cannot be caught, so a bot ended this way counts as abnormal above and the
            // run returns 1.
            for (pid_t child : children) {
                kill(child, SIGKILL);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    log.line("all bots stopped");
    fclose(parentLog);
    // A bot that crashed (or had to be killed) is a failure of the whole run.
    return allWell ? 0 : 1;
}
