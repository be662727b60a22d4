#pragma once
// TileSel: the tileset window ("VSP..."), a modeless window made from the
// dialog template "TileSelDlg" and owned by the main window. It shows every
// tile in a scrolling grid (the logic is TileSelLogic's), tells the main
// window which tile the user picked and which tiles changed (the messages of
// core/win/editor_messages.h), and runs the tile commands of its
// context menu and its own menu bar: save, save as (old format, current
// format, PNG sheet), import from a PNG sheet, animation strands and the
// conversion to 32 bits.
//
// While one of its dialogs or questions is open, the main window is
// disabled too, so the tileset cannot be replaced under it.
#include <windows.h>

#include <memory>

#include "image/win/window_block_painter.h"
#include "tileset/tile_sel_logic.h"
#include "tileset/tileset_recorder.h"
#include "tileset/vsp.h"

class TileSel : public TileSelLogic {
public:
    TileSel() = default;
    ~TileSel();
    TileSel(const TileSel&) = delete;
    TileSel& operator=(const TileSel&) = delete;

    HWND hwnd = nullptr;   // null until first shown, and after the window is destroyed
    HWND owner = nullptr;  // the main window
    HINSTANCE instance = nullptr;
    HMENU contextMenu = nullptr;  // its first submenu is the tile context menu
    std::unique_ptr<WindowBlockPainter> painter;
    // Carries one tile from Copy to Paste; survives loading another tileset.
    TileClip tileClip;
    // Where each change to the tileset is recorded for undo (the main
    // window's history); none: changes are not recorded.
    TilesetRecorder* recorder = nullptr;

    // Creates the window on first use, points it at `tileset`, rebuilds
    // every tile image and shows it at the top row.
    void Show(HINSTANCE instance, HWND owner, Vsp* tileset);
    // Hides the window (the main window at shutdown, the close box).
    void Hide();
    // Rebuilds the image of tile `index`, or all for -1, and tells the
    // owner; `changed` says whether the tileset itself changed.
    void RefreshTiles(int index, bool changed = true);
    // Scrolls to `row`, clamped, and sets the scroll bar.
    void SetTopRow(int64_t row);
    void ScrollBy(int delta);
    // Repaints every block while the window is shown.
    void Paint();
    // The main window replaced the tileset (open, new map, Load VSP): the
    // scroll range follows and the window redraws from fresh images.
    void TilesetReplaced();

    // File > Save As. False when cancelled or when the file could not be
    // written (the user has been told why).
    bool SaveAs();
    // File > Save: the current format under the tileset's file name; with
    // no name yet it asks for one as Save As does.
    bool Save();
    // The tileset as one PNG sheet of 32 tiles per row. False when there
    // are no tiles or the file could not be written.
    bool ExportPng(const char* name);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK StaticDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static void RenderCallback(void* self, const BlockRect& rect);

private:
    void OnCommand(int id);
    // The tile editor on tile t, from the context menu.
    void EditTile(int t);
    void OnScroll(WPARAM wParam);
    void Measure();
    // Asks for a name and type and writes; `remember` keeps a current-format
    // name as the tileset's file name (Save without a name).
    bool AskAndSave(bool remember);
    // A message box owned by the tileset window, the main window disabled.
    int Tell(const char* text, const char* caption, UINT type);
    // A copy of the tileset for the undo record of a change to all of it;
    // none without a recorder, or (told) when memory is short.
    std::unique_ptr<Vsp> KeepForUndo(const char* caption);
    void TellNoMemoryForUndo(const char* caption);
};
