// The ticket gate: the reflector, check_user, and every ticketed request
// (its ticket and sequence checked, its answer kept for a retry) on its way
// to its action.
#include "GameServer.h"

#include <algorithm>
#include <climits>

#include "GameRecords.h"
#include "RequestHelpers.h"
#include "ServerCrypto.h"
#include "ServerLog.h"

using namespace requestHelpers;

// ---------------------------------------------------------------- tickets

std::string GameServer::handleInTransaction(const ServerRequest &inRequest) {
    FormFields fields;
    if (!parseFormFields(inRequest.fieldText, &fields)) {
        return kDenied;
    }
    const std::string *action = fields.find("action");
    // A ticketed request reads the mode once its own first reads are on
    // their way, so that all travel together.
    if (inRequest.path == "/server.php" && action != nullptr &&
        action->compare(0, 5, "test_") != 0 && *action != "check_user") {
        return handleTicketed(*action, fields);
    }
    if (mode() == "shutdown") {
        return "SHUTDOWN\n" + mShutdownMessage;
    }
    if (inRequest.path == "/reflector.php") {
        // Every e-mail is pointed at this server; the login proper happens
        // there.
        if (action != nullptr && *action == "reflect") {
            return mConfig.publicBaseURL + "/server.php";
        }
        return kDenied;
    }
    if (inRequest.path != "/server.php" || action == nullptr) {
        return kDenied;
    }
    if (action->compare(0, 5, "test_") == 0) {
        if (mConfig.enableTestActions && inRequest.fromLoopback) {
            return handleTestAction(*action, fields);
        }
        return kDenied;
    }
    return handleCheckUser(fields);
}

std::string GameServer::handleCheckUser(const FormFields &inFields) {
    const std::string *email = inFields.find("email");
    if (email == nullptr || email->empty() || email->size() > 254) {
        return kDenied;
    }
    Statement query =
        mDB->prepare("SELECT id, last_seq, is_admin, permadead FROM users WHERE email = ?");
    query.bind(1, lowerCase(*email));
    if (!query.step()) {
        query.reset();
        return kDenied;
    }
    long long id = query.getInt(0), lastSeq = query.getInt(1);
    int admin = (int)query.getInt(2), permadead = (int)query.getInt(3);
    query.reset();
    if (permadead) {
        return "PERMADEAD";
    }
    return std::to_string(mConfig.minClientVersion) + " " + std::to_string(id) + " " +
           std::to_string(lastSeq + 1) + " " + std::to_string(admin) + " OK";
}

std::string GameServer::handleTicketed(const std::string &inAction, const FormFields &inFields) {
    const Action *found = findAction(inAction);
    long long userID, sequence;
    const std::string *hmac = inFields.find("ticket_hmac");
    if (found == nullptr || !getIntField(inFields, "user_id", 1, INT_MAX, &userID) ||
        !getIntField(inFields, "sequence_number", 0, INT_MAX, &sequence) || hmac == nullptr ||
        !isHex40(*hmac)) {
        return mode() == "shutdown" ? "SHUTDOWN\n" + mShutdownMessage : kDenied;
    }
    const bool dedup = found->stateChanging;
    const long long tripsBefore = mDB->roundTrips();
    // The player's row is locked until the batch ends: the player's
    // requests, in any writer of any process, run one after another.  The
    // last columns say whether the player's checkout seems to have run out
    // of time (expireCheckout() looks again under the lock) and whether it
    // was touched before this second (a checkout made meanwhile by a
    // request of the same player elsewhere was touched when made).
    Statement query = mDB->prepare(
        "SELECT download_code, last_seq, is_admin, permadead,"
        " EXISTS(SELECT 1 FROM checkouts k WHERE k.user_id = users.id AND k.status = 'open'"
        " AND " CHECKOUT_EXPIRED_SQL("k.", "?2", "?3", "?4") "),"
        " EXISTS(SELECT 1 FROM checkouts k WHERE k.user_id = users.id AND k.status = 'open'"
        " AND k.last_touch < ?3)"
        " FROM users WHERE id = ?1 FOR NO KEY UPDATE");
    query.bind(1, userID)
        .bind(2, mConfig.checkoutIdleTimeoutSeconds)
        .bind(3, now())
        .bind(4, mConfig.robGraceSeconds)
        .prefetch();
    // The stored answer, read once the row is locked: a retry sent to
    // another process while its original was under way sees the original.
    Statement last =
        mDB->prepare("SELECT canonical, response, at FROM last_request WHERE user_id = ?");
    if (dedup) {
        last.bind(1, userID).prefetch();
    }
    // The action's first read goes with these where it can; dropped
    // whenever the action does not take it.
    struct DropSentAhead {
        GameServer &server;
        ~DropSentAhead() { server.dropSentAhead(); }
    } dropOnExit{*this};
    if (inAction == "list_houses") {
        prefetchHouseList((int)userID, inFields);
    } else if (found->readsCheckoutFirst) {
        prefetchOwnCheckout((int)userID);
    }
    if (mode() == "shutdown") {
        return "SHUTDOWN\n" + mShutdownMessage;
    }
    if (!query.step()) {
        return kDenied;
    }
    std::string key = ticketKeyFromCode(query.getText(0));
    long long lastSeq = query.getInt(1);
    bool admin = query.getInt(2) != 0;
    bool permadead = query.getInt(3) != 0;
    bool ownCheckoutRanOut = query.getInt(4) != 0;
    bool ownCheckoutUntouched = query.getInt(5) != 0;
    query.reset();
    if (permadead) {
        wipeString(&key);
        return "PERMADEAD";
    }
    std::string expected =
        computeTicketHMAC(key, sequence, mConfig.ticketHashVersion, mConfig.sharedServerSecret);
    wipeString(&key);
    // A forged or replayed ticket changes nothing, not even the sequence.
    if (!constantTimeEquals(expected, *hmac) || sequence <= lastSeq) {
        return kDenied;
    }
    mDB->prepare("UPDATE users SET last_seq = ? WHERE id = ?")
        .bind(1, sequence)
        .bind(2, userID)
        .run();

    if (ownCheckoutRanOut) {
        // Ending it changes what the action reads: read after that.
        dropSentAhead();
        expireCheckout((int)userID, true);
    }

    std::string response;
    bool replayed = false;
    if (dedup) {
        if (last.step() && last.getText(0) == inFields.canonical &&
            last.getInt(2) >= now() - mConfig.retryCacheWindowSeconds) {
            // The client re-sent a request whose answer it never saw.
            response = last.getText(1);
            replayed = true;
        }
        last.reset();
    }
    if (!replayed && ownCheckoutUntouched) {
        mDB->prepare(
               "UPDATE checkouts SET last_touch = ?1 WHERE user_id = ?2 AND status = 'open'"
               " AND last_touch < ?1")
            .bind(1, now())
            .bind(2, userID)
            .run();
    }
    if (!replayed) {
        response = found->run(*this, (int)userID, admin, inFields);
        if (dedup && isAppliedAnswer(response)) {
            mDB->prepare(
                   "INSERT INTO last_request(user_id, canonical, response, at)"
                   " VALUES(?,?,?,?) ON CONFLICT(user_id) DO UPDATE SET"
                   " canonical = excluded.canonical, response = excluded.response,"
                   " at = excluded.at")
                .bind(1, userID)
                .bind(2, inFields.canonical)
                .bind(3, response)
                .bind(4, now())
                .run();
        } else {
            // A refusal is decided again on the state of the moment, and
            // whatever came before this request is no longer its previous
            // one.
            mDB->prepare("DELETE FROM last_request WHERE user_id = ?").bind(1, userID).run();
        }
    }
    if (mDB->failedSoFar()) {
        serverLogError("action %s for user %lld not stored", inAction.c_str(), userID);
        return kDenied;
    }
    if (mDB->kind() == Database::Kind::POSTGRES) {
        // The request's own waits for the database (the batch's commit
        // comes on top), to see what a distant database costs.
        serverLogInfo("user %lld %s%s -> %zu bytes, %lld round trips", userID, inAction.c_str(),
                      replayed ? " (retry)" : "", response.size(), mDB->roundTrips() - tripsBefore);
    } else {
        serverLogInfo("user %lld %s%s -> %zu bytes", userID, inAction.c_str(),
                      replayed ? " (retry)" : "", response.size());
    }
    return response;
}

// Every ticketed action, and the one place that names them: what the gate
// lets through, which answers are kept for a retry (the state-changing
// ones) and what runs each.
const GameServer::Action *GameServer::findAction(const std::string &inName) {
    using F = const FormFields &;
    static const Action kActions[] = {
        {"check_hmac", false, [](GameServer &, int, bool, F) -> std::string { return "OK"; }},
        {"start_edit_house", true,
         [](GameServer &s, int inUser, bool, F) { return s.startEditHouse(inUser); }, true},
        {"ping_house", false,
         [](GameServer &s, int inUser, bool, F) { return s.pingHouse(inUser); }, true},
        {"start_self_test", true,
         [](GameServer &s, int inUser, bool, F) { return s.selfTestNotice(inUser, true); }, true},
        {"end_self_test", true,
         [](GameServer &s, int inUser, bool, F) { return s.selfTestNotice(inUser, false); }, true},
        {"end_edit_house", true,
         [](GameServer &s, int inUser, bool, F inFields) {
             return s.endEditHouse(inUser, inFields);
         },
         true},
        {"list_houses", false,
         [](GameServer &s, int inUser, bool, F inFields) {
             return s.listHouses(inUser, inFields);
         }},
        {"list_logged_robberies", false,
         [](GameServer &s, int inUser, bool, F inFields) {
             return s.listLoggedRobberies(inUser, inFields);
         }},
        {"start_rob_house", true,
         [](GameServer &s, int inUser, bool, F inFields) {
             return s.startRobHouse(inUser, inFields);
         },
         true},
        {"end_rob_house", true,
         [](GameServer &s, int inUser, bool, F inFields) {
             return s.endRobHouse(inUser, inFields);
         },
         true},
        {"get_robbery_log", false,
         [](GameServer &s, int inUser, bool inAdmin, F inFields) {
             return s.getRobberyLog(inUser, inAdmin, inFields);
         }},
        {"get_self_test_log", false,
         [](GameServer &s, int inUser, bool inAdmin, F inFields) {
             return s.getSelfTestLog(inUser, inAdmin, inFields);
         }},
        {"list_auctions", false, [](GameServer &s, int, bool, F) { return s.listAuctions(); }},
        {"buy_auction", true,
         [](GameServer &s, int inUser, bool, F inFields) { return s.buyAuction(inUser, inFields); },
         true},
    };
    for (const Action &action : kActions) {
        if (inName == action.name) {
            return &action;
        }
    }
    return nullptr;
}
