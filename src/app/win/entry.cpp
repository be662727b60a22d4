// Program entry: one MainWindow for the whole run. The command line is ignored.
#include <windows.h>

#include "app/win/main_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    static MainWindow mainWindow;
    if (!mainWindow.Create(instance)) return 1;
    return mainWindow.Run(show);
}
