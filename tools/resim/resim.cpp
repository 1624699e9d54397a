// bricklore-resim: replays one robbery headless and prints its outcome and
// the server's verdict on it.
//
//   bricklore-resim [--elements DIR] --map FILE --moves FILE
//                   [--wife-money N] [--backpack LIST] [--trace]
//
// FILE may be "-" for standard input (for one of the two).  The verdict
// and the outcome are printed as "key value" lines, the final map last;
// the exit status is 3 when the server would refuse the robbery.  --trace
// also prints the simulation's trace lines (each tool use) before them.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "brickloreVersion.h"
#include "ostrakit/system/programOptions.h"
#include "ostrakit/util/log/AppLog.h"
#include "sim/resimulateRobbery.h"
#include "sim/simRules.h"

static bool readAll(const char *inPath, std::string *outText) {
    FILE *f = strcmp(inPath, "-") == 0 ? stdin : fopen(inPath, "rb");
    if (f == nullptr) {
        return false;
    }
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) {
        outText->append(buffer, n);
    }
    if (f != stdin) {
        fclose(f);
    }
    while (!outText->empty() &&
           (outText->back() == '\n' || outText->back() == '\r' || outText->back() == ' ')) {
        outText->pop_back();
    }
    return true;
}

static void printUsage(FILE *inTo) {
    fprintf(inTo,
            "usage: bricklore-resim [--elements DIR] --map FILE --moves FILE\n"
            "                       [--wife-money N] [--backpack LIST] [--trace]\n");
}

// Returns the exit code for a bad command line, so main can report and leave with a single return
// usage().
static int usage() {
    printUsage(stderr);
    return 2;
}

int main(int argc, char **argv) {
    const char *elements = "data/gameElements";
    const char *mapPath = nullptr, *movesPath = nullptr, *backpack = nullptr;
    int wifeMoney = 0;
    switch (findProgramOption(argc, argv)) {
        case PROGRAM_OPTION_HELP:
            printUsage(stdout);
            printf(
                "Replays the move list on the house map with the rules of the element\n"
                "folder (default data/gameElements) and prints the server's verdict\n"
                "(accept, or refuse and why) and the outcome as \"key value\" lines,\n"
                "the final map last; exits with 3 when the server would refuse it.\n"
                "FILE may be - for standard input (for one of the two).\n"
                "  --help, --version  show this text or the version and exit\n");
            return 0;
        case PROGRAM_OPTION_VERSION:
            printf("bricklore-resim %s\n", BRICKLORE_VERSION);
            return 0;
        case PROGRAM_OPTION_NONE:
            break;
    }
    AppLog::setLoggingLevel(Log::WARNING_LEVEL);
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--trace") == 0) {
            AppLog::setLoggingLevel(Log::TRACE_LEVEL);
            continue;
        }
        if (i + 1 >= argc) {
            return usage();
        }
        if (strcmp(argv[i], "--elements") == 0) {
            elements = argv[++i];
        } else if (strcmp(argv[i], "--map") == 0) {
            mapPath = argv[++i];
        } else if (strcmp(argv[i], "--moves") == 0) {
            movesPath = argv[++i];
        } else if (strcmp(argv[i], "--wife-money") == 0) {
            char *end;
            long v = strtol(argv[++i], &end, 10);
            if (*end != '\0') {
                return usage();
            }
            wifeMoney = (int)v;
        } else if (strcmp(argv[i], "--backpack") == 0) {
            backpack = argv[++i];
        } else {
            return usage();
        }
    }
    if (mapPath == nullptr || movesPath == nullptr ||
        (strcmp(mapPath, "-") == 0 && strcmp(movesPath, "-") == 0)) {
        return usage();
    }
    std::string map, moves;
    if (!readAll(mapPath, &map) || !readAll(movesPath, &moves)) {
        fprintf(stderr, "bricklore-resim: cannot read the map or the move list\n");
        return 1;
    }
    SimRules rules;
    if (!rules.loadFromFolder(elements)) {
        fprintf(stderr, "bricklore-resim: no house objects in %s\n", elements);
        return 1;
    }
    ResimOutcome outcome;
    ResimVerdict verdict;
    if (!resimulateAndJudge(&rules, map.c_str(), moves.c_str(), wifeMoney, backpack, &outcome,
                            &verdict)) {
        fprintf(stderr,
                "bricklore-resim: %s is not a house map (it needs at least 13 x 13 cells "
                "joined by '#')\n",
                strcmp(mapPath, "-") == 0 ? "standard input" : mapPath);
        return 1;
    }
    // Trace lines go to standard output too; keep the outcome block last
    // and whole.
    fflush(stdout);
    fputs("--- outcome\n", stdout);
    fputs(formatResimVerdict(verdict).c_str(), stdout);
    fputs(formatResimOutcome(outcome).c_str(), stdout);
    return verdict.accepted ? 0 : 3;
}
