// The level designers' tools in the main window: the tool choice (Tools
// menu, keys B, G and R, the toolbar's tool buttons), Edit > Replace
// Tiles... and the view options Grid and Highlight Active Layer.
#include <windows.h>
#include <commctrl.h>

#include "app/status_text.h"
#include "app/toolbar_state.h"
#include "app/win/main_window.h"
#include "dialogs/win/replace_tiles_dlg.h"
#include "mapview/map_tools.h"
#include "res/resource.h"

void MainWindow::SetTool(MapTool tool) {
    if (!view) return;
    // A rectangle dragged with the tool that goes sets nothing.
    view->CancelRectangle();
    view->tool = tool;
    PostToolbarStates();
    SetStatusText(StatusText::kToolPart, ToolStatusText(*view));
}

void MainWindow::ReplaceTilesCommand() {
    ReplaceTilesDlg dlg;
    // In the overlay modes no tile layer is edited: all layers is the choice
    // that can work.
    dlg.allLayers = view->activeLayer < 0;
    // Numbers the replacement refuses (beyond the tileset, no tile layer)
    // are said, then the dialog comes back with what was typed.
    while (dlg.Run(instance, hwnd)) {
        view->HaltStroke();
        const ReplaceResult r = ReplaceTiles(map, dlg.allLayers ? kReplaceAllLayers : view->activeLayer, dlg.from,
                                             dlg.to, vsp.TileCount(), &history);
        if (r.replaced > 0) AfterEdit(true);
        MessageBoxA(hwnd, r.message.c_str(), kTitle, MB_OK | (r.ok ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
        if (r.ok) return;
    }
}

void MainWindow::StartTools() {
    ApplyViewOptions();
    SetStatusText(StatusText::kToolPart, ToolStatusText(*view));
}

void MainWindow::ApplyViewOptions() {
    if (!view) return;
    view->state.showGrid = settings.showGrid;
    view->state.highlightActiveLayer = settings.highlightActiveLayer;
}

void MainWindow::FlipViewOption(bool& option) {
    option = !option;
    settings.SaveViewOptions();
    ApplyViewOptions();
    view->Paint();
}

void MainWindow::UpdateToolMenu(HMENU menu) {
    const MapTool tool = view ? view->tool : MapTool::Brush;
    const UINT chosen = tool == MapTool::Fill        ? ID_TOOLS_FILL
                        : tool == MapTool::Rectangle ? ID_TOOLS_RECTANGLE
                                                     : ID_TOOLS_BRUSH;
    CheckMenuRadioItem(menu, ID_TOOLS_BRUSH, ID_TOOLS_RECTANGLE, chosen, MF_BYCOMMAND);
    CheckMenuItem(menu, ID_VIEW_GRID, MF_BYCOMMAND | (settings.showGrid ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, ID_VIEW_HIGHLIGHTLAYER,
                  MF_BYCOMMAND | (settings.highlightActiveLayer ? MF_CHECKED : MF_UNCHECKED));
}

bool MainWindow::ToolCommand(int id) {
    switch (id) {
    case ID_TOOLS_BRUSH: SetTool(MapTool::Brush); return true;
    case ID_TOOLS_FILL: SetTool(MapTool::Fill); return true;
    case ID_TOOLS_RECTANGLE: SetTool(MapTool::Rectangle); return true;
    case ID_EDIT_REPLACETILES: ReplaceTilesCommand(); return true;
    case ID_VIEW_GRID: FlipViewOption(settings.showGrid); return true;
    case ID_VIEW_HIGHLIGHTLAYER: FlipViewOption(settings.highlightActiveLayer); return true;
    }
    return false;
}
