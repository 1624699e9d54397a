// The authoring tool, run as a program over fixture folders.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>

#include "elementTestSupport.h"

namespace {

// Starts the data tool as a separate process on small folders built for each test, then judges it
// by its exit status, its printed text and the files it leaves. The fixture writes a complete
// signed data set in SetUp, and most tests damage one or more parts of it before running a command
// on it. Nearly all runs go through runTool, which returns status and text together. The commands
// tried are check, sign and contact-sheet.
struct ToolRun {
    int status;
    std::string output;
};

// Runs through a shell, which splits the arguments at spaces, so paths passed in must not contain
// any. Standard error is merged into the output because the tests search both as one text. A
// status of -1 means that the tool did not start or did not exit by itself.
ToolRun runTool(const std::string &inArguments) {
    std::string command = std::string(BRICKLORE_DATA_TOOL) + " " + inArguments + " 2>&1";
    ToolRun run = {-1, ""};
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t got;
    // Reads to the end before pclose is called. A tool with a long report would otherwise stall on
    // a full pipe or be cut off while still writing.
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        run.output.append(buffer, got);
    }
    int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, so the code has to be taken out of it. A
    // tool killed by a signal becomes -1, which matches neither the 0 nor the 1 that the tests
    // expect.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A plain search for a piece of text, so callers can leave out the parts of a line that vary or
// don't matter.
bool contains(const ToolRun &inRun, const std::string &inText) {
    return inRun.output.find(inText) != std::string::npos;
}

// A complete little data set (the fixed roles, walls that group, a trap, a
// tool, a painting and rules) signed with the fixture key.
class DataTool : public ::testing::Test {
  protected:
    TempFolder elements;
    TempFolder config;
    // Built on elements, so it must be declared after it: members are initialised in the order of
    // declaration.
    ElementWriter write{elements};

    void SetUp() override {
        // The key lies in its own folder, apart from the data being checked. The tests also put
        // their bad keys and one contact sheet there.
        config.write("signatureKey.ini", std::string(testSignatureKey) + "\n");
        write.object("floor", 0, "floor", {1});
        write.state("floor", 0, 0, {}, 1);
        write.object("start", 997, "doormat", {1});
        write.state("start", 997, 0, {}, 1);
        write.object("filler", 998, "rock", {16}, {"wall_brick"});
        write.state("filler", 998, 0, {"permanent", "blocking", "wall"}, 16);
        write.object("vault_goal", 999, "vault", {1});
        write.state("vault_goal", 999, 0, {"mandatory"}, 1);
        // The position in the list is the state number and the value its count of orientations,
        // with -1 for a state that doesn't exist. The robber thus has states 0, 1, 2 and 99 with 4
        // orientations each, and the loop below writes exactly those.
        std::vector<int> robberSlots(100, -1);
        robberSlots[0] = robberSlots[1] = robberSlots[2] = robberSlots[99] = 4;
        write.object("robber", 1000, "robber", robberSlots);
        for (int s : {0, 1, 2, 99}) {
            write.state("robber", 1000, s, {}, 4);
        }
        write.object("wall_brick", 2, "brick", {16}, {"filler"});
        write.state("wall_brick", 2, 0, {"wall", "blocking"}, 16);
        // State 1 is left out, so the list has a gap: three positions but only two state folders,
        // 0 and 2.
        write.object("pit", 40, "pit", {1, -1, 1});
        write.state("pit", 40, 0, {"deadly"}, 1);
        write.state("pit", 40, 2, {"stuck"}, 1);
        write.tool("plank", 302, 1);
        write.painting("sunset", 1);
        // The rules are given twice, as text and as the numbers they should parse to. "pit #
        // robber : 1 => 2" is 40, -1, 1000, 1, 2, where -1 stands for a state that the line
        // doesn't name. A change to one form needs the same change in the other.
        write.transitions("pit # robber : 1 => 2\nplank # pit => 2\n",
                          {{40, -1, 1000, 1, 2}, {302, -1, 40, -1, 2}});
    }

    // The arguments shared by the runs on intact keys. Tests that need another key file spell out
    // their arguments instead.
    std::string options() const {
        return "--elements " + elements.path() + " --key " + config.path() + "/signatureKey.ini";
    }
};

}  // namespace

TEST_F(DataTool, CleanDataPassesTheCheck) {
    // The baseline for the other tests: if the untouched fixture had a problem of its own, a
    // status of 1 elsewhere would prove nothing.
    ToolRun run = runTool("check " + options());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run, "check: no problems")) << run.output;
}

TEST_F(DataTool, SignWritesWhatTheLoadersAccept) {
    // Remove every signature, then let the tool write them again.
    std::string command = "find " + elements.path() + " -name '*Signature.txt' -delete";
    // Stops the test if the deletion fails, since old signatures left in place would make the
    // comparisons below pass without the tool writing anything.
    ASSERT_EQ(system(command.c_str()), 0);
    ToolRun before = runTool("check " + options());
    EXPECT_EQ(before.status, 1);
    EXPECT_TRUE(contains(before, elements.path() + "/houseObjects/pit/objectSignature.txt: "
                                                   "missing signature file"))
        << before.output;
    // The two kinds of folder report the loss differently: the object names the absent file, the
    // tool folder only a mismatch.
    EXPECT_TRUE(contains(before, elements.path() + "/tools/plank: signature mismatch"))
        << before.output;

    ToolRun sign = runTool("sign " + options());
    EXPECT_EQ(sign.status, 0) << sign.output;
    // Exactly what the fixture writer (the format written out by hand) had.
    EXPECT_EQ(elements.read("houseObjects/pit/objectSignature.txt"),
              digestOf("40 3 0 0 1 1 0 2 1 ") + "\n");
    // The id and reach of the plank, each followed by a space, then the key. The object signature
    // above is a digest of numbers alone, without the key.
    EXPECT_EQ(elements.read("tools/plank/reachSignature.txt"),
              digestOf(std::string("302 1 ") + testSignatureKey) + "\n");
    // All rules run together in file order, five numbers each, with the key once at the end.
    // Swapping two rules would therefore change the signature.
    EXPECT_EQ(elements.read("transitionsSignature.txt"),
              digestOf(std::string("40 -1 1000 1 2 302 -1 40 -1 2 ") + testSignatureKey) + "\n");

    ToolRun after = runTool("check " + options());
    EXPECT_EQ(after.status, 0) << after.output;
    // Signing data that is already signed must leave the files alone, so a second run reports that
    // it wrote none.
    ToolRun again = runTool("sign " + options());
    EXPECT_TRUE(contains(again, "sign: 0 files written")) << again.output;
}

TEST_F(DataTool, ReportsEveryKindOfProblemWithItsPath) {
    const std::string root = elements.path();
    // Unknown property word (the flags, and so the signature, stay right).
    elements.write("houseObjects/wall_brick/0/properties.txt", "wall blocking bloking\n");
    // Id shared by an object and a tool; an id in the trigger range.
    write.object("crate", 302, "crate", {1});
    // Crate is complete and signed by the fixture writer, so that the id it shares with the plank
    // is what gets reported.
    write.state("crate", 302, 0, {}, 1);
    write.object("trigger_thing", 10003, "oops", {1});
    write.state("trigger_thing", 10003, 0, {}, 1);
    // Orientation count that is no allowed one, and a behind layer that differs.
    write.object("odd", 50, "odd", {3});
    write.state("odd", 50, 0, {}, 3);
    // One 16 x 16 frame behind a front picture with three orientations, so the counts differ as 1
    // against 3.
    elements.write("houseObjects/odd/0/odd_behind.tga", makeSolidTGA(16, 16, 0x101010));
    // Two objects with one id; a family description without "%s".
    write.object("twin", 60, "twin", {1});
    write.state("twin", 60, 0, {}, 1);
    write.object("wife", 61, "the wife", {1});
    write.state("wife", 61, 0, {"family", "wife", "mandatory"}, 1);
    // The same id as twin, in a folder of another name.
    write.object("twin_b", 60, "twin", {1});
    write.state("twin_b", 60, 0, {}, 1);
    // A rule that does not parse and one whose end state has no folder.
    elements.write("transitions.txt",
                   "pit # robber : 1 => 2\nplank # pit => 2\nplayer # pit => 7\nnonsense here\n");
    // A tool without plural; a missing info.txt; a non-decimal state folder.
    elements.remove("tools/plank/plural.txt");
    // Has a state folder but no info.txt. The other folder made here, 02, reads as the number 2
    // but is not how that number is written, and the real state 2 exists beside it.
    elements.makeFolder("houseObjects/noinfo/0");
    elements.makeFolder("houseObjects/pit/02");
    // Pictures of the wrong size for their slot.
    elements.write("houseObjects/floor/0/sprite.tga", makeSolidTGA(32, 32, 0x808080));
    // Larger than the 18 x 18 slot on both sides. The painting after it is wrong the other way, 30
    // x 30 where 32 x 32 is needed.
    elements.write("tools/plank/plank.tga", makeSolidTGA(24, 24, 0x808080));
    elements.write("gallery/sunset/picture.tga", makeSolidTGA(30, 30, 0x808080));
    // A stale signature.
    elements.write("houseObjects/pit/2/properties.txt", "stuck deadly\n");

    // A single run has to find all of it, so a check that stopped at its first problem would fail
    // this test.
    ToolRun run = runTool("check " + options());
    EXPECT_EQ(run.status, 1);
    // Paths begin below the data folder because its own location changes. The shared id of the
    // twins is matched by "also used by" alone, so it doesn't matter which twin is reported.
    const char *expected[] = {
        "/houseObjects/wall_brick/0/properties.txt: unknown property word 'bloking'",
        "/tools/plank: id 302 is also the house object",
        "/houseObjects/trigger_thing: id 10003 lies in 10000..10008",
        "/houseObjects/odd/0/sprite.tga: 3 orientations; use 1, 2, 4 or 16",
        "/houseObjects/odd/0/odd_behind.tga: orientations (1) don't match the front "
        "picture's (3)",
        "also used by",
        "/houseObjects/wife/info.txt: a family or wifeOwns description needs exactly one %s",
        "/transitions.txt: rule line does not parse: 'nonsense here'",
        "/transitions.txt: end state 7 of pit has no state folder with a picture",
        "/tools/plank/plural.txt: missing",
        "/houseObjects/noinfo/info.txt: missing info.txt",
        "/houseObjects/pit/02: folder name is not a plain decimal state number",
        "/houseObjects/pit/2: signature mismatch (badPropertiesSignature)",
        "/houseObjects/floor/0/sprite.tga: frames are 32 pixels wide",
        "/tools/plank/plank.tga: larger than the 18 x 18 slot",
        "/gallery/sunset/picture.tga: a painting fills its slot at 32 x 32",
    };
    // Expectations rather than assertions, so one run lists each missing line instead of just the
    // first.
    for (const char *line : expected) {
        EXPECT_TRUE(contains(run, line)) << "missing: " << line << "\n" << run.output;
    }
    EXPECT_TRUE(contains(run, root)) << run.output;
}

TEST_F(DataTool, MissingFixedRolesAreReported) {
    elements.remove("houseObjects/filler");
    // Removes one state and keeps the robber's other three, so the message has to name state 99
    // itself and not a missing robber.
    elements.remove("houseObjects/robber/99");
    ToolRun run = runTool("check " + options());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run, "no object with id 998 (the filler)")) << run.output;
    EXPECT_TRUE(contains(run, "the robber needs state 99 with 4 orientations")) << run.output;
}

TEST_F(DataTool, BadKeyFilesAreRefusedWithoutShowingTheKey) {
    // 12 characters where 28 are needed. The refusal may state the rule but must not repeat what
    // the file held.
    config.write("short.ini", "tooShortAKey\n");
    ToolRun run =
        runTool("check --elements " + elements.path() + " --key " + config.path() + "/short.ini");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run, "must be 28 printable characters")) << run.output;
    EXPECT_FALSE(contains(run, "tooShortAKey")) << run.output;

    ToolRun missing =
        runTool("sign --elements " + elements.path() + " --key " + config.path() + "/absent.ini");
    // A key file that doesn't exist must stop signing as well, before signatures could be written
    // without a proper key.
    EXPECT_EQ(missing.status, 1);

    // A different (valid) key: every keyed signature fails, and the key used
    // appears nowhere in the report.
    config.write("other.ini", "Another-Key-0123456789abcdef\n");
    // This key has the full 28 characters, so it passes the length rule and fails only when
    // signatures are compared.
    ToolRun other =
        runTool("check --elements " + elements.path() + " --key " + config.path() + "/other.ini");
    EXPECT_EQ(other.status, 1);
    EXPECT_TRUE(contains(other, "badReachSignature")) << other.output;
    // Looks for the beginning of the key only, so a report that printed it cut short would be
    // caught too.
    EXPECT_FALSE(contains(other, "Another-Key")) << other.output;
    EXPECT_FALSE(contains(other, testSignatureKey)) << other.output;
}

TEST_F(DataTool, ContactSheetGoesIntoTheBuildFolderByDefault) {
    // Run from another folder: nothing may land there.
    std::string expected = std::string(BRICKLORE_BUILD_DIR) + "/contactSheet.tga";
    struct stat info;
    // Remembers whether a sheet was already in the build folder, so that the cleanup at the end
    // deletes only a file this test brought into being.
    bool hadSheet = stat(expected.c_str(), &info) == 0;
    // Can't use runTool, which puts the tool first, because the change of folder must come before
    // it. The paths from options() have to hold from that folder too.
    std::string command =
        "cd " + config.path() + " && " + BRICKLORE_DATA_TOOL + " contact-sheet " + options();
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        output.append(buffer, got);
    }
    // Compares the whole wait status, which is 0 only for a normal exit with code 0.
    ASSERT_EQ(pclose(pipe), 0) << output;
    EXPECT_FALSE(config.exists("contactSheet.tga"));
    EXPECT_NE(output.find("written to " + expected), std::string::npos) << output;
    EXPECT_EQ(stat(expected.c_str(), &info), 0);
    if (!hadSheet) {
        remove(expected.c_str());
    }
}

TEST_F(DataTool, ContactSheetShowsThePictures) {
    // One object drawn in pure red: the sheet must hold red pixels.
    elements.write("houseObjects/floor/0/sprite.tga", makeSolidTGA(16, 16, 0xFF0000));
    std::string out = config.path() + "/sheet.tga";
    ToolRun run = runTool("contact-sheet " + options() + " --out " + out);
    ASSERT_EQ(run.status, 0) << run.output;
    std::string sheet = config.read("sheet.tga");
    // A TGA header is 18 bytes long, and the reads below reach up to byte 16 of it. Type 2, tested
    // next, is uncompressed true colour, so pixels can be read directly.
    ASSERT_GT(sheet.size(), 18u);
    EXPECT_EQ(sheet[2], 2);
    // Sizes are stored low byte first: bytes 64 and 1 make 64 + 256 = 320. Without the casts a
    // byte above 127 could turn negative and spoil the sum.
    int width = (unsigned char)sheet[12] | ((unsigned char)sheet[13] << 8);
    int height = (unsigned char)sheet[14] | ((unsigned char)sheet[15] << 8);
    int bytesPerPixel = (unsigned char)sheet[16] / 8;
    // An exact size proves that nothing stands between header and pixels or after them, so the
    // loops may start at byte 18.
    ASSERT_EQ(sheet.size(), 18u + (size_t)width * height * bytesPerPixel);
    int red = 0;
    for (size_t i = 18; i + 2 < sheet.size(); i += bytesPerPixel) {
        // Pixels are stored blue, green, red, so red is at i + 2. The cast is needed because 255
        // in a signed char reads as -1.
        if ((unsigned char)sheet[i + 2] == 255 && sheet[i + 1] == 0 && sheet[i] == 0) {
            red++;
        }
    }
    // A solid picture is all of the lower-left colour, so all transparent.
    EXPECT_EQ(red, 0);
    // Only the lower-left pixel is green here, since y counts down from the top. Green becomes the
    // transparent colour and the red around it has to show.
    elements.write("houseObjects/floor/0/sprite.tga", makeTGA(16, 16, [](int x, int y) {
                       return (x == 0 && y == 15) ? 0x00FF00u : 0xFF0000u;
                   }));
    run = runTool("contact-sheet " + options() + " --out " + out);
    ASSERT_EQ(run.status, 0) << run.output;
    sheet = config.read("sheet.tga");
    red = 0;
    // The 16 x 16 picture appears as 32 x 32, or 1024 pixels. The green corner takes 2 x 2 of
    // them, which leaves 1020 red.
    for (size_t i = 18; i + 2 < sheet.size(); i += bytesPerPixel) {
        if ((unsigned char)sheet[i + 2] == 255 && sheet[i + 1] == 0 && sheet[i] == 0) {
            red++;
        }
    }
    // Drawn at twice the size, every pixel but the transparent corner.
    EXPECT_EQ(red, 16 * 16 * 4 - 4);
}

TEST_F(DataTool, GraphicsFolderIsCheckedWhenGiven) {
    TempFolder graphics;
    // 120 pixels don't divide into 16 columns (7.5 each), while the height of 256 does fit 16
    // rows.
    graphics.write("font_8_16.tga", makeSolidTGA(120, 256, 0));
    graphics.write("buy.tga", makeSolidTGA(10, 9, 0));
    // Seven bytes, fewer than the header alone, so reading must fail before any size is known.
    graphics.write("frame.tga", "garbage");
    ToolRun run = runTool("check " + options() + " --graphics " + graphics.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run, graphics.path() + "/font_8_16.tga: a font must be a 16 x 16 grid"))
        << run.output;
    EXPECT_TRUE(contains(run, graphics.path() + "/buy.tga: the buy button is 9 x 9")) << run.output;
    EXPECT_TRUE(contains(run, graphics.path() + "/frame.tga: picture: too short")) << run.output;
    // This picture was not written above, so the tool must know by itself which names belong in
    // the folder.
    EXPECT_TRUE(contains(run, graphics.path() + "/skull.tga: missing picture")) << run.output;

    // A folder that was named but doesn't exist has to be reported, not passed over as if no
    // graphics had been given.
    ToolRun absent = runTool("check " + options() + " --graphics " + graphics.path() + "/none");
    EXPECT_TRUE(contains(absent, "missing graphics folder")) << absent.output;
}
