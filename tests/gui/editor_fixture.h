#pragma once
// A test of the editor's main window: started in a temporary folder with a
// fresh log, a dialog driver for what it asks, and afterwards shut down
// with no expected dialog left unanswered.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/win/main_window.h"
#include "gui/harness.h"
#include "unit/test_util.h"

class EditorTest : public testing::Test {
protected:
    void SetUp() override { StartEditor(); }
    void TearDown() override;

    // Creates the main window with `workDir` (the test folder when empty) as
    // the current folder, where the editor writes its log. Tests that set
    // up more call it first and stop on HasFatalFailure().
    void StartEditor(const std::filesystem::path& workDir = {});
    // Runs after the settings were emptied and before the window is made
    // (a test's own settings).
    virtual void BeforeCreate() {}

    TempDir dir;
    std::filesystem::path saved;
    DialogDriver driver;
    MainWindow mw;
    MapView* view = nullptr;
    // The settings the editor of these tests reads and writes; emptied
    // before and after each test, so no test sees another's recent maps.
    static constexpr const char* kSettingsKey = "Software\\Gridlark-tests";
    // Where the editor keeps its recovery copies: the test folder's
    // "Recovery" unless set before StartEditor, never the user's own.
    std::filesystem::path recoveryFolder;
};
