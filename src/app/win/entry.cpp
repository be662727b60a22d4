// Program entry: one MainWindow for the whole run; the files the command
// line names open in it.
#include <windows.h>
#include <commctrl.h>

#include "app/win/main_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    MainWindow mainWindow;
    mainWindow.Run(instance, showCommand, GetCommandLineW());
    return 0;
}
