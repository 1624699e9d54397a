#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ostrakit/crypto/hashes/sha1.h"

// Raw SHA-1 throughput over message sizes from one block to a megabyte.
static void BM_SHA1(benchmark::State &state) {
    std::vector<unsigned char> data((size_t)state.range(0));
    for (size_t i = 0; i < data.size(); i++) {
        data[i] = (unsigned char)(i * 131 + 7);
    }
    for (auto _ : state) {
        unsigned char *digest = computeRawSHA1Digest(data.data(), (int)data.size());
        benchmark::DoNotOptimize(digest);
        delete[] digest;
    }
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}
BENCHMARK(BM_SHA1)->Arg(64)->Arg(1024)->Arg(64 * 1024)->Arg(1 << 20);

// HMAC of request-sized strings under a 40-character key, the shape of a
// signed server request.
static void BM_HMAC_SHA1(benchmark::State &state) {
    std::string key(40, 'K');
    std::string data((size_t)state.range(0), 'd');
    for (auto _ : state) {
        char *mac = hmac_sha1(key.c_str(), data.c_str());
        benchmark::DoNotOptimize(mac);
        delete[] mac;
    }
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}
BENCHMARK(BM_HMAC_SHA1)->Arg(32)->Arg(1024)->Arg(64 * 1024);
