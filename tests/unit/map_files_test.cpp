// Opening and saving a map with its tileset: the tileset lives next to the
// map whatever the current directory, failures change nothing or are told,
// and a tileset that was not loaded is never written over.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/log.h"
#include "app/map_files.h"
#include "core/map.h"
#include "tileset/vsp.h"
#include "unit/test_util.h"

namespace {

namespace fs = std::filesystem;

uint16_t VersionOf(const std::string& vspFile) {
    std::vector<uint8_t> b = ReadBytes(vspFile);
    return b.size() < 2 ? 0 : static_cast<uint16_t>(b[0] | b[1] << 8);
}

bool Contains(const std::vector<std::string>& messages, const std::string& part) {
    for (const std::string& m : messages)
        if (m.find(part) != std::string::npos) return true;
    return false;
}

class MapFilesTest : public testing::Test {
protected:
    void SetUp() override {
        saved = fs::current_path();
        fs::create_directory(dir.path / "maps");
        fs::create_directory(dir.path / "elsewhere");
        // Bare names must not resolve against the current directory.
        fs::current_path(dir.path / "elsewhere");
        logState = LogState();

        // A 3 x 2 map on tileset "art.vsp" of 5 tiles 8 x 8, tile 4 red.
        fixtureMap.New();
        ASSERT_TRUE(fixtureMap.Resize(3, 2));
        fixtureMap.SetTile(2, 1, 0, 4);
        fixtureMap.SetVspName("art.vsp");
        fixtureVsp.Create(8, 8);
        while (fixtureVsp.TileCount() > 5) fixtureVsp.DeleteTile(0);
        const uint32_t red = 0xFF0000FF;
        std::memcpy(fixtureVsp.TilePixels(4), &red, 4);
        mapPath = (dir.path / "maps" / "level.map").string();
        ASSERT_TRUE(fixtureMap.Save(mapPath.c_str()));
        ASSERT_TRUE(fixtureVsp.Save(Maps("art.vsp").c_str()));
    }
    void TearDown() override { fs::current_path(saved); }

    std::string Maps(const std::string& name) { return (dir.path / "maps" / name).string(); }

    TempDir dir;
    fs::path saved;
    Map fixtureMap;
    Vsp fixtureVsp;
    std::string mapPath;
    Map map;
    Vsp vsp;
    MapFiles files;
};

TEST_F(MapFilesTest, OpenFindsTheTilesetNextToTheMap) {
    OpenResult r = OpenMapFiles(map, vsp, files, mapPath.c_str());
    EXPECT_TRUE(r.mapLoaded);
    EXPECT_TRUE(r.tilesetLoaded);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(map.width, 3);
    EXPECT_EQ(map.GetTile(2, 1, 0), 4u);
    EXPECT_EQ(vsp.TileCount(), 5);
    EXPECT_EQ(vsp.tileWidth, 8);
    EXPECT_EQ(vsp.TilePixels(4)[0], 0xFF);
    EXPECT_STREQ(files.mapFileName.text, mapPath.c_str());
    EXPECT_TRUE(files.tilesetLoaded);
    // The map keeps the bare name it stores.
    EXPECT_STREQ(map.VspName(), "art.vsp");
}

TEST_F(MapFilesTest, AMapThatFailsToLoadChangesNothing) {
    WriteBytes(Maps("broken.map"), {'M', 'A', 'P', 0xF9, '6', 0, 1, 2});
    map.SetTile(5, 5, 0, 9);
    vsp.Create(32, 32);
    files.mapFileName = "C:\\old\\previous.map";
    files.tilesetLoaded = true;
    for (std::string name : {Maps("broken.map"), Maps("missing.map")}) {
        OpenResult r = OpenMapFiles(map, vsp, files, name.c_str());
        EXPECT_FALSE(r.mapLoaded);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_NE(r.messages[0].find(name), std::string::npos) << r.messages[0];
        EXPECT_EQ(map.width, 100);
        EXPECT_EQ(map.GetTile(5, 5, 0), 9u);
        EXPECT_EQ(vsp.tileWidth, 32);
        EXPECT_STREQ(files.mapFileName.text, "C:\\old\\previous.map");
    }
}

TEST_F(MapFilesTest, AMissingTilesetLeavesTheMapOpenWithABlankTilesetThatSaveDoesNotWrite) {
    // The tileset file is there but damaged: it must survive a later save.
    const std::vector<uint8_t> damaged = {6, 0, 4, 16, 0};
    WriteBytes(Maps("art.vsp"), damaged);
    OpenResult r = OpenMapFiles(map, vsp, files, mapPath.c_str());
    EXPECT_TRUE(r.mapLoaded);
    EXPECT_FALSE(r.tilesetLoaded);
    EXPECT_EQ(r.messages, std::vector<std::string>{"Error loading vsp"});
    EXPECT_EQ(map.GetTile(2, 1, 0), 4u);
    EXPECT_EQ(vsp.TileCount(), 100);
    EXPECT_EQ(vsp.tileWidth, 16);
    EXPECT_FALSE(files.tilesetLoaded);

    map.SetTile(0, 0, 0, 3);
    SaveResult s = SaveMapFiles(map, vsp, files, mapPath.c_str(), false);
    EXPECT_TRUE(s.mapSaved);
    EXPECT_FALSE(s.tilesetSaved);
    EXPECT_TRUE(Contains(s.messages, "art.vsp was not written")) << s.messages.size();
    EXPECT_EQ(ReadBytes(Maps("art.vsp")), damaged);
    Map back;
    ASSERT_TRUE(back.Load(mapPath.c_str()));
    EXPECT_EQ(back.GetTile(0, 0, 0), 3u);
}

TEST_F(MapFilesTest, ATilesetNameOutsideTheMapsFolderIsNeitherOpenedNorWritten) {
    for (const char* bad : {"../victim.vsp", "..\\victim.vsp", "/tmp/victim.vsp", "C:\\victim.vsp", "nul.vsp"}) {
        fixtureMap.SetVspName(bad);
        ASSERT_TRUE(fixtureMap.Save(mapPath.c_str()));
        // A real tileset where the name points.
        ASSERT_TRUE(fixtureVsp.Save((dir.path / "victim.vsp").string().c_str()));
        const std::vector<uint8_t> victim = ReadBytes((dir.path / "victim.vsp").string());
        vsp.Create(32, 32);

        OpenResult r = OpenMapFiles(map, vsp, files, mapPath.c_str());
        EXPECT_TRUE(r.mapLoaded) << bad;
        EXPECT_FALSE(r.tilesetLoaded) << bad;
        EXPECT_TRUE(Contains(r.messages, bad)) << bad;
        EXPECT_EQ(vsp.tileWidth, 16) << "blank tileset, not the one named";
        EXPECT_EQ(vsp.TileCount(), 100);

        SaveResult s = SaveMapFiles(map, vsp, files, mapPath.c_str(), false);
        EXPECT_TRUE(s.mapSaved);
        EXPECT_FALSE(s.tilesetSaved);
        EXPECT_FALSE(s.messages.empty());
        EXPECT_EQ(ReadBytes((dir.path / "victim.vsp").string()), victim) << bad;
    }
}

TEST_F(MapFilesTest, ARefusedNameIsAlsoNotWrittenWhenTheTilesetIsUsable) {
    // A new map whose tileset name was changed to climb out.
    map.SetVspName("../victim.vsp");
    files.tilesetLoaded = true;
    SaveResult s = SaveMapFiles(map, vsp, files, mapPath.c_str(), false);
    EXPECT_TRUE(s.mapSaved);
    EXPECT_FALSE(s.tilesetSaved);
    EXPECT_TRUE(Contains(s.messages, "../victim.vsp"));
    EXPECT_FALSE(fs::exists(dir.path / "victim.vsp"));
}

TEST_F(MapFilesTest, SaveWritesBothFilesNextToTheMapInTheChosenFormat) {
    struct Case {
        int tileWidth, tileHeight;
        bool oldFormat;
        uint16_t version;
    } cases[] = {
        {16, 16, true, 5},   // old format, 32-bit tiles
        {16, 16, false, 6},
        {8, 16, true, 6},    // the old format holds 16 x 16 tiles only
        {16, 8, true, 6},
    };
    for (const Case& c : cases) {
        vsp.Create(c.tileWidth, c.tileHeight);
        map.SetVspName("out.vsp");
        const std::string target = Maps("saved.map");
        SaveResult s = SaveMapFiles(map, vsp, files, target.c_str(), c.oldFormat);
        EXPECT_TRUE(s.mapSaved);
        EXPECT_TRUE(s.tilesetSaved);
        EXPECT_TRUE(s.messages.empty());
        EXPECT_STREQ(files.mapFileName.text, target.c_str());
        EXPECT_EQ(VersionOf(Maps("out.vsp")), c.version) << c.tileWidth << "x" << c.tileHeight;
        EXPECT_FALSE(fs::exists("out.vsp")) << "nothing lands in the current directory";
    }
}

TEST_F(MapFilesTest, FailedWritesAreReportedAndKeepTheRememberedName) {
    files.mapFileName = mapPath.c_str();
    const std::string target = (dir.path / "no-such-folder" / "x.map").string();
    SaveResult s = SaveMapFiles(map, vsp, files, target.c_str(), false);
    EXPECT_FALSE(s.mapSaved);
    EXPECT_FALSE(s.tilesetSaved);
    EXPECT_TRUE(Contains(s.messages, "Could not write the map file " + target));
    EXPECT_TRUE(Contains(s.messages, "Error writing VSP"));
    EXPECT_STREQ(files.mapFileName.text, mapPath.c_str());
}

TEST_F(MapFilesTest, ALoadedTilesetRoundTripsThroughSave) {
    ASSERT_TRUE(OpenMapFiles(map, vsp, files, mapPath.c_str()).tilesetLoaded);
    fs::remove(Maps("art.vsp"));
    SaveResult s = SaveMapFiles(map, vsp, files, files.mapFileName.text, false);
    EXPECT_TRUE(s.mapSaved && s.tilesetSaved);
    Vsp back;
    ASSERT_TRUE(back.Load(Maps("art.vsp").c_str()));
    EXPECT_EQ(back.TileCount(), 5);
    EXPECT_EQ(back.TilePixels(4)[0], 0xFF);
}

}  // namespace
