/*
 * Feeds the mouse samples, the clock and a running count into each key, so requests within one
 * second still differ.
 */
#include "shell/mapEncryptionKey.h"

#include "ostrakit/game/game.h"
#include "protocol/sha1Encryption.h"
#include "shell/gameShell.h"

namespace {

int keysMade = 0;

}  // namespace

char *getMapEncryptionKey() {
    char *key = makeMapEncryptionKey(mouseDataBuffer, mouseDataBufferSize, keysMade,
                                     game_time(nullptr));
    keysMade++;
    return key;
}
