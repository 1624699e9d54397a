// The property flags of a house object state, in their fixed order (the
// order of the flag text that property signatures hash), and their words in
// properties.txt.  Shared by the element loaders and the simulation's rule
// book.
#ifndef BRICKLORE_PROPERTY_ID_H
#define BRICKLORE_PROPERTY_ID_H

enum propertyID {
    permanent = 0,
    mandatory,
    family,
    deadFamily,
    wife,
    son,
    daughter,
    blocking,
    visionBlocking,
    shadowMaking,
    underLayerShaded,
    structural,
    wall,
    neverFade,
    deadly,
    deadlyAdjacent,
    stuck,
    noAutoRevert,
    powered,
    conductive,
    conductiveLeftToRight,
    conductiveTopToBottom,
    conductiveInternal,
    mobile,
    sleeping,
    forceUnderShadows,
    noDropShadow,
    darkHaloBehind,
    mobileBlocking,
    playerSeeking,
    playerAvoiding,
    playerFacing,
    playerFacingAway,
    interactingWithPlayer,
    wifeOwns,
    noFamilyStartHere,
    onTopOfPlayer,
    thinShroud,
    blockSubInfo,
    signedSprite,
    endPropertyID
};

// The word of a property as properties.txt writes it; "" for endPropertyID
// or anything out of range.
const char *getPropertyName(propertyID inProperty);

// The property whose name equals inName exactly, else endPropertyID.
propertyID mapNameToID(const char *inName);

#endif
