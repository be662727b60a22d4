/*
 * Prepares the folder, log, settings and recovery path before creating the main window, and after
 * the test shuts the window down before clearing them up.
 */
#include "gui/editor_fixture.h"

#include "core/log.h"

void EditorTest::StartEditor(const std::filesystem::path& workDir) {
    saved = std::filesystem::current_path();
    std::filesystem::current_path(workDir.empty() ? dir.path : workDir);
    logState = LogState();
    // Set before RemoveAll, which would otherwise empty whatever key the store held until then.
    mw.settingsStore.subKey = kSettingsKey;
    mw.settingsStore.RemoveAll();
    if (recoveryFolder.empty()) recoveryFolder = dir.path / "Recovery";
    SetEnvironmentVariableA("GRIDLARK_RECOVERY_FOLDER", recoveryFolder.string().c_str());
    BeforeCreate();
    ASSERT_TRUE(mw.Create(GetModuleHandleA(nullptr), SW_SHOWNORMAL));
    view = mw.view.get();
    PumpMessages();
}

void EditorTest::TearDown() {
    EXPECT_EQ(driver.Pending(), 0u) << "a dialog that was expected did not appear";
    mw.Shutdown();
    PumpMessages();
    mw.settingsStore.RemoveAll();
    SetEnvironmentVariableA("GRIDLARK_RECOVERY_FOLDER", nullptr);
    logState = LogState();
    // Goes back to the folder remembered in StartEditor.
    std::filesystem::current_path(saved);
}
