// Names of parameterised test cases, made from the values they hold, so that ctest and
// --gtest_filter can take one case by a name that stays the same from build to build:
//   INSTANTIATE_TEST_SUITE_P(Texts, ParseAmountCases, testing::Values(...),
//                            [](const auto& info) { return testutil::CaseName(info.param.text); });
// A name holds only letters, digits and '_': a blank becomes "_", other characters a short word
// ("." Dot, "-" Minus, "\" Bs ...) and any other byte x and its two hex digits, so two texts
// that differ keep different names.
#pragma once
#include <charconv>
#include <initializer_list>
#include <string>
#include <string_view>

namespace testutil {

inline std::string CaseName(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    if (text.empty()) return "Empty";
    std::string name;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            name += c;
            continue;
        }
        switch (c) {
            case ' ': name += '_'; break;
            case '.': name += "Dot"; break;
            case '-': name += "Minus"; break;
            case '+': name += "Plus"; break;
            case ',': name += "Comma"; break;
            case ':': name += "Colon"; break;
            case '\\': name += "Bs"; break;
            case '$': name += "Dollar"; break;
            case '\t': name += "Tab"; break;
            case '\r': name += "Cr"; break;
            case '\n': name += "Lf"; break;
            default:
                name += 'x';
                name += kHex[byte >> 4];
                name += kHex[byte & 15];
        }
    }
    return name;
}

// A number in its shortest form that reads back the same: 0.5 "0Dot5", -2 "Minus2".
inline std::string CaseName(double x) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, x).ptr;
    return CaseName(std::string_view(text, static_cast<std::size_t>(end - text)));
}

inline std::string CaseName(int x) { return CaseName(static_cast<double>(x)); }

// Several values, one name: the parts joined by "_".
inline std::string CaseName(std::initializer_list<std::string> parts) {
    std::string name;
    for (const std::string& part : parts) name += (name.empty() ? "" : "_") + part;
    return name;
}

}  // namespace testutil
