#include "gridTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <sstream>

#include "elements/galleryObjects.h"
#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/tools.h"
#include "ostrakit/game/doublePair.h"
#include "ostrakit/game/game.h"
#include "ostrakit/graphics/Image.h"
#include "ostrakit/util/TranslationManager.h"
#include "widgets/elementSprites.h"

bool testCommandKeyDown = false;
std::vector<ScreenGrab> testScreenGrabs;

static doublePair viewCenter = {0, 0};

char isCommandKeyDown() { return testCommandKeyDown; }
const char *translate(const char *inKey) { return TranslationManager::translate(inKey); }
// Signature checks belong to the element tests; here the data only has to load.
void loadingFailed(const char *) {}
doublePair getViewCenterPosition() { return viewCenter; }
void setViewCenterPosition(float inX, float inY) { viewCenter = {inX, inY}; }

// One pixel per 1/16 world unit, grey, so pasted blocks can be told apart
// by their size only.
Image *getScreenRegion(double inX, double inY, double inWidth, double inHeight) {
    testScreenGrabs.push_back({inX, inY, inWidth, inHeight});
    int w = (int)(inWidth * 16 + 0.5), h = (int)(inHeight * 16 + 0.5);
    Image *image = new Image(w, h, 3, true);
    double shade = (double)(testScreenGrabs.size() % 7) / 7.0;
    for (int c = 0; c < 3; c++) {
        double *plane = image->getChannel(c);
        for (int i = 0; i < w * h; i++) plane[i] = shade;
    }
    return image;
}

std::string mapFromRows(const std::vector<std::string> &inRows) {
    int d = (int)inRows.size();
    std::vector<std::vector<std::string>> cells(d);
    for (int r = 0; r < d; r++) {
        std::istringstream in(inRows[r]);
        std::string token;
        while (in >> token) cells[r].push_back(token);
    }
    std::string text;
    for (int y = 0; y < d; y++) {
        for (int x = 0; x < d; x++) {
            if (x > 0 || y > 0) text += "#";
            text += cells[d - 1 - y].at(x);
        }
    }
    return text;
}

namespace {

// Loads the shipped objects once; the run folder (data beside the
// executables) is the working directory of every test.
class HouseObjectsEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        attachElementSprites();
        initHouseObjects();
        initTools();
        initGalleryObjects();
        ASSERT_TRUE(isObjectIDKnown(999)) << "shipped house objects did not load";
    }
    void TearDown() override {
        freeGalleryObjects();
        freeTools();
        freeHouseObjects();
        detachElementSprites();
    }
};

::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new HouseObjectsEnvironment);

}  // namespace
