// The object picker: price lists, drop-down geometry, reordering by use,
// tips and the grid-view request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/houseObjects.h"
#include "gridTestSupport.h"
#include "widgets/HouseObjectPicker.h"

namespace {

struct Counter : public ActionListener {
    int count = 0;
    void actionPerformed(GUIComponent *) override { count++; }
};

std::vector<int> order(HouseObjectPicker &inPicker) {
    std::vector<int> ids;
    for (int i = 0; i < inPicker.getNumItems(); i++) ids.push_back(inPicker.getItemID(i));
    return ids;
}

// Seven objects the shipped data has, priced 10, 20, ... 70.
const char *sevenItems = "a:2@10#3@20#10@30#30@40#31@50#32@60#80@70:b";

}  // namespace

TEST(PickerPrices, ParsingKeepsKnownWellFormedEntries) {
    using V = std::vector<int>;
    struct Case {
        const char *list;
        V ids;
        std::vector<int> prices;
    } cases[] = {
        {"x:3@100#30@25:y", V{3, 30}, {100, 25}},
        {"::", V{}, {}},
        {"x:3@100#junk#30@25:y", V{3, 30}, {100, 25}},   // no at sign: dropped
        {"x:3@100#30@25@7#31@5:y", V{3, 31}, {100, 5}},  // three parts: dropped
        {"x:3@abc#30@25:y", V{3, 30}, {1, 25}},          // unreadable price: 1
        {"x:abc@5#30@25:y", V{30}, {25}},                // unreadable id: dropped
        {"x:4242@5#30@25:y", V{30}, {25}},               // unknown here: dropped
        {"x:1@5#997@5#999@5#30@2:y", V{30}, {2}},        // never offered
        {"x:30@99999999999#31@3:y", V{30, 31}, {1, 3}},  // too large: unreadable
        {"x:0@1#30@-4:y", V{0, 30}, {1, -4}},
    };
    for (const Case &c : cases) {
        HouseObjectPicker picker(0, 0, false);
        picker.setPriceList(c.list);
        EXPECT_EQ(order(picker), c.ids) << c.list;
        for (size_t i = 0; i < c.ids.size(); i++) {
            EXPECT_EQ(picker.getPrice(c.ids[i]), c.prices[i]) << c.list;
        }
        EXPECT_EQ(picker.getSelectedObject(), c.ids.empty() ? -1 : c.ids[0]) << c.list;
    }
    // Lists of the wrong shape change nothing.
    HouseObjectPicker picker(0, 0, false);
    picker.setPriceList("x:3@100#30@25:y");
    for (const char *bad : {"3@100", "x:31@1", "x:31@1:y:z", ""}) {
        picker.setPriceList(bad);
        EXPECT_EQ(order(picker), (std::vector<int>{3, 30})) << bad;
    }
    picker.setPriceList(nullptr);
    EXPECT_EQ(picker.getSellBackPrice(30), 12);
    EXPECT_EQ(picker.getSellBackPrice(31), -1);
    EXPECT_EQ(picker.getPrice(31), -1);
    int n = 0;
    ObjectPriceRecord *prices = picker.getPrices(&n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(prices[1].id, 30);
    delete[] prices;
}

TEST(PickerPrices, OneItemShowsNoButtons) {
    HouseObjectPicker picker(0, 0, false);
    picker.setPriceList("x:30@5:y");
    EXPECT_FALSE(picker.isUpButtonVisible());
    EXPECT_FALSE(picker.isDownButtonVisible());
    EXPECT_FALSE(picker.isGridViewButtonVisible());
    picker.useSelectedObject();
    EXPECT_FALSE(picker.isDownButtonVisible());
    picker.setPriceList(sevenItems);
    EXPECT_TRUE(picker.isDownButtonVisible());
    EXPECT_TRUE(picker.isGridViewButtonVisible());
    EXPECT_FALSE(picker.isUpButtonVisible());
}

TEST(PickerDropDown, GeometryMoreCellAndReordering) {
    TipRoot root;
    HouseObjectPicker picker(0, 0, false);
    root.addComponent(&picker);
    Counter changes;
    picker.addActionListener(&changes);
    picker.setPriceList(sevenItems);

    // Hovering the box opens five cells and a "more" cell for one hidden item.
    picker.pointerMove(0, 0);
    EXPECT_TRUE(picker.isDropDownOpen());
    EXPECT_EQ(picker.getNumDropDownCells(), 5);
    EXPECT_TRUE(picker.isMoreCellPresent());
    EXPECT_EQ(root.tip, getObjectDescription(2, 0));

    // Cell k is centred at (0, -2k).
    picker.pointerMove(0.5f, -4.2f);
    EXPECT_EQ(picker.getHoverIndex(), 2);
    EXPECT_EQ(root.tip, getObjectDescription(10, 0));
    picker.pointerMove(0.5f, -11.2f);  // the "more" cell, below cell 5
    EXPECT_EQ(picker.getHoverIndex(), -2);
    EXPECT_NE(root.tip.find("1"), std::string::npos) << root.tip;
    EXPECT_EQ(root.tip.find("moreButtonObjects"), std::string::npos);

    // Clicking "more" moves the selection on by the one hidden item.
    picker.pointerDown(0.5f, -11.2f);
    picker.pointerUp(0.5f, -11.2f);
    EXPECT_EQ(picker.getSelectedIndex(), 1);
    EXPECT_TRUE(picker.isUpButtonVisible());
    EXPECT_FALSE(picker.isMoreCellPresent());
    EXPECT_EQ(picker.getNumDropDownCells(), 5);

    // Clicking cell 3 selects item 1 + 3 and moves it to the front.
    picker.pointerMove(0.5f, -6.0f);
    picker.pointerDown(0.5f, -6.0f);
    picker.pointerUp(0.5f, -6.0f);
    EXPECT_EQ(picker.getSelectedObject(), 31);
    EXPECT_EQ(picker.getSelectedIndex(), 0);
    EXPECT_EQ(order(picker), (std::vector<int>{31, 2, 3, 10, 30, 32, 80}));
    EXPECT_FALSE(picker.isDropDownOpen());
    EXPECT_EQ(changes.count, 1);

    // Moving away closes the drop-down and clears the tip.
    picker.pointerMove(0, 0);
    picker.pointerMove(5, 5);
    EXPECT_FALSE(picker.isDropDownOpen());
    EXPECT_EQ(root.tip, "(none)");

    // Near the end of the list there are fewer cells and no "more" cell.
    for (int i = 0; i < 4; i++) picker.actionPerformed(nullptr);  // not a button: nothing
    EXPECT_EQ(picker.getSelectedIndex(), 0);
    picker.setSelectedObject(30);
    EXPECT_EQ(order(picker).front(), 30);
    EXPECT_EQ(changes.count, 2);
    picker.setPriceList(sevenItems);
    for (int i = 0; i < 4; i++) {
        picker.base_pointerDown(-1.25f, -1.0f);
        picker.base_pointerUp(-1.25f, -1.0f);
    }
    EXPECT_EQ(picker.getSelectedIndex(), 4);
    EXPECT_EQ(picker.getNumDropDownCells(), 2);
    EXPECT_FALSE(picker.isMoreCellPresent());
}

TEST(PickerDropDown, ArrowsAndGridView) {
    TipRoot root;
    HouseObjectPicker picker(0, 0, false);
    root.addComponent(&picker);
    Counter changes;
    picker.addActionListener(&changes);
    picker.setPriceList("x:2@10#3@20#10@30:y");
    EXPECT_EQ(picker.getNumDropDownCells(), 2);
    EXPECT_FALSE(picker.isMoreCellPresent());

    // Click the down arrow twice: at the end it hides.
    for (int i = 0; i < 2; i++) {
        picker.base_pointerDown(-1.25f, -1.0f);
        picker.base_pointerUp(-1.25f, -1.0f);
    }
    EXPECT_EQ(picker.getSelectedIndex(), 2);
    EXPECT_FALSE(picker.isDownButtonVisible());
    EXPECT_TRUE(picker.isUpButtonVisible());
    EXPECT_EQ(picker.getNumDropDownCells(), 0);
    picker.base_pointerDown(-1.25f, 1.0f);
    picker.base_pointerUp(-1.25f, 1.0f);
    EXPECT_EQ(picker.getSelectedIndex(), 1);
    EXPECT_EQ(changes.count, 3);

    // Clicking the box of a list asks for the grid page, once.
    picker.pointerDown(0, 0);
    picker.pointerUp(0, 0);
    EXPECT_TRUE(picker.shouldShowGridView());
    EXPECT_FALSE(picker.shouldShowGridView());
    EXPECT_EQ(changes.count, 4);
}

TEST(PickerDropDown, HidingClearsHoverAndWifeNameFillsTips) {
    TipRoot root;
    HouseObjectPicker picker(0, 0, false);
    root.addComponent(&picker);
    picker.setWifeName("Agnes");
    EXPECT_STREQ(picker.getWifeName(), "Agnes");
    picker.setPriceList("x:81@10#30@4:y");  // the cat's description names its owner
    picker.pointerMove(0, 0);
    EXPECT_EQ(root.tip, "Agnes' cat");
    picker.setSelectedObject(30);
    picker.setSelectedObject(4242);  // not priced: nothing happens
    EXPECT_EQ(picker.getSelectedObject(), 30);
}
