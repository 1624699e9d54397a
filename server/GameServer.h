// The game server and reflector behind the HTTP listener: the request
// pipeline (mode, ticket, replay and retry checks, one savepoint per
// request in one transaction per batch) and every action, plus the
// administration commands.
#ifndef BRICKLORE_SERVER_GAME_SERVER_H
#define BRICKLORE_SERVER_GAME_SERVER_H

#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Database.h"
#include "ElementCatalog.h"
#include "GameFormats.h"
#include "PlayValidator.h"
#include "ServerConfig.h"

struct ServerRequest {
    std::string path;       // "/reflector.php", "/server.php", ...
    std::string fieldText;  // query (GET) or body (POST), still encoded
    bool fromLoopback = false;
};

// Decoded form fields in arrival order.
struct FormFields {
    std::vector<std::pair<std::string, std::string>> items;
    // Encoded text of every field except the ticket, for retry detection.
    std::string canonical;

    const std::string *find(const std::string &inName) const;
};

// False for malformed encodings, too many fields or repeated names.
bool parseFormFields(const std::string &inText, FormFields *outFields);

// Percent-decoding with '+' as space; false on a broken escape.
bool formDecode(const std::string &inText, std::string *outText);

struct HouseRecord;
struct CheckoutRecord;
class SimRules;

// What a check-in of an edit would store, as planned from the fields.  The
// claim points into the plan itself, so a plan is never copied.
struct EditCheckIn {
    EditCheckIn() = default;
    EditCheckIn(const EditCheckIn &) = delete;
    EditCheckIn &operator=(const EditCheckIn &) = delete;

    HouseMap after;
    std::string afterText;
    QuantityList vault, backpack;
    std::vector<int> gallery;
    long long money = 0;
    bool selfTest = false;
    SelfTestClaim claim;
};

// A robbery's claim as read from its check-in.
struct RobCheckIn {
    RobCheckIn() = default;
    RobCheckIn(const RobCheckIn &) = delete;
    RobCheckIn &operator=(const RobCheckIn &) = delete;

    HouseMap startMap, finalMap;
    RobberyClaim claim;
};

// A verdict on one claim, reached before the request took the lock.
struct ValidationMemo {
    bool valid = false;
    std::string key;  // the claim it judged, as claimKey() writes it
    bool ok = false;
    std::string why;
};

// A request on its way through the server, with the verdict on its claim
// reached before the lock, and finally its answer.
struct PreparedRequest {
    ServerRequest request;
    ValidationMemo memo;
    std::string answer;
    // Set by handleBatch() when the request clashed with another writer's
    // transaction and was undone: it is to run again in a later batch, and
    // answer is not yet its answer.
    bool runAgain = false;
    int attempts = 0;
    // Run in a batch that waits for each request's outcome before the
    // next: set when a batch that did not failed where no one request could
    // be blamed.
    bool careful = false;
};

class GameServer {
  public:
    GameServer(const ServerConfig &inConfig, const ElementCatalog &inCatalog, Database *inDatabase,
               const PlayValidator *inValidator);

    // Schema, price list, auction stock.  With inFreshStart (serve), the
    // checkouts of an earlier run that ran out of time end; the others go
    // on, with their stored answers.
    bool init(bool inFreshStart, std::string *outError);

    // One whole request; always returns a body.
    std::string handle(const ServerRequest &inRequest);

    // The same in two steps, for a front end that batches: prepare() may
    // run on any thread, at the same time as anything else (it replays a
    // check-in); handleBatch() then runs the prepared requests one after
    // another in one transaction and sets each one's answer once that
    // transaction is on disk (or marks it to run again).  On PostgreSQL
    // the batches of several writers, in this process and others, run at
    // the same time: each request locks the rows it reads to change.
    void prepare(PreparedRequest *ioRequest);
    void handleBatch(const std::vector<PreparedRequest *> &ioBatch);

    // Another server for a writer beside this one, on its own connection
    // to the same database: the same rules, price list and test clock.
    // Call after init().
    std::unique_ptr<GameServer> sibling(Database *inDatabase) const;

    // A second connection to the same database, used only for reading: with
    // it, the replays of check-ins run before their requests take the lock,
    // on a snapshot, so a long move list holds up no other player.
    void setSnapshotReader(Database *inReader) { mReader = inReader; }

    // Administration (each its own transaction).
    bool addUser(const std::string &inEmail, bool inAdmin, std::string *outCode,
                 std::string *outError);
    bool setAdmin(const std::string &inEmail, bool inAdmin, std::string *outError);
    // Whether inCode (dashes ignored) is the account's download code; false
    // also when there is no such account.
    bool checkDownloadCode(const std::string &inEmail, const std::string &inCode);
    // A new download code for an existing account (the old one stops
    // working); its house and everything else stay.
    bool newDownloadCode(const std::string &inEmail, std::string *outCode, std::string *outError);
    bool setMode(const std::string &inMode, const std::string &inReason, std::string *outError);
    // inProgress, when given, hears the number of houses made so far after
    // each stored batch.
    bool seedHouses(int inCount, std::string *outError,
                    const std::function<void(int)> &inProgress = nullptr);
    // Seeded houses are designed, of graded difficulty, on this rule book
    // (null: the random furnishing of earlier versions).
    void setDesignRules(const SimRules *inRules) { mDesignRules = inRules; }

    const std::string &priceList() const { return mPriceList; }
    long long now() const;

  private:
    std::string handleInTransaction(const ServerRequest &inRequest);
    // The batch's mode ("normal", "going_down", "shutdown").
    const std::string &mode();
    void prevalidate(const ServerRequest &inRequest, ValidationMemo *outMemo);
    const char *planEditCheckIn(const HouseRecord &inHouse, const CheckoutRecord &inCheckout,
                                const FormFields &inFields, long long inDied,
                                EditCheckIn *outPlan) const;
    const char *planRobCheckIn(const CheckoutRecord &inCheckout, const FormFields &inFields,
                               RobCheckIn *outPlan) const;
    // The validator's verdict, taken from the request's memo when it judged
    // the very same claim.
    bool checkSelfTestOnce(const SelfTestClaim &inClaim, std::string *outWhy) const;
    bool checkRobberyOnce(const RobberyClaim &inClaim, std::string *outWhy) const;
    std::string claimKey(const SelfTestClaim &inClaim) const;
    std::string claimKey(const RobberyClaim &inClaim) const;
    std::string handleTicketed(const std::string &inAction, const FormFields &inFields);
    std::string handleCheckUser(const FormFields &inFields);
    std::string handleTestAction(const std::string &inAction, const FormFields &inFields);
    // A ticketed action: its name, whether it changes state (its applied
    // answer is then kept for a retry) and what runs it.
    struct Action {
        const char *name;
        bool stateChanging;
        std::string (*run)(GameServer &ioServer, int inUserID, bool inAdmin,
                           const FormFields &inFields);
        // Its first read is the player's checkout (loadCheckout()).
        bool readsCheckoutFirst = false;
    };
    // Null for a name that is no ticketed action.
    static const Action *findAction(const std::string &inName);

    std::string startEditHouse(int inUserID);
    std::string pingHouse(int inUserID);
    std::string selfTestNotice(int inUserID, bool inStarting);
    std::string endEditHouse(int inUserID, const FormFields &inFields);
    std::string listHouses(int inUserID, const FormFields &inFields);
    // Sends the house list's first reads with the ticket's read (on
    // PostgreSQL, where they then cost no round trip of their own); reads
    // that change nothing, dropped unless listHouses() takes them.
    void prefetchHouseList(int inUserID, const FormFields &inFields);
    std::string listLoggedRobberies(int inUserID, const FormFields &inFields);
    std::string startRobHouse(int inUserID, const FormFields &inFields);
    std::string endRobHouse(int inUserID, const FormFields &inFields);
    std::string getRobberyLog(int inUserID, bool inAdmin, const FormFields &inFields);
    std::string getSelfTestLog(int inUserID, bool inAdmin, const FormFields &inFields);
    std::string listAuctions();
    std::string buyAuction(int inUserID, const FormFields &inFields);

    // Shared rules.
    void sweepExpiredCheckouts();
    bool isExpired(const CheckoutRecord &inCheckout, long long inNow) const;
    void expireCheckout(int inUserID, bool inUserLocked);
    Statement checkoutsOnHouse(int inHouseID);
    bool houseCheckedOut(Statement *ioQuery, bool *outChanged);
    void dropAllCheckouts();
    void killUser(int inUserID, bool inKeepExpiredCheckout);
    void forfeitOpenCheckout(int inUserID);
    void newLife(HouseRecord *ioHouse, bool inFirst);
    std::string uniqueCharacterName();
    HouseMap defaultHouseMap() const;
    std::string defaultSelfTestMoves(const HouseMap &inMap) const;
    int auctionPrice(long long inListedAt) const;
    bool buildPriceList(std::string *outError);
    bool priceOf(int inID, int *outPrice) const;
    std::string getState(const char *inKey, const std::string &inDefault);
    void setState(const char *inKey, const std::string &inValue);
    void furnishSeededHouse(HouseRecord *ioHouse, const std::vector<int> &inFurnishings);
    // The inIndex-th seeded house as a proven design (level 1 + inIndex mod
    // 5) that the edit check-in would accept; false to fall back (no design
    // of that level fits the game's elements).
    bool designSeededHouse(HouseRecord *ioHouse, int inIndex);
    std::string nameFor(int inViewer, int inOwner, const std::string &inName) const;

    // A house to change is locked until the batch ends (on PostgreSQL).
    bool loadHouse(int inUserID, HouseRecord *outHouse) {
        return loadHouse(mDB, inUserID, true, outHouse);
    }
    bool readHouse(int inUserID, HouseRecord *outHouse) {
        return loadHouse(mDB, inUserID, false, outHouse);
    }
    void saveHouse(const HouseRecord &inHouse);
    // Checkouts are changed only by a writer holding their player's row.
    // Takes the read prefetchOwnCheckout() sent ahead for the player, if
    // there is one.
    bool loadCheckout(int inUserID, CheckoutRecord *outCheckout);
    // Sends the player's checkout read with the ticket's read, for an action
    // that reads it first (on PostgreSQL, where it then costs no round trip
    // of its own).  The player's row, locked by the ticket's read first,
    // keeps the checkout as read until the action takes it.
    void prefetchOwnCheckout(int inUserID);
    // Drops reads sent ahead that the action did not take.
    void dropSentAhead();
    static bool loadHouse(Database *inDB, int inUserID, bool inLock, HouseRecord *outHouse);
    // loadHouse() in two steps, to prefetch the query with other reads (read
    // it before its text is prepared again).
    static Statement houseQuery(Database *inDB, int inUserID, bool inLock);
    static bool readHouseRow(Statement *ioQuery, int inUserID, HouseRecord *outHouse);
    static void readHouseColumns(const Statement &inQuery, HouseRecord *outHouse);
    // Both houses, locked: bit 1 of the result set when the first was
    // found, bit 2 the second.
    static int loadTwoHouses(Database *inDB, int inFirstID, int inSecondID, HouseRecord *outFirst,
                             HouseRecord *outSecond);
    static bool loadCheckout(Database *inDB, int inUserID, CheckoutRecord *outCheckout);
    static bool readCheckoutRow(Statement *ioQuery, int inUserID, CheckoutRecord *outCheckout);

    const ServerConfig &mConfig;
    const ElementCatalog &mCatalog;
    Database *mDB;
    const PlayValidator *mValidator;
    Database *mReader = nullptr;
    std::mutex mReaderLock;
    const ValidationMemo *mMemo = nullptr;  // of the request holding mLock

    std::mutex mLock;  // one batch of requests at a time
    // The test clock, shared with the siblings.
    std::shared_ptr<std::atomic<long long>> mClockOffset;
    // Read once per batch: administration, which changes it, has the
    // database to itself.  The read is sent when the batch starts and its
    // answer taken by mode() when first needed, so on PostgreSQL it
    // travels with the first request's own reads.
    std::string mMode = "normal", mShutdownMessage;
    std::optional<Statement> mModeRead;
    // The house list's reads sent ahead by prefetchHouseList(): its top
    // page, or the two that find where a page further down starts.
    std::optional<Statement> mListRead, mLeftOutRead, mAtRead;
    // The checkout read sent ahead by prefetchOwnCheckout(), and whose.
    std::optional<Statement> mCheckoutRead;
    int mCheckoutReadUser = 0;
    long long mLastSweep = LLONG_MIN;

    std::string mPriceList;
    std::vector<std::pair<int, int>> mPrices;  // id, price
    int mWallID = kFillerID;
    int mWifeID = -1, mSonID = -1, mDaughterID = -1;
    const SimRules *mDesignRules = nullptr;
    // Designs proven and checked once per seed run, handed out in turn.
    std::shared_ptr<struct SeedDesigns> mSeedDesigns;
};

#endif
