#include "shopTestSupport.h"

#include <unistd.h>

#include "elements/gameElements.h"
#include "elements/galleryObjects.h"
#include "elements/tools.h"

void ShopTest::SetUp() {
    ShellTest::SetUp();
    // The shipped pictures of buttons and frames, so sizes are the real ones.
    for (const char *name : {"buy.tga", "up.tga", "down.tga", "gridView.tga", "more.tga",
                             "frame.tga", "bidMarker.tga"}) {
        std::string from = std::string(SHOP_DATA_DIR "/graphics/") + name;
        std::string to = mDir->path() + "/graphics/" + name;
        ASSERT_EQ(symlink(from.c_str(), to.c_str()), 0) << to;
    }
    setGameElementsFolder(SHOP_DATA_DIR "/gameElements");
    setElementSignaturesChecked(false);
    initTools();
    initGalleryObjects();
    ASSERT_TRUE(getToolInRange(300)) << "shipped tools did not load";
    ASSERT_TRUE(isGalleryObjectIDKnown(1)) << "shipped paintings did not load";
    // The shipped texts of the keys whose filling the tests check.
    fakePlatform::translations = {
        {"buyTip", "Buy: %s"},
        {"sellAllTip", "Sell everything for $%d"},
        {"backpackMultipleSellUndoTip", "Undo: sold %d %s"},
        {"backpackSellUndoTip", "Undo: sold %s"},
        {"backpackUndoTip", "Undo: bought %s"},
        {"buyButtonTip", "Buy %s for $%d"},
        {"shortBuyButtonTip", "Buy %s"},
        {"auctionBuySucceed", "Bought %s for $%d"},
    };
}

void ShopTest::TearDown() {
    freeGalleryObjects();
    freeTools();
    setElementSignaturesChecked(true);
    setGameElementsFolder("gameElements");
    ShellTest::TearDown();
}

std::string take(char *inText) {
    std::string s = inText == nullptr ? "(null)" : inText;
    delete[] inText;
    return s;
}
