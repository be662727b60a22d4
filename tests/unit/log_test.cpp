/*
 * Checks the log through the files it leaves behind. Each test runs inside its own temporary
 * folder with a freshly reset logState, since the log keeps its state in that global and the tests
 * use bare file names. Both the state and the current directory are put back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/log.h"
#include "unit/test_util.h"

namespace {

std::string ReadText(const std::string& name) {
    std::vector<uint8_t> b = ReadBytes(name);
    std::string s(b.begin(), b.end());
    // Text mode on Windows writes CR LF.
    std::string out;
    for (char c : s) if (c != '\r') out += c;
    return out;
}

class LogTest : public testing::Test {
protected:
    void SetUp() override {
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        logState = LogState();
    }
    void TearDown() override {
        logState = LogState();
        // Leaves the temporary folder before `dir` is destroyed, which happens only after
        // TearDown.
        std::filesystem::current_path(saved);
    }
    TempDir dir;
    std::filesystem::path saved;
};

TEST_F(LogTest, NothingIsWrittenBeforeOpenLog) {
    Log("early %d", 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST_F(LogTest, OpenLogStartsAFreshLogAndDeletesCallbackLog) {
    WriteBytes("gridlark.log", {'o', 'l', 'd', '\n'});
    WriteBytes("callback.log", {'x'});
    OpenLog("gridlark.log");
    Log("Gridlark Logging initialized");
    Log("Loading VSP, %s", "tiles.vsp");
    LogOK();
    EXPECT_EQ(ReadText("gridlark.log"), "Gridlark Logging initialized\nLoading VSP, tiles.vsp\nOK.\n");
    EXPECT_FALSE(std::filesystem::exists("callback.log"));
}

TEST_F(LogTest, SecondOpenLogComplainsIntoTheFirstLog) {
    OpenLog("first.log");
    OpenLog("second.log");
    Log("after");
    // The second call changes no target: its complaint and later lines go to the first file.
    EXPECT_EQ(ReadText("first.log"), "Wtf?!?!\nafter\n");
    EXPECT_FALSE(std::filesystem::exists("second.log"));
}

TEST_F(LogTest, LongLinesAreCutAt1023Characters) {
    OpenLog("gridlark.log");
    std::string big(1023, 'a');
    // The formatted text would have 2046 characters; 1023 remain, and the line end is added on top
    // of them.
    Log("%s%s", big.c_str(), big.c_str());
    EXPECT_EQ(ReadText("gridlark.log"), big + "\n");
}

TEST_F(LogTest, DisabledLogWritesNothing) {
    OpenLog("gridlark.log");
    logState.logEnabled = false;
    Log("hidden");
    // The file is missing although OpenLog ran, so OpenLog alone does not create it.
    EXPECT_FALSE(std::filesystem::exists("gridlark.log"));
}

}  // namespace
