// The element loaders read and check every picture but make no sprites: a
// program that draws sets a receiver before loading and makes its sprites
// from the frames handed over; the headless programs set none and the
// frames are dropped.
#ifndef BRICKLORE_ELEMENT_PICTURES_H
#define BRICKLORE_ELEMENT_PICTURES_H

#include "ostrakit/graphics/Image.h"

struct houseObjectState;

enum objectPictureLayer { objectLayerFront = 0, objectLayerBehind, objectLayerUnder };

// Frames are the loader's: a receiver copies what it needs before returning.
class ElementPictureReceiver {
  public:
    virtual ~ElementPictureReceiver() {}
    // One frame of a house object state's layer, doubled and shaded; its
    // lower left pixel's colour is transparent.
    virtual void objectFrameRead(const houseObjectState *inState, objectPictureLayer inLayer,
                                 int inOrientation, Image *inFrame) = 0;
    // The halo of the front frame just handed over: alpha bytes.
    virtual void objectHaloRead(const houseObjectState *inState, int inOrientation,
                                unsigned char *inAlpha, int inWidth, int inHeight) = 0;
    // The layer's frames did not match the front's and are not used.
    virtual void objectLayerDropped(const houseObjectState *inState,
                                    objectPictureLayer inLayer) = 0;
    // The state's record is being freed.
    virtual void objectStateFreed(const houseObjectState *inState) = 0;
    // A tool's picture (its first frame, transparent corner), by load index.
    virtual void toolPictureRead(int inRecordIndex, Image *inFrame) = 0;
    // A painting, doubled and framed (opaque), by load index.
    virtual void paintingRead(int inRecordIndex, Image *inPicture) = 0;
    virtual void toolsFreed() = 0;
    virtual void paintingsFreed() = 0;
};

// Null for none.  Kept until changed; the receiver outlives the tables it
// was given pictures of.
void setElementPictureReceiver(ElementPictureReceiver *inReceiver);
ElementPictureReceiver *getElementPictureReceiver();

#endif
