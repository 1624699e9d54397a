/*
 * Builds element folders on disk for the loader tests and gathers what the loaders report about
 * them. ElementWriter composes the text each signature covers, runs it through digestOf and stores
 * the results through TempFolder::write, which creates parent folders as needed. The signed text
 * must match the loader's own byte for byte, spaces included, so a change to a format here has to
 * go together with one in the loader. Loading failures and problems collect in one static
 * LoaderReports object, which keeps growing until clear() is called.
 */
#include "elementTestSupport.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "elements/gameElements.h"
#include "ostrakit/crypto/hashes/sha1.h"
#include "ostrakit/game/game.h"

// The fixtures are signed with a key of their own, kept beside the tests
// like the deployment's key is kept in its configuration.
static std::string readFixtureSignatureKey() {
    // The path is joined by literal concatenation at compile time, so BRICKLORE_SOURCE_DIR has to
    // be a string literal itself.
    std::ifstream in(BRICKLORE_SOURCE_DIR "/tests/elements/fixtureSignatureKey.ini");
    std::string key;
    in >> key;
    // Reading with >> stops at white space, so a trailing newline does not count. A missing file
    // leaves the key empty and ends here too. This runs during static initialization, before a
    // test could report the failure, hence the abort.
    if (key.size() != 28) {
        fprintf(stderr, "fixture signature key missing or not 28 characters\n");
        abort();
    }
    return key;
}

// Must stay above testSignatureKey: statics in one source file are initialized in order of
// definition, and the pointer below refers to this string's buffer. The string is const, so the
// pointer stays valid.
static const std::string fixtureSignatureKey = readFixtureSignatureKey();
const char *testSignatureKey = fixtureSignatureKey.c_str();

namespace {

LoaderReports theReports;

// Creates each level in turn: "/tmp/a/b" makes "/tmp/", "/tmp/a/" and "/tmp/a/b/". The result of
// mkdir is not looked at, because it also fails for levels that already exist.
void mkdirs(const std::string &inPath) {
    std::string partial;
    std::stringstream parts(inPath);
    std::string piece;
    // Splitting at "/" turns the leading slash into an empty piece that the loop skips, so the
    // root is put back here. Without it an absolute path would be created below the working
    // directory.
    if (!inPath.empty() && inPath[0] == '/') {
        partial = "/";
    }
    while (std::getline(parts, piece, '/')) {
        if (piece.empty()) {
            continue;
        }
        partial += piece + "/";
        mkdir(partial.c_str(), 0755);
    }
}

// The index of a name is the position of its flag in the signed text. Moving an entry changes the
// digests of states that use it, and they would no longer agree with the loader's order.
const char *propertyOrder[40] = {"permanent",
                                 "mandatory",
                                 "family",
                                 "deadFamily",
                                 "wife",
                                 "son",
                                 "daughter",
                                 "blocking",
                                 "visionBlocking",
                                 "shadowMaking",
                                 "underLayerShaded",
                                 "structural",
                                 "wall",
                                 "neverFade",
                                 "deadly",
                                 "deadlyAdjacent",
                                 "stuck",
                                 "noAutoRevert",
                                 "powered",
                                 "conductive",
                                 "conductiveLeftToRight",
                                 "conductiveTopToBottom",
                                 "conductiveInternal",
                                 "mobile",
                                 "sleeping",
                                 "forceUnderShadows",
                                 "noDropShadow",
                                 "darkHaloBehind",
                                 "mobileBlocking",
                                 "playerSeeking",
                                 "playerAvoiding",
                                 "playerFacing",
                                 "playerFacingAway",
                                 "interactingWithPlayer",
                                 "wifeOwns",
                                 "noFamilyStartHere",
                                 "onTopOfPlayer",
                                 "thinShroud",
                                 "blockSubInfo",
                                 "signedSprite"};

}  // namespace

// The platform services the loaders call.
const char *translate(const char *inKey) { return inKey; }

// Records the message and returns, so loading carries on and one run can gather several failures.
void loadingFailed(const char *inMessage) { theReports.loadingFailures.push_back(inMessage); }

LoaderReports &reports() { return theReports; }

// A plain, case-sensitive substring search, so a test can give just the end of a path and the
// start of a problem.
bool LoaderReports::anyProblemContains(const std::string &inText) const {
    for (const std::string &p : problems) {
        if (p.find(inText) != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool LoaderReports::anyFailureContains(const std::string &inText) const {
    for (const std::string &p : loadingFailures) {
        if (p.find(inText) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and the name is
// taken from that buffer afterwards.
TempFolder::TempFolder() {
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/bricklore-el-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // The characters copied from the string come without a terminating zero, which mkdtemp needs.
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    mPath = buffer.data();
}

// A failed removal is only printed: a destructor is noexcept by default, so throwing here would
// end the whole test run.
TempFolder::~TempFolder() {
    std::string command = "rm -rf '" + mPath + "'";
    if (system(command.c_str()) != 0) {
        fprintf(stderr, "could not remove %s\n", mPath.c_str());
    }
}

void TempFolder::write(const std::string &inRelative, const std::string &inContent) const {
    std::string full = mPath + "/" + inRelative;
    size_t slash = full.rfind('/');
    mkdirs(full.substr(0, slash));
    // Truncating lets a test replace a file that ElementWriter wrote earlier, and binary mode
    // keeps picture bytes unchanged.
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << inContent;
}

void TempFolder::makeFolder(const std::string &inRelative) const {
    mkdirs(mPath + "/" + inRelative);
}

// Works for a file as well as for a folder with content. With -f a path that does not exist counts
// as success.
void TempFolder::remove(const std::string &inRelative) const {
    std::string command = "rm -rf '" + mPath + "/" + inRelative + "'";
    if (system(command.c_str()) != 0) {
        fprintf(stderr, "could not remove %s\n", inRelative.c_str());
    }
}

// A file that cannot be opened reads as an empty string, the same as an empty file; use exists()
// to tell them apart.
std::string TempFolder::read(const std::string &inRelative) const {
    std::ifstream in(mPath + "/" + inRelative, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TempFolder::exists(const std::string &inRelative) const {
    struct stat info;
    return stat((mPath + "/" + inRelative).c_str(), &info) == 0;
}

// An 18-byte header followed by three bytes per pixel, so 16 x 16 gives 18 + 768 = 786 bytes.
// Sizes are stored low byte first: a width of 300 becomes 0x2C, 0x01.
std::string makeTGA(int inWidth, int inHeight, std::function<unsigned int(int, int)> inPixel) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = (char)(inWidth & 0xFF);
    bytes[13] = (char)(inWidth >> 8);
    bytes[14] = (char)(inHeight & 0xFF);
    bytes[15] = (char)(inHeight >> 8);
    bytes[16] = 24;
    // Bit 5 of the descriptor puts the origin at the top, which lets the loop below write the rows
    // from y = 0 downwards.
    bytes[17] = 0x20;
    for (int y = 0; y < inHeight; y++) {
        for (int x = 0; x < inWidth; x++) {
            unsigned int rgb = inPixel(x, y);
            // TGA stores blue, green, red, so the lowest byte of 0xRRGGBB goes first.
            bytes += (char)(rgb & 0xFF);
            bytes += (char)((rgb >> 8) & 0xFF);
            bytes += (char)((rgb >> 16) & 0xFF);
        }
    }
    return bytes;
}

std::string makeSolidTGA(int inWidth, int inHeight, unsigned int inRGB) {
    return makeTGA(inWidth, inHeight, [inRGB](int, int) { return inRGB; });
}

// The digest comes back as an array the caller owns, so it is copied and then released with
// delete[].
std::string digestOf(const std::string &inText) {
    char *digest = computeSHA1Digest((const unsigned char *)inText.data(), (int)inText.size());
    std::string out = digest;
    delete[] digest;
    return out;
}

// {"permanent", "family"} gives "101" followed by 37 zeros. The order and repetition of names make
// no difference, and an unknown name sets no flag.
std::string flagString(const std::vector<std::string> &inProperties) {
    std::string flags(40, '0');
    for (const std::string &name : inProperties) {
        for (int p = 0; p < 40; p++) {
            if (name == propertyOrder[p]) {
                flags[p] = '1';
            }
        }
    }
    return flags;
}

// The signed text is the id, slot count and group count, then each slot with its orientations,
// then the group names. Id 5 with slots {1, -1, 2} and no group gives "5 3 0 0 1 1 0 2 2 ",
// trailing space included. Unlike the other signatures here, this one does not contain the key.
void ElementWriter::object(const std::string &inName, int inID, const std::string &inDescription,
                           const std::vector<int> &inSlotOrientations,
                           const std::vector<std::string> &inGroupWith) {
    std::string folder = "houseObjects/" + inName + "/";
    mFolder.write(folder + "info.txt", std::to_string(inID) + " \"" + inDescription + "\"\n");
    std::string text = std::to_string(inID) + " " + std::to_string(inSlotOrientations.size()) +
                       " " + std::to_string(inGroupWith.size()) + " ";
    for (size_t s = 0; s < inSlotOrientations.size(); s++) {
        // A slot without folder is signed as 0 orientations but keeps its index, so later slots
        // are not renumbered.
        int count = inSlotOrientations[s] < 0 ? 0 : inSlotOrientations[s];
        text += std::to_string(s) + " " + std::to_string(count) + " ";
    }
    std::string groupFile;
    for (const std::string &name : inGroupWith) {
        text += name + " ";
        groupFile += name + "\n";
    }
    if (!inGroupWith.empty()) {
        mFolder.write(folder + "groupWith.txt", groupFile);
    }
    mFolder.write(folder + "objectSignature.txt", digestOf(text) + "\n");
}

// The signature covers the 40 flags, not the words in properties.txt, so a test may reword that
// file without signing again as long as the same flags result.
void ElementWriter::state(const std::string &inObject, int inID, int inState,
                          const std::vector<std::string> &inProperties, int inOrientations) {
    std::string folder = "houseObjects/" + inObject + "/" + std::to_string(inState) + "/";
    std::string words;
    for (const std::string &p : inProperties) {
        words += p + " ";
    }
    mFolder.write(folder + "properties.txt", words + "\n");
    mFolder.write(folder + "propertiesSignature.txt",
                  digestOf(std::to_string(inID) + " " + std::to_string(inState) + " " +
                           flagString(inProperties) + " " + testSignatureKey) +
                      "\n");
    // With 0 orientations no picture is written, which gives a state without one or leaves room
    // for a test's own strip.
    if (inOrientations > 0) {
        // The bottom left pixel of each frame is 0xFF00FF. Adding y to the other pixels makes rows
        // differ, and so frames too.
        mFolder.write(folder + "sprite.tga", makeTGA(16, 16 * inOrientations, [](int x, int y) {
                          return (x == 0 && y % 16 == 15) ? 0xFF00FFu : 0x806040u + (unsigned)y;
                      }));
    }
}

// The reach signature is written even without reach.txt and covers inReach either way, so the
// caller decides which reach the loader must arrive at for the signature to fit.
void ElementWriter::tool(const std::string &inName, int inID, int inReach, bool inWriteReachFile) {
    std::string folder = "tools/" + inName + "/";
    mFolder.write(folder + "info.txt", std::to_string(inID) + " \"a " + inName + "\"");
    mFolder.write(folder + "plural.txt", "\"" + inName + "s\"");
    if (inWriteReachFile) {
        mFolder.write(folder + "reach.txt", std::to_string(inReach) + "\n");
    }
    mFolder.write(
        folder + "reachSignature.txt",
        digestOf(std::to_string(inID) + " " + std::to_string(inReach) + " " + testSignatureKey) +
            "\n");
    mFolder.write(folder + inName + ".tga", makeSolidTGA(16, 16, 0x336699));
}

void ElementWriter::painting(const std::string &inName, int inID, int inSize) {
    std::string folder = "gallery/" + inName + "/";
    mFolder.write(folder + "info.txt", std::to_string(inID) + " \"" + inName + " in oil\"");
    mFolder.write(folder + "picture.tga", makeSolidTGA(inSize, inSize, 0xFFFFFF));
}

// inText is not parsed, so inRules has to repeat its records for the signature to fit. The rules
// are joined without a mark between them: {{1, 2}, {3, 4}} is signed as "1 2 3 4 " plus the key.
void ElementWriter::transitions(const std::string &inText,
                                const std::vector<std::vector<int>> &inRules) {
    mFolder.write("transitions.txt", inText);
    std::string text;
    for (const std::vector<int> &rule : inRules) {
        for (int value : rule) {
            text += std::to_string(value) + " ";
        }
    }
    text += testSignatureKey;
    mFolder.write("transitionsSignature.txt", digestOf(text) + "\n");
}
