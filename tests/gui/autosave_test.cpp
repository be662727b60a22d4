// Autosave and recovery on the real main window: with the interval set to
// one second, copies appear in the recovery folder (never beside the
// user's files) while there are unsaved changes and go when the work is
// saved or thrown away; copies found at start are offered and both answers
// do what they say.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "app/map_files.h"
#include "app/recovery.h"
#include "app/win/main_window.h"
#include "core/map.h"
#include "core/win/editor_messages.h"
#include "gui/editor_fixture.h"
#include "gui/harness.h"
#include "res/resource.h"
#include "tileset/vsp.h"

namespace {

namespace fs = std::filesystem;

// Returns bare file names, sorted and without paths. A folder that does not exist yet counts as
// empty; directory_iterator would throw on it, and the recovery folder may be missing until a
// first copy is written.
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

std::string Title(HWND hwnd) {
    char text[256] = "";
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// Order matters in the tests built on this fixture. SetUp writes the user's files first. A test
// that wants copies waiting at start sets recoveryFolder, calls LeaveCopy and queues its answers
// before StartEditor, because the questions come up while StartEditor runs.
class AutosaveTest : public EditorTest {
protected:
    void SetUp() override {
        fs::create_directory(dir.path / "maps");
        fs::create_directory(dir.path / "work");
        // The user's files: a 6 x 4 map on a tileset of 8 tiles.
        Map m;
        ASSERT_TRUE(m.Resize(6, 4));
        m.SetVspName("art.vsp");
        ASSERT_TRUE(m.Save(Maps("level.map").c_str()));
        Vsp v;
        v.Create(16, 16);
        ASSERT_TRUE(v.Save(Maps("art.vsp").c_str()));
        // Kept after both saves, so that ExpectUserFilesUntouched can compare the files byte for
        // byte.
        mapBytes = ReadBytes(Maps("level.map"));
        vspBytes = ReadBytes(Maps("art.vsp"));
    }
    // The shortest wait in whole seconds. The sleeps of 1500 and 2500 ms in the tests are chosen
    // against this value and must grow with it.
    void BeforeCreate() override { mw.settingsStore.WriteNumber("AutosaveSeconds", 1); }
    std::string Maps(const std::string& name) { return (dir.path / "maps" / name).string(); }
    void Command(int id) { SendMessageA(mw.hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0); }
    // Only queues the button press. Call it before the action that opens the box: SendMessage does
    // not return while a modal box is up, so an answer queued afterwards would come too late.
    void Answer(int button) {
        driver.Then([button](HWND box) { DialogDriver::Press(box, button); });
    }
    // Paints tile 5 into cell (x, y) of layer 1 with the left button.
    void Paint(int x, int y) {
        SendMessageA(mw.hwnd, MSG_LEFT_TILE, 5, 0);  // the tileset window's pick
        // The middle of a 16 x 16 pixel tile, in client coordinates: cell (2, 1) gives (40, 24).
        // This holds while the view is unscrolled and unzoomed.
        const LPARAM at = MAKELPARAM(x * 16 + 8, y * 16 + 8);
        SendMessageA(view->window, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(view->window, WM_LBUTTONUP, 0, at);
        PumpMessages();
    }
    // Runs the editor's messages until `done` holds or 10 s have passed.
    bool RunUntil(const std::function<bool()>& done) {
        // 200 rounds of 50 ms make the 10 s. Pumping in each round lets the editor act on its
        // messages, which a plain sleep would hold up.
        for (int i = 0; i < 200; ++i) {
            PumpMessages();
            if (done()) return true;
            Sleep(50);
        }
        // One last look, for a condition that came true during the final sleep.
        return done();
    }
    // Looks for a name ending in .rec and ignores other files, so it is weaker than checking that
    // NamesIn is empty, which the tests use to show that nothing at all is left.
    bool HasCopy() {
        for (const std::string& name : NamesIn(recoveryFolder))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".rec") == 0) return true;
        return false;
    }
    // The user's folder holds only their own files, as they were.
    void ExpectUserFilesUntouched() {
        EXPECT_EQ(NamesIn(dir.path / "maps"), (std::set<std::string>{"level.map", "art.vsp"}));
        EXPECT_EQ(ReadBytes(Maps("level.map")), mapBytes);
        EXPECT_EQ(ReadBytes(Maps("art.vsp")), vspBytes);
    }
    // A copy in the recovery folder, as an earlier run would have left it:
    // level.map with tile `tile` in cell (1, 1), taken at `when`.
    void LeaveCopy(const std::string& id, uint32_t tile, int64_t when, const std::string& mapFile) {
        // The tile changes only in memory, so level.map on disk stays as it was. A failed ASSERT
        // here leaves this helper but not the test that called it.
        Map m;
        Vsp v;
        MapFiles files;
        ASSERT_TRUE(OpenMapFiles(m, v, files, Maps("level.map").c_str()).tilesetLoaded);
        m.SetTile(1, 1, 0, tile);
        // Set after opening, so that the record names `mapFile` while the content comes from
        // level.map. The named map need not exist: a.map and b.map are never created.
        files.mapFileName = mapFile.c_str();
        RecoverySnapshot snap;
        ASSERT_TRUE(TakeSnapshot(m, v, files, snap));
        std::string why;
        ASSERT_TRUE(RecoveryFolder(recoveryFolder.string()).Write(id, snap, when, why)) << why;
    }
    std::vector<uint8_t> mapBytes, vspBytes;
};

// Whole seconds, so offsets such as - 3600 (an hour ago) are in seconds too.
int64_t Now() { return static_cast<int64_t>(time(nullptr)); }

TEST_F(AutosaveTest, ACopyIsWrittenWhileThereAreUnsavedChangesAndGoesWithTheSave) {
    StartEditor(dir.path / "work");
    ASSERT_TRUE(mw.OpenMapFile(Maps("level.map").c_str()));
    Sleep(1500);
    PumpMessages();
    EXPECT_FALSE(HasCopy()) << "nothing unsaved, nothing copied";

    Paint(2, 1);
    ASSERT_EQ(mw.map.GetTile(2, 1, 0), 5u);
    ASSERT_TRUE(RunUntil([&] { return HasCopy(); })) << "no copy appeared";
    ExpectUserFilesUntouched();
    const std::vector<RecoveryCopy> copies = RecoveryFolder(recoveryFolder.string()).List();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].record.mapFile, Maps("level.map"));

    Command(ID_FILE_SAVEMAP);
    // Wait for the writer before reading the folder, or the check could run ahead of the deletion.
    mw.recoveryWriter->Finish();
    EXPECT_TRUE(NamesIn(recoveryFolder).empty()) << "the saved work's copy is gone";
    Map saved;
    ASSERT_TRUE(saved.Load(Maps("level.map").c_str()));
    EXPECT_EQ(saved.GetTile(2, 1, 0), 5u);
    // Saved: no new copy however long the editor waits.
    Sleep(1500);
    PumpMessages();
    EXPECT_FALSE(HasCopy());
}

TEST_F(AutosaveTest, NoToSaveChangesOnCloseDeletesTheCopy) {
    StartEditor(dir.path / "work");
    ASSERT_TRUE(mw.OpenMapFile(Maps("level.map").c_str()));
    Paint(3, 2);
    ASSERT_TRUE(RunUntil([&] { return HasCopy(); }));
    Answer(IDNO);
    Command(ID_FILE_EXIT);
    MSG quit;
    // Looks for WM_QUIT alone and takes it off the queue, so that no later message loop ends on
    // it.
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "Exit goes on";
    mw.recoveryWriter->Finish();
    EXPECT_EQ(driver.texts.at(0), "Save changes to level.map?");
    EXPECT_TRUE(NamesIn(recoveryFolder).empty());
    ExpectUserFilesUntouched();
}

TEST_F(AutosaveTest, YesAtStartOpensTheCopyAsUnsavedChangesOfTheUsersMap) {
    recoveryFolder = dir.path / "Recovery";
    // The copy is dated a minute before level.map was written by SetUp, and is still offered: at
    // start, being older than the file does not rule a copy out, as it does when a map is opened.
    LeaveCopy("crashed", 7, Now() - 60, Maps("level.map"));
    Answer(IDYES);
    StartEditor(dir.path / "work");

    ASSERT_EQ(driver.captions.size(), 1u);
    EXPECT_EQ(driver.captions[0], "Gridlark 2.7");
    const std::string& text = driver.texts[0];
    // rfind from position 0 tests for a prefix. The time in the middle varies, so only the start
    // and the last 15 characters are compared.
    EXPECT_EQ(text.rfind("Gridlark found unsaved changes to level.map from ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 15), ". Recover them?") << text;
    EXPECT_EQ(mw.map.GetTile(1, 1, 0), 7u);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map] *");
    ExpectUserFilesUntouched();

    Command(ID_FILE_SAVEMAP);
    mw.recoveryWriter->Finish();
    Map saved;
    ASSERT_TRUE(saved.Load(Maps("level.map").c_str()));
    EXPECT_EQ(saved.GetTile(1, 1, 0), 7u);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map]");
    EXPECT_TRUE(NamesIn(recoveryFolder).empty());
}

TEST_F(AutosaveTest, NoAtStartDeletesEachCopyNewestFirst) {
    recoveryFolder = dir.path / "Recovery";
    // Written oldest first, so that the order of writing cannot produce the expected order of
    // questions by chance.
    LeaveCopy("older", 1, Now() - 3600, Maps("b.map"));
    LeaveCopy("newer", 2, Now() - 60, Maps("a.map"));
    Answer(IDNO);
    Answer(IDNO);
    StartEditor(dir.path / "work");
    ASSERT_EQ(driver.texts.size(), 2u);
    EXPECT_NE(driver.texts[0].find("changes to a.map from"), std::string::npos) << driver.texts[0];
    EXPECT_NE(driver.texts[1].find("changes to b.map from"), std::string::npos) << driver.texts[1];
    EXPECT_TRUE(NamesIn(recoveryFolder).empty());
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7") << "the new map as always";
}

TEST_F(AutosaveTest, CopiesOlderThanThirtyDaysGoWithoutAQuestion) {
    recoveryFolder = dir.path / "Recovery";
    // 31 days is 2,678,400 seconds, one day past the limit.
    LeaveCopy("ancient", 7, Now() - 31 * 24 * 60 * 60, Maps("level.map"));
    StartEditor(dir.path / "work");
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(driver.texts.empty()) << driver.texts.front();
    EXPECT_TRUE(NamesIn(recoveryFolder).empty());
}

TEST_F(AutosaveTest, OpeningAMapWithANewerCopyAsksAboutIt) {
    StartEditor(dir.path / "work");
    // Left meanwhile (by a run that ended while this one went on).
    LeaveCopy("other-run", 6, Now() + 5, Maps("level.map"));
    // An hour older than the file SetUp has just written. Its tile 4 differs from the other copy's
    // 6, so the tile check below shows which one was opened.
    LeaveCopy("older-than-the-file", 4, Now() - 3600, Maps("level.map"));
    Answer(IDYES);
    ASSERT_TRUE(mw.OpenMapFile(Maps("level.map").c_str()));
    ASSERT_EQ(driver.texts.size(), 1u) << "only the copy newer than the file is offered";
    EXPECT_NE(driver.texts[0].find("changes to level.map from"), std::string::npos) << driver.texts[0];
    EXPECT_EQ(mw.map.GetTile(1, 1, 0), 6u);
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7 - [level.map] *");
    ExpectUserFilesUntouched();
}

TEST_F(AutosaveTest, ADamagedCopyIsRefusedWithItsMessageAndKeptAside) {
    recoveryFolder = dir.path / "Recovery";
    LeaveCopy("crashed", 7, Now() - 60, Maps("level.map"));
    const std::string copyMap = RecoveryFolder(recoveryFolder.string()).List().at(0).record.mapCopy;
    std::vector<uint8_t> bytes = ReadBytes((recoveryFolder / copyMap).string());
    // Cuts the map copy to its first 40 bytes but leaves its record alone, so the copy is still
    // offered and fails only when opened.
    bytes.resize(40);
    WriteBytes((recoveryFolder / copyMap).string(), bytes);
    // Yes accepts the offer; the OK after it closes the error message.
    Answer(IDYES);
    Answer(IDOK);
    StartEditor(dir.path / "work");
    ASSERT_EQ(driver.texts.size(), 2u);
    EXPECT_EQ(driver.texts[1].rfind("Could not open the map " + (recoveryFolder / copyMap).string(), 0), 0u)
        << driver.texts[1];
    EXPECT_EQ(Title(mw.hwnd), "Gridlark 2.7");
    EXPECT_TRUE(NamesIn(recoveryFolder).count(copyMap + ".damaged"));
    // The damaged file stays under its new name but is no longer listed as a copy.
    EXPECT_TRUE(RecoveryFolder(recoveryFolder.string()).List().empty());
}

TEST_F(AutosaveTest, AFolderThatCannotBeWrittenIsToldOnceAndEditingGoesOn) {
    // A plain file stands where the parent folder would be, so creating the recovery folder inside
    // it fails whatever rights the user has.
    WriteBytes((dir.path / "blocked").string(), {0});
    recoveryFolder = dir.path / "blocked" / "Recovery";
    StartEditor(dir.path / "work");
    ASSERT_TRUE(mw.OpenMapFile(Maps("level.map").c_str()));
    const auto status = [&] {
        char text[512] = "";
        SendMessageA(mw.statusBar, SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(text));
        return std::string(text);
    };
    const auto logLines = [&] {
        const std::vector<uint8_t> log = ReadBytes((dir.path / "work" / "gridlark.log").string());
        const std::string text(log.begin(), log.end());
        size_t n = 0;
        // Searching on from at + 1 steps past the match just counted.
        for (size_t at = text.find("No recovery copy"); at != std::string::npos;
             at = text.find("No recovery copy", at + 1))
            ++n;
        return n;
    };
    Paint(1, 1);
    ASSERT_TRUE(RunUntil([&] { return status().rfind("No recovery copy: ", 0) == 0; })) << status();
    EXPECT_NE(status().find("recovery folder"), std::string::npos) << status();
    // The pointer's texts leave it there for a while.
    SendMessageA(view->window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 40));
    PumpMessages();
    EXPECT_EQ(status().rfind("No recovery copy: ", 0), 0u) << status();
    Paint(2, 1);
    // More than two intervals with a fresh unsaved change, time enough for further failed
    // attempts; the log must still hold a single message.
    Sleep(2500);
    PumpMessages();
    EXPECT_EQ(logLines(), 1u);
    EXPECT_EQ(mw.map.GetTile(2, 1, 0), 5u);
}

}  // namespace
