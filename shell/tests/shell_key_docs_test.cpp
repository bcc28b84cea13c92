// The documents list the keys of the command table: the README's Keys table, the manual page's
// KEYS section and the handbook's list of the menus name every key the table gives a command,
// with the command's words, and no key the table does not give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shell/command_table.h"
#include "shell/menus.h"

namespace {

std::string SourceFile(const std::string& path) {
    const char* top = std::getenv("KESBO_SOURCE_DIR");
    EXPECT_NE(top, nullptr) << "KESBO_SOURCE_DIR names the source tree";
    std::ifstream in(std::string(top ? top : ".") + "/" + path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The lines after the first that starts with `from`, up to the next that starts with `to`.
std::vector<std::string> Section(const std::string& text, const std::string& from, const std::string& to) {
    std::vector<std::string> section;
    bool inside = false;
    for (const std::string& line : Lines(text)) {
        if (inside && line.rfind(to, 0) == 0) break;
        if (inside) section.push_back(line);
        if (line.rfind(from, 0) == 0) inside = true;
    }
    EXPECT_FALSE(section.empty()) << from;
    return section;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Every key of the table is described, with its command's words, and nothing else is.
void ExpectTheKeyList(const std::map<std::string, std::string>& described, const std::string& where) {
    const std::vector<TKeyEntry> keys = KeyListOf(RallyCommands());
    for (const TKeyEntry& key : keys) {
        const auto found = described.find(key.keyText);
        if (found == described.end()) {
            ADD_FAILURE() << where << " does not list " << key.keyText << " (" << key.words << ")";
            continue;
        }
        EXPECT_NE(Lower(found->second).find(Lower(key.words)), std::string::npos)
            << where << ": " << key.keyText << " is " << key.words << ", not \"" << found->second << "\"";
    }
    for (const auto& [keyText, words] : described) {
        const std::string& text = keyText;  // a lambda cannot capture a structured binding in clang 14
        EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const TKeyEntry& k) { return k.keyText == text; }))
            << where << " lists " << keyText << " (" << words << "), which issues no command";
    }
}

TEST(ShellKeyDocs, TheReadmesKeysTableIsTheTables) {
    std::map<std::string, std::string> described;
    for (const std::string& line : Section(SourceFile("README.md"), "## Keys", "#")) {
        if (line.rfind("| ", 0) != 0) continue;
        const auto second = line.find('|', 1);
        const std::string keyText = Trimmed(line.substr(1, second - 1));
        const std::string words = Trimmed(line.substr(second + 1, line.find('|', second + 1) - second - 1));
        // The header, and the window numbers the desktop answers itself.
        if (keyText == "Key" || keyText == "Alt-1 .. Alt-9") continue;
        EXPECT_TRUE(described.emplace(keyText, words).second) << keyText << " twice";
    }
    ExpectTheKeyList(described, "README.md");
}

TEST(ShellKeyDocs, TheManualPagesKeysAreTheTables) {
    std::map<std::string, std::string> described;
    const std::vector<std::string> keys = Section(SourceFile("man/kesbo.1.in"), ".SH KEYS", ".SH");
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        if (keys[i].rfind(".B Alt", 0) != 0) continue;
        std::string keyText = keys[i].substr(3);
        for (auto at = keyText.find("\\-"); at != std::string::npos; at = keyText.find("\\-"))
            keyText.erase(at, 1);
        EXPECT_TRUE(described.emplace(keyText, keys[i + 1]).second) << keyText << " twice";
    }
    ExpectTheKeyList(described, "man/kesbo.1.in");
}

// The handbook lists the menus' entries, each with the key that issues it in brackets.
TEST(ShellKeyDocs, TheHandbooksMenusAreTheTables) {
    std::string listed;
    for (const std::string& line : Section(SourceFile("dist/text/handbook.txt"), "3.1 ", "3.2 ")) {
        listed += " " + line;
    }
    // Runs of spaces and line breaks as one space.
    std::string words;
    for (char c : listed) {
        if (c == ' ' && !words.empty() && words.back() == ' ') continue;
        words += c;
    }
    const std::vector<TKeyEntry> keys = KeyListOf(RallyCommands());
    for (const TCommandRow& row : RallyCommands()) {
        if (row.menu == nullptr || row.text == nullptr) continue;
        std::string entry = EntryWords(row.text);
        const bool ownsKey = std::any_of(keys.begin(), keys.end(),
                                         [&](const TKeyEntry& k) { return k.command == row.number; });
        if (ownsKey) entry += " (" + std::string(row.keyText) + ")";
        EXPECT_NE(words.find(entry), std::string::npos)
            << "the handbook's list of the menus lacks \"" << entry << "\"";
    }
}

}  // namespace
