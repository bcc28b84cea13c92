/*
 * Turns passwords into a salted text form for the settings and checks typed passwords against it.
 * StorePassword draws a salt, derives a digest and joins tag, count, salt and digest with colons;
 * ParseStoredForm takes such a text apart again. A check derives a digest from the typed text with
 * the salt and count it read, then compares the two. The functions that take a TConfig change it
 * in memory only, and storing the result is left to the caller.
 */
#include "settings/password.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "settings/password_crypto.h"

namespace {

// Part of the stored text: with another tag, existing forms would no longer parse, and
// EnsureStoredPassword would take them for passwords in the clear.
constexpr std::string_view kTag = "PBKDF2-SHA256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kDigestBytes = 32;
// Nine digits give at most 999,999,999, which fits a 32-bit int, so ParseCount cannot overflow.
constexpr std::size_t kMaxCountDigits = 9;
// A count above this would hold the terminal for minutes at each check: such a form is
// damaged and matches nothing, at once. A low count is only weaker; it is checked as read and
// made anew at today's count once the password has been typed right (CheckAndRenewPassword).
constexpr int kMostIterations = 10000000;

using Digest = std::array<unsigned char, kDigestBytes>;

bool Derive(std::string_view password, const unsigned char* salt, std::size_t saltLength, int iterations,
            Digest& out) {
    return password_crypto::Pbkdf2Sha256(password, salt, saltLength, iterations, out.data(), out.size());
}

// Writes the high half of each byte first, so 0x9C becomes "9c"; FromHex reads in the same order.
std::string Hex(const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;  // upper-case digits are not the stored form
}

// The length check keeps the indexes below within the text. On a bad digit, out may already be
// partly filled, so the caller must discard it.
bool FromHex(std::string_view text, unsigned char* out, std::size_t count) {
    if (text.size() != count * 2) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        out[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

struct StoredForm {
    int iterations = 0;
    std::array<unsigned char, kSaltBytes> salt{};
    Digest digest{};
};

std::optional<int> ParseCount(std::string_view text) {
    if (text.empty() || text.size() > kMaxCountDigits) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1) return std::nullopt;
    return value;
}

// Checks the shape only. A count of 20,000,000 parses here although CheckPassword refuses it, so
// EnsureStoredPassword leaves such a form alone and does not hash it again.
std::optional<StoredForm> ParseStoredForm(std::string_view text) {
    // The length must be tested before the character after the tag is read; substr merely comes
    // back shorter for a short text.
    if (text.substr(0, kTag.size()) != kTag || text.size() <= kTag.size() || text[kTag.size()] != ':') {
        return std::nullopt;
    }
    text.remove_prefix(kTag.size() + 1);
    const std::size_t countEnd = text.find(':');
    if (countEnd == std::string_view::npos) return std::nullopt;
    const auto count = ParseCount(text.substr(0, countEnd));
    if (!count) return std::nullopt;
    text.remove_prefix(countEnd + 1);
    StoredForm form;
    form.iterations = *count;
    // 32 + 1 + 64 = 97 characters must follow the count, so anything trailing is refused as well.
    if (text.size() != kSaltBytes * 2 + 1 + kDigestBytes * 2 || text[kSaltBytes * 2] != ':')
        return std::nullopt;
    if (!FromHex(text.substr(0, kSaltBytes * 2), form.salt.data(), kSaltBytes)) return std::nullopt;
    if (!FromHex(text.substr(kSaltBytes * 2 + 1), form.digest.data(), kDigestBytes)) return std::nullopt;
    return form;
}

// Without a secure random source no salt can be trusted; going on would store a password
// that anyone could look up, so the program stops.
[[noreturn]] void NoRandomSource() {
    std::fputs("No secure random source for the password salt.\n", stderr);
    std::abort();
}

}  // namespace

// The salt is new at each call, so the same password gives a different text each time; compare
// through CheckPassword, not by the stored texts. If the derivation fails the program stops too,
// and no incomplete form is returned.
std::string StorePassword(std::string_view password) {
    std::array<unsigned char, kSaltBytes> salt{};
    if (!password_crypto::RandomBytes(salt.data(), salt.size())) NoRandomSource();
    Digest digest{};
    if (!Derive(password, salt.data(), salt.size(), kPasswordIterations, digest)) NoRandomSource();
    std::string stored(kTag);
    stored += ':';
    stored += std::to_string(kPasswordIterations);
    stored += ':';
    stored += Hex(salt.data(), salt.size());
    stored += ':';
    stored += Hex(digest.data(), digest.size());
    password_crypto::Wipe(digest.data(), digest.size());
    return stored;
}

bool CheckPassword(std::string_view stored, std::string_view typed) {
    const auto form = ParseStoredForm(stored);
    if (!form || form->iterations > kMostIterations) return false;
    Digest digest{};
    if (!Derive(typed, form->salt.data(), form->salt.size(), form->iterations, digest)) return false;
    const bool same = password_crypto::SameBytes(digest.data(), form->digest.data(), digest.size());
    password_crypto::Wipe(digest.data(), digest.size());
    return same;
}

bool CheckPassword(const TConfig& config, std::string_view typed) {
    return CheckPassword(config.Password, typed);
}

bool CheckAndRenewPassword(TConfig& config, std::string_view typed) {
    if (!CheckPassword(config.Password, typed)) return false;
    // Parsed again because CheckPassword gives back only yes or no. A count of 50,000 is renewed
    // with a new salt; 100,000 or more stays as it is.
    const auto form = ParseStoredForm(config.Password);
    if (form && form->iterations < kPasswordIterations) config.Password = StorePassword(typed);
    return true;
}

bool IsStoredForm(std::string_view text) { return ParseStoredForm(text).has_value(); }

void EnsureStoredPassword(TConfig& config) {
    // Makes repeated calls harmless: without it a second call would hash the stored form itself.
    if (IsStoredForm(config.Password)) return;
    const std::string stored = StorePassword(config.Password);
    // Wiped after StorePassword has read it and before the assignment, which could otherwise leave
    // the clear text behind in the old buffer.
    password_crypto::Wipe(config.Password.data(), config.Password.size());
    config.Password = stored;
}

// Unlike the stored form, this takes a salt of any length and the caller's own count, and returns
// 64 digits without tag or salt.
std::string Pbkdf2Sha256Hex(std::string_view password, std::string_view salt, int iterations) {
    Digest digest{};
    if (!Derive(password, reinterpret_cast<const unsigned char*>(salt.data()), salt.size(), iterations,
                digest)) {
        return {};
    }
    return Hex(digest.data(), digest.size());
}
