// Files given to the editor from outside its own dialogs: named on the
// command line ("Open with", a file association) or dropped on the window,
// and File > Import Tiled Map. Each opens by what the file holds, as the
// menu command for that kind would.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/file_kind.h"
#include "app/tiled_files.h"
#include "app/win/main_window.h"
#include "core/file.h"
#include "core/format_text.h"
#include "core/win/file_dialog.h"
#include "sprite/chr.h"
#include "sprite/sprite_editor.h"
#include "sprite/win/chr_ed.h"

namespace {

// A name from the system (UTF-16) in the code page the editor's files are
// named in; false when the code page cannot hold it, as a name with
// characters of another script.
bool ToCodePage(const wchar_t* wide, std::string& out) {
    BOOL lost = FALSE;
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, nullptr, 0, nullptr, &lost);
    if (bytes <= 0 || lost) return false;
    out.assign(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, out.data(), bytes, nullptr, nullptr);
    out.resize(static_cast<size_t>(bytes - 1));
    return true;
}

// The name as well as the code page shows it, for the message that it
// cannot be opened.
std::string Shown(const wchar_t* wide) {
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 1), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, wide, -1, out.data(), bytes, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

FileKind KindByName(const std::string& path) {
    const std::string ext = LowerExtension(path);
    return ext == "map" ? FileKind::Map
           : ext == "vsp" ? FileKind::Tileset
           : ext == "chr" ? FileKind::SpriteSet
           : ext == "tmx" ? FileKind::Tiled
                          : FileKind::Unknown;
}

}  // namespace

bool MainWindow::OpenPath(const char* path) {
    FileKindResult found;
    std::string why;
    // A file that cannot be read goes by its name to the command that would
    // open it, which says so as it does from the menu.
    const FileKind kind = IdentifyFile(path, found, why) ? found.kind : KindByName(path);
    switch (kind) {
    case FileKind::Map:
        if (!ConfirmDiscardMap()) return false;
        return OpenMapFile(path);
    case FileKind::Tileset: return LoadVspFile(path);
    case FileKind::SpriteSet: return EditSpriteSet(path);
    case FileKind::Tiled: return ImportTiled(path);
    default:
        Tell(why.empty() ? FormatText("%s is not a map, tileset, sprite set or Tiled map. Nothing was opened.", path)
                         : FormatText("Could not open %s: %s.", path, why.c_str()));
        return false;
    }
}

bool MainWindow::OpenNames(const std::vector<std::wstring>& names) {
    if (names.empty()) return false;
    std::vector<std::string> paths;
    std::vector<std::string> refused;
    for (const std::wstring& name : names) {
        std::string path;
        if (ToCodePage(name.c_str(), path)) paths.push_back(path);
        else refused.push_back(Shown(name.c_str()));
    }
    // The first map, or the first file when there is none.
    size_t chosen = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        FileKindResult found;
        std::string why;
        if (IdentifyFile(paths[i], found, why) && found.kind == FileKind::Map) {
            chosen = i;
            break;
        }
    }
    std::vector<std::string> messages;
    for (const std::string& name : refused)
        messages.push_back(FormatText("Could not open %s: its name holds characters this system's code page cannot "
                                      "show. Rename the file (or its folder) and open it again.",
                                      name.c_str()));
    std::string rest;
    for (size_t i = 0; i < paths.size(); ++i)
        if (i != chosen) rest.append("\r\n").append(paths[i]);
    if (!rest.empty()) messages.push_back(std::string("Only one file is opened at a time. These were not opened:") + rest);
    const bool opened = !paths.empty() && OpenPath(paths[chosen].c_str());
    ShowMessages(messages);
    return opened;
}

void MainWindow::OnDropFiles(HDROP drop) {
    std::vector<std::wstring> names;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
        names.push_back(name);
    }
    DragFinish(drop);
    OpenNames(names);
}

bool MainWindow::OpenCommandLine(const wchar_t* commandLine) {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(commandLine, &count);
    if (!args) return false;
    std::vector<std::wstring> names(args + (count > 0 ? 1 : 0), args + count);
    LocalFree(args);
    return OpenNames(names);
}

bool MainWindow::EditSpriteSet(const char* path) {
    Chr chr;
    std::string error;
    if (!SpriteEditor::LoadSet(chr, path, error)) {
        Tell(error.c_str());
        return false;
    }
    CHRed editor;
    editor.Run(instance, hwnd, chr, path);
    return true;
}

bool MainWindow::ImportTiled() {
    if (!ConfirmDiscardMap()) return false;
    FixedString path;
    if (!AskFileName(hwnd, false, "Import Tiled Map", "Tiled maps (*.tmx)\0*.tmx\0", path)) return false;
    return ImportTiledFile(path.text);
}

bool MainWindow::ImportTiled(const char* path) {
    if (!ConfirmDiscardMap()) return false;
    return ImportTiledFile(path);
}

bool MainWindow::ImportTiledFile(const char* path) {
    const ImportTiledResult r = ImportTiledFiles(map, vsp, files, path);
    if (r.imported) {
        ForgetHistory();
        // Nothing of it is in a map file yet: unsaved until the first save.
        tilesetModified = true;
        SetTitle();
        ShowNewMap(*view);
        tileSel.TilesetReplaced();
        view->ScrollTo(0, 0);  // the scroll bars
        view->Paint();
    }
    ShowMessages(r.messages);
    return r.imported;
}

bool MainWindow::ExportTiled() {
    FixedString path;
    if (!AskFileName(hwnd, true, "Export to Tiled", "Tiled maps (*.tmx)\0*.tmx\0", path)) return false;
    return ExportTiledFile(path.text);
}

bool MainWindow::ExportTiledFile(const char* path) {
    std::string tmx = path;
    // The dialog asked about the name as typed; the others are written
    // beside it under names the user did not choose.
    std::vector<std::string> existing;
    if (LowerExtension(tmx) != "tmx") {
        tmx += ".tmx";
        if (FileExists(tmx.c_str())) existing.push_back(tmx);
    }
    const TiledExportNames names(tmx);
    for (const std::string& name : names.ExistingCompanions()) existing.push_back(name);
    if (!existing.empty()) {
        std::string question = "The export also writes these files, which exist already:";
        for (const std::string& name : existing) question.append("\r\n").append(name);
        question += "\r\nDo you want to replace them?";
        if (MessageBoxA(hwnd, question.c_str(), kTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    }
    const ExportTiledResult r = ExportTiledFiles(map, vsp, tmx);
    ShowMessages(r.messages);
    return r.exported;
}
