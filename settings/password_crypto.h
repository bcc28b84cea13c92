// The few cryptographic primitives the stored password needs, served by the host: OpenSSL on
// Linux, Windows CNG (bcrypt) on Windows. Both give the same bytes for the same input, so a
// stored password made on one host checks on the other.
#pragma once
#include <cstddef>
#include <string_view>

namespace password_crypto {

// Fills `out` from the host's secure random source; false when there is none.
bool RandomBytes(unsigned char* out, std::size_t count);

// PBKDF2 with HMAC-SHA-256; false when the host refuses (count or sizes out of its range).
bool Pbkdf2Sha256(std::string_view password, const unsigned char* salt, std::size_t saltLength,
                  int iterations, unsigned char* out, std::size_t outLength);

// Compares in a time that does not depend on where the bytes differ.
bool SameBytes(const unsigned char* a, const unsigned char* b, std::size_t count);

// Overwrites memory the optimiser may not skip.
void Wipe(void* bytes, std::size_t count);

}  // namespace password_crypto
