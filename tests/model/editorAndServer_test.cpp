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

// The model's edit diff against the server's own count of what an edit
// paid for, written apart from it.
TEST_F(EditorAndServer, EditDiffMatchesTheServersCount) {
    std::vector<std::pair<int, std::string>> start = {{79, "999"}, {30, "2"},    {31, "2"},
                                                      {40, "80"},  {50, "2:2!"}, {60, "81:3!"}};
    struct Case {
        const char *name;
        std::vector<std::pair<int, std::string>> cells;
    } cases[] = {
        {"unchanged", start},
        {"erase one wall", {{79, "999"}, {30, "2"}, {40, "80"}, {50, "2:2!"}, {60, "81:3!"}}},
        {"two tables",
         {{79, "999"},
          {30, "2"},
          {31, "2"},
          {32, "30"},
          {33, "30"},
          {40, "80"},
          {50, "2:2!"},
          {60, "81:3!"}}},
        {"dog moved", {{79, "999"}, {30, "2"}, {31, "2"}, {41, "80"}, {50, "2:2!"}, {60, "81:3!"}}},
        {"second dog",
         {{79, "999"}, {30, "2"}, {31, "2"}, {40, "80"}, {41, "80"}, {50, "2:2!"}, {60, "81:3!"}}},
        {"rubble rebuilt",
         {{79, "999"}, {30, "2"}, {31, "2"}, {40, "80"}, {50, "2"}, {60, "81:3!"}}},
        {"dead cat replaced by a live one",
         {{79, "999"}, {30, "2"}, {31, "2"}, {40, "80"}, {50, "2:2!"}, {60, "81"}}},
        {"dog on a table",
         {{79, "999"}, {30, "2"}, {31, "2"}, {40, "30,80"}, {50, "2:2!"}, {60, "81:3!"}}},
        {"vault moved",
         {{80, "999"}, {30, "2"}, {31, "2"}, {40, "80"}, {50, "2:2!"}, {60, "81:3!"}}},
    };
    std::string before = floorMap(13, start);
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
        std::vector<std::pair<int, int>> model;
        for (const GridDiffRecord &r : house.editDiff()) {
            model.push_back({r.objectID, r.placementCount});
        }
        EXPECT_EQ(model, computeEditDiff(parsed(before), parsed(after), *sCatalog)) << c.name;
    }
}

}  // namespace
