// Opening and saving a map with its tileset: the tileset lives next to the
// map whatever the current directory, failures change nothing or are told,
// and a tileset that was not loaded is never written over.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>
#include <string>

#include "core/log.h"
#include "app/map_files.h"
#include "core/map.h"
#include "dialogs/new_map_fields.h"
#include "mapview/edit_history.h"
#include "mapview/map_view_logic.h"
#include "tileset/vsp.h"
#include "unit/test_util.h"

namespace {

namespace fs = std::filesystem;

// The first two bytes of a tileset file hold its version, low byte first, so 6, 0 gives 6. A file
// shorter than two bytes gives 0, which none of the tests expect.
uint16_t VersionOf(const std::string& vspFile) {
    std::vector<uint8_t> b = ReadBytes(vspFile);
    return b.size() < 2 ? 0 : static_cast<uint16_t>(b[0] | b[1] << 8);
}

bool Contains(const std::vector<std::string>& messages, const std::string& part) {
    for (const std::string& m : messages)
        if (m.find(part) != std::string::npos) return true;
    return false;
}

// The map view's owner: at every edit-mode change, which the view repaints
// right after, notes whether the view's tile images are those of the
// tileset, i.e. whether that paint would show the right tiles.
struct PaintWatcher : MapViewOwner {
    // Set by WatchedView once the view exists, because the view needs its owner first.
    // UpdateToolbar reads through it, so it must be set before the first change of mode.
    MapViewLogic* view = nullptr;
    std::vector<bool> imagesCurrent;
    void UpdateToolbar() override {
        const Vsp& vsp = view->vsp;
        // Comparing the counts first also keeps the loop's index inside tileImages; when they
        // differ the loop does not run at all.
        bool same = view->renderer.tileImages.size() == static_cast<size_t>(vsp.TileCount());
        for (int i = 0; same && i < vsp.TileCount(); ++i) {
            Image want = vsp.TileImage(i);
            // The wanted image is brought to depth 4 before comparing, as images of different
            // depth would not match even for the same tile.
            want.ConvertDepth(4);
            same = view->renderer.tileImages[static_cast<size_t>(i)].Equals(want);
        }
        // One entry for each notification, so a test can check both how often the mode changed and
        // whether the images were right each time.
        imagesCurrent.push_back(same);
    }
    void UpdateStatus(int, int) override {}
    bool AskNewEntity() override { return false; }
    void EditEntity(int) override {}
    void Tell(const char*) override {}
};

class MapFilesTest : public testing::Test {
protected:
    void SetUp() override {
        saved = fs::current_path();
        fs::create_directory(dir.path / "maps");
        fs::create_directory(dir.path / "elsewhere");
        // Bare names must not resolve against the current directory.
        fs::current_path(dir.path / "elsewhere");
        // The log state is global, so it is reset here to keep one test's log from reaching into
        // the next.
        logState = LogState();

        // A 3 x 2 map on tileset "art.vsp" of 5 tiles 8 x 8, tile 4 red.
        fixtureMap.New();
        ASSERT_TRUE(fixtureMap.Resize(3, 2));
        // (2, 1) is the last cell of the 3 x 2 map. Finding a 4 there shows that the map was read
        // to its end and not just given the right size.
        fixtureMap.SetTile(2, 1, 0, 4);
        fixtureMap.SetVspName("art.vsp");
        fixtureVsp.Create(8, 8);
        while (fixtureVsp.TileCount() > 5) fixtureVsp.DeleteTile(0);
        const uint32_t red = 0xFF0000FF;
        // Colours only the first pixel of tile 4. Its first byte is 0xFF, which is what the tests
        // look for after loading.
        std::memcpy(fixtureVsp.TilePixels(4), &red, 4);
        mapPath = (dir.path / "maps" / "level.map").string();
        // From here on the fixture pair exists on disk, while `map`, `vsp` and `files` below are
        // still untouched.
        ASSERT_TRUE(fixtureMap.Save(mapPath.c_str()));
        ASSERT_TRUE(fixtureVsp.Save(Maps("art.vsp").c_str()));
    }
    // Leaves the temporary folder before the `dir` member is destroyed.
    void TearDown() override { fs::current_path(saved); }

    std::string Maps(const std::string& name) { return (dir.path / "maps" / name).string(); }

    TempDir dir;
    fs::path saved;
    // The pair that SetUp writes to disk. Tests change and save it again to prepare a file, and
    // keep it apart from the objects under test.
    Map fixtureMap;
    Vsp fixtureVsp;
    std::string mapPath;
    // What the functions under test work on. A test that does not open the fixture starts with a
    // default map and tileset, not with the files on disk.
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
    // The marked pixel of tile 4 proves that the tiles themselves were read, beyond their number
    // and size.
    EXPECT_EQ(vsp.TilePixels(4)[0], 0xFF);
    EXPECT_STREQ(files.mapFileName.text, mapPath.c_str());
    EXPECT_TRUE(files.tilesetLoaded);
    // The map keeps the bare name it stores.
    EXPECT_STREQ(map.VspName(), "art.vsp");
}

TEST_F(MapFilesTest, AMapThatFailsToLoadChangesNothing) {
    WriteBytes(Maps("broken.map"), {'M', 'A', 'P', 0xF9, '6', 0, 1, 2});
    // The map, the tileset and the remembered name each get a value the fixture does not have, so
    // that a change to any of them is noticed.
    map.SetTile(5, 5, 0, 9);
    vsp.Create(32, 32);
    files.mapFileName = "C:\\old\\previous.map";
    files.tilesetLoaded = true;
    for (std::string name : {Maps("broken.map"), Maps("missing.map")}) {
        OpenResult r = OpenMapFiles(map, vsp, files, name.c_str());
        EXPECT_FALSE(r.mapLoaded);
        // Exactly one message for a failed map: its tileset must not be tried, or there would be a
        // second complaint.
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_NE(r.messages[0].find(name), std::string::npos) << r.messages[0];
        // 100 is the width of the default map, which is still in place.
        EXPECT_EQ(map.width, 100);
        EXPECT_EQ(map.GetTile(5, 5, 0), 9u);
        EXPECT_EQ(vsp.tileWidth, 32);
        EXPECT_STREQ(files.mapFileName.text, "C:\\old\\previous.map");
    }
}

TEST_F(MapFilesTest, AMissingTilesetLeavesTheMapOpenWithABlankTilesetThatSaveDoesNotWrite) {
    // The tileset file is there but damaged: it must survive a later save.
    const std::vector<uint8_t> damaged = {6, 0, 4, 16, 0};
    // Replaces the good tileset that SetUp wrote next to the map. The map file still names it.
    WriteBytes(Maps("art.vsp"), damaged);
    OpenResult r = OpenMapFiles(map, vsp, files, mapPath.c_str());
    EXPECT_TRUE(r.mapLoaded);
    EXPECT_FALSE(r.tilesetLoaded);
    EXPECT_EQ(r.messages, std::vector<std::string>{"Error loading vsp " + Maps("art.vsp") + ": the file ends early"});
    EXPECT_EQ(map.GetTile(2, 1, 0), 4u);
    // The blank tileset that stands in has 100 tiles of 16 x 16. Were it saved, it would overwrite
    // the damaged file and end any chance of repairing it.
    EXPECT_EQ(vsp.TileCount(), 100);
    EXPECT_EQ(vsp.tileWidth, 16);
    EXPECT_FALSE(files.tilesetLoaded);

    map.SetTile(0, 0, 0, 3);
    SaveResult s = SaveMapFiles(map, vsp, files, mapPath.c_str(), false);
    EXPECT_TRUE(s.mapSaved);
    // The map and the tileset are reported apart: the map with its edit is saved even though its
    // tileset is held back.
    EXPECT_FALSE(s.tilesetSaved);
    EXPECT_TRUE(Contains(s.messages, "art.vsp was not written")) << s.messages.size();
    EXPECT_EQ(ReadBytes(Maps("art.vsp")), damaged);
    Map back;
    ASSERT_TRUE(back.Load(mapPath.c_str()));
    EXPECT_EQ(back.GetTile(0, 0, 0), 3u);
}

TEST_F(MapFilesTest, ATilesetNameOutsideTheMapsFolderIsNeitherOpenedNorWritten) {
    // The names cover climbing out with either kind of slash, absolute paths with and without a
    // drive, and a device name that Windows reserves in any folder.
    for (const char* bad : {"../victim.vsp", "..\\victim.vsp", "/tmp/victim.vsp", "C:\\victim.vsp", "nul.vsp"}) {
        fixtureMap.SetVspName(bad);
        ASSERT_TRUE(fixtureMap.Save(mapPath.c_str()));
        // A real tileset where the name points.
        ASSERT_TRUE(fixtureVsp.Save((dir.path / "victim.vsp").string().c_str()));
        const std::vector<uint8_t> victim = ReadBytes((dir.path / "victim.vsp").string());
        // A size other than that of the blank tileset, so the check for 16 below tells a replaced
        // tileset from one left in memory.
        vsp.Create(32, 32);

        OpenResult r = OpenMapFiles(map, vsp, files, mapPath.c_str());
        EXPECT_TRUE(r.mapLoaded) << bad;
        EXPECT_FALSE(r.tilesetLoaded) << bad;
        // The message must contain the name as the map stores it, so the user can see which name
        // was turned down.
        EXPECT_TRUE(Contains(r.messages, bad)) << bad;
        EXPECT_EQ(vsp.tileWidth, 16) << "blank tileset, not the one named";
        EXPECT_EQ(vsp.TileCount(), 100);

        SaveResult s = SaveMapFiles(map, vsp, files, mapPath.c_str(), false);
        EXPECT_TRUE(s.mapSaved);
        EXPECT_FALSE(s.tilesetSaved);
        EXPECT_FALSE(s.messages.empty());
        // Neither the open nor the save touched the file outside the maps folder.
        EXPECT_EQ(ReadBytes((dir.path / "victim.vsp").string()), victim) << bad;
    }
}

TEST_F(MapFilesTest, ARefusedNameIsAlsoNotWrittenWhenTheTilesetIsUsable) {
    // A new map whose tileset name was changed to climb out.
    map.SetVspName("../victim.vsp");
    // With this set, the missing-tileset rule cannot be what stops the write; only the name can.
    files.tilesetLoaded = true;
    SaveResult s = SaveMapFiles(map, vsp, files, mapPath.c_str(), false);
    // A bad tileset name does not hold back the map itself, so the user's work is still saved.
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
    // The old format is only a wish: 16 x 16 tiles give version 5, while 8 x 16 and 16 x 8 give
    // version 6 without a message.
    for (const Case& c : cases) {
        vsp.Create(c.tileWidth, c.tileHeight);
        map.SetVspName("out.vsp");
        const std::string target = Maps("saved.map");
        SaveResult s = SaveMapFiles(map, vsp, files, target.c_str(), c.oldFormat);
        EXPECT_TRUE(s.mapSaved);
        EXPECT_TRUE(s.tilesetSaved);
        EXPECT_TRUE(s.messages.empty());
        // After a save the map file's name is remembered.
        EXPECT_STREQ(files.mapFileName.text, target.c_str());
        EXPECT_EQ(VersionOf(Maps("out.vsp")), c.version) << c.tileWidth << "x" << c.tileHeight;
        EXPECT_FALSE(fs::exists("out.vsp")) << "nothing lands in the current directory";
    }
}

TEST_F(MapFilesTest, FailedWritesAreReportedAndKeepTheRememberedName) {
    files.mapFileName = mapPath.c_str();
    // The folder does not exist, so neither file can be written and both failures must be told.
    const std::string target = (dir.path / "no-such-folder" / "x.map").string();
    SaveResult s = SaveMapFiles(map, vsp, files, target.c_str(), false);
    EXPECT_FALSE(s.mapSaved);
    EXPECT_FALSE(s.tilesetSaved);
    EXPECT_TRUE(Contains(s.messages, "Could not write the map file " + target));
    EXPECT_TRUE(Contains(s.messages, "Error writing VSP"));
    // A failed save must not move the remembered name, or the next plain save would aim at the
    // folder that is not there.
    EXPECT_STREQ(files.mapFileName.text, mapPath.c_str());
}

TEST_F(MapFilesTest, ALoadedTilesetRoundTripsThroughSave) {
    ASSERT_TRUE(OpenMapFiles(map, vsp, files, mapPath.c_str()).tilesetLoaded);
    // With the file gone, the load at the end can only find what the save has written.
    fs::remove(Maps("art.vsp"));
    // The path handed over is the text held in `files` itself. A save also sets mapFileName, so
    // SaveMapFiles must not rely on its argument staying separate from that field.
    SaveResult s = SaveMapFiles(map, vsp, files, files.mapFileName.text, false);
    EXPECT_TRUE(s.mapSaved && s.tilesetSaved);
    Vsp back;
    ASSERT_TRUE(back.Load(Maps("art.vsp").c_str()));
    EXPECT_EQ(back.TileCount(), 5);
    EXPECT_EQ(back.TilePixels(4)[0], 0xFF);
}

// A view that shows `map` and `vsp`, scrolled and switched away from the
// defaults, with its tile images built for what the tileset now holds.
struct WatchedView {
    WatchedView(Map& map, Vsp& vsp) : view(watcher, map, vsp) {
        // Must come before SetActiveLayer, which notifies the watcher, and the watcher follows
        // this pointer.
        watcher.view = &view;
        view.RefreshTileImages(-1);
        view.state.layerVisible.assign(3, false);
        view.state.layerVisible[1] = true;
        view.SetActiveLayer(EDIT_ZONES);
        // Far enough that the scroll has to be brought back when a small map follows.
        view.SetScroll(200, 150);
        // Drops what the set-up itself caused, so the list holds only what happens after the test
        // begins.
        watcher.imagesCurrent.clear();
    }
    // Declared before the view because members are built in this order and the view's constructor
    // is given the watcher.
    PaintWatcher watcher;
    MapViewLogic view;
};

TEST_F(MapFilesTest, OpenedMapIsShownWithItsOwnTilesFromTheFirstPaint) {
    map.AddLayer();
    ASSERT_TRUE(map.Resize(200, 200));
    WatchedView w(map, vsp);
    ASSERT_TRUE(OpenMapFiles(map, vsp, files, mapPath.c_str()).tilesetLoaded);
    ShowOpenedMap(w.view);
    // Exactly one notification, and with the right images. It fails if the mode is changed before
    // the tile images are rebuilt, as the paint after it would then draw the old tiles.
    EXPECT_EQ(w.watcher.imagesCurrent, std::vector<bool>{true});
    // The three entries from before shrink to the one layer that the opened map has, and that
    // layer is shown.
    EXPECT_EQ(w.view.state.layerVisible, std::vector<bool>{true});
    EXPECT_EQ(w.view.activeLayer, 0);
    // The position stays, but within the 3 x 2 map of 8 x 8 tiles.
    EXPECT_EQ(w.view.state.scrollX, 24);
    // The limits are the map's size in pixels, 3 * 8 = 24 and 2 * 8 = 16, and the old position
    // 200, 150 lies beyond both.
    EXPECT_EQ(w.view.state.scrollY, 16);
}

TEST_F(MapFilesTest, NewMapMakesTheDialogsMapAndTileset) {
    struct Case {
        const char* what;
        bool loadVsp;
        const char* vspFile;  // in the maps folder
        bool tilesetLoaded;
        int tileWidth, tileCount;
        std::vector<std::string> messages;
    } cases[] = {
        {"new tileset", false, "art.vsp", true, 24, 100, {}},
        {"tileset loaded", true, "art.vsp", true, 8, 5, {}},
        // The tileset in memory (32 x 32) stays.
        {"tileset missing", true, "missing.vsp", false, 32, 100, {"Error loading vsp ? cannot open the file: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three layers and an entity, none of which may survive in the new map.
        Map m;
        m.AddLayer();
        m.AddLayer();
        m.AddEntity(1, 1);
        Vsp v;
        v.Create(32, 32);
        MapFiles f;
        f.mapFileName = mapPath.c_str();
        // Starts as false so that the check at the end proves New Map sets it.
        f.tilesetLoaded = false;
        NewMapFields fields;
        fields.accepted = true;
        fields.loadVsp = c.loadVsp;
        fields.vspFileName = Maps(c.vspFile).c_str();
        // The tile size asked for matters only when a tileset is made: the loaded one keeps its
        // own width of 8, and after a failed load the 32 in memory stays.
        fields.tileWidth = 24;
        fields.tileHeight = 12;
        fields.mapWidth = 30;
        fields.mapHeight = 20;
        const NewMapResult r = NewMapFiles(m, v, f, fields);
        EXPECT_EQ(r.tilesetLoaded, c.tilesetLoaded);
        // "?" stands for the tileset's path; the system's reason follows.
        ASSERT_EQ(r.messages.size(), c.messages.size());
        for (size_t i = 0; i < c.messages.size(); ++i) {
            std::string want = c.messages[i];
            // For the missing tileset this turns "Error loading vsp ? cannot" into the full path
            // followed by a colon and the rest.
            if (size_t at = want.find('?'); at != std::string::npos) want.replace(at, 1, Maps(c.vspFile) + ":");
            // rfind with position 0 looks only at the start, so this checks the beginning and
            // leaves the system's own wording after it open.
            EXPECT_EQ(r.messages[i].rfind(want, 0), 0u) << r.messages[i];
        }
        EXPECT_EQ(m.width, 30);
        EXPECT_EQ(m.height, 20);
        EXPECT_EQ(m.LayerCount(), 1);
        EXPECT_EQ(m.EntityCount(), 0);
        // A loaded tileset is named by its file.
        EXPECT_STREQ(m.VspName(), c.loadVsp && c.tilesetLoaded ? c.vspFile : "untitled.vsp");
        EXPECT_STREQ(f.tilesetFile.text, c.loadVsp && c.tilesetLoaded ? Maps(c.vspFile).c_str() : "");
        EXPECT_EQ(v.tileWidth, c.tileWidth);
        EXPECT_EQ(v.TileCount(), c.tileCount);
        // Save must ask for a name, and writes the tileset in memory.
        EXPECT_STREQ(f.mapFileName.text, "");
        // True even when the chosen tileset could not be loaded, where r.tilesetLoaded is false.
        // The result tells whether the load worked, this flag whether a save may write the
        // tileset.
        EXPECT_TRUE(f.tilesetLoaded);
    }
}

TEST_F(MapFilesTest, NewMapIsShownWithItsOwnTilesFromTheFirstPaint) {
    map.AddLayer();
    map.AddLayer();
    WatchedView w(map, vsp);
    NewMapFields fields;
    fields.accepted = fields.loadVsp = true;
    fields.vspFileName = Maps("art.vsp").c_str();  // 5 tiles of 8 x 8
    NewMapResult r = NewMapFiles(map, vsp, files, fields);
    ASSERT_TRUE(r.tilesetLoaded);
    // Has to follow NewMapFiles, since the view takes its tile images and layer list from what
    // that call left in the map and tileset.
    ShowNewMap(w.view);
    EXPECT_EQ(w.watcher.imagesCurrent, std::vector<bool>{true});
    // Layer 1 is edited and shown; the map has no other layers.
    EXPECT_EQ(w.view.state.layerVisible, std::vector<bool>{true});
    EXPECT_EQ(w.view.activeLayer, 0);
    // A new map starts at the top left, whereas an opened one keeps its position as far as it
    // fits.
    EXPECT_EQ(w.view.state.scrollX, 0);
    EXPECT_EQ(w.view.state.scrollY, 0);

    // Layers the map gains are hidden; the others keep their state.
    map.AddLayer();
    map.AddLayer();
    // Two entries for a map of three layers, with layer 1 hidden and layer 2 shown.
    w.view.state.layerVisible = {false, true};
    ShowNewMap(w.view);
    // The first layer is switched on because it is the one edited, the second keeps its true, and
    // the third is new and therefore hidden.
    EXPECT_EQ(w.view.state.layerVisible, (std::vector<bool>{true, true, false}));
}

TEST_F(MapFilesTest, LoadVspMakesTheChosenTilesetTheMapsAndSaveWritesItNextToTheMap) {
    ASSERT_TRUE(OpenMapFiles(map, vsp, files, mapPath.c_str()).mapLoaded);
    // A tileset elsewhere, of another size, after a map whose tileset could
    // not be loaded: the loaded one is written from now on.
    files.tilesetLoaded = false;
    Vsp forest;
    forest.Create(16, 16);
    while (forest.TileCount() > 3) forest.DeleteTile(0);
    // Marks the last tile with a byte pattern, so the comparison of files below covers tile
    // content as well.
    std::memset(forest.TilePixels(2), 0x77, static_cast<size_t>(forest.TileBytes()));
    const std::string forestPath = (dir.path / "elsewhere" / "forest.vsp").string();
    ASSERT_TRUE(forest.Save(forestPath.c_str()));

    const LoadVspResult r = LoadVspFiles(map, vsp, files, forestPath.c_str());
    EXPECT_TRUE(r.loaded);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(vsp.TileCount(), 3);
    EXPECT_EQ(vsp.tileWidth, 16);
    EXPECT_STREQ(map.VspName(), "forest.vsp");
    // The successful load lifts the ban on writing that the failed tileset had left.
    EXPECT_TRUE(files.tilesetLoaded);

    const SaveResult saved = SaveMapFiles(map, vsp, files, mapPath.c_str(), false);
    EXPECT_TRUE(saved.tilesetSaved);
    // The copy beside the map equals the chosen file byte for byte.
    EXPECT_EQ(ReadBytes(Maps("forest.vsp")), ReadBytes(forestPath));
    Map back;
    ASSERT_TRUE(back.Load(mapPath.c_str()));
    EXPECT_STREQ(back.VspName(), "forest.vsp");
}

TEST_F(MapFilesTest, LoadVspRefusesWhatItCannotReadAndChangesNothing) {
    ASSERT_TRUE(OpenMapFiles(map, vsp, files, mapPath.c_str()).mapLoaded);
    // Begins with version 9, unlike the 5 and 6 that saving produces, and is refused as not being
    // a tileset.
    WriteBytes(Maps("bad.vsp"), {9, 0, 1, 2, 3});
    struct Case { std::string path, told; };
    const Case cases[] = {
        {Maps("bad.vsp"), "is not a tileset"},
        {Maps("none.vsp"), "Could not open"},
    };
    for (const Case& c : cases) {
        const LoadVspResult r = LoadVspFiles(map, vsp, files, c.path.c_str());
        EXPECT_FALSE(r.loaded) << c.path;
        ASSERT_EQ(r.messages.size(), 1u) << c.path;
        EXPECT_TRUE(Contains(r.messages, c.told)) << r.messages[0];
        EXPECT_TRUE(Contains(r.messages, c.path)) << r.messages[0];
        // Tile count, tile size and name are still those of art.vsp, so the new file must be read
        // successfully before anything is replaced.
        EXPECT_EQ(vsp.TileCount(), 5);
        EXPECT_EQ(vsp.tileWidth, 8);
        EXPECT_STREQ(map.VspName(), "art.vsp");
    }
}

// Load VSP is an undo step of its own: undoing it, or any step around it,
// brings back a tileset and its name together, so no sequence of edits,
// Load VSP, undo and redo makes a save write one tileset's tiles into
// another tileset's file.
TEST_F(MapFilesTest, UndoingAroundLoadVspNeverSavesOneTilesetUnderTheOthersName) {
    ASSERT_TRUE(OpenMapFiles(map, vsp, files, mapPath.c_str()).mapLoaded);
    EditHistory history;
    // The history gets the addresses of the tileset, its loaded flag and its file name, so that
    // undo can put all three back. They must outlive the history's use of them.
    history.AttachTileset(&vsp, &files.tilesetLoaded, &files.tilesetFile);
    Vsp forest;
    forest.Create(16, 16);
    std::memset(forest.TilePixels(2), 0x77, static_cast<size_t>(forest.TileBytes()));
    const std::string forestPath = Maps("forest.vsp");
    ASSERT_TRUE(forest.Save(forestPath.c_str()));
    // Both files as they are before any save; each later save is compared with these bytes.
    const std::vector<uint8_t> artBytes = ReadBytes(Maps("art.vsp"));
    const std::vector<uint8_t> forestBytes = ReadBytes(forestPath);

    // Map Properties changes the music, then Load VSP.
    Map snapshot = EditHistory::SnapshotParts(map, EditHistory::PART_NAMES);
    // The snapshot has to be taken before the change, as the history compares or restores from
    // that earlier state.
    map.SetMusicName("theme.s3m");
    history.RecordChanges(map, std::move(snapshot), EditHistory::PART_NAMES);
    LoadVspResult r = LoadVspFiles(map, vsp, files, forestPath.c_str());
    ASSERT_TRUE(r.loaded);
    // LoadVspFiles hands back the tileset it replaced, with its name, flag and file, and the
    // caller must record them or the load cannot be undone. `r.previous` is moved from and not
    // used again.
    history.RecordTilesetLoaded(std::move(r.previous), r.previousName, r.previousLoaded, r.previousFile);
    EXPECT_EQ(history.StepCount(), 2u);

    // Saves at each point: each file holds only its own tiles.
    std::vector<bool> visible;
    // Really saves at each point, so a tileset paired with the other's name would overwrite a file
    // and show up in the byte comparison.
    const auto saveAndCheck = [&](const char* name, const char* when) {
        EXPECT_STREQ(map.VspName(), name) << when;
        EXPECT_TRUE(SaveMapFiles(map, vsp, files, mapPath.c_str(), false).tilesetSaved) << when;
        EXPECT_EQ(ReadBytes(Maps("art.vsp")), artBytes) << when;
        EXPECT_EQ(ReadBytes(forestPath), forestBytes) << when;
    };
    saveAndCheck("forest.vsp", "after Load VSP");
    ASSERT_TRUE(history.Undo(map, visible));
    // Tells the caller that this undo changed the tileset and not only the map.
    EXPECT_TRUE(history.TilesetTouched());
    // Tile width tells the two apart: art.vsp has 8, forest.vsp has 16.
    EXPECT_EQ(vsp.tileWidth, 8);
    saveAndCheck("art.vsp", "Load VSP undone");
    ASSERT_TRUE(history.Undo(map, visible));
    EXPECT_STREQ(map.MusicName(), "");
    saveAndCheck("art.vsp", "music undone");
    // The first redo brings back the music and the second the tileset, in the order they were
    // done.
    ASSERT_TRUE(history.Redo(map, visible));
    ASSERT_TRUE(history.Redo(map, visible));
    EXPECT_EQ(vsp.tileWidth, 16);
    saveAndCheck("forest.vsp", "both redone");
}

// Undoing Load VSP after a map whose tileset could not be loaded brings
// that state back too: the blank tileset is again not written.
TEST_F(MapFilesTest, UndoingLoadVspBringsBackATilesetThatIsNotWritten) {
    ASSERT_TRUE(OpenMapFiles(map, vsp, files, mapPath.c_str()).mapLoaded);
    // Puts the state after a failed tileset load in place without needing a damaged file.
    files.tilesetLoaded = false;
    EditHistory history;
    history.AttachTileset(&vsp, &files.tilesetLoaded, &files.tilesetFile);
    Vsp forest;
    forest.Create(16, 16);
    const std::string forestPath = (dir.path / "elsewhere" / "forest.vsp").string();
    ASSERT_TRUE(forest.Save(forestPath.c_str()));
    LoadVspResult r = LoadVspFiles(map, vsp, files, forestPath.c_str());
    ASSERT_TRUE(r.loaded);
    history.RecordTilesetLoaded(std::move(r.previous), r.previousName, r.previousLoaded, r.previousFile);
    EXPECT_TRUE(files.tilesetLoaded);
    std::vector<bool> visible;
    ASSERT_TRUE(history.Undo(map, visible));
    // The flag returns with the tileset. If it stayed true, the next save would write the restored
    // tileset over art.vsp.
    EXPECT_FALSE(files.tilesetLoaded);
    const std::vector<uint8_t> artBytes = ReadBytes(Maps("art.vsp"));
    EXPECT_FALSE(SaveMapFiles(map, vsp, files, mapPath.c_str(), false).tilesetSaved);
    EXPECT_EQ(ReadBytes(Maps("art.vsp")), artBytes);
}

TEST_F(MapFilesTest, SaveAsAsksBeforeReplacingOnlyWhenItAppendedTheExtension) {
    WriteBytes(Maps("taken.map"), {1});
    struct Case {
        std::string chosen, path;
        bool ask;
    } cases[] = {
        {Maps("taken"), Maps("taken.map"), true},       // the dialog asked about "taken"
        {Maps("free"), Maps("free.map"), false},
        {Maps("taken.map"), Maps("taken.map"), false},  // the dialog asked already
        {Maps("taken.txt"), Maps("taken.txt"), false},
    };
    for (const Case& c : cases) {
        // Without an extension ".map" is added, so "taken" becomes "taken.map", a file the dialog
        // never asked about. A name with an extension, even ".txt", is left alone and not asked
        // about again.
        SaveAsTarget t = SaveAsTargetFor(c.chosen.c_str());
        EXPECT_STREQ(t.path.text, c.path.c_str());
        EXPECT_EQ(t.askToReplace, c.ask) << c.chosen;
    }
    // The question shows only the file name, not the folder, and breaks the line with CR LF.
    EXPECT_STREQ(ReplaceQuestion(Maps("taken.map").c_str()), "taken.map already exists.\r\nDo you want to replace it?");
}

// A map made with New Map, saved as `name` in the maps folder; the tileset
// has tiles of `tileSize` pixels.
SaveResult NewMapSavedAs(Map& map, Vsp& vsp, MapFiles& files, int tileSize, const std::string& path) {
    NewMapFields fields;
    fields.accepted = true;
    // Square tiles of the given size tell the two new tilesets apart when they are opened again.
    fields.tileWidth = fields.tileHeight = tileSize;
    fields.mapWidth = fields.mapHeight = 4;
    NewMapFiles(map, vsp, files, fields);
    // Leaves out the consent to replace a tileset file, so a clash of names would make this save
    // fail.
    return SaveMapFiles(map, vsp, files, path.c_str(), false);
}

TEST_F(MapFilesTest, ASecondNewMapSavedBesideTheFirstKeepsTheFirstsTileset) {
    const SaveResult a = NewMapSavedAs(map, vsp, files, 32, Maps("a.map"));
    EXPECT_TRUE(a.mapSaved && a.tilesetSaved) << (a.messages.empty() ? "" : a.messages[0]);
    // A tileset still called "untitled.vsp" is named after its map on the first save: a.map gives
    // a.vsp. With a shared name, the second map would replace the first one's tiles.
    EXPECT_STREQ(map.VspName(), "a.vsp");
    const SaveResult b = NewMapSavedAs(map, vsp, files, 16, Maps("b.map"));
    EXPECT_TRUE(b.mapSaved && b.tilesetSaved) << (b.messages.empty() ? "" : b.messages[0]);
    EXPECT_STREQ(map.VspName(), "b.vsp");
    EXPECT_FALSE(fs::exists(Maps("untitled.vsp")));

    // Opens both maps afresh and finds 32 and 16, so each still has its own tileset.
    for (const auto& [mapName, tileSize] : {std::pair<std::string, int>{"a.map", 32}, {"b.map", 16}}) {
        Map back;
        Vsp tiles;
        MapFiles f;
        ASSERT_TRUE(OpenMapFiles(back, tiles, f, Maps(mapName).c_str()).tilesetLoaded) << mapName;
        EXPECT_EQ(tiles.tileWidth, tileSize) << mapName;
    }

    // Named now: Save As elsewhere keeps the name, and Save writes the same file.
    SaveResult again = SaveMapFiles(map, vsp, files, Maps("c.map").c_str(), false);
    EXPECT_TRUE(again.tilesetSaved);
    EXPECT_STREQ(map.VspName(), "b.vsp");
    // The map is called "b.vsp" by now, so the rule for untitled tilesets no longer applies and no
    // c.vsp is made.
    EXPECT_FALSE(fs::exists(Maps("c.vsp")));
}

TEST_F(MapFilesTest, ATilesetFileIsReplacedWithoutAskingOnlyWhenTheTilesetCameFromIt) {
    fs::create_directory(dir.path / "other");
    const std::string other = (dir.path / "other" / "level.map").string();
    auto inOther = [&](const std::string& name) { return (dir.path / "other" / name).string(); };
    // One-byte files will do, as only the existence of a file at the target matters here.
    WriteBytes(inOther("art.vsp"), {1});
    WriteBytes(Maps("taken.vsp"), {2});
    WriteBytes(Maps("untitled.vsp"), {3});

    struct Case {
        const char* what;
        // Brings `map`, `vsp` and `files` into the state to test. It captures by reference and so
        // changes the fixture's own members, which the cases share.
        std::function<void()> setUp;
        std::string mapPath;
        std::string name, path;
        bool ask;
    } cases[] = {
        {"opened, saved in place", [&] { OpenMapFiles(map, vsp, files, mapPath.c_str()); }, mapPath, "art.vsp",
         Maps("art.vsp"), false},
        {"opened, saved beside another art.vsp", [&] { OpenMapFiles(map, vsp, files, mapPath.c_str()); }, other,
         "art.vsp", inOther("art.vsp"), true},
        {"opened, saved where no art.vsp is", [&] { OpenMapFiles(map, vsp, files, mapPath.c_str()); },
         (dir.path / "elsewhere" / "level.map").string(), "art.vsp", (dir.path / "elsewhere" / "art.vsp").string(),
         false},
        {"the name written in another case", [&] {
             OpenMapFiles(map, vsp, files, mapPath.c_str());
             // Only the case of the letters differs from the target, and it still counts as the
             // same file, so no question is asked.
             files.tilesetFile = Maps("ART.VSP").c_str();
         }, mapPath, "art.vsp", Maps("art.vsp"), false},
        {"renamed to an existing file", [&] {
             OpenMapFiles(map, vsp, files, mapPath.c_str());
             // The tileset came from art.vsp, so an existing taken.vsp belongs to something else
             // and needs a question.
             map.SetVspName("taken.vsp");
         }, mapPath, "taken.vsp", Maps("taken.vsp"), true},
        {"new map, its name free", [&] { map.New(); files = MapFiles(); },
         Maps("fresh.map"), "fresh.vsp", Maps("fresh.vsp"), false},
        {"new map, its name taken", [&] { map.New(); files = MapFiles(); }, Maps("taken.map"), "taken.vsp",
         Maps("taken.vsp"), true},
        {"new map named by the user", [&] {
             map.New();
             files = MapFiles();
             // The name comes from the user and not from the map file, so it is kept: mine.map
             // still goes with taken.vsp.
             map.SetVspName("taken.vsp");
         }, Maps("mine.map"), "taken.vsp", Maps("taken.vsp"), true},
        {"a tileset that was not loaded", [&] {
             OpenMapFiles(map, vsp, files, mapPath.c_str());
             // A tileset that was not loaded is not written, which shows as an empty path, and
             // then there is nothing to ask.
             files.tilesetLoaded = false;
         }, other, "art.vsp", "", false},
        {"the new map's name, its tileset not loaded", [&] {
             map.New();
             files = MapFiles();
             // The map is not renamed here either: "untitled.vsp" stays, since no file would be
             // written under a new name.
             files.tilesetLoaded = false;
         }, other, "untitled.vsp", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must run first in each pass, because the state left by the case before is still in the
        // shared members.
        c.setUp();
        const TilesetTarget t = TilesetTargetFor(map, files, c.mapPath.c_str());
        EXPECT_STREQ(t.name.text, c.name.c_str());
        EXPECT_STREQ(t.path.text, c.path.c_str());
        EXPECT_EQ(t.askToReplace, c.ask);
    }
    EXPECT_EQ(std::string(ReplaceTilesetQuestion(Maps("taken.vsp").c_str())),
              "The tileset file " + Maps("taken.vsp") +
                  " already exists, and this map's tileset was not loaded from it.\r\nDo you want to replace it "
                  "with this map's tileset?");
}

TEST_F(MapFilesTest, AnotherTilesetsFileIsReplacedOnlyWithConsentAndThenBecomesTheTilesets) {
    WriteBytes(Maps("taken.vsp"), {2});
    WriteBytes(Maps("taken.map"), {4});
    map.New();
    vsp.Create(16, 16);
    // Not agreed: nothing is written and nothing changes.
    SaveResult refused = SaveMapFiles(map, vsp, files, Maps("taken.map").c_str(), false);
    // The map is held back too, so it never ends up on disk naming a tileset file that holds other
    // tiles.
    EXPECT_FALSE(refused.mapSaved || refused.tilesetSaved);
    EXPECT_TRUE(Contains(refused.messages, Maps("taken.vsp") + " was not replaced"));
    EXPECT_EQ(ReadBytes(Maps("taken.vsp")), std::vector<uint8_t>{2});
    EXPECT_EQ(ReadBytes(Maps("taken.map")), std::vector<uint8_t>{4});
    // The name "taken.vsp" was worked out for this save but must not stick when the save is
    // refused.
    EXPECT_STREQ(map.VspName(), "untitled.vsp");
    EXPECT_STREQ(files.mapFileName.text, "");

    // The last argument is the consent to replace another tileset's file.
    SaveResult agreed = SaveMapFiles(map, vsp, files, Maps("taken.map").c_str(), false, true);
    EXPECT_TRUE(agreed.mapSaved && agreed.tilesetSaved);
    // The one-byte file would give 0, so 6 shows that a real tileset in the current format took
    // its place.
    EXPECT_EQ(VersionOf(Maps("taken.vsp")), 6);
    // Remembering the file is what makes the following save go without a question.
    EXPECT_STREQ(files.tilesetFile.text, Maps("taken.vsp").c_str());
    // From now on it is the tileset's own file.
    EXPECT_FALSE(TilesetTargetFor(map, files, Maps("taken.map").c_str()).askToReplace);
}

TEST_F(MapFilesTest, ANameNothingWasWrittenUnderIsNotKept) {
    map.New();
    // The folder "gone" does not exist, so both writes fail.
    const std::string nowhere = (dir.path / "gone" / "lost.map").string();
    SaveResult s = SaveMapFiles(map, vsp, files, nowhere.c_str(), false);
    EXPECT_FALSE(s.mapSaved || s.tilesetSaved);
    // The save would have named the tileset lost.vsp after the map. As nothing was written, the
    // name goes back, and the next save can again name it after its own map.
    EXPECT_STREQ(map.VspName(), "untitled.vsp");
    EXPECT_STREQ(files.tilesetFile.text, "");
}

}  // namespace
