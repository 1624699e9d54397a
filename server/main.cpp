// bricklore-server: the local game server and reflector, and its
// administration commands.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Database.h"
#include "ElementCatalog.h"
#include "GameServer.h"
#include "HttpFrontend.h"
#include "PlayValidator.h"
#include "ServerConfig.h"
#include "ServerCrypto.h"
#include "ServerLog.h"
#include "brickloreVersion.h"
#include "ostrakit/system/programOptions.h"
#include "ostrakit/util/log/Log.h"
#include "sim/simRules.h"

namespace {

// Runs one command given on the command line and reports through its exit status: 0 when it
// worked, 1 when it failed, 2 when the command line was wrong. Each command passes the same start
// first: configuration and secrets, element catalog, database, validator, then a GameServer built
// on all of them. The administration commands then make a call or two on that server and print the
// result. Only serve goes on to open further database connections and hand a list of writers to
// the HTTP front end. Error texts travel back in one shared string and are printed to standard
// error, so standard output holds just results.
void usage(FILE *inTo = stderr) {
    fprintf(inTo,
            "usage: bricklore-server [--config FILE] COMMAND\n"
            "  serve                         run the reflector and game server\n"
            "  adduser EMAIL [--admin] [--json]  create an account, print its download code\n"
            "  setadmin EMAIL 0|1            change an account's admin flag\n"
            "  checkcode EMAIL               exit 0 when standard input holds the account's\n"
            "                                download code, 1 when not\n"
            "  newcode EMAIL                 give the account a new download code, print it\n"
            "  setmode normal|going_down|shutdown [REASON]\n"
            "  seed N [--random]             add N houses of non-player owners, designed\n"
            "                                (levels 1 to 5 in turn) or randomly furnished\n"
            "The configuration defaults to server.conf in the current folder.\n"
            "  --help, --version             show this text or the version and exit\n");
}

// Must list the same words that main has branches for. A command added there but not here is
// refused as unknown before its branch is reached.
bool isCommand(const std::string &inWord) {
    return inWord == "serve" || inWord == "adduser" || inWord == "setadmin" ||
           inWord == "checkcode" || inWord == "newcode" || inWord == "setmode" || inWord == "seed";
}

// Tells whether a text can stand between JSON quotes without escaping. The cast matters where char
// is signed: the UTF-8 byte 0xC3 would be -61 there, count as below 32 and get the text refused as
// a control character.
bool jsonSafe(const std::string &inText) {
    for (char c : inText) {
        if (c == '"' || c == '\\' || (unsigned char)c < 32) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The order of the early steps matters. The file mask affects only files created after it is set,
// so it comes before the database is opened, and the memory pool limit is set before serving
// begins.
int main(int argc, char **argv) {
    // Answered before any configuration is read.
    switch (findProgramOption(argc, argv)) {
        case PROGRAM_OPTION_HELP:
            // Help that was asked for is a result, so it goes to standard output with status 0.
            // After a wrong command line the same text goes to standard error with status 2.
            usage(stdout);
            return 0;
        case PROGRAM_OPTION_VERSION:
            printf("bricklore-server %s\n", BRICKLORE_VERSION);
            return 0;
        case PROGRAM_OPTION_NONE:
            break;
    }
    // Everything the server writes (database, keys) is the owner's alone.
    umask(077);
    // Two memory pools for every thread: with one per replay thread, what
    // each longest check-in freed stayed with its thread, and the server's
    // memory grew by that for every thread that replayed one.
    mallopt(M_ARENA_MAX, 2);
    // Warnings and errors of the shared game code only: no line per
    // replayed move.
    routeGameLogToServerLog(Log::WARNING_LEVEL);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string configPath = "server.conf";
    // Accepted only as the first argument. Both words are removed so that the command is at
    // args[0] either way: "--config a.conf seed 5" becomes "seed 5". A lone "--config" stays in
    // place and is refused below as an unknown command.
    if (args.size() >= 2 && args[0] == "--config") {
        configPath = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    // Checked before anything is loaded, so a mistyped command needs neither a configuration nor a
    // database to be told so. The number of arguments is checked later, by each command's own
    // branch.
    if (args.empty() || !isCommand(args[0])) {
        if (!args.empty()) {
            fprintf(stderr, "bricklore-server: unknown command %s\n", args[0].c_str());
        }
        usage();
        return 2;
    }
    const std::string command = args[0];

    ServerConfig config;
    std::string error;
    // The secrets are loaded into the same config, and only once the configuration itself was
    // read. Whichever step fails first leaves its text in error.
    if (!loadServerConfig(configPath, &config, &error) || !loadServerSecrets(&config, &error)) {
        fprintf(stderr, "bricklore-server: %s\n", error.c_str());
        return 1;
    }
    ElementCatalog catalog;
    if (!catalog.load(config.gameElementsDir, &error)) {
        fprintf(stderr, "bricklore-server: game elements: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<Database> db = openDatabase(config.databasePath, &error);
    if (!db) {
        fprintf(stderr, "bricklore-server: %s\n", error.c_str());
        return 1;
    }
    // The same elements folder the game plays with: any difference in rules
    // would make honest robberies replay differently.
    SimRules rules;
    std::unique_ptr<PlayValidator> validator;
    // Only the exact word "replay" loads the rules here. With any other value the format validator
    // is used and rules stays empty, which the seed command has to make up for further down.
    if (config.verifyMode == "replay") {
        if (!rules.loadFromFolder(config.gameElementsDir.c_str())) {
            fprintf(stderr, "bricklore-server: game elements: no simulation rules in %s\n",
                    config.gameElementsDir.c_str());
            return 1;
        }
        validator.reset(new ReplayPlayValidator(catalog, rules));
    } else {
        validator.reset(new FormatPlayValidator(catalog));
    }
    // The server gets plain pointers to the database and the validator. Both are declared before
    // it, so they are destroyed after it; keep that order when moving these lines.
    GameServer server(config, catalog, db.get(), validator.get());
    if (!server.init(command == "serve", &error)) {
        fprintf(stderr, "bricklore-server: %s\n", error.c_str());
        return 1;
    }

    if (command == "serve" && args.size() == 1) {
        serverLogInfo("%zu house objects, %zu tools, %zu paintings; robberies judged: %s",
                      catalog.objects().size(), catalog.tools().size(), catalog.paintings().size(),
                      validator->mode());
        if (catalog.objectIDByName("wall_exterior") < 0) {
            serverLogError("no permanent wall_exterior object: new houses use filler walls");
        }
        // Widened before the multiplication so that the byte count is worked out in 64 bits: a
        // limit of 4194304 KB is 4294967296 bytes, more than a 32-bit int holds.
        if (!db->startBackgroundWork((long long)config.walLimitKB * 1024, &error)) {
            fprintf(stderr, "bricklore-server: %s\n", error.c_str());
            return 1;
        }
        // Check-ins are replayed on a snapshot read by a connection of its
        // own, outside the lock that orders the writes.
        std::unique_ptr<Database> reader = openDatabase(config.databasePath, &error);
        if (!reader) {
            fprintf(stderr, "bricklore-server: %s\n", error.c_str());
            return 1;
        }
        // Ownership stays with reader in this block, so it has to live until runHttpFrontend has
        // returned.
        server.setSnapshotReader(reader.get());
        // PostgreSQL takes several writers side by side, each on a
        // connection of its own; SQLite has one.
        std::vector<std::unique_ptr<Database>> writerDatabases;
        // Declared after writerDatabases on purpose: locals are destroyed in reverse order, so
        // each sibling goes before the connection it was given.
        std::vector<std::unique_ptr<GameServer>> siblings;
        std::vector<GameServer *> writers = {&server};
        if (db->kind() == Database::Kind::POSTGRES) {
            // Starts at 1 because the main server is already the first writer. With
            // databaseWriters at 4 this adds three siblings, and with 1 or less it adds none.
            for (int i = 1; i < config.databaseWriters; i++) {
                writerDatabases.push_back(openDatabase(config.databasePath, &error));
                if (!writerDatabases.back()) {
                    fprintf(stderr, "bricklore-server: %s\n", error.c_str());
                    return 1;
                }
                siblings.push_back(server.sibling(writerDatabases.back().get()));
                writers.push_back(siblings.back().get());
            }
        }
        FrontendLimits limits;
        limits.requestTimeoutSeconds = config.requestTimeoutSeconds;
        limits.maxConnections = config.maxConnections;
        // Serving happens inside this call, and whatever it returns ends the process. All that the
        // writers point to is still alive here.
        if (!runHttpFrontend(writers, config.listenAddress, config.port, limits, &error)) {
            fprintf(stderr, "bricklore-server: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "adduser" && args.size() >= 2) {
        bool admin = false, json = false;
        // The flags may come in either order. An unknown one ends the command here, before any
        // account has been created.
        for (size_t i = 2; i < args.size(); i++) {
            if (args[i] == "--admin") {
                admin = true;
            } else if (args[i] == "--json") {
                json = true;
            } else {
                usage();
                return 2;
            }
        }
        std::string code;
        if (!server.addUser(args[1], admin, &code, &error)) {
            fprintf(stderr, "bricklore-server: adduser: %s\n", error.c_str());
            return 1;
        }
        // The one place the code is ever shown.
        if (json && jsonSafe(args[1])) {
            // The address is copied in as it stands, which is why jsonSafe had to approve it
            // first.
            printf("{\"email\":\"%s\",\"download_code\":\"%s\",\"admin\":%d}\n", args[1].c_str(),
                   code.c_str(), admin ? 1 : 0);
        } else {
            // Also reached with --json when the address would break the quoting. The account
            // exists by then, so the code is still printed, as a bare line.
            printf("%s\n", code.c_str());
        }
        wipeString(&code);
        return 0;
    }
    // Only the exact words 0 and 1 are taken. Anything else matches no branch and ends at the
    // usage text with status 2.
    if (command == "setadmin" && args.size() == 3 && (args[2] == "0" || args[2] == "1")) {
        if (!server.setAdmin(args[1], args[2] == "1", &error)) {
            fprintf(stderr, "bricklore-server: setadmin: %s\n", error.c_str());
            return 1;
        }
        printf("%s is %s an admin\n", args[1].c_str(), args[2] == "1" ? "now" : "no longer");
        return 0;
    }
    if (command == "checkcode" && args.size() == 2) {
        // From standard input: a code on the command line is visible to
        // every user of the machine.
        std::string code;
        // An int, not a char, so that EOF stays distinct from each byte value that can be read.
        int c;
        // Blanks and line ends are dropped wherever they stand, so "ab cd" and a newline give
        // "abcd". The size limit bounds what endless input can make the process store.
        while ((c = getchar()) != EOF && code.size() < 256) {
            if (c != '\n' && c != '\r' && c != ' ' && c != '\t') {
                code += (char)c;
            }
        }
        bool known = server.checkDownloadCode(args[1], code);
        // Wiped before the result is looked at, so that both ways out are covered by one call.
        wipeString(&code);
        if (!known) {
            fprintf(stderr, "bricklore-server: checkcode: not the download code of %s\n",
                    args[1].c_str());
            return 1;
        }
        return 0;
    }
    if (command == "newcode" && args.size() == 2) {
        std::string code;
        if (!server.newDownloadCode(args[1], &code, &error)) {
            fprintf(stderr, "bricklore-server: newcode: %s\n", error.c_str());
            return 1;
        }
        printf("%s\n", code.c_str());
        wipeString(&code);
        return 0;
    }
    if (command == "setmode" && (args.size() == 2 || args.size() == 3)) {
        if (!server.setMode(args[1], args.size() == 3 ? args[2] : "", &error)) {
            fprintf(stderr, "bricklore-server: setmode: %s\n", error.c_str());
            return 1;
        }
        printf("server mode is now %s\n", args[1].c_str());
        return 0;
    }
    // Worked out ahead of the branch because it decides whether a third argument is allowed: "seed
    // 5 --random" passes, "seed 5 other" falls through to the usage text.
    bool randomSeed = command == "seed" && args.size() == 3 && args[2] == "--random";
    if (command == "seed" && (args.size() == 2 || randomSeed)) {
        // atoi gives 0 for text that doesn't start with a number, so a word in place of the count
        // is refused by the same range check.
        int count = atoi(args[1].c_str());
        if (count < 1 || count > 1000000) {
            fprintf(stderr, "bricklore-server: seed: give a count from 1 to 1000000\n");
            return 2;
        }
        // Designed houses need the rules even when the server only checks formats. An object 0
        // already known means that replay mode loaded them above, and they are not read twice.
        if (!randomSeed) {
            // Designs are proven on the rule book the robberies replay on.
            if (!rules.isObjectKnown(0) && !rules.loadFromFolder(config.gameElementsDir.c_str())) {
                fprintf(stderr, "bricklore-server: seed: no simulation rules in %s\n",
                        config.gameElementsDir.c_str());
                return 1;
            }
            server.setDesignRules(&rules);
        }
        // Progress on a terminal only: a script or a log gets the last line.
        std::function<void(int)> progress;
        if (isatty(STDERR_FILENO)) {
            // The carriage return makes each call write over the line before, and the newline
            // follows only at the last house. The percentage is cut, not rounded: 2 of 3 houses
            // show as 66.
            progress = [count](int inMade) {
                fprintf(stderr, "\rseeding: %d of %d houses (%d %%)", inMade, count,
                        (int)(inMade * 100LL / count));
                if (inMade == count) {
                    fputc('\n', stderr);
                }
            };
        }
        if (!server.seedHouses(count, &error, progress)) {
            // A failure can leave the progress line without its newline, so the error would be
            // printed onto its end. An empty function tests as false, and then no line was
            // started.
            if (progress) {
                fputc('\n', stderr);
            }
            fprintf(stderr, "bricklore-server: seed: %s\n", error.c_str());
            return 1;
        }
        printf("added %d house%s of non-player owners\n", count, count == 1 ? "" : "s");
        return 0;
    }
    // Reached by known commands with wrong arguments, such as "serve now" or "setadmin" without a
    // flag.
    usage();
    return 2;
}
