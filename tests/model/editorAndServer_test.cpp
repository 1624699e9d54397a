// The editor's grid and the server's edit check on the shipped objects: both
// answer from the house model, so a house the editor lets the player finish
// is one the server takes, and the other way round.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ElementCatalog.h"
#include "GameFormats.h"
#include "elements/galleryObjects.h"
#include "elements/gameElements.h"
#include "elements/houseObjects.h"
#include "elements/tools.h"
#include "grid/HouseGridDisplay.h"
#include "gridTestSupport.h"
#include "model/HouseModel.h"
#include "widgets/HouseObjectPicker.h"

namespace {

class EditorAndServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        sCatalog = new ElementCatalog();
        // The catalog reads through the game's loaders and empties them
        // again; the grid needs them loaded.
        ASSERT_TRUE(sCatalog->load(getGameElementsFolder(), &error)) << error;
        initHouseObjects();
        initTools();
        initGalleryObjects();
        ASSERT_TRUE(isObjectIDKnown(20));
    }
    static void TearDownTestSuite() {
        delete sCatalog;
        sCatalog = nullptr;
    }

    static HouseMap parsed(const std::string &inText) {
        HouseMap map;
        EXPECT_TRUE(parseHouseMap(inText, *sCatalog, 13, 13, &map)) << inText;
        return map;
    }

    static ElementCatalog *sCatalog;
};

ElementCatalog *EditorAndServer::sCatalog = nullptr;

// Cells around the wife at 102 (x 11, y 7), west, east, north and south.
std::vector<std::pair<int, std::string>> aroundWife(const char *inWest, const char *inEast,
                                                    const char *inNorth, const char *inSouth) {
    return {{79, "999"}, {102, "20"}, {101, inWest}, {103, inEast}, {115, inNorth}, {89, inSouth}};
}

TEST_F(EditorAndServer, AgreeOnTheFamilysWaysOutAndTheWife) {
    struct Case {
        const char *name;
        std::vector<std::pair<int, std::string>> cells;
        bool canLeave;
        int pathsUploaded;
        bool wifeLiving = true;
    } cases[] = {
        {"open floor", {{79, "999"}, {102, "20"}}, true, 1},
        {"walled in", aroundWife("2", "2", "2", "2"), false, 0},
        {"one gap", aroundWife("0", "2", "2", "2"), true, 1},
        {"a shut door", aroundWife("10", "2", "2", "2"), false, 0},
        {"a door broken open still blocks", aroundWife("10:2!", "2", "2", "2"), false, 0},
        {"a steel door", aroundWife("12", "2", "2", "2"), false, 0},
        {"a pet gate", aroundWife("14", "2", "2", "2"), false, 0},
        {"rubble of a wall", aroundWife("2:2!", "2", "2", "2"), false, 0},
        {"a dog in the gap", aroundWife("80", "2", "2", "2"), true, 1},
        {"the son in the gap", aroundWife("21", "2", "2", "2"), true, 2},
        {"the dead son in the gap", aroundWife("21:2!", "2", "2", "2"), false, 0},
        {"a son on the start tile", {{79, "999"}, {102, "20"}, {78, "21"}}, false, 1},
        {"the vault walls the start", {{79, "999"}, {65, "2"}, {91, "2"}, {102, "20"}}, false, 0},
        {"sealed wife, free daughter",
         {{79, "999"}, {102, "20"}, {101, "2"}, {103, "2"}, {115, "2"}, {89, "2"}, {30, "22"}},
         false,
         1},
        {"no family at all", {{79, "999"}}, true, 0, false},
        {"a dead wife, a son who can leave",
         {{79, "999"}, {102, "20:2!"}, {30, "21"}},
         true,
         1,
         false},
        {"the dead wife is the first", {{79, "999"}, {30, "20:2!"}, {102, "20"}}, true, 1, false},
        {"the wife in her deadly state", {{79, "999"}, {102, "20:3"}}, true, 1, true},
    };
    for (const Case &c : cases) {
        std::string text = floorMap(13, c.cells);
        HouseGridDisplay editor(0, 0);
        editor.setHouseMap(text.c_str());
        ASSERT_EQ(editor.getHouseMap(), text) << c.name;
        EXPECT_EQ((bool)editor.doAllFamilyObjectsHaveExitPath(), c.canLeave) << c.name;
        EXPECT_EQ(allFamilyHaveExitPaths(parsed(text), *sCatalog), c.canLeave) << c.name;
        EXPECT_EQ((bool)editor.getWifeLiving(), c.wifeLiving) << c.name;
        EXPECT_EQ(isWifeLiving(parsed(text), *sCatalog), c.wifeLiving) << c.name;
        // The uploaded paths hold exactly the members that can leave.
        std::string paths = editor.getFamilyExitPaths();
        int uploaded = 0;
        if (paths != "##") {
            for (size_t at = 0; at != std::string::npos; at = paths.find("##", at + 2)) {
                uploaded++;
            }
        }
        EXPECT_EQ(uploaded, c.pathsUploaded) << c.name << ": " << paths;
    }
}

// One house with something of every kind an edit can touch: walls, a dog,
// rubble (stuck) and a dead cat (stuck), and the vault.
const std::vector<std::pair<int, std::string>> kEditStart = {
    {79, "999"}, {30, "2"}, {31, "2"}, {40, "80"}, {50, "2:2!"}, {60, "81:3!"}};

// Prices far enough apart that a cost spells out what was paid for.
const QuantityList kPrices = {{0, 1}, {2, 10}, {30, 100}, {80, 1000}, {81, 10000}};

// The edit page's grid and picker on a house, clicked as a player does.
struct EditorPage {
    HouseObjectPicker picker{8, 0, false};
    HouseGridDisplay grid{0, 0, &picker};

    explicit EditorPage(const std::string &inMap) {
        std::string list;
        for (const auto &price : kPrices) {
            list += (list.empty() ? "" : "#") + std::to_string(price.first) + "@" +
                    std::to_string(price.second);
        }
        picker.setPriceList(("x:" + list + ":y").c_str());
        grid.setHouseMap(inMap.c_str());
    }

    // Presses and releases on a cell of the 13 x 13 window the house opens in.
    void click(int inSelected, int inFull) {
        if (inSelected >= 0) {
            picker.setSelectedObject(inSelected);
        }
        float x = (float)(0.875 * (inFull % 13) - 5.25);
        float y = (float)(0.875 * (inFull / 13) - 5.25);
        grid.pointerDown(x, y);
        grid.pointerUp(x, y);
    }

    // The balance the edit page shows: unpriced placements cost nothing.
    long long cost() {
        long long total = 0;
        for (const GridDiffRecord &r : grid.getEditDiff()) {
            int price = picker.getPrice(r.objectID);
            total += price >= 0 ? (long long)r.placementCount * price : 0;
        }
        return total;
    }
};

// Edits clicked in the editor, then priced by the edit page and by the
// server's check-in on the map the editor uploads: the same cost, and the
// cost worked out by hand.
TEST_F(EditorAndServer, EditsClickedInTheEditorCostTheSameOnTheServer) {
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> clicks;  // object selected (-1: as is), cell
        long long cost;
    } cases[] = {
        {"unchanged", {}, 0},
        {"erase a wall", {{2, 31}}, 1},
        {"two tables", {{30, 32}, {30, 33}}, 200},
        {"a table replaces a wall", {{30, 30}}, 100},
        {"a wall placed and taken back", {{2, 32}, {2, 32}}, 0},
        {"the dog moved", {{80, 40}, {80, 41}}, 0},
        {"the dog erased", {{80, 40}}, 0},
        {"a second dog", {{80, 41}}, 1000},
        {"the dog replaced by a table", {{30, 40}}, 100},
        {"the rubble rebuilt", {{2, 50}, {2, 50}}, 10},
        {"the dead cat replaced by a live one", {{81, 60}, {81, 60}}, 10000},
        {"the vault moved", {{-1, 79}, {-1, 85}}, 1},
        {"walls, tables and dogs",
         {{2, 20}, {2, 21}, {30, 22}, {80, 40}, {80, 45}, {80, 46}},
         20 + 100 + 1000},
    };
    const std::string start = floorMap(13, kEditStart);
    for (const Case &c : cases) {
        EditorPage editor(start);
        for (const auto &click : c.clicks) {
            editor.click(click.first, click.second);
        }
        // Every click landed: a free edit must not pass by missing the grid.
        EXPECT_EQ(editor.grid.canUndo(), !c.clicks.empty()) << c.name;
        std::string uploaded = editor.grid.getHouseMap();
        long long serverCost = -1;
        EXPECT_TRUE(
            priceHouseEdit(parsed(start), parsed(uploaded), *sCatalog, kPrices, &serverCost))
            << c.name;
        EXPECT_EQ(editor.cost(), c.cost) << c.name;
        EXPECT_EQ(serverCost, c.cost) << c.name;
    }
}

// Maps a client may send that the editor's clicks never make (a dog on a
// table, states changed in place): the editor's model, handed the same map
// text, and the server's reading of it pay for the same placements, the
// ones worked out by hand.
TEST_F(EditorAndServer, EditDiffOfAnyMapIsTheServersPlacements) {
    using Placements = std::vector<std::pair<int, int>>;
    struct Case {
        const char *name;
        std::vector<std::pair<int, std::string>> cells;
        Placements paid;
    } cases[] = {
        {"unchanged", kEditStart, {}},
        {"dog on a table",
         {{79, "999"}, {30, "2"}, {31, "2"}, {40, "30,80"}, {50, "2:2!"}, {60, "81:3!"}},
         {{30, 1}}},
        {"rubble rebuilt in place",
         {{79, "999"}, {30, "2"}, {31, "2"}, {40, "80"}, {50, "2"}, {60, "81:3!"}},
         {{2, 1}}},
        {"the cat brought back to life",
         {{79, "999"}, {30, "2"}, {31, "2"}, {40, "80"}, {50, "2:2!"}, {60, "81"}},
         {{81, 1}}},
        {"a dog put to sleep",
         {{79, "999"}, {30, "2"}, {31, "2"}, {40, "80:2"}, {50, "2:2!"}, {60, "81:3!"}},
         {}},
        {"a wall knocked to rubble",
         {{79, "999"}, {30, "2:2!"}, {31, "2"}, {40, "80"}, {50, "2:2!"}, {60, "81:3!"}},
         {}},
        {"the dog killed, a new one beside it",
         {{79, "999"},
          {30, "2"},
          {31, "2"},
          {40, "80:3!"},
          {41, "80"},
          {50, "2:2!"},
          {60, "81:3!"}},
         {}},
        {"erasures and walls before the pets",
         {{79, "999"}, {40, "80"}, {41, "81"}, {42, "2"}, {50, "2:2!"}, {60, "81:3!"}},
         {{0, 2}, {2, 1}, {81, 1}}},
    };
    std::string before = floorMap(13, kEditStart);
    for (const Case &c : cases) {
        std::string after = floorMap(13, c.cells);
        HouseModel house([](int inID, int inState, propertyID inProperty) {
            return isPropertySet(inID, inState, inProperty);
        });
        house.setMapText(before.c_str(), -1);
        HouseMapLayers edited;
        readHouseMapText(after.c_str(), house.propertyTest(), &edited);
        house.ids = edited.ids;
        house.states = edited.states;
        house.mobileIDs = edited.mobileIDs;
        house.mobileStates = edited.mobileStates;
        Placements editor;
        for (const GridDiffRecord &r : house.editDiff()) {
            editor.push_back({r.objectID, r.placementCount});
        }
        EXPECT_EQ(editor, c.paid) << c.name;
        EXPECT_EQ(editPlacements(parsed(before), parsed(after), *sCatalog), c.paid) << c.name;
    }
}

}  // namespace
