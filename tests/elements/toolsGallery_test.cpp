/*
 * Builds small tool and painting folders, loads them with initTools or initGalleryObjects, and
 * checks what the lookups return. Both suites are aliases of one fixture, which supplies the
 * folder and the writers. Each test writes or damages its files before the init call, because that
 * is when they are read. Broken signatures appear in reports().loadingFailures, while ids without
 * a record give neutral values such as an empty text, a null sprite or a reach of 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elementFixture.h"

using Tools = ElementFixture;

TEST_F(Tools, ReachDefaultsToOneAndIsSigned) {
    // The saw covers the default reach of 1, the dart_gun a written one of 4.
    write.tool("saw", 300, 1, false);
    write.tool("dart_gun", 305, 4);
    initTools();
    EXPECT_TRUE(reports().loadingFailures.empty());
    EXPECT_EQ(getToolReach(300), 1);
    EXPECT_EQ(getToolReach(305), 4);
    EXPECT_STREQ(getToolDescription(305), "a dart_gun");
    EXPECT_STREQ(getToolDescriptionPlural(305), "dart_guns");
    EXPECT_STREQ(getToolName(305), "dart_gun");
    // 16 x 16 picture, doubled.
    EXPECT_EQ(getSpriteWidth(getToolSprite(300)), 32);
}

TEST_F(Tools, EditedReachFailsItsSignatureButTheToolStays) {
    write.tool("ladder", 302, 1);
    // Only the value is replaced; the signature in the folder still belongs to reach 1. The load
    // must report that and yet use the 9.
    folder.write("tools/ladder/reach.txt", "9\n");
    initTools();
    ASSERT_EQ(reports().loadingFailures.size(), 1u);
    EXPECT_EQ(reports().loadingFailures[0], "badReachSignature\n" + path("tools/ladder"));
    EXPECT_TRUE(getToolInRange(302));
    EXPECT_EQ(getToolReach(302), 9);
}

TEST_F(Tools, IncompleteFoldersAreSkipped) {
    write.tool("noPlural", 3, 1);
    // Each folder is written complete and then loses one file, so that file alone explains why the
    // tool is skipped.
    folder.remove("tools/noPlural/plural.txt");
    write.tool("noPicture", 4, 1);
    folder.remove("tools/noPicture/noPicture.tga");
    write.tool("onlyShadeMap", 5, 1);
    folder.remove("tools/onlyShadeMap/onlyShadeMap.tga");
    // A picture file is present again, but a name ending in _shadeMap must not be taken for the
    // tool's own picture.
    folder.write("tools/onlyShadeMap/x_shadeMap.tga", makeSolidTGA(16, 16, 0xFF0000));
    write.tool("ok", 7, 1);
    folder.write("tools/stray.txt", "not a folder");
    initTools();

    EXPECT_EQ(getNumToolRecords(), 1);
    for (int id : {3, 4, 5}) {
        EXPECT_FALSE(getToolInRange(id)) << id;
    }
    EXPECT_TRUE(getToolInRange(7));
}

TEST_F(Tools, IdSpaceAndUnknownIdsHaveNoRecord) {
    write.tool("three", 3, 1);
    write.tool("seven", 7, 2);
    initTools();
    // Runs from below zero to past the highest id, so the gaps and both ends are tested as well as
    // 3 and 7.
    for (int id = -2; id < 10; id++) {
        EXPECT_EQ(getToolInRange(id), id == 3 || id == 7) << id;
    }
    ASSERT_NE(getToolRecord(7), nullptr);
    EXPECT_EQ(getToolRecord(7)->id, 7);
    EXPECT_STREQ(getToolRecord(3)->name, "three");
    // A tool the data folder does not have (a newer server's list) is no
    // other tool: no record, an empty picture and text.
    for (int id : {0, 5, 8, -1, 1000000}) {
        EXPECT_EQ(getToolRecord(id), nullptr) << id;
        EXPECT_STREQ(getToolName(id), "") << id;
        EXPECT_STREQ(getToolDescription(id), "") << id;
        EXPECT_EQ(getToolSprite(id), nullptr) << id;
        EXPECT_EQ(getToolReach(id), 1) << id;
    }
    EXPECT_EQ(getToolID("seven"), 7);
    // Names are compared with case, and -1 is the answer for no match as well as for null.
    EXPECT_EQ(getToolID("Seven"), -1);
    EXPECT_EQ(getToolID(nullptr), -1);
    int count;
    int *ids = getFullToolIDList(&count);
    ASSERT_EQ(count, 2);
    // The sum 3 + 7 accepts the ids in either order, as the list promises none.
    EXPECT_EQ(ids[0] + ids[1], 10);
    delete[] ids;
}

TEST_F(Tools, NoToolsAtAllGivesAnEmptyRecord) {
    initTools();
    EXPECT_FALSE(getToolInRange(0));
    EXPECT_EQ(getToolRecord(5), nullptr);
    EXPECT_STREQ(getToolName(5), "");
    EXPECT_STREQ(getToolDescription(5), "");
    EXPECT_EQ(getToolSprite(5), nullptr);
    EXPECT_EQ(getToolReach(5), 1);
}

TEST_F(Tools, OutOfRangeIdSkippedWithAReport) {
    write.tool("far", 2000000, 1);
    initTools();
    EXPECT_EQ(getNumToolRecords(), 0);
    // The report must name both the folder and the refused id, so the entry can be found in the
    // data.
    EXPECT_TRUE(reports().anyProblemContains(path("tools/far") + ": tool id 2000000"));
}

using Gallery = ElementFixture;

TEST_F(Gallery, PaintingsLoadFramedAndDoubled) {
    write.painting("two", 2);
    write.painting("five", 5, 16);
    // The two incomplete cases mirror each other: noInfo has only a picture, noPicture has
    // everything but the picture.
    folder.makeFolder("gallery/noInfo");
    folder.write("gallery/noInfo/p.tga", makeSolidTGA(8, 8, 0));
    write.painting("noPicture", 9);
    folder.remove("gallery/noPicture/picture.tga");
    initGalleryObjects();

    EXPECT_EQ(getNumGalleryObjectRecords(), 2);
    EXPECT_TRUE(isGalleryObjectIDKnown(2));
    EXPECT_TRUE(isGalleryObjectIDKnown(5));
    EXPECT_FALSE(isGalleryObjectIDKnown(9));
    // Sprites are twice as wide as the file: the 16 given for "five" becomes 32, and the 64 here
    // comes from the writer's default of 32.
    EXPECT_EQ(getSpriteWidth(getGalleryObjectSprite(2)), 64);
    EXPECT_EQ(getSpriteWidth(getGalleryObjectSprite(5)), 32);
    EXPECT_STREQ(getGalleryObjectDescription(5), "five in oil");
    EXPECT_EQ(getGalleryObjectID("five"), 5);
    EXPECT_EQ(getGalleryObjectID("Five"), -1);
    EXPECT_EQ(getGalleryObjectID("nothing"), -1);
}

TEST_F(Gallery, UnknownIdsAreEmptySlotsKeepingTheirId) {
    write.painting("two", 2);
    initGalleryObjects();
    for (int id : {-1, 0, 1, 3, 6, 999999}) {
        galleryObjectRecord record = getGalleryObjectRecord(id);
        // The record carries the id that was asked for, so an unknown number is not lost or
        // changed to another painting's.
        EXPECT_EQ(record.id, id);
        EXPECT_EQ(getGalleryObjectSprite(id), nullptr);
        EXPECT_STREQ(getGalleryObjectName(id), "");
        EXPECT_STREQ(getGalleryObjectDescription(id), "");
    }
}
