// Quantity lists ("id:qty#id:qty", "#" when empty) and id lists (galleries,
// loot) as client and server read them.  The server is strict, the client
// tolerant: whatever the server accepts, the client must read as the same
// list, and what either writes the other reads back unchanged.
#include <string.h>

#include "GameFormats.h"
#include "elements/inventory.h"
#include "fuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    std::string text = cText(std::string((const char *)inData, inSize));

    SimpleVector<QuantityRecord> client;
    fromString(text.c_str(), &client);
    char *clientText = toString(&client);

    QuantityList server;
    for (int minimum : {0, 1}) {
        if (!parseQuantityList(text, minimum, &server)) {
            continue;
        }
        FUZZ_CHECK((int)server.size() == client.size(), "server %d records, client %d: %s",
                   (int)server.size(), client.size(), text.c_str());
        for (size_t i = 0; i < server.size(); i++) {
            QuantityRecord *r = client.getElement((int)i);
            FUZZ_CHECK(r->objectID == server[i].first && r->quantity == server[i].second,
                       "record %d differs: %s", (int)i, text.c_str());
        }
        FUZZ_CHECK(writeQuantityList(server) == clientText, "the writers differ: %s", text.c_str());
    }

    // What the client writes it reads back as the same list.
    SimpleVector<QuantityRecord> again;
    fromString(clientText, &again);
    FUZZ_CHECK(again.size() == client.size(), "client round trip: %s", text.c_str());
    for (int i = 0; i < client.size(); i++) {
        FUZZ_CHECK(again.getElement(i)->objectID == client.getElement(i)->objectID &&
                       again.getElement(i)->quantity == client.getElement(i)->quantity,
                   "client round trip record %d", i);
    }
    delete[] clientText;

    // Adding and subtracting never overflow (they saturate).
    for (int i = 0; i < client.size() && i < 8; i++) {
        QuantityRecord r = *client.getElement(i);
        addToQuantity(&client, r.objectID, r.quantity);
        subtractFromQuantity(&client, r.objectID, r.quantity);
    }

    std::vector<int> ids;
    if (parseIDList(text, &ids)) {
        std::vector<int> back;
        FUZZ_CHECK(parseIDList(writeIDList(ids), &back) && back == ids, "id list rewrite");
    }
    std::vector<MoveEntry> moves;
    parseMoveList(text, 169, &moves);
    return 0;
}
