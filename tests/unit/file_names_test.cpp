// Map paths, the tileset name a map may carry, and the Save As extension.
#include <gtest/gtest.h>

#include <string>

#include "app/file_names.h"

namespace {

// The folder keeps its final separator, so folder and name joined give the path again. A drive
// colon counts as a separator: "C:level.map" splits into "C:" and "level.map".
TEST(FileNames, FolderAndBareName) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"C:\\maps\\level.map", "C:\\maps\\", "level.map"},
        {"/tmp/x/level.map", "/tmp/x/", "level.map"},
        {"level.map", "", "level.map"},
        {"C:level.map", "C:", "level.map"},
        {"\\\\server\\share\\a\\b.map", "\\\\server\\share\\a\\", "b.map"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(FolderOf(c.path).text), c.folder) << c.path;
        EXPECT_STREQ(BareName(c.path), c.name) << c.path;
    }
}

// Near misses of the refused names: dots inside a name are no parent folder, and "console",
// "com10" and "lpt" only resemble devices.
TEST(FileNames, TilesetNamesThatStayInTheMapsFolderAreAllowed) {
    for (const char* name : {"untitled.vsp", "tiles.VSP", "art\\tiles.vsp", "art/tiles.vsp", ".\\tiles.vsp",
                             "a..b.vsp", "..tiles.vsp", "console.vsp", "com10.vsp", "lpt.vsp", "nul_tiles.vsp"})
        EXPECT_TRUE(TilesetNameAllowed(name)) << name;
}

TEST(FileNames, TilesetNamesThatLeaveTheFolderOrNameDevicesAreRefused) {
    // Device names are refused with an extension, a trailing space, in any case and inside a
    // folder; \xB9 is a superscript one, which Windows accepts as a device digit.
    // "art/../tiles.vsp" is refused although it would end up in the map's folder: any parent step
    // is enough.
    for (const char* name :
         {"", "\\windows\\tiles.vsp", "/etc/passwd", "C:\\tiles.vsp", "C:tiles.vsp", "c:/x.vsp",
          "\\\\server\\share\\tiles.vsp", "\\\\?\\C:\\tiles.vsp", "\\\\.\\COM1", "..\\tiles.vsp", "../tiles.vsp",
          "art\\..\\..\\tiles.vsp", "art/../tiles.vsp", "..", "... \\tiles.vsp", "CON", "con.vsp", "nul",
          "Nul.vsp", "aux .vsp", "PRN", "COM1", "com9.vsp", "LPT1.vsp", "art\\con.vsp", "CONIN$", "conout$.vsp",
          "COM\xB9.vsp", "tiles.vsp:stream", "art\\", "tab\tname.vsp"})
        EXPECT_FALSE(TilesetNameAllowed(name)) << name;
}

TEST(FileNames, TilesetPathIsResolvedNextToTheMap) {
    FixedString out;
    ASSERT_TRUE(TilesetPathFor("C:\\maps\\level.map", "tiles.vsp", out));
    EXPECT_STREQ(out.text, "C:\\maps\\tiles.vsp");
    // A map path without a folder adds nothing in front of the name.
    ASSERT_TRUE(TilesetPathFor("level.map", "art\\tiles.vsp", out));
    EXPECT_STREQ(out.text, "art\\tiles.vsp");
    EXPECT_FALSE(TilesetPathFor("C:\\maps\\level.map", "..\\tiles.vsp", out));
    // A refusal empties the result, so the path from the call before cannot be used by mistake.
    EXPECT_STREQ(out.text, "");
    // A result that would not fit the name buffer is refused, not cut.
    std::string folder = "C:\\" + std::string(1000, 'd') + "\\level.map";
    // The folder has 3 + 1000 + 1 characters and the name 30, together 1034.
    EXPECT_FALSE(TilesetPathFor(folder.c_str(), "a-rather-long-tileset-name.vsp", out));
}

// Only the last dot of the file's own name starts the extension: "a.b.map" keeps "a.b", and the
// dot in "maps.d" is left alone.
TEST(FileNames, ANewTilesetIsNamedAfterItsMap) {
    struct Case {
        const char* mapPath;
        const char* name;
    } cases[] = {
        {"C:\\maps\\b.map", "b.vsp"},
        {"/tmp/x/town", "town.vsp"},
        {"C:\\maps.d\\level.txt", "level.vsp"},
        {"a.b.map", "a.b.vsp"},
    };
    for (const Case& c : cases) EXPECT_STREQ(TilesetNameFor(c.mapPath).text, c.name) << c.mapPath;
}

// Case and the kind of slash are ignored. An empty name matches nothing, not even another empty
// name.
TEST(FileNames, SameFileNameComparesAsWindowsDoes) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"C:\\maps\\a.vsp", "C:\\maps\\a.vsp", true},
        {"C:\\Maps\\A.VSP", "c:\\maps\\a.vsp", true},
        {"C:/maps/a.vsp", "C:\\maps\\a.vsp", true},
        {"C:\\maps\\a.vsp", "C:\\maps\\b.vsp", false},
        {"C:\\maps\\a.vsp", "C:\\maps\\a.vsp2", false},
        {"C:\\maps\\a.vsp", "D:\\maps\\a.vsp", false},
        {"", "", false},
        {"a.vsp", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SameFileName(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(FileNames, SaveAsAddsMapUnlessTheFourthCharacterFromTheEndIsADot) {
    // ".map" already has its dot in fourth place from the end, while "a.b" is too short to have
    // one there. In "level.mapx" that character is an 'm', so the extension is added.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"level", "level.map"},
        {"level.map", "level.map"},
        {"level.txt", "level.txt"},
        {"level.mapx", "level.mapx.map"},
        {"a.b", "a.b.map"},
        {"ab", "ab.map"},
        {"", ".map"},
        {".map", ".map"},
        {"C:\\maps\\level", "C:\\maps\\level.map"},
        {"C:\\maps\\level.MAP", "C:\\maps\\level.MAP"},
        // The rule looks at the file's own name, not at the folder.
        {"C:\\x.\\ab", "C:\\x.\\ab.map"},
    };
    for (const Case& c : cases) EXPECT_STREQ(WithMapExtension(c.in).text, c.out) << c.in;
}

}  // namespace
