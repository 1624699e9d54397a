// What the server needs to know about the game elements: ids, names and the
// property flags of every house object state, and the tool and painting ids.
// Read from the same gameElements folder the client ships, by the game's own
// element loaders, so both sides know the same elements.
#ifndef BRICKLORE_SERVER_ELEMENT_CATALOG_H
#define BRICKLORE_SERVER_ELEMENT_CATALOG_H

#include <cstdint>
#include <string>
#include <vector>

// The property flags the server's rules look at (values as in properties.txt
// order).
enum ServerProperty {
    kPermanent = 0,
    kMandatory = 1,
    kFamily = 2,
    kDeadFamily = 3,
    kWife = 4,
    kSon = 5,
    kDaughter = 6,
    kBlocking = 7,
    kStuck = 16,
    kNoAutoRevert = 17,
    kMobile = 23,
    kInteractingWithPlayer = 33,
};

struct CatalogObjectState {
    // A slot exists when the game can read its front picture; lookups of a
    // missing slot use state 0.
    bool present = false;
    uint64_t properties = 0;
};

struct CatalogObject {
    int id = -1;
    std::string name;
    std::vector<CatalogObjectState> states;
};

struct CatalogElement {
    int id = -1;
    std::string name;
};

class ElementCatalog {
  public:
    // Loads houseObjects, tools and gallery under inDir through the game's
    // element loaders (signatures not checked; the loaders are left empty).
    // Missing folders leave a family empty, as on the client.  False only
    // when two elements share an id or a tool id is also an object id.
    bool load(const std::string &inDir, std::string *outError);

    // Adds one object (tests and built-in fallbacks).
    void addObject(const CatalogObject &inObject);
    void addTool(int inID, const std::string &inName);
    void addPainting(int inID, const std::string &inName);

    bool isObject(int inID) const;
    bool isTool(int inID) const;
    bool isPainting(int inID) const;
    const CatalogObject *object(int inID) const;
    // -1 when no object has that folder name.
    int objectIDByName(const std::string &inName) const;
    // Number of state slots (highest folder + 1); 0 for unknown ids.
    int stateCount(int inID) const;

    bool hasProperty(int inID, int inState, ServerProperty inProperty) const;

    // First object whose state 0 has both properties; -1 when none.
    int findObjectWith(ServerProperty inA, ServerProperty inB) const;

    const std::vector<CatalogObject> &objects() const { return mObjects; }
    const std::vector<CatalogElement> &tools() const { return mTools; }
    const std::vector<CatalogElement> &paintings() const { return mPaintings; }

  private:
    std::vector<CatalogObject> mObjects;
    std::vector<CatalogElement> mTools;
    std::vector<CatalogElement> mPaintings;
};

// Reads the id from the start of an info.txt text (leading white space
// allowed); also requires a non-empty quoted description.
bool readInfoText(const std::string &inText, int *outID);

// Property bit of a properties.txt word; -1 for words the server ignores.
int serverPropertyByName(const std::string &inWord);

#endif
