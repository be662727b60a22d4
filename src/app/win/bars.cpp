// The main window's toolbar and status bar.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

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
            // The tools are a group: one of them stays pressed.
            const bool tool = e.command >= ID_TOOLS_BRUSH && e.command <= ID_TOOLS_RECTANGLE;
            buttons[i].fsStyle = tool ? BTNS_CHECKGROUP : BTNS_BUTTON;
            if (e.command == ID_TOOLS_BRUSH) buttons[i].fsState |= TBSTATE_CHECKED;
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
    if (!statusBar) return;
    // The first part holds the widest position there can be (a pixel
    // position in entity mode on the largest map) in the bar's own font.
    int first = 50;
    if (HDC dc = GetDC(statusBar)) {
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(statusBar, WM_GETFONT, 0, 0)));
        SIZE size{};
        if (GetTextExtentPoint32A(dc, StatusText::kWidestPosition, lstrlenA(StatusText::kWidestPosition), &size))
            first = std::max(first, static_cast<int>(size.cx) + 16);
        SelectObject(dc, old);
        ReleaseDC(statusBar, dc);
    }
    int edges[StatusText::kParts] = {first, first + 250, first + 450, -1};
    SendMessageA(statusBar, SB_SETPARTS, StatusText::kParts, reinterpret_cast<LPARAM>(edges));
}

void MainWindow::SetStatusText(int part, const char* text) {
    if (part < 0 || part >= StatusText::kParts || !statusBar) return;
    SendMessageA(statusBar, SB_SETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
}

void MainWindow::UpdateToolbar() {
    PostToolbarStates();
    // The edit mode may have changed under a pointer that did not move.
    ShowStatus();
}

void MainWindow::ShowStatus() {
    if (!view || !statusKnown) return;
    const StatusText s = MakeStatusText(*view, statusX, statusY);
    for (int part = 0; part < StatusText::kParts; ++part) SetStatusText(part, s.part[part].text);
}

void MainWindow::PostToolbarStates() {
    if (!toolbar || !view) return;
    // Posted: the pointer handler runs this on every move.
    for (const ToolbarButtonState& b : ToolbarLayerStates(*view)) {
        const BYTE state = b.enabled ? static_cast<BYTE>(TBSTATE_ENABLED | (b.pressed ? TBSTATE_PRESSED : 0)) : 0;
        PostMessageA(toolbar, TB_SETSTATE, static_cast<WPARAM>(b.command), MAKELPARAM(state, 0));
        if (b.image >= 0) PostMessageA(toolbar, TB_CHANGEBITMAP, static_cast<WPARAM>(b.command), MAKELPARAM(b.image, 0));
    }
    for (const ToolbarToolState& t : ToolbarToolStates(*view))
        PostMessageA(toolbar, TB_CHECKBUTTON, static_cast<WPARAM>(t.command), MAKELPARAM(t.pressed ? TRUE : FALSE, 0));
}

void MainWindow::UpdateStatus(int x, int y) {
    statusX = x;
    statusY = y;
    statusKnown = true;
    PostToolbarStates();
    ShowStatus();
}
