// TGA reading and writing, checked against ImageMagick as the independent
// reader and writer.
#include <math.h>

#include <memory>
#include <random>

#include "graphicsTestSupport.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/graphics/converters/TGAImageConverter.h"

namespace {

// Passes small pictures through the TGA reader and writer with ImageMagick on the other side, so
// that a mistake shared by both directions still shows. One formula gives the byte expected at a
// pixel; it fills the raw files handed to the external tool and is used again to check the result.
// Reading by name looks in the graphics folder under the scratch directory, while writing takes
// its path as given. Malformed files are built in memory from a bare header plus filler, and the
// log is captured to check the message that goes with a refusal.
const int kW = 5;
const int kH = 3;

// A distinct byte for every pixel, row and channel, so that a flipped,
// shifted or channel-swapped read cannot match.
unsigned char pattern(int inX, int inY, int inC) {
    // The modulo keeps the sum in one byte: pixel (4, 2) of channel 0 gives 148 + 202 + 0 + 13 =
    // 363, stored as 107.
    return (unsigned char)((inX * 37 + inY * 101 + inC * 59 + 13) % 256);
}

// Lays the pattern out as ImageMagick's raw rgb: and rgba: formats expect it: top row first,
// channels interleaved, no header. That makes 45 or 60 bytes, which has to agree with the 5x3
// spelled out in the convert arguments, so kW and kH cannot change alone.
Bytes patternBytes(int inChannels) {
    Bytes raw;
    for (int y = 0; y < kH; y++) {
        for (int x = 0; x < kW; x++) {
            for (int c = 0; c < inChannels; c++) {
                raw.push_back(pattern(x, y, c));
            }
        }
    }
    return raw;
}

// An 18-byte TGA header.
Bytes header(int inIDLength, int inColorMapType, int inImageType, int inWidth, int inHeight,
             int inBits, int inDescriptor) {
    // Bytes 3 to 11, the colour map layout and the image origin, stay zero. Both sizes are stored
    // low byte first and cut to 16 bits: 0xFFFC becomes FC FF.
    Bytes h(18, 0);
    h[0] = (unsigned char)inIDLength;
    h[1] = (unsigned char)inColorMapType;
    h[2] = (unsigned char)inImageType;
    h[12] = (unsigned char)(inWidth & 0xFF);
    h[13] = (unsigned char)((inWidth >> 8) & 0xFF);
    h[14] = (unsigned char)(inHeight & 0xFF);
    h[15] = (unsigned char)((inHeight >> 8) & 0xFF);
    h[16] = (unsigned char)inBits;
    h[17] = (unsigned char)inDescriptor;
    return h;
}

// One file layout to ask ImageMagick for. bottomFirst means descriptor bit 0x20 is clear; withID
// means a comment is stored as the image ID between header and pixels, so the reader has to skip
// it.
struct ImageMagickCase {
    const char *name;
    int channels;
    bool bottomFirst;
    bool withID;
};

// googletest finds this by argument lookup and prints the short name in its output instead of the
// raw bytes of the struct.
void PrintTo(const ImageMagickCase &inCase, std::ostream *outStream) { *outStream << inCase.name; }

class ReadImageMagickTGA : public ScratchDirTest,
                           public ::testing::WithParamInterface<ImageMagickCase> {};

// ImageMagick turns the raw pattern into a TGA, and the reader must give back planes of byte /
// 255. At the first pixel of channel 0 that is 13; an unflipped bottom-up read would give 215
// there, and swapped red and blue would give 131.
TEST_P(ReadImageMagickTGA, PixelsMatchTheSourceTopRowFirst) {
    const ImageMagickCase &param = GetParam();
    ASSERT_TRUE(writeFileBytes("raw.bin", patternBytes(param.channels)));
    std::string args = "-size 5x3 -depth 8 ";
    args += param.channels == 4 ? "rgba:raw.bin " : "rgb:raw.bin ";
    // A file whose rows run bottom-up holds the picture flipped.
    args += param.bottomFirst ? "-flip -orient BottomLeft " : "-orient TopLeft ";
    if (param.withID) {
        args += "-set comment 'Bricklore test ID' ";
    }
    args += "graphics/im.tga";
    ASSERT_TRUE(runConvert(args));

    // Make sure the file really is of the kind this case is about.
    Bytes file = readFileBytes("graphics/im.tga");
    // The checks below index up to byte 17, so a shorter file has to stop the test here.
    ASSERT_GE(file.size(), 18u);
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[16], param.channels * 8);
    // Bit 0x20 of the descriptor is set when the first stored row is the top one.
    EXPECT_EQ((file[17] & 0x20) != 0, !param.bottomFirst);
    EXPECT_EQ(file[0] != 0, param.withID);

    std::unique_ptr<Image> image(readTGAFile("im.tga"));
    // These checks stop the test on failure, because the loops index the planes by kW, kH and the
    // channel count.
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getWidth(), kW);
    ASSERT_EQ(image->getHeight(), kH);
    ASSERT_EQ(image->getNumChannels(), param.channels);
    int mismatches = 0;
    for (int c = 0; c < param.channels; c++) {
        double *plane = image->getChannel(c);
        for (int y = 0; y < kH; y++) {
            for (int x = 0; x < kW; x++) {
                double expected = pattern(x, y, c) / 255.0;
                if (fabs(plane[y * kW + x] - expected) > 1e-9) {
                    mismatches++;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Row order, alpha and an image ID are mixed without listing every combination. The names become
// part of the test names, so they have to be unique.
INSTANTIATE_TEST_SUITE_P(Variants, ReadImageMagickTGA,
                         ::testing::Values(ImageMagickCase{"rgb_top", 3, false, false},
                                           ImageMagickCase{"rgb_bottom", 3, true, false},
                                           ImageMagickCase{"rgb_top_id", 3, false, true},
                                           ImageMagickCase{"rgba_top", 4, false, false},
                                           ImageMagickCase{"rgba_bottom", 4, true, false},
                                           ImageMagickCase{"rgba_bottom_id", 4, true, true}),
                         [](const ::testing::TestParamInfo<ImageMagickCase> &inInfo) {
                             return std::string(inInfo.param.name);
                         });

class WriteTGA : public ScratchDirTest, public ::testing::WithParamInterface<int> {};

// Writes planes that lie just off byte values, compares size and header exactly, then has
// ImageMagick decode the file and expects the unshifted pattern.
TEST_P(WriteTGA, ImageMagickReadsTheRoundedPixelsAndHeader) {
    int channels = GetParam();
    Image image(kW, kH, channels);
    for (int c = 0; c < channels; c++) {
        for (int y = 0; y < kH; y++) {
            for (int x = 0; x < kW; x++) {
                // Off the byte grid in both directions: truncation instead
                // of rounding would show.
                double nudge = ((x + y + c) % 2 == 0) ? 0.4 : -0.4;
                // Pixel (0, 0) of channel 0 becomes 13.4 and has to come back as 13; pixel (1, 0)
                // becomes 49.6 and has to come back as 50, where truncation would give 49.
                double v = (pattern(x, y, c) + nudge) / 255.0;
                image.getChannel(c)[y * kW + x] = v < 0 ? 0 : (v > 1 ? 1 : v);
            }
        }
    }
    ASSERT_TRUE(writeTGAFile("out.tga", &image));

    Bytes file = readFileBytes("out.tga");
    // No ID, colour map or footer may be written: 18 + 45 = 63 bytes for three channels, 18 + 60 =
    // 78 for four.
    ASSERT_EQ(file.size(), 18u + (size_t)(kW * kH * channels));
    // 0x20 marks the top row as first; the four-channel form adds 8, the number of alpha bits.
    Bytes expectedHeader = header(0, 0, 2, kW, kH, channels * 8, channels == 3 ? 0x20 : 0x28);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 18), expectedHeader);

    std::string format = channels == 4 ? "rgba" : "rgb";
    // -auto-orient turns the picture upright according to the descriptor, so rows stored in an
    // order that contradicts it would come back flipped.
    ASSERT_TRUE(runConvert("out.tga -auto-orient -depth 8 " + format + ":back.raw"));
    EXPECT_EQ(readFileBytes("back.raw"), patternBytes(channels));
}

INSTANTIATE_TEST_SUITE_P(Channels, WriteTGA, ::testing::Values(3, 4));

TEST_F(ScratchDirTest, ThreeChannelRoundTripStaysWithinOneStep) {
    const int w = 17, h = 9;
    Image image(w, h, 3);
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int c = 0; c < 3; c++) {
        for (int i = 0; i < w * h; i++) {
            image.getChannel(c)[i] = unit(random);
        }
    }
    // The writer takes the path as it stands and the reader adds graphics/ itself, hence the two
    // spellings of one file.
    ASSERT_TRUE(writeTGAFile("graphics/round.tga", &image));
    std::unique_ptr<Image> back(readTGAFile("round.tga"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getNumChannels(), 3);
    double worst = 0;
    for (int c = 0; c < 3; c++) {
        for (int i = 0; i < w * h; i++) {
            worst = fmax(worst, fabs(back->getChannel(c)[i] - image.getChannel(c)[i]));
        }
    }
    // Rounding to the nearest byte moves a value by at most half a step, about 0.00196, while
    // truncation could reach nearly a whole one. The small extra allows for floating-point error.
    EXPECT_LE(worst, 0.5 / 255 + 1e-9);
}

TEST_F(ScratchDirTest, BaseNameIsRelativeToTheWorkingDirectory) {
    Image image(2, 2, 3);
    // Index 3 is the bottom right pixel of the 2x2 plane. 1.0 is stored as 255, and 255 / 255 is
    // exactly 1, so the comparison below needs no tolerance.
    image.getChannel(0)[3] = 1.0;
    ASSERT_TRUE(writeTGAFile("here.tga", &image));
    std::unique_ptr<Image> base(readTGAFileBase("here.tga"));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->getChannel(0)[3], 1.0);

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    std::unique_ptr<Image> inGraphics(readTGAFile("here.tga"));
    std::string log =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(inGraphics, nullptr);
    EXPECT_NE(log.find("CRITICAL ERROR:  TGA file graphics/here.tga does not exist"),
              std::string::npos)
        << log;
}

// A file the reader has to refuse, with a piece of the reason it must print to stdout.
struct RejectCase {
    const char *name;
    Bytes file;
    const char *reason;
};

// inCount is a number of bytes, not of pixels. The header comes in by value, so the caller's bytes
// are not extended.
Bytes withPixels(Bytes inHeader, size_t inCount) {
    inHeader.resize(inHeader.size() + inCount, 0x55);
    return inHeader;
}

std::vector<RejectCase> rejectCases() {
    // A 4x4 image needs 48 bytes at 24 bits and 64 at 32, so the small truncated cases miss by one
    // byte, by the alpha or by the 200-byte ID. Read as signed 16-bit sizes, 0xFFFC is -4 and
    // 0x8000 is -32768. At 32767 x 32767 the pixels would take 4294705156 bytes, beyond a signed
    // 32-bit int, and the size has to be the reason given even though the data is short too.
    return {
        {"color_map", withPixels(header(0, 1, 1, 4, 4, 8, 0x20), 16 + 768),
         "Only TGA files without colormaps can be read."},
        {"run_length", withPixels(header(0, 0, 10, 4, 4, 24, 0x20), 48),
         "Only TGA files containing unmapped RGB images can be read."},
        {"grey", withPixels(header(0, 0, 3, 4, 4, 8, 0x20), 16),
         "Only TGA files containing unmapped RGB images can be read."},
        {"sixteen_bit", withPixels(header(0, 0, 2, 4, 4, 16, 0x20), 32),
         "Only 24- and 32-bit TGA files can be read."},
        {"zero_width", withPixels(header(0, 0, 2, 0, 4, 24, 0x20), 48), "is not valid"},
        {"zero_height", withPixels(header(0, 0, 2, 4, 0, 24, 0x20), 48), "is not valid"},
        {"negative_width", withPixels(header(0, 0, 2, 0xFFFC, 4, 24, 0x20), 48), "is not valid"},
        {"negative_height", withPixels(header(0, 0, 2, 4, 0x8000, 32, 0x20), 64), "is not valid"},
        {"one_byte_short", withPixels(header(0, 0, 2, 4, 4, 24, 0x20), 47), "truncated"},
        {"alpha_missing", withPixels(header(0, 0, 2, 4, 4, 32, 0x28), 48), "truncated"},
        {"id_past_end", withPixels(header(200, 0, 2, 4, 4, 24, 0x20), 48), "truncated"},
        {"huge_header_small_file", withPixels(header(0, 0, 2, 4096, 4096, 32, 0x28), 100),
         "truncated"},
        {"absurd_size", withPixels(header(0, 0, 2, 32767, 32767, 32, 0x28), 100), "too large"},
        {"shorter_than_header", Bytes(10, 0), "shorter than its header"},
    };
}

void PrintTo(const RejectCase &inCase, std::ostream *outStream) { *outStream << inCase.name; }

class RejectTGA : public ScratchDirTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(RejectTGA, GivesNullWithItsReasonAndTheLoggedError) {
    ASSERT_TRUE(writeFileBytes("graphics/bad.tga", GetParam().file));
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    Image *image = readTGAFile("bad.tga");
    SpriteHandle sprite = loadSprite("bad.tga", false);
    // stdout is kept apart because the specific reason is looked for there alone, while the
    // general error may be in either stream. Both captures end before the first check, so failure
    // messages are not swallowed.
    std::string out = testing::internal::GetCapturedStdout();
    std::string all = out + testing::internal::GetCapturedStderr();
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(sprite, nullptr);
    // Deleting null does nothing; this matters only when the check above failed and an image came
    // back.
    delete image;
    freeSprite(sprite);
    EXPECT_NE(out.find(GetParam().reason), std::string::npos) << out;
    EXPECT_NE(all.find("CRITICAL ERROR:  could not read TGA file graphics/bad.tga, wrong format?"),
              std::string::npos)
        << all;
}

INSTANTIATE_TEST_SUITE_P(Headers, RejectTGA, ::testing::ValuesIn(rejectCases()),
                         [](const ::testing::TestParamInfo<RejectCase> &inInfo) {
                             return std::string(inInfo.param.name);
                         });

// Uses the converter directly on memory streams: it decodes an ImageMagick file, encodes the
// result and has ImageMagick read that.
TEST_F(ScratchDirTest, StreamsCarryTheSameFormat) {
    ASSERT_TRUE(writeFileBytes("raw.bin", patternBytes(4)));
    ASSERT_TRUE(
        runConvert("-size 5x3 -depth 8 rgba:raw.bin -flip -orient BottomLeft "
                   "-set comment 'id' im.tga"));
    Bytes file = readFileBytes("im.tga");
    TGAImageConverter converter;
    BytesInputStream in(file);
    std::unique_ptr<Image> image(converter.deformatImage(&in));
    ASSERT_NE(image, nullptr);
    for (int c = 0; c < 4; c++) {
        // Pixel (4, 2) is in the bottom row, which this file stores first. Channel 0 must give
        // 107; a read without flipping would give 161, the value at (4, 0).
        EXPECT_EQ(lround(image->getChannel(c)[2 * kW + 4] * 255), pattern(4, 2, c)) << c;
    }
    BytesOutputStream out;
    ASSERT_TRUE(converter.formatImage(image.get(), &out));
    ASSERT_TRUE(writeFileBytes("again.tga", out.mBytes));
    ASSERT_TRUE(runConvert("again.tga -auto-orient -depth 8 rgba:again.raw"));
    EXPECT_EQ(readFileBytes("again.raw"), patternBytes(4));

    // A stream that ends early gives null, whatever its header promised.
    Bytes cut(file.begin(), file.end() - 1);
    BytesInputStream shortIn(cut);
    testing::internal::CaptureStdout();
    Image *none = converter.deformatImage(&shortIn);
    std::string outText = testing::internal::GetCapturedStdout();
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(outText.find("truncated"), std::string::npos);
    // The header alone promises 4096 * 4096 * 4 = 67108864 bytes, and none follow.
    Bytes huge = header(0, 0, 2, 4096, 4096, 32, 0x28);
    BytesInputStream hugeIn(huge);
    testing::internal::CaptureStdout();
    EXPECT_EQ(converter.deformatImage(&hugeIn), nullptr);
    // The text is thrown away, but the capture has to be ended, since googletest allows one stdout
    // capture at a time.
    testing::internal::GetCapturedStdout();
}

TEST_F(ScratchDirTest, ImageMagickPaletteAndCompressedFilesAreRefused) {
    ASSERT_TRUE(writeFileBytes("raw.bin", patternBytes(3)));
    ASSERT_TRUE(runConvert("-size 5x3 -depth 8 rgb:raw.bin -type Palette graphics/pal.tga"));
    ASSERT_TRUE(runConvert("-size 5x3 -depth 8 rgb:raw.bin -compress RLE graphics/rle.tga"));
    // Both reads share one capture; their reasons differ, so each can be found by its own text.
    testing::internal::CaptureStdout();
    Image *palette = readTGAFile("pal.tga");
    Image *rle = readTGAFile("rle.tga");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(palette, nullptr);
    EXPECT_EQ(rle, nullptr);
    delete palette;
    delete rle;
    EXPECT_NE(out.find("Only TGA files without colormaps can be read."), std::string::npos);
    EXPECT_NE(out.find("Only TGA files containing unmapped RGB images can be read."),
              std::string::npos);
}

TEST_F(ScratchDirTest, MissingFileGivesNullAndTheDoesNotExistError) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    Image *image = readTGAFile("missing.tga");
    SpriteHandle sprite = loadSprite("missing.tga", true);
    std::string all =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(sprite, nullptr);
    EXPECT_NE(all.find("CRITICAL ERROR:  TGA file graphics/missing.tga does not exist"),
              std::string::npos)
        << all;
}

// A refused or failed write returns zero, and a refused image leaves no file behind.
TEST_F(ScratchDirTest, WritingRefusesOtherChannelCountsAndReportsFailure) {
    Image grey(4, 4, 1);
    testing::internal::CaptureStdout();
    char ok = writeTGAFile("grey.tga", &grey);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(fileExists("grey.tga"));
    EXPECT_NE(out.find("Only 3- and 4-channel images can be converted to the TGA format."),
              std::string::npos);

    Image empty(0, 0, 3);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(writeTGAFile("empty.tga", &empty));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(fileExists("empty.tga"));

    // This image has a valid size and channel count, so the failure comes from the missing folder.
    Image fine(2, 2, 3);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writeTGAFile("no/such/folder/x.tga", &fine));
    testing::internal::GetCapturedStderr();
}

}  // namespace
