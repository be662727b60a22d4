// The main window's toolbar and status bar.
#include <windows.h>
#include <commctrl.h>

#include "app/status_text.h"
#include "app/toolbar_state.h"
#include "app/win/main_window.h"
#include "res/resource.h"

void MainWindow::CreateBars() {
    TBBUTTON buttons[kToolbarEntries] = {};
    for (int i = 0; i < kToolbarEntries; ++i) {
        const ToolbarEntry& e = kToolbar[static_cast<size_t>(i)];
        if (e.image < 0) {
            buttons[i].fsStyle = BTNS_SEP;
        } else {
            buttons[i].iBitmap = e.image;
            buttons[i].idCommand = e.command;
            buttons[i].fsState = TBSTATE_ENABLED;
            buttons[i].fsStyle = BTNS_BUTTON;
        }
    }
    // The strip is handed over as a loaded bitmap. Mapping its grey
    // background to the button face lets the pictures sit on the bar
    // without grey squares (the toolbar no longer keys the grey itself).
    HBITMAP strip = CreateMappedBitmap(instance, IDB_TOOLBAR, 0, nullptr, 0);
    toolbar = CreateToolbarEx(hwnd, WS_CHILD | WS_VISIBLE, IDC_TOOLBAR, TBIMG_COUNT, nullptr,
                              reinterpret_cast<UINT_PTR>(strip), buttons, kToolbarEntries, 16, 16, 16, 16,
                              sizeof(TBBUTTON));
    statusBar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", hwnd, IDC_STATUSBAR);
    int edges[StatusText::kParts] = {50, 300, -1};
    if (statusBar) SendMessageA(statusBar, SB_SETPARTS, StatusText::kParts, reinterpret_cast<LPARAM>(edges));
}

void MainWindow::SetStatusText(int part, const char* text) {
    if (part < 0 || part >= StatusText::kParts || !statusBar) return;
    SendMessageA(statusBar, SB_SETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
}

void MainWindow::UpdateToolbar() {
    if (!toolbar || !view) return;
    // Posted: the pointer handler runs this on every move.
    for (const ToolbarButtonState& b : ToolbarLayerStates(*view)) {
        const BYTE state = b.enabled ? static_cast<BYTE>(TBSTATE_ENABLED | (b.pressed ? TBSTATE_PRESSED : 0)) : 0;
        PostMessageA(toolbar, TB_SETSTATE, static_cast<WPARAM>(b.command), MAKELPARAM(state, 0));
        if (b.image >= 0) PostMessageA(toolbar, TB_CHANGEBITMAP, static_cast<WPARAM>(b.command), MAKELPARAM(b.image, 0));
    }
}

void MainWindow::UpdateStatus(int x, int y) {
    if (!view) return;
    const StatusText s = MakeStatusText(*view, x, y);
    UpdateToolbar();
    for (int part = 0; part < StatusText::kParts; ++part) SetStatusText(part, s.part[part].text);
}
