// The server's readers and writers of the client's text formats, and its
// cipher and ticket code, against hand-worked cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Database.h"
#include "ElementCatalog.h"
#include "GameFormats.h"
#include "GameServer.h"
#include "HttpFrontend.h"
#include "PostgresDatabase.h"
#include "RequestHelpers.h"
#include "ServerConfig.h"
#include "ServerCrypto.h"

namespace {

// The outer list is indexed by state number and each inner list holds that state's properties, so
// {{kBlocking}, {kBlocking}, {kStuck}} makes states 0, 1 and 2. {{}} is one state with no
// properties, not an object without states. Each state listed is marked present.
CatalogObject makeObject(int inID, const char *inName,
                         std::vector<std::vector<ServerProperty>> inStates) {
    CatalogObject object;
    object.id = inID;
    object.name = inName;
    for (const auto &properties : inStates) {
        CatalogObjectState state;
        state.present = true;
        for (ServerProperty property : properties) {
            // A property's enum value serves as its bit position in the mask. The 1ULL keeps the
            // shift 64 bits wide, which a plain int 1 would not, so a property's value has to stay
            // below 64.
            state.properties |= 1ULL << property;
        }
        object.states.push_back(state);
    }
    return object;
}

// gtest builds a new fixture object for each test, so each one starts from its own copy of this
// small catalog. Its objects differ in just the properties the cases below turn on; changing a
// state list here changes what those cases expect.
class FormatsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        catalog.addObject(makeObject(0, "floor", {{}}));
        catalog.addObject(makeObject(1, "wall_exterior", {{kPermanent, kBlocking}}));
        // State 2 is kStuck and no longer kBlocking. That is why the cases expect "2:2" to be
        // written back as "2:2!", while state 1, which has no such property, is written as plain
        // "2".
        catalog.addObject(makeObject(2, "wall_brick", {{kBlocking}, {kBlocking}, {kStuck}}));
        // State 2 has kNoAutoRevert but not kStuck: "13:2" therefore keeps its state when written,
        // yet gets no "!".
        catalog.addObject(makeObject(13, "window", {{kBlocking}, {kBlocking}, {kNoAutoRevert}}));
        // State 2 carries kDeadFamily where states 0 and 1 carry kFamily, so "20:2" is the dead
        // wife of the cases below. She keeps kWife in all three states, and with it she still
        // counts as a wife.
        catalog.addObject(makeObject(20, "wife",
                                     {{kMandatory, kFamily, kWife},
                                      {kMandatory, kFamily, kWife},
                                      {kMandatory, kDeadFamily, kWife, kStuck}}));
        // All five states are kMobile, which lets the dog share a cell with another object, as in
        // "2,80". Only state 3 is kStuck, so "80:3" survives writing while "80:4" falls back to
        // "80".
        catalog.addObject(makeObject(80, "dog",
                                     {{kMobile},
                                      {kMobile},
                                      {kMobile},
                                      {kMobile, kStuck},
                                      {kMobile, kInteractingWithPlayer}}));
        catalog.addObject(makeObject(999, "vault_goal", {{kMandatory}}));
    }

    // A 13 x 13 map of empty floor with the vault at 89 and the given cells.
    std::string mapWith(std::vector<std::pair<int, std::string>> inCells) {
        // 169 is 13 * 13, and a cell's index is y * 13 + x, so the vault's 89 is x 11, y 6. The
        // given cells are laid down after the vault and in order: one at 89 replaces it, and the
        // last of two at the same index wins. Indices are not checked and must lie in 0 to 168.
        std::vector<std::string> cells(169, "0");
        cells[89] = "999";
        for (const auto &cell : inCells) {
            cells[(size_t)cell.first] = cell.second;
        }
        std::string text;
        for (size_t i = 0; i < cells.size(); i++) {
            text += (i ? "#" : "") + cells[i];
        }
        return text;
    }

    // The failure is reported with EXPECT because gtest's ASSERT macros return without a value and
    // cannot be used in a function that returns one. After a failed parse the test therefore runs
    // on with whatever the map holds. 13 and 14 are the smallest and largest side accepted.
    HouseMap parsed(const std::string &inText) {
        HouseMap map;
        EXPECT_TRUE(parseHouseMap(inText, catalog, 13, 14, &map)) << inText.substr(0, 60);
        return map;
    }

    ElementCatalog catalog;
};

TEST_F(FormatsTest, MapCellsRoundTripInCanonicalForm) {
    // The written form drops a state that would revert ("2:1" gives "2"), adds the "!" of a stuck
    // state whether or not it was given, leaves out bare floor under a pet ("0,80" gives "80") and
    // puts the mobile object second ("80,2" gives "2,80").
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"2", "2"},       {"2:1", "2"},       {"2:2", "2:2!"},  {"2:2!", "2:2!"},
        {"13:2", "13:2"}, {"80", "80"},       {"0,80", "80"},   {"2,80:3", "2,80:3!"},
        {"80:4", "80"},   {"80:3!", "80:3!"}, {"80,2", "2,80"}, {"2:2,80", "2:2!,80"},
    };
    for (const Case &c : cases) {
        HouseMap map = parsed(mapWith({{30, c.in}}));
        std::string written = writeHouseMap(map, catalog);
        EXPECT_EQ(splitText(written, '#')[30], c.out) << c.in;
    }
    // The text "80" alone does not show how the cell is held. In memory the floor stays the cell's
    // own object and the dog goes into mobileID, so code that looks only at id sees floor here.
    HouseMap withDog = parsed(mapWith({{30, "0,80"}}));
    EXPECT_EQ(withDog.cells[30].id, 0);
    EXPECT_EQ(withDog.cells[30].mobileID, 80);
}

TEST_F(FormatsTest, MalformedMapsAreRefused) {
    std::string good = mapWith({});
    HouseMap map;
    // The unaltered map has to parse first: the maps built with mapWith below differ from it in
    // one or two cells, so a refusal can be put down to those cells.
    EXPECT_TRUE(parseHouseMap(good, catalog, 13, 14, &map));
    EXPECT_EQ(map.size, 13);
    EXPECT_EQ(map.vaultIndex(), 89);
    // A single dead wife is accepted. The last entry of the bad list is thus refused for holding
    // two wives, not for holding one in state 2.
    EXPECT_TRUE(parseHouseMap(mapWith({{31, "20:2"}}), catalog, 13, 14, &map));
    const std::string bad[] = {
        "",
        good.substr(0, good.rfind('#')),  // 168 cells
        mapWith({{30, "x"}}),
        mapWith({{30, "2:"}}),
        mapWith({{30, "2:2!!"}}),
        mapWith({{30, "-2"}}),
        mapWith({{30, "555"}}),   // no such object
        mapWith({{30, "1000"}}),  // the robber is never stored
        mapWith({{30, "2,80,80"}}),
        mapWith({{30, " 2"}}),
        // One wife in the catalog: a second one, living or dead, is no
        // house (the clients read it as a corrupted map).
        mapWith({{30, "20"}, {31, "20:2"}}),
    };
    for (const std::string &text : bad) {
        EXPECT_FALSE(parseHouseMap(text, catalog, 13, 14, &map)) << text.substr(0, 80);
    }
    // 12 x 12 and 15 x 15 are outside what the server serves.
    std::string small, large;
    for (int i = 0; i < 144; i++) {
        small += i ? "#0" : "0";
    }
    for (int i = 0; i < 225; i++) {
        large += i ? "#0" : "0";
    }
    // The sides 12 and 15 are the nearest ones outside the limits 13 and 14 passed here.
    EXPECT_FALSE(parseHouseMap(small, catalog, 13, 14, &map));
    EXPECT_FALSE(parseHouseMap(large, catalog, 13, 14, &map));
}

// A diff is a list of object id and count. Erasing counts as placing floor, so the wall gone from
// 31 gives {0, 1}. A pet is counted by how many more there are than before, not by cell: the dog
// going from 40 to 41 gives nothing, a dog at both gives {80, 1}. Rubble at 50 going from "2:2" to
// "2" counts as a new wall.
TEST_F(FormatsTest, EditDiffCountsPlacementsErasuresAndNewPetsOnly) {
    HouseMap before = parsed(mapWith({{30, "2"}, {31, "2"}, {40, "80"}, {50, "2:2"}}));
    struct Case {
        const char *label;
        std::vector<std::pair<int, std::string>> cells;
        std::vector<std::pair<int, int>> diff;
    } cases[] = {
        {"unchanged", {{30, "2"}, {31, "2"}, {40, "80"}, {50, "2:2"}}, {}},
        {"erase one wall", {{30, "2"}, {40, "80"}, {50, "2:2"}}, {{0, 1}}},
        {"two new walls",
         {{30, "2"}, {31, "2"}, {32, "2"}, {33, "2"}, {40, "80"}, {50, "2:2"}},
         {{2, 2}}},
        {"dog moved", {{30, "2"}, {31, "2"}, {41, "80"}, {50, "2:2"}}, {}},
        {"second dog", {{30, "2"}, {31, "2"}, {40, "80"}, {41, "80"}, {50, "2:2"}}, {{80, 1}}},
        {"rubble repaired", {{30, "2"}, {31, "2"}, {40, "80"}, {50, "2"}}, {{2, 1}}},
        {"wall over wife is not charged for the wife",
         {{30, "2"}, {31, "2"}, {40, "80"}, {50, "2:2"}, {60, "20"}},
         {}},
    };
    for (const Case &c : cases) {
        HouseMap after = parsed(mapWith(c.cells));
        EXPECT_EQ(editPlacements(before, after, catalog), c.diff) << c.label;
    }
}

TEST_F(FormatsTest, EditCostNeedsAPriceForEveryPlacement) {
    HouseMap before = parsed(mapWith({{30, "2"}, {40, "80"}}));
    // Pairs of object id and price. The price of object 0, the floor, is what an erasure costs.
    // Two walls and a dog come to 2 * 10 + 100 = 120, one erasure and a dog to 1 + 100 = 101.
    const QuantityList prices = {{0, 1}, {2, 10}, {80, 100}};
    struct Case {
        const char *label;
        std::vector<std::pair<int, std::string>> cells;
        QuantityList prices;
        bool priced;
        long long cost;
    } cases[] = {
        {"unchanged, nothing for sale", {{30, "2"}, {40, "80"}}, {}, true, 0},
        {"a moved dog needs no price", {{30, "2"}, {41, "80"}}, {}, true, 0},
        {"walls and a dog",
         {{30, "2"}, {31, "2"}, {32, "2"}, {40, "80"}, {41, "80"}},
         prices,
         true,
         120},
        {"an erasure and a dog", {{40, "80"}, {41, "80"}}, prices, true, 101},
        {"erasing is not for sale", {{40, "80"}}, {{2, 10}, {80, 100}}, false, 0},
        {"a second dog is not for sale", {{30, "2"}, {40, "80"}, {41, "80"}}, {{0, 1}}, false, 0},
    };
    for (const Case &c : cases) {
        // Starting at -1 means that the cost of 0 expected for an unchanged house must really be
        // written by priceHouseEdit. When a placement has no price the call returns false, and the
        // cost is not looked at.
        long long cost = -1;
        EXPECT_EQ(priceHouseEdit(before, parsed(mapWith(c.cells)), catalog, c.prices, &cost),
                  c.priced)
            << c.label;
        if (c.priced) {
            EXPECT_EQ(cost, c.cost) << c.label;
        }
    }
}

// Maps a and b differ only in the wife's state, 0 against 1, which reverts, so they normalize
// alike. The third map differs from a in the brick's state 2, which is stuck and must be kept.
TEST_F(FormatsTest, NormalizedMapsForgetRevertibleStatesOnly) {
    HouseMap a = parsed(mapWith({{30, "2"}, {31, "13:2"}, {32, "20"}}));
    HouseMap b = parsed(mapWith({{30, "2"}, {31, "13:2"}, {32, "20:1"}}));
    HouseMap stuck = parsed(mapWith({{30, "2:2"}, {31, "13:2"}, {32, "20"}}));
    EXPECT_EQ(normalizedHouseMap(a, catalog), normalizedHouseMap(b, catalog));
    EXPECT_NE(normalizedHouseMap(a, catalog), normalizedHouseMap(stuck, catalog));
    // A window left open stays open; pets go back to rest unless stuck.
    EXPECT_NE(normalizedHouseMap(parsed(mapWith({{31, "13"}})), catalog),
              normalizedHouseMap(parsed(mapWith({{31, "13:2"}})), catalog));
    // The expected side comes from writeHouseMap, so these checks also hold the normalized text to
    // the same form as a written map: "2,80:2" has to end up as "2,80".
    EXPECT_EQ(normalizedHouseMap(parsed(mapWith({{31, "2,80:2"}})), catalog),
              writeHouseMap(parsed(mapWith({{31, "2,80"}})), catalog));
    EXPECT_EQ(normalizedHouseMap(parsed(mapWith({{31, "80:3"}})), catalog),
              writeHouseMap(parsed(mapWith({{31, "80:3"}})), catalog));
}

TEST_F(FormatsTest, FamilyNeedsAWayToTheStartTile) {
    // Wife at 102 (x 11, y 7); walls can seal her into her corner.
    HouseMap open = parsed(mapWith({{102, "20"}}));
    EXPECT_TRUE(allFamilyHaveExitPaths(open, catalog));
    EXPECT_TRUE(isWifeLiving(open, catalog));
    // The wife's four neighbours are 101 and 103 beside her, 115 = 102 + 13 and 89 = 102 - 13.
    // Walls fill three and the vault the fourth. The vault has no kBlocking here and there is open
    // floor beyond it, so the expected false also requires that her way out may not pass through
    // the vault. No outer walls are drawn in this map, hence the wall at 103 in the last column.
    HouseMap sealed =
        parsed(mapWith({{102, "20"}, {101, "2"}, {103, "2"}, {115, "2"}, {89, "999"}}));
    EXPECT_FALSE(allFamilyHaveExitPaths(sealed, catalog));
    // A pet does not block her; a dead wife is not living.
    HouseMap withDog = parsed(mapWith({{102, "20"}, {101, "80"}, {103, "2"}, {115, "2"}}));
    // The dog's cell 101 is the only opening left, since 103 and 115 are walls and 89 is the
    // vault; her path has to go through the dog.
    EXPECT_TRUE(allFamilyHaveExitPaths(withDog, catalog));
    EXPECT_FALSE(isWifeLiving(parsed(mapWith({{102, "20:2"}})), catalog));
}

TEST(QuantityListTest, StrictReadingAndCanonicalWriting) {
    QuantityList list;
    // "#" stands for the empty list in both directions, while the empty string is refused below.
    // The second argument is the least quantity allowed: "301:0" fails with 1 and passes with 0.
    EXPECT_TRUE(parseQuantityList("#", 1, &list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(writeQuantityList(list), "#");
    // Reading neither merges nor sorts. The two entries for 301 stay apart and in place, so
    // totalQuantity has to add them, 2 + 1 = 3, and callers that cannot take repeated ids must ask
    // hasDuplicateIDs.
    EXPECT_TRUE(parseQuantityList("301:2#300:1#301:1", 1, &list));
    EXPECT_EQ(totalQuantity(list, 301), 3);
    EXPECT_TRUE(hasDuplicateIDs(list));
    EXPECT_EQ(writeQuantityList(list), "301:2#300:1#301:1");
    for (const char *bad :
         {"", "301", "301:", ":2", "301:0", "301:-1", "301:2#", "a:b", "301:2:3"}) {
        EXPECT_FALSE(parseQuantityList(bad, 1, &list)) << bad;
    }
    EXPECT_TRUE(parseQuantityList("301:0", 0, &list));
    std::vector<int> ids;
    // An id list uses the same "#" between entries but has no quantities. An empty entry, as in
    // "4##9", refuses the whole list.
    EXPECT_TRUE(parseIDList("4#9#12", &ids));
    EXPECT_EQ(ids, (std::vector<int>{4, 9, 12}));
    EXPECT_FALSE(parseIDList("4##9", &ids));
    EXPECT_EQ(writeIDList({}), "#");
}

TEST(MoveListTest, EntriesAndBounds) {
    std::vector<MoveEntry> moves;
    // The parser judges form alone: an "S" after "L" is read without complaint, so whether the
    // order of entries makes sense is for the caller to decide. The 169 is the number of cells,
    // making 168 the last valid index and "m169" the first one refused.
    ASSERT_TRUE(parseMoveList("m79#t300@81#L#S#S", 169, &moves));
    // This must be an ASSERT, as the lines after it index into the vector.
    ASSERT_EQ(moves.size(), 5u);
    EXPECT_EQ(moves[1].kind, 't');
    EXPECT_EQ(moves[1].toolID, 300);
    EXPECT_EQ(moves[1].index, 81);
    EXPECT_EQ(moves[2].kind, 'L');
    for (const char *bad : {"m169", "m-1", "x5", "m", "t300", "t300@", "m79##m80", "l"}) {
        EXPECT_FALSE(parseMoveList(bad, 169, &moves)) << bad;
    }
}

TEST(FormFieldsTest, DecodingAndRetryKey) {
    FormFields fields;
    ASSERT_TRUE(parseFormFields("action=check_user&email=bob%31%40x.org&name_search=a+b", &fields));
    // "%31" is the character 1 and "%40" the @, so encoded and plain characters mix freely within
    // one value.
    EXPECT_EQ(*fields.find("email"), "bob1@x.org");
    EXPECT_EQ(*fields.find("name_search"), "a b");
    FormFields a, b;
    // The two requests differ only in sequence_number and ticket_hmac. The canonical text leaves
    // both out and keeps the other fields in request order, so the same purchase sent again under
    // a new ticket gives the same key.
    ASSERT_TRUE(parseFormFields(
        "action=buy_auction&user_id=3&sequence_number=5&ticket_hmac=AB&object_id=2", &a));
    ASSERT_TRUE(parseFormFields(
        "action=buy_auction&user_id=3&sequence_number=9&ticket_hmac=CD&object_id=2", &b));
    EXPECT_EQ(a.canonical, b.canonical);
    EXPECT_EQ(a.canonical, "action=buy_auction&user_id=3&object_id=2");
    // Values as the client sends them, only what would break the form
    // encoded, and as fully encoded forms of the same, read alike.
    struct Both {
        const char *plain, *encoded, *value;
    } both[] = {
        {"1#0#2@3,80:2!", "%31%23%30%23%32%403%2C80%3A2%21", "1#0#2@3,80:2!"},
        {"Ann%20%26%20Bob%3D1%2B%25", "Ann+%26+Bob%3D1%2B%25", "Ann & Bob=1+%"},
        {"%C3%A9%09", "%c3%a9%09", "\xC3\xA9\t"},
    };
    // Fields must be split before they are decoded. In the second pair "%26" becomes an "&" and
    // "%3D" an "=" inside the value; decoding first would cut the value there. The count of three
    // items, action, v and w, checks that this does not happen. The third pair shows that hex
    // digits of either case are taken.
    for (const Both &b : both) {
        FormFields plain, encoded;
        ASSERT_TRUE(parseFormFields(std::string("action=x&v=") + b.plain + "&w=1", &plain));
        ASSERT_TRUE(parseFormFields(std::string("action=x&v=") + b.encoded + "&w=1", &encoded));
        ASSERT_NE(plain.find("v"), nullptr);
        ASSERT_NE(encoded.find("v"), nullptr);
        EXPECT_EQ(*plain.find("v"), b.value);
        EXPECT_EQ(*encoded.find("v"), b.value);
        EXPECT_EQ(plain.items.size(), 3u);
    }
    // An escape cut short, an escape with a digit that is not hex, and a repeated name each refuse
    // the whole form, not just the one field.
    EXPECT_FALSE(parseFormFields("a=%4", &fields));
    EXPECT_FALSE(parseFormFields("a=%G1", &fields));
    EXPECT_FALSE(parseFormFields("a=1&a=2", &fields));
}

TEST(ServerCryptoTest, CipherRoundTripsAndUsesOneBlockPerTwentyBytes) {
    const std::string key(40, 'A'), secret = "s3cret";
    // The lengths sit around the 20-byte block: no block, exactly one, one byte into a second, and
    // 35 full blocks.
    for (size_t length : {0u, 20u, 21u, 700u}) {
        std::string plain(length, 'x');
        for (size_t i = 0; i < length; i++) {
            plain[i] = (char)('0' + i % 10);
        }
        std::string cipher = mapEncrypt(key, secret, plain);
        EXPECT_EQ(cipher.find('\n'), std::string::npos);
        EXPECT_EQ(mapDecrypt(key, secret, cipher), plain);
        // An empty text has no bytes that a wrong key could change, so the inequality is only
        // asked for from length 20 up.
        if (length > 0) {
            EXPECT_NE(mapDecrypt(std::string(40, 'B'), secret, cipher), plain);
        }
    }
    // Byte 20 depends on block 1 only: the first 20 bytes of a 21-byte text
    // encipher as the 20-byte text does.
    std::string twenty(20, 'q'), twentyOne(21, 'q');
    std::string c20 = mapEncrypt(key, secret, twenty), c21 = mapEncrypt(key, secret, twentyOne);
    EXPECT_EQ(mapDecrypt(key, secret, c21).substr(0, 20), twenty);
    EXPECT_NE(c20, c21);
}

TEST(ServerCryptoTest, TicketIsHmacOfSequenceVersionAndSecret) {
    // HMAC-SHA1 of RFC 2202 case 2 ("Jefe") through the ticket's own
    // concatenation: sequence "what do ya want " is not a number, so check
    // the plain HMAC and that the ticket is its specialisation.
    EXPECT_EQ(hmacHex("Jefe", "what do ya want for nothing?"),
              "EFFCDF6AE5EB2FA2D27416D5F184DF9C259A7C79");
    // The message is the sequence number, the version and the secret joined without separators:
    // 1043, 7 and "xyz" make "10437xyz". Both sides of the protocol have to build it in exactly
    // this order.
    EXPECT_EQ(computeTicketHMAC("ABCD", 1043, 7, "xyz"), hmacHex("ABCD", "10437xyz"));
    EXPECT_EQ(ticketKeyFromCode("AB2C-DE3F"), "AB2CDE3F");
    std::string code = makeDownloadCode();
    // 19 characters are four groups of four and three dashes, which fall at indices 4, 9 and 14,
    // where i % 5 is 4. ticketKeyFromCode drops the dashes again.
    ASSERT_EQ(code.size(), 19u);
    for (size_t i = 0; i < code.size(); i++) {
        if (i % 5 == 4) {
            EXPECT_EQ(code[i], '-');
        } else {
            EXPECT_NE(std::string(kDownloadCodeAlphabet).find(code[i]), std::string::npos);
        }
    }
}

// An element folder the server's old reader read differently from the game
// (found by fuzz_element_folder): the server now knows exactly what the
// game's loaders know.
TEST(ElementCatalogTest, KnowsWhatTheGameKnows) {
    ElementCatalog catalog;
    std::string error;
    // The load has to succeed although some pictures in the folder are unusable: such an element
    // is left out, or a state of it, but not the whole catalog.
    ASSERT_TRUE(catalog.load(BRICKLORE_SERVER_FUZZ_FINDINGS_DIR "/clientServerElements", &error))
        << error;
    EXPECT_TRUE(catalog.isObject(0));
    EXPECT_TRUE(catalog.hasProperty(0, 0, kPermanent));
    EXPECT_FALSE(catalog.isObject(-1));  // outside the game's ids
    ASSERT_TRUE(catalog.isObject(20));
    EXPECT_TRUE(catalog.hasProperty(20, 0, kFamily));
    // The cut-short picture leaves no state 1: it reads as state 0.
    EXPECT_FALSE(catalog.hasProperty(20, 1, kMobile));
    EXPECT_TRUE(catalog.hasProperty(20, 1, kWife));
    // Each refused id is paired with an accepted one of its kind, 302 for tools and 2001 for
    // paintings, so a catalog that had read none of them would not pass.
    EXPECT_FALSE(catalog.isTool(300));  // its picture cannot be read
    EXPECT_TRUE(catalog.isTool(302));
    EXPECT_FALSE(catalog.isPainting(2000));  // no picture
    EXPECT_TRUE(catalog.isPainting(2001));
}

TEST(ServerConfigTest, KeysValuesAndRefusals) {
    std::map<std::string, std::string> values;
    std::string error;
    // Comment lines and blank lines are skipped, and blanks around both key and value are trimmed:
    // " port = 9000 " gives "port" and "9000".
    ASSERT_TRUE(parseKeyValueText("# c\n port = 9000 \n\nlisten=127.0.0.1\n", &values, &error));
    EXPECT_EQ(values["port"], "9000");
    EXPECT_EQ(values["listen"], "127.0.0.1");
    // A line without "=" is an error, and the message names the line, counting from 1.
    EXPECT_FALSE(parseKeyValueText("port 9000\n", &values, &error));
    EXPECT_NE(error.find("line 1"), std::string::npos);
}

TEST(HttpHeadTest, RequestLinesHeadersAndBodyLengths) {
    struct Case {
        const char *head;
        HeadVerdict verdict;
        const char *path, *query;
        size_t length;
    };
    // Transfer-Encoding outranks Content-Length: with both present the request is refused with
    // kLengthRequired if chunked is the last coding, and any other coding gives kNotImplemented.
    // Two Content-Length headers are bad even when they agree, and 99999999999 is kBad rather than
    // kTooLarge. Header names match in any case.
    const Case cases[] = {
        {"GET /server.php?action=x&a=1 HTTP/1.0\r\nHost: h", HeadVerdict::kGood, "/server.php",
         "action=x&a=1", 0},
        {"POST /server.php HTTP/1.1\r\ncontent-LENGTH:  12 \r\nHost: h", HeadVerdict::kGood,
         "/server.php", "", 12},
        {"GET / HTTP/1.0", HeadVerdict::kGood, "/", "", 0},
        {"POST /s HTTP/1.0\r\nContent-Length: 1048577", HeadVerdict::kTooLarge, "", "", 0},
        {"POST /s HTTP/1.0\r\nContent-Length: 1048576", HeadVerdict::kGood, "/s", "", 1048576},
        {"POST /s HTTP/1.0\r\nContent-Length: -1", HeadVerdict::kBad, "", "", 0},
        {"POST /s HTTP/1.0\r\nContent-Length: 1e3", HeadVerdict::kBad, "", "", 0},
        {"POST /s HTTP/1.0\r\nContent-Length: 99999999999", HeadVerdict::kBad, "", "", 0},
        {"POST /s HTTP/1.0\r\nContent-Length: 3\r\nContent-Length: 3", HeadVerdict::kBad, "", "",
         0},
        {"POST /s HTTP/1.1\r\nTransfer-Encoding: chunked", HeadVerdict::kLengthRequired, "", "", 0},
        {"POST /s HTTP/1.1\r\nContent-Length: 3\r\ntransfer-encoding: gzip, CHUNKED ",
         HeadVerdict::kLengthRequired, "", "", 0},
        {"POST /s HTTP/1.1\r\nTransfer-Encoding: chunked, gzip", HeadVerdict::kNotImplemented, "",
         "", 0},
        {"POST /s HTTP/1.1\r\nTransfer-Encoding: identity", HeadVerdict::kNotImplemented, "", "",
         0},
        {"PUT /s HTTP/1.0", HeadVerdict::kBad, "", "", 0},
        {"GET s HTTP/1.0", HeadVerdict::kBad, "", "", 0},
        {"GET /s HTTP/2.0", HeadVerdict::kBad, "", "", 0},
        {"GET /s  HTTP/1.0", HeadVerdict::kBad, "", "", 0},
        {"GET /s HTTP/1.0\r\nNo colon here", HeadVerdict::kBad, "", "", 0},
        {"GET /s HTTP/1.0\r\n folded: line", HeadVerdict::kBad, "", "", 0},
        {"GET /s HTTP/1.0\r\nBad name: x", HeadVerdict::kBad, "", "", 0},
        {"", HeadVerdict::kBad, "", "", 0},
    };
    for (const Case &c : cases) {
        HttpHead head;
        // The limit 1 << 20 is 1048576 bytes and is inclusive: a body of that length is good, one
        // byte more is kTooLarge. Path, query and length are compared only for a good head, so the
        // blanks in the other rows say nothing about what the parser leaves there.
        EXPECT_EQ(parseHttpHead(c.head, 1 << 20, &head), c.verdict) << c.head;
        if (c.verdict == HeadVerdict::kGood) {
            EXPECT_EQ(head.path, c.path) << c.head;
            EXPECT_EQ(head.query, c.query) << c.head;
            EXPECT_EQ(head.contentLength, c.length) << c.head;
        }
    }
}

TEST(HttpHeadTest, RefusalsCarryHttpsOwnStatusAndDeny) {
    // A bad head is answered with status 200 and the body DENIED, so a client must read the body
    // to see the refusal; the other verdicts carry a status of their own. The body is the same in
    // all five, hence the fixed Content-Length of 6.
    const std::pair<HeadVerdict, const char *> cases[] = {
        {HeadVerdict::kBad, "200 OK"},
        {HeadVerdict::kTooLarge, "413 Content Too Large"},
        {HeadVerdict::kHeadTooLarge, "431 Request Header Fields Too Large"},
        {HeadVerdict::kLengthRequired, "411 Length Required"},
        {HeadVerdict::kNotImplemented, "501 Not Implemented"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(httpRefusal(c.first), std::string("HTTP/1.1 ") + c.second +
                                            "\r\nConnection: close\r\nContent-Length: 6\r\n"
                                            "Content-Type: text/plain\r\n\r\nDENIED");
    }
}

TEST(HttpHeadTest, AnswerIsOneClosingPlainTwoHundred) {
    // The Content-Length of 4 counts the body "7 OK" alone, with no line end added after it.
    EXPECT_EQ(httpAnswer("7 OK"),
              "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 4\r\n"
              "Content-Type: text/plain\r\n\r\n7 OK");
}

TEST(RetryCacheTest, OnlyAnswersEndingInTheOkTokenAreApplied) {
    // OK must stand as a whole token at the end, after a space, a newline or nothing. "NOOK" ends
    // in the same two letters but is not an applied answer, and neither is an empty one.
    const std::pair<const char *, bool> cases[] = {
        {"OK", true},         {"1000 OK", true},      {"a\nb\nOK", true},
        {"DENIED", false},    {"OUT_OF_TIME", false}, {"CHILLING", false},
        {"RECLAIMED", false}, {"NOOK", false},        {"", false},
        {"PERMADEAD", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(requestHelpers::isAppliedAnswer(c.first), c.second) << c.first;
    }
}

}  // namespace

TEST(DatabaseSpecTest, SqliteFilesAndPostgresConnections) {
    struct Case {
        const char *setting;
        bool postgres;
        const char *file;
    };
    // An "=" alone does not make a setting a Postgres connection: "/srv/a=b.db" is a file, with or
    // without the "sqlite:" prefix. sqlitePathOf gives an empty path for Postgres settings but
    // also for a bare "sqlite:", so only isPostgresSpec can tell the two apart.
    const Case cases[] = {
        {"bricklore.db", false, "bricklore.db"},
        {"sqlite:game.db", false, "game.db"},
        {"sqlite:/srv/a=b.db", false, "/srv/a=b.db"},
        {"/srv/a=b.db", false, "/srv/a=b.db"},
        {"sqlite:", false, ""},
        {"postgresql://game@db.example/bricklore", true, ""},
        {"postgres://db.example/bricklore", true, ""},
        {"host=127.0.0.1 port=5432 dbname=bricklore", true, ""},
        {"dbname=bricklore host=/run/postgresql", true, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isPostgresSpec(c.setting), c.postgres) << c.setting;
        EXPECT_EQ(sqlitePathOf(c.setting), c.file) << c.setting;
    }
}

TEST(DatabaseSpecTest, ParametersAreNumberedAsSQLiteNumbersThem) {
    struct Case {
        const char *sql;
        const char *numbered;
        int count;
    };
    // A bare "?" takes the number after the highest used so far, so "VALUES(?2, ?)" becomes $2 and
    // $3. The count is that highest number, not how many marks there are: a lone "?10" counts 10,
    // and "?1" used twice adds nothing. Question marks inside quotes are left alone, and a doubled
    // quote does not end the string.
    const Case cases[] = {
        {"SELECT 1", "SELECT 1", 0},
        {"SELECT a FROM t WHERE b = ? AND c = ?", "SELECT a FROM t WHERE b = $1 AND c = $2", 2},
        {"WHERE x = ?1 AND y > ?2 OR z != ?1", "WHERE x = $1 AND y > $2 OR z != $1", 2},
        {"VALUES(?2, ?)", "VALUES($2, $3)", 3},
        {"WHERE s = '?' AND t = ?", "WHERE s = '?' AND t = $1", 1},
        {"WHERE s = 'it''s ?' AND t = ?10", "WHERE s = 'it''s ?' AND t = $10", 10},
    };
    for (const Case &c : cases) {
        // The -1 makes sure that the 0 expected for a statement without parameters was written by
        // the call.
        int count = -1;
        EXPECT_EQ(PostgresDatabase::numberParameters(c.sql, &count), c.numbered) << c.sql;
        EXPECT_EQ(count, c.count) << c.sql;
    }
}
