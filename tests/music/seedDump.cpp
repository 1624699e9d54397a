// Prints the piece of each seed given on the command line, one line each:
// the seed, the four loop lengths, then every set toggle as part:row:column.
#include <stdio.h>
#include <stdlib.h>

#include "music/musicPlayer.h"
#include "music/musicPlayerState.h"
#include "ostrakit/util/log/AppLog.h"

using namespace music;

int main(int inArgc, char **inArgv) {
    AppLog::setLoggingLevel(Log::DEACTIVATE_LEVEL);
    initMusicPlayer();
    for (int i = 1; i < inArgc; i++) {
        int seed = (int)strtol(inArgv[i], nullptr, 10);
        setMusicFromSeed(seed);
        printf("%d", seed);
        for (int p = 0; p < numParts; p++) printf(" %d", partLengths[p]);
        for (int p = 0; p < numParts; p++) {
            for (int r = 0; r < h; r++) {
                for (int c = 0; c < w; c++) {
                    if (noteToggles[p][r][c]) printf(" %d:%d:%d", p, r, c);
                }
            }
        }
        printf("\n");
    }
    freeMusicPlayer();
    return 0;
}
