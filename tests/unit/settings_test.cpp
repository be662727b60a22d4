/*
 * Checks the recent-files list, the settings kept in a store, the placing of windows on monitors
 * and the texts of the recent-files menu. A MemorySettingsStore stands for what lasts between
 * runs: one Settings object saves into it, and a new one built on the same store and loaded plays
 * the next start of the program. Load has to come before the values are read, and the save calls
 * before the next object loads. Other tests write damaged values straight into the store and
 * expect defaults.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings.h"

namespace {

// "C:\maps\m<i>.map", appended piece by piece: GCC 12 warns (wrongly) of
// an overlap in "text" + std::string.
std::string MapName(int i) {
    std::string name = "C:\\maps\\m";
    name += std::to_string(i);
    name += ".map";
    return name;
}

// Counts down, as the list is newest first: Names(10, 3) is m10, m9 and so on to m3, eight names.
std::vector<std::string> Names(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i >= to; --i) v.push_back(MapName(i));
    return v;
}

}  // namespace

TEST(RecentFiles, NewestFirstAtMostEightAndNoFileTwice) {
    RecentFiles recent;
    // Ten files are added to a list that holds eight, so m1 and m2 drop off the end.
    for (int i = 1; i <= 10; ++i) recent.Add(MapName(i));
    EXPECT_EQ(recent.Items(), Names(10, 3));
    // Opened again, under another case: moves to the front, once.
    recent.Add("c:\\MAPS\\M5.MAP");
    ASSERT_EQ(recent.Items().size(), 8u);
    EXPECT_EQ(recent.Items().front(), "c:\\MAPS\\M5.MAP");
    // std::count compares exactly, so this finds the old spelling if it was left in the list
    // beside the new one.
    EXPECT_EQ(std::count(recent.Items().begin(), recent.Items().end(), "C:\\maps\\m5.map"), 0);
    recent.Remove("C:\\maps\\m9.map");
    EXPECT_EQ(recent.Items().size(), 7u);
    // An empty name is ignored and takes no place in the list.
    recent.Add("");
    EXPECT_EQ(recent.Items().size(), 7u);
}

// Everything written comes back in a later run; what a new run finds
// missing takes its default.
TEST(Settings, SurviveARestartAndMissingValuesTakeTheirDefaults) {
    // Shared by the Settings objects below; nothing else carries values from one to the next.
    MemorySettingsStore store;
    {
        Settings fresh(store);
        fresh.Load();
        EXPECT_TRUE(fresh.recent.Items().empty());
        EXPECT_FALSE(fresh.mainWindow.known);
        EXPECT_EQ(fresh.autosaveSeconds, 120u);
        EXPECT_FALSE(fresh.showGrid);
        EXPECT_FALSE(fresh.highlightActiveLayer);
    }
    Settings first(store);
    first.Load();
    for (int i = 1; i <= 9; ++i) first.recent.Add(MapName(i));
    // The numbers are left, top, width and height, then the maximised flag and the known flag. The
    // second window has a negative left edge, as on a monitor to the left of the primary one, and
    // its sign must survive being stored.
    first.mainWindow = {10, 20, 800, 600, true, true};
    first.tilesetWindow = {-1500, 30, 300, 400, false, true};
    first.showGrid = true;
    EXPECT_TRUE(first.SaveRecent());
    EXPECT_TRUE(first.SavePlaces());
    EXPECT_TRUE(first.SaveViewOptions());
    // Zero is a valid interval, so it must come back as 0 and not be taken for a missing value,
    // which would read as 120.
    store.WriteNumber("AutosaveSeconds", 0);

    Settings second(store);
    second.Load();
    // Nine files were added, so m1 has dropped off and m9 to m2 remain.
    EXPECT_EQ(second.recent.Items(), Names(9, 2));
    EXPECT_EQ(second.mainWindow, first.mainWindow);
    EXPECT_EQ(second.tilesetWindow, first.tilesetWindow);
    EXPECT_TRUE(second.showGrid);
    EXPECT_FALSE(second.highlightActiveLayer);
    EXPECT_EQ(second.autosaveSeconds, 0u);

    // A shorter list leaves no stale entry behind.
    second.recent.Remove("C:\\maps\\m9.map");
    second.SaveRecent();
    Settings third(store);
    third.Load();
    EXPECT_EQ(third.recent.Items(), Names(8, 2));
}

// A value of the wrong kind or out of its range reads as the default.
TEST(Settings, DamagedValuesFallBackToTheDefaults) {
    // Each damage function writes one value into an otherwise empty store. Everything else is then
    // missing and reads as its default, so the same checks fit every row.
    struct Case {
        const char* what;
        void (*damage)(MemorySettingsStore&);
    } cases[] = {
        {"place as a number", [](MemorySettingsStore& s) { s.WriteNumber("MainWindow", 5); }},
        {"place cut short", [](MemorySettingsStore& s) { s.WriteText("MainWindow", "10 20 800"); }},
        {"place with words", [](MemorySettingsStore& s) { s.WriteText("MainWindow", "10 20 800 600 1 x"); }},
        {"place too small", [](MemorySettingsStore& s) { s.WriteText("MainWindow", "10 20 5 600 0"); }},
        {"place far away", [](MemorySettingsStore& s) { s.WriteText("MainWindow", "99999999999 0 800 600 0"); }},
        {"maximised as 7", [](MemorySettingsStore& s) { s.WriteText("MainWindow", "10 20 800 600 7"); }},
        {"interval as text", [](MemorySettingsStore& s) { s.WriteText("AutosaveSeconds", "60"); }},
        {"interval of a year", [](MemorySettingsStore& s) { s.WriteNumber("AutosaveSeconds", 31536000); }},
        {"grid flag of 2", [](MemorySettingsStore& s) { s.WriteNumber("ShowGrid", 2); }},
        {"recent as a number", [](MemorySettingsStore& s) { s.WriteNumber("Recent1", 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySettingsStore store;
        c.damage(store);
        Settings s(store);
        s.Load();
        EXPECT_FALSE(s.mainWindow.known);
        EXPECT_EQ(s.autosaveSeconds, 120u);
        EXPECT_FALSE(s.showGrid);
        EXPECT_TRUE(s.recent.Items().empty());
    }
}

// A window whose monitor is gone comes back on the primary monitor; one
// whose title bar can still be grabbed stays where it was.
TEST(WindowPlaces, AWindowOffEveryMonitorMovesOntoThePrimaryOne) {
    const std::vector<ScreenRect> one = {{0, 0, 1920, 1040}};
    // A monitor is given by its edges, left, top, right and bottom, whereas a WindowPlace holds a
    // width and a height.
    const std::vector<ScreenRect> two = {{0, 0, 1920, 1040}, {1920, 0, 3840, 1040}};
    struct Case {
        const char* what;
        WindowPlace place;
        std::vector<ScreenRect> monitors;
        WindowPlace want;
    } cases[] = {
        {"inside", {100, 100, 800, 600, false, true}, one, {100, 100, 800, 600, false, true}},
        {"on the second monitor", {2000, 100, 800, 600, false, true}, two, {2000, 100, 800, 600, false, true}},
        {"second monitor gone", {2000, 100, 800, 600, true, true}, one, {1120, 100, 800, 600, true, true}},
        {"above the screen", {100, -500, 800, 600, false, true}, one, {100, 0, 800, 600, false, true}},
        {"mostly off to the left, title bar grabbable", {-700, 100, 800, 600, false, true}, one,
         {-700, 100, 800, 600, false, true}},
        {"larger than the monitor left", {5000, 5000, 3000, 2000, false, true}, one, {0, 0, 1920, 1040, false, true}},
        {"unknown", {}, one, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A lost window is moved no further than needed. With the second monitor gone, left 2000
        // becomes 1920 - 800 = 1120 and top stays 100. A window at -700 that is 800 wide still
        // shows 100 pixels and stays. One of 3000 x 2000 is shrunk to the 1920 x 1040 of the
        // monitor. The maximised flag passes through unchanged, and an unknown place stays
        // unknown.
        EXPECT_EQ(PlaceOnScreens(c.place, c.monitors), c.want);
    }
}

TEST(RecentFiles, MenuTextsNumberTheEntryDoubleAmpersandsAndCutLongPaths) {
    // The index counts from 0 but the menu from 1. A single & marks the access key, so one in a
    // path has to be doubled to be shown.
    EXPECT_EQ(RecentMenuText(0, "C:\\maps\\a&b.map"), "&1 C:\\maps\\a&&b.map");
    EXPECT_EQ(RecentMenuText(7, "C:\\maps\\a.map"), "&8 C:\\maps\\a.map");
    const std::string deep = "C:\\levels\\" + std::string(80, 'x') + "\\town.map";
    // The path has 99 characters; the folders in the middle give way to dots, and the drive and
    // file name stay.
    EXPECT_EQ(RecentMenuText(1, deep), "&2 C:\\...\\town.map");
    // A name too long to keep whole keeps its end.
    const std::string longName = "C:\\" + std::string(70, 'y') + ".map";
    const std::string text = RecentMenuText(2, longName);
    EXPECT_EQ(text.substr(0, 6), "&3 ...");
    // Three characters of "&3 " and 60 of path: the dots and the last 57 characters of the name.
    EXPECT_EQ(text.size(), 3 + 60u);
    EXPECT_EQ(text.substr(text.size() - 8), "yyyy.map");
}
