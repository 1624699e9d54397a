// Line-oriented front end over the digest, encoding and AIFF functions for
// the oracle scripts.  Each input line is "<operation> <arguments...>" and
// gives exactly one output line.  Byte arguments and byte results travel
// as lower-case hex ("-" for none; texts too), parsed and printed by this file's own
// helpers so that a fault in the library's hex code cannot hide itself.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ostrakit/crypto/hashes/sha1.h"
#include "ostrakit/formats/encodingUtils.h"
#include "ostrakit/network/web/URLUtils.h"
#include "ostrakit/sound/formats/aiff.h"

namespace {

// Turns hex digits into bytes and answers false for an odd number of digits. "-" stands for no
// bytes, because an empty argument would vanish when the line is split at blanks.
bool parseBytes(const std::string &inHex, std::string *outBytes) {
    outBytes->clear();
    if (inHex == "-") {
        return true;
    }
    if (inHex.size() % 2 != 0) {
        return false;
    }
    for (size_t i = 0; i < inHex.size(); i += 2) {
        char pair[3] = {inHex[i], inHex[i + 1], '\0'};
        char *end = nullptr;
        long value = strtol(pair, &end, 16);
        // strtol() stops at the first character it cannot use. For "4g" it reads 4 and leaves end
        // one past the start, so the pair is refused.
        if (end != pair + 2) {
            return false;
        }
        outBytes->push_back((char)value);
    }
    return true;
}

std::string printBytes(const unsigned char *inData, size_t inLength) {
    // No bytes must still print something, since main() takes an empty result for a malformed
    // line.
    if (inLength == 0) {
        return "-";
    }
    std::string out;
    char pair[3];
    for (size_t i = 0; i < inLength; i++) {
        snprintf(pair, sizeof(pair), "%02x", inData[i]);
        out += pair;
    }
    return out;
}

std::string printBytes(const std::string &inData) {
    return printBytes(reinterpret_cast<const unsigned char *>(inData.data()), inData.size());
}

const unsigned char *asBytes(const std::string &inData) {
    return reinterpret_cast<const unsigned char *>(inData.data());
}

// Prints a text as hex and frees it. "NULL" cannot be mistaken for output, as hex results use
// lower-case digits.
std::string takeText(char *inText) {
    if (inText == nullptr) {
        return "NULL";
    }
    std::string out = printBytes(std::string(inText));
    delete[] inText;
    return out;
}

std::string takeBytes(unsigned char *inData, size_t inLength) {
    if (inData == nullptr) {
        return "NULL";
    }
    std::string out = printBytes(inData, inLength);
    delete[] inData;
    return out;
}

// Returns the output line, or an empty string when the line is malformed.
std::string run(const std::string &inLine) {
    std::istringstream in(inLine);
    std::string op;
    in >> op;
    std::vector<std::string> args;
    std::string token;
    while (in >> token) {
        args.push_back(token);
    }

    std::vector<std::string> data(args.size());
    bool bytesOK = true;
    // The aiff arguments are decimal numbers. Read as hex, "44100" would be refused for its odd
    // length.
    if (op != "aiff") {
        for (size_t i = 0; i < args.size(); i++) {
            bytesOK = bytesOK && parseBytes(args[i], &data[i]);
        }
    }
    if (!bytesOK) {
        return "";
    }

    if (op == "sha1" && args.size() == 1) {
        return takeText(computeSHA1Digest(asBytes(data[0]), (int)data[0].size()));
    }
    if (op == "sha1str" && args.size() == 1) {
        // Passes a terminated string, so hashing ends at the first zero byte: for 610062 just the
        // 61 counts. The sha1 operation passes the length and covers all three bytes.
        return takeText(computeSHA1Digest(data[0].c_str()));
    }
    if (op == "rawsha1" && args.size() == 1) {
        return takeBytes(computeRawSHA1Digest(asBytes(data[0]), (int)data[0].size()),
                         SHA1_DIGEST_LENGTH);
    }
    // Takes any number of parts, even none, and hashes them as one message: "6162 63" must give
    // the same digest as "616263".
    if (op == "sha1parts") {
        SHA_CTX context;
        SHA1_Init(&context);
        for (const std::string &part : data) {
            SHA1_Update(&context, asBytes(part), part.size());
        }
        unsigned char digest[SHA1_DIGEST_LENGTH];
        SHA1_Final(digest, &context);
        return printBytes(digest, SHA1_DIGEST_LENGTH);
    }
    if (op == "hmac" && args.size() == 2) {
        return takeText(hmac_sha1(data[0].c_str(), data[1].c_str()));
    }
    if (op == "hexenc" && args.size() == 1) {
        return takeText(hexEncode(asBytes(data[0]), (int)data[0].size()));
    }
    if (op == "hexdec" && args.size() == 1) {
        // hexDecode() returns no length, so it is worked out here: two digits make one byte.
        return takeBytes(hexDecode(data[0].c_str()), data[0].size() / 2);
    }
    if (op == "b64" && args.size() == 2) {
        // The single byte 01 turns line breaks on; any other second argument leaves them off.
        bool breakLines = data[1] == "\x01";
        return takeText(base64Encode(asBytes(data[0]), (int)data[0].size(), breakLines));
    }
    if (op == "b64dec" && args.size() == 1) {
        int length = -1;
        unsigned char *bytes = base64Decode(data[0].c_str(), &length);
        // A length that is still negative after the call gets its own word, so it is not converted
        // to a huge size_t. Deleting a null pointer is allowed here.
        if (length < 0) {
            delete[] bytes;
            return "NEGATIVE";
        }
        return takeBytes(bytes, (size_t)length);
    }
    if (op == "url" && args.size() == 1) {
        return takeText(URLUtils::urlEncode(data[0].c_str()));
    }
    if (op == "aiff" && args.size() == 4) {
        int numbers[4];
        for (int i = 0; i < 4; i++) {
            numbers[i] = atoi(args[i].c_str());
        }
        int length = -1;
        unsigned char *header =
            getAIFFHeader(numbers[0], numbers[1], numbers[2], numbers[3], &length);
        return takeBytes(header, length > 0 ? (size_t)length : 0);
    }
    // Unknown operations and wrong argument counts end here and are reported as malformed.
    return "";
}

}  // namespace

int main() {
    std::string line;
    int lineNumber = 0;
    int malformed = 0;
    while (std::getline(std::cin, line)) {
        lineNumber++;
        std::string result = run(line);
        if (result.empty()) {
            malformed++;
            std::cerr << "line " << lineNumber << ": malformed request\n";
            // A bad line still gets its one output line, so the scripts can match answers to
            // requests by position. The explanation goes to the error stream.
            result = "ERROR";
        }
        std::cout << result << '\n';
    }
    // One malformed line is enough for exit code 1, though the remaining lines have still been
    // answered.
    return malformed == 0 ? 0 : 1;
}
