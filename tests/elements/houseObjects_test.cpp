/*
 * Checks how the object loader turns folders into a table and what the lookups answer for good,
 * missing and damaged input. Each test writes its folders first, calls initHouseObjects() and then
 * queries the table; later changes on disk count only after another call. ElementWriter signs what
 * it writes, so a test that wants a failure signs the wrong values or alters a file afterwards.
 * Signature failures arrive in loadingFailures and other complaints in problems, and many tests
 * check that the first list stays empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elementFixture.h"

namespace {

// Takes ownership of a new[] string, so use it only on results the caller must free, such as the
// three-argument getObjectDescription. The two-argument form is compared directly and not freed.
std::string take(char *inText) {
    std::string out = inText;
    delete[] inText;
    return out;
}

// Returns the names in the order listElementFolder gives them. They are copied to std::string
// first, because freeStringVector releases the list.
std::vector<std::string> listing(const std::string &inFolder) {
    SimpleVector<char *> *names = listElementFolder(inFolder.c_str());
    std::vector<std::string> out;
    for (int i = 0; i < names->size(); i++) {
        out.push_back(*names->getElement(i));
    }
    freeStringVector(names);
    return out;
}

}  // namespace

using HouseObjects = ElementFixture;

// State 1 has no folder and 3, 5, -1 and 1000000 lie outside the table; all of them must answer
// exactly like state 0.
TEST_F(HouseObjects, MissingSlotsAndOutOfRangeStatesReadAsStateZero) {
    write.object("lamp", 5, "a lamp", {1, -1, 2});
    write.state("lamp", 5, 0, {"blocking"}, 1);
    // subInfo.txt is in neither signed text, so it can be added without signing again.
    folder.write("houseObjects/lamp/0/subInfo.txt", "\"dark lamp\"");
    write.state("lamp", 5, 2, {"powered", "neverFade"}, 2);
    folder.write("houseObjects/lamp/2/subInfo.txt", "\"lit lamp\"");
    initHouseObjects();

    EXPECT_TRUE(reports().loadingFailures.empty());
    // The count follows the highest state folder, 2, plus one; the gap at 1 is included. ASSERT is
    // used because the checks below rest on this size.
    ASSERT_EQ(getNumObjectStates(5), 3);
    for (int state : {1, 3, 5, -1, 1000000}) {
        // Compares pointers: the fallback is state 0's own record, not a copy with equal content.
        EXPECT_EQ(getObjectState(5, state), getObjectState(5, 0)) << state;
        EXPECT_TRUE(isPropertySet(5, state, blocking)) << state;
        EXPECT_FALSE(isPropertySet(5, state, powered)) << state;
        EXPECT_STREQ(getObjectDescription(5, state), "dark lamp") << state;
        EXPECT_EQ(getObjectSprite(5, 0, state), getObjectSprite(5, 0, 0)) << state;
    }
    EXPECT_TRUE(isPropertySet(5, 2, powered));
    EXPECT_FALSE(isPropertySet(5, 2, blocking));
    EXPECT_STREQ(getObjectDescription(5, 2), "lit lamp");
    EXPECT_EQ(getNumOrientations(5, 2), 2);
    // isPropertyEverSet looks across states: powered comes from state 2 and blocking from state 0.
    EXPECT_TRUE(isPropertyEverSet(5, powered));
    EXPECT_TRUE(isPropertyEverSet(5, blocking));
    EXPECT_FALSE(isPropertyEverSet(5, wall));
}

TEST_F(HouseObjects, FrameCountsAfterDoubling) {
    // 32 x 96: three frames of 64 x 64 once doubled.
    write.object("strip", 3, "strip", {3});
    // With 0 orientations only the properties and their signature are written, so front.tga below
    // is the only picture in the folder.
    write.state("strip", 3, 0, {}, 0);
    // A frame is as high as the strip is wide: 96 / 32 gives 3 frames, the count signed for this
    // slot.
    folder.write("houseObjects/strip/0/front.tga", makeSolidTGA(32, 96, 0x102030));
    // 17 frames: only 16 are kept.
    write.object("long", 4, "long", {16});
    write.state("long", 4, 0, {}, 0);
    // The object is signed with 16 orientations although the strip holds 17, so the signature is
    // checked against the frames kept, not those in the file.
    folder.write("houseObjects/long/0/front.tga", makeSolidTGA(16, 16 * 17, 0x102030));
    // Not a whole number of frames: the remainder is ignored.
    write.object("odd", 6, "odd", {2});
    write.state("odd", 6, 0, {}, 0);
    // 40 / 16 leaves two whole frames and 8 spare rows, and the signature has to say 2.
    folder.write("houseObjects/odd/0/front.tga", makeSolidTGA(16, 40, 0x102030));
    initHouseObjects();

    EXPECT_TRUE(reports().loadingFailures.empty());
    EXPECT_EQ(getNumOrientations(3, 0), 3);
    for (int o = 0; o < 3; o++) {
        EXPECT_EQ(getSpriteWidth(getObjectSprite(3, o, 0)), 64);
        EXPECT_EQ(getSpriteHeight(getObjectSprite(3, o, 0)), 64);
    }
    EXPECT_EQ(getNumOrientations(4, 0), 16);
    EXPECT_EQ(getNumOrientations(6, 0), 2);
    // Orientations outside the strip read as orientation 0.
    EXPECT_EQ(getObjectSprite(3, 3, 0), getObjectSprite(3, 0, 0));
    EXPECT_EQ(getObjectSprite(3, -1, 0), getObjectSprite(3, 0, 0));
    // The strip is one solid colour, so this compares handles, not pixels: each orientation has a
    // sprite of its own.
    EXPECT_NE(getObjectSprite(3, 2, 0), getObjectSprite(3, 0, 0));
}

// A layer is kept only if it has as many frames as the front, since one orientation index is used
// for all of them. Every front here has 4 frames, so a layer 16 wide must be 64 high.
TEST_F(HouseObjects, BehindAndUnderLayersMustMatchTheFrontsOrientations) {
    write.object("door", 10, "door", {4, 4, 4});
    // State 0: behind matches, under matches.
    write.state("door", 10, 0, {}, 4);
    folder.write("houseObjects/door/0/door_behind.tga", makeSolidTGA(16, 64, 0x111111));
    folder.write("houseObjects/door/0/door_under.tga", makeSolidTGA(16, 64, 0x222222));
    // State 1: behind has 2 frames; reading stops, so the good under layer
    // is not marked either.
    write.state("door", 10, 1, {}, 4);
    folder.write("houseObjects/door/1/door_behind.tga", makeSolidTGA(16, 32, 0x111111));
    folder.write("houseObjects/door/1/door_under.tga", makeSolidTGA(16, 64, 0x222222));
    // State 2: no behind layer, under has 1 frame.
    write.state("door", 10, 2, {}, 4);
    folder.write("houseObjects/door/2/door_under.tga", makeSolidTGA(16, 16, 0x222222));
    initHouseObjects();

    EXPECT_TRUE(isBehindSpritePresent(10, 0));
    EXPECT_TRUE(isUnderSpritePresent(10, 0));
    // Orientation 3 is the last frame, so this shows that the whole strip was cut up and not just
    // its start.
    EXPECT_NE(getObjectSpriteBehind(10, 3, 0), nullptr);
    EXPECT_NE(getObjectSpriteUnder(10, 3, 0), nullptr);

    EXPECT_FALSE(isBehindSpritePresent(10, 1));
    EXPECT_FALSE(isUnderSpritePresent(10, 1));
    // The number in the report is the frame count of the layer, here 32 / 16 = 2, not that of the
    // front.
    EXPECT_TRUE(reports().anyProblemContains("door/1/door_behind.tga: orientations (2)"));

    EXPECT_FALSE(isBehindSpritePresent(10, 2));
    EXPECT_FALSE(isUnderSpritePresent(10, 2));
    EXPECT_TRUE(reports().anyProblemContains("door/2/door_under.tga: orientations (1)"));
    // A mismatch is not a signature failure: the game still starts.
    EXPECT_TRUE(reports().loadingFailures.empty());
}

// Both states have a four-frame front and differ only in darkHaloBehind, so the flag alone decides
// whether halos are made.
TEST_F(HouseObjects, HalosOnlyForDarkHaloBehindAtTwiceTheDoubledSize) {
    write.object("dog", 80, "dog", {4, 4});
    write.state("dog", 80, 0, {"mobile", "darkHaloBehind"}, 4);
    write.state("dog", 80, 1, {"mobile"}, 4);
    initHouseObjects();

    EXPECT_TRUE(getObjectState(80, 0)->haloGenerated);
    for (int o = 0; o < 4; o++) {
        SpriteHandle halo = getObjectHaloSprite(80, o, 0);
        ASSERT_NE(halo, nullptr);
        // A 16-pixel frame is doubled to 32, and the halo is twice that, 64.
        EXPECT_EQ(getSpriteWidth(halo), 64);
        EXPECT_EQ(getSpriteHeight(halo), 64);
    }
    EXPECT_FALSE(getObjectState(80, 1)->haloGenerated);
    EXPECT_EQ(getObjectHaloSprite(80, 0, 1), nullptr);
}

TEST_F(HouseObjects, GroupWithIsOneWayAndUnknownNamesMatchNothing) {
    // Both names go into the signed text, the unknown one included, so a name that matches no
    // object does not break the signature.
    write.object("brick", 2, "brick", {16}, {"steel", "nosuchwall"});
    write.state("brick", 2, 0, {"wall"}, 16);
    write.object("steel", 3, "steel", {16});
    write.state("steel", 3, 0, {"wall"}, 16);
    initHouseObjects();

    EXPECT_TRUE(reports().loadingFailures.empty());
    // Only brick lists the other, so steel counts as grouped with brick but not the other way
    // round.
    EXPECT_TRUE(isInGroup(2, 3));
    EXPECT_FALSE(isInGroup(3, 2));
    EXPECT_TRUE(isInGroup(2, 2));
    // An id is in its own group even when no object has it; equality alone is enough.
    EXPECT_TRUE(isInGroup(424242, 424242));
    // getObjectID answers -1 for an unknown name, so this makes sure that "nosuchwall" does not
    // turn -1 into a member of brick's group.
    EXPECT_FALSE(isInGroup(2, -1));
    EXPECT_FALSE(isInGroup(424242, 2));
}

// Two folders share id 9. Lookup by id gives the one loaded last, while lookup by name and the
// full list still see both.
TEST_F(HouseObjects, LaterDuplicateIdWinsTheMapBothStayLoaded) {
    write.object("first", 9, "one", {1});
    write.state("first", 9, 0, {}, 1);
    write.object("second", 9, "two", {1});
    write.state("second", 9, 0, {}, 1);
    initHouseObjects();

    // The load order is that of the folder listing, so the test reads it instead of assuming that
    // "first" comes before "second".
    std::vector<std::string> order = listing(path("houseObjects"));
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(getNumHouseObjectRecords(), 2);
    EXPECT_STREQ(getObjectName(9), order[1].c_str());
    // Name lookup finds the first in load order.
    EXPECT_EQ(getObjectID(order[0].c_str()), 9);
    int count;
    int *ids = getFullObjectIDList(&count);
    // The list has one entry per loaded record, not per distinct id, so 9 appears twice. The
    // caller owns the array.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ids[0], 9);
    EXPECT_EQ(ids[1], 9);
    delete[] ids;
}

TEST_F(HouseObjects, WifeOwnsFillsThePossessiveOnly) {
    write.object("cat", 81, "%s dog", {1, 1});
    write.state("cat", 81, 0, {"wifeOwns"}, 1);
    write.state("cat", 81, 1, {}, 1);
    write.object("trap", 82, "%s%s trap 100%", {1});
    write.state("trap", 82, 0, {"wifeOwns"}, 1);
    initHouseObjects();

    // The name is made possessive before it is filled in: one ending in "s" gets only the
    // apostrophe, others get "'s".
    EXPECT_EQ(take(getObjectDescription(81, 0, "Agnes")), "Agnes' dog");
    EXPECT_EQ(take(getObjectDescription(81, 0, "Maria")), "Maria's dog");
    // Without wifeOwns the text is copied unchanged.
    EXPECT_EQ(take(getObjectDescription(81, 1, "Maria")), "%s dog");
    // Extra conversions and stray "%" are copied literally.
    EXPECT_EQ(take(getObjectDescription(82, 0, "Maria")), "Maria's%s trap 100%");
    // An unknown id still yields an allocated empty string, not null, so the caller can free the
    // result in every case.
    EXPECT_EQ(take(getObjectDescription(5555, 0, "Maria")), "");
}

// Words may be separated by newlines, tabs or several spaces. They must match whole and in case,
// so "Blocking" and "walls" set nothing.
TEST_F(HouseObjects, PropertyWordsSetExactlyTheKnownFlags) {
    write.object("thing", 7, "thing", {1});
    write.state("thing", 7, 0, {"blocking", "wall"}, 1);
    // Same flags, plus a word no property has (the signature is over flags).
    folder.write("houseObjects/thing/0/properties.txt", "blocking\n wall   Blocking\twalls");
    initHouseObjects();

    EXPECT_TRUE(reports().loadingFailures.empty());
    // Goes through every property, so a flag set by mistake shows up as well as one that is
    // missing.
    for (int p = 0; p < endPropertyID; p++) {
        bool expected = p == blocking || p == wall;
        EXPECT_EQ(isPropertySet(7, 0, (propertyID)p), expected) << getPropertyName((propertyID)p);
    }
    EXPECT_EQ(mapNameToID("conductiveInternal"), conductiveInternal);
    // endPropertyID is one past the last property and doubles as the "not found" answer, here for
    // wrong case and for an empty name.
    EXPECT_EQ(mapNameToID("Wall"), endPropertyID);
    EXPECT_EQ(mapNameToID(""), endPropertyID);
    EXPECT_STREQ(getPropertyName(signedSprite), "signedSprite");
}

// Three objects each break a signature in a different way beside one good object. Failures must be
// reported one by one without stopping the load or dropping the object.
TEST_F(HouseObjects, SignatureFailuresNameTheFolderAndLoadingGoesOn) {
    write.object("good", 1, "good", {1});
    write.state("good", 1, 0, {"blocking"}, 1);
    // Object signature over the wrong orientation count.
    write.object("badObject", 2, "bad", {4});
    // The state has one frame while the object was signed for 4, so only the object signature
    // fails; the properties signature still fits.
    write.state("badObject", 2, 0, {}, 1);
    // Properties signature in lower case.
    write.object("badProps", 3, "bad", {1});
    write.state("badProps", 3, 0, {"deadly"}, 1);
    std::string sig = folder.read("houseObjects/badProps/0/propertiesSignature.txt");
    // The digits stay the same and only the letters change case, so the comparison has to be
    // case-sensitive for this to fail.
    for (char &c : sig) {
        c = (char)tolower(c);
    }
    folder.write("houseObjects/badProps/0/propertiesSignature.txt", sig);
    // Missing properties signature.
    write.object("noProps", 4, "bad", {1});
    write.state("noProps", 4, 0, {}, 1);
    folder.remove("houseObjects/noProps/0/propertiesSignature.txt");
    initHouseObjects();

    const std::vector<std::string> &failures = reports().loadingFailures;
    EXPECT_EQ(failures.size(), 3u);
    // translate returns its key unchanged, so the message starts with the key itself. An object
    // failure names the object folder, a properties failure the state folder.
    EXPECT_TRUE(
        reports().anyFailureContains("badObjectSignature\n" + path("houseObjects/badObject")));
    EXPECT_TRUE(
        reports().anyFailureContains("badPropertiesSignature\n" + path("houseObjects/badProps/0")));
    EXPECT_TRUE(
        reports().anyFailureContains("badPropertiesSignature\n" + path("houseObjects/noProps/0")));
    // Every object is still loaded, with its properties.
    EXPECT_EQ(getNumHouseObjectRecords(), 4);
    EXPECT_TRUE(isPropertySet(3, 0, deadly));
    EXPECT_TRUE(isPropertySet(1, 0, blocking));
}

TEST_F(HouseObjects, SpriteSignatureCheckedOnlyForSignedSprites) {
    write.object("vault", 999, "vault", {1, 1});
    write.state("vault", 999, 0, {"mandatory", "signedSprite"}, 1);
    std::string sprite = folder.read("houseObjects/vault/0/sprite.tga");
    // The sprite signature covers the id, the state, the digest of the whole picture file and the
    // key. The inner digest is used without the newline that ends a signature file.
    folder.write("houseObjects/vault/0/spriteSignature.txt",
                 digestOf("999 0 " + digestOf(sprite) + " " + testSignatureKey) + "\n");
    // Not signed: an absent or wrong sprite signature does not matter.
    write.state("vault", 999, 1, {"mandatory"}, 1);
    folder.write("houseObjects/vault/1/spriteSignature.txt", "WRONG");
    initHouseObjects();
    EXPECT_TRUE(reports().loadingFailures.empty());

    // Changing one pixel of the signed sprite breaks it.
    sprite[sprite.size() - 1] ^= 0x01;
    // The altered byte is the last one in the file, the red value of the bottom right pixel, and
    // spriteSignature.txt still holds the digest of the old picture.
    folder.write("houseObjects/vault/0/sprite.tga", sprite);
    // Reports pile up across loads, so they are cleared to count only what the second load brings.
    reports().clear();
    initHouseObjects();
    // Exactly one failure: state 1 still has its wrong sprite signature and must stay unreported.
    // ASSERT protects the [0] below from an empty list.
    ASSERT_EQ(reports().loadingFailures.size(), 1u);
    EXPECT_EQ(reports().loadingFailures[0], "badSpriteSignature\n" + path("houseObjects/vault/0"));
}

// The one loaded object has id 0, so a lookup that fell back to id 0 for an unknown id would show
// up as a wrong name or a set flag.
TEST_F(HouseObjects, UnknownIdsStatesAndOrientationsNeverReachOutside) {
    write.object("floor", 0, "floor", {1});
    write.state("floor", 0, 0, {"blocking"}, 1);
    initHouseObjects();

    // Covers both neighbours of id 0, values around and beyond the id limit, and both ends of int.
    // The smallest is written as a subtraction because 2147483648 does not fit an int.
    for (int id : {-1, 1, 1000, 1000001, -2147483647 - 1, 2147483647}) {
        EXPECT_FALSE(isObjectIDKnown(id));
        // Text lookups answer an empty string and sprite lookups null, so callers have to test
        // only sprites for null.
        EXPECT_STREQ(getObjectName(id), "") << id;
        EXPECT_STREQ(getObjectDescription(id, 0), "") << id;
        EXPECT_EQ(getNumObjectStates(id), 0) << id;
        EXPECT_EQ(getNumOrientations(id, 3), 0) << id;
        EXPECT_EQ(getObjectSprite(id, 5, 3), nullptr) << id;
        EXPECT_EQ(getObjectSpriteBehind(id, 0, 0), nullptr) << id;
        EXPECT_EQ(getObjectSpriteUnder(id, 0, 0), nullptr) << id;
        EXPECT_EQ(getObjectHaloSprite(id, 0, 0), nullptr) << id;
        EXPECT_FALSE(isBehindSpritePresent(id, 0)) << id;
        EXPECT_FALSE(isPropertySet(id, 0, blocking)) << id;
        EXPECT_FALSE(isPropertyEverSet(id, blocking)) << id;
    }
    // endPropertyID is no property, so even for a known object it must read as not set.
    EXPECT_FALSE(isPropertySet(0, 0, endPropertyID));
    EXPECT_FALSE(isPropertyEverSet(0, endPropertyID));
    EXPECT_EQ(getObjectID("nothing"), -1);
    EXPECT_EQ(getObjectID(nullptr), -1);
}

// 1000000 is the highest id accepted and 1000001 the first one refused. A skipped object or state
// folder is reported as a problem, not as a loading failure.
TEST_F(HouseObjects, OutOfRangeIdsAndStateFoldersAreSkippedWithAReport) {
    write.object("huge", 1000001, "huge", {1});
    write.state("huge", 1000001, 0, {}, 1);
    write.object("negative", -3, "negative", {1});
    write.state("negative", -3, 0, {}, 1);
    write.object("edge", 1000000, "edge", {1});
    write.state("edge", 1000000, 0, {}, 1);
    // State folder 10000 is skipped, "07" and "x" are no state folders.
    write.object("many", 8, "many", {1, 1});
    write.state("many", 8, 0, {}, 1);
    write.state("many", 8, 1, {}, 1);
    // The signature of "many" lists two slots, so it fits only if folder 10000 is left out of the
    // count.
    write.state("many", 8, 10000, {}, 1);
    folder.makeFolder("houseObjects/many/07");
    folder.makeFolder("houseObjects/many/x");
    // No info.txt: skipped silently.
    folder.makeFolder("houseObjects/noinfo/0");
    initHouseObjects();

    EXPECT_FALSE(isObjectIDKnown(1000001));
    EXPECT_FALSE(isObjectIDKnown(-3));
    EXPECT_TRUE(isObjectIDKnown(1000000));
    EXPECT_TRUE(reports().anyProblemContains(path("houseObjects/huge") + ": object id 1000001"));
    EXPECT_TRUE(reports().anyProblemContains(path("houseObjects/negative") + ": object id -3"));
    EXPECT_TRUE(reports().anyProblemContains(path("houseObjects/many/10000") + ": state folder"));
    EXPECT_FALSE(reports().anyProblemContains("noinfo"));
    EXPECT_EQ(getNumObjectStates(8), 2);
    EXPECT_TRUE(reports().loadingFailures.empty());
    // Only "edge" and "many" remain; the skipped folders leave no record behind.
    EXPECT_EQ(getNumHouseObjectRecords(), 2);
}

TEST_F(HouseObjects, StateWithoutPictureIsAnEmptySlot) {
    // The second slot is signed with 0 orientations: without a picture the folder contributes no
    // frames but still takes up a slot.
    write.object("ghost", 12, "ghost", {1, 0});
    write.state("ghost", 12, 0, {"blocking"}, 1);
    write.state("ghost", 12, 1, {"deadly"}, 0);
    initHouseObjects();
    EXPECT_TRUE(reports().loadingFailures.empty());
    // The empty slot counts as a state, yet reading it gives state 0's answers: deadly, its own
    // property, is hidden and blocking shows through.
    EXPECT_EQ(getNumObjectStates(12), 2);
    EXPECT_FALSE(isPropertySet(12, 1, deadly));
    EXPECT_TRUE(isPropertySet(12, 1, blocking));
    // Still counted as ever set: the slot was read.
    EXPECT_TRUE(isPropertyEverSet(12, deadly));
}

// State 0 shows its own subInfo text. In state 1 the blockSubInfo property makes the loader pass
// over subInfo.txt and use the description from info.txt.
TEST_F(HouseObjects, BlockSubInfoUsesTheObjectDescription) {
    write.object("floor", 0, "plain floor", {1, 1});
    write.state("floor", 0, 0, {}, 1);
    folder.write("houseObjects/floor/0/subInfo.txt", "\"editor floor\"");
    write.state("floor", 0, 1, {"blockSubInfo"}, 1);
    folder.write("houseObjects/floor/1/subInfo.txt", "\"ignored\"");
    initHouseObjects();
    EXPECT_STREQ(getObjectDescription(0, 0), "editor floor");
    EXPECT_STREQ(getObjectDescription(0, 1), "plain floor");
}

// The second load runs without freeing the first, so initHouseObjects itself has to drop the old
// table. Otherwise id 1 would survive although its folder is gone.
TEST_F(HouseObjects, ReloadingReplacesTheTable) {
    write.object("a", 1, "a", {1});
    write.state("a", 1, 0, {}, 1);
    initHouseObjects();
    folder.remove("houseObjects/a");
    write.object("b", 2, "b", {1});
    write.state("b", 2, 0, {}, 1);
    initHouseObjects();
    EXPECT_FALSE(isObjectIDKnown(1));
    EXPECT_TRUE(isObjectIDKnown(2));
    EXPECT_EQ(getNumHouseObjectRecords(), 1);
}

// Two cases: the element folder exists without a houseObjects folder, and the element folder
// itself does not exist. Neither counts as a loading failure.
TEST_F(HouseObjects, MissingFoldersLeaveTheTableEmpty) {
    initHouseObjects();
    EXPECT_EQ(getNumHouseObjectRecords(), 0);
    setGameElementsFolder(path("nowhere").c_str());
    initHouseObjects();
    EXPECT_EQ(getNumHouseObjectRecords(), 0);
    EXPECT_TRUE(reports().loadingFailures.empty());
}

TEST_F(HouseObjects, SkippedIdsAreLoggedByDefault) {
    write.object("huge", 2000000, "huge", {1});
    write.state("huge", 2000000, 0, {}, 1);
    // Removes the handler that SetUp installed. Without one, problems go to standard output, so
    // capturing has to start before the load.
    setElementProblemHandler(nullptr);
    testing::internal::CaptureStdout();
    initHouseObjects();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find(path("houseObjects/huge") + ": object id 2000000 is outside"),
              std::string::npos)
        << printed;
    EXPECT_FALSE(isObjectIDKnown(2000000));
}
