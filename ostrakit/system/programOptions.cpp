/*
 * Scans the arguments for the two early options and derives a display name from argv[0], without
 * allocating or changing anything.
 */
#include "ostrakit/system/programOptions.h"

#include <string.h>

ProgramOption findProgramOption(int inNumArgs, char **inArgs) {
    // The first match wins, so "--version --help" gives the version, while "-- --help" gives none.
    for (int i = 1; i < inNumArgs && inArgs[i] != nullptr; i++) {
        const char *a = inArgs[i];
        if (strcmp(a, "--") == 0) {
            break;
        }
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            return PROGRAM_OPTION_HELP;
        }
        if (strcmp(a, "--version") == 0) {
            return PROGRAM_OPTION_VERSION;
        }
    }
    return PROGRAM_OPTION_NONE;
}

const char *programName(int inNumArgs, char **inArgs, const char *inFallback) {
    if (inNumArgs < 1 || inArgs[0] == nullptr || inArgs[0][0] == '\0') {
        return inFallback;
    }
    const char *slash = strrchr(inArgs[0], '/');
    const char *name = slash != nullptr ? slash + 1 : inArgs[0];
    // The result points into argv[0] or is inFallback itself, so it must not be freed. A path
    // ending in a slash leaves an empty name and takes the fallback.
    return name[0] != '\0' ? name : inFallback;
}
