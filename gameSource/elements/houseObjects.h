// House objects: everything that can stand on a tile, with its numbered
// states, their pictures (one frame per orientation) and property flags.  A
// process-wide table loaded once by initHouseObjects.  The loader reads and
// checks the pictures and hands each frame to the element picture receiver
// (elements/elementPictures.h); the sprites are the client's.
//
// Every lookup accepts any id, state and orientation: an id that no loaded
// object has behaves as an object with no properties, no pictures, no name
// and an empty description; a state outside the object's slots, or a slot
// without pictures, is read as state 0; an orientation outside the state's
// frames is read as orientation 0.
#ifndef BRICKLORE_HOUSE_OBJECTS_H
#define BRICKLORE_HOUSE_OBJECTS_H

#include <functional>
#include <vector>

#include "elements/propertyID.h"
#include "ostrakit/graphics/Image.h"

// Ids with a fixed role.
#define floorObjectID 0
#define startObjectID 997
#define fillerObjectID 998
#define vaultObjectID 999
#define robberObjectID 1000

#define maxObjectOrientations 16

// Darkening of shaded layers and the per-row step of shade-map gradients.
#define shadeDark 0.5
#define shadeStep 0.035

struct houseObjectState {
    // Front frames read, 0..16; 0 means the slot is empty.
    int numOrientations;
    // Behind and under layers with as many frames as the front.
    bool behindSpritePresent;
    bool underSpritePresent;
    // A halo was made from every front frame.
    bool haloGenerated;

    bool properties[endPropertyID];

    // From subInfo.txt, or null.
    char *subDescription;
};

struct houseObjectRecord {
    int id;
    char *name;
    char *description;

    int numStates;
    houseObjectState *states;

    int numGroupWith;
    // Ids of the group-with names, -1 for a name no object has.
    int *groupWith;
    // The names until they are resolved after loading.
    char **groupWithNames;

    bool propertiesEverSet[endPropertyID];
};

// Loads every object folder of <elements>/houseObjects.  Calling it again
// frees the previous table first.
void initHouseObjects();
void freeHouseObjects();

// Records in load order (also those whose id a later duplicate took over).
int getNumHouseObjectRecords();
const houseObjectRecord *getHouseObjectRecordAt(int inIndex);

// True when a loaded object has the id.
bool isObjectIDKnown(int inObjectID);

// New array of all ids in load order.
int *getFullObjectIDList(int *outNumIDs);

// Id of the first object whose name equals inName exactly, else -1.
int getObjectID(const char *inName);

// The name (not a copy); "" for an unknown id.
const char *getObjectName(int inObjectID);

// Number of state slots; 0 for an unknown id.
int getNumObjectStates(int inObjectID);

// The effective state record (not a copy); an empty record for an unknown id.
const houseObjectState *getObjectState(int inObjectID, int inState);

// The effective state's sub description if present, else the object's (not
// a copy); "" for an unknown id.
const char *getObjectDescription(int inObjectID, int inState);

// A new text: for a wifeOwns state the description with its "%s" filled by
// the possessive of inWifeName, otherwise a copy of the description.
char *getObjectDescription(int inObjectID, int inState, const char *inWifeName);

// inOrientation as the state's frames read it (0 when outside them).
int getEffectiveOrientation(const houseObjectState *inState, int inOrientation);

int getNumOrientations(int inObjectID, int inState);
bool isBehindSpritePresent(int inObjectID, int inState);
bool isUnderSpritePresent(int inObjectID, int inState);

bool isPropertySet(int inObjectID, int inState, propertyID inProperty);
bool isPropertyEverSet(int inObjectID, propertyID inProperty);

// True when the ids are equal or inOtherObjectID is in inObjectID's
// group-with list.
bool isInGroup(int inObjectID, int inOtherObjectID);

// ---- Pieces shared with the data tools ------------------------------------

enum stateFileKind {
    stateFileOther = 0,
    stateFileFront,
    stateFileFrontShadeMap,
    stateFileBehind,
    stateFileBehindShadeMap,
    stateFileUnder,
    stateFileUnderShadeMap,
    stateFileProperties,
    stateFilePropertiesSignature,
    stateFileSpriteSignature,
    stateFileSubInfo
};

// The role of a file in a state folder, by the first matching name rule.
stateFileKind classifyStateFile(const char *inFileName);

// 40 characters "0"/"1", one per property in propertyID order (new string).
char *getPropertyFlagString(const bool inProperties[endPropertyID]);

// Digests that the object, properties and sprite signature files hold.
// New strings.  inOrientations holds one count per slot.
char *computeObjectSignature(int inID, int inNumSlots, const int *inOrientations,
                             int inNumGroupWith, char **inGroupWithNames);
char *computePropertiesSignature(int inID, int inState, const bool inProperties[endPropertyID]);
char *computeSpriteSignature(int inID, int inState, const unsigned char *inSpriteFileBytes,
                             int inLength);

// Reads a TGA strip of square frames, doubles it, applies the shade map (or,
// without one, darkens uniformly when inForceUnderShading) and hands each
// frame (at most 16) in order to inEachFrame, which may not keep it.
// Returns the number of frames, 0 when the picture cannot be read.
int readShadeMappedFrames(
    const char *inTgaPath, const char *inShadeMapTgaPath, bool inForceUnderShading,
    const std::function<void(int inOrientation, Image *inFrame)> &inEachFrame);

// A new image twice as wide and high, each pixel a 2 x 2 block.
Image *doubleImage(Image *inImage);

// Darkens inImage along the gradients marked in inShadeMap (same size, which
// this may change: doubled bottom anchors are cleared).  False, with a
// message naming inShadeMapPath, when the sizes differ.
bool applyShadeMap(Image *inImage, Image *inShadeMap, const char *inShadeMapPath);

// The soft alpha-only silhouette drawn behind an object, twice the image's
// size (outWidth x outHeight bytes, top row first); empty for an empty image.
std::vector<unsigned char> imageToHaloAlpha(Image *inImage, int *outWidth, int *outHeight);

#endif
