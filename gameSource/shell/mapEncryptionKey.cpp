/*
 * Builds each key from the pointer samples, the game time and a running count, which rises after
 * every call.
 */
#include "shell/mapEncryptionKey.h"

#include "ostrakit/game/game.h"
#include "protocol/sha1Encryption.h"
#include "shell/gameShell.h"
#include "shell/ownedString.h"

namespace {

int keysMade = 0;

}  // namespace

std::string getMapEncryptionKey() {
    std::string key = ownedString(
        makeMapEncryptionKey(mouseDataBuffer, mouseDataBufferSize, keysMade, game_time(nullptr)));
    keysMade++;
    return key;
}
