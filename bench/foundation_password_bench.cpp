// CheckPassword against the bare key derivation it is built on: parsing the stored form and
// the constant-time comparison must cost next to nothing beside 100000 rounds of HMAC-SHA-256.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <string>

#include "settings/password.h"

namespace {

void BM_BarePbkdf2(benchmark::State& state) {
    const std::string password = "TOPSAIL";
    const std::array<unsigned char, 16> salt{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::array<unsigned char, 32> out{};
    for (auto _ : state) {
        PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), kPasswordIterations, EVP_sha256(),
                          static_cast<int>(out.size()), out.data());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BarePbkdf2)->Unit(benchmark::kMillisecond);

void BM_CheckPassword(benchmark::State& state) {
    const std::string stored = StorePassword("TOPSAIL");
    bool ok = false;
    for (auto _ : state) {
        ok = CheckPassword(stored, "TOPSAIL");
        benchmark::DoNotOptimize(ok);
    }
    if (!ok) state.SkipWithError("the password did not check");
}
BENCHMARK(BM_CheckPassword)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
