// The picker grid page on the shipped objects and tools: paging twelve at
// a time, the id handed back, the back button, and what it draws.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "elements/houseObjects.h"
#include "elements/tools.h"
#include "fakePlatform.h"
#include "houseTestSupport.h"
#include "ostrakit/game/Font.h"
#include "pages/PickerGridPage.h"
#include "widgets/HouseObjectPicker.h"

namespace {

// Drives a grid page directly, without the shell: a test fills a source picker, activates the
// page, pulls the picker's items into the slots and then clicks at page positions. The page
// answers through its done flag and selected id, which the tests read together because -1 stands
// both for no pick yet and for back. Activation has to come before each new visit, since it clears
// the last result, while the paging offset lives on in the page.
class PickerGridTest : public HouseElementsTest {
  protected:
    // A source picker holding the first inCount ids it offers, priced 10,
    // 20, ...; returns their ids in list order.
    std::vector<int> fill(HouseObjectPicker *inPicker, int *inIDs, int inNumIDs, int inCount) {
        std::vector<ObjectPriceRecord> records;
        for (int i = 0; i < inNumIDs; i++) records.push_back({inIDs[i], 10 * (i + 1)});
        inPicker->setPrices(records.data(), (int)records.size());
        int n = 0;
        // The array from getPrices belongs to the caller, so it is freed once the ids are copied
        // out.
        ObjectPriceRecord *offered = inPicker->getPrices(&n);
        std::vector<int> ids;
        for (int i = 0; i < n && (int)ids.size() < inCount; i++) ids.push_back(offered[i].id);
        delete[] offered;
        // Each price is read back before the second setPrices replaces the list it comes from.
        std::vector<ObjectPriceRecord> kept;
        for (int id : ids) kept.push_back({id, inPicker->getPrice(id)});
        inPicker->setPrices(kept.data(), (int)kept.size());
        inPicker->setWifeName("Anne");
        return ids;
    }
    void click(double inX, double inY) {
        mPage->base_pointerMove(inX, inY);
        mPage->base_pointerDown(inX, inY);
        mPage->base_pointerUp(inX, inY);
    }
    // The page goes first, while everything the base fixture set up still exists.
    void TearDown() override {
        mPage.reset();
        HouseElementsTest::TearDown();
    }
    std::unique_ptr<PickerGridPage> mPage;
};

// Reads the ids in slot order. A visible slot must hold exactly one item, so its selected object
// is the id it shows.
std::vector<int> shown(PickerGridPage *inPage) {
    std::vector<int> ids;
    for (int i = 0; i < PICKER_GRID_SLOTS; i++) {
        HouseObjectPicker *slot = inPage->getSlot(i);
        if (slot->isVisible()) {
            EXPECT_EQ(slot->getNumItems(), 1);
            ids.push_back(slot->getSelectedObject());
        }
    }
    return ids;
}

}  // namespace

TEST_F(PickerGridTest, ThirteenObjectsPageTwelveAtATimeAndTheClickedIdComesBack) {
    int numIDs = 0;
    int *allIDs = getFullObjectIDList(&numIDs);
    HouseObjectPicker source(8, 5, false);
    std::vector<int> ids = fill(&source, allIDs, numIDs, 13);
    delete[] allIDs;
    ASSERT_EQ(ids.size(), 13u);

    mPage.reset(new PickerGridPage(false));
    mPage->base_makeActive(true);
    mPage->pullFromPicker(&source);
    mPage->setLootValue(555);
    EXPECT_EQ(shown(mPage.get()), std::vector<int>(ids.begin(), ids.begin() + 12));
    EXPECT_TRUE(mPage->getDownButton()->isVisible());
    EXPECT_FALSE(mPage->getUpButton()->isVisible());
    EXPECT_EQ(mPage->getSlot(0)->getPrice(ids[0]), 10);
    EXPECT_STREQ(mPage->getSlot(3)->getWifeName(), "Anne");
    // Row-major from the top left.
    EXPECT_EQ(mPage->getSlot(5)->getPosition().x, -1.5);
    EXPECT_EQ(mPage->getSlot(5)->getPosition().y, 1.5);

    // The down button. An offset of 12 in a list of 13 leaves one item, so the other eleven slots
    // hide and only the way up remains.
    click(6.5, -2);
    EXPECT_EQ(mPage->getDisplayOffset(), 12);
    EXPECT_EQ(shown(mPage.get()), std::vector<int>{ids[12]});
    EXPECT_TRUE(mPage->getUpButton()->isVisible());
    EXPECT_FALSE(mPage->getDownButton()->isVisible());
    EXPECT_FALSE(mPage->getDone());

    // The one item sits in the first slot, at the top left.
    click(-4.5, 5);
    EXPECT_TRUE(mPage->getDone());
    EXPECT_EQ(mPage->getSelectedObject(), ids[12]);

    // The offset persists between visits; activation clears the result.
    mPage->base_makeActive(true);
    EXPECT_FALSE(mPage->getDone());
    EXPECT_EQ(mPage->getSelectedObject(), -1);
    mPage->pullFromPicker(&source);
    // Offset 12 is still valid because the source still has 13 items.
    EXPECT_EQ(mPage->getDisplayOffset(), 12);
    click(6.5, 5);
    EXPECT_EQ(mPage->getDisplayOffset(), 0);
    // Columns are 3 apart from x = -4.5 and rows 3.5 apart from y = 5, so this is row 1, column 2:
    // slot 1 * 4 + 2 = 6.
    click(1.5, 1.5);
    EXPECT_EQ(mPage->getSelectedObject(), ids[6]);

    // Drawn: the description and the balance.
    clearRecordedDraws();
    fakePlatform::translations["pickerDescription"] = "Pick##Click";
    mPage->base_draw({0, 0}, 20);
    EXPECT_NE(findText(drawnTexts(), "Pick"), nullptr);
    EXPECT_NE(findText(drawnTexts(), "$555"), nullptr);
}

TEST_F(PickerGridTest, BackReturnsMinusOneAndAShorterListStaysInRange) {
    int numIDs = 0;
    int *allIDs = getFullToolIDList(&numIDs);
    HouseObjectPicker source(0, 0, true);
    // 100 is just a generous cap: the whole list is expected to fit on one page, with no paging
    // button.
    std::vector<int> ids = fill(&source, allIDs, numIDs, 100);
    delete[] allIDs;
    ASSERT_GE(ids.size(), 2u);

    mPage.reset(new PickerGridPage(true));
    mPage->base_makeActive(true);
    mPage->pullFromPicker(&source);
    EXPECT_EQ(shown(mPage.get()), ids);
    EXPECT_FALSE(mPage->getDownButton()->isVisible());
    EXPECT_FALSE(mPage->getUpButton()->isVisible());
    click(8, -4);
    EXPECT_TRUE(mPage->getDone());
    EXPECT_EQ(mPage->getSelectedObject(), -1);

    // Empty list: nothing shown, nothing to page.
    HouseObjectPicker empty(0, 0, true);
    empty.setPrices(nullptr, 0);
    // Clears the done flag that the back button left set.
    mPage->base_makeActive(true);
    mPage->pullFromPicker(&empty);
    EXPECT_TRUE(shown(mPage.get()).empty());
    EXPECT_EQ(mPage->getDisplayOffset(), 0);
}

// Drawn with the shipped font, whose ink sits in the lower half of each
// glyph's cell: the two description lines must end above the frames of the
// top row of squares (they once ran into them) and start below the top of
// the 4:3 window (7.5 for a view 20 wide).
TEST_F(PickerGridTest, DescriptionEndsAboveTheTopRowOfSquares) {
    int numIDs = 0;
    int *allIDs = getFullToolIDList(&numIDs);
    HouseObjectPicker source(0, 0, true);
    fill(&source, allIDs, numIDs, 4);
    delete[] allIDs;
    mPage.reset(new PickerGridPage(true));
    mPage->base_makeActive(true);
    mPage->pullFromPicker(&source);

    std::ifstream in(std::string(BRICKLORE_RUN_DIR) + "/graphics/font_8_16.tga", std::ios::binary);
    std::ofstream out("graphics/shipped_font_8_16.tga", std::ios::binary);
    out << in.rdbuf();
    out.close();
    Font *testFont = mainFont;
    mainFont = new Font("shipped_font_8_16.tga", 1, 4, false, 1.0, 0);
    fakePlatform::translations["pickerDescription"] =
        "Pick something to buy##Click a square to choose it";
    clearRecordedDraws();
    mPage->base_draw({0, 0}, 20);
    double lowestInk = 1e9, highestInk = -1e9;
    for (const RecordedDraw &d : recordedSpriteDraws) {
        const RecordedSprite *s = d.spriteInfo;
        if (s == nullptr || d.center.y < 3) continue;  // the balance is drawn lower
        int channels = s->alphaOnly ? 1 : 4;
        for (int row = 0; row < s->height; row++) {
            for (int x = 0; x < s->width; x++) {
                if (s->bytes[(row * s->width + x) * channels + channels - 1] > 0) {
                    double y = d.center.y + (s->height / 2.0 - row - 1) * d.zoom;
                    lowestInk = std::min(lowestInk, y);
                    highestInk = std::max(highestInk, y + d.zoom);
                }
            }
        }
    }
    delete mainFont;
    mainFont = testFont;

    clearRecordedDraws();
    mPage->getSlot(0)->base_draw({0, 0}, 20);
    // The slot draws around its own position.
    double slotTop = -1e9;
    for (const RecordedDraw &d : recordedShapeDraws) {
        for (size_t i = 1; i < d.vertices.size(); i += 2)
            slotTop = std::max(slotTop, d.vertices[i]);
    }
    slotTop += mPage->getSlot(0)->getPosition().y;
    ASSERT_LT(lowestInk, 1e9);
    EXPECT_GT(lowestInk, slotTop);
    EXPECT_LT(highestInk, 7.5);
}
