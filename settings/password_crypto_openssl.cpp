// The password primitives through OpenSSL (the Linux build).
#include "settings/password_crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

namespace password_crypto {

bool RandomBytes(unsigned char* out, std::size_t count) {
    // RAND_bytes takes an int, so the size is tested first and && keeps a too large count from the
    // call. It reports failure as 0 or -1, hence the comparison with 1.
    return count <= INT_MAX && RAND_bytes(out, static_cast<int>(count)) == 1;
}

bool Pbkdf2Sha256(std::string_view password, const unsigned char* salt, std::size_t saltLength,
                  int iterations, unsigned char* out, std::size_t outLength) {
    // The three sizes are passed on as int; a larger one would turn into a wrong or negative
    // length.
    if (password.size() > INT_MAX || saltLength > INT_MAX || outLength > INT_MAX) return false;
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                             static_cast<int>(saltLength), iterations, EVP_sha256(),
                             static_cast<int>(outLength), out) == 1;
}

bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t count) {
    // CRYPTO_memcmp only tells equal (zero) from different; its result gives no order.
    return CRYPTO_memcmp(a, b, count) == 0;
}

void Wipe(void* bytes, std::size_t count) { OPENSSL_cleanse(bytes, count); }

}  // namespace password_crypto
