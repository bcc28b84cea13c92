// The input line every password prompt uses: at most 128 characters, shown as asterisks only,
// the typed text taken exactly as typed.
#pragma once
#include <cstddef>
#include <memory>

#include "platform/tv/password_line.h"

constexpr std::size_t kPasswordLength = 128;

inline std::unique_ptr<tv::TPasswordLine> PasswordLine(const tv::TRect& bounds) {
    return std::make_unique<tv::TPasswordLine>(bounds, kPasswordLength);
}
