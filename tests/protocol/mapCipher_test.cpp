// The house-map cipher and its key against Python's hashlib and base64 as
// an independent keystream, round trips, block edges, and the shared secret
// read from the settings as one whole line (blanks included).
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <set>
#include <string>

#include "ostrakit/formats/encodingUtils.h"
#include "protocol/loginState.h"
#include "protocol/sha1Encryption.h"
#include "protocol/ticketHash.h"
#include "testSupport.h"

namespace {

// Single quotes stop the shell from expanding anything in the text. A quote inside closes the
// string, adds an escaped quote and opens it again, so a'b becomes 'a'\''b'. Empty text becomes
// '', which still counts as an argument.
std::string shellQuote(const std::string &inText) {
    std::string quoted = "'";
    for (char c : inText) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// The three arguments reach the program as sys.argv[1] to sys.argv[3], and a caller passes empty
// text for those it does not use. Trailing newlines are cut from the output, so a result whose own
// text ends in one cannot be compared through here.
std::string runPython(const std::string &inProgram, const std::string &inArg1,
                      const std::string &inArg2, const std::string &inArg3) {
    std::string command = "python3 -c " + shellQuote(inProgram) + " " + shellQuote(inArg1) + " " +
                          shellQuote(inArg2) + " " + shellQuote(inArg3);
    FILE *pipe = popen(command.c_str(), "r");
    std::string out;
    if (pipe == nullptr) {
        return "<python failed>";
    }
    char buffer[4096];
    size_t got;
    // Appending by count rather than as a C string keeps zero bytes in the output.
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        out.append(buffer, got);
    }
    pclose(pipe);
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

// The keystream written afresh from its definition, in Python.
const char *pythonEncrypt =
    "import sys, hashlib, base64\n"
    "key, secret, plain = sys.argv[1], sys.argv[2], sys.argv[3].encode()\n"
    "stream = b''\n"
    "block = 0\n"
    "while len(stream) < len(plain):\n"
    "    stream += hashlib.sha1(('%d%s%s%d' % (block, key, secret, block)).encode()).digest()\n"
    "    block += 1\n"
    "print(base64.b64encode(bytes(a ^ b for a, b in zip(plain, stream))).decode())\n";

// XOR with the same keystream undoes itself, so this differs from the program above just in taking
// base64 in and printing text.
const char *pythonDecrypt =
    "import sys, hashlib, base64\n"
    "key, secret, data = sys.argv[1], sys.argv[2], base64.b64decode(sys.argv[3])\n"
    "stream = b''\n"
    "block = 0\n"
    "while len(stream) < len(data):\n"
    "    stream += hashlib.sha1(('%d%s%s%d' % (block, key, secret, block)).encode()).digest()\n"
    "    block += 1\n"
    "print(bytes(a ^ b for a, b in zip(data, stream)).decode())\n";

// Blanks at the front, doubled blanks and a tab: a reader that trims the line or stops at the
// first blank ends up with another secret.
const char *secretWithBlanks = "  two words and more  \tend";

// The secret is shared by the whole process, so it is set before each test and put back to null
// after it, which makes the next use read it from the settings.
class MapCipher : public ::testing::Test {
  protected:
    void SetUp() override { setSharedServerSecret("cipher test secret with blanks"); }
    void TearDown() override { setSharedServerSecret(nullptr); }
};

}  // namespace

TEST_F(MapCipher, MatchesAnIndependentKeystreamBothWays) {
    const char *key = "0123456789ABCDEF0123456789ABCDEF01234567";
    // Lengths 0, 1, 19, 20, 21, 40 and 41 lie on and around multiples of 20, the bytes in one
    // SHA-1 digest and so in one keystream block.
    std::string lengths[] = {"",
                             "a",
                             std::string(19, 'x'),
                             std::string(20, 'y'),
                             std::string(21, 'z'),
                             std::string(40, 'q'),
                             std::string(41, 'r')};
    std::string map = "0#1#1#1#0:3#999#1000#0#20:1#21#22";
    for (int i = 0; i < 12; i++) {
        // For i = 5 this adds "#185:1", as 5 * 37 is 185 and 5 % 4 is 1.
        map += "#" + std::to_string(i * 37 % 1001) + ":" + std::to_string(i % 4);
    }
    std::vector<std::string> plains(std::begin(lengths), std::end(lengths));
    plains.push_back(map);
    for (const std::string &plain : plains) {
        SCOPED_TRACE(plain.size());
        std::string mine = takeString(sha1Encrypt(key, plain.c_str()));
        EXPECT_EQ(runPython(pythonEncrypt, key, "cipher test secret with blanks", plain), mine);
        if (!plain.empty()) {
            EXPECT_EQ(plain, runPython(pythonDecrypt, key, "cipher test secret with blanks", mine));
        }
        EXPECT_EQ(plain, takeString(sha1Decrypt(key, mine.c_str())));
        // Another key, or another secret, does not open it.
        if (!plain.empty()) {
            // This key differs in its last digit alone. Empty text is left out because it stays
            // empty under any key, so the inequality would fail.
            EXPECT_NE(plain, takeString(sha1Decrypt("0123456789ABCDEF0123456789ABCDEF01234568",
                                                    mine.c_str())));
            // The beginning of the true secret, without its last two words. The full one must be
            // back before the next text is enciphered.
            setSharedServerSecret("cipher test secret");
            EXPECT_NE(plain, takeString(sha1Decrypt(key, mine.c_str())));
            setSharedServerSecret("cipher test secret with blanks");
        }
    }
}

TEST_F(MapCipher, BlocksChangeExactlyAtTwentyBytes) {
    // A 20-byte text uses one block; the 21st byte comes from block 1, so
    // the first 20 enciphered bytes of both texts agree.
    const char *key = "FEEDFACEFEEDFACEFEEDFACEFEEDFACEFEEDFACE";
    std::string twenty(20, 'm'), twentyOne(21, 'm');
    std::string a = takeString(sha1Encrypt(key, twenty.c_str()));
    std::string b = takeString(sha1Encrypt(key, twentyOne.c_str()));
    // Base64 writes 4 characters for every 3 bytes begun, so 20 and 21 bytes both need 7 groups,
    // or 28 characters. The sizes cannot tell the two texts apart, hence the decoded lengths
    // below.
    EXPECT_EQ(28u, a.size());
    EXPECT_EQ(28u, b.size());
    std::string python21 =
        runPython(pythonEncrypt, key, "cipher test secret with blanks", twentyOne);
    EXPECT_EQ(python21, b);
    int lengthA = 0, lengthB = 0;
    unsigned char *bytesA = base64Decode(a.c_str(), &lengthA);
    unsigned char *bytesB = base64Decode(b.c_str(), &lengthB);
    // Asserted rather than expected, because memcmp then reads 20 bytes of both arrays.
    ASSERT_EQ(20, lengthA);
    ASSERT_EQ(21, lengthB);
    EXPECT_EQ(0, memcmp(bytesA, bytesB, 20));
    delete[] bytesA;
    delete[] bytesB;
}

TEST_F(MapCipher, LongMapsHaveNoLineBreaks) {
    // 5000 bytes take 250 keystream blocks, numbered 0 to 249, so block numbers of one, two and
    // three digits all enter the hash.
    std::string plain(5000, 'w');
    std::string cipher = takeString(sha1Encrypt("AB", plain.c_str()));
    EXPECT_EQ(std::string::npos, cipher.find('\n'));
    EXPECT_EQ(std::string::npos, cipher.find('\r'));
    EXPECT_EQ(plain, takeString(sha1Decrypt("AB", cipher.c_str())));
    EXPECT_EQ(nullptr, sha1Encrypt(nullptr, "x"));
    EXPECT_EQ(nullptr, sha1Decrypt("k", nullptr));
}

TEST(MapKey, FortyHexAndNeverRepeatedWithStillPointer) {
    // With every sample zero, keys can differ just by count and time: 50 counts at time 1000 and
    // one more at 1001 must give 51 keys.
    float still[20] = {0};
    std::set<std::string> keys;
    for (int n = 0; n < 50; n++) {
        std::string key = takeString(makeMapEncryptionKey(still, 20, n, 1000));
        ASSERT_EQ(40u, key.size());
        for (char c : key) {
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << key;
        }
        keys.insert(key);
    }
    // The same count at another time is another key too.
    keys.insert(takeString(makeMapEncryptionKey(still, 20, 0, 1001)));
    EXPECT_EQ(51u, keys.size());

    // The text hashed: each sample "%f" in index order, then count and time.
    float samples[20] = {0};
    // "%f" writes six decimals, so the text is "1.500000", eighteen times "0.000000", then
    // "-2.250000", with nothing between the samples.
    samples[0] = 1.5f;
    samples[19] = -2.25f;
    std::string text;
    for (float s : samples) {
        char buffer[64];
        snprintf(buffer, sizeof(buffer), "%f", s);
        text += buffer;
    }
    text += "_7_123456";
    std::string expected = runPython(
        "import sys,hashlib; print(hashlib.sha1(sys.argv[1].encode()).hexdigest().upper())", text,
        "", "");
    EXPECT_EQ(expected, takeString(makeMapEncryptionKey(samples, 20, 7, 123456)));
}

TEST(MapCipherWipe, ClearStringZeroesBeforeFreeing) {
    // Watch the bytes through a wipe that does not free.
    char buffer[16] = "secret map";
    wipeBytes(buffer, strlen(buffer));
    // Covers the whole array: the ten characters wiped and the six zeros the initializer left
    // behind them.
    for (char c : buffer) {
        EXPECT_EQ('\0', c);
    }
    clearString(nullptr);
    char *owned = new char[12];
    strcpy(owned, "0#1#999#0");
    clearString(owned);  // freed; ASan would report a leak or a double free
}

TEST(SharedSecretSetting, WholeLineWithBlanksIsTheSecret) {
    struct Case {
        std::string file;
        std::string secret;
    } cases[] = {
        {std::string(secretWithBlanks) + "\n", secretWithBlanks},
        {std::string(secretWithBlanks) + "\r\n", secretWithBlanks},
        {secretWithBlanks, secretWithBlanks},
        {"single", "single"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::string ticket, cipher;
        {
            // The inner block keeps the folder in being until both the ticket and the cipher text
            // are made, since the secret is read from it on first use.
            TempSettingsFolder folder;
            folder.write("sharedServerSecret", c.file);
            setSharedServerSecret(nullptr);  // read from this folder
            // No download code means an empty HMAC key, so the message expected below is "5", the
            // version number and the secret.
            delete[] downloadCode;
            downloadCode = nullptr;
            serverSequenceNumber = 5;
            ticket = takeString(getTicketHash());
            cipher = takeString(sha1Encrypt("K", "hello map"));
        }
        EXPECT_EQ("sequence_number=5&ticket_hmac=" +
                      pythonHmacSha1("", "5" + std::to_string(ticketHashVersionNumber) + c.secret),
                  ticket);
        EXPECT_EQ(runPython(pythonEncrypt, "K", c.secret, "hello map"), cipher);
        setSharedServerSecret(nullptr);
    }
}
