// The password primitives through Windows CNG (bcrypt.dll), the Windows build.
#include "settings/password_crypto.h"

// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <climits>

namespace password_crypto {
namespace {

// An NTSTATUS is signed: error codes have the top bit set and so are negative, while success and
// informational codes are zero or above.
bool Succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

bool RandomBytes(unsigned char* out, std::size_t count) {
    // BCryptGenRandom takes a 32-bit length. Without this test a larger count would be cut by the
    // cast, and the end of `out` would stay unfilled behind a true result.
    if (count > ULONG_MAX) return false;
    return Succeeded(
        BCryptGenRandom(nullptr, out, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

bool Pbkdf2Sha256(std::string_view password, const unsigned char* salt, std::size_t saltLength,
                  int iterations, unsigned char* out, std::size_t outLength) {
    // The iteration count is tested before its cast to an unsigned 64-bit number, where -1 would
    // become an enormous count.
    if (iterations < 1 || password.size() > ULONG_MAX || saltLength > ULONG_MAX || outLength > ULONG_MAX) {
        return false;
    }
    BCRYPT_ALG_HANDLE hmac = nullptr;
    if (!Succeeded(BCryptOpenAlgorithmProvider(&hmac, BCRYPT_SHA256_ALGORITHM, nullptr,
                                               BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
        return false;
    }
    // CNG takes the buffers as non-const; it does not write to the password or the salt.
    auto* key = reinterpret_cast<PUCHAR>(const_cast<char*>(password.data()));
    auto* saltBytes = const_cast<PUCHAR>(salt);
    const NTSTATUS status = BCryptDeriveKeyPBKDF2(
        hmac, key, static_cast<ULONG>(password.size()), saltBytes, static_cast<ULONG>(saltLength),
        static_cast<ULONGLONG>(iterations), out, static_cast<ULONG>(outLength), 0);
    // The handle is closed before the status is judged, so a failed derivation releases it as
    // well.
    BCryptCloseAlgorithmProvider(hmac, 0);
    return Succeeded(status);
}

bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t count) {
    unsigned char difference = 0;
    // Each differing bit is kept by the OR and the loop has no early way out: 0x41 against 0x43
    // leaves 0x02 set, whatever follows.
    for (std::size_t i = 0; i < count; ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

void Wipe(void* bytes, std::size_t count) { SecureZeroMemory(bytes, count); }

}  // namespace password_crypto
