#include "GameServer.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <ctime>

#include "ServerCrypto.h"
#include "ServerLog.h"

#include "GameRecords.h"

namespace {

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

const char *const kFirstNames[] = {
    "Mabel", "Otto", "Rex", "Agnes", "Bert", "Clara", "Edna", "Felix", "Greta", "Hugo",
    "Iris", "Jasper", "Lena", "Milo", "Nora", "Oscar", "Pearl", "Quincy", "Rosa", "Silas",
    "Tilda", "Ulric", "Vera", "Walter", "Yvette", "Zane", "Ada", "Basil", "Cora", "Dexter",
    "Elsie", "Floyd", "Hazel", "Ivan", "June", "Lloyd", "Maud", "Ned", "Olive", "Percy"};
const char *const kLastNames[] = {
    "Quint", "Dorn", "Vance", "Barlow", "Crane", "Fisk", "Gale", "Hobbs", "Judd", "Kemp",
    "Lamb", "Marsh", "Nash", "Orme", "Pike", "Rook", "Shaw", "Thorne", "Underhill", "Voss",
    "Webb", "Yates", "Ashby", "Blythe", "Cobb", "Drake", "Frost", "Grange", "Hale", "Ives"};
const char *const kWifeNames[] = {"Agnes", "Beatrice", "Clara", "Delia", "Effie", "Flora",
                                  "Gwen", "Hattie", "Ida", "Lottie", "Minnie", "Nell"};
const char *const kSonNames[] = {"Bert", "Cyril", "Dudley", "Ernest", "Gus", "Harold",
                                 "Leonard", "Morris", "Norbert", "Rupert", "Stanley", "Wilbur"};
const char *const kDaughterNames[] = {"Clara", "Dora", "Elsa", "Fern", "Gilda", "Hilda",
                                      "Irma", "Mae", "Opal", "Ruth", "Thea", "Winnie"};

template <size_t N>
const char *pick(const char *const (&inList)[N]) {
    return inList[randomInt(0, (int)N - 1)];
}

bool isHex40(const std::string &inText) {
    if (inText.size() != 40) {
        return false;
    }
    for (char c : inText) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

bool getIntField(const FormFields &inFields, const char *inName, long long inLow, long long inHigh,
                 long long *outValue) {
    const std::string *text = inFields.find(inName);
    return text != nullptr && parseDecimal(*text, inLow, inHigh, outValue);
}

// Character names travel as words joined by '_': letters only here.
bool isNameShape(const std::string &inText) {
    if (inText.empty() || inText.size() > 100) {
        return false;
    }
    for (char c : inText) {
        if (!isalpha((unsigned char)c) && c != '_') {
            return false;
        }
    }
    return true;
}

std::string lowerCase(std::string inText) {
    for (char &c : inText) {
        c = (char)tolower((unsigned char)c);
    }
    return inText;
}

// Every search word must occur in the name, ignoring case, '_' as space.
bool matchesSearch(const std::string &inName, const std::string &inSearch) {
    std::string name = lowerCase(inName);
    std::replace(name.begin(), name.end(), '_', ' ');
    std::string words = lowerCase(inSearch);
    std::replace(words.begin(), words.end(), '+', ' ');
    size_t pos = 0;
    while (pos < words.size()) {
        while (pos < words.size() && words[pos] == ' ') {
            pos++;
        }
        size_t end = words.find(' ', pos);
        if (end == std::string::npos) {
            end = words.size();
        }
        if (end > pos && name.find(words.substr(pos, end - pos)) == std::string::npos) {
            return false;
        }
        pos = end;
    }
    return true;
}

const std::string kDenied = "DENIED";

}  // namespace

// ---------------------------------------------------------------- forms

bool formDecode(const std::string &inText, std::string *outText) {
    std::string text;
    text.reserve(inText.size());
    for (size_t i = 0; i < inText.size(); i++) {
        char c = inText[i];
        if (c == '+') {
            text += ' ';
        } else if (c == '%') {
            if (i + 2 >= inText.size()) {
                return false;
            }
            int high = isxdigit((unsigned char)inText[i + 1]) ? inText[i + 1] : -1;
            int low = isxdigit((unsigned char)inText[i + 2]) ? inText[i + 2] : -1;
            if (high < 0 || low < 0) {
                return false;
            }
            auto value = [](int inHex) {
                return inHex <= '9' ? inHex - '0' : (tolower(inHex) - 'a' + 10);
            };
            text += (char)(value(high) * 16 + value(low));
            i += 2;
        } else {
            text += c;
        }
    }
    *outText = text;
    return true;
}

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
    if (inText.empty()) {
        *outFields = fields;
        return true;
    }
    std::vector<std::string> pieces = splitText(inText, '&');
    if (pieces.size() > 64) {
        return false;
    }
    for (const std::string &piece : pieces) {
        if (piece.empty()) {
            continue;
        }
        size_t equals = piece.find('=');
        std::string name, value;
        if (!formDecode(piece.substr(0, equals), &name) ||
            (equals != std::string::npos && !formDecode(piece.substr(equals + 1), &value))) {
            return false;
        }
        if (fields.find(name) != nullptr) {
            return false;
        }
        fields.items.push_back({name, value});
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
    : mConfig(inConfig), mCatalog(inCatalog), mDB(inDatabase), mValidator(inValidator) {
    int wall = mCatalog.objectIDByName("wall_exterior");
    if (wall >= 0 && mCatalog.hasProperty(wall, 0, kPermanent)) {
        mWallID = wall;
    }
    mWifeID = mCatalog.findObjectWith(kFamily, kWife);
    mSonID = mCatalog.findObjectWith(kFamily, kSon);
    mDaughterID = mCatalog.findObjectWith(kFamily, kDaughter);
}

long long GameServer::now() const { return (long long)time(nullptr) + mClockOffset; }

std::string GameServer::getState(const char *inKey, const std::string &inDefault) {
    Statement query = mDB->prepare("SELECT value FROM server_state WHERE key = ?");
    query.bind(1, std::string(inKey));
    std::string value = query.step() ? query.getText(0) : inDefault;
    query.reset();
    return value;
}

void GameServer::setState(const char *inKey, const std::string &inValue) {
    mDB->prepare("INSERT INTO server_state(key, value) VALUES(?, ?)"
                 " ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .bind(1, std::string(inKey))
        .bind(2, inValue)
        .run();
}

bool GameServer::priceOf(int inID, int *outPrice) const {
    for (const auto &entry : mPrices) {
        if (entry.first == inID) {
            *outPrice = entry.second;
            return true;
        }
    }
    return false;
}

bool GameServer::buildPriceList(std::string *outError) {
    std::vector<std::pair<int, int>> prices;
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
        if (id == kFloorID || (id >= kStartMarkerID && id <= kRobberID) ||
            object.name == "start" || object.name == "vault_goal" ||
            object.name == "wall_exterior" || mCatalog.hasProperty(id, 0, kPermanent) ||
            mCatalog.hasProperty(id, 0, kMandatory) || mCatalog.hasProperty(id, 0, kFamily) ||
            mCatalog.hasProperty(id, 0, kDeadFamily)) {
            continue;
        }
        setPrice(id, mConfig.defaultObjectPrice);
    }
    for (const CatalogElement &tool : mCatalog.tools()) {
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
            lineNumber++;
            while (!line.empty() && isspace((unsigned char)line.back())) {
                line.pop_back();
            }
            if (line.empty() || line[0] == '#') {
                continue;
            }
            size_t space = line.find_first_of(" \t");
            long long id, price;
            std::string priceText = space == std::string::npos ? "" : line.substr(space + 1);
            priceText.erase(0, priceText.find_first_not_of(" \t"));
            if (space == std::string::npos ||
                !parseDecimal(line.substr(0, space), 0, 1000000, &id)) {
                *outError = "prices file line " + std::to_string(lineNumber) + " is not 'id price'";
                return false;
            }
            bool priceable = id == kFloorID || mCatalog.isTool((int)id) ||
                             (mCatalog.isObject((int)id) &&
                              !mCatalog.hasProperty((int)id, 0, kPermanent) &&
                              !mCatalog.hasProperty((int)id, 0, kMandatory) &&
                              !mCatalog.hasProperty((int)id, 0, kFamily));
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
    std::sort(prices.begin(), prices.end());
    std::string entries;
    for (const auto &entry : prices) {
        if (!entries.empty()) {
            entries += '#';
        }
        entries += std::to_string(entry.first) + "@" + std::to_string(entry.second);
    }
    long long version = atoll(getState("price_version", "0").c_str());
    if (getState("price_entries", "") != entries) {
        version++;
        setState("price_entries", entries);
        setState("price_version", std::to_string(version));
    }
    std::string head = std::to_string(version) + ":" + entries;
    mPriceList = head + ":" + hmacHex(mConfig.priceListKey, head);
    mPrices = prices;
    return true;
}

bool GameServer::init(bool inFreshStart, std::string *outError) {
    if (!mDB->execConstant(kSchema)) {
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
        mDB->prepare("INSERT OR IGNORE INTO paintings(painting_id, owner_id, listed_at)"
                     " VALUES(?, NULL, ?)")
            .bind(1, painting.id)
            .bind(2, now())
            .run();
    }
    if (inFreshStart) {
        // Checkouts of an earlier run end without penalty: it was the
        // server that went away.
        mDB->prepare("DELETE FROM checkouts").run();
    }
    if (!mDB->commit()) {
        *outError = "cannot initialise the database";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- records

bool GameServer::loadHouse(int inUserID, HouseRecord *outHouse) {
    Statement query = mDB->prepare(
        "SELECT life, character_name, wife_name, son_name, daughter_name, map, vault, backpack,"
        " gallery, money, music_seed, must_self_test, rob_attempts, robber_deaths,"
        " last_robber_name, last_robber_id, last_paid_at, bounty, self_test_map,"
        " self_test_moves, self_test_wife_money FROM houses WHERE user_id = ?");
    query.bind(1, inUserID);
    if (!query.step()) {
        return false;
    }
    HouseRecord house;
    house.userID = inUserID;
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
    query.reset();
    *outHouse = house;
    return true;
}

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

bool GameServer::loadCheckout(int inUserID, CheckoutRecord *outCheckout) {
    Statement query = mDB->prepare(
        "SELECT kind, house_id, house_life, status, started_at, last_touch, deadline,"
        " self_test_running, price_list, start_map, start_backpack, wife_money, vault_money"
        " FROM checkouts WHERE user_id = ?");
    query.bind(1, inUserID);
    if (!query.step()) {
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

// ---------------------------------------------------------------- houses and lives

HouseMap GameServer::defaultHouseMap() const {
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
    Statement taken = mDB->prepare("SELECT 1 FROM houses WHERE character_name = ?");
    for (int attempt = 0; attempt < 200; attempt++) {
        std::string name = std::string(pick(kFirstNames)) + "_" + pick(kLastNames);
        if (attempt >= 100) {
            // Two words ran out: a middle name makes room.
            name = std::string(pick(kFirstNames)) + "_" + pick(kFirstNames) + "_" +
                   pick(kLastNames);
        }
        taken.reset();
        taken.bind(1, name);
        bool used = taken.step();
        taken.reset();
        if (!used) {
            return name;
        }
    }
    return std::string(pick(kFirstNames)) + "_" + pick(kLastNames) + "_" +
           pick(kLastNames);
}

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
    ioHouse->selfTestMoves = defaultSelfTestMoves(map);
    ioHouse->selfTestWifeMoney = isWifeLiving(map, mCatalog) ? mConfig.startingMoney / 2 : 0;
}

void GameServer::killUser(int inUserID, bool inKeepExpiredCheckout) {
    mDB->prepare("UPDATE users SET deaths = deaths + 1 WHERE id = ?").bind(1, inUserID).run();
    if (mConfig.lives > 0) {
        mDB->prepare("UPDATE users SET permadead = 1 WHERE id = ? AND deaths >= ?")
            .bind(1, inUserID)
            .bind(2, mConfig.lives)
            .run();
    }
    // The dead owner's paintings go back to the auction.
    mDB->prepare("UPDATE paintings SET owner_id = NULL, listed_at = ? WHERE owner_id = ?")
        .bind(1, now())
        .bind(2, inUserID)
        .run();
    HouseRecord house;
    if (loadHouse(inUserID, &house)) {
        newLife(&house, false);
        saveHouse(house);
    }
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
        if (loadHouse(checkout.houseID, &target) && target.life == checkout.houseLife) {
            target.robberDeaths++;
            saveHouse(target);
        }
        killUser(inUserID, false);
    } else if (checkout.status == "open" && checkout.kind == "edit" && checkout.selfTestRunning) {
        killUser(inUserID, false);
    } else {
        mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();
    }
}

void GameServer::sweepExpiredCheckouts() {
    long long t = now();
    std::vector<CheckoutRecord> expired;
    {
        Statement query = mDB->prepare(
            "SELECT user_id FROM checkouts WHERE status = 'open' AND"
            " (last_touch + ? < ? OR (kind = 'rob' AND ? > deadline + ?))");
        query.bind(1, mConfig.checkoutIdleTimeoutSeconds)
            .bind(2, t)
            .bind(3, t)
            .bind(4, mConfig.robGraceSeconds);
        std::vector<int> users;
        while (query.step()) {
            users.push_back((int)query.getInt(0));
        }
        query.reset();
        for (int user : users) {
            CheckoutRecord checkout;
            if (loadCheckout(user, &checkout)) {
                expired.push_back(checkout);
            }
        }
    }
    for (const CheckoutRecord &checkout : expired) {
        mDB->prepare("UPDATE checkouts SET status = 'expired' WHERE user_id = ?")
            .bind(1, checkout.userID)
            .run();
        if (checkout.kind == "rob") {
            HouseRecord target;
            if (loadHouse(checkout.houseID, &target) && target.life == checkout.houseLife) {
                target.robberDeaths++;
                saveHouse(target);
            }
            killUser(checkout.userID, true);
        } else if (checkout.selfTestRunning) {
            killUser(checkout.userID, true);
        }
    }
}

std::string GameServer::nameFor(int inViewer, int inOwner, const std::string &inName) const {
    return inViewer == inOwner ? "You" : inName;
}

int GameServer::auctionPrice(long long inListedAt) const {
    long long period = mConfig.auctionPeriodSeconds;
    long long drops = now() / period - inListedAt / period;
    if (drops < 0) {
        drops = 0;
    }
    long long price = (long long)mConfig.auctionStartPrice - (long long)mConfig.auctionPriceStep * drops;
    if (price < mConfig.auctionFloorPrice) {
        price = mConfig.auctionFloorPrice;
    }
    return (int)price;
}

// ---------------------------------------------------------------- pipeline

std::string GameServer::handle(const ServerRequest &inRequest) {
    std::lock_guard<std::mutex> hold(mLock);
    FormFields fields;
    if (!parseFormFields(inRequest.fieldText, &fields)) {
        return kDenied;
    }
    std::string mode = getState("mode", "normal");
    if (mode == "shutdown") {
        return "SHUTDOWN\n" + getState("shutdown_message", "");
    }
    const std::string *action = fields.find("action");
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
    if (*action == "check_user") {
        return handleCheckUser(fields);
    }
    return handleTicketed(*action, fields);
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
    static const char *const known[] = {
        "check_hmac",     "start_edit_house",   "ping_house",          "start_self_test",
        "end_self_test",  "end_edit_house",     "list_houses",         "list_logged_robberies",
        "start_rob_house", "end_rob_house",     "get_robbery_log",     "get_self_test_log",
        "list_auctions",  "buy_auction"};
    static const char *const stateChanging[] = {"start_edit_house", "end_edit_house",
                                                "start_self_test",  "end_self_test",
                                                "start_rob_house",  "end_rob_house",
                                                "buy_auction"};
    bool isKnown = false;
    for (const char *name : known) {
        isKnown = isKnown || inAction == name;
    }
    long long userID, sequence;
    const std::string *hmac = inFields.find("ticket_hmac");
    if (!isKnown || !getIntField(inFields, "user_id", 1, INT_MAX, &userID) ||
        !getIntField(inFields, "sequence_number", 0, INT_MAX, &sequence) || hmac == nullptr ||
        !isHex40(*hmac)) {
        return kDenied;
    }
    if (!mDB->begin()) {
        return kDenied;
    }
    Statement query =
        mDB->prepare("SELECT download_code, last_seq, is_admin, permadead FROM users WHERE id = ?");
    query.bind(1, userID);
    if (!query.step()) {
        mDB->rollback();
        return kDenied;
    }
    std::string key = ticketKeyFromCode(query.getText(0));
    long long lastSeq = query.getInt(1);
    bool admin = query.getInt(2) != 0;
    bool permadead = query.getInt(3) != 0;
    query.reset();
    if (permadead) {
        mDB->rollback();
        wipeString(&key);
        return "PERMADEAD";
    }
    std::string expected =
        computeTicketHMAC(key, sequence, mConfig.ticketHashVersion, mConfig.sharedServerSecret);
    wipeString(&key);
    // A forged or replayed ticket changes nothing, not even the sequence.
    if (!constantTimeEquals(expected, *hmac) || sequence <= lastSeq) {
        mDB->rollback();
        return kDenied;
    }
    mDB->prepare("UPDATE users SET last_seq = ? WHERE id = ?").bind(1, sequence).bind(2, userID).run();

    sweepExpiredCheckouts();

    bool dedup = false;
    for (const char *name : stateChanging) {
        dedup = dedup || inAction == name;
    }
    std::string response;
    bool replayed = false;
    if (dedup) {
        Statement last =
            mDB->prepare("SELECT canonical, response, at FROM last_request WHERE user_id = ?");
        last.bind(1, userID);
        if (last.step() && last.getText(0) == inFields.canonical &&
            last.getInt(2) >= now() - mConfig.retryCacheWindowSeconds) {
            // The client re-sent a request whose answer it never saw.
            response = last.getText(1);
            replayed = true;
        }
        last.reset();
    }
    if (!replayed) {
        mDB->prepare("UPDATE checkouts SET last_touch = ? WHERE user_id = ? AND status = 'open'")
            .bind(1, now())
            .bind(2, userID)
            .run();
        response = dispatch(inAction, (int)userID, admin, inFields);
        mDB->prepare("INSERT INTO last_request(user_id, canonical, response, at) VALUES(?,?,?,?)"
                     " ON CONFLICT(user_id) DO UPDATE SET canonical = excluded.canonical,"
                     " response = excluded.response, at = excluded.at")
            .bind(1, userID)
            .bind(2, inFields.canonical)
            .bind(3, response)
            .bind(4, now())
            .run();
    }
    if (!mDB->commit()) {
        serverLogError("action %s for user %lld not stored", inAction.c_str(), userID);
        return kDenied;
    }
    serverLogInfo("user %lld %s%s -> %zu bytes", userID, inAction.c_str(),
                  replayed ? " (retry)" : "", response.size());
    return response;
}

std::string GameServer::dispatch(const std::string &inAction, int inUserID, bool inAdmin,
                                 const FormFields &inFields) {
    if (inAction == "check_hmac") {
        return "OK";
    }
    if (inAction == "start_edit_house") {
        return startEditHouse(inUserID);
    }
    if (inAction == "ping_house") {
        return pingHouse(inUserID);
    }
    if (inAction == "start_self_test") {
        return selfTestNotice(inUserID, true);
    }
    if (inAction == "end_self_test") {
        return selfTestNotice(inUserID, false);
    }
    if (inAction == "end_edit_house") {
        return endEditHouse(inUserID, inFields);
    }
    if (inAction == "list_houses") {
        return listHouses(inUserID, inFields);
    }
    if (inAction == "list_logged_robberies") {
        return listLoggedRobberies(inUserID, inFields);
    }
    if (inAction == "start_rob_house") {
        return startRobHouse(inUserID, inFields);
    }
    if (inAction == "end_rob_house") {
        return endRobHouse(inUserID, inFields);
    }
    if (inAction == "get_robbery_log") {
        return getRobberyLog(inUserID, inAdmin, inFields);
    }
    if (inAction == "get_self_test_log") {
        return getSelfTestLog(inUserID, inAdmin, inFields);
    }
    if (inAction == "list_auctions") {
        return listAuctions();
    }
    if (inAction == "buy_auction") {
        return buyAuction(inUserID, inFields);
    }
    return kDenied;
}

// ---------------------------------------------------------------- own house

std::string GameServer::startEditHouse(int inUserID) {
    forfeitOpenCheckout(inUserID);
    mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();

    HouseRecord house;
    if (!loadHouse(inUserID, &house)) {
        return kDenied;
    }
    Statement robbed = mDB->prepare("SELECT 1 FROM checkouts WHERE house_id = ? AND status = 'open'");
    robbed.bind(1, inUserID);
    bool beingRobbed = robbed.step();
    robbed.reset();
    if (beingRobbed) {
        return kDenied;
    }

    // Wages since the last visit, a capped number of whole periods.
    HouseMap map;
    bool mapOK = parseHouseMap(house.map, mCatalog, 13, 14, &map);
    long long t = now();
    long long periods = (t - house.lastPaidAt) / mConfig.paymentPeriodSeconds;
    if (periods > mConfig.maxPaymentsPerVisit) {
        periods = mConfig.maxPaymentsPerVisit;
    }
    long long youPaid = 0, wifePaid = 0;
    if (periods >= 1) {
        youPaid = periods * mConfig.playerWage;
        if (mapOK && isWifeLiving(map, mCatalog)) {
            wifePaid = periods * mConfig.wifeWage;
        }
        house.money += youPaid + wifePaid;
        house.lastPaidAt += periods * mConfig.paymentPeriodSeconds;
        // Time beyond the cap is not owed later.
        if (t - house.lastPaidAt >= mConfig.paymentPeriodSeconds) {
            house.lastPaidAt = t;
        }
        saveHouse(house);
    } else {
        periods = 0;
    }

    mDB->prepare("INSERT INTO checkouts(user_id, kind, house_id, house_life, status, started_at,"
                 " last_touch, deadline, self_test_running, price_list, start_map,"
                 " start_backpack, wife_money, vault_money)"
                 " VALUES(?, 'edit', ?, ?, 'open', ?, ?, 0, 0, ?, ?, ?, 0, 0)")
        .bind(1, inUserID)
        .bind(2, inUserID)
        .bind(3, house.life)
        .bind(4, t)
        .bind(5, t)
        .bind(6, mPriceList)
        .bind(7, house.map)
        .bind(8, house.backpack)
        .run();

    Statement tapes =
        mDB->prepare("SELECT COUNT(*) FROM robbery_logs WHERE victim_id = ? AND victim_life = ?");
    tapes.bind(1, inUserID).bind(2, house.life);
    long long tapeCount = tapes.step() ? tapes.getInt(0) : 0;
    tapes.reset();

    return house.map + " " + house.vault + " " + house.backpack + " " + house.gallery + " " +
           mPriceList + " " + std::to_string(house.money) + " " +
           std::to_string(house.mustSelfTest) + " " + std::to_string(house.musicSeed) + " " +
           house.wifeName + " " + house.sonName + " " + house.daughterName + " " +
           std::to_string(periods) + " " + std::to_string(youPaid) + " " +
           std::to_string(wifePaid) + " " + std::to_string(tapeCount) + " OK";
}

std::string GameServer::pingHouse(int inUserID) {
    CheckoutRecord checkout;
    if (!loadCheckout(inUserID, &checkout)) {
        return kDenied;
    }
    if (checkout.status != "open") {
        return "OUT_OF_TIME";
    }
    if (getState("mode", "normal") == "going_down") {
        return "OK\nSERVER_GOING_DOWN";
    }
    return "OK";
}

std::string GameServer::selfTestNotice(int inUserID, bool inStarting) {
    CheckoutRecord checkout;
    if (!loadCheckout(inUserID, &checkout)) {
        return kDenied;
    }
    if (checkout.status != "open") {
        return "OUT_OF_TIME";
    }
    if (checkout.kind != "edit") {
        return kDenied;
    }
    mDB->prepare("UPDATE checkouts SET self_test_running = ? WHERE user_id = ?")
        .bind(1, inStarting ? 1 : 0)
        .bind(2, inUserID)
        .run();
    return "OK";
}

std::string GameServer::endEditHouse(int inUserID, const FormFields &inFields) {
    CheckoutRecord checkout;
    if (!loadCheckout(inUserID, &checkout) || checkout.kind != "edit") {
        return kDenied;
    }
    if (checkout.status != "open") {
        return "OUT_OF_TIME";
    }
    long long died;
    if (!getIntField(inFields, "died", 0, 2, &died)) {
        return kDenied;
    }
    if (died == 1) {
        // Killed in the self test, or gave up: a new life, nothing else read.
        killUser(inUserID, false);
        return "OK";
    }

    // From here any refusal drops the checkout without penalty, so a check-in
    // that failed can never later expire into a death.
    auto refuse = [&](const char *inWhy) {
        serverLogInfo("user %d check-in refused: %s", inUserID, inWhy);
        mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();
        return kDenied;
    };

    HouseRecord house;
    if (!loadHouse(inUserID, &house) || house.life != checkout.houseLife) {
        return refuse("house changed");
    }
    const char *names[] = {"house_map",    "vault_contents", "backpack_contents",
                           "gallery_contents", "price_list", "purchase_list",
                           "sell_list",    "self_test_move_list", "family_exit_paths"};
    for (const char *name : names) {
        if (inFields.find(name) == nullptr) {
            return refuse("a field is missing");
        }
    }
    if (*inFields.find("price_list") != checkout.priceList) {
        return refuse("not the price list of this checkout");
    }
    HouseMap before, after;
    if (!parseHouseMap(checkout.startMap, mCatalog, 13, 14, &before) ||
        !parseHouseMap(*inFields.find("house_map"), mCatalog, 13, 14, &after)) {
        return refuse("unreadable house map");
    }
    if (after.size != before.size) {
        return refuse("house size changed");
    }
    if (after.cells[(size_t)after.startIndex()].id != kFloorID) {
        return refuse("start tile not empty");
    }
    if (after.countFloorID(kVaultID) != 1) {
        return refuse("not exactly one vault");
    }
    std::vector<int> mandatoryBefore, mandatoryAfter;
    for (size_t i = 0; i < after.cells.size(); i++) {
        const MapCell &u = before.cells[i];
        const MapCell &c = after.cells[i];
        bool permanentBefore = mCatalog.hasProperty(u.id, u.state, kPermanent);
        bool permanentAfter = mCatalog.hasProperty(c.id, c.state, kPermanent);
        if ((permanentBefore || permanentAfter) && (u.id != c.id || u.state != c.state)) {
            return refuse("a permanent cell changed");
        }
        if (mCatalog.hasProperty(u.id, 0, kMandatory)) {
            mandatoryBefore.push_back(u.id);
        }
        if (mCatalog.hasProperty(c.id, 0, kMandatory)) {
            mandatoryAfter.push_back(c.id);
        }
    }
    std::sort(mandatoryBefore.begin(), mandatoryBefore.end());
    std::sort(mandatoryAfter.begin(), mandatoryAfter.end());
    if (mandatoryBefore != mandatoryAfter) {
        return refuse("mandatory objects added or removed");
    }
    if (!allFamilyHaveExitPaths(after, mCatalog)) {
        return refuse("a family member has no way out");
    }

    // The edit cost, recomputed from the map itself.
    long long editCost = 0;
    for (const auto &entry : computeEditDiff(before, after, mCatalog)) {
        int price;
        if (!priceOf(entry.first, &price)) {
            return refuse("an object that is not for sale");
        }
        editCost += (long long)entry.second * price;
    }

    std::string afterText = writeHouseMap(after, mCatalog);
    std::vector<MoveEntry> selfTestMoves;
    if (!parseMoveList(*inFields.find("self_test_move_list"), (int)after.cells.size(),
                       &selfTestMoves)) {
        return refuse("unreadable move list");
    }
    if (died == 2) {
        if (house.mustSelfTest ||
            normalizedHouseMap(after, mCatalog) != normalizedHouseMap(before, mCatalog)) {
            return refuse("a changed house needs a self test");
        }
    } else {
        SelfTestClaim claim;
        claim.map = &after;
        claim.moves = selfTestMoves;
        claim.wifeMoney = isWifeLiving(after, mCatalog) ? (int)(house.money / 2) : 0;
        std::string why;
        if (!mValidator->checkSelfTest(claim, &why)) {
            serverLogInfo("user %d self test refused: %s", inUserID, why.c_str());
            return refuse("self test");
        }
    }

    // Tools: nothing appears or vanishes except what was bought and sold.
    QuantityList oldVault, oldBackpack, newVault, newBackpack, bought, sold;
    if (!parseQuantityList(house.vault, 1, &oldVault) ||
        !parseQuantityList(house.backpack, 1, &oldBackpack) ||
        !parseQuantityList(*inFields.find("vault_contents"), 1, &newVault) ||
        !parseQuantityList(*inFields.find("backpack_contents"), 1, &newBackpack) ||
        !parseQuantityList(*inFields.find("purchase_list"), 0, &bought) ||
        !parseQuantityList(*inFields.find("sell_list"), 0, &sold)) {
        return refuse("unreadable tool list");
    }
    if (newBackpack.size() > 8 || newVault.size() > 48 || hasDuplicateIDs(newVault) ||
        hasDuplicateIDs(newBackpack)) {
        return refuse("tool lists over their slots");
    }
    QuantityList toolIDs;
    for (const QuantityList *list : {&oldVault, &oldBackpack, &newVault, &newBackpack, &bought, &sold}) {
        for (const auto &record : *list) {
            if (!mCatalog.isTool(record.first)) {
                return refuse("not a tool");
            }
            addQuantity(&toolIDs, record.first, 0);
        }
    }
    long long toolMoney = 0;
    for (const auto &record : toolIDs) {
        int id = record.first;
        long long had = totalQuantity(oldVault, id) + totalQuantity(oldBackpack, id);
        long long has = totalQuantity(newVault, id) + totalQuantity(newBackpack, id);
        long long in = totalQuantity(bought, id), out = totalQuantity(sold, id);
        int price = 0;
        if ((in > 0 || out > 0) && !priceOf(id, &price)) {
            return refuse("a tool that is not for sale");
        }
        if (had + in - out != has || had + in - out < 0) {
            return refuse("tools do not add up");
        }
        toolMoney += in * price - out * (price / 2);
    }
    long long newMoney = house.money - editCost - toolMoney;
    if (newMoney < 0) {
        return refuse("not enough money");
    }

    std::vector<int> oldGallery, newGallery;
    if (!parseIDList(house.gallery, &oldGallery) ||
        !parseIDList(*inFields.find("gallery_contents"), &newGallery)) {
        return refuse("unreadable gallery");
    }
    std::vector<int> sortedOld = oldGallery, sortedNew = newGallery;
    std::sort(sortedOld.begin(), sortedOld.end());
    std::sort(sortedNew.begin(), sortedNew.end());
    if (sortedOld != sortedNew) {
        return refuse("the gallery is not the one held");
    }

    house.map = afterText;
    house.vault = writeQuantityList(newVault);
    house.backpack = writeQuantityList(newBackpack);
    house.gallery = writeIDList(newGallery);
    house.money = newMoney;
    house.mustSelfTest = 0;
    if (died == 0) {
        house.selfTestMap = afterText;
        house.selfTestMoves = *inFields.find("self_test_move_list");
        house.selfTestWifeMoney = isWifeLiving(after, mCatalog) ? (int)(newMoney / 2) : 0;
    }
    saveHouse(house);
    mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();
    return "OK";
}

// ---------------------------------------------------------------- lists

std::string GameServer::listHouses(int inUserID, const FormFields &inFields) {
    long long skip = 0, limit = 8;
    if (inFields.find("skip") != nullptr && !getIntField(inFields, "skip", -1000000, 1000000, &skip)) {
        return kDenied;
    }
    if (!getIntField(inFields, "limit", 0, 1000000, &limit)) {
        return kDenied;
    }
    skip = std::max(0LL, skip);
    limit = std::min(limit, 50LL);
    const std::string *search = inFields.find("name_search");
    std::string words = search != nullptr ? *search : "";
    if (words.size() > 200) {
        return kDenied;
    }
    if (inFields.find("clear_ignore_list") != nullptr) {
        mDB->prepare("DELETE FROM ignores WHERE user_id = ?").bind(1, inUserID).run();
    }
    if (const std::string *ignore = inFields.find("add_to_ignore_list")) {
        if (!isNameShape(*ignore)) {
            return kDenied;
        }
        mDB->prepare("INSERT OR IGNORE INTO ignores(user_id, character_name) VALUES(?, ?)")
            .bind(1, inUserID)
            .bind(2, *ignore)
            .run();
    }

    Statement query = mDB->prepare(
        "SELECT h.user_id, h.character_name, h.last_robber_name, h.last_robber_id, h.money,"
        " h.bounty, h.rob_attempts, h.robber_deaths,"
        " EXISTS(SELECT 1 FROM chills c WHERE c.robber_id = ? AND c.house_id = h.user_id"
        "        AND c.until > ?)"
        " FROM houses h JOIN users u ON u.id = h.user_id"
        " WHERE h.user_id != ? AND u.permadead = 0"
        " AND NOT EXISTS(SELECT 1 FROM checkouts k WHERE k.house_id = h.user_id"
        "                AND k.status = 'open')"
        " AND NOT EXISTS(SELECT 1 FROM ignores i WHERE i.user_id = ?"
        "                AND i.character_name = h.character_name)"
        " ORDER BY h.money DESC, h.user_id ASC");
    query.bind(1, inUserID).bind(2, now()).bind(3, inUserID).bind(4, inUserID);
    std::vector<std::string> rows;
    while (query.step()) {
        std::string name = query.getText(1);
        if (!matchesSearch(name, words)) {
            continue;
        }
        std::string lastRobber = query.getInt(3) == inUserID ? "You" : query.getText(2);
        rows.push_back(std::to_string(query.getInt(0)) + "#" + name + "#" + lastRobber + "#" +
                       (query.getInt(5) ? "b" : "") + std::to_string(query.getInt(4)) + "#" +
                       std::to_string(query.getInt(6)) + "#" + std::to_string(query.getInt(7)) +
                       "#" + std::to_string(query.getInt(8)));
    }
    query.reset();
    std::string answer;
    for (long long i = skip; i < (long long)rows.size() && i < skip + limit; i++) {
        answer += rows[(size_t)i] + "\n";
    }
    bool more = (long long)rows.size() > skip + limit;
    return answer + (more ? "1" : "0") + "#" + std::to_string(skip) + "\nOK";
}

std::string GameServer::listLoggedRobberies(int inUserID, const FormFields &inFields) {
    long long skip = 0, limit = 8;
    if (inFields.find("skip") != nullptr && !getIntField(inFields, "skip", -1000000, 1000000, &skip)) {
        return kDenied;
    }
    if (!getIntField(inFields, "limit", 0, 1000000, &limit)) {
        return kDenied;
    }
    skip = std::max(0LL, skip);
    limit = std::min(limit, 50LL);
    const std::string *search = inFields.find("name_search");
    std::string words = search != nullptr ? *search : "";
    if (words.size() > 200) {
        return kDenied;
    }
    HouseRecord house;
    if (!loadHouse(inUserID, &house)) {
        return kDenied;
    }
    Statement query = mDB->prepare(
        "SELECT id, robber_name, money_taken, bounty, num_steps, robber_died, viewed"
        " FROM robbery_logs WHERE victim_id = ? AND victim_life = ? ORDER BY id DESC");
    query.bind(1, inUserID).bind(2, house.life);
    std::vector<std::string> rows;
    while (query.step()) {
        std::string robber = query.getText(1);
        if (!matchesSearch(robber, words)) {
            continue;
        }
        rows.push_back(std::to_string(query.getInt(0)) + "#You#" + robber + "#" +
                       (query.getInt(3) ? "b" : "") + std::to_string(query.getInt(2)) + "#" +
                       std::to_string(query.getInt(4)) + "#" + std::to_string(query.getInt(5)) +
                       "#" + (query.getInt(6) ? "0" : "1"));
    }
    query.reset();
    std::string answer;
    for (long long i = skip; i < (long long)rows.size() && i < skip + limit; i++) {
        answer += rows[(size_t)i] + "\n";
    }
    bool more = (long long)rows.size() > skip + limit;
    return answer + (more ? "1" : "0") + "#" + std::to_string(skip) + "\nOK";
}

// ---------------------------------------------------------------- robbery

std::string GameServer::startRobHouse(int inUserID, const FormFields &inFields) {
    long long targetID;
    const std::string *targetName = inFields.find("to_rob_character_name");
    const std::string *key = inFields.find("map_encryption_key");
    if (!getIntField(inFields, "to_rob_home_id", 1, INT_MAX, &targetID) || targetName == nullptr ||
        key == nullptr || !isHex40(*key)) {
        return kDenied;
    }
    forfeitOpenCheckout(inUserID);
    mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();

    HouseRecord target;
    Statement owner = mDB->prepare("SELECT permadead FROM users WHERE id = ?");
    owner.bind(1, targetID);
    bool ownerAlive = owner.step() && owner.getInt(0) == 0;
    owner.reset();
    if (!ownerAlive || !loadHouse((int)targetID, &target) || target.characterName != *targetName) {
        return "RECLAIMED";
    }
    if (targetID == inUserID) {
        return kDenied;
    }
    Statement busy = mDB->prepare("SELECT 1 FROM checkouts WHERE house_id = ? AND status = 'open'");
    busy.bind(1, targetID);
    bool checkedOut = busy.step();
    busy.reset();
    if (checkedOut) {
        return kDenied;
    }
    Statement chill = mDB->prepare("SELECT 1 FROM chills WHERE robber_id = ? AND house_id = ? AND until > ?");
    chill.bind(1, inUserID).bind(2, targetID).bind(3, now());
    bool chilling = chill.step();
    chill.reset();
    if (chilling) {
        return "CHILLING";
    }
    HouseRecord robber;
    HouseMap map;
    if (!loadHouse(inUserID, &robber) || !parseHouseMap(target.map, mCatalog, 13, 14, &map)) {
        return kDenied;
    }
    long long wifeMoney = isWifeLiving(map, mCatalog) ? target.money / 2 : 0;
    long long t = now();
    mDB->prepare("INSERT INTO checkouts(user_id, kind, house_id, house_life, status, started_at,"
                 " last_touch, deadline, self_test_running, price_list, start_map,"
                 " start_backpack, wife_money, vault_money)"
                 " VALUES(?, 'rob', ?, ?, 'open', ?, ?, ?, 0, '', ?, ?, ?, ?)")
        .bind(1, inUserID)
        .bind(2, targetID)
        .bind(3, target.life)
        .bind(4, t)
        .bind(5, t)
        .bind(6, t + mConfig.robMaxSeconds)
        .bind(7, target.map)
        .bind(8, robber.backpack)
        .bind(9, wifeMoney)
        .bind(10, target.money - wifeMoney)
        .run();
    target.robAttempts++;
    saveHouse(target);

    std::string cipher = mapEncrypt(*key, mConfig.sharedServerSecret, target.map);
    wipeString(&target.map);
    return target.characterName + " " + cipher + " " + robber.backpack + " " + target.gallery +
           " " + std::to_string(wifeMoney) + " " + std::to_string(target.musicSeed) + " " +
           target.wifeName + " " + target.sonName + " " + target.daughterName + " " +
           std::to_string(mConfig.robMaxSeconds) + " OK";
}

std::string GameServer::endRobHouse(int inUserID, const FormFields &inFields) {
    CheckoutRecord checkout;
    if (!loadCheckout(inUserID, &checkout) || checkout.kind != "rob") {
        return kDenied;
    }
    if (checkout.status != "open") {
        return "OUT_OF_TIME";
    }
    long long success, wifeKilledRobber, wifeKilled, wifeRobbed, familyKilled;
    const std::string *backpackText = inFields.find("backpack_contents");
    const std::string *moveText = inFields.find("move_list");
    const std::string *key = inFields.find("map_encryption_key");
    const std::string *cipher = inFields.find("encrypted_house_map");
    auto refuse = [&](const char *inWhy) {
        serverLogInfo("user %d robbery check-in refused: %s", inUserID, inWhy);
        mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();
        return kDenied;
    };
    if (!getIntField(inFields, "success", 0, 2, &success) ||
        !getIntField(inFields, "wife_killed_robber", 0, 1, &wifeKilledRobber) ||
        !getIntField(inFields, "wife_killed", 0, 1, &wifeKilled) ||
        !getIntField(inFields, "wife_robbed", 0, 1, &wifeRobbed) ||
        !getIntField(inFields, "family_killed_count", 0, 1000, &familyKilled) ||
        backpackText == nullptr || moveText == nullptr || key == nullptr || !isHex40(*key) ||
        cipher == nullptr || cipher->size() > 200000) {
        return refuse("malformed fields");
    }

    std::string finalText = mapDecrypt(*key, mConfig.sharedServerSecret, *cipher);
    HouseMap startMap, finalMap;
    bool mapsOK = parseHouseMap(checkout.startMap, mCatalog, 13, 14, &startMap) &&
                  parseHouseMap(finalText, mCatalog, 13, 14, &finalMap);
    wipeString(&finalText);
    RobberyClaim claim;
    if (!mapsOK || !parseQuantityList(checkout.startBackpack, 1, &claim.startBackpack) ||
        !parseQuantityList(*backpackText, 1, &claim.endBackpack) ||
        !parseMoveList(*moveText, (int)startMap.cells.size(), &claim.moves) ||
        claim.endBackpack.size() > 8 || hasDuplicateIDs(claim.endBackpack)) {
        return refuse("unreadable map, backpack or moves");
    }
    claim.startMap = &startMap;
    claim.finalMap = &finalMap;
    claim.success = (int)success;
    claim.wifeKilledRobber = (int)wifeKilledRobber;
    claim.wifeKilled = (int)wifeKilled;
    claim.wifeRobbed = (int)wifeRobbed;
    claim.familyKilledCount = (int)familyKilled;
    claim.wifeMoney = checkout.wifeMoney;
    std::string why;
    if (!mValidator->checkRobbery(claim, &why)) {
        serverLogInfo("user %d robbery refused: %s", inUserID, why.c_str());
        return refuse("robbery");
    }

    HouseRecord robber, target;
    if (!loadHouse(inUserID, &robber)) {
        return refuse("robber has no house");
    }
    bool targetSame = loadHouse(checkout.houseID, &target) && target.life == checkout.houseLife;
    mDB->prepare("DELETE FROM checkouts WHERE user_id = ?").bind(1, inUserID).run();
    robber.backpack = writeQuantityList(claim.endBackpack);

    if (!targetSame) {
        // The owner died elsewhere meanwhile: that house is gone.
        saveHouse(robber);
        if (success == 0) {
            killUser(inUserID, false);
        }
        return "0 # # OK";
    }

    long long taken = 0;
    QuantityList stolenTools;
    std::vector<int> stolenPaintings;
    if (success == 1) {
        taken = checkout.vaultMoney + (wifeRobbed ? checkout.wifeMoney : 0);
        parseQuantityList(target.vault, 1, &stolenTools);
        parseIDList(target.gallery, &stolenPaintings);
    } else if (success == 2 && wifeRobbed) {
        taken = checkout.wifeMoney;
    }
    taken = std::max(0LL, std::min(taken, target.money));

    std::string finalCanonical = writeHouseMap(finalMap, mCatalog);
    if (normalizedHouseMap(finalMap, mCatalog) != normalizedHouseMap(startMap, mCatalog)) {
        target.mustSelfTest = 1;
    }
    target.map = finalCanonical;
    target.money -= taken;
    if (success == 1) {
        target.vault = "#";
        target.gallery = "#";
    }
    target.lastRobberName = robber.characterName;
    target.lastRobberID = inUserID;
    if (success == 0) {
        target.robberDeaths++;
    }
    saveHouse(target);

    robber.money += taken;
    QuantityList vault;
    parseQuantityList(robber.vault, 1, &vault);
    for (const auto &record : stolenTools) {
        bool present = false;
        for (const auto &held : vault) {
            present = present || held.first == record.first;
        }
        // The vault has 48 slots; kinds beyond them are lost.
        if (present || vault.size() < 48) {
            addQuantity(&vault, record.first, record.second);
        }
    }
    robber.vault = writeQuantityList(vault);
    std::vector<int> gallery;
    parseIDList(robber.gallery, &gallery);
    for (int painting : stolenPaintings) {
        gallery.push_back(painting);
        mDB->prepare("UPDATE paintings SET owner_id = ? WHERE painting_id = ?")
            .bind(1, inUserID)
            .bind(2, painting)
            .run();
    }
    robber.gallery = writeIDList(gallery);
    saveHouse(robber);

    int steps = 0;
    for (const MoveEntry &move : claim.moves) {
        steps += move.kind != 'S';
    }
    mDB->prepare("INSERT INTO robbery_logs(victim_id, victim_life, victim_name, robber_id,"
                 " robber_name, start_map, backpack, move_list, money_taken, bounty, wife_money,"
                 " music_seed, wife_name, son_name, daughter_name, success, robber_died,"
                 " num_steps, viewed, created_at)"
                 " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,?)")
        .bind(1, target.userID)
        .bind(2, target.life)
        .bind(3, target.characterName)
        .bind(4, inUserID)
        .bind(5, robber.characterName)
        .bind(6, checkout.startMap)
        .bind(7, checkout.startBackpack)
        .bind(8, *moveText)
        .bind(9, taken)
        .bind(10, target.bounty)
        .bind(11, checkout.wifeMoney)
        .bind(12, target.musicSeed)
        .bind(13, target.wifeName)
        .bind(14, target.sonName)
        .bind(15, target.daughterName)
        .bind(16, success)
        .bind(17, success == 0 ? 1 : 0)
        .bind(18, steps)
        .bind(19, now())
        .run();

    if (success == 0) {
        killUser(inUserID, false);
        return "0 # # OK";
    }
    mDB->prepare("INSERT INTO chills(robber_id, house_id, until) VALUES(?, ?, ?)"
                 " ON CONFLICT(robber_id, house_id) DO UPDATE SET until = excluded.until")
        .bind(1, inUserID)
        .bind(2, target.userID)
        .bind(3, now() + mConfig.chillSeconds)
        .run();
    return std::to_string(taken) + " " + writeQuantityList(stolenTools) + " " +
           writeIDList(stolenPaintings) + " OK";
}

// ---------------------------------------------------------------- tapes

std::string GameServer::getRobberyLog(int inUserID, bool inAdmin, const FormFields &inFields) {
    long long logID;
    if (!getIntField(inFields, "log_id", 1, LLONG_MAX / 2, &logID)) {
        return kDenied;
    }
    Statement query = mDB->prepare(
        "SELECT victim_id, victim_name, robber_id, robber_name, start_map, backpack, move_list,"
        " money_taken, bounty, wife_money, music_seed, wife_name, son_name, daughter_name"
        " FROM robbery_logs WHERE id = ?");
    query.bind(1, logID);
    if (!query.step()) {
        return kDenied;
    }
    int victim = (int)query.getInt(0);
    if (victim != inUserID && !inAdmin) {
        query.reset();
        return kDenied;
    }
    std::string answer =
        nameFor(inUserID, (int)query.getInt(2), query.getText(3)) + " " +
        nameFor(inUserID, victim, query.getText(1)) + " " + query.getText(4) + " " +
        query.getText(5) + " " + query.getText(6) + " " + (query.getInt(8) ? "b" : "") +
        std::to_string(query.getInt(7)) + " " + std::to_string(query.getInt(9)) + " " +
        std::to_string(query.getInt(10)) + " " + query.getText(11) + " " + query.getText(12) +
        " " + query.getText(13) + " OK";
    query.reset();
    if (victim == inUserID) {
        mDB->prepare("UPDATE robbery_logs SET viewed = 1 WHERE id = ?").bind(1, logID).run();
    }
    return answer;
}

std::string GameServer::getSelfTestLog(int inUserID, bool inAdmin, const FormFields &inFields) {
    long long ownerID;
    const std::string *name = inFields.find("house_owner_character_name");
    if (!getIntField(inFields, "house_owner_id", 1, INT_MAX, &ownerID) || name == nullptr) {
        return kDenied;
    }
    if (!inAdmin && ownerID != inUserID) {
        return kDenied;
    }
    HouseRecord house;
    if (!loadHouse((int)ownerID, &house) || house.characterName != *name ||
        house.selfTestMoves.empty() || house.selfTestMap.empty()) {
        return kDenied;
    }
    return nameFor(inUserID, (int)ownerID, house.characterName) + " " + house.selfTestMap + " " +
           house.selfTestMoves + " " + std::to_string(house.selfTestWifeMoney) + " " +
           std::to_string(house.musicSeed) + " " + house.wifeName + " " + house.sonName + " " +
           house.daughterName + " OK";
}

// ---------------------------------------------------------------- auctions

std::string GameServer::listAuctions() {
    long long period = mConfig.auctionPeriodSeconds;
    long long secondsLeft = period - (now() % period + period) % period;
    std::string answer = std::to_string(secondsLeft);
    Statement query = mDB->prepare(
        "SELECT painting_id, listed_at FROM paintings WHERE owner_id IS NULL ORDER BY painting_id");
    while (query.step()) {
        answer += " " + std::to_string(query.getInt(0)) + "#" +
                  std::to_string(auctionPrice(query.getInt(1)));
    }
    query.reset();
    return answer + " OK";
}

std::string GameServer::buyAuction(int inUserID, const FormFields &inFields) {
    long long paintingID;
    if (!getIntField(inFields, "object_id", 0, INT_MAX, &paintingID)) {
        return kDenied;
    }
    CheckoutRecord checkout;
    if (!loadCheckout(inUserID, &checkout) || checkout.kind != "edit" ||
        checkout.status != "open" || checkout.selfTestRunning) {
        return kDenied;
    }
    Statement lot = mDB->prepare("SELECT listed_at FROM paintings WHERE painting_id = ? AND owner_id IS NULL");
    lot.bind(1, paintingID);
    if (!lot.step()) {
        return kDenied;
    }
    int price = auctionPrice(lot.getInt(0));
    lot.reset();
    HouseRecord house;
    if (!loadHouse(inUserID, &house) || house.money < price) {
        return kDenied;
    }
    house.money -= price;
    std::vector<int> gallery;
    parseIDList(house.gallery, &gallery);
    gallery.insert(gallery.begin(), (int)paintingID);
    house.gallery = writeIDList(gallery);
    saveHouse(house);
    mDB->prepare("UPDATE paintings SET owner_id = ? WHERE painting_id = ?")
        .bind(1, inUserID)
        .bind(2, paintingID)
        .run();
    return std::to_string(price) + " OK";
}

// ---------------------------------------------------------------- test hooks

std::string GameServer::handleTestAction(const std::string &inAction, const FormFields &inFields) {
    if (inAction == "test_set_clock") {
        long long offset;
        if (!getIntField(inFields, "offset", -1000000000LL, 1000000000LL, &offset)) {
            return kDenied;
        }
        mClockOffset = offset;
        return "OK";
    }
    if (inAction == "test_get_state") {
        long long userID;
        HouseRecord house;
        if (!getIntField(inFields, "user_id", 1, INT_MAX, &userID) ||
            !loadHouse((int)userID, &house)) {
            return kDenied;
        }
        CheckoutRecord checkout;
        bool hasCheckout = loadCheckout((int)userID, &checkout);
        Statement user = mDB->prepare("SELECT deaths, permadead, last_seq FROM users WHERE id = ?");
        user.bind(1, userID);
        long long deaths = 0, permadead = 0, lastSeq = 0;
        if (user.step()) {
            deaths = user.getInt(0);
            permadead = user.getInt(1);
            lastSeq = user.getInt(2);
        }
        user.reset();
        // Names and lists hold only letters, digits and "#:,!@_", so they need
        // no JSON escaping.
        return std::string("{") + "\"life\":" + std::to_string(house.life) +
               ",\"character_name\":\"" + house.characterName + "\",\"money\":" +
               std::to_string(house.money) + ",\"map\":\"" + house.map + "\",\"vault\":\"" +
               house.vault + "\",\"backpack\":\"" + house.backpack + "\",\"gallery\":\"" +
               house.gallery + "\",\"must_self_test\":" + std::to_string(house.mustSelfTest) +
               ",\"rob_attempts\":" + std::to_string(house.robAttempts) +
               ",\"robber_deaths\":" + std::to_string(house.robberDeaths) +
               ",\"last_robber_name\":\"" + house.lastRobberName + "\",\"deaths\":" +
               std::to_string(deaths) + ",\"permadead\":" + std::to_string(permadead) +
               ",\"last_seq\":" + std::to_string(lastSeq) + ",\"checkout\":" +
               (hasCheckout ? "{\"kind\":\"" + checkout.kind + "\",\"status\":\"" +
                                  checkout.status + "\",\"house_id\":" +
                                  std::to_string(checkout.houseID) + ",\"self_test_running\":" +
                                  std::to_string(checkout.selfTestRunning) + "}"
                            : std::string("null")) +
               "}";
    }
    return kDenied;
}

// ---------------------------------------------------------------- administration

bool GameServer::addUser(const std::string &inEmail, bool inAdmin, std::string *outCode,
                         std::string *outError) {
    std::lock_guard<std::mutex> hold(mLock);
    std::string email = lowerCase(inEmail);
    bool shapeOK = !email.empty() && email.size() <= 254 && email.find('@') != std::string::npos;
    for (char c : email) {
        shapeOK = shapeOK && c > 32 && c < 127;
    }
    if (!shapeOK) {
        *outError = "not an e-mail address";
        return false;
    }
    std::string code = makeDownloadCode();
    if (code.empty()) {
        *outError = "no random source";
        return false;
    }
    if (!mDB->begin()) {
        *outError = "database busy";
        return false;
    }
    Statement exists = mDB->prepare("SELECT 1 FROM users WHERE email = ?");
    exists.bind(1, email);
    bool taken = exists.step();
    exists.reset();
    if (taken) {
        mDB->rollback();
        *outError = "that e-mail already has an account";
        return false;
    }
    mDB->prepare("INSERT INTO users(email, download_code, is_admin, is_npc, created_at)"
                 " VALUES(?, ?, ?, ?, ?)")
        .bind(1, email)
        .bind(2, code)
        .bind(3, inAdmin ? 1 : 0)
        .bind(4, email.size() > 14 && email.compare(email.size() - 14, 14, "@local.invalid") == 0)
        .bind(5, now())
        .run();
    HouseRecord house;
    house.userID = (int)mDB->lastInsertID();
    newLife(&house, true);
    saveHouse(house);
    if (!mDB->commit()) {
        *outError = "cannot store the account";
        return false;
    }
    *outCode = code;
    return true;
}

bool GameServer::setAdmin(const std::string &inEmail, bool inAdmin, std::string *outError) {
    std::lock_guard<std::mutex> hold(mLock);
    if (!mDB->begin()) {
        *outError = "database busy";
        return false;
    }
    mDB->prepare("UPDATE users SET is_admin = ? WHERE email = ?")
        .bind(1, inAdmin ? 1 : 0)
        .bind(2, lowerCase(inEmail))
        .run();
    bool found = mDB->changes() == 1;
    if (!mDB->commit() || !found) {
        *outError = found ? "cannot store the change" : "no such account";
        return false;
    }
    return true;
}

bool GameServer::setMode(const std::string &inMode, const std::string &inReason,
                         std::string *outError) {
    std::lock_guard<std::mutex> hold(mLock);
    if (inMode != "normal" && inMode != "going_down" && inMode != "shutdown") {
        *outError = "mode must be normal, going_down or shutdown";
        return false;
    }
    // The reason is the second line of a two-line answer.
    if (inReason.find_first_of("\r\n") != std::string::npos || inReason.size() > 500) {
        *outError = "the reason must be one short line";
        return false;
    }
    if (!mDB->begin()) {
        *outError = "database busy";
        return false;
    }
    std::string old = getState("mode", "normal");
    setState("mode", inMode);
    setState("shutdown_message", inReason);
    if ((old == "shutdown") != (inMode == "shutdown")) {
        // Entering or leaving shutdown ends every checkout without penalty.
        mDB->prepare("DELETE FROM checkouts").run();
    }
    if (!mDB->commit()) {
        *outError = "cannot store the mode";
        return false;
    }
    return true;
}

bool GameServer::seedHouses(int inCount, std::string *outError) {
    int made = 0;
    for (int n = 1; made < inCount && n < inCount + 10000; n++) {
        std::string code, error;
        std::string email = "npc" + std::to_string(n) + "@local.invalid";
        if (addUser(email, false, &code, &error)) {
            made++;
        }
        wipeString(&code);
    }
    if (made < inCount) {
        *outError = "could not create every house";
        return false;
    }
    return true;
}
