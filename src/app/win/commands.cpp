// The main menu's commands (and the accelerators and toolbar buttons that
// send the same ids).
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/about.h"
#include "app/file_names.h"
#include "app/win/config_dlg.h"
#include "app/win/keys_dlg.h"
#include "app/win/main_window.h"
#include "core/file.h"
#include "core/format_text.h"
#include "core/win/file_dialog.h"
#include "dialogs/win/layer_dlg.h"
#include "dialogs/win/map_dlg.h"
#include "dialogs/win/ent_dlg.h"
#include "dialogs/win/new_map_dlg.h"
#include "dialogs/win/obstruction_thingie_dlg.h"
#include "dialogs/win/zone_dlg.h"
#include "res/resource.h"
#include "sprite/win/chr_ed.h"

namespace {

// The list is pairs of label and pattern, each ended by a zero byte. The literal's own terminator
// adds the second zero in a row that ends the whole list, so this must stay a char array, not pass
// through a plain C string copy.
constexpr char kMapFilter[] = "V2.x Map files\0*.map\0";

// The map file dialogs; `path` receives the full name chosen.
bool AskMapFile(HWND owner, bool save, FixedString& path) {
    return AskFileName(owner, save, save ? "Save Map As..." : "Load Map", kMapFilter, path);
}

}  // namespace

// ToolCommand gets each id first, and what it takes never reaches the switch. An id that matches
// no case falls out to the layer ranges at the bottom, and one outside those too is ignored.
void MainWindow::OnCommand(int id) {
    if (!view || ToolCommand(id)) return;
    switch (id) {
    case ID_FILE_NEWMAP: NewMap(); return;
    case ID_FILE_OPENMAP: OpenMap(); return;
    case ID_FILE_SAVEMAP: SaveMap(); return;
    case ID_FILE_SAVEMAPAS: SaveMapAs(); return;
    // The recent ids must stay consecutive: the distance from ID_FILE_RECENT1 is the index into
    // the list, so ID_FILE_RECENT1 + 2 opens items[2].
    case ID_FILE_RECENT1:
    case ID_FILE_RECENT1 + 1:
    case ID_FILE_RECENT1 + 2:
    case ID_FILE_RECENT1 + 3:
    case ID_FILE_RECENT1 + 4:
    case ID_FILE_RECENT1 + 5:
    case ID_FILE_RECENT1 + 6:
    case ID_FILE_RECENT8: OpenRecent(static_cast<size_t>(id - ID_FILE_RECENT1)); return;
    case ID_FILE_EXIT:
        // This only ends the message loop in Run; Shutdown then stores the window places and
        // destroys the window.
        if (ConfirmDiscardMap()) PostQuitMessage(0);
        return;
    case ID_EDIT_UNDO: Undo(); return;
    case ID_EDIT_REDO: Redo(); return;
    case ID_VIEW_ZOOM1:
    case ID_VIEW_ZOOM2:
    case ID_VIEW_ZOOM3:
    // The zoom ids must be consecutive too: ID_VIEW_ZOOM1 gives 1 and ID_VIEW_ZOOM4 gives 4.
    case ID_VIEW_ZOOM4: SetZoom(id - ID_VIEW_ZOOM1 + 1); return;
    case ID_EDIT_ADDLAYER: AddLayer(); return;
    case ID_EDIT_ENTITYPROPERTIES: EntityProperties(); return;
    case ID_EDIT_VSP: ShowTileSel(); return;
    case ID_FILE_LOADVSP: LoadVsp(); return;
    case ID_FILE_IMPORTTILED: ImportTiled(); return;
    case ID_FILE_EXPORTTILED: ExportTiled(); return;
    case ID_HELP_KEYS: {
        KeysDlg dlg;
        dlg.Run(instance, hwnd);
        return;
    }
    case ID_HELP_ABOUT:
        MessageBoxA(hwnd, AboutText().c_str(), "About Gridlark", MB_OK | MB_ICONINFORMATION);
        return;
    case ID_LAYEREDIT_OBSTRUCTIONS: view->SetActiveLayer(EDIT_OBSTRUCTIONS); return;
    case ID_LAYEREDIT_ZONES: view->SetActiveLayer(EDIT_ZONES); return;
    case ID_LAYEREDIT_ENTITIES: view->SetActiveLayer(EDIT_ENTITIES); return;
    case ID_LAYERVIEW_OBSTRUCTIONS: view->FlipLayer(EDIT_OBSTRUCTIONS); return;
    case ID_LAYERVIEW_ZONES: view->FlipLayer(EDIT_ZONES); return;
    case ID_LAYERVIEW_ENTITIES: view->FlipLayer(EDIT_ENTITIES); return;
    case ID_COOLSTUFF_CHREDITOR: {
        // The sprite set lives only while its editor runs.
        Chr chr;
        CHRed editor;
        editor.Run(instance, hwnd, chr);
        return;
    }
    case ID_EDIT_MAPPROPERTIES: {
        MapDlg dlg;
        // The dialog runs inside the lambda, so RecordDialog can act both before and after the
        // edit made in place on the map.
        RecordDialog(EditHistory::PART_NAMES | EditHistory::PART_SHAPE, [&] { dlg.Run(instance, hwnd, &map); });
        // The scroll position may lie past the edge of a smaller map.
        if (dlg.resized) view->ScrollTo(view->state.scrollX, view->state.scrollY);
        view->Paint();
        return;
    }
    case ID_EDIT_LAYERPROPERTIES: {
        LayerDlg dlg;
        RecordDialog(EditHistory::PART_LAYER_INFO, [&] { dlg.Run(instance, hwnd, &map, view->activeLayer); });
        view->Paint();
        return;
    }
    case ID_EDIT_ZONEPROPERTIES: {
        ZoneDlg dlg;
        RecordDialog(EditHistory::PART_ZONES, [&] { dlg.Run(instance, hwnd, view->currentZone, &map); });
        view->Paint();
        return;
    }
    case ID_COOLSTUFF_OBSTRUCTIONTHINGIE: {
        ObstructionThingieDlg dlg;
        RecordDialog(EditHistory::PART_OBSTRUCTION, [&] { dlg.Run(instance, hwnd, &map); });
        if (dlg.changed) view->Paint();
        return;
    }
    case ID_EDIT_OPTIONS: {
        ConfigDlg dlg;
        // The dialog writes straight into saveV2Vsp, which SaveMap reads at the next save.
        dlg.Run(instance, hwnd, &saveV2Vsp);
        return;
    }
    }
    // Menu layers count from 1 and the map's from 0, so ID_LAYEREDIT_LAYER1 selects layer 0. Both
    // ranges need consecutive ids.
    if (id >= ID_LAYEREDIT_LAYER1 && id <= ID_LAYEREDIT_LAYER6) view->SetActiveLayer(id - ID_LAYEREDIT_LAYER1);
    else if (id >= ID_LAYERVIEW_LAYER1 && id <= ID_LAYERVIEW_LAYER6) view->FlipLayer(id - ID_LAYERVIEW_LAYER1);
}

// Returns false, with the open map untouched, when the user cancels the question or the dialog.
// Both come before NewMapFiles, which replaces map, vsp and files in place.
bool MainWindow::NewMap() {
    if (!ConfirmDiscardMap()) return false;
    NewMapDlg dlg;
    if (!dlg.Run(instance, hwnd)) return false;
    const NewMapResult r = NewMapFiles(map, vsp, files, dlg);
    ForgetHistory();  // and the title
    ShowNewMap(*view);
    tileSel.TilesetReplaced();
    view->ScrollTo(0, 0);  // the scroll bars
    PostMessageA(hwnd, WM_PAINT, 0, 0);
    // Only now: a repaint while the message box is up shows the new map.
    ShowMessages(r.messages);
    return true;
}

// The question about unsaved work comes first, because OpenMapFile does not ask it.
bool MainWindow::OpenMap() {
    if (!ConfirmDiscardMap()) return false;
    FixedString path;
    if (!AskMapFile(hwnd, false, path)) return false;
    return OpenMapFile(path.text);
}

bool MainWindow::OpenRecent(size_t index) {
    const std::vector<std::string>& items = settings.recent.Items();
    if (index >= items.size()) return false;
    // A copy, not a reference: Remove below and RememberMap inside OpenMapFile both change the
    // list, which could leave a reference into it dangling.
    const std::string path = items[index];
    // Checked before the question about unsaved work, so nobody is asked to give up a map for one
    // that is gone.
    if (!FileExists(path.c_str())) {
        settings.recent.Remove(path);
        settings.SaveRecent();
        UpdateRecentMenu();
        ShowMessages({FormatText("The map %s is no longer there. It was removed from the recent maps.", path.c_str())});
        return false;
    }
    if (!ConfirmDiscardMap()) return false;
    return OpenMapFile(path.c_str());
}

void MainWindow::RememberMap(const char* path) {
    settings.recent.Add(path);
    settings.SaveRecent();
    UpdateRecentMenu();
}

// Rebuilds the recent entries from nothing: delete the old ones, drop their separator, then insert
// the current list just above Exit. Running it again with the same list gives the same menu.
void MainWindow::UpdateRecentMenu() {
    HMENU menu = hwnd ? GetMenu(hwnd) : nullptr;
    HMENU file = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!file) return;
    // Deleting an id that is not in the menu just fails, so it does not matter how many entries
    // were there.
    for (UINT id = ID_FILE_RECENT1; id <= ID_FILE_RECENT8; ++id) DeleteMenu(file, id, MF_BYCOMMAND);
    // Looked up afresh after the deletions, since each one above Exit shifts its position.
    auto exitAt = [file] {
        for (int i = 0, n = GetMenuItemCount(file); i < n; ++i)
            if (GetMenuItemID(file, i) == ID_FILE_EXIT) return i;
        return -1;
    };
    // A negative position counts as no separator, which covers exitAt returning -1.
    auto separatorAt = [file](int i) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE;
        return i >= 0 && GetMenuItemInfoA(file, static_cast<UINT>(i), TRUE, &info) && (info.fType & MFT_SEPARATOR);
    };
    // The list's own separator (two in a row once its entries are gone).
    if (int exit = exitAt(); separatorAt(exit - 1) && separatorAt(exit - 2))
        DeleteMenu(file, static_cast<UINT>(exit - 1), MF_BYPOSITION);
    const std::vector<std::string>& items = settings.recent.Items();
    if (items.empty()) return;
    // With Exit at 9 and two maps, the entries go to 9 and 10, the separator to 11, and Exit ends
    // at 12. The next run deletes the entries, finds separators at 8 and 9 above Exit at 10, and
    // removes the one at 9.
    int at = exitAt();
    if (at < 0) return;
    for (size_t i = 0; i < items.size(); ++i)
        InsertMenuA(file, static_cast<UINT>(at++), MF_BYPOSITION | MF_STRING, ID_FILE_RECENT1 + i,
                    RecentMenuText(i, items[i]).c_str());
    InsertMenuA(file, static_cast<UINT>(at), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

// The caller must have settled unsaved work first. When the map does not load, only the messages
// are shown, and the history and recent list stay as they were. `path` is read again at the end,
// after the recent list has changed, so it must not point into that list.
bool MainWindow::OpenMapFile(const char* path) {
    const OpenResult r = OpenMapFiles(map, vsp, files, path);
    if (!r.mapLoaded) {
        ShowMessages(r.messages);
        return false;
    }
    ForgetHistory();  // and the title
    RememberMap(files.mapFileName.text);
    ShowOpenedMap(*view);
    tileSel.TilesetReplaced();
    view->ScrollTo(view->state.scrollX, view->state.scrollY);  // the scroll bars
    view->Paint();
    ShowMessages(r.messages);
    OfferRecoveryOf(path);
    return true;
}

bool MainWindow::SaveMap() {
    if (files.mapFileName.Length() == 0) return SaveMapAs();
    // A copy, because SaveMapFiles is handed `files` along with the path, and the path must not
    // change with the name inside it.
    const FixedString path = files.mapFileName;
    return WriteMapFiles(path.text, saveV2Vsp);
}

// Both the question and the write use target.path, which SaveAsTargetFor derives from the chosen
// name. Cancelling the file dialog or refusing to replace writes nothing.
bool MainWindow::SaveMapAs() {
    FixedString chosen;
    if (!AskMapFile(hwnd, true, chosen)) return false;
    const SaveAsTarget target = SaveAsTargetFor(chosen.text);
    const FixedString& path = target.path;
    if (target.askToReplace &&
        MessageBoxA(hwnd, ReplaceQuestion(path.text), "Save Map As...", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return false;
    // Save As writes the current tileset format whatever the option says.
    return WriteMapFiles(path.text, false);
}

// The result speaks for the map file alone. A tileset that was not written shows in the messages
// and in the modified state that MarkSaved leaves.
bool MainWindow::WriteMapFiles(const char* path, bool oldTilesetFormat) {
    // Another tileset's file next to the map is replaced only when the user says so.
    const TilesetTarget tileset = TilesetTargetFor(map, files, path);
    // Asked before anything is written, so a No leaves the map file unwritten as well.
    if (tileset.askToReplace && MessageBoxA(hwnd, ReplaceTilesetQuestion(tileset.path.text), kTitle,
                                            MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return false;
    // If askToReplace is still true here, the user answered Yes, so it doubles as the permission
    // to overwrite.
    const SaveResult r = SaveMapFiles(map, vsp, files, path, oldTilesetFormat, tileset.askToReplace);
    MarkSaved(r);
    if (r.mapSaved) RememberMap(files.mapFileName.text);
    ShowMessages(r.messages);
    return r.mapSaved;
}

void MainWindow::AddLayer() {
    // The new layer starts hidden.
    if (!history.AddLayer(map, view->state.layerVisible)) {
        ShowMessages({"The map cannot hold another layer of this size."});
        return;
    }
    // Runs before the reminder, so the title and toolbar are already up to date while the box is
    // open.
    AfterEdit(true);
    MessageBoxA(hwnd, "Don't forget to update the render string!", "", MB_OK);
}

void MainWindow::MarkSaved(const SaveResult& r) {
    // The tileset's changes are steps of the map's history: a save that
    // wrote the map but not a tileset it should have written still leaves
    // unsaved work.
    if (r.mapSaved) history.MarkSaved();
    // If the map was saved but its loaded tileset was not, the flag keeps Modified() true although
    // the history is now clean. If neither was saved, the flag keeps its value.
    if (r.tilesetSaved) tilesetModified = false;
    else if (r.mapSaved && files.tilesetLoaded) tilesetModified = true;
    SetTitle();
    if (!Modified()) DiscardRecoveryCopy();
}

// Needed whenever the map is replaced, as the old steps belong to the previous one. The title
// comes last because SetTitle reads Modified().
void MainWindow::ForgetHistory() {
    history.Clear();
    tilesetModified = false;
    SetTitle();
}

void MainWindow::Undo() {
    // A drag in progress ends here; its rest paints nothing.
    view->HaltStroke();
    // layerVisible goes along because adding a layer is a step that involves its visibility too.
    if (!history.Undo(map, view->state.layerVisible)) return;
    AfterUndo();
}

void MainWindow::Redo() {
    view->HaltStroke();
    if (!history.Redo(map, view->state.layerVisible)) return;
    AfterUndo();
}

// Shared by Undo and Redo. Tile images, active layer and scroll position are brought in line with
// the restored map before AfterEdit paints it.
void MainWindow::AfterUndo() {
    if (history.TilesetTouched()) {
        view->RefreshTileImages(-1);
        tileSel.RefreshTileImages(-1);
        tileSel.TilesetReplaced();
    }
    // Undoing an added layer can remove the very layer being edited.
    view->KeepActiveLayerInMap();
    // The size may have changed: re-clamp the scroll position.
    view->ScrollTo(view->state.scrollX, view->state.scrollY);
    AfterEdit(true);
}

// The title is refreshed after every edit; the toolbar, status bar and map only when `repaint` is
// set, which MapEdited leaves off.
void MainWindow::AfterEdit(bool repaint) {
    SetTitle();
    if (!repaint) return;
    UpdateToolbar();
    view->Paint();
}

// The view gets its client size and hands back in x and y the scroll position to use at the new
// zoom. When it returns false, nothing is scrolled or painted.
void MainWindow::SetZoom(int zoom) {
    RECT client{};
    GetClientRect(view->window, &client);
    int x = 0, y = 0;
    if (!view->SetZoom(zoom, client.right, client.bottom, x, y)) return;
    view->ScrollTo(x, y);
    view->Paint();
}

// Passes this window along to do the asking and saving, through AskSaveChanges and
// SaveMapForDiscard.
bool MainWindow::ConfirmDiscardMap() { return ConfirmDiscard(Modified(), files.mapFileName.text, *this); }

SaveChoice MainWindow::AskSaveChanges(const std::string& question) {
    switch (MessageBoxA(hwnd, question.c_str(), kTitle, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return SaveChoice::Yes;
    case IDNO:
        // The work is thrown away; so is its copy. (Should the action
        // still be cancelled, as a New Map dialog can be, the work left is
        // copied again an interval later.)
        DiscardRecoveryCopy();
        autosave.Changed(static_cast<int64_t>(GetTickCount64()));
        return SaveChoice::No;
    // Also taken when the box could not be shown (MessageBoxA returns 0), so a failure counts as
    // Cancel and not as leave to discard.
    default: return SaveChoice::Cancel;
    }
}

bool MainWindow::SaveMapForDiscard() { return SaveMap(); }

// Runs on WM_INITMENU, just before the menu is used, so undo, redo and zoom need no menu update
// when they change.
void MainWindow::UpdateMenu(HMENU menu) {
    if (!menu) return;
    EnableMenuItem(menu, ID_EDIT_UNDO, MF_BYCOMMAND | (history.CanUndo() ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, ID_EDIT_REDO, MF_BYCOMMAND | (history.CanRedo() ? MF_ENABLED : MF_GRAYED));
    const int zoom = view ? view->state.zoom : 1;
    CheckMenuRadioItem(menu, ID_VIEW_ZOOM1, ID_VIEW_ZOOM4, ID_VIEW_ZOOM1 + zoom - 1, MF_BYCOMMAND);
    UpdateToolMenu(menu);
}

bool MainWindow::AskNewEntity() {
    return MessageBoxA(view->window, "Do you wish to create a new entity here?", "New Entity?",
                       MB_YESNO | MB_SYSTEMMODAL) == IDYES;
}

void MainWindow::EditEntity(int index) {
    RecordDialog(EditHistory::PART_ENTITIES, [&] {
        EntDlg dlg;
        dlg.Run(instance, view->window, map, index);
    });
}

void MainWindow::Tell(const char* text) { ShowMessages({text}); }

void MainWindow::MapEdited() { AfterEdit(false); }

void MainWindow::EntityProperties() {
    // A negative index means there is no entity to edit.
    const int index = EntityToEdit(map, view->lastEntity);
    if (index < 0) {
        MessageBoxA(hwnd, "This map has no entities.", kTitle, MB_OK | MB_ICONINFORMATION);
        return;
    }
    RecordDialog(EditHistory::PART_ENTITIES, [&] {
        EntDlg dlg;
        dlg.Run(instance, hwnd, map, index);
    });
    // The dialog may have moved, changed or deleted entities.
    view->Paint();
}

bool MainWindow::LoadVsp() {
    char path[FixedString::kCapacity] = "";
    OPENFILENAMEA ofn = FileDialogRequest(hwnd, "Load VSP", "VSP files\0*.vsp\0", path, sizeof path);
    if (!GetOpenFileNameA(&ofn)) return false;
    return LoadVspFile(path);
}

// Loads into vsp in place and hands the replaced tileset to the history for undo. The messages are
// shown whether or not it loaded.
bool MainWindow::LoadVspFile(const char* path) {
    LoadVspResult r = LoadVspFiles(map, vsp, files, path);
    if (r.loaded) {
        // A step of its own: undo brings back the tileset and the name
        // together, so a save never writes one tileset's tiles under the
        // other's name.
        view->HaltStroke();
        // Moves only r.previous out, so r.messages and r.loaded can still be used below.
        history.RecordTilesetLoaded(std::move(r.previous), r.previousName, r.previousLoaded, r.previousFile);
        SetTitle();
        view->RefreshTileImages(-1);
        tileSel.TilesetReplaced();
        // Another tile size makes the map another size on screen.
        view->ScrollTo(view->state.scrollX, view->state.scrollY);
        view->Paint();
    }
    ShowMessages(r.messages);
    return r.loaded;
}
