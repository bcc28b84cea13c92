// ParseAmount and ParseNumber on any text, and the texts made from what they read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "accounts/amounts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double amount = ParseAmount(text);
    // A value beyond the range of a double is no number, so no text gives infinity or NaN.
    if (!std::isfinite(amount)) std::abort();
    const auto number = ParseNumber(text);
    if (number && !(text.empty() || text.front() == ' ') && *number != amount) std::abort();
    if (number && !std::isfinite(*number)) std::abort();

    if (FormatScientific(amount).size() < 17) std::abort();
    const std::string fixed = FormatFixed(amount, 7, 2);
    if (fixed.size() < 7 || fixed[fixed.size() - 3] != '.') std::abort();
    return 0;
}
