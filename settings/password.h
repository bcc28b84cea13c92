// The password that guards editing items, resetting the accounts and its own change. It is
// kept only as a salted PBKDF2-HMAC-SHA-256 digest:
//   "PBKDF2-SHA256:<iterations>:<32 hex digits of salt>:<64 hex digits of digest>"
// The password itself is never shown, logged or stored.
#pragma once
#include <string>
#include <string_view>

#include "settings/config.h"

inline constexpr int kPasswordIterations = 100000;

// The stored form of a password (its code page 437 bytes as typed), with a fresh random salt.
std::string StorePassword(std::string_view password);

// True when the typed text is the password the stored form was made from. All 32 bytes are
// compared whatever the outcome; a stored text of any other shape, or with a count above
// 10,000,000 (a damaged form), matches nothing.
bool CheckPassword(std::string_view stored, std::string_view typed);
bool CheckPassword(const TConfig& config, std::string_view typed);
// CheckPassword for a prompt of the program. On a match with a form whose count is below
// kPasswordIterations (an older or hand-made file), the form is made anew in memory from the
// typed password at today's count; the next SaveConfig writes it.
bool CheckAndRenewPassword(TConfig& config, std::string_view typed);

// True when the text has exactly the shape of a stored form: the tag, a count of 1 to 9
// digits that is at least 1, 32 and 64 lower-case hexadecimal digits.
bool IsStoredForm(std::string_view text);

// A line 4 that is not a stored form is an old file's password in the clear: it is replaced,
// in memory, by its stored form, which the next SaveConfig writes.
void EnsureStoredPassword(TConfig& config);

// PBKDF2 with HMAC-SHA-256, 32 bytes, as lower-case hexadecimal; empty if the library fails.
std::string Pbkdf2Sha256Hex(std::string_view password, std::string_view salt, int iterations);
