// The painting auction: reading list_auctions (countdown, lots, bad lots),
// the purchase page against a loopback server (bought, refused, too poor,
// garbled, unreachable) and the gallery after a purchase.
#include <string>
#include <vector>

#include "elements/galleryObjects.h"
#include "pages/AuctionLots.h"
#include "pages/BuyAuctionPage.h"
#include "protocol/serialWebRequests.h"
#include "shopTestSupport.h"

// A bad lot makes read return false but does not stop it: "600 1#2#3 4#50 OK" still yields
// painting 4 at 50. Only a body without a countdown leaves the seconds at -1 and the list empty.
TEST(AuctionLotList, ReadsCountdownAndLotsAndSkipsBadOnes) {
    struct Case {
        const char *body;
        bool good;
        int seconds;
        std::vector<std::pair<int, int>> lots;
    } cases[] = {
        {"300 3#500 7#420 OK", true, 300, {{3, 500}, {7, 420}}},
        {"  45\n1#1000\r\n2#900\tOK\n", true, 45, {{1, 1000}, {2, 900}}},
        {"600 OK", true, 600, {}},
        {"600 1#2#3 4#50 OK", false, 600, {{4, 50}}},  // three parts: skipped
        {"600 junk 4#50 OK", false, 600, {{4, 50}}},   // one part
        {"600 x#y OK", true, 600, {{0, 0}}},           // unreadable numbers are 0
        {"600 4#50 NOPE", false, 600, {{4, 50}}},      // no final OK
        {"OK", false, -1, {}},
        {"", false, -1, {}},
        {"0 4#50 OK", true, 0, {{4, 50}}},
    };
    for (const Case &c : cases) {
        AuctionLots lots;
        EXPECT_EQ(lots.read(c.body, 5000), c.good) << c.body;
        EXPECT_EQ(lots.getSecondsUntilUpdate(), c.seconds) << c.body;
        // Has to be an ASSERT, since the loop below indexes the expected lots by the size that was
        // read.
        ASSERT_EQ(lots.size(), (int)c.lots.size()) << c.body;
        for (int i = 0; i < lots.size(); i++) {
            EXPECT_EQ(lots.getID(i), c.lots[i].first) << c.body;
            EXPECT_EQ(lots.getPrice(i), c.lots[i].second) << c.body;
        }
        // One index past the end gives -1 instead of reading outside the list.
        EXPECT_EQ(lots.getID(lots.size()), -1);
    }
}

TEST(AuctionLotList, CountdownRunsFromTheAnswersArrival) {
    AuctionLots lots;
    EXPECT_TRUE(lots.isStale(0)) << "before any answer";
    // The second argument is the time of arrival. 90 seconds from 1000 end at 1090, which already
    // counts as stale, while 1089 still leaves 1.
    ASSERT_TRUE(lots.read("90 1#100 OK", 1000));
    EXPECT_EQ(lots.getBaseTimestamp(), 1000);
    EXPECT_FALSE(lots.isStale(1000));
    EXPECT_EQ(lots.getRemaining(1000), 90);
    EXPECT_FALSE(lots.isStale(1089));
    EXPECT_EQ(lots.getRemaining(1089), 1);
    EXPECT_TRUE(lots.isStale(1090));
    EXPECT_EQ(lots.getRemaining(1090), 0);
    // A countdown of 0 or less is stale at once and sets no time.
    AuctionLots zero;
    zero.read("0 1#100 OK", 1000);
    EXPECT_TRUE(zero.isStale(1000));
    EXPECT_EQ(zero.getBaseTimestamp(), -1);
    // Clearing sets the seconds back to -1, which tells "no answer" apart from a countdown of 0.
    zero.clear();
    EXPECT_EQ(zero.size(), 0);
    EXPECT_EQ(zero.getSecondsUntilUpdate(), -1);
}

TEST(AuctionGallery, PaintingGoesToTheFront) {
    // A lone "#", an empty string and null all count as an empty gallery, so the result is the
    // bare id without a separator.
    EXPECT_EQ(take(galleryWithPaintingFirst("#", 5)), "5");
    EXPECT_EQ(take(galleryWithPaintingFirst("", 5)), "5");
    EXPECT_EQ(take(galleryWithPaintingFirst(nullptr, 5)), "5");
    EXPECT_EQ(take(galleryWithPaintingFirst("3", 5)), "5#3");
    EXPECT_EQ(take(galleryWithPaintingFirst("3#9#1#2", 12)), "12#3#9#1#2");
}

namespace {

// A logged-in purchase page with its own server for each test, set up and taken down in the same
// order as for the auction page.
class BuyAuctionTest : public ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        mServer.reset(new FakeShopServer());
        fakeLogin(mServer->url());
        mPage.reset(new BuyAuctionPage());
    }
    void TearDown() override {
        mPage.reset();
        mServer.reset();
        fakeLogout();
        ShopTest::TearDown();
    }
    // What the shell hands over from the auction and edit pages.
    void buy(int inPainting, int inMoney, const char *inGallery) {
        // Painting, money and gallery must be in place before the activation, because that is what
        // sends the purchase request.
        mPage->setObject(inPainting);
        mPage->setLootValue(inMoney);
        mPage->setGalleryContents(inGallery);
        mPage->base_makeActive(true);
        // The way home stays hidden while the request is open, so the player cannot leave before
        // the outcome is known.
        EXPECT_FALSE(mPage->getHomeButton()->isVisible());
        ASSERT_TRUE(stepUntil(mPage.get(), [this]() { return !mPage->isRequestOpen(); }));
        EXPECT_TRUE(mPage->getHomeButton()->isVisible());
    }
    std::string gallery() { return mPage->getGalleryContents(); }
    std::string status() {
        // A finished message, such as the one naming painting and price, goes before a translation
        // key. With neither set the result is empty.
        if (mPage->getStatusText() != nullptr) return mPage->getStatusText();
        return mPage->getStatusKey() != nullptr ? mPage->getStatusKey() : "";
    }

    std::unique_ptr<FakeShopServer> mServer;
    std::unique_ptr<BuyAuctionPage> mPage;
};

}  // namespace

TEST_F(BuyAuctionTest, ABoughtPaintingHangsFirstAndThePriceIsPaid) {
    mServer->answer("buy_auction", "700 OK");
    buy(3, 1000, "5#1");
    auto requests = mServer->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["object_id"], "3");
    EXPECT_EQ(requests[0]["user_id"], "7");
    EXPECT_EQ(requests[0]["sequence_number"], "100");
    EXPECT_EQ(requests[0]["ticket_hmac"].size(), 40u);
    // The new painting goes in front of the old ones, and 1000 - 700 leaves 300.
    EXPECT_EQ(gallery(), "3#5#1");
    EXPECT_EQ(mPage->getLootValue(), 300);
    EXPECT_EQ(mPage->getBoughtSlot()->getObject(), 3);
    EXPECT_TRUE(mPage->getBoughtSlot()->isVisible());
    EXPECT_EQ(status(), std::string("Bought \"") + getGalleryObjectDescription(3) + "\" for $700");
    EXPECT_FALSE(mPage->isStatusError());
    EXPECT_FALSE(mPage->getReturnToHome());
    // Lands on the home button, which only raises the flag that the shell reads.
    clickAt(mPage.get(), 4, -4);
    EXPECT_TRUE(mPage->getReturnToHome());

    // Into an empty gallery: the bare id.  The price is what the server
    // says it took, not what the list showed.
    mServer->answer("buy_auction", "650 OK");
    // Paying with exactly the money at hand is allowed and leaves 0.
    buy(12, 650, "#");
    EXPECT_EQ(gallery(), "12");
    EXPECT_EQ(mPage->getLootValue(), 0);
    EXPECT_FALSE(mPage->getReturnToHome()) << "a fresh visit clears it";
}

TEST_F(BuyAuctionTest, RefusalsAndBadAnswersChangeNothing) {
    // A final DENIED is a refusal, even with a price before it. Every other answer here is
    // garbled: no price, one number too many, a wrong last word, or nothing at all.
    struct Case {
        const char *answer;
        const char *status;
    } cases[] = {
        {"DENIED", "auctionBuyFailed"},  // sold to someone else, or too poor
        {"700 DENIED", "auctionBuyFailed"},      {"OK", "err_badServerResponse"},
        {"700 300 OK", "err_badServerResponse"}, {"700 NOPE", "err_badServerResponse"},
        {"", "err_badServerResponse"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        mServer->answer("buy_auction", c.answer);
        // The same page serves all the cases, so each activation must also clear what the case
        // before it left behind.
        buy(4, 500, "2#6");
        EXPECT_EQ(gallery(), "2#6");
        EXPECT_EQ(mPage->getLootValue(), 500);
        EXPECT_FALSE(mPage->getBoughtSlot()->isVisible());
        EXPECT_EQ(status(), c.status);
        EXPECT_TRUE(mPage->isStatusError());
    }
}

TEST_F(BuyAuctionTest, TooPoorAtTheServer) {
    // The server checks the money itself and refuses; the client keeps its
    // gallery and money as they were.
    mServer->answerWith("buy_auction", [](std::map<std::string, std::string> inFields) {
        // Any other id would be sold for 100, so the refusal also shows that the painting's id
        // reached the server.
        return inFields["object_id"] == "9" ? "DENIED" : "100 OK";
    });
    buy(9, 50, "#");
    EXPECT_EQ(status(), "auctionBuyFailed");
    EXPECT_EQ(gallery(), "#");
    EXPECT_EQ(mPage->getLootValue(), 50);
}

TEST_F(BuyAuctionTest, AnUnreachableServerLeavesTheWayHome) {
    mPage->setObject(2);
    mPage->base_makeActive(true);
    // The request vanishes from the queue (as when the queue is reset).
    resetWebRequestSerial();
    // One step is enough to find the request gone: the page closes it, reports the error and shows
    // the home button, so the player is not stuck.
    mPage->base_step();
    EXPECT_FALSE(mPage->isRequestOpen());
    EXPECT_EQ(status(), "err_webRequest");
    EXPECT_TRUE(mPage->getHomeButton()->isVisible());
}
