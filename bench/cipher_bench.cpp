// ECB throughput of the two cipher paths, on the same buffer size as the OpenSSL
// anchor in openssl_bench.cpp, so that bench/run can set them side by side.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "rijndael.h"

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;  // stays in the core's cache

void RunEcb(benchmark::State &state, sealix::AesPath path) {
    if (path == sealix::AesPath::Hardware && !sealix::HardwareAesAvailable()) {
        state.SkipWithError("this CPU has no AES instructions");
        return;
    }
    sealix::cRijndael tables;
    sealix::cEcb ecb(tables, path);
    const std::vector<std::uint8_t> key(32, 0x5A);
    ecb.SetCipherKey(key, 128);
    std::vector<std::uint8_t> buffer(kBufferBytes, 0x33);
    for (auto _ : state) {
        ecb.EncryptBlocks(buffer, buffer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kBufferBytes));
}

void BM_EcbTablePath(benchmark::State &state) {
    RunEcb(state, sealix::AesPath::Table);
}
void BM_EcbHardwarePath(benchmark::State &state) {
    RunEcb(state, sealix::AesPath::Hardware);
}

BENCHMARK(BM_EcbTablePath);
BENCHMARK(BM_EcbHardwarePath);

}  // namespace

BENCHMARK_MAIN();
