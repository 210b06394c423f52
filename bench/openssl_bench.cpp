// The anchor for ECB throughput: OpenSSL's EVP aes-128-ecb, on the same buffer size
// as cipher_bench.cpp. bench/run runs it twice, once as it is and once with AES-NI
// masked through OPENSSL_ia32cap, which OpenSSL reads at start. Only the benchmarks
// link OpenSSL; the product never does.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

void BM_OpenSslEvpAes128Ecb(benchmark::State &state) {
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    const std::vector<unsigned char> key(16, 0x5A);
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::vector<unsigned char> buffer(kBufferBytes, 0x33);
    int written = 0;
    for (auto _ : state) {
        EVP_EncryptUpdate(ctx, buffer.data(), &written, buffer.data(),
                          static_cast<int>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kBufferBytes));
}

BENCHMARK(BM_OpenSslEvpAes128Ecb);

}  // namespace

BENCHMARK_MAIN();
