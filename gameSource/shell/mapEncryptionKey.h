// The key of one house-map cipher request, from the shell's pointer
// samples (see makeMapEncryptionKey).
#ifndef BRICKLORE_MAP_ENCRYPTION_KEY_H
#define BRICKLORE_MAP_ENCRYPTION_KEY_H

#include <string>

// A new key, never the same twice in a run.
std::string getMapEncryptionKey();

#endif
