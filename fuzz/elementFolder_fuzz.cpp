// Game element folders as players may edit them.  The input is a small
// archive of files (path NUL, content length as two bytes little-endian,
// content; again and again); it is laid out as a game
// elements folder, which every reader of element folders then reads: the
// element loaders (house objects, tools, gallery, rules), the simulation's
// rule book from the folder (as the server's replays and the re-simulator
// read it) and the server's own catalog.  None may crash, and the server
// must know the objects, states and properties the client knows: when the
// two read the folder differently, the server judges a house by other rules
// than the client that built it.
#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "elements/galleryObjects.h"
#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/houseTransitions.h"
#include "elements/tools.h"
#include "fuzzSupport.h"
#include "serverReaders.h"
#include "sim/simRules.h"

namespace {

std::string root;

void quietProblems(const char *, const char *) {}

// A relative path of at most four plain parts, or "" when it is none.
std::string safePath(const std::string &inPath) {
    std::string out;
    int parts = 0;
    size_t start = 0;
    while (start <= inPath.size()) {
        size_t end = inPath.find('/', start);
        if (end == std::string::npos) end = inPath.size();
        std::string part = inPath.substr(start, end - start);
        if (!part.empty()) {
            if (part == "." || part == ".." || part.size() > 40 || ++parts > 4) return "";
            out += (out.empty() ? "" : "/") + part;
        }
        start = end + 1;
    }
    return out;
}

void writeFile(const std::string &inRelative, const std::string &inContent) {
    std::string path = root;
    size_t start = 0;
    while (true) {
        size_t slash = inRelative.find('/', start);
        if (slash == std::string::npos) break;
        path = root + "/" + inRelative.substr(0, slash);
        mkdir(path.c_str(), 0700);
        start = slash + 1;
    }
    FILE *file = fopen((root + "/" + inRelative).c_str(), "wb");
    if (file != nullptr) {
        fwrite(inContent.data(), 1, inContent.size(), file);
        fclose(file);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setElementProblemHandler(quietProblems);
    // The game's own pass checks signature files too (a mismatch is reported,
    // never fatal here); the book and the catalog read without the checks.
    setElementSignatureKey("fuzz-signature-key");
    setElementSignaturesChecked(true);
    root = makeScratchFolder("elements") + "/gameElements";
    atexit([] {
        freeHouseTransitions();
        freeGalleryObjects();
        freeTools();
        freeHouseObjects();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    removeTree(root);
    mkdir(root.c_str(), 0700);
    size_t pos = 0;
    for (int files = 0; pos < inSize && files < 64; files++) {
        const uint8_t *nul = (const uint8_t *)memchr(inData + pos, 0, inSize - pos);
        if (nul == nullptr || (size_t)(nul - inData) + 3 > inSize) break;
        std::string path = safePath(std::string((const char *)inData + pos, nul - (inData + pos)));
        size_t at = (size_t)(nul - inData) + 1;
        size_t length = inData[at] | (inData[at + 1] << 8);
        at += 2;
        if (length > inSize - at) length = inSize - at;
        if (!path.empty()) writeFile(path, std::string((const char *)inData + at, length));
        pos = at + length;
    }

    // The book and the server's catalog read the folder through the loaders
    // and leave them empty.
    SimRules book;
    book.loadFromFolder(root.c_str());
    std::string error;
    bool served = loadServerCatalog(root, &error);

    setGameElementsFolder(root.c_str());
    initHouseObjects();
    initTools();
    initGalleryObjects();
    initHouseTransitions();

    for (int i = 0; i < getNumHouseObjectRecords(); i++) {
        const houseObjectRecord *r = getHouseObjectRecordAt(i);
        FUZZ_CHECK(book.isObjectKnown(r->id), "the book lacks object %d", r->id);
        for (int s = 0; s < r->numStates; s++) {
            for (int p = 0; p < endPropertyID; p++) {
                FUZZ_CHECK(book.isPropertySet(r->id, s, (propertyID)p) ==
                               isPropertySet(r->id, s, (propertyID)p),
                           "object %d state %d property %d: book and loaders differ", r->id, s, p);
            }
            FUZZ_CHECK(book.getNumOrientations(r->id, s) == getNumOrientations(r->id, s),
                       "object %d state %d: orientations differ", r->id, s);
        }
    }

    if (served) {
        std::map<int, ServerObjectView> server;
        for (const ServerObjectView &o : serverObjects()) server[o.id] = o;
        for (int i = 0; i < getNumHouseObjectRecords(); i++) {
            const houseObjectRecord *r = getHouseObjectRecordAt(i);
            auto found = server.find(r->id);
            FUZZ_CHECK(found != server.end(), "object %d (%s) is unknown to the server", r->id,
                       r->name);
            const ServerObjectView &o = found->second;
            FUZZ_CHECK(o.name == r->name, "object %d: client name %s, server name %s", r->id,
                       r->name, o.name.c_str());
            for (int s = 0; s < r->numStates; s++) {
                bool clientPresent = r->states[s].numOrientations > 0;
                bool serverPresent = s < (int)o.states.size() && o.states[s].first;
                FUZZ_CHECK(clientPresent == serverPresent,
                           "object %d state %d: present on the client %d, on the server %d", r->id,
                           s, (int)clientPresent, (int)serverPresent);
                if (!clientPresent) continue;
                for (int p = 0; p < endPropertyID; p++) {
                    std::string word = getPropertyName((propertyID)p);
                    int bit = serverPropertyBit(word);
                    if (bit < 0) continue;
                    bool serverSet = (o.states[s].second >> bit) & 1;
                    FUZZ_CHECK(serverSet == r->states[s].properties[p],
                               "object %d state %d property %s: client %d, server %d", r->id, s,
                               word.c_str(), (int)r->states[s].properties[p], (int)serverSet);
                }
            }
            server.erase(found);
        }
        FUZZ_CHECK(server.empty(), "the server knows object %d (%s), the client does not",
                   server.empty() ? 0 : server.begin()->first,
                   server.empty() ? "" : server.begin()->second.name.c_str());

        std::map<int, std::string> tools;
        for (const auto &t : serverTools()) tools[t.first] = t.second;
        for (int i = 0; i < getNumToolRecords(); i++) {
            const toolRecord *t = getToolRecordAt(i);
            FUZZ_CHECK(tools.count(t->id) == 1 && tools[t->id] == t->name,
                       "tool %d (%s) is not the server's", t->id, t->name);
            tools.erase(t->id);
        }
        FUZZ_CHECK(tools.empty(), "the server knows tool %d, the client does not",
                   tools.empty() ? 0 : tools.begin()->first);
    }
    // Nothing of this input stays: libFuzzer takes an input that leaves more
    // allocations than it freed for a leak and runs it again to check.
    unloadServerCatalog();
    freeHouseTransitions();
    freeGalleryObjects();
    freeTools();
    freeHouseObjects();
    return 0;
}
