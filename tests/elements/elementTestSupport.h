// Fixture folders and capture of loader reports for the element tests.
#ifndef BRICKLORE_ELEMENT_TEST_SUPPORT_H
#define BRICKLORE_ELEMENT_TEST_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with its
// content when the object goes.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &path() const { return mPath; }

    // Writes a file (creating its folders) at a path relative to the folder.
    void write(const std::string &inRelative, const std::string &inContent) const;
    void makeFolder(const std::string &inRelative) const;
    void remove(const std::string &inRelative) const;
    std::string read(const std::string &inRelative) const;
    bool exists(const std::string &inRelative) const;

  private:
    std::string mPath;
};

// The bytes of an uncompressed 24-bit TGA, top row first; inPixel gives
// 0xRRGGBB for (x, y) with y = 0 the top row.
std::string makeTGA(int inWidth, int inHeight, std::function<unsigned int(int, int)> inPixel);

// A solid-colour picture.
std::string makeSolidTGA(int inWidth, int inHeight, unsigned int inRGB);

// The upper-case hex SHA-1 of all bytes of inText (SHA-1 itself is checked
// against Python in the core tests).
std::string digestOf(const std::string &inText);

// Everything the loaders reported since the last reset.
struct LoaderReports {
    std::vector<std::string> loadingFailures;
    std::vector<std::string> problems;  // "path: problem"
    void clear() {
        loadingFailures.clear();
        problems.clear();
    }
    bool anyProblemContains(const std::string &inText) const;
    bool anyFailureContains(const std::string &inText) const;
};

// Installed by every test through ElementFixture.
LoaderReports &reports();

// The key the fixtures are signed with.
extern const char *testSignatureKey;

// Builds element folders inside a TempFolder with correct signatures unless
// asked otherwise; the paths are relative to the element folder.
class ElementWriter {
  public:
    explicit ElementWriter(const TempFolder &inFolder) : mFolder(inFolder) {}

    std::string root() const { return mFolder.path(); }

    // An object folder with info.txt and a correct objectSignature.txt for
    // the slot orientations given (-1 marks a slot without folder).  The
    // group names are written to groupWith.txt when not empty.
    void object(const std::string &inName, int inID, const std::string &inDescription,
                const std::vector<int> &inSlotOrientations,
                const std::vector<std::string> &inGroupWith = {});

    // A state folder with a front strip of inOrientations frames of 16 x 16,
    // properties.txt holding inProperties and a correct signature.
    void state(const std::string &inObject, int inID, int inState,
               const std::vector<std::string> &inProperties, int inOrientations);

    void tool(const std::string &inName, int inID, int inReach, bool inWriteReachFile = true);
    void painting(const std::string &inName, int inID, int inSize = 32);

    // transitions.txt and a signature over the rules given as records.
    void transitions(const std::string &inText, const std::vector<std::vector<int>> &inRules);

  private:
    const TempFolder &mFolder;
};

// Property flag text as signed: 40 "0"/"1" in property order.
std::string flagString(const std::vector<std::string> &inProperties);

#endif
