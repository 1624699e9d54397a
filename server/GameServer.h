// The game server and reflector behind the HTTP listener: the request
// pipeline (mode, ticket, replay and retry checks, one transaction per
// request) and every action, plus the administration commands.
#ifndef BRICKLORE_SERVER_GAME_SERVER_H
#define BRICKLORE_SERVER_GAME_SERVER_H

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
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

class GameServer {
  public:
    GameServer(const ServerConfig &inConfig, const ElementCatalog &inCatalog, Database *inDatabase,
               const PlayValidator *inValidator);

    // Schema, price list, auction stock.  With inFreshStart (serve), every
    // checkout left from an earlier run is dropped without penalty.
    bool init(bool inFreshStart, std::string *outError);

    // One whole request; always returns a body.
    std::string handle(const ServerRequest &inRequest);

    // Administration (each its own transaction).
    bool addUser(const std::string &inEmail, bool inAdmin, std::string *outCode,
                 std::string *outError);
    bool setAdmin(const std::string &inEmail, bool inAdmin, std::string *outError);
    bool setMode(const std::string &inMode, const std::string &inReason, std::string *outError);
    bool seedHouses(int inCount, std::string *outError);

    const std::string &priceList() const { return mPriceList; }
    long long now() const;

  private:
    std::string handleInTransaction(const ServerRequest &inRequest);
    std::string handleTicketed(const std::string &inAction, const FormFields &inFields);
    std::string handleCheckUser(const FormFields &inFields);
    std::string handleTestAction(const std::string &inAction, const FormFields &inFields);
    std::string dispatch(const std::string &inAction, int inUserID, bool inAdmin,
                         const FormFields &inFields);

    std::string startEditHouse(int inUserID);
    std::string pingHouse(int inUserID);
    std::string selfTestNotice(int inUserID, bool inStarting);
    std::string endEditHouse(int inUserID, const FormFields &inFields);
    std::string listHouses(int inUserID, const FormFields &inFields);
    std::string listLoggedRobberies(int inUserID, const FormFields &inFields);
    std::string startRobHouse(int inUserID, const FormFields &inFields);
    std::string endRobHouse(int inUserID, const FormFields &inFields);
    std::string getRobberyLog(int inUserID, bool inAdmin, const FormFields &inFields);
    std::string getSelfTestLog(int inUserID, bool inAdmin, const FormFields &inFields);
    std::string listAuctions();
    std::string buyAuction(int inUserID, const FormFields &inFields);

    // Shared rules.
    void sweepExpiredCheckouts();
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
    std::string nameFor(int inViewer, int inOwner, const std::string &inName) const;

    bool loadHouse(int inUserID, HouseRecord *outHouse);
    void saveHouse(const HouseRecord &inHouse);
    bool loadCheckout(int inUserID, CheckoutRecord *outCheckout);

    const ServerConfig &mConfig;
    const ElementCatalog &mCatalog;
    Database *mDB;
    const PlayValidator *mValidator;

    std::mutex mLock;  // one request at a time
    // Group commit: requests that queue up share one transaction.
    static const int kMaxBatchRequests = 128;
    std::atomic<int> mWaiting{0};
    std::condition_variable mBatchCommitted;
    bool mTransactionOpen = false;
    int mBatchRequests = 0;
    long long mOpenBatch = 0;
    long long mCommittedBatch = -1;
    std::set<long long> mFailedBatches;
    long long mClockOffset = 0;

    std::string mPriceList;
    std::vector<std::pair<int, int>> mPrices;  // id, price
    int mWallID = kFillerID;
    int mWifeID = -1, mSonID = -1, mDaughterID = -1;
};

#endif
