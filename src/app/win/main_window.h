#pragma once
// The editor's main window: owns the documents and the child windows, and
// runs the message loop.
#include <windows.h>

class MainWindow {
public:
    HWND hwnd = nullptr;
    HINSTANCE instance = nullptr;

    // Registers the window class and creates the (hidden) main window.
    bool Create(HINSTANCE instance);
    // Shows the window and runs the message loop; returns the exit code.
    int Run(int show);

    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
};
