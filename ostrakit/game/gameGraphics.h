// The drawing interface every game module draws through: sprites (and the
// image files they load from), flat quads and triangles, the draw colour,
// blending, scissor and stencil.
//
// Two builds define these functions: the OpenGL one (ostrakit_draw_gl) and
// a headless one (ostrakit_draw_headless) in which drawing does nothing and
// sprites are cheap handles that still know their size.  An executable links
// exactly one of them.
//
// Coordinates are world units (doublePair), y grows upwards.  Flags are
// chars used as booleans, like the rest of the platform interface.
#ifndef OSTRAKIT_GAME_GRAPHICS_H
#define OSTRAKIT_GAME_GRAPHICS_H

#include "ostrakit/game/doublePair.h"
#include "ostrakit/graphics/Image.h"
#include "ostrakit/graphics/tgaFiles.h"

// Opaque handle of a loaded sprite; null means no sprite.
typedef void *SpriteHandle;

// readTGAFile / readTGAFileBase, then fillSprite; null when reading failed.
SpriteHandle loadSprite(const char *inTGAFileName, char inTransparentLowerLeftCorner);
SpriteHandle loadSpriteBase(const char *inTGAFileName, char inTransparentLowerLeftCorner);

// ---- Sprites --------------------------------------------------------------

// A new sprite of the image; with inTransparentLowerLeftCorner and a
// 3-channel image, every pixel of the lower-left pixel's colour becomes
// transparent.  The image stays the caller's.  Null for a null image.
SpriteHandle fillSprite(Image *inImage, char inTransparentLowerLeftCorner);

// From width * height * 4 bytes, R G B A, top row first.
SpriteHandle fillSprite(unsigned char *inRGBA, unsigned int inWidth, unsigned int inHeight);

// From one alpha byte per pixel; drawn with drawSpriteAlphaOnly.
SpriteHandle fillSpriteAlphaOnly(unsigned char *inA, unsigned int inWidth, unsigned int inHeight);

// A new sprite of the alpha bytes in place of inOld, which is freed as by
// freeSprite (null: none).  Where a kept region drew inOld at the same place
// and draws the new sprite instead, only the pixels the changed bytes reach
// are drawn again.
SpriteHandle refillSpriteAlphaOnly(SpriteHandle inOld, unsigned char *inA, unsigned int inWidth,
                                   unsigned int inHeight);

// Null is ignored.
void freeSprite(SpriteHandle inSprite);

// Size in image pixels; 0 for a null handle.
int getSpriteWidth(SpriteHandle inSprite);
int getSpriteHeight(SpriteHandle inSprite);

// Centred on inCenter, one image pixel = inZoom world units, in the current
// draw colour.  A null sprite draws nothing.
void drawSprite(SpriteHandle inSprite, doublePair inCenter, double inZoom = 1.0);

// Colour from the draw colour, alpha = texture alpha * draw alpha.
void drawSpriteAlphaOnly(SpriteHandle inSprite, doublePair inCenter, double inZoom = 1.0);

// ---- Colour and blending --------------------------------------------------

void setDrawColor(float inR, float inG, float inB, float inA);

// The last colour given to setDrawColor with a new alpha.
void setDrawFade(float inA);

// Additive (source alpha, one) when on, normal alpha blending when off.
void toggleAdditiveBlend(char inAdditive);

// Linear magnification for every later sprite draw.
void toggleLinearMagFilter(char inLinearOn);

// ---- Flat shapes ----------------------------------------------------------

// Four vertices of two doubles (x, y) per quad.
void drawQuads(int inNumQuads, double inVertices[]);

// The same with one RGBA float quadruple per vertex.
void drawQuads(int inNumQuads, double inVertices[], float inVertexColors[]);

// A strip or fan of n triangles (n + 2 vertices) or n separate triangles
// (3n vertices).
void drawTriangles(int inNumTriangles, double inVertices[], char inStrip = false,
                   char inFan = false);
void drawTrianglesColor(int inNumTriangles, double inVertices[], float inVertexColors[],
                        char inStrip = false, char inFan = false);

// ---- Scissor and stencil --------------------------------------------------

// Limits drawing to a world-space rectangle.
void enableScissor(double inX, double inY, double inWidth, double inHeight);
void disableScissor();

// Later drawing marks the stencil (and the screen too with inDrawColorToo);
// inAdd marks with 1, otherwise clears marks.  Without inDrawColorToo only
// visible (alpha > 0) pixels mark.
void startAddingToStencil(char inDrawColorToo, char inAdd);

// Later drawing reaches only marked pixels, or only unmarked ones.
void startDrawingThroughStencil(char inInvertStencil = false);

// End stencilling and clear the stencil buffer.
void stopStencil();

// End stencilling, keeping the marks.
void disableStencil();

// ---- Kept regions and copies of drawn pixels -------------------------------
//
// A picture that costs many blended layers but changes in small places is
// drawn once, copied off the screen, and put back from the copy.  The
// drawing calls between beginKeptRegion and endKeptRegion are recorded, not
// drawn; at the outermost endKeptRegion the record is drawn, and a region
// whose calls (arguments, the sprites' identity, the view, the draw state it
// starts from) are exactly those of its kept copy is put back from the copy
// instead.  A region whose calls changed a little is put back from its copy
// and drawn again only in the window boxes the changed calls reach (for a
// sprite made by refillSpriteAlphaOnly in place of the one drawn there
// before, the changed texels'); every pixel is the one a whole redraw would
// give.  Every region drawn keeps a copy.  Regions nest: an inner region keeps
// its copy while the outer one changes around it.  The draw state after a
// region is the one its calls leave, copy or not.

// Opaque handles; null means none.
typedef void *ScreenCopyHandle;
typedef void *KeptRegionHandle;

// True when this build can keep copies (the headless build cannot; there
// regions draw nothing and callers need not care).  The environment
// variable BRICKLORE_NO_SCREEN_COPIES turns copies off: regions then draw
// their calls as they come.
char canCopyScreenRegions();

// A region to keep a picture in, for one place that draws; null where
// copies cannot be kept.
KeptRegionHandle newKeptRegion();
// Null is ignored; not while the region is open.
void freeKeptRegion(KeptRegionHandle inRegion);

// The calls up to the matching endKeptRegion draw into the world rectangle
// (lower-left corner, size): an outermost region over the frame's clear
// colour; a nested one must cover its rectangle with opaque pixels, as its
// copy is put back over what the enclosing region drew under it.  A
// null region records nothing of its own (an enclosing region still does).
// Sprites freed inside a region live until its record is drawn.
void beginKeptRegion(KeptRegionHandle inRegion, double inX, double inY, double inWidth,
                     double inHeight);
void endKeptRegion();

// The platform calls this after every change it makes to the view's
// transform, so that recorded calls are drawn where they were made.
void drawingViewChanged();

// A copy of the pixels of a world rectangle (lower-left corner, size): the
// pixels that a quad of that rectangle fills; null when nothing could be
// copied, and inside a kept region (nothing is drawn there yet).  What was
// drawn there must be opaque.
ScreenCopyHandle copyScreenRegion(double inX, double inY, double inWidth, double inHeight);

// Puts the copy back onto exactly the pixels it came from, replacing them,
// whatever the scissor box.
void drawScreenCopy(ScreenCopyHandle inCopy);

// Null is ignored.
void freeScreenCopy(ScreenCopyHandle inCopy);

#endif
