// The sprites of the loaded game elements: made from the pictures the
// element loaders hand over while they load, freed with their records.
// attachElementSprites() goes before the elements are loaded (the game's
// initFrameDrawer), detachElementSprites() after they are freed.
#ifndef BRICKLORE_ELEMENT_SPRITES_H
#define BRICKLORE_ELEMENT_SPRITES_H

#include "ostrakit/game/gameGraphics.h"

void attachElementSprites();
void detachElementSprites();

// The sprite of an object state's layer in an orientation, read as the
// object table reads states and orientations; null where there is none.
SpriteHandle getObjectSprite(int inObjectID, int inOrientation, int inState);
SpriteHandle getObjectSpriteBehind(int inObjectID, int inOrientation, int inState);
SpriteHandle getObjectSpriteUnder(int inObjectID, int inOrientation, int inState);
SpriteHandle getObjectHaloSprite(int inObjectID, int inOrientation, int inState);

// Null for an id that is no loaded tool or painting.
SpriteHandle getToolSprite(int inToolID);
SpriteHandle getGalleryObjectSprite(int inID);

#endif
