#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include "gui/harness.h"

int main(int argc, char** argv) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    // A hung dialog must not hang the run: message boxes of failed
    // assertions would wait forever.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    // A dialog no test answers fails its test instead of hanging the run.
    WatchDialogs();
    return RUN_ALL_TESTS();
}
