// The platform services the grid widgets call, for fuzz targets that run
// them without a window (as the grid tests do).
#include "ostrakit/game/doublePair.h"
#include "ostrakit/graphics/Image.h"
#include "ostrakit/util/TranslationManager.h"

static doublePair fuzzViewCenter = {0, 0};

char isCommandKeyDown() { return false; }
const char *translate(const char *inKey) { return TranslationManager::translate(inKey); }
void loadingFailed(const char *) {}
doublePair getViewCenterPosition() { return fuzzViewCenter; }
void setViewCenterPosition(float inX, float inY) { fuzzViewCenter = {inX, inY}; }
Image *getScreenRegion(double, double, double inWidth, double inHeight) {
    return new Image((int)(inWidth * 16 + 1), (int)(inHeight * 16 + 1), 3, true);
}
