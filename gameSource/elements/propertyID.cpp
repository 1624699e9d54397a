/*
 * Converts between property values and their words through one table indexed by the enum value,
 * with a linear search for the way back.
 */
#include "elements/propertyID.h"

#include <string.h>

namespace {

// The position of a word is its propertyID, so this order must follow the enum exactly. A property
// added in the middle of the enum alone shifts the later words, and a word missing at the end
// leaves a null entry, which mapNameToID would pass to strcmp.
const char *propertyNames[endPropertyID] = {
    "permanent",
    "mandatory",
    "family",
    "deadFamily",
    "wife",
    "son",
    "daughter",
    "blocking",
    "visionBlocking",
    "shadowMaking",
    "underLayerShaded",
    "structural",
    "wall",
    "neverFade",
    "deadly",
    "deadlyAdjacent",
    "stuck",
    "noAutoRevert",
    "powered",
    "conductive",
    "conductiveLeftToRight",
    "conductiveTopToBottom",
    "conductiveInternal",
    "mobile",
    "sleeping",
    "forceUnderShadows",
    "noDropShadow",
    "darkHaloBehind",
    "mobileBlocking",
    "playerSeeking",
    "playerAvoiding",
    "playerFacing",
    "playerFacingAway",
    "interactingWithPlayer",
    "wifeOwns",
    "noFamilyStartHere",
    "onTopOfPlayer",
    "thinShroud",
    "blockSubInfo",
    "signedSprite",
};

}  // namespace

const char *getPropertyName(propertyID inProperty) {
    if (inProperty < 0 || inProperty >= endPropertyID) {
        return "";
    }
    return propertyNames[inProperty];
}

propertyID mapNameToID(const char *inName) {
    if (inName == nullptr) {
        return endPropertyID;
    }
    for (int p = 0; p < endPropertyID; p++) {
        if (strcmp(propertyNames[p], inName) == 0) {
            return (propertyID)p;
        }
    }
    return endPropertyID;
}
