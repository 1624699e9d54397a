/*
 * Turns a text of key = value lines into a ServerConfig and loads the secrets it names.
 * loadServerConfig parses the lines into a map, fills a local ServerConfig with range checks, and
 * copies it out only when everything was accepted, so a failed load leaves the caller's settings
 * as they were. loadServerSecrets must run afterwards, because it reads the file paths found by
 * the first step; it also creates the price list key when the file holds no usable one. Relative
 * paths are taken from the configuration file's own folder.
 */
#include "ServerConfig.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Database.h"
#include "ServerCrypto.h"
#include "ostrakit/io/file/File.h"

namespace {

std::string trim(const std::string &inText) {
    size_t start = inText.find_first_not_of(" \t\r\n");
    // A text of blanks alone has no first character to cut from; substr with npos would throw.
    if (start == std::string::npos) {
        return "";
    }
    size_t end = inText.find_last_not_of(" \t\r\n");
    return inText.substr(start, end - start + 1);
}

// Takes the whole text or nothing: "12x" fails because strtol stops at the x. The INT_MIN and
// INT_MAX test catches values that fit a long but not an int, such as 3000000000 where long has 64
// bits. *outValue is written only on success.
bool parseInt(const std::string &inText, int *outValue) {
    // strtol gives 0 for an empty text and stops at its end, which would pass the test below.
    if (inText.empty()) {
        return false;
    }
    // strtol sets errno on overflow but does not clear it, so an old error would otherwise count
    // against this number.
    errno = 0;
    char *end = nullptr;
    long value = strtol(inText.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX) {
        return false;
    }
    *outValue = (int)value;
    return true;
}

// "conf/server.ini" gives "conf", "/server.ini" gives "/" and a bare "server.ini" gives ".", so
// the result can be joined to a relative path.
std::string folderOf(const std::string &inPath) {
    size_t slash = inPath.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : inPath.substr(0, slash);
}

// An empty path stays empty rather than becoming the folder, which lets the later tests for unset
// files still work.
std::string resolve(const std::string &inBase, const std::string &inPath) {
    if (inPath.empty() || inPath[0] == '/') {
        return inPath;
    }
    return inBase + "/" + inPath;
}

}  // namespace

bool parseKeyValueText(const std::string &inText, std::map<std::string, std::string> *outValues,
                       std::string *outError) {
    size_t pos = 0;
    int lineNumber = 0;
    while (pos <= inText.size()) {
        size_t end = inText.find('\n', pos);
        if (end == std::string::npos) {
            end = inText.size();
        }
        std::string line = trim(inText.substr(pos, end - pos));
        lineNumber++;
        pos = end + 1;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The first equals sign splits the line, so a value may hold more of them: "database =
        // host=db port=5432" gives the value "host=db port=5432". A key given twice keeps its last
        // value.
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            *outError = "line " + std::to_string(lineNumber) + ": expected key = value";
            return false;
        }
        (*outValues)[trim(line.substr(0, equals))] = trim(line.substr(equals + 1));
    }
    return true;
}

bool loadServerConfig(const std::string &inPath, ServerConfig *outConfig, std::string *outError) {
    std::string text;
    if (!readWholeFile(inPath, &text)) {
        *outError = "cannot read configuration " + inPath;
        return false;
    }
    std::map<std::string, std::string> values;
    if (!parseKeyValueText(text, &values, outError)) {
        *outError = inPath + ": " + *outError;
        return false;
    }
    ServerConfig config;
    std::string base = folderOf(inPath);

    struct IntKey {
        const char *name;
        int *target;
        int low;
        int high;
    };
    // Targets point into the local config, so parseInt fills it directly. Both bounds are
    // inclusive: port takes 0 and 65535 but not 65536.
    const IntKey intKeys[] = {
        {"port", &config.port, 0, 65535},
        {"ticket_hash_version", &config.ticketHashVersion, 0, INT_MAX},
        {"min_client_version", &config.minClientVersion, 0, INT_MAX},
        {"house_size", &config.houseSize, 13, 14},
        {"starting_money", &config.startingMoney, 0, 100000000},
        {"default_object_price", &config.defaultObjectPrice, 0, 100000000},
        {"default_tool_price", &config.defaultToolPrice, 0, 100000000},
        {"eraser_price", &config.eraserPrice, 0, 100000000},
        {"payment_period_s", &config.paymentPeriodSeconds, 1, INT_MAX},
        {"player_wage", &config.playerWage, 0, 100000000},
        {"wife_wage", &config.wifeWage, 0, 100000000},
        {"max_payments_per_visit", &config.maxPaymentsPerVisit, 0, 100000},
        {"rob_max_seconds", &config.robMaxSeconds, 1, 86400},
        {"rob_grace_seconds", &config.robGraceSeconds, 0, 86400},
        {"checkout_idle_timeout_s", &config.checkoutIdleTimeoutSeconds, 1, 86400 * 7},
        {"chill_seconds", &config.chillSeconds, 0, 86400 * 365},
        {"auction_period_s", &config.auctionPeriodSeconds, 1, 86400 * 7},
        {"auction_start_price", &config.auctionStartPrice, 0, 100000000},
        {"auction_price_step", &config.auctionPriceStep, 0, 100000000},
        {"auction_floor_price", &config.auctionFloorPrice, 0, 100000000},
        {"lives", &config.lives, 0, 1000000},
        {"retry_cache_window_s", &config.retryCacheWindowSeconds, 0, 86400},
        {"request_timeout_s", &config.requestTimeoutSeconds, 1, 3600},
        {"max_connections", &config.maxConnections, 16, 1000000},
        {"wal_limit_kb", &config.walLimitKB, 64, 16777216},
        {"database_writers", &config.databaseWriters, 1, 64},
    };

    // The map yields keys in sorted order, not file order, so when both ticket_hash_version and
    // ticket_hash_version_file are given, the file is read second and wins.
    for (const auto &entry : values) {
        const std::string &key = entry.first;
        const std::string &value = entry.second;
        bool known = false;
        for (const IntKey &intKey : intKeys) {
            if (key == intKey.name) {
                known = true;
                // The value is stored before its range is tested; a bad one ends the load, and the
                // local config is dropped with it.
                if (!parseInt(value, intKey.target) || *intKey.target < intKey.low ||
                    *intKey.target > intKey.high) {
                    *outError = inPath + ": bad value for " + key;
                    return false;
                }
            }
        }
        if (known) {
            continue;
        }
        if (key == "listen") {
            config.listenAddress = value;
        } else if (key == "public_base_url") {
            config.publicBaseURL = value;
        } else if (key == "database") {
            // An SQLite file is found beside the configuration; PostgreSQL
            // connection settings are taken as written.
            if (isPostgresSpec(value)) {
                config.databasePath = value;
            } else {
                std::string path = sqlitePathOf(value);
                if (path.empty()) {
                    *outError = inPath + ": database names no file";
                    return false;
                }
                config.databasePath = resolve(base, path);
            }
        } else if (key == "game_elements_dir") {
            config.gameElementsDir = resolve(base, value);
        } else if (key == "shared_server_secret_file") {
            config.sharedServerSecretFile = resolve(base, value);
        } else if (key == "price_list_key_file") {
            config.priceListKeyFile = resolve(base, value);
        } else if (key == "ticket_hash_version_file") {
            std::string versionText;
            if (!readWholeFile(resolve(base, value), &versionText) ||
                !parseInt(trim(versionText), &config.ticketHashVersion) ||
                config.ticketHashVersion < 0) {
                *outError = inPath + ": cannot read a version number from " + key;
                return false;
            }
        } else if (key == "prices_file") {
            config.pricesFile = resolve(base, value);
        } else if (key == "shared_database") {
            // Accepted from older configurations: no process ends the
            // checkouts of another (or of its own earlier run) any more.
            if (value != "0" && value != "1") {
                *outError = inPath + ": shared_database must be 0 or 1";
                return false;
            }
        } else if (key == "enable_test_actions") {
            if (value != "0" && value != "1") {
                *outError = inPath + ": enable_test_actions must be 0 or 1";
                return false;
            }
            config.enableTestActions = value == "1";
        } else if (key == "verify_mode") {
            if (value != "replay" && value != "trust") {
                *outError = inPath + ": verify_mode must be replay or trust";
                return false;
            }
            config.verifyMode = value;
        } else {
            *outError = inPath + ": unknown setting " + key;
            // A misspelt key stops the load instead of leaving its setting silently at the
            // default.
            return false;
        }
    }
    if (config.sharedServerSecretFile.empty()) {
        *outError = inPath + ": shared_server_secret_file is required";
        return false;
    }
    // Both ways of setting the version refuse negatives, so a negative one here is the untouched
    // default.
    if (config.ticketHashVersion < 0) {
        *outError = inPath + ": ticket_hash_version (or ticket_hash_version_file) is required";
        return false;
    }
    if (config.priceListKeyFile.empty()) {
        config.priceListKeyFile = resolve(base, "priceListKey.ini");
    }
    // Done after the loop, when listen and port have their final values.
    if (config.publicBaseURL.empty()) {
        config.publicBaseURL = "http://" + config.listenAddress + ":" + std::to_string(config.port);
    }
    *outConfig = config;
    return true;
}

bool loadServerSecrets(ServerConfig *ioConfig, std::string *outError) {
    std::string secret;
    if (!readWholeFile(ioConfig->sharedServerSecretFile, &secret)) {
        *outError = "cannot read the shared server secret file";
        return false;
    }
    // The settings writer may leave a trailing newline; the secret itself is
    // printable ASCII without line breaks.
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) {
        secret.pop_back();
    }
    if (secret.empty()) {
        *outError = "the shared server secret file is empty";
        return false;
    }
    // Bytes above 127 fail whether char is signed or not: they are negative, so below 32, in the
    // one case and above 126 in the other.
    for (char c : secret) {
        if (c < 32 || c > 126) {
            *outError = "the shared server secret holds a non-printable character";
            return false;
        }
    }
    ioConfig->sharedServerSecret = secret;

    std::string key;
    if (readWholeFile(ioConfig->priceListKeyFile, &key)) {
        key = trim(key);
    }
    // A missing file, an empty one and one with fewer than 32 characters after trimming all lead
    // here, and the file is then replaced by one with a new key.
    if (key.size() < 32) {
        key = randomHexString(32);
        std::string line = key + "\n";
        File keyFile(nullptr, ioConfig->priceListKeyFile.c_str());
        if (key.empty() ||
            !keyFile.writeToFileAtomically(reinterpret_cast<const unsigned char *>(line.data()),
                                           (int)line.size(), true)) {
            *outError = "cannot create the price list key file " + ioConfig->priceListKeyFile;
            return false;
        }
    }
    // Reached only with a key read from the file or just written to it, so the next start finds
    // the same one.
    ioConfig->priceListKey = key;
    return true;
}
