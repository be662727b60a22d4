/*
 * Compares the editor's table of keys and mouse actions with the README and the resource script,
 * both read as text from the source tree when the tests run. The README's table must equal the
 * generated Markdown exactly. For the script, MainWindowKeys turns the table's rows into a set of
 * key names, ResourceBlock cuts out a block, and each key found there by a regular expression is
 * looked up in the set. That check runs one way: a key in the table that the script lacks is not
 * reported.
 */
#include "app/keys_and_mouse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened yields an empty string, which the callers' own checks then report.
// Binary mode keeps "\r\n" line ends, so ResourceBlock removes the '\r' itself.
std::string ReadSource(const char* name) {
    std::ifstream in(std::string(GLK_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A ", "-separated part of a row's input as the keys it names: "F1 to F4"
// is F1, F2, F3, F4.
void AddKeys(const std::string& part, std::set<std::string>& keys) {
    const size_t to = part.find(" to ");
    if (to == std::string::npos) {
        keys.insert(part);
        return;
    }
    const std::string first = part.substr(0, to), last = part.substr(to + 4);
    // A range may differ only in its last character: "F1 to F12" fails here. ASSERT_EQ needs a
    // function returning void, hence the set passed by reference.
    ASSERT_EQ(first.size(), last.size()) << part;
    ASSERT_EQ(first.substr(0, first.size() - 1), last.substr(0, last.size() - 1)) << part;
    for (char c = first.back(); c <= last.back(); ++c) keys.insert(first.substr(0, first.size() - 1) + c);
}

// The keys of the "Main window" rows.
std::set<std::string> MainWindowKeys() {
    std::set<std::string> keys;
    for (const KeysAndMouseRow& row : KeysAndMouseRows()) {
        if (std::string(row.where) != "Main window") continue;
        std::string input = row.input;
        for (size_t from = 0;;) {
            // For the last part comma is npos, and the count npos - from still reaches the end of
            // the text.
            const size_t comma = input.find(", ", from);
            AddKeys(input.substr(from, comma - from), keys);
            if (comma == std::string::npos) break;
            from = comma + 2;
        }
    }
    return keys;
}

// The lines between `begin` (a line starting with it) and the next line
// "END" of the resource script.
std::vector<std::string> ResourceBlock(const std::string& rc, const std::string& begin) {
    std::vector<std::string> lines;
    std::istringstream in(rc);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The opening line itself is not collected. Only an unindented "END" stops the reading, so
        // the END of an indented inner block is kept as an ordinary line.
        if (!inside) inside = line.rfind(begin, 0) == 0;
        else if (line == "END") break;
        else lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST(KeysAndMouse, ReadmeHoldsTheEditorsTable) {
    // The README's table is the one Help > Keys and Mouse shows: when this
    // fails, put the table printed below under "## Using the editor".
    const std::string readme = ReadSource("README.md");
    const size_t section = readme.find("\n## Using the editor\n");
    ASSERT_NE(section, std::string::npos) << "README.md has no section \"Using the editor\"";
    const size_t start = readme.find("\n|", section);
    // The search starts one past section because the section's own heading would match at once.
    // With no later heading, next is npos and greater than any start.
    const size_t next = readme.find("\n## ", section + 1);
    ASSERT_TRUE(start != std::string::npos && start < next) << "no table in \"Using the editor\"";
    // end moves from line start to line start, so the compared text includes the last row's
    // newline.
    size_t end = start + 1;
    while (end < readme.size() && readme[end] == '|') end = readme.find('\n', end) + 1;
    EXPECT_EQ(readme.substr(start + 1, end - start - 1), KeysAndMouseMarkdown())
        << "README.md's table differs from the editor's; the editor's is:\n"
        << KeysAndMouseMarkdown();
}

TEST(KeysAndMouse, NamesEveryAcceleratorOfTheMainWindow) {
    const std::string rc = ReadSource("src/res/gridlark.rc");
    const std::vector<std::string> table = ResourceBlock(rc, "IDR_ACCELERATORS ACCELERATORS");
    const std::set<std::string> keys = MainWindowKeys();
    // Group 2 is a quoted character, 3 the name after VK_, 4 the command and 5 the flags. VK_F4
    // with ALT becomes "Alt+F4".
    const std::regex entry(R"(^\s*(\"(.)\"|VK_(\w+)),\s*(\w+),\s*VIRTKEY((,\s*\w+)*))");
    int entries = 0;
    for (const std::string& line : table) {
        std::smatch m;
        if (!std::regex_search(line, m, entry)) continue;
        ++entries;
        const std::string flags = m[5];
        std::string key;
        // Modifiers are added in this fixed order whatever the script's order, so the table has to
        // write "Ctrl+Shift+", not "Shift+Ctrl+".
        if (flags.find("CONTROL") != std::string::npos) key += "Ctrl+";
        if (flags.find("SHIFT") != std::string::npos) key += "Shift+";
        if (flags.find("ALT") != std::string::npos) key += "Alt+";
        key += m[2].matched ? m[2].str() : m[3].str();
        EXPECT_TRUE(keys.count(key)) << key << " (" << m[4] << ") is missing from the keys and mouse table";
    }
    // Without this, a pattern that matches no line would let the test pass unnoticed.
    EXPECT_GT(entries, 0) << "no accelerators read from src/res/gridlark.rc";
}

TEST(KeysAndMouse, NamesEveryShortcutTheMainMenuShows) {
    // The menu items' labels after the tab ("F10 or Ctrl+S", "Alt+F4").
    const std::string rc = ReadSource("src/res/gridlark.rc");
    const std::set<std::string> keys = MainWindowKeys();
    // The pattern looks for a backslash and a t, as the script spells the tab. The re delimiter is
    // needed because the pattern contains )" itself.
    const std::regex item(R"re(MENUITEM "[^"\\]*\\t([^"]+)")re");
    int labels = 0;
    for (const std::string& line : ResourceBlock(rc, "IDR_MAINMENU MENU")) {
        std::smatch m;
        if (!std::regex_search(line, m, item)) continue;
        const std::string label = m[1];
        for (size_t from = 0;;) {
            // "F10 or Ctrl+S" is looked up as two keys, F10 and Ctrl+S; the 4 added below skips "
            // or ".
            const size_t sep = label.find(" or ", from);
            const std::string key = label.substr(from, sep - from);
            ++labels;
            EXPECT_TRUE(keys.count(key)) << key << " (menu label \"" << label << "\") is missing from the table";
            if (sep == std::string::npos) break;
            from = sep + 4;
        }
    }
    EXPECT_GT(labels, 0) << "no shortcut labels read from the main menu";
}
