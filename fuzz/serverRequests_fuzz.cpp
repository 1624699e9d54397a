// The game server's request handling, in-process, on a fresh database with
// two players and the shipped elements.  The input is up to eight requests
// joined by NUL; each is a selector byte and the still encoded form text.
// The selector picks the path (server or reflector) and whether the
// harness signs the request with a valid ticket of player 1 (so the actions
// behind the ticket check are reached), as a logged-in client would.
// Every request must get an answer; the form readers must keep their
// promises.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "Database.h"
#include "ElementCatalog.h"
#include "GameServer.h"
#include "PlayValidator.h"
#include "ServerConfig.h"
#include "ServerCrypto.h"
#include "fuzzSupport.h"
#include "sim/simRules.h"

namespace {

ServerConfig *config = nullptr;
ElementCatalog *catalog = nullptr;
Database *database = nullptr;
SimRules *rules = nullptr;
PlayValidator *validator = nullptr;
GameServer *server = nullptr;
std::string playerKey;
long long sequence = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    std::string pattern = makeScratchFolder("server");
    config = new ServerConfig();
    config->databasePath = pattern + "/fuzz.db";
    config->gameElementsDir = BRICKLORE_SOURCE_DIR "/data/gameElements";
    config->pricesFile = BRICKLORE_SOURCE_DIR "/data/prices.txt";
    config->publicBaseURL = "http://127.0.0.1:1";
    config->ticketHashVersion = 1;
    // The fuzz deployment's own secrets, kept beside the targets.
    config->sharedServerSecret =
        readFirstLine(BRICKLORE_SOURCE_DIR "/fuzz/settings/sharedServerSecret.ini");
    config->priceListKey = readFirstLine(BRICKLORE_SOURCE_DIR "/fuzz/settings/priceListKey.ini");
    if (config->sharedServerSecret.empty() || config->priceListKey.empty()) abort();
    std::string error;
    catalog = new ElementCatalog();
    rules = new SimRules();
    if (catalog->load(config->gameElementsDir, &error) &&
        rules->loadFromFolder(config->gameElementsDir.c_str())) {
        database = openDatabase(config->databasePath, &error).release();
    }
    if (database == nullptr) {
        fprintf(stderr, "fuzz_server_requests: %s\n", error.c_str());
        abort();
    }
    validator = new ReplayPlayValidator(*catalog, *rules);
    server = new GameServer(*config, *catalog, database, validator);
    std::string code, otherCode;
    if (!server->init(true, &error) || !server->addUser("one@example.com", false, &code, &error) ||
        !server->addUser("two@example.com", true, &otherCode, &error) ||
        !server->seedHouses(2, &error)) {
        fprintf(stderr, "fuzz_server_requests: %s\n", error.c_str());
        abort();
    }
    playerKey = ticketKeyFromCode(code);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    std::vector<std::string> requests = splitInput(inData, inSize, 8);
    for (const std::string &request : requests) {
        if (request.empty()) continue;
        unsigned char selector = (unsigned char)request[0];
        std::string fields = request.substr(1);

        FormFields parsed;
        if (parseFormFields(fields, &parsed)) {
            for (auto &item : parsed.items) {
                FUZZ_CHECK(parsed.find(item.first) != nullptr, "a field cannot be found");
            }
        }
        std::string decoded;
        formDecode(fields, &decoded);

        ServerRequest r;
        r.path = (selector & 3) == 3   ? "/reflector.php"
                 : (selector & 3) == 2 ? "/other"
                                       : "/server.php";
        r.fromLoopback = (selector & 8) != 0;
        if (selector & 4) {
            sequence++;
            r.fieldText = fields + "&user_id=1&sequence_number=" + std::to_string(sequence) +
                          "&ticket_hmac=" +
                          computeTicketHMAC(playerKey, sequence, config->ticketHashVersion,
                                            config->sharedServerSecret);
        } else {
            r.fieldText = fields;
        }
        std::string answer = server->handle(r);
        FUZZ_CHECK(!answer.empty(), "an empty answer to %s", r.fieldText.c_str());
        // FUZZ_SHOW_ANSWERS=1 prints each request and its answer (checking
        // that seeds reach the actions they are for).
        static const bool show = getenv("FUZZ_SHOW_ANSWERS") != nullptr;
        if (show) {
            fprintf(stderr, "%s?%.200s\n  -> %.200s\n", r.path.c_str(), r.fieldText.c_str(),
                    answer.c_str());
        }
    }
    return 0;
}
