/*
 * Reads posted form text, creates the tables and the signed price list, and loads, stores and ends
 * the house and checkout rows that requests work on. init() builds the price list, and sibling()
 * copies it to a server on another connection. Rows are read into plain records, changed in memory
 * and, for houses, written back whole by saveHouse(), so a writer must hold the row from load to
 * save. Expiry and auction prices both take their time from now(), whose offset siblings share. A
 * walkout or a timeout that costs a life goes through killUser(), which starts the house over with
 * newLife().
 */
#include "GameServer.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <ctime>

#include "GameRecords.h"
#include "RequestHelpers.h"
#include "ServerCrypto.h"
#include "ServerLog.h"

using namespace requestHelpers;

namespace {

// Run at each start, hence IF NOT EXISTS throughout. Two rules live here rather than in code: a
// player has at most one checkout (user_id is the key), and a house at most one open checkout (the
// partial unique index, which expired rows do not enter). postgresSchema() rewrites this text by
// plain search, so a table whose ids the database hands out must spell its key exactly " id
// INTEGER PRIMARY KEY,".
const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS users("
    " id INTEGER PRIMARY KEY, email TEXT UNIQUE NOT NULL, download_code TEXT NOT NULL,"
    " is_admin INTEGER NOT NULL DEFAULT 0, last_seq INTEGER NOT NULL DEFAULT 0,"
    " permadead INTEGER NOT NULL DEFAULT 0, deaths INTEGER NOT NULL DEFAULT 0,"
    " is_npc INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS houses("
    " user_id INTEGER PRIMARY KEY REFERENCES users(id), life INTEGER NOT NULL,"
    " character_name TEXT NOT NULL, wife_name TEXT NOT NULL, son_name TEXT NOT NULL,"
    " daughter_name TEXT NOT NULL, map TEXT NOT NULL, vault TEXT NOT NULL,"
    " backpack TEXT NOT NULL, gallery TEXT NOT NULL, money INTEGER NOT NULL,"
    " music_seed INTEGER NOT NULL, must_self_test INTEGER NOT NULL,"
    " rob_attempts INTEGER NOT NULL, robber_deaths INTEGER NOT NULL,"
    " last_robber_name TEXT NOT NULL, last_robber_id INTEGER NOT NULL,"
    " last_paid_at INTEGER NOT NULL, bounty INTEGER NOT NULL,"
    " self_test_map TEXT NOT NULL, self_test_moves TEXT NOT NULL,"
    " self_test_wife_money INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS houses_by_name ON houses(character_name);"
    // The house list's order, read page by page.
    "CREATE INDEX IF NOT EXISTS houses_by_money ON houses(money DESC, user_id);"
    // The few owners the house list leaves out for being dead.
    "CREATE INDEX IF NOT EXISTS dead_users ON users(id) WHERE permadead = 1;"
    "CREATE TABLE IF NOT EXISTS checkouts("
    " user_id INTEGER PRIMARY KEY REFERENCES users(id), kind TEXT NOT NULL,"
    " house_id INTEGER NOT NULL, house_life INTEGER NOT NULL, status TEXT NOT NULL,"
    " started_at INTEGER NOT NULL, last_touch INTEGER NOT NULL, deadline INTEGER NOT NULL,"
    " self_test_running INTEGER NOT NULL, price_list TEXT NOT NULL, start_map TEXT NOT NULL,"
    " start_backpack TEXT NOT NULL, wife_money INTEGER NOT NULL, vault_money INTEGER NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS one_open_checkout_per_house"
    " ON checkouts(house_id) WHERE status = 'open';"
    "CREATE TABLE IF NOT EXISTS robbery_logs("
    " id INTEGER PRIMARY KEY, victim_id INTEGER NOT NULL, victim_life INTEGER NOT NULL,"
    " victim_name TEXT NOT NULL, robber_id INTEGER NOT NULL, robber_name TEXT NOT NULL,"
    " start_map TEXT NOT NULL, backpack TEXT NOT NULL, move_list TEXT NOT NULL,"
    " money_taken INTEGER NOT NULL, bounty INTEGER NOT NULL, wife_money INTEGER NOT NULL,"
    " music_seed INTEGER NOT NULL, wife_name TEXT NOT NULL, son_name TEXT NOT NULL,"
    " daughter_name TEXT NOT NULL, success INTEGER NOT NULL, robber_died INTEGER NOT NULL,"
    " num_steps INTEGER NOT NULL, viewed INTEGER NOT NULL DEFAULT 0,"
    " created_at INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS logs_by_victim ON robbery_logs(victim_id, victim_life);"
    "CREATE TABLE IF NOT EXISTS paintings("
    " painting_id INTEGER PRIMARY KEY, owner_id INTEGER, listed_at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS ignores("
    " user_id INTEGER NOT NULL, character_name TEXT NOT NULL,"
    " PRIMARY KEY(user_id, character_name));"
    "CREATE TABLE IF NOT EXISTS chills("
    " robber_id INTEGER NOT NULL, house_id INTEGER NOT NULL, until INTEGER NOT NULL,"
    " PRIMARY KEY(robber_id, house_id));"
    "CREATE TABLE IF NOT EXISTS last_request("
    " user_id INTEGER PRIMARY KEY, canonical TEXT NOT NULL, response TEXT NOT NULL,"
    " at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS server_state(key TEXT PRIMARY KEY, value TEXT NOT NULL);";

// With 40 first names and 30 last names there are 1200 two-word names; uniqueCharacterName() adds
// middle words once those run short.
const char *const kFirstNames[] = {
    "Mabel", "Otto",   "Rex",   "Agnes",  "Bert",   "Clara", "Edna",  "Felix",  "Greta", "Hugo",
    "Iris",  "Jasper", "Lena",  "Milo",   "Nora",   "Oscar", "Pearl", "Quincy", "Rosa",  "Silas",
    "Tilda", "Ulric",  "Vera",  "Walter", "Yvette", "Zane",  "Ada",   "Basil",  "Cora",  "Dexter",
    "Elsie", "Floyd",  "Hazel", "Ivan",   "June",   "Lloyd", "Maud",  "Ned",    "Olive", "Percy"};
const char *const kLastNames[] = {
    "Quint", "Dorn",  "Vance", "Barlow", "Crane", "Fisk",  "Gale",  "Hobbs",  "Judd",      "Kemp",
    "Lamb",  "Marsh", "Nash",  "Orme",   "Pike",  "Rook",  "Shaw",  "Thorne", "Underhill", "Voss",
    "Webb",  "Yates", "Ashby", "Blythe", "Cobb",  "Drake", "Frost", "Grange", "Hale",      "Ives"};
const char *const kWifeNames[] = {"Agnes", "Beatrice", "Clara", "Delia",  "Effie",  "Flora",
                                  "Gwen",  "Hattie",   "Ida",   "Lottie", "Minnie", "Nell"};
const char *const kSonNames[] = {"Bert",    "Cyril",  "Dudley",  "Ernest", "Gus",     "Harold",
                                 "Leonard", "Morris", "Norbert", "Rupert", "Stanley", "Wilbur"};
const char *const kDaughterNames[] = {"Clara", "Dora", "Elsa", "Fern", "Gilda", "Hilda",
                                      "Irma",  "Mae",  "Opal", "Ruth", "Thea",  "Winnie"};

// The same tables in PostgreSQL's types: 64-bit integers throughout, and
// ids drawn from an identity column where SQLite's rowid would give them.
std::string postgresSchema() {
    std::string schema = kSchema;
    // The leading space matters: it matches a column called id but not user_id or painting_id,
    // whose values the server supplies itself. This pass must come before the INTEGER one, which
    // would leave nothing for it to match.
    const std::string rowid = " id INTEGER PRIMARY KEY,";
    for (size_t at = schema.find(rowid); at != std::string::npos; at = schema.find(rowid, at)) {
        schema.replace(at, rowid.size(),
                       " id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,");
    }
    // The search resumes at the place just replaced, which is enough because BIGINT does not
    // contain INTEGER. The 7 is the length of that word.
    for (size_t at = schema.find("INTEGER"); at != std::string::npos;
         at = schema.find("INTEGER", at)) {
        schema.replace(at, 7, "BIGINT");
    }
    return schema;
}

// The list length is deduced from the array, so names can be added to a list without touching a
// count. It takes real arrays only; a pointer would not compile.
template <size_t N>
const char *pick(const char *const (&inList)[N]) {
    return inList[randomInt(0, (int)N - 1)];
}

// Key spaces of the program's own locks (Database::lockKey).
const int kJobLocks = 1;  // periodic jobs: one process at a time does each
const int kExpiryJob = 1;
const int kNameLocks = 2;  // character names being given out

}  // namespace

// ---------------------------------------------------------------- forms

bool formDecode(const std::string &inText, std::string *outText) {
    // Decoded into a local first, so a refused text leaves *outText as it was.
    std::string text;
    text.reserve(inText.size());
    for (size_t i = 0; i < inText.size(); i++) {
        char c = inText[i];
        if (c == '+') {
            text += ' ';
        } else if (c == '%') {
            // Both hex digits must be there: "%4" has size 2 and is refused at i = 0 (2 >= 2),
            // while "%41" has size 3 and goes on.
            if (i + 2 >= inText.size()) {
                return false;
            }
            // The cast keeps bytes above 127 from reaching isxdigit() as negative numbers, for
            // which its behaviour is undefined.
            int high = isxdigit((unsigned char)inText[i + 1]) ? inText[i + 1] : -1;
            int low = isxdigit((unsigned char)inText[i + 2]) ? inText[i + 2] : -1;
            if (high < 0 || low < 0) {
                return false;
            }
            // Digits sort before letters in ASCII, so one comparison tells them apart. For "%4a"
            // this gives 4 and 10, and so 4 * 16 + 10 = 74, the letter J.
            auto value = [](int inHex) {
                return inHex <= '9' ? inHex - '0' : (tolower(inHex) - 'a' + 10);
            };
            text += (char)(value(high) * 16 + value(low));
            // Steps over the two digits; the loop's own increment steps over the percent sign.
            i += 2;
        } else {
            text += c;
        }
    }
    *outText = text;
    return true;
}

// Null means the field was not sent, which differs from a field sent empty. The pointer leads into
// items and does not outlive a change to that vector.
const std::string *FormFields::find(const std::string &inName) const {
    for (const auto &item : items) {
        if (item.first == inName) {
            return &item.second;
        }
    }
    return nullptr;
}

bool parseFormFields(const std::string &inText, FormFields *outFields) {
    FormFields fields;
    // No text at all is a valid form without fields, not an error.
    if (inText.empty()) {
        *outFields = fields;
        return true;
    }
    std::vector<std::string> pieces = splitText(inText, '&');
    // Bounds the work, since each new field is compared with those before it. Empty pieces count
    // towards the 64 although they are skipped below.
    if (pieces.size() > 64) {
        return false;
    }
    for (const std::string &piece : pieces) {
        if (piece.empty()) {
            continue;
        }
        // The first equals sign splits the piece, so later ones belong to the value. Without any,
        // substr() takes the whole piece as the name and the value stays empty.
        size_t equals = piece.find('=');
        std::string name, value;
        if (!formDecode(piece.substr(0, equals), &name) ||
            (equals != std::string::npos && !formDecode(piece.substr(equals + 1), &value))) {
            return false;
        }
        // Names are compared after decoding, so "a=1&%61=2" is refused as a duplicate too. A field
        // can therefore never have two values for different readers to disagree on.
        if (fields.find(name) != nullptr) {
            return false;
        }
        fields.items.push_back({name, value});
        // The canonical text keeps the pieces as they were sent, in their order, minus the two
        // ticket fields. "action=x&sequence_number=5&user_id=3" becomes "action=x&user_id=3", so
        // the same request sent again under a new ticket has the same canonical text.
        if (name != "sequence_number" && name != "ticket_hmac") {
            if (!fields.canonical.empty()) {
                fields.canonical += '&';
            }
            fields.canonical += piece;
        }
    }
    *outFields = fields;
    return true;
}

// ---------------------------------------------------------------- setup

GameServer::GameServer(const ServerConfig &inConfig, const ElementCatalog &inCatalog,
                       Database *inDatabase, const PlayValidator *inValidator)
    : mConfig(inConfig),
      mCatalog(inCatalog),
      mDB(inDatabase),
      mValidator(inValidator),
      mClockOffset(std::make_shared<std::atomic<long long>>(0)) {
    // The wall is taken only if it exists and is permanent in state 0; otherwise mWallID keeps the
    // value it was declared with. defaultHouseMap() builds the outer walls from it.
    int wall = mCatalog.objectIDByName("wall_exterior");
    if (wall >= 0 && mCatalog.hasProperty(wall, 0, kPermanent)) {
        mWallID = wall;
    }
    // A negative id here means the catalogue has no such family member, and defaultHouseMap() then
    // leaves that place empty.
    mWifeID = mCatalog.findObjectWith(kFamily, kWife);
    mSonID = mCatalog.findObjectWith(kFamily, kSon);
    mDaughterID = mCatalog.findObjectWith(kFamily, kDaughter);
}

// Whole seconds. Code that compares times should ask here and not the system clock, or it would
// miss the offset.
long long GameServer::now() const { return (long long)time(nullptr) + mClockOffset->load(); }

// The sibling works on its own database connection but shares the validator, which must outlive
// both. Call it after init() has succeeded, since the price list is copied as it stands and later
// rebuilds do not reach the copy.
std::unique_ptr<GameServer> GameServer::sibling(Database *inDatabase) const {
    std::unique_ptr<GameServer> made(new GameServer(mConfig, mCatalog, inDatabase, mValidator));
    // Replaces the offset the constructor made: both now point at the same atomic, so moving the
    // clock of one moves it for the other.
    made->mClockOffset = mClockOffset;
    made->mPriceList = mPriceList;
    made->mPrices = mPrices;
    return made;
}

// The default stands for a missing row only; a stored empty value comes back as empty.
std::string GameServer::getState(const char *inKey, const std::string &inDefault) {
    Statement query = mDB->prepare("SELECT value FROM server_state WHERE key = ?");
    query.bind(1, std::string(inKey));
    std::string value = query.step() ? query.getText(0) : inDefault;
    query.reset();
    return value;
}

void GameServer::setState(const char *inKey, const std::string &inValue) {
    mDB->prepare(
           "INSERT INTO server_state(key, value) VALUES(?, ?)"
           " ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .bind(1, std::string(inKey))
        .bind(2, inValue)
        .run();
}

// False means the id is not for sale, and *outPrice is then left alone. A price of 0 is a real
// price and returns true.
bool GameServer::priceOf(int inID, int *outPrice) const {
    for (const auto &entry : mPrices) {
        if (entry.first == inID) {
            *outPrice = entry.second;
            return true;
        }
    }
    return false;
}

// Prices come in layers: defaults from the catalogue, then the lines of the prices file on top.
// The result is sorted, versioned against what the database holds, and signed. It writes to
// server_state, so init() calls it inside a transaction and rolls back when it fails; mPriceList
// and mPrices change only on success.
bool GameServer::buildPriceList(std::string *outError) {
    std::vector<std::pair<int, int>> prices;
    // Replaces or appends, so an id has one entry however often it is set, and a later line of the
    // prices file wins over an earlier one.
    auto setPrice = [&](int inID, int inPrice) {
        for (auto &entry : prices) {
            if (entry.first == inID) {
                entry.second = inPrice;
                return;
            }
        }
        prices.push_back({inID, inPrice});
    };
    // The eraser is always priced, or erasing would earn money.
    setPrice(kFloorID, mConfig.eraserPrice);
    for (const CatalogObject &object : mCatalog.objects()) {
        int id = object.id;
        // Things the player does not buy get no default price: the floor (priced above as the
        // eraser), ids 997 to 1000, the start, vault and outer wall by name, and whatever is
        // permanent, mandatory or family, dead or alive, in state 0.
        if (id == kFloorID || (id >= kStartMarkerID && id <= kRobberID) || object.name == "start" ||
            object.name == "vault_goal" || object.name == "wall_exterior" ||
            mCatalog.hasProperty(id, 0, kPermanent) || mCatalog.hasProperty(id, 0, kMandatory) ||
            mCatalog.hasProperty(id, 0, kFamily) || mCatalog.hasProperty(id, 0, kDeadFamily)) {
            continue;
        }
        setPrice(id, mConfig.defaultObjectPrice);
    }
    for (const CatalogElement &tool : mCatalog.tools()) {
        // Objects and tools share one list keyed by id alone, so their ids must not overlap: a
        // tool with an object's id would overwrite its price.
        setPrice(tool.id, mConfig.defaultToolPrice);
    }
    if (!mConfig.pricesFile.empty()) {
        std::string text;
        if (!readWholeFile(mConfig.pricesFile, &text)) {
            *outError = "cannot read the prices file " + mConfig.pricesFile;
            return false;
        }
        int lineNumber = 0;
        for (std::string line : splitText(text, '\n')) {
            // Counted before blank lines and comments are skipped, so the number in an error
            // message is the one an editor shows.
            lineNumber++;
            // Also takes off the carriage return of a file with Windows line ends, which would
            // otherwise stick to the price.
            while (!line.empty() && isspace((unsigned char)line.back())) {
                line.pop_back();
            }
            if (line.empty() || line[0] == '#') {
                continue;
            }
            size_t space = line.find_first_of(" \t");
            long long id, price;
            // Without the test for npos, adding one would wrap to 0 and make the whole line the
            // price. A line lacking a separator is refused just below.
            std::string priceText = space == std::string::npos ? "" : line.substr(space + 1);
            priceText.erase(0, priceText.find_first_not_of(" \t"));
            if (space == std::string::npos ||
                !parseDecimal(line.substr(0, space), 0, 1000000, &id)) {
                *outError = "prices file line " + std::to_string(lineNumber) + " is not 'id price'";
                return false;
            }
            // Computed before the price is looked at, but asked only when one is set. The casts to
            // int lose nothing, as the id was limited to 1000000 above.
            bool priceable =
                id == kFloorID || mCatalog.isTool((int)id) ||
                (mCatalog.isObject((int)id) && !mCatalog.hasProperty((int)id, 0, kPermanent) &&
                 !mCatalog.hasProperty((int)id, 0, kMandatory) &&
                 !mCatalog.hasProperty((int)id, 0, kFamily));
            // A dash takes an id off sale by removing its entry; for an id that has none it does
            // nothing.
            if (priceText == "-") {
                if (id == kFloorID) {
                    *outError = "the eraser (id 0) must keep a price";
                    return false;
                }
                prices.erase(std::remove_if(prices.begin(), prices.end(),
                                            [&](const std::pair<int, int> &inEntry) {
                                                return inEntry.first == id;
                                            }),
                             prices.end());
            } else if (parseDecimal(priceText, 0, 100000000, &price) && priceable) {
                setPrice((int)id, (int)price);
            } else {
                *outError = "prices file line " + std::to_string(lineNumber) +
                            ": bad price or an id that cannot be sold";
                return false;
            }
        }
    }
    // Order by id makes the text below depend on the prices alone. Otherwise a reshuffled prices
    // file would look like a change and raise the version.
    std::sort(prices.begin(), prices.end());
    std::string entries;
    for (const auto &entry : prices) {
        if (!entries.empty()) {
            entries += '#';
        }
        // Entries read "0@5#12@20" for an eraser at 5 and object 12 at 20. The eraser cannot be
        // removed, so the text is never empty.
        entries += std::to_string(entry.first) + "@" + std::to_string(entry.second);
    }
    long long version = atoll(getState("price_version", "0").c_str());
    // The version rises only when the entries differ from the stored ones, so a restart with
    // unchanged prices keeps it. A new database has neither value and ends up at version 1.
    if (getState("price_entries", "") != entries) {
        version++;
        setState("price_entries", entries);
        setState("price_version", std::to_string(version));
    }
    // The signature covers the version along with the entries, so neither can be altered or paired
    // with another without showing. The finished list has the form version:entries:signature.
    std::string head = std::to_string(version) + ":" + entries;
    mPriceList = head + ":" + hmacHex(mConfig.priceListKey, head);
    mPrices = prices;
    return true;
}

// The steps depend on each other: tables first, then in one transaction the price list, the
// paintings and the sweep. If any of it fails the server has no usable state and the caller gets
// false with a reason.
bool GameServer::init(bool inFreshStart, std::string *outError) {
    if (mDB->kind() == Database::Kind::POSTGRES) {
        // Several processes may start at once: one creates the tables.
        std::string schema = postgresSchema();
        // The chain stops at the first step that fails, and the rollback then clears whatever
        // transaction was left open.
        if (!mDB->begin() || !mDB->execConstant(schema.c_str()) || !mDB->commit()) {
            mDB->rollback();
            *outError = "cannot create the database tables";
            return false;
        }
    } else if (!mDB->execConstant(kSchema)) {
        *outError = "cannot create the database tables";
        return false;
    }
    if (!mDB->begin()) {
        *outError = "cannot start a transaction";
        return false;
    }
    if (!buildPriceList(outError)) {
        mDB->rollback();
        return false;
    }
    // Every painting is in exactly one gallery or at the auction.
    for (const CatalogElement &painting : mCatalog.paintings()) {
        // A null owner means the painting is at the auction. Known paintings keep their owner and
        // listing time because a conflict does nothing; a painting new to the catalogue is listed
        // from now, at the starting price.
        mDB->prepare(
               "INSERT INTO paintings(painting_id, owner_id, listed_at)"
               " VALUES(?, NULL, ?) ON CONFLICT DO NOTHING")
            .bind(1, painting.id)
            .bind(2, now())
            .run();
    }
    if (inFreshStart) {
        // Checkouts outlive the process: a player who was editing or robbing
        // while the server restarted carries on, and a check-in retried
        // after the restart finds its checkout (or, once applied, its stored
        // answer).  Only those whose time ran out meanwhile end, as they
        // would have had the server stayed up.
        sweepExpiredCheckouts();
    }
    if (!mDB->commit()) {
        *outError = "cannot initialise the database";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- records

bool GameServer::loadHouse(Database *inDB, int inUserID, bool inLock, HouseRecord *outHouse) {
    // Building the query and reading its row are separate steps, so a caller can also send the
    // query early and read it later. With inLock the row stays locked until the transaction ends;
    // prevalidate() reads a snapshot and asks for no lock.
    Statement query = houseQuery(inDB, inUserID, inLock);
    return readHouseRow(&query, inUserID, outHouse);
}

// A macro, because string literals join at compile time and each WHERE clause can then follow
// directly. The order of the columns is a contract with readHouseColumns(), which reads them by
// number from life at 0 to user_id at 21; add a column in both places.
#define HOUSE_COLUMNS_SQL                                                                    \
    "SELECT life, character_name, wife_name, son_name, daughter_name, map, vault, backpack," \
    " gallery, money, music_seed, must_self_test, rob_attempts, robber_deaths,"              \
    " last_robber_name, last_robber_id, last_paid_at, bounty, self_test_map,"                \
    " self_test_moves, self_test_wife_money, user_id FROM houses"

// Returns the statement bound but not yet stepped. The lock is the PostgreSQL kind that does not
// hold up inserts whose foreign keys refer to the row.
Statement GameServer::houseQuery(Database *inDB, int inUserID, bool inLock) {
    Statement query =
        inDB->prepare(inLock ? HOUSE_COLUMNS_SQL " WHERE user_id = ? FOR NO KEY UPDATE"
                             : HOUSE_COLUMNS_SQL " WHERE user_id = ?");
    query.bind(1, inUserID);
    return query;
}

// Two houses in one read, locked in the order of their ids (the order the
// rows come in, and so are locked), as every writer that locks two does.
int GameServer::loadTwoHouses(Database *inDB, int inFirstID, int inSecondID, HouseRecord *outFirst,
                              HouseRecord *outSecond) {
    // Two writers locking the same pair in opposite orders would deadlock, hence the ORDER BY. The
    // result is a bit mask: 1 for the first house, 2 for the second, 3 for both. For first 9 and
    // second 4 the rows arrive as 4, then 9, and found goes from 2 to 3.
    Statement query = inDB->prepare(HOUSE_COLUMNS_SQL
                                    " WHERE user_id IN (?, ?) ORDER BY user_id FOR NO KEY UPDATE");
    query.bind(1, inFirstID).bind(2, inSecondID);
    int found = 0;
    while (query.step()) {
        int id = (int)query.getInt(21);
        // If both ids are the same there is one row, which goes to outFirst; the result is 1 and
        // outSecond stays untouched. Callers must check the mask before using either record.
        if (id == inFirstID && !(found & 1)) {
            readHouseColumns(query, outFirst);
            found |= 1;
        } else if (id == inSecondID) {
            readHouseColumns(query, outSecond);
            found |= 2;
        }
    }
    query.reset();
    return found;
}
#undef HOUSE_COLUMNS_SQL

// Resets the statement on both ways out, so callers need not. Without a row *outHouse is left as
// it was.
bool GameServer::readHouseRow(Statement *ioQuery, int inUserID, HouseRecord *outHouse) {
    Statement &query = *ioQuery;
    if (!query.step()) {
        query.reset();
        return false;
    }
    readHouseColumns(query, outHouse);
    query.reset();
    outHouse->userID = inUserID;
    return true;
}

// Reads the current row and neither steps nor resets, which lets loadTwoHouses() call it inside
// its loop. The numbers follow the SELECT list above, counted from 0.
void GameServer::readHouseColumns(const Statement &inQuery, HouseRecord *outHouse) {
    const Statement &query = inQuery;
    HouseRecord house;
    house.userID = (int)query.getInt(21);
    house.life = (int)query.getInt(0);
    house.characterName = query.getText(1);
    house.wifeName = query.getText(2);
    house.sonName = query.getText(3);
    house.daughterName = query.getText(4);
    house.map = query.getText(5);
    house.vault = query.getText(6);
    house.backpack = query.getText(7);
    house.gallery = query.getText(8);
    house.money = query.getInt(9);
    house.musicSeed = (int)query.getInt(10);
    house.mustSelfTest = (int)query.getInt(11);
    house.robAttempts = (int)query.getInt(12);
    house.robberDeaths = (int)query.getInt(13);
    house.lastRobberName = query.getText(14);
    house.lastRobberID = (int)query.getInt(15);
    house.lastPaidAt = query.getInt(16);
    house.bounty = (int)query.getInt(17);
    house.selfTestMap = query.getText(18);
    house.selfTestMoves = query.getText(19);
    house.selfTestWifeMoney = (int)query.getInt(20);
    *outHouse = house;
}

// Writes the whole row, new or existing, so fields changed by someone else since the load would be
// overwritten: load under the lock, change, then save. Parameters count from 1 in the INSERT's
// order with user_id first, unlike the SELECT, which counts from 0 and has it last.
void GameServer::saveHouse(const HouseRecord &inHouse) {
    mDB->prepare(
           "INSERT INTO houses(user_id, life, character_name, wife_name, son_name, daughter_name,"
           " map, vault, backpack, gallery, money, music_seed, must_self_test, rob_attempts,"
           " robber_deaths, last_robber_name, last_robber_id, last_paid_at, bounty,"
           " self_test_map, self_test_moves, self_test_wife_money)"
           " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"
           " ON CONFLICT(user_id) DO UPDATE SET life = excluded.life,"
           " character_name = excluded.character_name, wife_name = excluded.wife_name,"
           " son_name = excluded.son_name, daughter_name = excluded.daughter_name,"
           " map = excluded.map, vault = excluded.vault, backpack = excluded.backpack,"
           " gallery = excluded.gallery, money = excluded.money,"
           " music_seed = excluded.music_seed, must_self_test = excluded.must_self_test,"
           " rob_attempts = excluded.rob_attempts, robber_deaths = excluded.robber_deaths,"
           " last_robber_name = excluded.last_robber_name,"
           " last_robber_id = excluded.last_robber_id, last_paid_at = excluded.last_paid_at,"
           " bounty = excluded.bounty, self_test_map = excluded.self_test_map,"
           " self_test_moves = excluded.self_test_moves,"
           " self_test_wife_money = excluded.self_test_wife_money")
        .bind(1, inHouse.userID)
        .bind(2, inHouse.life)
        .bind(3, inHouse.characterName)
        .bind(4, inHouse.wifeName)
        .bind(5, inHouse.sonName)
        .bind(6, inHouse.daughterName)
        .bind(7, inHouse.map)
        .bind(8, inHouse.vault)
        .bind(9, inHouse.backpack)
        .bind(10, inHouse.gallery)
        .bind(11, inHouse.money)
        .bind(12, inHouse.musicSeed)
        .bind(13, inHouse.mustSelfTest)
        .bind(14, inHouse.robAttempts)
        .bind(15, inHouse.robberDeaths)
        .bind(16, inHouse.lastRobberName)
        .bind(17, inHouse.lastRobberID)
        .bind(18, inHouse.lastPaidAt)
        .bind(19, inHouse.bounty)
        .bind(20, inHouse.selfTestMap)
        .bind(21, inHouse.selfTestMoves)
        .bind(22, inHouse.selfTestWifeMoney)
        .run();
}

namespace {

// Shared by the direct read and the one sent ahead, so readCheckoutRow() can take either. Its
// column numbers, 0 to 12, follow this order.
const char *const kCheckoutSQL =
    "SELECT kind, house_id, house_life, status, started_at, last_touch, deadline,"
    " self_test_running, price_list, start_map, start_backpack, wife_money, vault_money"
    " FROM checkouts WHERE user_id = ?";

}  // namespace

// Works on whichever connection it is given, so prevalidate() can use it on its snapshot reader.
bool GameServer::loadCheckout(Database *inDB, int inUserID, CheckoutRecord *outCheckout) {
    Statement query = inDB->prepare(kCheckoutSQL);
    query.bind(1, inUserID);
    return readCheckoutRow(&query, inUserID, outCheckout);
}

// Uses the read sent ahead by prefetchOwnCheckout() when it is for this player. In other cases the
// reads still waiting are dropped and a fresh query runs.
bool GameServer::loadCheckout(int inUserID, CheckoutRecord *outCheckout) {
    if (mCheckoutRead && mCheckoutReadUser == inUserID) {
        // The answer is taken out before it is read, so it serves once. A second load in the same
        // request asks the database again and sees what was changed in between.
        Statement query = *mCheckoutRead;
        mCheckoutRead.reset();
        return readCheckoutRow(&query, inUserID, outCheckout);
    }
    dropSentAhead();
    return loadCheckout(mDB, inUserID, outCheckout);
}

// Sends the query now and leaves its row to be collected by loadCheckout(). SQLite runs statements
// on the spot, so there is no waiting to save there.
void GameServer::prefetchOwnCheckout(int inUserID) {
    if (mDB->kind() != Database::Kind::POSTGRES) {
        return;
    }
    mCheckoutRead = mDB->prepare(kCheckoutSQL);
    mCheckoutRead->bind(1, inUserID).prefetch();
    // Remembered because the request may next ask for another player's checkout, which must not be
    // given this row.
    mCheckoutReadUser = inUserID;
}

// Each statement is reset before its holder is emptied. A new member that holds a read sent ahead
// belongs in this list, or its rows would be left waiting.
void GameServer::dropSentAhead() {
    for (std::optional<Statement> *read : {&mListRead, &mLeftOutRead, &mAtRead, &mCheckoutRead}) {
        if (*read) {
            (*read)->reset();
            read->reset();
        }
    }
}

// Returns the row whatever its status, so true does not mean the checkout is still open; callers
// look at status themselves.
bool GameServer::readCheckoutRow(Statement *ioQuery, int inUserID, CheckoutRecord *outCheckout) {
    Statement &query = *ioQuery;
    if (!query.step()) {
        query.reset();
        return false;
    }
    CheckoutRecord checkout;
    checkout.userID = inUserID;
    checkout.kind = query.getText(0);
    checkout.houseID = (int)query.getInt(1);
    checkout.houseLife = (int)query.getInt(2);
    checkout.status = query.getText(3);
    checkout.startedAt = query.getInt(4);
    checkout.lastTouch = query.getInt(5);
    checkout.deadline = query.getInt(6);
    checkout.selfTestRunning = (int)query.getInt(7);
    checkout.priceList = query.getText(8);
    checkout.startMap = query.getText(9);
    checkout.startBackpack = query.getText(10);
    checkout.wifeMoney = (int)query.getInt(11);
    checkout.vaultMoney = query.getInt(12);
    query.reset();
    *outCheckout = checkout;
    return true;
}

// Every checkout ends, and with it the stored answers that handed them out
// or acted on them: a retry of such a request must run again, or it would
// answer for a checkout that no longer exists.
void GameServer::dropAllCheckouts() {
    // The answers must go first, since they are found through the checkouts table; after the
    // second delete this one would match nothing.
    mDB->prepare("DELETE FROM last_request WHERE user_id IN (SELECT user_id FROM checkouts)").run();
    mDB->prepare("DELETE FROM checkouts").run();
}

// ---------------------------------------------------------------- houses and lives

HouseMap GameServer::defaultHouseMap() const {
    // Cells are numbered x + y * d, and resizing fills them with id 0, the floor. For d = 32 the
    // start is cell 512 at the left edge of row 16, the vault is cell 542 in the same row, the
    // wife is at 574, the son at 510 and the daughter at 573. A size of at least 5 is needed to
    // keep the family inside the walls.
    int d = mConfig.houseSize;
    HouseMap map;
    map.size = d;
    map.cells.resize((size_t)(d * d));
    for (int y = 0; y < d; y++) {
        for (int x = 0; x < d; x++) {
            if (x == 0 || y == 0 || x == d - 1 || y == d - 1) {
                map.cells[(size_t)(x + y * d)].id = mWallID;
            }
        }
    }
    // Must come after the walls: the start lies on the left edge, and this opens the entrance
    // there.
    map.cells[(size_t)map.startIndex()].id = kFloorID;
    int mid = d / 2;
    map.cells[(size_t)((d - 2) + mid * d)].id = kVaultID;
    if (mWifeID >= 0) {
        map.cells[(size_t)((d - 2) + (mid + 1) * d)].id = mWifeID;
    }
    if (mSonID >= 0) {
        map.cells[(size_t)((d - 2) + (mid - 1) * d)].id = mSonID;
    }
    if (mDaughterID >= 0) {
        map.cells[(size_t)((d - 3) + (mid + 1) * d)].id = mDaughterID;
    }
    return map;
}

// Counts on the default layout, where start and vault share a row, so that adding one to the index
// is a step to the right. For size 32 it gives "m513" up to "m542", 30 moves. On a map without a
// vault the end is -1, the loop does not run and the result is "#".
std::string GameServer::defaultSelfTestMoves(const HouseMap &inMap) const {
    std::string moves;
    for (int index = inMap.startIndex() + 1; index <= inMap.vaultIndex(); index++) {
        if (!moves.empty()) {
            moves += '#';
        }
        moves += "m" + std::to_string(index);
    }
    return moves.empty() ? "#" : moves;
}

std::string GameServer::uniqueCharacterName() {
    // Two words first; as a world fills up, middle names make room (four
    // words give over a million names, six over a billion).
    Statement taken = mDB->prepare("SELECT 1 FROM houses WHERE character_name = ?");
    // Each length gets 20 tries before a word is added. At 12 words the first name is taken even
    // if used, which bounds the search at 201 tries.
    for (int words = 2;; words++) {
        for (int attempt = 0; attempt < 20; attempt++) {
            std::string name = pick(kFirstNames);
            for (int middle = 2; middle < words; middle++) {
                // Even places take a first name and odd ones a last name, so four words run first,
                // first, last, last.
                name += std::string("_") + (middle % 2 == 0 ? pick(kFirstNames) : pick(kLastNames));
            }
            name += std::string("_") + pick(kLastNames);
            // Another writer giving out the same name waits here until this
            // one has ended, and then sees it taken.
            unsigned hash = 2166136261u;
            // This is the 32-bit FNV-1a hash, since a lock key is a number and not a text. Two
            // names with the same hash merely wait for each other without need. The hash must be
            // the same in every process, or the lock would not exclude anyone.
            for (char c : name) {
                hash = (hash ^ (unsigned char)c) * 16777619u;
            }
            // The mask keeps the key from being negative. The lock has to come before the query:
            // asked the other way round, two writers could both see the name free.
            mDB->lockKey(kNameLocks, (int)(hash & 0x7fffffff));
            taken.reset();
            taken.bind(1, name);
            bool used = taken.step();
            taken.reset();
            if (!used || words >= 12) {
                return name;
            }
        }
    }
}

// Changes the record only, and the caller saves it. Everything but userID is replaced, so nothing
// of the former life is carried over. The life number goes up by one, which is how a checkout made
// against the old house is told from the new one.
void GameServer::newLife(HouseRecord *ioHouse, bool inFirst) {
    HouseMap map = defaultHouseMap();
    ioHouse->life = inFirst ? 1 : ioHouse->life + 1;
    ioHouse->characterName = uniqueCharacterName();
    ioHouse->wifeName = pick(kWifeNames);
    ioHouse->sonName = pick(kSonNames);
    ioHouse->daughterName = pick(kDaughterNames);
    ioHouse->map = writeHouseMap(map, mCatalog);
    ioHouse->vault = "#";
    ioHouse->backpack = "#";
    ioHouse->gallery = "#";
    ioHouse->money = mConfig.startingMoney;
    ioHouse->musicSeed = randomInt(1, INT_MAX);
    ioHouse->mustSelfTest = 0;
    ioHouse->robAttempts = 0;
    ioHouse->robberDeaths = 0;
    ioHouse->lastRobberName = "Nobody";
    ioHouse->lastRobberID = 0;
    ioHouse->lastPaidAt = now();
    ioHouse->bounty = 0;
    // The default house is proven by walking straight along the middle row.
    ioHouse->selfTestMap = ioHouse->map;
    // A default house comes with its own proof, which is why mustSelfTest can start at 0.
    ioHouse->selfTestMoves = defaultSelfTestMoves(map);
    // A living wife holds half of the starting money, rounded down: 1001 would give her 500.
    ioHouse->selfTestWifeMoney = isWifeLiving(map, mCatalog) ? mConfig.startingMoney / 2 : 0;
}

// Rows are locked player, then houses, then paintings, by every writer.
void GameServer::killUser(int inUserID, bool inKeepExpiredCheckout) {
    // Counted first, because the next statement compares the new total. With 3 lives the third
    // death makes deaths 3 and sets permadead; a setting of 0 means lives do not run out.
    mDB->prepare("UPDATE users SET deaths = deaths + 1 WHERE id = ?").bind(1, inUserID).run();
    if (mConfig.lives > 0) {
        mDB->prepare("UPDATE users SET permadead = 1 WHERE id = ? AND deaths >= ?")
            .bind(1, inUserID)
            .bind(2, mConfig.lives)
            .run();
    }
    HouseRecord house;
    bool housed = loadHouse(inUserID, &house);
    // The dead owner's paintings go back to the auction.
    mDB->prepare("UPDATE paintings SET owner_id = NULL, listed_at = ? WHERE owner_id = ?")
        .bind(1, now())
        .bind(2, inUserID)
        .run();
    // The new life has an empty gallery, matching the paintings just released above. A player
    // without a house still has the death counted and the checkout removed.
    if (housed) {
        newLife(&house, false);
        saveHouse(house);
    }
    // expireCheckout() has already marked the row as expired, so deleting just the open ones
    // leaves it in place as a record of what happened.
    if (inKeepExpiredCheckout) {
        mDB->prepare("DELETE FROM checkouts WHERE user_id = ? AND status = 'open'")
            .bind(1, inUserID)
            .run();
    } else {
        mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();
    }
}

// An open robbery, or an edit with its self test running, that the player
// walks away from counts as a death; a plain edit is just dropped.
void GameServer::forfeitOpenCheckout(int inUserID) {
    CheckoutRecord checkout;
    if (!loadCheckout(inUserID, &checkout)) {
        return;
    }
    if (checkout.status == "open" && checkout.kind == "rob") {
        HouseRecord target;
        // If the owner has died since the robbery began, the life numbers differ and the house is
        // a new one, which must not be charged with this robber's death.
        if (loadHouse(checkout.houseID, &target) && target.life == checkout.houseLife) {
            target.robberDeaths++;
            saveHouse(target);
        }
        // Also removes the checkout, so this branch needs no delete of its own.
        killUser(inUserID, false);
    } else if (checkout.status == "open" && checkout.kind == "edit" && checkout.selfTestRunning) {
        killUser(inUserID, false);
    } else {
        // Expired rows land here as well: any death they cost was counted when they ran out, so
        // they are removed without a second one.
        mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();
    }
}

// The same test as CHECKOUT_EXPIRED_SQL, for a record already in memory; change both together. The
// limits are exclusive: with a timeout of 300 and a last touch at 1000, the checkout still stands
// at 1300 and has run out at 1301. An edit has no deadline, only the idle timeout.
bool GameServer::isExpired(const CheckoutRecord &inCheckout, long long inNow) const {
    return inCheckout.status == "open" &&
           (inCheckout.lastTouch + mConfig.checkoutIdleTimeoutSeconds < inNow ||
            (inCheckout.kind == "rob" && inNow > inCheckout.deadline + mConfig.robGraceSeconds));
}

// A checkout that ran out of time ends: a robbery, or an edit with its self
// test running, as a death.  The player's row is locked first, as by the
// player's own requests, and the checkout is read again under that lock:
// of two writers that find the same checkout run out, one ends it.
void GameServer::expireCheckout(int inUserID, bool inUserLocked) {
    // Pass true only when this transaction already holds the player's row.
    if (!inUserLocked) {
        mDB->prepare("SELECT 1 FROM users WHERE id = ? FOR NO KEY UPDATE").bind(1, inUserID).run();
    }
    CheckoutRecord checkout;
    if (!loadCheckout(inUserID, &checkout) || !isExpired(checkout, now())) {
        return;
    }
    // Must come before killUser(), which with true deletes rows still open. It also takes the row
    // out of the unique index, freeing the house for another checkout.
    mDB->prepare("UPDATE checkouts SET status = 'expired' WHERE user_id = ?")
        .bind(1, inUserID)
        .run();
    if (checkout.kind == "rob") {
        HouseRecord target;
        if (loadHouse(checkout.houseID, &target) && target.life == checkout.houseLife) {
            target.robberDeaths++;
            saveHouse(target);
        }
        killUser(inUserID, true);
    } else if (checkout.selfTestRunning) {
        // A plain edit costs no life; it is left marked as expired.
        killUser(inUserID, true);
    }
}

// The periodic job: every checkout that ran out of time ends, including
// those of players who never come back.  Once per second of the clock (a
// checkout cannot run out later within the same second), and by one writer
// at a time across every process; a request makes sure of the checkouts it
// depends on itself (its own, the house's).
void GameServer::sweepExpiredCheckouts() {
    long long t = now();
    // Does not wait: if another writer is sweeping, this one goes on with its requests. mLastSweep
    // is then not set, so the next batch tries again.
    if (!mDB->tryLockKey(kJobLocks, kExpiryJob)) {
        return;
    }
    mLastSweep = t;
    std::vector<int> users;
    {
        // The ids are gathered and the query closed before any checkout is ended, because
        // expireCheckout() reads and changes the very table being scanned.
        Statement query = mDB->prepare(
            "SELECT user_id FROM checkouts WHERE status = 'open' AND " CHECKOUT_EXPIRED_SQL(
                "", "?1", "?2", "?3"));
        // The parameters are numbered because the time appears twice in the condition but is bound
        // once.
        query.bind(1, mConfig.checkoutIdleTimeoutSeconds)
            .bind(2, t)
            .bind(3, mConfig.robGraceSeconds);
        while (query.step()) {
            users.push_back((int)query.getInt(0));
        }
        query.reset();
    }
    for (int user : users) {
        // The list may be out of date by now; expireCheckout() locks the player and checks again,
        // and skips a checkout that is no longer due.
        expireCheckout(user, false);
    }
}

// Column 1 holds the database's own verdict on whether the checkout ran out, which
// houseCheckedOut() reads. The statement is returned bound but not run.
Statement GameServer::checkoutsOnHouse(int inHouseID) {
    Statement query = mDB->prepare("SELECT user_id, " CHECKOUT_EXPIRED_SQL(
        "", "?2", "?3", "?4") " FROM checkouts"
                              " WHERE house_id = ?1 AND status = 'open'");
    query.bind(1, inHouseID)
        .bind(2, mConfig.checkoutIdleTimeoutSeconds)
        .bind(3, now())
        .bind(4, mConfig.robGraceSeconds);
    return query;
}

// Whether an open checkout holds the house (the owner's edit or a
// robbery), from a query made by checkoutsOnHouse().  One that ran out of
// time is ended instead; *outChanged then says the house may have changed
// (a robber's death is counted on it).
bool GameServer::houseCheckedOut(Statement *ioQuery, bool *outChanged) {
    // A house whose checkout has run out counts as free, so false can come back together with
    // *outChanged set. The caller must then load the house again, since saving an older copy would
    // lose the death just counted.
    Statement &query = *ioQuery;
    bool held = false;
    std::vector<int> expired;
    while (query.step()) {
        if (query.getInt(1) != 0) {
            expired.push_back((int)query.getInt(0));
        } else {
            held = true;
        }
    }
    query.reset();
    *outChanged = !expired.empty();
    for (int user : expired) {
        expireCheckout(user, false);
    }
    return held;
}

// Compares ids, not names, so owners see "You" whatever their character is called.
std::string GameServer::nameFor(int inViewer, int inOwner, const std::string &inName) const {
    return inViewer == inOwner ? "You" : inName;
}

// The price falls at fixed ticks of the clock, not at intervals from the listing, so all paintings
// drop at the same moment. With a period of 60, a painting listed at 119 and looked at in second
// 121 gives 2 - 1 = 1 drop, after two seconds. The period must not be zero.
int GameServer::auctionPrice(long long inListedAt) const {
    long long period = mConfig.auctionPeriodSeconds;
    long long drops = now() / period - inListedAt / period;
    // A listing time ahead of the clock, possible when the offset is moved back, would otherwise
    // raise the price above the start.
    if (drops < 0) {
        drops = 0;
    }
    // Worked out in 64 bits, as step times drops can outgrow an int for a painting long unsold;
    // the floor then brings it back into range before the cast.
    long long price =
        (long long)mConfig.auctionStartPrice - (long long)mConfig.auctionPriceStep * drops;
    if (price < mConfig.auctionFloorPrice) {
        price = mConfig.auctionFloorPrice;
    }
    return (int)price;
}
