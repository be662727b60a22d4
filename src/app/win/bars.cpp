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
    SizeStatusParts();
}

namespace {

// The width of `text` in the status bar's own font, with room for the
// part's borders; `least` when it cannot be measured.
int PartWidth(HWND bar, const char* text, int least) {
    int width = least;
    if (HDC dc = GetDC(bar)) {
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(bar, WM_GETFONT, 0, 0)));
        SIZE size{};
        if (GetTextExtentPoint32A(dc, text, lstrlenA(text), &size)) width = std::max(width, static_cast<int>(size.cx) + 16);
        SelectObject(dc, old);
        ReleaseDC(bar, dc);
    }
    return width;
}

}  // namespace

void MainWindow::SizeStatusParts() {
    if (!statusBar) return;
    // The first part holds the widest position there can be (a pixel
    // position in entity mode on the largest map). The tool's name keeps
    // its room at the right end, then the tile under the cursor its room for
    // a three-digit tile; the edit mode's texts get up to 250 pixels of what
    // is left. A narrow window cuts the mode's texts first.
    RECT client{};
    GetClientRect(hwnd, &client);  // the bar takes this width once it has its WM_SIZE
    const int first = PartWidth(statusBar, StatusText::kWidestPosition, 50);
    const int tool = PartWidth(statusBar, "Tool: Rectangle", 60);
    const int under = PartWidth(statusBar, "Tile under cursor: 999", 60);
    const int toolLeft = std::max(static_cast<int>(client.right) - tool, first + 80);
    const int modeRight = std::max(first + 40, std::min(first + 250, toolLeft - under));
    int edges[StatusText::kParts] = {first, modeRight, toolLeft, -1};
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
    const bool notice = GetTickCount64() < noticeUntil;
    for (int part = 0; part < StatusText::kParts; ++part)
        if (!notice || part != StatusText::kNoticePart) SetStatusText(part, s.part[part].text);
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
