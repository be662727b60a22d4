#include "app/win/main_window.h"

#include <windowsx.h>

#include <algorithm>

#include "app/engine_config.h"
#include "app/file_names.h"
#include "core/log.h"
#include "core/format_text.h"
#include "core/win/editor_messages.h"
#include "res/resource.h"

MainWindow::~MainWindow() { Shutdown(); }

int MainWindow::Run(HINSTANCE inst, int showCommand, const wchar_t* commandLine) {
    if (!Create(inst, showCommand)) {
        Shutdown();
        return 0;
    }
    if (commandLine) OpenCommandLine(commandLine);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
    Shutdown();
    return 1;
}

void MainWindow::Dispatch(MSG& msg) {
    // The main menu's keys work wherever the focus is (the main window, or
    // the tileset window after a click on it); their commands always go to
    // the main window.
    if (accelerators && hwnd && TranslateAcceleratorA(hwnd, accelerators, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

bool MainWindow::Create(HINSTANCE inst, int showCommand) {
    OpenLog("gridlark.log");
    Log("Gridlark Logging initialized");
    Log("Built on %s", __DATE__);
    instance = inst;

    WNDCLASSA wc{};
    if (!GetClassInfoA(instance, kClassName, &wc)) {
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = StaticWndProc;
        wc.hInstance = instance;
        wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_GRIDLARK));
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = nullptr;  // the view and the bars cover the client area
        wc.lpszMenuName = MAKEINTRESOURCEA(IDR_MAINMENU);
        wc.lpszClassName = kClassName;
        RegisterClassA(&wc);
    }
    // Where the user left the window last time, if that is still on a
    // monitor; the default place otherwise.
    settings.Load();
    const WindowPlace place = PlaceOnScreens(settings.mainWindow, WorkAreas());
    hwnd = CreateWindowExA(0, kClassName, kTitle, WS_VISIBLE | WS_OVERLAPPEDWINDOW, place.known ? place.x : CW_USEDEFAULT,
                           place.known ? place.y : CW_USEDEFAULT, place.known ? place.width : 544,
                           place.known ? place.height : 375, nullptr, nullptr, instance, nullptr);
    if (place.known && place.maximized &&
        (showCommand == SW_SHOWNORMAL || showCommand == SW_SHOWDEFAULT || showCommand == SW_SHOW))
        showCommand = SW_SHOWMAXIMIZED;
    if (!hwnd) {
        MessageBoxA(nullptr, "Couldn't create main window.\r\nAborting.", "Something fucked up", MB_OK);
        return false;
    }
    // Messages before this point get default processing.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    CreateBars();
    UpdateRecentMenu();
    DragAcceptFiles(hwnd, TRUE);
    accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
    view = std::make_unique<MapView>(hwnd, instance, *this, map, vsp);
    view->history = &history;
    StartTools();
    history.AttachTileset(&vsp, &files.tilesetLoaded, &files.tilesetFile);
    tileSel.recorder = &history;

    // Read for its library directory only, which enters the alias table.
    EngineConfig config;
    config.Read("user.cfg");

    Layout();
    vsp.Reset();
    map.New();
    view->SetActiveLayer(0);
    view->ScrollTo(0, 0);
    ShowWindow(hwnd, showCommand);
    PostMessageA(hwnd, WM_PAINT, 0, 0);
    SetFocus(hwnd);
    StartAutosave();
    return true;
}

void MainWindow::Shutdown() {
    StopAutosave();
    StorePlaces();
    tileSel.Hide();
    view.reset();
    map.Clear();
    vsp.Release();
    if (hwnd) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);  // with it the toolbar and the status bar
        hwnd = nullptr;
        toolbar = statusBar = nullptr;
    }
}

namespace {

// Work areas found by EnumDisplayMonitors, and the primary one's origin.
struct MonitorAreas {
    std::vector<ScreenRect> areas;
    POINT origin{};
};

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* found = reinterpret_cast<MonitorAreas*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) return TRUE;
    const ScreenRect r{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    if (info.dwFlags & MONITORINFOF_PRIMARY) {
        found->areas.insert(found->areas.begin(), r);
        found->origin = {info.rcWork.left, info.rcWork.top};
    } else {
        found->areas.push_back(r);
    }
    return TRUE;
}

}  // namespace

std::vector<ScreenRect> MainWindow::WorkAreas() {
    // In the coordinates of window placements: the primary monitor's work
    // area starts at 0, 0. The primary monitor comes first.
    MonitorAreas found;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&found));
    for (ScreenRect& r : found.areas) {
        r.left -= found.origin.x, r.right -= found.origin.x;
        r.top -= found.origin.y, r.bottom -= found.origin.y;
    }
    return found.areas;
}

namespace {

WindowPlace PlaceOf(HWND window) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (!window || !GetWindowPlacement(window, &wp)) return {};
    const RECT& r = wp.rcNormalPosition;
    WindowPlace p;
    p.x = r.left;
    p.y = r.top;
    p.width = r.right - r.left;
    p.height = r.bottom - r.top;
    p.maximized = wp.showCmd == SW_SHOWMAXIMIZED || (wp.flags & WPF_RESTORETOMAXIMIZED);
    p.known = true;
    return p;
}

}  // namespace

void MainWindow::StorePlaces() {
    if (!hwnd) return;
    settings.mainWindow = PlaceOf(hwnd);
    if (tileSel.hwnd) settings.tilesetWindow = PlaceOf(tileSel.hwnd);
    settings.SavePlaces();
}

void MainWindow::ShowTileSel() {
    const bool first = !tileSel.hwnd;
    tileSel.Show(instance, hwnd, &vsp);
    if (!first || !tileSel.hwnd) return;
    const WindowPlace place = PlaceOnScreens(settings.tilesetWindow, WorkAreas());
    if (!place.known) return;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = place.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    wp.rcNormalPosition = {place.x, place.y, place.x + place.width, place.y + place.height};
    SetWindowPlacement(tileSel.hwnd, &wp);
}

void MainWindow::Layout() {
    if (!hwnd || !view) return;
    // The bars fit themselves to the parent when told of a size change.
    if (toolbar) PostMessageA(toolbar, WM_SIZE, 0, 0);
    if (statusBar) PostMessageA(statusBar, WM_SIZE, 0, 0);
    RECT r{}, bar{};
    GetClientRect(hwnd, &r);
    if (toolbar && GetClientRect(toolbar, &bar)) r.top += bar.bottom + 2;
    if (statusBar && GetClientRect(statusBar, &bar)) r.bottom -= bar.bottom;
    view->SetRect(r);
    SizeStatusParts();
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED || wParam == SIZE_MAXSHOW) Layout();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        if (view) view->Paint();
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        // While a modal window of the editor disables this one, no menu,
        // key or button can send a command; one posted from outside would
        // run inside that window's loop, under the edit it is making.
        if (IsWindowEnabled(hwnd)) OnCommand(LOWORD(wParam));
        return 0;
    case WM_DROPFILES:
        // Not while a modal window of the editor runs, as for commands.
        if (IsWindowEnabled(hwnd)) OnDropFiles(reinterpret_cast<HDROP>(wParam));
        else DragFinish(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_INITMENU:
        UpdateMenu(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_KEYDOWN:
        // Esc while a rectangle is dragged drops it.
        if (wParam == VK_ESCAPE && view) {
            view->CancelRectangle();
            return 0;
        }
        break;
    case WM_MOUSEWHEEL:
        if (view) {
            // The wheel's position is on the screen; the view wants its own
            // client coordinates.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(view->window, &p);
            const int zoom = std::max(view->state.zoom, 1);
            view->OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), p.x / zoom, p.y / zoom);
        }
        return 0;
    case MSG_LEFT_TILE:
        if (view) view->leftTile = static_cast<int>(wParam);
        return 0;
    case MSG_RIGHT_TILE:
        if (view) view->rightTile = static_cast<int>(wParam);
        return 0;
    case MSG_TILES_CHANGED:
        // Tiles changed in the tileset window: the map shows them at once.
        if (view && lParam != TILES_STRANDS_ONLY) {
            view->RefreshTileImages(static_cast<int>(wParam));
            view->Paint();
        }
        // The change is a step of the history by now: the title follows.
        if (lParam != TILES_IMAGES_ONLY) SetTitle();
        return 0;
    case WM_TIMER:
        if (wParam == kAutosaveTimer) AutosaveTick();
        return 0;
    case kMsgRecoveryWritten:
        RecoveryWritten(wParam != 0);
        return 0;
    case kMsgOfferRecovery:
        if (recoveryWriter) OfferRecovery(recoveryWriter->Folder().List());
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE || message == WM_QUIT) {
        // A modal window of the editor (the sprite editor, a dialog, a
        // question) disables this one while it runs. A close request that
        // reaches it then (from the taskbar or another program) is refused:
        // quitting would end that window without a word about its unsaved
        // work. The user closes that window first.
        if (!IsWindowEnabled(hwnd)) return 0;
        // Unsaved changes are kept when the user cancels the question.
        auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self && !self->ConfirmDiscardMap()) return 0;
        // Shutdown destroys the window after the loop.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        PostQuitMessage(0);
        return 0;
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self) return self->HandleMessage(message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void MainWindow::FatalError(const char* text) {
    MessageBoxA(hwnd, text, "Fatal Error", MB_OK);
    PostQuitMessage(0);
}

void MainWindow::SetTitle() {
    if (!hwnd) return;
    // Called after every change of the documents (and after saves and
    // loads): the autosave clock starts at the first one not in a copy.
    autosave.Changed(static_cast<int64_t>(GetTickCount64()));
    SetWindowTextA(hwnd, MapWindowTitle(files.mapFileName.text, Modified()).c_str());
}

bool MainWindow::Modified() const { return tilesetModified || history.Modified(); }

void MainWindow::ShowMessages(const std::vector<std::string>& messages) {
    for (const std::string& m : messages) MessageBoxA(hwnd, m.c_str(), kTitle, MB_OK | MB_ICONEXCLAMATION);
}
