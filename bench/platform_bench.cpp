// The platform's frame pacing over real sleeps, and the CPU cost of the test
// game's scene per frame in a window on Mesa's software rasteriser.
//
// For the scene cost with two rasteriser threads, as on the CI machine, run
// with LP_NUM_THREADS=2.
#include <GL/gl.h>
#include <SDL/SDL.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "../tests/platform/testgame/testScene.h"
#include "glTestContext.h"
#include "ostrakit/game/gameGraphics.h"
#include "ostrakit/game/platforms/SDL/platformSupport.h"
#include "ostrakit/graphics/Image.h"
#include "ostrakit/graphics/openGL/ScreenGL_SDL_logic.h"
#include "ostrakit/graphics/openGL/SingleTextureGL.h"

namespace {

// Work of about inMs milliseconds on this thread.
void busyWork(unsigned long inMs) {
    unsigned long end = getPlatformMilliseconds() + inMs;
    volatile unsigned long sink = 0;
    while (getPlatformMilliseconds() < end) sink = sink + 1;
}

// Ten seconds of frames paced like the frame loop (5 ms of work each);
// reports the mean frame period against the integer budget.
void BM_FramePacing(benchmark::State &state) {
    unsigned int rate = (unsigned int)state.range(0);
    double budget = 1000 / rate;
    double meanPeriod = 0;
    unsigned long frames = 0;
    for (auto _ : state) {
        FramePacer pacer;
        unsigned long start = getPlatformMilliseconds();
        frames = 0;
        while (getPlatformMilliseconds() - start < 10000) {
            unsigned long frameStart = getPlatformMilliseconds();
            busyWork(5);
            long elapsed = (long)(getPlatformMilliseconds() - frameStart);
            unsigned long sleepMs = pacer.startSleep(elapsed, rate);
            if (sleepMs > 0) {
                unsigned long before = getPlatformMilliseconds();
                platformSleepMilliseconds(sleepMs);
                pacer.finishSleep(sleepMs, getPlatformMilliseconds() - before);
            }
            frames++;
        }
        meanPeriod = (double)(getPlatformMilliseconds() - start) / (double)frames;
    }
    state.counters["budget_ms"] = budget;
    state.counters["mean_period_ms"] = meanPeriod;
    state.counters["deviation_pct"] = 100.0 * (meanPeriod - budget) / budget;
    state.counters["frames"] = (double)frames;
}
BENCHMARK(BM_FramePacing)->Arg(60)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

std::string sceneDir;

void removeSceneDir() {
    if (!sceneDir.empty()) {
        std::string command = "rm -rf '" + sceneDir + "'";
        if (system(command.c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", sceneDir.c_str());
    }
}

// A font image with ink in every cell, so every glyph is a sprite.
void writeFont(const std::string &inPath, int inCellW, int inCellH) {
    Image font(inCellW * 16, inCellH * 16, 3);
    for (int c = 0; c < 3; c++) {
        double *plane = font.getChannel(c);
        for (int y = 0; y < inCellH * 16; y++) {
            for (int x = 0; x < inCellW * 16; x++) {
                int cx = x % inCellW, cy = y % inCellH;
                bool ink = cx > 0 && cx < inCellW - 1 && cy > 1 && cy < inCellH - 2 &&
                           ((x * 7 + y * 3) % 5) < 2;
                plane[y * inCellW * 16 + x] = ink ? 1.0 : 0.0;
            }
        }
    }
    writeTGAFile(inPath.c_str(), &font);
}

// The scene in a 640 x 480 window, world units = game pixels (zoom 2).
bool setUpScene(std::string *outError) {
    if (!openTestWindow(640, 480, outError)) return false;
    // The shared test window may have been opened at another size.
    if (SDL_SetVideoMode(640, 480, 0, SDL_OPENGL) == nullptr) {
        *outError = SDL_GetError();
        return false;
    }
    SingleTextureGL::contextChanged();
    char pattern[] = "/tmp/bricklore_scene_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        *outError = "no scratch folder";
        return false;
    }
    sceneDir = pattern;
    atexit(removeSceneDir);
    std::string graphics = sceneDir + "/graphics";
    mkdir(graphics.c_str(), 0755);
    writeFont(graphics + "/font_8_16.tga", 8, 16);
    writeFont(graphics + "/font_4_8.tga", 4, 8);
    Image sprite(24, 24, 3);
    for (int c = 0; c < 3; c++) {
        double *plane = sprite.getChannel(c);
        for (int i = 0; i < 24 * 24; i++) plane[i] = ((i / 24 + i % 24) % 4 < 2) ? 1.0 : 0.3 * c;
    }
    writeTGAFile((graphics + "/testSprite.tga").c_str(), &sprite);
    char *cwd = getcwd(nullptr, 0);
    if (chdir(sceneDir.c_str()) != 0) {
        free(cwd);
        *outError = "cannot enter the scratch folder";
        return false;
    }
    initTestSceneFonts();
    initTestSceneSprites();
    if (cwd != nullptr && chdir(cwd) != 0) fprintf(stderr, "cannot return to %s\n", cwd);
    free(cwd);
    return true;
}

void BM_TestSceneFrame(benchmark::State &state) {
    static int ready = 0;
    static std::string error;
    if (ready == 0) ready = setUpScene(&error) ? 1 : -1;
    if (ready < 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        ViewportRect r = computeViewport(640, 480, 640, 480);
        glViewport(r.x, r.y, r.side, r.side);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-160, 160, -160, 160, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawTestScene();
        // The frame is only done when the rasteriser has finished it.
        glFinish();
    }
    state.counters["frames_per_s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TestSceneFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
