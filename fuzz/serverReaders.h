// The server's readers behind plain strings, for targets that also include
// the client's headers (the two name some ids alike).
#ifndef BRICKLORE_FUZZ_SERVER_READERS_H
#define BRICKLORE_FUZZ_SERVER_READERS_H

#include <string>
#include <utility>
#include <vector>

// Loads the server's element catalog from a game elements folder; false
// (with the reason) when it refuses the folder.
bool loadServerCatalog(const std::string &inDir, std::string *outError);

// parseHouseMap over the loaded catalog with sides 13..inMaxSize; on success
// the canonical text and whether every family member has a way out.
bool serverReadHouseMap(const std::string &inText, int inMaxSize, std::string *outWritten,
                        bool *outFamilyCanLeave);

// The loaded catalog: per object id its name and per state slot whether it
// is present and its property bits.
struct ServerObjectView {
    int id;
    std::string name;
    std::vector<std::pair<bool, unsigned long long>> states;
};
std::vector<ServerObjectView> serverObjects();
// The bit the server keeps for a properties.txt word, -1 for words it
// ignores.
int serverPropertyBit(const std::string &inWord);
std::vector<std::pair<int, std::string>> serverTools();

#endif
