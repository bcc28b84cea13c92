#include "common/code128.h"

#include <array>
#include <cstdint>

namespace code128 {
namespace {

// The widths of bar, space, bar, space, bar, space (and a last bar for the stop) of each symbol
// value, in modules, as the standard's table gives them.
constexpr std::array<std::string_view, 107> kPatterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213",  "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122",  "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221",  "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313",  "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321",  "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121",  "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421",  "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114",  "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212",  "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311",  "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

constexpr bool EveryPatternIsElevenModules() {
    for (std::size_t v = 0; v < kPatterns.size(); ++v) {
        int sum = 0;
        for (char c : kPatterns[v]) sum += c - '0';
        if (sum != (v == static_cast<std::size_t>(kStop) ? 13 : 11)) return false;
    }
    return true;
}
static_assert(EveryPatternIsElevenModules());

constexpr std::size_t kMaxDigits = 30;

// A digit in code set B: its ASCII code less 32.
int SetBValue(char digit) { return digit - ' '; }

}  // namespace

bool Encodable(std::string_view digits) {
    if (digits.empty() || digits.size() > kMaxDigits || digits.front() == '0') return false;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::vector<int> Values(std::string_view digits) {
    if (!Encodable(digits)) return {};
    std::vector<int> values;
    // One or three digits are as short in set B alone; from four on, set C saves characters.
    if (digits.size() < 4 && digits.size() % 2 == 1) {
        values.push_back(kStartB);
        for (char c : digits) values.push_back(SetBValue(c));
    } else {
        values.push_back(kStartC);
        std::size_t i = 0;
        for (; i + 1 < digits.size(); i += 2)
            values.push_back((digits[i] - '0') * 10 + (digits[i + 1] - '0'));
        if (i < digits.size()) {
            values.push_back(kCodeB);
            values.push_back(SetBValue(digits[i]));
        }
    }
    // The check character: the start value plus each data value times its position, modulo 103.
    int sum = values.front();
    for (std::size_t i = 1; i < values.size(); ++i) sum += values[i] * static_cast<int>(i);
    values.push_back(sum % 103);
    values.push_back(kStop);
    return values;
}

std::vector<bool> Modules(std::string_view digits) {
    std::vector<bool> modules;
    for (int value : Values(digits)) {
        bool bar = true;
        for (char width : kPatterns[static_cast<std::size_t>(value)]) {
            modules.insert(modules.end(), static_cast<std::size_t>(width - '0'), bar);
            bar = !bar;
        }
    }
    return modules;
}

}  // namespace code128
