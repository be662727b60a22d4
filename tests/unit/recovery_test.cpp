// Recovery copies: when one is due, what is written where, what is offered
// back and in which order, and what the clean-up at start deletes. The
// clock and the folder come from the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/map_files.h"
#include "app/recovery.h"
#include "app/recovery_writer.h"
#include "core/map.h"
#include "tileset/vsp.h"
#include "unit/test_util.h"

namespace {

namespace fs = std::filesystem;

// The tests' fixed present. Ages are written as offsets from it, so a copy saved at kNow - 31 *
// kDay is 31 days old whatever day the tests run.
constexpr int64_t kNow = 1'800'000'000;  // seconds since 1970
constexpr int64_t kDay = 24 * 60 * 60;

// Returns a set because a directory iterator promises no order, so whole folders can be compared
// with ==. A folder that does not exist counts as empty, and subfolders are not entered.
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Files get their time from the real clock when written, so a test that needs an old one must set
// it here. The file clock may count from another start than 1970, hence the conversion from system
// time.
void SetFileTime(const fs::path& file, int64_t unixSeconds) {
    const auto sys = std::chrono::system_clock::time_point(std::chrono::seconds(unixSeconds));
    fs::last_write_time(file, std::chrono::file_clock::from_sys(sys));
}

// A copy falls due at the first pending change plus the interval: a change at 1,000 ms and 120 s
// give 121,000 ms. The schedule has no clock of its own; each call is handed the time.
TEST(AutosaveSchedule, DueAnIntervalAfterTheFirstChangeNotInACopy) {
    struct Case {
        const char* what;
        uint32_t seconds;
        std::vector<int64_t> changes;  // ms
        bool modified;
        int64_t asked;  // ms
        bool due;
    };
    // 120'999 and 121'000 stand one millisecond either side of the due time, so the limit itself
    // counts as due. An interval of 0 turns copies off rather than making them due at once.
    const Case cases[] = {
        {"no change yet", 120, {}, true, 500'000, false},
        {"change too recent", 120, {1'000}, true, 120'999, false},
        {"an interval after the change", 120, {1'000}, true, 121'000, true},
        {"later changes do not push it back", 120, {1'000, 100'000, 120'000}, true, 121'000, true},
        {"no unsaved changes (saved meanwhile)", 120, {1'000}, false, 500'000, false},
        {"turned off", 0, {1'000}, true, 10'000'000, false},
        {"one second", 1, {1'000}, true, 2'000, true},
    };
    for (const Case& c : cases) {
        AutosaveSchedule s(c.seconds);
        for (int64_t t : c.changes) s.Changed(t);
        EXPECT_EQ(s.Due(c.asked, c.modified), c.due) << c.what;
    }
}

// One schedule is carried through the whole test, so the order of the calls matters: each
// expectation depends on what the earlier calls left pending.
TEST(AutosaveSchedule, ACopyOrASaveEndsWhatWasPending) {
    AutosaveSchedule s(10);
    s.Changed(0);
    ASSERT_TRUE(s.Due(10'000, true));
    // Ends the wait that began with the change at 0. Were that change still pending, the question
    // at 50'000 would be answered with true.
    s.Copied();
    EXPECT_FALSE(s.Due(50'000, true)) << "nothing changed since the copy";
    s.Changed(60'000);
    EXPECT_FALSE(s.Due(69'999, true));
    EXPECT_TRUE(s.Due(70'000, true));
    // Saved: a later tick with changes again counts from the new change.
    EXPECT_FALSE(s.Due(71'000, false));
    // Asking with modified false at 71'000 has dropped the change of 60'000. So this is false
    // although the map is modified again and far more than 10 s have passed; a new Changed call
    // has to start the count.
    EXPECT_FALSE(s.Due(200'000, true));
    s.Changed(300'000);
    EXPECT_TRUE(s.Due(310'000, true));
}

// GoogleTest builds a new fixture for each test, so every test starts with its own temporary
// folder, the user's two files in "user" and an empty "Recovery" beside it.
class RecoveryTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir.path / "user");
        fs::create_directory(dir.path / "Recovery");
        folder = RecoveryFolder((dir.path / "Recovery").string());
        // The user's files: a 4 x 3 map and its tileset.
        map.Resize(4, 3);
        // A bare file name: the tileset is saved in the same folder as the map, where opening the
        // map finds it.
        map.SetVspName("art.vsp");
        vsp.Create(16, 16);
        ASSERT_TRUE(map.Save(User("town.map").c_str()));
        ASSERT_TRUE(vsp.Save(User("art.vsp").c_str()));
        // Opening the saved map fills `files` with the paths of the user's files, which the
        // snapshots carry into the record. A fatal failure in SetUp keeps the test body from
        // running.
        ASSERT_TRUE(OpenMapFiles(map, vsp, files, User("town.map").c_str()).tilesetLoaded);
    }
    std::string User(const std::string& name) { return (dir.path / "user" / name).string(); }
    // Takes a snapshot of the documents and writes it as copy `id`.
    void WriteCopy(const std::string& id, int64_t when) {
        RecoverySnapshot snap;
        // A failed ASSERT leaves this helper but not the test that called it, so the tests check
        // the list of copies before they index into it.
        ASSERT_TRUE(TakeSnapshot(map, vsp, files, snap));
        std::string why;
        ASSERT_TRUE(folder.Write(id, snap, when, why)) << why;
    }

    // Declared first and therefore destroyed last, after the members that work on files inside it.
    TempDir dir;
    RecoveryFolder folder;
    Map map;
    Vsp vsp;
    MapFiles files;
};

TEST_F(RecoveryTest, ACopyComesBackAsUnsavedChangesOfTheUsersFiles) {
    // Read before the edits below, which stay in memory and are not saved, so the comparison after
    // the copy shows whether writing it touched the user's files.
    const auto userMap = ReadBytes(User("town.map")), userVsp = ReadBytes(User("art.vsp"));
    map.SetTile(2, 1, 0, 7);
    vsp.TilePixels(3)[0] = 0x55;
    WriteCopy("run1", kNow);
    // Nothing beside the user's files, and they are as they were.
    EXPECT_EQ(NamesIn(dir.path / "user"), (std::set<std::string>{"town.map", "art.vsp"}));
    EXPECT_EQ(ReadBytes(User("town.map")), userMap);
    EXPECT_EQ(ReadBytes(User("art.vsp")), userVsp);

    const std::vector<RecoveryCopy> copies = folder.List();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].record.mapFile, User("town.map"));
    EXPECT_EQ(copies[0].record.savedAt, kNow);

    // Empty documents, so the tile 7 and the pixel byte 0x55 found below can have come from the
    // copy and not from the fixture's own map and tileset.
    Map back;
    Vsp backVsp;
    MapFiles backFiles;
    const RecoverResult r = RecoverCopy(folder, copies[0], back, backVsp, backFiles);
    ASSERT_TRUE(r.recovered);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(back.GetTile(2, 1, 0), 7u);
    EXPECT_EQ(backVsp.TilePixels(3)[0], 0x55);
    EXPECT_STREQ(backFiles.mapFileName.text, User("town.map").c_str());
    EXPECT_STREQ(backFiles.tilesetFile.text, User("art.vsp").c_str());
    EXPECT_TRUE(backFiles.tilesetLoaded);
    // The tileset window's Save goes to the user's file, not the copy.
    EXPECT_STREQ(backVsp.fileName, User("art.vsp").c_str());
}

TEST_F(RecoveryTest, ANewMapWithoutAFileIsCoveredToo) {
    Map fresh;
    fresh.New();
    fresh.SetTile(0, 0, 0, 3);
    Vsp tiles;
    // 8 x 8 tiles, unlike the fixture's 16 x 16, so the tile width checked after recovery tells
    // the two tilesets apart.
    tiles.Create(8, 8);
    MapFiles none;
    RecoverySnapshot snap;
    ASSERT_TRUE(TakeSnapshot(fresh, tiles, none, snap));
    std::string why;
    ASSERT_TRUE(folder.Write("new", snap, kNow, why)) << why;
    const std::vector<RecoveryCopy> copies = folder.List();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(RecoveryQuestion(copies[0].record, "1/2/2027 3:04 PM"),
              "Gridlark found unsaved changes to the new map from 1/2/2027 3:04 PM. Recover them?");
    // Recovers over the fixture's documents, which have town.map open. The empty names below show
    // that recovery also clears the old file names; otherwise a save of the new map could go to
    // town.map.
    const RecoverResult r = RecoverCopy(folder, copies[0], map, vsp, files);
    ASSERT_TRUE(r.recovered);
    EXPECT_EQ(map.GetTile(0, 0, 0), 3u);
    EXPECT_EQ(vsp.tileWidth, 8);
    EXPECT_EQ(files.mapFileName.Length(), 0u);
    EXPECT_EQ(files.tilesetFile.Length(), 0u);
}

TEST_F(RecoveryTest, ATilesetThatIsNotTheMapsIsNeitherCopiedNorRecovered) {
    // The state of a map whose tileset could not be loaded: `vsp` still holds tiles, but they do
    // not belong to the map, so the snapshot must leave them out.
    files.tilesetLoaded = false;
    files.tilesetFile.Clear();
    WriteCopy("run1", kNow);
    const std::vector<RecoveryCopy> copies = folder.List();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].record.tilesetCopy.empty());
    MapFiles back;
    ASSERT_TRUE(RecoverCopy(folder, copies[0], map, vsp, back).recovered);
    EXPECT_FALSE(back.tilesetLoaded) << "a save must not write the blank tileset over the user's";
}

TEST_F(RecoveryTest, ANewerCopyReplacesTheOlderOnesFilesOnlyOnceComplete) {
    map.SetTile(0, 0, 0, 1);
    WriteCopy("run1", kNow);
    const std::set<std::string> first = NamesIn(dir.path / "Recovery");
    EXPECT_EQ(first.size(), 3u) << "record, map and tileset";
    map.SetTile(0, 0, 0, 2);
    // The same id as before, so this replaces the first copy instead of adding a second one to the
    // list.
    WriteCopy("run1", kNow + 120);
    const std::set<std::string> second = NamesIn(dir.path / "Recovery");
    EXPECT_EQ(second.size(), 3u) << "the first copy's files are gone";
    // Three names before and three after, yet the sets differ, so at least one file got a new
    // name. With new names, a write that breaks off half-way leaves the files of the earlier copy
    // whole.
    EXPECT_NE(first, second) << "the new files were written beside the old ones, not over them";
    const std::vector<RecoveryCopy> copies = folder.List();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].record.savedAt, kNow + 120);
    Map back;
    Vsp backVsp;
    MapFiles backFiles;
    ASSERT_TRUE(RecoverCopy(folder, copies[0], back, backVsp, backFiles).recovered);
    EXPECT_EQ(back.GetTile(0, 0, 0), 2u);
}

TEST_F(RecoveryTest, CopiesAreOfferedNewestFirstAndRemovedWhole) {
    // Written in the order b, a, c, while the list must follow the save times: a at kNow, b 50 s
    // before it, c three days before it.
    WriteCopy("b", kNow - 50);
    WriteCopy("a", kNow);
    WriteCopy("c", kNow - 3 * kDay);
    std::vector<std::string> ids;
    for (const RecoveryCopy& c : folder.List()) ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
    folder.Remove("b");
    ids.clear();
    for (const RecoveryCopy& c : folder.List()) ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "c"}));
    // The files of a copy have names that begin with its id, so a first letter b would be a
    // leftover of the removed copy.
    for (const std::string& name : NamesIn(dir.path / "Recovery")) EXPECT_NE(name[0], 'b') << name;
}

TEST_F(RecoveryTest, CleanUpDeletesWhatIsOlderThanThirtyDaysAndSetsAsideUnreadableRecords) {
    // 31 and 29 days lie on either side of the 30-day limit.
    WriteCopy("old", kNow - 31 * kDay);
    WriteCopy("young", kNow - 29 * kDay);
    const fs::path rec = dir.path / "Recovery";
    // Files that belong to no record have no saved time to go by, so their age is taken from the
    // file time: 40 days for this one, one day for the next.
    WriteBytes((rec / "stray-old.map.gltmp-abc").string(), {1, 2, 3});
    SetFileTime(rec / "stray-old.map.gltmp-abc", kNow - 40 * kDay);
    WriteBytes((rec / "stray-young.map.gltmp-abc").string(), {1, 2, 3});
    SetFileTime(rec / "stray-young.map.gltmp-abc", kNow - kDay);
    WriteBytes((rec / "garbled.rec").string(), {'x', 'y'});
    // A record pointing out of the folder is not one: nothing it names goes.
    const std::string escaping = "Gridlark recovery copy 1\nsaved=1\nmap=\ntileset=\nvsp=\nmapCopy=../user/town.map\n"
                                 "tilesetCopy=\n";
    // saved=1 makes this record decades old. If it were accepted, deleting its files would follow
    // mapCopy out of the folder to the user's town.map; it must be renamed as damaged instead.
    WriteBytes((rec / "escape.rec").string(), std::vector<uint8_t>(escaping.begin(), escaping.end()));
    // Young files of a young record (this may be another run's, still going).
    SetFileTime(rec / "young.rec", kNow - 40 * kDay);

    const std::vector<std::string> gone = folder.CleanUp(kNow);
    const std::set<std::string> left = NamesIn(rec);
    // rfind with position 0 looks at the start of the name alone, so this covers the record, map
    // and tileset of "old" but not the stray files, which begin with "stray".
    for (const std::string& name : left) EXPECT_NE(name.rfind("old", 0), 0u) << name << " should be gone";
    EXPECT_FALSE(left.count("stray-old.map.gltmp-abc"));
    EXPECT_TRUE(left.count("stray-young.map.gltmp-abc"));
    // Its file time is 40 days back, but the record says it was saved 29 days ago, and the saved
    // time decides.
    EXPECT_TRUE(left.count("young.rec"));
    EXPECT_TRUE(left.count("garbled.rec.damaged"));
    EXPECT_TRUE(left.count("escape.rec.damaged"));
    EXPECT_TRUE(fs::exists(User("town.map")));
    EXPECT_EQ(std::count(gone.begin(), gone.end(), "old.rec"), 1);
    std::vector<std::string> ids;
    for (const RecoveryCopy& c : folder.List()) ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"young"}));
}

TEST_F(RecoveryTest, ADamagedCopyIsRefusedWithTheMessageAndKeptAside) {
    WriteCopy("run1", kNow);
    std::vector<RecoveryCopy> copies = folder.List();
    ASSERT_EQ(copies.size(), 1u);
    // The name is taken from the record, since the name of a copy's map file changes from one
    // write to the next.
    const fs::path copyMap = dir.path / "Recovery" / copies[0].record.mapCopy;
    std::vector<uint8_t> bytes = ReadBytes(copyMap.string());
    bytes.resize(bytes.size() / 2);
    WriteBytes(copyMap.string(), bytes);

    // RecoverCopy below is given the open documents themselves, so this keeps the layers to
    // compare with: a refused copy must leave the open map unchanged.
    Map before = map;
    const RecoverResult r = RecoverCopy(folder, copies[0], map, vsp, files);
    EXPECT_FALSE(r.recovered);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].rfind("Could not open the map " + copyMap.string(), 0), 0u) << r.messages[0];
    EXPECT_TRUE(map.layers == before.layers);
    EXPECT_TRUE(folder.List().empty()) << "never offered again";
    EXPECT_TRUE(fs::exists(copyMap.string() + ".damaged")) << "kept, renamed";
}

TEST_F(RecoveryTest, AFolderThatCannotBeWrittenIsTold) {
    // A plain file where a parent folder is needed, so "blocked/Recovery" cannot be created,
    // whatever rights the user running the tests has.
    WriteBytes((dir.path / "blocked").string(), {0});
    const RecoveryFolder blocked((dir.path / "blocked" / "Recovery").string());
    RecoverySnapshot snap;
    ASSERT_TRUE(TakeSnapshot(map, vsp, files, snap));
    std::string why;
    EXPECT_FALSE(blocked.Write("run1", snap, kNow, why));
    EXPECT_NE(why.find("recovery folder"), std::string::npos) << why;
}

TEST_F(RecoveryTest, CopiesOfAMapOpenedAreThoseNewerThanItsFile) {
    WriteCopy("older", kNow - 100);
    WriteCopy("newer", kNow + 100);
    // Pretends another map is open, so the third copy is recorded as one of other.map.
    files.mapFileName = User("other.map").c_str();
    WriteCopy("other", kNow + 200);
    std::vector<std::string> ids;
    // Asks for TOWN.map although the copies were recorded from town.map, so case is ignored. Of
    // the three, "older" is 100 s before the file's time and "other" belongs to another map, which
    // leaves "newer".
    for (const RecoveryCopy& c : CopiesNewerThan(folder.List(), User("TOWN.map").c_str(), kNow))
        ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"newer"}));
    EXPECT_EQ(RecoveryQuestion(folder.List()[0].record, "today"),
              "Gridlark found unsaved changes to other.map from today. Recover them?");
}

TEST_F(RecoveryTest, TheWriterWritesOnItsThreadAndRemovesAfterAWriteUnderWay) {
    // Declared outside the block because the callback holds them by reference and they must
    // outlive the writer. They are read after the writer is gone.
    int writes = 0;
    bool allWritten = true;
    {
        RecoveryWriter writer(folder, "run1", [&](bool written, const std::string&) {
            ++writes;
            allWritten = allWritten && written;
        });
        auto snap = std::make_unique<RecoverySnapshot>();
        ASSERT_TRUE(TakeSnapshot(map, vsp, files, *snap));
        writer.Write(std::move(snap), kNow);
        // Waits until the write is done; without it the list could be read before the thread has
        // written the copy.
        writer.Finish();
        EXPECT_EQ(folder.List().size(), 1u);
        // The written snapshot comes back to be filled again.
        snap = writer.Spare();
        ASSERT_NE(snap, nullptr);
        EXPECT_EQ(writer.Spare(), nullptr) << "handed out once";
        // The last cell of the 4 x 3 map, changed so that the reused snapshot can be told from its
        // earlier contents.
        map.SetTile(3, 2, 0, 9);
        ASSERT_TRUE(TakeSnapshot(map, vsp, files, *snap));
        EXPECT_EQ(snap->map.GetTile(3, 2, 0), 9u);
        writer.Write(std::move(snap), kNow + 1);
        // Follows the write at once, with no Finish between them. Wherever the thread has got to
        // with that write, the folder must end up empty.
        writer.Remove();
        writer.Finish();
        EXPECT_TRUE(NamesIn(dir.path / "Recovery").empty());
        EXPECT_EQ(writer.Spare(), nullptr) << "the memory goes with the copy";
    }
    // The first write is certain, but the second may or may not have been carried out before the
    // removal, so the count is not fixed.
    EXPECT_GE(writes, 1);
    EXPECT_TRUE(allWritten);
}

}  // namespace
