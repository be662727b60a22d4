/*
 * Runs the tileset window: it paints and scrolls the tiles, reports left clicks to the owner and
 * carries out the save, import, strand and tile commands. Show creates the window when there is
 * none and otherwise brings the existing one forward; closing only hides it. StaticDlgProc finds
 * the object through the window's user data and passes messages to HandleMessage, which measures
 * the client area first. The owner learns of changes through posted messages. Import and
 * conversion copy the tileset beforehand, so that the recorder can undo them.
 */
#include "tileset/win/tile_sel.h"

#include <windowsx.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/fixed_string.h"
#include "core/format_text.h"
#include "core/log.h"
#include "core/win/editor_messages.h"
#include "core/win/file_dialog.h"
#include "res/resource.h"
#include "tileset/tile_commands.h"
#include "tileset/tile_sheet.h"
#include "tileset/tileset_save.h"
#include "tileset/win/import_image_dlg.h"
#include "tileset/win/tile_ed.h"
#include "tileset/win/vsp_anim_dlg.h"

namespace {

// Keeps a window disabled for the life of the object: the main window while
// a dialog of the tileset window runs. A modal dialog disables only its own
// owner, the tileset window; the main window is a separate top-level window
// whose commands could replace the tileset under the dialog.
class WindowDisabled {
public:
    // Takes charge only of a window that is enabled now. A null or already disabled one is
    // forgotten, so of two nested objects the outer one alone enables the window again.
    explicit WindowDisabled(HWND window) : window(window) {
        if (window && IsWindowEnabled(window)) EnableWindow(window, FALSE);
        else this->window = nullptr;
    }
    ~WindowDisabled() {
        if (window) EnableWindow(window, TRUE);
    }
    // A copy would enable the window a second time, possibly while a dialog still runs.
    WindowDisabled(const WindowDisabled&) = delete;
    WindowDisabled& operator=(const WindowDisabled&) = delete;

private:
    HWND window;
};

// Pairs of label and pattern, each ended by a zero; the literal's own final zero ends the list.
// The order matters: the dialog reports the choice as a position counted from 1, which
// TilesetFormatAt turns into a format.
constexpr char kSaveFilter[] = "v2 VSP\0*.VSP\0v2.7 VSP\0*.VSP\0PNG image\0*.PNG\0";
constexpr char kSaveAsTitle[] = "Save VSP as...";

}  // namespace

// DestroyWindow sends WM_DESTROY to this object, whose handler drops the painter and clears hwnd.
// If the window went earlier with its owner, hwnd is null already and only the menu is left to
// free.
TileSel::~TileSel() {
    if (hwnd) DestroyWindow(hwnd);
    if (contextMenu) DestroyMenu(contextMenu);
}

void TileSel::Show(HINSTANCE instance_, HWND owner_, Vsp* tileset) {
    owner = owner_;
    instance = instance_;
    if (!hwnd) {
        // StaticDlgProc sets hwnd during this call, so messages sent while the window is being
        // created already reach the object.
        hwnd = CreateDialogParamA(instance, "TileSelDlg", owner, StaticDlgProc, reinterpret_cast<LPARAM>(this));
        if (!hwnd) return;
        // The menu outlives a destroyed window and is reused when Show creates the next one.
        if (!contextMenu) contextMenu = LoadMenuA(instance, MAKEINTRESOURCEA(IDR_TILESELCONTEXT));
        painter = std::make_unique<WindowBlockPainter>(hwnd, RenderCallback, this);
    }
    vsp = tileset;
    RefreshTiles(-1, false);
    // Restores a minimized window too; WM_SHOWWINDOW scrolls to the top.
    ShowWindow(hwnd, SW_SHOWNORMAL);
    // Shown again, it comes to the front: under Wine a click on the main
    // window can put it behind that window.
    BringWindowToTop(hwnd);
    // ShowWindow sends no WM_SHOWWINDOW to a window that is already visible, so the flag and the
    // top row are set here as well. Paint does nothing while shown is false.
    shown = true;
    SetTopRow(0);
    Paint();
}

void TileSel::Hide() {
    if (hwnd) ShowWindow(hwnd, SW_HIDE);
    shown = false;
}

// Index -1 stands for the whole tileset. The message is posted, so the owner acts on it after the
// current command has returned; `changed` separates an edited tileset from images that were merely
// rebuilt.
void TileSel::RefreshTiles(int index, bool changed) {
    RefreshTileImages(index);
    if (owner) PostMessageA(owner, MSG_TILES_CHANGED, static_cast<WPARAM>(index), changed ? TILES_CHANGED : TILES_IMAGES_ONLY);
}

void TileSel::Measure() {
    RECT r{};
    if (hwnd && GetClientRect(hwnd, &r)) {
        clientWidth = r.right - r.left;
        clientHeight = r.bottom - r.top;
    }
}

// Measures first, so that the clamp and the page size go by the present client area. Without a
// window only topRow is updated.
void TileSel::SetTopRow(int64_t row) {
    Measure();
    topRow = ClampTopRow(row);
    if (!hwnd) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = ScrollTotal();
    // A negative page would turn into a huge unsigned number.
    si.nPage = static_cast<UINT>(std::max(ScrollPage(), 0));
    si.nPos = topRow;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// The sum is made in 64 bits, so it cannot overflow before SetTopRow clamps it. A delta of 0 is
// useful too: it clamps topRow again and renews the scroll bar after the window size or the tile
// count has changed.
void TileSel::ScrollBy(int delta) { SetTopRow(int64_t(topRow) + delta); }

void TileSel::Paint() {
    if (!hwnd || !painter || !shown) return;
    Measure();
    painter->PaintAll();
}

// Keeps the scroll position as far as the new tile count allows. The tile images are not rebuilt
// here; that is RefreshTiles' work.
void TileSel::TilesetReplaced() {
    if (!hwnd) return;
    ScrollBy(0);
    Paint();
}

void TileSel::RenderCallback(void* self, const BlockRect& rect) {
    auto* sel = static_cast<TileSel*>(self);
    if (sel->painter) sel->RenderBlock(*sel->painter, rect);
}

int TileSel::Tell(const char* text, const char* caption, UINT type) {
    WindowDisabled mainWindow(owner);
    return MessageBoxA(hwnd, text, caption, type);
}

// Returns null in two cases: there is no recorder, so no copy is needed, or memory ran out, which
// the user has then been told. Callers tell them apart with `recorder && !before` and give up only
// in the second case.
std::unique_ptr<Vsp> TileSel::KeepForUndo(const char* caption) {
    if (!recorder) return nullptr;
    auto copy = std::unique_ptr<Vsp>(new (std::nothrow) Vsp);
    if (copy && copy->CopyFrom(*vsp)) return copy;
    TellNoMemoryForUndo(caption);
    return nullptr;
}

void TileSel::TellNoMemoryForUndo(const char* caption) {
    Tell(kNoMemoryForUndoText, caption, MB_OK | MB_ICONEXCLAMATION);
}

bool TileSel::ExportPng(const char* name) { return vsp && ExportTileSheet(*vsp, name); }

// The tileset keeps its file name, so a later Save still writes to the earlier file.
bool TileSel::SaveAs() { return AskAndSave(false); }

// A tileset without a file name asks for one and, unlike SaveAs, remembers it.
bool TileSel::Save() {
    if (!vsp) return false;
    if (!vsp->fileName[0]) return AskAndSave(true);
    if (vsp->Save(vsp->fileName)) return true;
    Tell(FormatText("Could not write the tileset %s.", vsp->fileName), "Save VSP", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool TileSel::AskAndSave(bool remember) {
    if (!vsp) return false;
    char name[FixedString::kCapacity] = "";
    OPENFILENAMEA ofn = FileDialogRequest(hwnd, kSaveAsTitle, kSaveFilter, name, sizeof name);
    ofn.nFilterIndex = static_cast<DWORD>(TilesetFormat::Current);
    ofn.Flags = kSaveFileFlags;
    // A name typed without an extension gets the chosen type's, before the
    // dialog asks about replacing a file.
    ofn.lpstrDefExt = "vsp";
    {
        WindowDisabled mainWindow(owner);
        if (!GetSaveFileNameA(&ofn)) return false;
    }
    const TilesetFormat format = TilesetFormatAt(ofn.nFilterIndex);
    std::string why;
    if (SaveTilesetAs(*vsp, format, name, why)) {
        // Save writes to fileName without asking for a format. Remembering the name of a v2 or PNG
        // file would make the next Save replace it with a file of another format.
        if (format == TilesetFormat::Current && remember) CopyText(vsp->fileName, sizeof vsp->fileName, name);
        return true;
    }
    Log("pVsp->SaveAs failed! ;_;");
    Tell(why.c_str(), kSaveAsTitle, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void TileSel::OnScroll(WPARAM wParam) {
    TileScroll action;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: action = TileScroll::LineUp; break;
    case SB_LINEDOWN: action = TileScroll::LineDown; break;
    case SB_PAGEUP: action = TileScroll::PageUp; break;
    case SB_PAGEDOWN: action = TileScroll::PageDown; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: action = TileScroll::Thumb; break;
    case SB_TOP: action = TileScroll::Top; break;
    case SB_BOTTOM: action = TileScroll::Bottom; break;
    default: action = TileScroll::EndScroll; break;
    }
    int thumb = HIWORD(wParam);
    // With 16 bits, row 70000 would arrive as 4464 (70000 - 65536).
    if (action == TileScroll::Thumb && ScrollTotal() > 0xFFFF) {
        // The message carries 16 bits of the position; the bar knows all 32.
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(hwnd, SB_VERT, &si)) thumb = si.nTrackPos;
    }
    // The optional is tested, not the row, because row 0 is a valid target.
    if (std::optional<int64_t> row = ScrollTarget(action, thumb)) SetTopRow(*row);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The commands on the whole tileset come first and return by themselves. What falls through the
// first switch needs the tile that was clicked last.
void TileSel::OnCommand(int id) {
    if (!vsp) return;
    switch (id) {
    case ID_VSP_SAVE: Save(); return;
    case ID_VSP_SAVEAS: SaveAs(); return;
    case ID_VSP_IMPORT: {
        // The tileset as it was, for undo: kept only when tiles came in.
        std::unique_ptr<Vsp> before = KeepForUndo("Import");
        // An import that could not be undone is not started.
        if (recorder && !before) return;
        bool imported = false;
        {
            WindowDisabled mainWindow(owner);
            ImportImageDlg dlg;
            dlg.Run(instance, hwnd, vsp);
            imported = dlg.imported;
        }
        // After a cancelled import the copy is simply freed, and no undo step appears.
        if (imported && recorder) recorder->RecordTileset(std::move(before));
        RefreshTiles(-1, imported);
        ScrollBy(0);
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    case ID_VSP_ANIMATIONDATA: {
        // The strands take only 1200 bytes, so they are kept on the stack, and no failed
        // allocation has to be handled as in KeepForUndo.
        VspAnim before[Vsp::kAnimCount];
        std::memcpy(before, vsp->anims, sizeof before);
        {
            WindowDisabled mainWindow(owner);
            VspAnimDlg dlg;
            dlg.Run(instance, hwnd, vsp, 0);
        }
        // The strands are saved with the tileset: the main window learns
        // that it changed (its tile images stay as they are).
        if (std::memcmp(before, vsp->anims, sizeof before) != 0) {
            // The contents are compared because the dialog also stores strands nobody altered, for
            // instance when stepping to the next one. Such a store makes no undo step.
            if (recorder) recorder->RecordStrands(before);
            if (owner) PostMessageA(owner, MSG_TILES_CHANGED, static_cast<WPARAM>(-1), TILES_STRANDS_ONLY);
        }
        return;
    }
    case ID_VSP_RESIZE: return;
    case ID_VSP_CONVERT32:
        if (vsp->Bpp() == 4) {
            Tell("VSP is already 32bpp!", "", MB_OK);
            return;
        }
        {
            // The displayed colours stay as they were, but the tileset saved
            // with the map changed.
            std::unique_ptr<Vsp> before = KeepForUndo("Convert to 32bpp");
            if (recorder && !before) return;
            if (std::string why; !TileCommands::ConvertTo32(*vsp, why)) {
                Tell(why.c_str(), "Convert to 32bpp", MB_OK | MB_ICONEXCLAMATION);
                return;
            }
            // Recorded only after the conversion succeeded; a refused one returns above and drops
            // the copy.
            if (recorder) recorder->RecordTileset(std::move(before));
        }
        RefreshTiles(-1);
        return;
    }

    // The tile commands come from the context menu, opened over a tile.
    const int t = HitTest(lastClickX, lastClickY);
    // The point is that of the click that opened the menu, since the pointer has moved to a menu
    // entry by now. A negative result means no tile lies there.
    if (t < 0) return;
    TileCommands::Command command;
    switch (id) {
    case ID_TILESEL_INSERT: command = TileCommands::Command::Insert; break;
    case ID_TILESEL_DELETE: command = TileCommands::Command::Delete; break;
    case ID_TILESEL_COPY: command = TileCommands::Command::Copy; break;
    case ID_TILESEL_PASTE: command = TileCommands::Command::Paste; break;
    case ID_TILESEL_PASTEKEYED: command = TileCommands::Command::PasteKeyed; break;
    case ID_TILESEL_INSERTPASTE: command = TileCommands::Command::InsertAndPaste; break;
    case ID_TILESEL_EDIT: EditTile(t); return;
    default: return;
    }
    const TileCommands::Result result = TileCommands::Run(command, *vsp, tileClip, t, recorder);
    if (result.refresh != TileCommands::Result::kNone) RefreshTiles(result.refresh, result.changed);
    // A refused command changed nothing; the user learns why.
    if (!result.why.empty()) {
        Tell(result.why.c_str(), result.caption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (command == TileCommands::Command::Copy) return;
    // The tile count may have changed: the scroll range follows.
    ScrollBy(0);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void TileSel::EditTile(int t) {
    TileEd editor;
    // Set before Run, which returns only when the editor has closed.
    editor.recorder = recorder;
    {
        WindowDisabled mainWindow(owner);
        editor.Run(instance, hwnd, *vsp, t);
    }
    // Every tile the editor wrote back, not only the one it opened on.
    if (editor.writtenTiles.empty()) RefreshTiles(t, false);
    // When this list is empty, the line above rebuilds the image of tile t alone and tells the
    // owner that the tileset did not change.
    for (int written : editor.writtenTiles) RefreshTiles(written);
    ScrollBy(0);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// TRUE marks a message as handled; FALSE leaves it to the dialog manager's default processing.
LRESULT TileSel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    Measure();
    switch (message) {
    case WM_SIZE:
        if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED || wParam == SIZE_MAXSHOW) {
            ScrollBy(0);
            // A size message can come while the window is still hidden, so its real visibility is
            // asked.
            shown = IsWindowVisible(hwnd) != FALSE;
            Paint();
        } else {
            shown = false;
        }
        return TRUE;
    case WM_ERASEBKGND:
        return TRUE;  // the blocks cover the whole client area
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // This pair only marks the client area as painted; without it Windows would keep sending
        // WM_PAINT. The drawing is done by Paint, over the whole area.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        Paint();
        return TRUE;
    }
    case WM_CLOSE:
        Hide();
        return TRUE;
    case WM_SHOWWINDOW:
        shown = wParam != FALSE;
        SetTopRow(0);
        InvalidateRect(hwnd, nullptr, FALSE);
        return FALSE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        // Kept for OnCommand, which looks up the tile again when a menu entry is chosen.
        lastClickX = GET_X_LPARAM(lParam);
        lastClickY = GET_Y_LPARAM(lParam);
        const int t = HitTest(lastClickX, lastClickY);
        if (t < 0) return TRUE;
        if (message == WM_LBUTTONDOWN) {
            // Sent, not posted: the owner has dealt with the tile before this returns.
            SendMessageA(owner, MSG_LEFT_TILE, static_cast<WPARAM>(t), 0);
        } else if (contextMenu) {
            // The click is in client coordinates, but the menu is placed in screen coordinates.
            // The chosen entry comes back as WM_COMMAND.
            POINT p{lastClickX, lastClickY};
            ClientToScreen(hwnd, &p);
            TrackPopupMenu(GetSubMenu(contextMenu, 0), TPM_RIGHTBUTTON, p.x, p.y, 0, hwnd, nullptr);
        }
        return TRUE;
    }
    case WM_VSCROLL:
        OnScroll(wParam);
        return TRUE;
    case WM_MOUSEWHEEL: {
        // Stays at 3 if the system setting cannot be read.
        UINT lines = 3;
        SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        // "One screen at a time" scrolls a page.
        const int rows = lines == WHEEL_PAGESCROLL ? std::max(ScrollPage(), 1) : static_cast<int>(lines);
        SetTopRow(WheelTarget(GET_WHEEL_DELTA_WPARAM(wParam), rows));
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        // With the main window: nothing may paint into it any more.
        painter.reset();
        shown = false;
        // From here on StaticDlgProc ignores the old window, and Show would create a new one.
        hwnd = nullptr;
        return FALSE;
    }
    return FALSE;
}

// Messages that arrive before WM_INITDIALOG find no object in the user data and get FALSE. The
// handle is compared too, so an object answers only for its present window.
INT_PTR CALLBACK TileSel::StaticDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<TileSel*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, lParam);
        if (self) self->hwnd = hwnd;
        return TRUE;
    }
    auto* self = reinterpret_cast<TileSel*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self || self->hwnd != hwnd) return FALSE;
    const LRESULT result = self->HandleMessage(message, wParam, lParam);
    // Messages still follow WM_DESTROY, and they must not reach an object that may be gone by
    // then.
    if (message == WM_DESTROY) SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    return result;
}
