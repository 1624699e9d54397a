// TGA load and texture upload throughput.  The upload cases draw into a
// private Xvfb with Mesa's software rasteriser, as the tests do.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "glTestContext.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/graphics/RGBAImage.h"

namespace {

// Empty means no folder has been made yet; scratchFile and the exit handler both rely on that.
std::string scratchDir;

void removeScratchDir() {
    if (!scratchDir.empty()) {
        std::string command = "rm -rf '" + scratchDir + "'";
        if (system(command.c_str()) != 0) {
            fprintf(stderr, "could not remove %s\n", scratchDir.c_str());
        }
    }
}

// A scratch folder holding one TGA per size and channel count; removed at
// exit.
std::string scratchFile(int inSide, int inChannels) {
    std::string &dir = scratchDir;
    if (dir.empty()) {
        char pattern[] = "/tmp/bricklore_bench_XXXXXX";
        // mkdtemp fills in the X's of pattern in place, so dir is set only after it succeeds. On
        // failure the path returned is empty and a later call tries again.
        if (mkdtemp(pattern) == nullptr) {
            return "";
        }
        dir = pattern;
        // Registered once, when the folder is made. That is after scratchDir was constructed, so
        // the handler runs before the string is destroyed.
        atexit(removeScratchDir);
    }
    std::string path =
        dir + "/img" + std::to_string(inSide) + "_" + std::to_string(inChannels) + ".tga";
    // The library may call a benchmark function several times while it settles the iteration
    // count, so an existing file is reused. The four-channel files also serve both BM_ReadTGA and
    // BM_LoadSpriteGL.
    if (access(path.c_str(), R_OK) != 0) {
        Image image(inSide, inSide, inChannels);
        for (int c = 0; c < inChannels; c++) {
            double *plane = image.getChannel(c);
            for (int i = 0; i < inSide * inSide; i++) {
                // Gives each channel its own repeating ramp within 0 to 1: pixel 40 of channel 1
                // is (280 + 31) % 256 = 55, stored as 55/255.
                plane[i] = ((i * 7 + c * 31) % 256) / 255.0;
            }
        }
        writeTGAFile(path.c_str(), &image);
    }
    return path;
}

bool glReady() {
    // The outcome is kept for the whole process, so a failed attempt is not repeated by later
    // benchmarks.
    static int state = 0;  // 0 untried, 1 up, -1 failed
    if (state == 0) {
        std::string error;
        state = openTestWindow(64, 64, &error) ? 1 : -1;
    }
    return state == 1;
}

void BM_ReadTGA(benchmark::State &state) {
    int side = (int)state.range(0);
    int channels = (int)state.range(1);
    std::string path = scratchFile(side, channels);
    for (auto _ : state) {
        Image *image = readTGAFileBase(path.c_str());
        benchmark::DoNotOptimize(image);
        delete image;
    }
    // Counts pixel bytes, not file size: side 256 with 3 channels is 196,608 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * (int64_t)side * side * channels);
}
BENCHMARK(BM_ReadTGA)->Args({64, 4})->Args({256, 3})->Args({256, 4})->Args({1024, 4});

// What loadSprite costs: read, convert to RGBA bytes, upload, free.
void BM_LoadSpriteGL(benchmark::State &state) {
    if (!glReady()) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    int side = (int)state.range(0);
    std::string path = scratchFile(side, 4);
    for (auto _ : state) {
        SpriteHandle sprite = loadSpriteBase(path.c_str(), false);
        // Waits until GL has completed the upload; otherwise the work could fall outside the
        // iteration that issued it.
        glFinish();
        freeSprite(sprite);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)side * side * 4);
}
BENCHMARK(BM_LoadSpriteGL)->Arg(64)->Arg(256)->Arg(1024);

// The upload alone, from bytes already in memory.
void BM_TextureUploadGL(benchmark::State &state) {
    if (!glReady()) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    int side = (int)state.range(0);
    Image image(side, side, 4);
    // Converted once before the timed loop, so only upload and free are measured. The same buffer
    // feeds each iteration and is deleted after the last.
    unsigned char *bytes = RGBAImage::getRGBABytes(&image);
    for (auto _ : state) {
        SpriteHandle sprite = fillSprite(bytes, (unsigned int)side, (unsigned int)side);
        glFinish();
        freeSprite(sprite);
    }
    delete[] bytes;
    state.SetBytesProcessed(state.iterations() * (int64_t)side * side * 4);
}
BENCHMARK(BM_TextureUploadGL)->Arg(64)->Arg(256)->Arg(1024);

}  // namespace
