// The auction page against a loopback server: paging through the lots,
// bad lots, the countdown and the price drop after an update, ringing only
// what the money covers, the buy hand-over, and the backpack page's
// hand-over of its lists.
#include <string>
#include <vector>

#include "elements/galleryObjects.h"
#include "pages/AuctionPage.h"
#include "pages/LoadBackpackPage.h"
#include "protocol/serialWebRequests.h"
#include "shopTestSupport.h"

namespace {

// Lots in the server's form, each with a leading space so that they can follow the countdown
// directly: lots(2, 100) gives " 1#100 2#101". Ids run from 1 to 12 and start over, while prices
// keep rising, so the thirteenth lot is painting 1 again at inPrice + 12.
std::string lots(int inCount, int inPrice) {
    std::string text;
    for (int i = 0; i < inCount; i++) {
        text += " " + std::to_string(i % 12 + 1) + "#" + std::to_string(inPrice + i);
    }
    return text;
}

// A logged-in auction page with its own loopback server for each test. The server has to exist
// before the login, which needs its address, and the login before the page is built.
class AuctionPageTest : public ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        mServer.reset(new FakeShopServer());
        // Gives the pings that the page sends on its own an OK, so that they do not disturb tests
        // about other things.
        mServer->answer("ping_house", "OK");
        fakeLogin(mServer->url());
        mPage.reset(new AuctionPage());
    }
    void TearDown() override {
        // Takes things down in the reverse order of SetUp: the page goes while its server and
        // login still stand.
        mPage.reset();
        mServer.reset();
        fakeLogout();
        ShopTest::TearDown();
    }
    // The shell's way in from the edit page.
    void open(int inMoney) {
        mPage->setLootValue(inMoney);
        mPage->base_makeActive(true);
        settle();
    }
    void settle() {
        // A failed ASSERT leaves only this helper, not the test that called it, so after a timeout
        // the later checks still run and may fail too.
        ASSERT_TRUE(stepUntil(mPage.get(), [this]() { return !mPage->isRequestOpen(); }));
        mPage->base_step();
    }
    void click(Button *inButton) {
        // Clicks by position, through the page's own mouse handling, so a hidden button or a slot
        // that may not be chosen gets the chance to ignore the click.
        doublePair at = inButton->getPosition();
        clickAt(mPage.get(), at.x, at.y);
    }
    int listRequests() {
        int count = 0;
        // Counts by name, because the server's record holds pings as well as list requests.
        for (const std::string &a : mServer->actions()) count += a == "list_auctions";
        return count;
    }
    // The painting ids slot by slot, with -1 for a slot that holds none.
    std::vector<int> shown() {
        std::vector<int> ids;
        for (int i = 0; i < AuctionPage::numSlots; i++)
            ids.push_back(mPage->getSlot(i)->getObject());
        return ids;
    }

    std::unique_ptr<FakeShopServer> mServer;
    std::unique_ptr<AuctionPage> mPage;
};

}  // namespace

TEST_F(AuctionPageTest, ThirteenLotsPageByTwelve) {
    // Prices run from 100 to 112. The first page holds twelve lots and ends at 111 in slot 11; the
    // thirteenth, painting 1 at 112, stands alone on the second page.
    mServer->answer("list_auctions", "300" + lots(13, 100) + " OK");
    open(5000);
    EXPECT_EQ(listRequests(), 1);
    auto fields = mServer->requests()[0];
    EXPECT_EQ(fields["user_id"], "7");
    EXPECT_EQ(fields["ticket_hmac"].size(), 40u);
    EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(mPage->getSlotPrice(11), 111);
    // The arrows appear only where there is a page to go to: down but not up on the first page, up
    // but not down on the last.
    EXPECT_TRUE(mPage->getDownButton()->isVisible());
    EXPECT_FALSE(mPage->getUpButton()->isVisible());
    EXPECT_TRUE(mPage->getDoneButton()->isVisible());
    EXPECT_EQ(mPage->getStatusKey(), nullptr);

    click(mPage->getDownButton());
    std::vector<int> expected(12, -1);
    // Slots past the last lot must be emptied and hidden, not left with the paintings of the page
    // before.
    expected[0] = 1;
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(mPage->getSlotPrice(0), 112);
    EXPECT_EQ(mPage->getSlotPrice(1), -1);
    EXPECT_FALSE(mPage->getSlot(1)->isVisible());
    EXPECT_FALSE(mPage->getDownButton()->isVisible());
    EXPECT_TRUE(mPage->getUpButton()->isVisible());
    click(mPage->getUpButton());
    EXPECT_EQ(mPage->getDisplayOffset(), 0);
    EXPECT_EQ(mPage->getSlot(11)->getObject(), 12);
}

TEST_F(AuctionPageTest, BadLotsAndRefusals) {
    // The lot 2#3#4 has three parts, so it is dropped and the list is reported as failed. The good
    // lots still show and close up: painting 3 moves into slot 1.
    mServer->answer("list_auctions", "300 1#500 2#3#4 3#700 OK");
    open(5000);
    EXPECT_STREQ(mPage->getStatusKey(), "auctionListFetchFailed");
    EXPECT_TRUE(mPage->isStatusError());
    EXPECT_EQ(mPage->getSlot(0)->getObject(), 1);
    EXPECT_EQ(mPage->getSlot(1)->getObject(), 3);
    EXPECT_EQ(mPage->getSlotPrice(1), 700);

    // A painting this data folder lacks is not offered.
    mServer->answer("list_auctions", "300 999#500 2#600 OK");
    // Asks the server again although the 300 seconds of the first list have not run out.
    mPage->refreshPrices();
    settle();
    EXPECT_EQ(mPage->getStatusKey(), nullptr);
    // Unlike a malformed lot, an unknown painting keeps its place as an empty slot and is no
    // error, so painting 2 stays in slot 1.
    EXPECT_EQ(mPage->getSlot(0)->getObject(), -1);
    EXPECT_EQ(mPage->getSlotPrice(0), -1);
    EXPECT_EQ(mPage->getSlot(1)->getObject(), 2);

    mServer->answer("list_auctions", "DENIED");
    mPage->refreshPrices();
    settle();
    EXPECT_STREQ(mPage->getStatusKey(), "auctionListFetchFailed");
    // With the status up there is no update button to press, only done.
    EXPECT_FALSE(mPage->getUpdateButton()->isVisible());
    EXPECT_TRUE(mPage->getDoneButton()->isVisible());
}

TEST_F(AuctionPageTest, OnlyAffordablePaintingsRingAndBuyHandsTheChoiceOver) {
    mServer->answer("list_auctions", "300 1#500 2#900 OK");
    // With 800 to spend, the lot at 500 can be ringed and the one at 900 cannot. The buy button
    // follows the ring.
    open(800);
    click(mPage->getSlot(1));  // 900: too dear
    EXPECT_FALSE(mPage->getSlot(1)->getRingOn());
    EXPECT_FALSE(mPage->getBuyButton()->isVisible());
    click(mPage->getSlot(0));
    EXPECT_TRUE(mPage->getSlot(0)->getRingOn());
    EXPECT_TRUE(mPage->getBuyButton()->isVisible());
    EXPECT_EQ(std::string(mPage->getBuyTip()),
              std::string("Buy \"") + getGalleryObjectDescription(1) + "\" for $500");
    // A second click takes the ring off again.
    click(mPage->getSlot(0));
    EXPECT_FALSE(mPage->getSlot(0)->getRingOn());
    EXPECT_FALSE(mPage->getBuyButton()->isVisible());

    // A tip too long for the line uses the short form.
    fakePlatform::translations["buyButtonTip"] =
        "You may take %s home today, framed and signed, for only $%d";
    click(mPage->getSlot(0));
    // The short form leaves out the price and keeps the painting's name, so the long wording set
    // above must not show up here.
    EXPECT_EQ(std::string(mPage->getBuyTip()),
              std::string("Buy \"") + getGalleryObjectDescription(1) + "\"");

    EXPECT_FALSE(mPage->getBuy());
    // The click only raises a flag and names the chosen painting. The purchase itself is made by
    // BuyAuctionPage, which is given the id.
    click(mPage->getBuyButton());
    EXPECT_TRUE(mPage->getBuy());
    EXPECT_EQ(mPage->getBoughtObject(), 1);

    // Back from the purchase: fresh prices.
    open(300);
    // After a purchase the list is fetched again even though its 300 seconds are still running. A
    // return without a purchase would show the old list.
    EXPECT_EQ(listRequests(), 2);
    EXPECT_FALSE(mPage->getBuy());
    EXPECT_EQ(mPage->getBoughtObject(), -1);
}

TEST_F(AuctionPageTest, CountdownRunsOutAndAnUpdateShowsTheDroppedPrices) {
    mServer->answer("list_auctions", "90 1#1000 2#1000 OK");
    open(5000);
    click(mPage->getSlot(0));
    EXPECT_TRUE(mPage->getSlot(0)->getRingOn());
    EXPECT_FALSE(mPage->getUpdateButton()->isVisible());

    // Coming back within the period shows the old list without a request.
    mPage->base_makeActive(true);
    // Activating the page again drops the ring but keeps the list, so the count of requests stays
    // at 1.
    mPage->base_step();
    EXPECT_EQ(listRequests(), 1);
    EXPECT_FALSE(mPage->getSlot(0)->getRingOn());
    // Sets the ring once more, so that the end of the countdown has one to take off.
    click(mPage->getSlot(0));

    // The edge of the period: after 89 of 90 seconds the prices hold and the ring stays; one
    // second later they are stale.
    fakePlatform::clockSeconds += 89;
    mPage->base_step();
    EXPECT_FALSE(mPage->getPricesStale());
    EXPECT_TRUE(mPage->getSlot(0)->getRingOn());

    fakePlatform::clockSeconds += 1;
    // The step notices that the time is up. It takes off the ring and swaps the buy button for the
    // update button.
    mPage->base_step();
    EXPECT_TRUE(mPage->getPricesStale());
    EXPECT_FALSE(mPage->getSlot(0)->getRingOn());
    EXPECT_FALSE(mPage->getBuyButton()->isVisible());
    EXPECT_TRUE(mPage->getUpdateButton()->isVisible());
    // Stale prices cannot be bought.
    click(mPage->getSlot(1));
    EXPECT_FALSE(mPage->getSlot(1)->getRingOn());

    // Has to be set before the click, which sends the request at once.
    mServer->answer("list_auctions", "600 1#900 2#900 OK");
    click(mPage->getUpdateButton());
    EXPECT_FALSE(mPage->getUpdateButton()->isVisible());
    EXPECT_FALSE(mPage->getDoneButton()->isVisible()) << "hidden while fetching";
    settle();
    EXPECT_EQ(listRequests(), 2);
    EXPECT_EQ(mPage->getSlotPrice(0), 900);
    EXPECT_FALSE(mPage->getPricesStale());
    EXPECT_TRUE(mPage->getDoneButton()->isVisible());
    click(mPage->getDoneButton());
    EXPECT_TRUE(mPage->getDone());
}

TEST_F(AuctionPageTest, TheCheckoutStaysAliveAndItsLossIsReported) {
    // A countdown of 3000 seconds outlasts all the clock jumps below, so the prices stay fresh and
    // the slots can still be clicked.
    mServer->answer("list_auctions", "3000 1#1000 OK");
    open(5000);
    // The player acts; four minutes on, a ping keeps the checkout.
    fakePlatform::clockSeconds += 200;
    click(mPage->getSlot(0));
    // 200 and 100 make 300 seconds since the list was fetched, past the four minutes, while the
    // player's last click is only 100 seconds old.
    fakePlatform::clockSeconds += 100;
    ASSERT_TRUE(stepUntil(mPage.get(), [this]() {
        int pings = 0;
        for (const std::string &a : mServer->actions()) pings += a == "ping_house";
        // Seeing the ping at the server is not enough: its answer must also have been dealt with
        // before isStale means anything.
        return pings == 1 && !LiveHousePage::areRequestsPending();
    }));
    EXPECT_FALSE(mPage->isStale());

    mServer->answer("ping_house", "OUT_OF_TIME");
    click(mPage->getSlot(0));
    // 250 seconds pass the four minutes again, and this time the ping is refused, which must mark
    // the page as stale.
    fakePlatform::clockSeconds += 250;
    ASSERT_TRUE(stepUntil(mPage.get(), [this]() { return mPage->isStale(); }));
}

TEST_F(AuctionPageTest, DrawsPricesAndTheCountdown) {
    // Prices of 0 are not drawn, so the two drawn ones stand on rows of
    // their own.
    mServer->answer("list_auctions", "90 1#1000 2#0 3#0 4#0 5#750 OK");
    open(5000);
    clearRecordedDraws();
    mPage->base_draw({0, 0}, 20);
    const auto &texts = drawnTexts();
    const DrawnText *price = findText(texts, "$1000");
    ASSERT_NE(price, nullptr);
    // The first slot stands at y = 5 and the fifth at 1.5, the start of the second row. A price is
    // drawn 1.5625 below its slot, and testFontLift allows for the font's own offset.
    EXPECT_NEAR(price->y, 5 - 1.5625 + testFontLift, 0.01);
    const DrawnText *second = findText(texts, "$750");
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->y, 1.5 - 1.5625 + testFontLift, 0.01);
    EXPECT_NE(findText(texts, "1:30"), nullptr);
    EXPECT_NE(findText(texts, "auctionTimeString"), nullptr);
    EXPECT_NE(findText(texts, "auctionDescription"), nullptr);

    // 90 - 25 leaves 65 seconds, shown as 1:05 with a padded zero. No step is made, so the time
    // must be worked out while drawing.
    fakePlatform::clockSeconds += 25;
    clearRecordedDraws();
    mPage->base_draw({0, 0}, 20);
    EXPECT_NE(findText(drawnTexts(), "1:05"), nullptr);

    // Brings the total to the full 90 seconds. After a step, the stale notice takes the place of
    // the countdown label.
    fakePlatform::clockSeconds += 65;
    mPage->base_step();
    clearRecordedDraws();
    mPage->base_draw({0, 0}, 20);
    EXPECT_NE(findText(drawnTexts(), "auctionPricesStale"), nullptr);
    EXPECT_EQ(findText(drawnTexts(), "auctionTimeString"), nullptr);
}

namespace {

// The same setup as for the auction page, around the backpack page. Its open method hands over all
// the lists before activating the page, with a price list of 100 for item 300 and 40 for item 302.
class BackpackPageTest : public ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        mServer.reset(new FakeShopServer());
        mServer->answer("ping_house", "OK");
        fakeLogin(mServer->url());
        mPage.reset(new LoadBackpackPage());
    }
    void TearDown() override {
        mPage.reset();
        mServer.reset();
        fakeLogout();
        ShopTest::TearDown();
    }
    // The shell's hand-over from the edit page.
    void open(int inMoney, const char *inVault, const char *inPack, const char *inBought,
              const char *inSold) {
        mPage->setLootValue(inMoney);
        mPage->setVaultContents(inVault);
        mPage->setBackpackContents(inPack);
        mPage->setPurchaseList(inBought);
        mPage->setSellList(inSold);
        mPage->setPriceList("k:300@100#302@40:sig");
        mPage->base_makeActive(true);
    }
    void click(Button *inButton) {
        doublePair at = inButton->getPosition();
        clickAt(mPage.get(), at.x, at.y);
    }

    std::unique_ptr<FakeShopServer> mServer;
    std::unique_ptr<LoadBackpackPage> mPage;
};

}  // namespace

TEST_F(BackpackPageTest, HandsTheListsThroughAndShowsRefusals) {
    std::string full;
    // Fills 47 vault slots with items 1000 to 1046, so that item 300 lands in slot 47 and the
    // vault has no slot to spare.
    for (int i = 0; i < 47; i++) full += std::to_string(1000 + i) + ":1#";
    open(100, (full + "300:1").c_str(), "302:2#2000:1#2001:1#2002:1#2003:1#2004:1#2005:1#2006:1",
         "302:2", "#");
    BackpackLoader *loader = mPage->getLoader();
    // Selling item 300 brings half its price, 100 + 50 = 150, and frees slot 47. The click on the
    // pack then moves one item 302 into that slot. Undoing the sale would need the slot back, so
    // it is refused, and money and sell list stay as the sale left them.
    click(loader->getSellModeButton());
    click(loader->getVaultSlot(47));
    click(loader->getBuyModeButton());
    click(loader->getPackSlot(0));
    click(loader->getUndoButton());
    EXPECT_STREQ(mPage->getStatusKey(), "backpackUndoNoRoom");
    EXPECT_EQ(mPage->getLootValue(), 150);
    EXPECT_TRUE(mPage->getChangeHappened());
    // Still two: moving a bought item from the pack to the vault does not give it back to the
    // shop.
    EXPECT_EQ(mPage->getPurchaseList(), "302:2");
    EXPECT_EQ(mPage->getSellList(), "300:1");
    EXPECT_EQ(mPage->getBackpackContents(),
              "302:1#2000:1#2001:1#2002:1#2003:1#2004:1#2005:1#2006:1");

    clearRecordedDraws();
    mPage->base_draw({0, 0}, 20);
    EXPECT_NE(findText(drawnTexts(), "backpackLabel"), nullptr);
    EXPECT_NE(findText(drawnTexts(), "loadBackpackDescription"), nullptr);

    // The grid page and back: a fresh activation clears the status and
    // keeps the undo of this visit.
    click(loader->getDoneButton());
    EXPECT_TRUE(mPage->getDone());
    mPage->base_makeActive(true);
    EXPECT_FALSE(mPage->getDone());
    EXPECT_EQ(mPage->getStatusKey(), nullptr);
    // The refused undo was not used up, so the sale can still be undone once there is room.
    EXPECT_EQ(loader->getUndoDepth(), 1);
    EXPECT_TRUE(mPage->makeWaitingIconSmall());
    EXPECT_FALSE(mPage->isStale());
}
