// Configuration of the game server: a "key = value" text file.  Secrets are
// never stored here, only the paths of the files that hold them.
#ifndef BRICKLORE_SERVER_CONFIG_H
#define BRICKLORE_SERVER_CONFIG_H

#include <map>
#include <string>

#include "ostrakit/io/file/fileUtils.h"

struct ServerConfig {
    std::string listenAddress = "127.0.0.1";
    // The game's built-in reflector address is this listener's.
    int port = 8137;
    // Base of the URLs the reflector hands out; empty = http://listen:port.
    std::string publicBaseURL;

    std::string databasePath = "bricklore.db";
    std::string gameElementsDir = "gameElements";

    // Files holding the secrets (read once, never logged).
    std::string sharedServerSecretFile;
    std::string priceListKeyFile;  // generated on first use when missing

    // The ticket scheme's version number, as the client is configured.
    int ticketHashVersion = -1;

    int minClientVersion = 35;
    int houseSize = 13;
    int startingMoney = 2000;
    int defaultObjectPrice = 50;
    int defaultToolPrice = 100;
    int eraserPrice = 0;
    std::string pricesFile;

    int paymentPeriodSeconds = 3600;
    int playerWage = 100;
    int wifeWage = 50;
    int maxPaymentsPerVisit = 24;

    int robMaxSeconds = 300;
    int robGraceSeconds = 15;
    int checkoutIdleTimeoutSeconds = 420;
    int chillSeconds = 600;

    int auctionPeriodSeconds = 600;
    int auctionStartPrice = 1000;
    int auctionPriceStep = 100;
    int auctionFloorPrice = 100;

    // 0 = unlimited lives; otherwise permanent death after this many deaths.
    int lives = 0;
    int retryCacheWindowSeconds = 600;

    // A connection must deliver its whole request (head and body) within
    // this time of being accepted, and take its answer within it again;
    // otherwise it is closed without an answer.
    int requestTimeoutSeconds = 10;
    // Open connections at most (also bounded by the file limit); a new one
    // beyond it closes the oldest connection still sending its request.
    int maxConnections = 10000;
    // The write-ahead log is moved into the database and cut back to
    // nothing whenever it passes this size.
    int walLimitKB = 4096;

    // Writers on PostgreSQL: each runs its batches of requests on a
    // connection of its own, beside the others (SQLite has one).
    int databaseWriters = 2;

    // Extra actions for the protocol tests (clock offset, state dump); only
    // ever answered to loopback peers, and only when this is set.
    bool enableTestActions = false;

    // How self tests and robberies are judged: "replay" runs them through
    // the game's own simulation; "trust" checks their shape only.
    std::string verifyMode = "replay";

    // Loaded secrets.
    std::string sharedServerSecret;
    std::string priceListKey;
};

// Reads inPath into outConfig.  Relative paths inside the file are taken
// relative to the file's folder.  False with a message on any unknown key,
// unreadable value or missing required setting.
bool loadServerConfig(const std::string &inPath, ServerConfig *outConfig, std::string *outError);

// Parses "key = value" lines ('#' starts a comment line).  False on a line
// without '='.
bool parseKeyValueText(const std::string &inText, std::map<std::string, std::string> *outValues,
                       std::string *outError);

// Reads the shared secret and the price-list key (creating the latter, owner
// only, when missing).  Checks the secret's shape without revealing it.
bool loadServerSecrets(ServerConfig *ioConfig, std::string *outError);

#endif
