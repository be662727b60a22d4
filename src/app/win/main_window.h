#pragma once
// The editor's main window: owns the map, the tileset and the map view,
// the toolbar, the status bar and the accelerators, and runs the message
// loop. Menu commands are in commands.cpp, the bars in bars.cpp.
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/map_files.h"
#include "app/recovery.h"
#include "app/recovery_writer.h"
#include "app/settings.h"
#include "app/win/registry_settings.h"
#include "app/unsaved_changes.h"
#include "core/map.h"
#include "mapview/edit_history.h"
#include "mapview/map_view_logic.h"
#include "mapview/win/map_view.h"
#include "tileset/vsp.h"
#include "tileset/win/tile_sel.h"

class MainWindow : public MapViewOwner, public UnsavedChangesOwner {
public:
    static constexpr const char* kClassName = "GLKMainWnd";
    static constexpr const char* kTitle = "Gridlark 2.7";

    MainWindow() = default;
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND hwnd = nullptr;
    HWND toolbar = nullptr;
    HWND statusBar = nullptr;
    HACCEL accelerators = nullptr;
    HINSTANCE instance = nullptr;
    // Save Map writes 16 x 16 tilesets in the old format (Edit > Options).
    bool saveV2Vsp = false;
    // The tileset window (Edit > VSP...), created when first shown.
    TileSel tileSel;
    Map map;
    Vsp vsp;
    std::unique_ptr<MapView> view;
    // The map's full path (empty for a new map) and whether the tileset in
    // memory is the one the map names.
    MapFiles files;
    // Every change of the map, for undo and redo and the unsaved state.
    EditHistory history;
    // A save wrote the map but not its tileset: the tileset's changes are
    // still unsaved though the history's position was saved. (Every other
    // tileset change is a step of `history`.)
    bool tilesetModified = false;
    // Per-user settings (recent maps, window places): read at start,
    // written as they change. Tests point the store at a key of their own
    // before Create.
    RegistrySettingsStore settingsStore;
    Settings settings{settingsStore};

    // Creates everything, runs the message loop, shuts down. 0 when the
    // window could not be created, else 1.
    // The files named on `commandLine` (the whole of it, program name
    // first) open once the window shows.
    int Run(HINSTANCE instance, int showCommand, const wchar_t* commandLine = nullptr);
    // Builds the window, its children and the initial documents.
    bool Create(HINSTANCE instance, int showCommand);
    // Tears down view, documents and window; safe to call more than once.
    void Shutdown();
    // Places the map view between the toolbar and the status bar.
    void Layout();
    // One message of the loop: the accelerators first, then the usual
    // translation and dispatch.
    void Dispatch(MSG& msg);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // A "Fatal Error" message box, then the program quits.
    void FatalError(const char* text);

    // Menu and accelerator commands (commands.cpp).
    void OnCommand(int id);
    bool NewMap();
    bool OpenMap();
    // Opens the map at `path` as Open Map does after its dialog (no
    // question asked here); it becomes the newest recent map.
    bool OpenMapFile(const char* path);
    // File > &1 ... &8: opens recent map `index`; one whose file is gone is
    // said so and leaves the list.
    bool OpenRecent(size_t index);
    // The File menu's recent maps, as the settings hold them.
    void UpdateRecentMenu();
    // Remembers the map at `path` as the newest recent map.
    void RememberMap(const char* path);
    // Where the main and tileset windows are, into the settings.
    void StorePlaces();
    // Edit > VSP...: shows the tileset window, the first time where the
    // user left it last.
    void ShowTileSel();
    // Every monitor's work area in window-placement coordinates, the
    // primary monitor's first.
    static std::vector<ScreenRect> WorkAreas();
    bool SaveMap();
    bool SaveMapAs();
    void AddLayer();
    void Undo();
    void Redo();
    // After a save: the saved state is what the files hold now.
    void MarkSaved(const SaveResult& r);
    // New Map and Open Map start without history or unsaved changes.
    void ForgetHistory();
    // After an undo or redo: layers, size and picture may all have changed.
    void AfterUndo();
    // Shows the map at 1 to 4 screen pixels per map pixel, keeping the map
    // point at the view's centre in place.
    void SetZoom(int zoom);
    // Whether the map or its tileset has changes not yet saved.
    bool Modified() const;
    // After any change of the map: the title, and the view and bars when
    // `repaint`.
    void AfterEdit(bool repaint);
    // Asks "Save changes to ...?" when there are unsaved changes; true when
    // the map may be replaced or the editor closed.
    bool ConfirmDiscardMap();
    SaveChoice AskSaveChanges(const std::string& question) override;
    bool SaveMapForDiscard() override;
    // The Edit menu's Undo and Redo greyed when there is nothing to do, the
    // chosen zoom checked.
    void UpdateMenu(HMENU menu);
    // File > Load VSP: the chosen tileset replaces the current one and
    // becomes the map's tileset.
    bool LoadVsp();
    // The tileset at `path` as Load VSP after its dialog.
    bool LoadVspFile(const char* path);

    // Files from outside the editor's dialogs (open_files.cpp).
    // Opens `path` by what it holds: a map as Open Map (after the unsaved
    // changes question), a tileset as Load VSP, a sprite set in the sprite
    // editor, a Tiled map as Import Tiled Map. Anything else is told.
    bool OpenPath(const char* path);
    // Files named on the command line or dropped together: the first map
    // (else the first file) opens; the others are named as not opened.
    bool OpenNames(const std::vector<std::wstring>& names);
    // The program's command line (UTF-16): the files after the program name.
    bool OpenCommandLine(const wchar_t* commandLine);
    void OnDropFiles(HDROP drop);
    // The sprite set at `path` in the sprite editor, saved back to it.
    bool EditSpriteSet(const char* path);
    // File > Import Tiled Map: the question, the file dialog, the import.
    bool ImportTiled();
    bool ImportTiled(const char* path);
    // The TMX at `path` as a new map with unsaved changes.
    bool ImportTiledFile(const char* path);
    // File > Export to Tiled: the file dialog, then ExportTiledFile.
    bool ExportTiled();
    // The map and tileset in memory as the TMX `path` (".tmx" added when
    // missing) and its companions; asks before replacing a file the user
    // did not name.
    bool ExportTiledFile(const char* path);

    // The designers' tools (tool_commands.cpp). The commands of the Tools
    // menu, Replace Tiles, Grid and Highlight Active Layer: false for any
    // other id.
    bool ToolCommand(int id);
    // The tool the buttons use in the view, shown on the toolbar and in the
    // status bar.
    void SetTool(MapTool tool);
    // Edit > Replace Tiles...: one undoable step; the result is told.
    void ReplaceTilesCommand();
    // Once the view is made: the view options as the settings hold them,
    // and the tool named in the status bar.
    void StartTools();
    // The view options as the settings hold them, into the view.
    void ApplyViewOptions();
    // Turns a view option of the settings on or off, stores it, repaints.
    void FlipViewOption(bool& option);
    // The chosen tool and the view options checked in the menu.
    void UpdateToolMenu(HMENU menu);

    // Toolbar and status bar (bars.cpp).
    void CreateBars();
    // Divides the status bar for its width (on every layout).
    void SizeStatusParts();
    void SetStatusText(int part, const char* text);
    void UpdateToolbar() override;
    void UpdateStatus(int x, int y) override;
    void PostToolbarStates();
    // The status texts for the pointer's last place over the view, as the
    // map and the edit mode are now; nothing before the pointer came.
    void ShowStatus();
    int statusX = 0;
    int statusY = 0;
    bool statusKnown = false;
    // A notice in the status bar's last part (a recovery folder that cannot
    // be written) that the pointer's texts leave alone until this tick
    // count, so the user has time to read it.
    uint64_t noticeUntil = 0;

    // The entity tool's questions, asked over the map view (commands.cpp).
    bool AskNewEntity() override;
    void EditEntity(int index) override;
    void Tell(const char* text) override;
    void MapEdited() override;
    // Runs a dialog that may change `parts` of the map (EditHistory::Parts)
    // and records what it changed as one undoable step.
    template <typename Run> void RecordDialog(unsigned parts, Run run) {
        Map before = EditHistory::SnapshotParts(map, parts);
        run();
        history.RecordChanges(map, std::move(before), parts);
        AfterEdit(false);
    }
    // Edit > Entity Properties: the entity the tool opened last, or the first.
    void EntityProperties();

    // Autosave and recovery (autosave.cpp). Copies go to the per-user
    // folder %LOCALAPPDATA%\Gridlark\Recovery, or where the environment
    // variable GRIDLARK_RECOVERY_FOLDER says (tests); "" when neither is known.
    static std::string RecoveryFolderPath();
    // At start: deletes old copies, starts the writer and the timer and
    // asks about the copies found (once the window is up).
    void StartAutosave();
    // This run's copy is written as copy `id` from now on.
    void StartRecoveryWriter(const RecoveryFolder& folder, const std::string& id);
    // At the end: waits for a write under way; a copy of work the user
    // kept or threw away goes, one of unsaved work stays.
    void StopAutosave();
    // Every second: a copy when one is due, none while nothing is unsaved.
    void AutosaveTick();
    // The unsaved work of this run is saved or thrown away: its copy goes.
    void DiscardRecoveryCopy();
    // Asks about each copy in turn ("Gridlark found unsaved changes to ...
    // Recover them?"): No deletes it, Yes opens it and ends the questions.
    void OfferRecovery(const std::vector<RecoveryCopy>& copies);
    // After Open Map: the copies of that map newer than its file.
    void OfferRecoveryOf(const char* path);
    // The writer's report, on the window thread: the first failure of the
    // run is told in the status bar and the log.
    void RecoveryWritten(bool written);
    static constexpr UINT kMsgRecoveryWritten = WM_APP + 1;
    static constexpr UINT kMsgOfferRecovery = WM_APP + 2;
    static constexpr UINT_PTR kAutosaveTimer = 1;
    AutosaveSchedule autosave;
    std::unique_ptr<RecoveryWriter> recoveryWriter;
    // Whether this run's copy may be in the folder.
    bool recoveryCopyWritten = false;
    bool recoveryProblemTold = false;
    // Why the last write failed (set on the writer's thread).
    std::mutex recoveryProblemLock;
    std::string recoveryProblem;

private:
    // "Gridlark 2.7", or "Gridlark 2.7 - [level.map]" with the map's bare
    // name; " *" while there are unsaved changes.
    void SetTitle();
    // Save Map and Save Map As after the name is known: the map to `path`
    // and its tileset beside it, asking before another tileset file is
    // replaced; false when the map was not written.
    bool WriteMapFiles(const char* path, bool oldTilesetFormat);
    // Tells the user each text, one message box each.
    void ShowMessages(const std::vector<std::string>& messages);
};
