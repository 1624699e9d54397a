// The batch pipeline: requests prepared (their check-ins replayed) before
// the lock, then run one after another in one transaction per batch; and
// the memo that carries a replay's verdict from before the lock to under it.
#include "GameServer.h"

#include <algorithm>
#include <climits>

#include "GameRecords.h"
#include "RequestHelpers.h"
#include "ServerCrypto.h"
#include "ServerLog.h"

using namespace requestHelpers;

namespace {

// A request undone by a clash with another writer runs again, a few times.
const int kMaxAttempts = 8;

const char *const kModeSQL =
    "SELECT key, value FROM server_state WHERE key = 'mode' OR key = 'shutdown_message'";

}  // namespace

const std::string &GameServer::mode() {
    if (mModeRead) {
        // Prefetched when the batch began, its rows waiting.
        while (mModeRead->step()) {
            (mModeRead->getText(0) == "mode" ? mMode : mShutdownMessage) = mModeRead->getText(1);
        }
        mModeRead->reset();
        mModeRead.reset();
    }
    return mMode;
}

std::string GameServer::handle(const ServerRequest &inRequest) {
    PreparedRequest one;
    one.request = inRequest;
    prepare(&one);
    do {
        handleBatch({&one});
    } while (one.runAgain);
    return one.answer;
}

void GameServer::prepare(PreparedRequest *ioRequest) {
    prevalidate(ioRequest->request, &ioRequest->memo);
}

// Requests run one at a time, each inside its own savepoint, so a request
// that fails leaves no trace.  A batch shares one transaction, committed
// with a single sync; no answer is given before the transaction holding its
// changes is on disk, and none of a batch that could not be stored says
// anything but DENIED.  A request undone because it clashed with another
// writer's transaction (a deadlock between their row locks) is not
// answered: it runs again in a later batch, once the other has ended.
//
// On PostgreSQL the statements whose rows nobody reads travel on with the
// next request's, so a failure among them may show only while a later
// request runs.  So there any failure undoes the batch whole, and its
// requests run again the careful way: each in its savepoint, its outcome
// waited for before the next.  Nothing of a batch undone was stored.
void GameServer::handleBatch(const std::vector<PreparedRequest *> &ioBatch) {
    std::lock_guard<std::mutex> hold(mLock);
    // SQLite runs every statement where it stands: there the careful way
    // costs nothing.
    bool careful = mDB->kind() == Database::Kind::SQLITE;
    for (PreparedRequest *item : ioBatch) {
        item->runAgain = false;
        careful = careful || item->careful;
    }
    auto runAllAgain = [&]() {
        mModeRead.reset();
        mDB->rollback();
        mLastSweep = LLONG_MIN;
        for (PreparedRequest *item : ioBatch) {
            item->answer = kDenied;
            item->runAgain = ++item->attempts < kMaxAttempts;
            item->careful = true;
        }
    };
    if (!mDB->beginShared()) {
        for (PreparedRequest *item : ioBatch) {
            item->answer = kDenied;
        }
        return;
    }
    mMode = "normal";
    mShutdownMessage.clear();
    mModeRead = mDB->prepare(kModeSQL);
    mModeRead->prefetch();
    // Run carefully, a batch learns at once whether its transaction
    // started; otherwise a start that failed shows at the first request's
    // reads, which undo the batch whole.
    if (careful) {
        mode();
        if (mDB->failed()) {
            // The transaction did not start (a connection the database
            // server cut): nothing was done.
            runAllAgain();
            return;
        }
    }
    if (now() != mLastSweep) {
        mDB->queueConstant("SAVEPOINT sweep");
        sweepExpiredCheckouts();
        if (mDB->failed()) {
            mDB->clearFailure();
            mDB->queueConstant("ROLLBACK TO sweep");
            mLastSweep = LLONG_MIN;
        }
        mDB->queueConstant("RELEASE sweep");
    }
    for (PreparedRequest *item : ioBatch) {
        if (careful) {
            mDB->queueConstant("SAVEPOINT request");
            // Without its savepoint a request could not be undone.
            if (mDB->failedSoFar()) {
                mDB->clearFailure();
                item->answer = kDenied;
                continue;
            }
        }
        std::string response = kDenied;
        bool failed = false;
        mMemo = &item->memo;
        try {
            response = handleInTransaction(item->request);
        } catch (...) {
            failed = true;
        }
        mMemo = nullptr;
        if (!careful && (failed || mDB->failedSoFar())) {
            runAllAgain();
            return;
        }
        if (careful && (failed || mDB->failed())) {
            bool clash = mDB->conflicted();
            mDB->clearFailure();
            mDB->queueConstant("ROLLBACK TO request");
            response = kDenied;
            if (clash && ++item->attempts < kMaxAttempts) {
                item->runAgain = true;
            }
        }
        if (careful) {
            mDB->queueConstant("RELEASE request");
        }
        item->answer = response;
    }
    mModeRead.reset();
    if (!mDB->commit()) {
        if (!careful && mDB->commitStoredNothing()) {
            runAllAgain();
            return;
        }
        serverLogError("a batch of %zu requests was not stored", ioBatch.size());
        for (PreparedRequest *item : ioBatch) {
            item->answer = kDenied;
        }
    }
}

// A check-in's replay is the one slow part of any request.  It is run here,
// before the lock, on what a snapshot of the database holds; the request
// under the lock then takes this verdict if it plans the very same claim
// (the checkout did not change in between), and replays again otherwise.
// Only requests with a valid ticket get this far.
void GameServer::prevalidate(const ServerRequest &inRequest, ValidationMemo *outMemo) {
    if (mReader == nullptr || inRequest.path != "/server.php") {
        return;
    }
    FormFields fields;
    if (!parseFormFields(inRequest.fieldText, &fields)) {
        return;
    }
    const std::string *action = fields.find("action");
    bool rob = action != nullptr && *action == "end_rob_house";
    bool edit = action != nullptr && *action == "end_edit_house";
    long long userID, sequence, died = 0;
    const std::string *hmac = fields.find("ticket_hmac");
    if ((!rob && !edit) || (edit && (!getIntField(fields, "died", 0, 2, &died) || died != 0)) ||
        !getIntField(fields, "user_id", 1, INT_MAX, &userID) ||
        !getIntField(fields, "sequence_number", 0, INT_MAX, &sequence) || hmac == nullptr ||
        !isHex40(*hmac)) {
        return;
    }
    std::string code;
    CheckoutRecord checkout;
    HouseRecord house;
    bool loaded = false;
    {
        std::lock_guard<std::mutex> hold(mReaderLock);
        if (!mReader->beginSnapshot()) {
            return;
        }
        Statement user = mReader->prepare("SELECT download_code FROM users WHERE id = ?");
        user.bind(1, userID);
        if (user.step()) {
            code = user.getText(0);
            loaded = loadCheckout(mReader, (int)userID, &checkout) &&
                     (rob || loadHouse(mReader, (int)userID, false, &house));
        }
        user.reset();
        mReader->endSnapshot();
    }
    std::string key = ticketKeyFromCode(code);
    wipeString(&code);
    std::string expected =
        computeTicketHMAC(key, sequence, mConfig.ticketHashVersion, mConfig.sharedServerSecret);
    wipeString(&key);
    if (!loaded || !constantTimeEquals(expected, *hmac) || checkout.status != "open" ||
        checkout.kind != (rob ? "rob" : "edit")) {
        return;
    }
    if (rob) {
        RobCheckIn plan;
        if (planRobCheckIn(checkout, fields, &plan) == nullptr) {
            outMemo->key = claimKey(plan.claim);
            outMemo->ok = mValidator->checkRobbery(plan.claim, &outMemo->why);
            outMemo->valid = true;
        }
    } else {
        EditCheckIn plan;
        if (planEditCheckIn(house, checkout, fields, died, &plan) == nullptr && plan.selfTest) {
            outMemo->key = claimKey(plan.claim);
            outMemo->ok = mValidator->checkSelfTest(plan.claim, &outMemo->why);
            outMemo->valid = true;
        }
    }
}

namespace {

void appendNumber(std::string *ioKey, long long inValue) {
    *ioKey += std::to_string(inValue);
    *ioKey += ',';
}

void appendMoves(std::string *ioKey, const std::vector<MoveEntry> &inMoves) {
    for (const MoveEntry &move : inMoves) {
        *ioKey += move.kind;
        appendNumber(ioKey, move.index);
        appendNumber(ioKey, move.toolID);
    }
}

}  // namespace

std::string GameServer::claimKey(const SelfTestClaim &inClaim) const {
    std::string key = "self test\n" + writeHouseMap(*inClaim.map, mCatalog) + "\n";
    appendNumber(&key, inClaim.wifeMoney);
    appendMoves(&key, inClaim.moves);
    return key;
}

std::string GameServer::claimKey(const RobberyClaim &inClaim) const {
    std::string key = "robbery\n" + writeHouseMap(*inClaim.startMap, mCatalog) + "\n" +
                      writeHouseMap(*inClaim.finalMap, mCatalog) + "\n" +
                      writeQuantityList(inClaim.startBackpack) + "\n" +
                      writeQuantityList(inClaim.endBackpack) + "\n";
    for (int value : {inClaim.success, inClaim.wifeKilledRobber, inClaim.wifeKilled,
                      inClaim.wifeRobbed, inClaim.familyKilledCount, inClaim.wifeMoney}) {
        appendNumber(&key, value);
    }
    appendMoves(&key, inClaim.moves);
    return key;
}

bool GameServer::checkSelfTestOnce(const SelfTestClaim &inClaim, std::string *outWhy) const {
    if (mMemo != nullptr && mMemo->valid && mMemo->key == claimKey(inClaim)) {
        *outWhy = mMemo->why;
        return mMemo->ok;
    }
    return mValidator->checkSelfTest(inClaim, outWhy);
}

bool GameServer::checkRobberyOnce(const RobberyClaim &inClaim, std::string *outWhy) const {
    if (mMemo != nullptr && mMemo->valid && mMemo->key == claimKey(inClaim)) {
        *outWhy = mMemo->why;
        return mMemo->ok;
    }
    return mValidator->checkRobbery(inClaim, outWhy);
}
