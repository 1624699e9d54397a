/*
 * Turns the pictures of the game elements into sprites and finds them again by object, tool or
 * painting id. attachElementSprites() registers the single table as picture receiver; its
 * callbacks then fill and empty it, and the get functions at the end only read it. The table owns
 * the sprites it holds, so callers must not free a handle they get, nor keep it after its record
 * is freed.
 */
#include "widgets/elementSprites.h"

#include <map>
#include <vector>

#include "elements/elementPictures.h"
#include "elements/galleryObjects.h"
#include "elements/houseObjects.h"
#include "elements/tools.h"

namespace {

// The picture layers index the same array by their enum value, so they must stay below the halo's
// index 3.
enum { kHaloLayer = 3, kNumLayers = 4 };

struct StateSprites {
    // All handles start as null, which is what the getters return for a layer that never received
    // a picture.
    SpriteHandle layers[kNumLayers][maxObjectOrientations] = {};
};

void freeLayer(SpriteHandle *ioSprites) {
    for (int o = 0; o < maxObjectOrientations; o++) {
        freeSprite(ioSprites[o]);
        // The entry can outlive a dropped layer, so the handle is cleared to keep it from being
        // returned or freed again.
        ioSprites[o] = nullptr;
    }
}

void freeAll(std::vector<SpriteHandle> *ioSprites) {
    for (SpriteHandle s : *ioSprites) {
        freeSprite(s);
    }
    ioSprites->clear();
}

// Takes over inSprite in both cases: a negative index frees it, any other stores it in place of
// the sprite there. Gaps are filled with null, so index 5 in an empty vector makes six entries,
// the first five null.
void put(std::vector<SpriteHandle> *ioSprites, int inIndex, SpriteHandle inSprite) {
    if (inIndex < 0) {
        freeSprite(inSprite);
        return;
    }
    if ((int)ioSprites->size() <= inIndex) {
        ioSprites->resize(inIndex + 1, nullptr);
    }
    freeSprite((*ioSprites)[inIndex]);
    (*ioSprites)[inIndex] = inSprite;
}

class SpriteTable : public ElementPictureReceiver {
  public:
    void objectFrameRead(const houseObjectState *inState, objectPictureLayer inLayer,
                         int inOrientation, Image *inFrame) override {
        // The map creates the entry when a state's first picture arrives; a repeated read replaces
        // the old sprite.
        SpriteHandle &slot = mStates[inState].layers[inLayer][inOrientation];
        freeSprite(slot);
        slot = fillSprite(inFrame, true);
    }
    void objectHaloRead(const houseObjectState *inState, int inOrientation, unsigned char *inAlpha,
                        int inWidth, int inHeight) override {
        SpriteHandle &slot = mStates[inState].layers[kHaloLayer][inOrientation];
        freeSprite(slot);
        slot = fillSpriteAlphaOnly(inAlpha, (unsigned int)inWidth, (unsigned int)inHeight);
    }
    void objectLayerDropped(const houseObjectState *inState, objectPictureLayer inLayer) override {
        // Looked up with find() so that a drop for an unknown state does not create an empty
        // entry.
        auto found = mStates.find(inState);
        if (found != mStates.end()) {
            freeLayer(found->second.layers[inLayer]);
        }
    }
    void objectStateFreed(const houseObjectState *inState) override {
        auto found = mStates.find(inState);
        if (found == mStates.end()) {
            return;
        }
        for (SpriteHandle *layer : found->second.layers) {
            freeLayer(layer);
        }
        // The key must go along with the sprites: a later state record could get the same address
        // and would then find this entry.
        mStates.erase(found);
    }
    void toolPictureRead(int inRecordIndex, Image *inFrame) override {
        put(&mTools, inRecordIndex, fillSprite(inFrame, true));
    }
    void paintingRead(int inRecordIndex, Image *inPicture) override {
        put(&mPaintings, inRecordIndex, fillSprite(inPicture, false));
    }
    void toolsFreed() override { freeAll(&mTools); }
    void paintingsFreed() override { freeAll(&mPaintings); }

    void freeEverything() {
        for (auto &entry : mStates) {
            for (SpriteHandle *layer : entry.second.layers) {
                freeLayer(layer);
            }
        }
        mStates.clear();
        freeAll(&mTools);
        freeAll(&mPaintings);
    }

    SpriteHandle object(int inObjectID, int inOrientation, int inState, int inLayer) const {
        const houseObjectState *state = getObjectState(inObjectID, inState);
        // The search comes before getEffectiveOrientation(), so that is called only for a state
        // that has sprites.
        auto found = mStates.find(state);
        if (found == mStates.end()) {
            return nullptr;
        }
        return found->second.layers[inLayer][getEffectiveOrientation(state, inOrientation)];
    }
    SpriteHandle tool(int inIndex) const {
        // Any index outside the vector, negative ones included, gives null, and so does a gap left
        // by put().
        return inIndex >= 0 && inIndex < (int)mTools.size() ? mTools[inIndex] : nullptr;
    }
    SpriteHandle painting(int inIndex) const {
        return inIndex >= 0 && inIndex < (int)mPaintings.size() ? mPaintings[inIndex] : nullptr;
    }

  private:
    // Keyed by the object table's own state records, which stay put until
    // freed.
    std::map<const houseObjectState *, StateSprites> mStates;
    std::vector<SpriteHandle> mTools, mPaintings;
};

SpriteTable table;

}  // namespace

void attachElementSprites() { setElementPictureReceiver(&table); }

void detachElementSprites() {
    // A different receiver installed in the meantime stays in place; the sprites of this table are
    // freed either way.
    if (getElementPictureReceiver() == &table) {
        setElementPictureReceiver(nullptr);
    }
    table.freeEverything();
}

SpriteHandle getObjectSprite(int inObjectID, int inOrientation, int inState) {
    return table.object(inObjectID, inOrientation, inState, objectLayerFront);
}

SpriteHandle getObjectSpriteBehind(int inObjectID, int inOrientation, int inState) {
    return table.object(inObjectID, inOrientation, inState, objectLayerBehind);
}

SpriteHandle getObjectSpriteUnder(int inObjectID, int inOrientation, int inState) {
    return table.object(inObjectID, inOrientation, inState, objectLayerUnder);
}

SpriteHandle getObjectHaloSprite(int inObjectID, int inOrientation, int inState) {
    return table.object(inObjectID, inOrientation, inState, kHaloLayer);
}

SpriteHandle getToolSprite(int inToolID) { return table.tool(getToolRecordIndex(inToolID)); }

SpriteHandle getGalleryObjectSprite(int inID) {
    return table.painting(getGalleryObjectRecordIndex(inID));
}
