// The backpack panel: buying, selling and moving in every mode, the 8 and
// 48 slot limits, grouped undo, the price checks, the purchase and sell
// lists, tools this data folder does not know, and that the money always
// equals what the server recomputes from the lists.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "elements/inventory.h"
#include "elements/tools.h"
#include "pages/BackpackLoader.h"
#include "shopTestSupport.h"

namespace {

const int saw = 300, crowbar = 301, plank = 302, meat = 303, cutters = 304, dart = 305,
          explosive = 306;

// Sell-back prices are half, rounded down: 50, 40, 20, 15, 30, 60, 12.
const char *priceList = "k:300@100#301@80#302@40#303@30#304@60#305@120#306@25:sig";
std::map<int, int> prices = {{saw, 100},    {crowbar, 80}, {plank, 40},    {meat, 30},
                             {cutters, 60}, {dart, 120},   {explosive, 25}};

// The server's own check of a check-in: every tool adds up and the money is
// the old money less purchases plus half-price sales.
struct ServerView {
    int money;
    std::string vault, backpack;
};

long long total(const std::string &inList, int inID) {
    SimpleVector<QuantityRecord> list;
    fromString(inList.c_str(), &list);
    long long sum = 0;
    for (int i = 0; i < list.size(); i++) {
        if (list.getElement(i)->objectID == inID) sum += list.getElement(i)->quantity;
    }
    return sum;
}

class BackpackTest : public ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        mLoader.reset(new BackpackLoader());
        mRoot.reset(new TipRoot());
        mRoot->addComponent(mLoader.get());
        mLoader->setActivityHandler([this]() { mActivity++; });
        mLoader->setStatusHandler([this](const char *inKey, char inError) {
            mStatus = inKey == nullptr ? "" : inKey;
            mStatusError = inError;
        });
    }
    void TearDown() override {
        mRoot.reset();
        mLoader.reset();
        ShopTest::TearDown();
    }

    // What the shell hands over before a visit.
    void visit(int inMoney, const std::string &inVault, const std::string &inPack,
               const std::string &inPurchases = "#", const std::string &inSales = "#") {
        mLoader->setLootValue(inMoney);
        mLoader->setVaultContents(inVault.c_str());
        mLoader->setBackpackContents(inPack.c_str());
        mLoader->setPurchaseList(inPurchases.c_str());
        mLoader->setSellList(inSales.c_str());
        mLoader->setPriceList(priceList);
        mLoader->startVisit();
        mStart = {inMoney, inVault, inPack};
    }
    // Leaving and coming back, the way the shell passes the lists through
    // the edit page.
    void leaveAndReturn() {
        std::string v = vault(), p = pack(), b = purchases(), s = sales();
        visit(money(), v, p, b, s);
    }

    void clickButton(Button *inButton) {
        doublePair at = inButton->getPosition();
        clickAt(mRoot.get(), at.x, at.y);
    }
    void clickPack(int inIndex) { clickButton(mLoader->getPackSlot(inIndex)); }
    void clickVault(int inIndex) { clickButton(mLoader->getVaultSlot(inIndex)); }
    void select(int inToolID) { mLoader->getToolPicker()->setSelectedObject(inToolID); }
    void buy(int inToolID) {
        select(inToolID);
        clickButton(mLoader->getBuyButton());
    }

    std::string vault() { return mLoader->getVaultContents(); }
    std::string pack() { return mLoader->getBackpackContents(); }
    std::string purchases() { return mLoader->getPurchaseList(); }
    std::string sales() { return mLoader->getSellList(); }
    int money() { return mLoader->getLootValue(); }
    bool visible(Button *inButton) { return inButton->isVisible(); }

    // The server's arithmetic over the lists against the money shown.
    void expectServerAgrees() {
        std::string v = vault(), p = pack(), b = purchases(), s = sales();
        long long expected = mStart.money;
        for (auto &entry : prices) {
            int id = entry.first;
            long long had = total(mStart.vault, id) + total(mStart.backpack, id);
            long long has = total(v, id) + total(p, id);
            long long in = total(b, id), out = total(s, id);
            EXPECT_EQ(had + in - out, has) << "tool " << id << " does not add up";
            expected += -in * entry.second + out * (entry.second / 2);
        }
        EXPECT_EQ(money(), expected) << "purchases " << b << " sales " << s;
    }

    std::unique_ptr<BackpackLoader> mLoader;
    std::unique_ptr<TipRoot> mRoot;
    ServerView mStart;
    int mActivity = 0;
    std::string mStatus;
    char mStatusError = false;
};

}  // namespace

TEST_F(BackpackTest, BuyingFillsTheFirstSlotOfTheToolThenTheFirstEmptyOne) {
    visit(1000, "#", "302:1");
    EXPECT_TRUE(visible(mLoader->getBuyButton()));
    EXPECT_EQ(mLoader->getToolPicker()->getSelectedObject(), saw);
    EXPECT_EQ(mLoader->getBuyTip(), std::string("Buy: ") + getToolDescription(saw));
    buy(saw);
    buy(plank);
    buy(saw);
    EXPECT_EQ(pack(), "302:2#300:2");
    EXPECT_EQ(mLoader->getPackSlot(1)->getObject(), saw);
    EXPECT_EQ(mLoader->getPackSlot(1)->getQuantity(), 2);
    EXPECT_EQ(money(), 1000 - 100 - 40 - 100);
    EXPECT_EQ(purchases(), "300:2#302:1");
    EXPECT_EQ(sales(), "#");
    EXPECT_TRUE(mLoader->getChangeHappened());
    // The bought tool moves to the front of the picker.
    EXPECT_EQ(mLoader->getToolPicker()->getItemID(0), saw);
    EXPECT_TRUE(visible(mLoader->getUndoButton()));
    EXPECT_EQ(mLoader->getUndoTip(), std::string("Undo: bought ") + getToolDescription(saw));
    EXPECT_GT(mActivity, 0);
    expectServerAgrees();
}

TEST_F(BackpackTest, NoPurchaseBeyondTheBalanceInSellModeOrWithoutRoom) {
    visit(150, "#", "#");
    buy(saw);
    EXPECT_EQ(money(), 50);
    EXPECT_FALSE(visible(mLoader->getBuyButton()));
    // Even a click that reaches the buy action buys nothing.
    mLoader->actionPerformed((GUIComponent *)mLoader->getBuyButton());
    EXPECT_EQ(money(), 50);
    EXPECT_EQ(pack(), "300:1");
    select(plank);
    EXPECT_TRUE(visible(mLoader->getBuyButton()));
    buy(plank);
    EXPECT_EQ(money(), 10);

    // Exactly the price is enough.
    visit(40, "#", "#");
    select(plank);
    EXPECT_TRUE(visible(mLoader->getBuyButton()));

    // Sell mode hides it.
    clickButton(mLoader->getSellModeButton());
    EXPECT_FALSE(visible(mLoader->getBuyButton()));
    clickButton(mLoader->getBuyModeButton());
    EXPECT_TRUE(visible(mLoader->getBuyButton()));

    // All 8 slots hold other tools: a ninth kind has no room, another of a
    // packed kind has.
    visit(5000, "#", "300:1#301:1#302:1#303:1#304:1#305:1#2000:1#2001:1");
    select(explosive);
    EXPECT_FALSE(visible(mLoader->getBuyButton()));
    mLoader->actionPerformed((GUIComponent *)mLoader->getBuyButton());
    EXPECT_EQ(money(), 5000);
    select(dart);
    EXPECT_TRUE(visible(mLoader->getBuyButton()));
    buy(dart);
    EXPECT_EQ(mLoader->getPackSlot(5)->getQuantity(), 2);
    expectServerAgrees();
}

TEST_F(BackpackTest, SellingOneAndHalfFromBothAreas) {
    visit(0, "300:5#302:1", "305:5#303:1");
    clickButton(mLoader->getSellModeButton());
    EXPECT_TRUE(mLoader->isSellMode());
    EXPECT_TRUE(visible(mLoader->getBuyModeButton()));
    EXPECT_TRUE(visible(mLoader->getSellHalfButton()));
    EXPECT_FALSE(visible(mLoader->getSellOneButton()));
    EXPECT_FALSE(visible(mLoader->getMoveHalfButton()));
    EXPECT_EQ(mLoader->getPackSlot(0)->getTransferStatus(), 3);
    EXPECT_EQ(mLoader->getVaultSlot(0)->getTransferStatus(), 3);
    // 5 darts, a meat, 5 saws, a plank: 300 + 15 + 250 + 20.
    EXPECT_TRUE(visible(mLoader->getSellAllButton()));

    clickPack(0);  // one dart
    EXPECT_EQ(money(), 60);
    EXPECT_EQ(mLoader->getUndoTip(), std::string("Undo: sold ") + getToolDescription(dart));

    clickButton(mLoader->getSellHalfButton());
    EXPECT_TRUE(visible(mLoader->getSellOneButton()));
    EXPECT_EQ(mLoader->getVaultSlot(0)->getTransferStatus(), 4);
    clickVault(0);  // half of 5 saws: 2
    EXPECT_EQ(vault(), "300:3#302:1");
    EXPECT_EQ(money(), 60 + 100);
    EXPECT_EQ(mLoader->getUndoTip(), std::string("Undo: sold 2 ") + getToolDescriptionPlural(saw));
    clickVault(1);  // half of 1 plank still sells 1
    EXPECT_EQ(vault(), "300:3");
    EXPECT_EQ(mLoader->getVaultSlot(1)->getObject(), -1);
    clickPack(1);  // the meat
    EXPECT_EQ(pack(), "305:4");
    EXPECT_EQ(sales(), "305:1#300:2#302:1#303:1");
    EXPECT_EQ(money(), 60 + 100 + 20 + 15);
    EXPECT_EQ(purchases(), "#");
    expectServerAgrees();

    // Buy mode clears both half modes.
    clickButton(mLoader->getBuyModeButton());
    EXPECT_FALSE(mLoader->isSellMode());
    clickButton(mLoader->getSellModeButton());
    EXPECT_TRUE(visible(mLoader->getSellHalfButton()));
}

TEST_F(BackpackTest, MovingOneAndHalfBetweenBackpackAndVault) {
    visit(0, "301:5", "300:3");
    EXPECT_EQ(mLoader->getPackSlot(0)->getTransferStatus(), 1);
    EXPECT_EQ(mLoader->getVaultSlot(0)->getTransferStatus(), 2);
    clickPack(0);
    EXPECT_EQ(pack(), "300:2");
    EXPECT_EQ(vault(), "301:5#300:1");
    clickButton(mLoader->getMoveHalfButton());
    EXPECT_TRUE(visible(mLoader->getMoveOneButton()));
    EXPECT_FALSE(visible(mLoader->getMoveHalfButton()));
    EXPECT_EQ(mLoader->getPackSlot(0)->getTransferStatus(), 5);
    EXPECT_EQ(mLoader->getVaultSlot(0)->getTransferStatus(), 6);
    clickVault(0);  // half of 5 crowbars: 2
    EXPECT_EQ(pack(), "300:2#301:2");
    EXPECT_EQ(vault(), "301:3#300:1");
    clickPack(0);  // half of 2 saws: 1, onto the vault's saws
    clickPack(0);  // half of 1: still 1
    EXPECT_EQ(pack(), "301:2");
    EXPECT_EQ(vault(), "301:3#300:3");
    // Moves change no money and cannot be undone.
    EXPECT_EQ(money(), 0);
    EXPECT_FALSE(visible(mLoader->getUndoButton()));
    EXPECT_TRUE(mLoader->getChangeHappened());
    clickButton(mLoader->getMoveOneButton());
    EXPECT_EQ(mLoader->getPackSlot(0)->getTransferStatus(), 1);
    expectServerAgrees();
}

TEST_F(BackpackTest, FullAreasTakeNothingMore) {
    // A full backpack of other tools takes nothing from the vault; a packed
    // kind still goes onto its stack.
    visit(0, "306:2#300:1", "300:1#301:1#302:1#303:1#304:1#305:1#2000:1#2001:1");
    clickVault(0);
    EXPECT_EQ(vault(), "306:2#300:1");
    clickVault(1);
    EXPECT_EQ(mLoader->getPackSlot(0)->getQuantity(), 2);
    EXPECT_EQ(vault(), "306:2");

    // A vault whose 48 slots hold other tools takes nothing from the pack.
    std::string full;
    for (int i = 0; i < 48; i++) full += (i ? "#" : "") + std::to_string(1000 + i) + ":1";
    visit(0, full, "300:1");
    clickPack(0);
    EXPECT_EQ(pack(), "300:1");
    EXPECT_EQ(vault(), full);
    // A list longer than the slots keeps only what fits.
    visit(0, full + "#301:4", "#");
    EXPECT_EQ(vault(), full);
}

TEST_F(BackpackTest, SellAllThenOneUndoRestoresEverythingExactly) {
    visit(7, "301:2#2000:3#306:1", "300:3#302:1");
    std::string vaultBefore = vault(), packBefore = pack();
    clickButton(mLoader->getSellModeButton());
    // 150 + 20 + 80 + 12: the unknown tool is worth nothing and stays.
    EXPECT_EQ(mLoader->getSellAllButton()->isVisible(), true);
    clickButton(mLoader->getSellAllButton());
    EXPECT_EQ(money(), 7 + 150 + 20 + 80 + 12);
    EXPECT_EQ(pack(), "#");
    EXPECT_EQ(vault(), "2000:3");
    EXPECT_EQ(sales(), "302:1#300:3#306:1#301:2");
    EXPECT_FALSE(visible(mLoader->getSellAllButton()));
    EXPECT_EQ(mLoader->getUndoDepth(), 4);
    expectServerAgrees();

    clickButton(mLoader->getUndoButton());
    EXPECT_EQ(mLoader->getUndoDepth(), 0);
    EXPECT_EQ(money(), 7);
    EXPECT_EQ(pack(), packBefore);
    EXPECT_EQ(vault(), vaultBefore);
    EXPECT_EQ(sales(), "#");
    EXPECT_FALSE(visible(mLoader->getUndoButton()));
    EXPECT_TRUE(visible(mLoader->getSellAllButton()));
    expectServerAgrees();
}

TEST_F(BackpackTest, GroupedUndoAcrossModesGoesBackStepByStep) {
    visit(500, "#", "302:2#303:1");
    buy(saw);  // +saw   money 400
    clickButton(mLoader->getSellModeButton());
    clickPack(0);                              // -plank money 420
    clickButton(mLoader->getSellAllButton());  // group: saw, meat, plank
    EXPECT_EQ(money(), 420 + 50 + 15 + 20);
    clickButton(mLoader->getBuyModeButton());
    buy(dart);  // +dart money 385
    EXPECT_EQ(money(), 385);
    expectServerAgrees();

    struct Step {
        int money;
        std::string pack, purchases, sales;
    } steps[] = {
        {505, "#", "300:1", "302:2#300:1#303:1"},      // the dart
        {420, "302:1#303:1#300:1", "300:1", "302:1"},  // the sell-all group
        {400, "302:2#303:1#300:1", "300:1", "#"},      // the single plank
        {500, "302:2#303:1", "#", "#"},                // the saw
    };
    for (const Step &s : steps) {
        ASSERT_TRUE(visible(mLoader->getUndoButton()));
        clickButton(mLoader->getUndoButton());
        EXPECT_EQ(money(), s.money);
        EXPECT_EQ(pack(), s.pack);
        EXPECT_EQ(purchases(), s.purchases);
        EXPECT_EQ(sales(), s.sales);
        expectServerAgrees();
    }
    EXPECT_FALSE(visible(mLoader->getUndoButton()));
}

TEST_F(BackpackTest, UndoingAPurchaseAfterMovingItTakesItFromTheVault) {
    visit(300, "#", "#");
    buy(saw);
    clickPack(0);
    EXPECT_EQ(pack(), "#");
    EXPECT_EQ(vault(), "300:1");
    clickButton(mLoader->getUndoButton());
    EXPECT_EQ(vault(), "#");
    EXPECT_EQ(money(), 300);
    EXPECT_EQ(purchases(), "#");

    // With saws in both areas the last backpack slot holding one gives.
    visit(300, "300:4", "300:1#302:1");
    buy(saw);
    clickVault(0);
    clickButton(mLoader->getUndoButton());
    EXPECT_EQ(pack(), "300:2#302:1");
    EXPECT_EQ(vault(), "300:3");
    expectServerAgrees();
}

TEST_F(BackpackTest, UndoOfASaleWithNoRoomAnywhereIsRefusedAndKept) {
    // Backpack full without saws; vault full of unknown tools but the saw.
    std::string vaultList;
    for (int i = 0; i < 47; i++) vaultList += std::to_string(1000 + i) + ":1#";
    vaultList += "300:1";
    visit(0, vaultList, "301:1#302:2#303:1#304:1#305:1#306:1#2000:1#2001:1");
    clickButton(mLoader->getSellModeButton());
    clickVault(47);
    EXPECT_EQ(money(), 50);
    clickButton(mLoader->getBuyModeButton());
    clickPack(1);  // one plank takes the freed vault slot
    EXPECT_EQ(mLoader->getVaultSlot(47)->getObject(), plank);

    clickButton(mLoader->getUndoButton());
    EXPECT_EQ(money(), 50) << "the money came back without the saw";
    EXPECT_EQ(sales(), "300:1");
    EXPECT_EQ(mLoader->getUndoDepth(), 1);
    EXPECT_TRUE(visible(mLoader->getUndoButton()));
    EXPECT_EQ(mStatus, "backpackUndoNoRoom");
    EXPECT_TRUE(mStatusError);
    expectServerAgrees();

    // Room made: the same step goes through.
    clickVault(47);
    clickButton(mLoader->getUndoButton());
    EXPECT_EQ(money(), 0);
    EXPECT_EQ(sales(), "#");
    EXPECT_EQ(mLoader->getVaultSlot(47)->getObject(), saw);
    EXPECT_EQ(mStatus, "");
    expectServerAgrees();

    // A sale from the vault goes back to the backpack when only it has room.
    visit(0, vaultList, "301:1");
    clickButton(mLoader->getSellModeButton());
    clickVault(47);
    clickButton(mLoader->getBuyModeButton());
    clickPack(0);  // the crowbar fills the vault again
    clickButton(mLoader->getUndoButton());
    EXPECT_EQ(pack(), "300:1");
    EXPECT_EQ(money(), 0);
    expectServerAgrees();
}

TEST_F(BackpackTest, UnknownToolsShowEmptyAndGoBackUnchanged) {
    visit(0, "4242:3#300:1", "777:2");
    EXPECT_EQ(mLoader->getPackSlot(0)->getSprite(), nullptr);
    EXPECT_STREQ(mLoader->getPackSlot(0)->getTip(), translate("emptySlotTip"));
    clickPack(0);
    clickVault(0);
    clickButton(mLoader->getSellModeButton());
    clickPack(0);
    clickVault(0);
    clickButton(mLoader->getSellAllButton());
    EXPECT_EQ(pack(), "777:2");
    EXPECT_EQ(vault(), "4242:3");
    EXPECT_EQ(sales(), "300:1");
    EXPECT_EQ(money(), 50);
}

TEST_F(BackpackTest, ToolsOffThePriceListCannotBeSold) {
    visit(0, "303:2", "300:1");
    mLoader->setPriceList("k:300@100:sig");
    clickButton(mLoader->getSellModeButton());
    EXPECT_EQ(mLoader->getVaultSlot(0)->getTransferStatus(), 0);
    clickVault(0);
    clickButton(mLoader->getSellAllButton());
    EXPECT_EQ(vault(), "303:2");
    EXPECT_EQ(sales(), "300:1");
    // It still moves.
    clickButton(mLoader->getBuyModeButton());
    clickVault(0);
    EXPECT_EQ(pack(), "303:1");
}

TEST_F(BackpackTest, ANewVisitClearsTheUndoButKeepsTheRecords) {
    visit(1000, "#", "#");
    buy(saw);
    clickButton(mLoader->getSellModeButton());
    clickButton(mLoader->getSellHalfButton());
    clickPack(0);
    buy(plank);  // sell mode: nothing
    clickButton(mLoader->getBuyModeButton());
    buy(plank);
    clickButton(mLoader->getDoneButton());
    EXPECT_TRUE(mLoader->getDone());
    leaveAndReturn();
    EXPECT_FALSE(mLoader->getDone());
    EXPECT_FALSE(mLoader->isSellMode());
    EXPECT_FALSE(visible(mLoader->getUndoButton()));
    EXPECT_EQ(mLoader->getUndoDepth(), 0);
    EXPECT_EQ(purchases(), "300:1#302:1");
    EXPECT_EQ(sales(), "300:1");
    EXPECT_FALSE(mLoader->getChangeHappened());
}

TEST_F(BackpackTest, TheUndoKeyAndTheGridRequest) {
    visit(1000, "#", "#");
    buy(saw);
    fakePlatform::commandKeyDown = true;
    mRoot->base_keyDown('z');
    fakePlatform::commandKeyDown = false;
    EXPECT_EQ(money(), 1000);
    EXPECT_EQ(pack(), "#");
    // A hidden undo button does not answer the key.
    mRoot->base_keyDown(26);
    EXPECT_EQ(money(), 1000);

    // Clicking the picker's box asks for the grid page.
    EXPECT_FALSE(mLoader->showGridToolPicker());
    clickAt(mRoot.get(), 8, 5);
    EXPECT_TRUE(mLoader->showGridToolPicker());
    mLoader->startVisit();
    EXPECT_FALSE(mLoader->showGridToolPicker());
    // The grid's choice comes back through the picker.
    select(dart);
    EXPECT_EQ(mLoader->getBuyTip(), std::string("Buy: ") + getToolDescription(dart));
}
