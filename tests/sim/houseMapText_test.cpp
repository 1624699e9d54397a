// The one reader and writer of house map text, and the robbery reading a map
// exactly as it does (the editor's grid is held to the same in tests/grid).
#include <gtest/gtest.h>
#include <limits.h>

#include <string>

#include "model/houseMapText.h"
#include "sim/RobberySimulation.h"
#include "simTestHouses.h"

namespace {

MapPropertyTest shippedProperties() {
    return [](int inID, int inState, propertyID inProperty) {
        return shippedRules()->isPropertySet(inID, inState, inProperty);
    };
}

struct PartCase {
    const char *in;
    int id, state, mobileID, mobileState;
};

// Cell texts at the edges of the grammar, with the cell they read as.
const PartCase kPartCases[] = {
    {"2", oBrick, 0, 0, 0},
    {"2:2!", oBrick, 2, 0, 0},      // the "!" is ignored on reading
    {"30,80", oTable, 0, oDog, 0},  // floor and mobile
    {"80,30", oTable, 0, oDog, 0},  // routed by property, not position
    {"80:4", 0, 0, oDog, 0},        // interacting, not stuck: back to 0
    {"30,2", oBrick, 0, 0, 0},      // a later floor part wins
    {"abc", 0, 0, 0, 0},
    {"", 0, 0, 0, 0},
    {" 30:2", oTable, 2, 0, 0},
    {"30 :2", oTable, 0, 0, 0},        // as "%d:%d": the colon must follow
    {"2147483647", INT_MAX, 0, 0, 0},  // the largest int is an id (of nothing)
    {"-2147483648", INT_MIN, 0, 0, 0},
    {"2147483648", 0, 0, 0, 0},  // one more does not fit: empty floor
    {"-2147483649", 0, 0, 0, 0},
    {"99999999999999", 0, 0, 0, 0},
    {"99999999999:3", 0, 0, 0, 0},
    {"30:99999999999999", oTable, 0, 0, 0},  // a state that does not fit is 0
    {"30:2147483647", oTable, INT_MAX, 0, 0},
};

}  // namespace

TEST(MapText, PartsReadByTheGrammar) {
    for (const PartCase &c : kPartCases) {
        SCOPED_TRACE(c.in);
        TestHouse h;
        h.put(9, 7, c.in).put(11, 11, oVault);
        HouseMapLayers layers;
        readHouseMapText(h.map().c_str(), shippedProperties(), &layers);
        ASSERT_FALSE(layers.replacedByDefault);
        int cell = h.at(9, 7);
        EXPECT_EQ(c.id, layers.ids[cell]);
        EXPECT_EQ(c.state, layers.states[cell]);
        EXPECT_EQ(c.mobileID, layers.mobileIDs[cell]);
        EXPECT_EQ(c.mobileState, layers.mobileStates[cell]);
        EXPECT_EQ(h.at(11, 11), layers.goalIndex);
    }
}

TEST(MapText, TheRobberyReadsEveryCellAsTheReaderDoes) {
    for (const PartCase &c : kPartCases) {
        SCOPED_TRACE(c.in);
        TestHouse h;
        h.put(9, 7, c.in).put(11, 11, oVault);
        RobberySimulation sim(shippedRules());
        sim.setHouseMap(h.map().c_str());
        int cell = h.at(9, 7);
        // The robbery puts resting objects into state 1, so only ids are
        // compared; nothing in these cells moves while the house settles.
        EXPECT_EQ(c.id, sim.getCellID(cell));
        EXPECT_EQ(c.mobileID, sim.getMobileID(cell));
        EXPECT_EQ(h.at(11, 11), sim.getGoalIndex());
    }
}

TEST(MapText, SizesOutsideThirteenTo255ReadAsTheDefaultMap) {
    struct SizeCase {
        long long cells;
        bool replaced;
        int d;
    } cases[] = {{1, true, 13},    {168, true, 13},         {169, false, 13},     {195, false, 13},
                 {196, false, 14}, {255 * 255, false, 255}, {256 * 256, true, 13}};
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.cells);
        std::string text(c.cells - 1, '#');
        HouseMapLayers layers;
        readHouseMapText(text.c_str(), shippedProperties(), &layers);
        EXPECT_EQ(c.replaced, layers.replacedByDefault);
        EXPECT_EQ(c.d, layers.fullMapD);
        if (c.replaced) {
            ASSERT_EQ(169u, layers.ids.size());
            EXPECT_EQ(0, layers.ids[78]);
            EXPECT_EQ(oVault, layers.ids[79]);
            EXPECT_EQ(998, layers.ids[0]);
            EXPECT_EQ(79, layers.goalIndex);
        } else {
            EXPECT_EQ((size_t)c.cells, layers.ids.size());
            EXPECT_EQ(-1, layers.goalIndex);
        }
    }
    HouseMapLayers none;
    readHouseMapText(nullptr, shippedProperties(), &none);
    EXPECT_TRUE(none.replacedByDefault);
}

TEST(MapText, WriterFormsAndRoundTrip) {
    // floor id, state, mobile id, state -> text
    struct WriteCase {
        int id, state, mobileID, mobileState;
        const char *out;
    } cases[] = {{oDoorWood, 1, 0, 0, "10"},     {oBrick, 2, 0, 0, "2:2!"},
                 {oChainedDog, 2, 0, 0, "45:2"}, {oTable, 0, oDog, 0, "30,80"},
                 {0, 0, oDog, 0, "80"},          {0, 1, oDog, 3, "80:3!"},
                 {0, 2, oDog, 0, "0:2,80"},      {-5, -3, 0, 0, "-5:-3"}};
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.out);
        std::string text =
            writeHouseMapText(1, &c.id, &c.state, &c.mobileID, &c.mobileState, shippedProperties());
        EXPECT_EQ(c.out, text);
    }
    TestHouse h;
    h.put(2, 2, "2:2").put(3, 3, "30,80").put(4, 4, "80:3").put(5, 5, "45:2").put(11, 11, oVault);
    HouseMapLayers layers;
    readHouseMapText(h.map().c_str(), shippedProperties(), &layers);
    std::string once =
        writeHouseMapText((int)layers.ids.size(), layers.ids.data(), layers.states.data(),
                          layers.mobileIDs.data(), layers.mobileStates.data(), shippedProperties());
    HouseMapLayers again;
    readHouseMapText(once.c_str(), shippedProperties(), &again);
    EXPECT_EQ(once, writeHouseMapText((int)again.ids.size(), again.ids.data(), again.states.data(),
                                      again.mobileIDs.data(), again.mobileStates.data(),
                                      shippedProperties()));
}
