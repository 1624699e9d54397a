/*
 * Checks the byte streams and number encodings by writing values, comparing the raw bytes with an
 * independent source, and reading them back. Output streams sit in inner scopes so that they are
 * destroyed before their file is read. Calls return the number of bytes handled, or -1 when the
 * file never opened, and getLastError carries the matching text.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "ostrakit/io/TypeIO.h"
#include "ostrakit/io/file/FileInputStream.h"
#include "ostrakit/io/file/FileOutputStream.h"
#include "ostrakit/util/StringBufferOutputStream.h"
#include "testFiles.h"

using testfiles::readFile;
using testfiles::ScratchDir;
using testfiles::take;
using testfiles::writeFile;

namespace {

// Gives two lowercase digits per byte, the form Python's hex() prints. The loop variable is
// unsigned so that bytes from 0x80 up shift to a valid index: 0xfe becomes "fe".
std::string hex(const std::string &inBytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : inBytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Python's struct module as an independent oracle for the byte layouts.
std::string pythonPack(const std::string &inExpression) {
    // The expression sits inside double quotes for the shell, so it may use single quotes but no
    // double ones.
    std::string command =
        "python3 -c \"import struct,sys;sys.stdout.write((" + inExpression + ").hex())\"";
    // popen starts a shell, so a missing python3 normally shows up as empty output and not as
    // null; the comparison in the test then fails.
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "<no python>";
    }
    std::string out = testfiles::readAll(pipe);
    pclose(pipe);
    return out;
}

}  // namespace

TEST(Streams, NumbersAreWrittenBigEndianAsPythonPacksThem) {
    ScratchDir dir;
    File file(nullptr, (dir / "numbers").c_str());
    {
        FileOutputStream out(&file);
        ASSERT_TRUE(out.isOpen());
        EXPECT_EQ(out.writeLong(0x01020304), 4);
        EXPECT_EQ(out.writeLong(-2), 4);
        EXPECT_EQ(out.writeShort(-300), 2);
        EXPECT_EQ(out.writeDouble(3.141592653589793), 8);
        EXPECT_EQ(out.writeDouble(-1.25e-300), 8);
        EXPECT_EQ(out.writeFloat(0.1f), 4);
        EXPECT_EQ(out.writeString("hi"), 2);
        EXPECT_EQ(out.getLastError(), nullptr);
    }
    // The ">" asks for big-endian order with fixed sizes and no padding, so the numbers take
    // 4+4+2+8+8+4 = 30 bytes and "hi" brings the file to 32.
    std::string expected = pythonPack(
        "struct.pack('>iihddf',0x01020304,-2,-300,3.141592653589793,-1.25e-300,0.1)+b'hi'");
    EXPECT_EQ(hex(readFile(dir / "numbers")), expected);

    FileInputStream in(&file);
    // A long can be wider than the four bytes stored, so reading -2 back also checks that the sign
    // is extended.
    long l1 = 0, l2 = 0;
    short s = 0;
    double d1 = 0, d2 = 0;
    float f = 0;
    unsigned char text[2];
    EXPECT_EQ(in.readLong(&l1), 4);
    EXPECT_EQ(in.readLong(&l2), 4);
    EXPECT_EQ(in.readShort(&s), 2);
    EXPECT_EQ(in.readDouble(&d1), 8);
    EXPECT_EQ(in.readDouble(&d2), 8);
    EXPECT_EQ(in.readFloat(&f), 4);
    EXPECT_EQ(in.read(text, 2), 2);
    EXPECT_EQ(l1, 0x01020304);
    EXPECT_EQ(l2, -2);
    EXPECT_EQ(s, -300);
    EXPECT_EQ(d1, 3.141592653589793);
    EXPECT_EQ(d2, -1.25e-300);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(text), 2), "hi");
}

TEST(Streams, TypeIORoundTripsExtremes) {
    unsigned char bytes[8];
    // The values go to both ends of the 32-bit range, because only four bytes are stored however
    // wide long is.
    for (long value : {0L, 1L, -1L, 2147483647L, -2147483647L - 1}) {
        TypeIO::longToBytes(value, bytes);
        EXPECT_EQ(TypeIO::bytesToLong(bytes), value);
    }
    for (short value : {(short)0, (short)-1, (short)32767, (short)-32768}) {
        TypeIO::shortToBytes(value, bytes);
        EXPECT_EQ(TypeIO::bytesToShort(bytes), value);
    }
    // 1.0 is 3ff0000000000000 as an IEEE double, so the sign and exponent must come first.
    TypeIO::doubleToBytes(1.0, bytes);
    EXPECT_EQ(bytes[0], 0x3f);
    EXPECT_EQ(bytes[1], 0xf0);
    EXPECT_EQ(bytes[7], 0x00);
}

TEST(Streams, ReadingPastTheEndReportsItAndGivesTheBytesThatWereThere) {
    ScratchDir dir;
    ASSERT_TRUE(writeFile(dir / "short", "abcd"));
    File file(nullptr, (dir / "short").c_str());
    FileInputStream in(&file);
    unsigned char buffer[10];
    // A short read returns the 4 bytes that were there and also sets the end-of-file error. The
    // next read returns 0, not -1, because the file itself did open.
    EXPECT_EQ(in.read(buffer, 10), 4);
    std::string expected = "Reached end of file " + (dir / "short") + " on read.";
    EXPECT_EQ(take(in.getLastError()), expected);
    EXPECT_EQ(in.read(buffer, 10), 0);
    long value = 12345;
    EXPECT_EQ(in.readLong(&value), 0);
    EXPECT_EQ(value, 12345);  // untouched without all four bytes
}

TEST(Streams, UnopenableFilesSetErrorsAndFailEveryCall) {
    ScratchDir dir;
    File missing(nullptr, (dir / "missing").c_str());
    FileInputStream in(&missing);
    EXPECT_FALSE(in.isOpen());
    EXPECT_EQ(take(in.getLastError()), "Opening file " + (dir / "missing") + " failed.");
    unsigned char buffer[4];
    // Reading after a failed open replaces the opening error with one about the read.
    EXPECT_EQ(in.read(buffer, 4), -1);
    EXPECT_EQ(take(in.getLastError()),
              "File " + (dir / "missing") + " was not opened properly before reading.");

    // A folder cannot be read as a file.
    File folder(nullptr, dir.path().c_str());
    FileInputStream folderIn(&folder);
    EXPECT_FALSE(folderIn.isOpen());
    EXPECT_EQ(folderIn.read(buffer, 4), -1);

    // The folder "none" does not exist, so the file cannot be created and the output stream fails
    // in the same two steps as the input stream.
    File orphan(nullptr, (dir / "none/out").c_str());
    FileOutputStream out(&orphan);
    EXPECT_FALSE(out.isOpen());
    EXPECT_EQ(take(out.getLastError()), "Opening file " + (dir / "none/out") + " failed.");
    EXPECT_EQ(out.writeString("x"), -1);
    EXPECT_EQ(take(out.getLastError()),
              "File " + (dir / "none/out") + " was not opened properly before writing.");
}

TEST(Streams, AppendModeKeepsEarlierContent) {
    ScratchDir dir;
    ASSERT_TRUE(writeFile(dir / "f", "old,"));
    File file(nullptr, (dir / "f").c_str());
    {
        // The second argument selects appending; with false, as below, the old content is
        // discarded.
        FileOutputStream out(&file, true);
        out.writeString("new");
    }
    EXPECT_EQ(readFile(dir / "f"), "old,new");
    {
        FileOutputStream out(&file, false);
        out.writeString("replaced");
    }
    EXPECT_EQ(readFile(dir / "f"), "replaced");
}

TEST(StringBufferOutputStream, CollectsBytesIncludingZeros) {
    StringBufferOutputStream out;
    // An empty buffer gives an empty string, not null.
    EXPECT_EQ(take(out.getString()), "");
    const unsigned char raw[] = {'a', 0, 'b'};
    EXPECT_EQ(out.write(raw, 3), 3);
    EXPECT_EQ(out.writeString("cd"), 2);
    // These four bytes are the letters "ABCD", which makes the big-endian order visible in the
    // result.
    EXPECT_EQ(out.writeLong(0x41424344), 4);
    int length = 0;
    // The length is handed back separately because the data may contain zeros. The array belongs
    // to the caller, who frees it with delete[].
    unsigned char *bytes = out.getBytes(&length);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes), (size_t)length),
              std::string("a\0bcdABCD", 9));
    delete[] bytes;
    // The string stops at the first zero byte, as any C string does.
    EXPECT_EQ(take(out.getString()), "a");
    // All 3+2+4 bytes are still counted, so fetching the bytes or the string does not empty the
    // buffer.
    EXPECT_EQ(out.getNumBytes(), 9);
    EXPECT_EQ(out.getLastError(), nullptr);
}
