/*
 * Puts the server's element catalog and house map parser behind plain strings, numbers and
 * standard containers. One catalog, private to this file, backs the map reader and both listings,
 * so loadServerCatalog has to succeed before they are called. The property lookup does not go
 * through it.
 */
#include "serverReaders.h"

#include "ElementCatalog.h"
#include "GameFormats.h"

namespace {
ElementCatalog catalog;
}

bool loadServerCatalog(const std::string &inDir, std::string *outError) {
    return catalog.load(inDir, outError);
}

bool serverReadHouseMap(const std::string &inText, int inMaxSize, std::string *outWritten,
                        bool *outFamilyCanLeave) {
    HouseMap map;
    if (!parseHouseMap(inText, catalog, 13, inMaxSize, &map)) {
        // A refused map leaves both outputs as the caller set them.
        return false;
    }
    *outWritten = writeHouseMap(map, catalog);
    *outFamilyCanLeave = allFamilyHaveExitPaths(map, catalog);
    return true;
}

std::vector<ServerObjectView> serverObjects() {
    std::vector<ServerObjectView> out;
    for (const CatalogObject &object : catalog.objects()) {
        ServerObjectView view{object.id, object.name, {}};
        for (const CatalogObjectState &state : object.states) {
            // Absent states are pushed too, so an index here equals the catalog's slot index.
            view.states.push_back({state.present, (unsigned long long)state.properties});
        }
        out.push_back(view);
    }
    return out;
}

std::vector<std::pair<int, std::string>> serverTools() {
    std::vector<std::pair<int, std::string>> out;
    for (const CatalogElement &tool : catalog.tools()) {
        out.push_back({tool.id, tool.name});
    }
    return out;
}

int serverPropertyBit(const std::string &inWord) { return serverPropertyByName(inWord); }
