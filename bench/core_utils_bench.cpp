// Costs of the hot utility calls: translation lookup (a linear search over a
// table of a few hundred keys, done as pages are drawn), random numbers
// (seeded music and the house display), and formatting a log line.
#include <benchmark/benchmark.h>

#include <string>

#include "ostrakit/util/TranslationManager.h"
#include "ostrakit/util/log/PrintLog.h"
#include "ostrakit/util/random/CustomRandomSource.h"

namespace {

void setUpTable(int inNumKeys) {
    std::string data;
    for (int i = 0; i < inNumKeys; i++) {
        data += "someLanguageKey" + std::to_string(i) + " \"A text of ordinary length for key " +
                std::to_string(i) + "\"\n";
    }
    TranslationManager::setLanguageData(data.c_str());
}

void BM_TranslateLastKey(benchmark::State &state) {
    int numKeys = (int)state.range(0);
    setUpTable(numKeys);
    std::string last = "someLanguageKey" + std::to_string(numKeys - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TranslationManager::translate(last.c_str()));
    }
}
BENCHMARK(BM_TranslateLastKey)->Arg(100)->Arg(400)->Arg(1000);

void BM_RandomInt(benchmark::State &state) {
    CustomRandomSource source(12345);
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.getRandomInt());
    }
}
BENCHMARK(BM_RandomInt);

void BM_RandomBoundedInt(benchmark::State &state) {
    CustomRandomSource source(12345);
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.getRandomBoundedInt(-8, 8));
    }
}
BENCHMARK(BM_RandomBoundedInt);

// A log that formats every line but prints nothing, to time the formatting.
class SilentFormattingLog : public PrintLog {
  public:
    char *line(const char *inMessage) { return generateLogMessage(4, "general", inMessage); }
};

void BM_LogLineFormatting(benchmark::State &state) {
    SilentFormattingLog log;
    for (auto _ : state) {
        char *line = log.line("Frame took 17 ms, which is longer than it should");
        benchmark::DoNotOptimize(line);
        delete[] line;
    }
}
BENCHMARK(BM_LogLineFormatting);

}  // namespace
