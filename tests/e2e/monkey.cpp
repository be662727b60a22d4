// The monkey: run under Wine beside a running gridlark.exe, it sends the
// editor random clicks, drags, wheel turns, scroll-bar moves, menu commands
// and accelerator keys for a set time, answering every dialog and message
// box at random, from a seeded generator so that a failure can be replayed.
//
//   glk_monkey SECONDS SEED WORKDIR
//
// After every action the main window must answer a message within 30 s, and
// the editor's log (WORKDIR\gridlark.log, the editor runs there) must hold no
// out-of-range line the editor caused itself. At the end the map is saved as
// WORKDIR\final.map through Save Map As and the editor closed. Exit 0 when
// all went well; otherwise the reason is printed.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "res/resource.h"

namespace {

constexpr UINT kFirstCommand = 40001;  // the editor's menu commands
constexpr UINT kLastCommand = 40099;
constexpr UINT kExitCommand = ID_FILE_EXIT;  // ends the run: never sent
constexpr UINT kSaveAsCommand = ID_FILE_SAVEMAPAS;
constexpr DWORD kAnswerMs = 5000;
// A long edit of a large map may keep the editor busy for seconds on a
// loaded machine; only this long without an answer is a hang.
constexpr DWORD kHangMs = 30000;

std::mt19937 rng;
HWND editor = nullptr;
DWORD editorThread = 0;
HANDLE editorProcess = nullptr;
std::string work;
long actions = 0;

struct Tally {
    long clicks = 0, drags = 0, wheels = 0, scrolls = 0, commands = 0, keys = 0, dialogs = 0, fileDialogs = 0;
} tally;

int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
bool Chance(int percent) { return Pick(100) < percent; }

// The last actions, printed with a failure.
std::string recent[16];
void Trace(const std::string& what) { recent[actions % 16] = std::to_string(actions) + ": " + what; }

// The longest the editor took to answer, and the action before it.
struct Slowest {
    DWORD ms = 0;
    std::string after;
} slowest;

[[noreturn]] void Fail(const char* what) {
    printf("monkey: FAILED after %ld actions: %s\n", actions, what);
    for (long i = actions - 15; i <= actions; ++i)
        if (i >= 0 && !recent[i % 16].empty()) printf("  %s\n", recent[i % 16].c_str());
    // A hang that ends in a crash reads differently from one still stuck.
    DWORD code = 0;
    if (editorProcess && WaitForSingleObject(editorProcess, 0) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(editorProcess, &code))
        printf("monkey: the editor has ended, exit code 0x%lx\n", static_cast<unsigned long>(code));
    fflush(stdout);
    exit(1);
}

std::string ClassOf(HWND w) {
    char name[64] = {};
    GetClassNameA(w, name, sizeof name);
    return name;
}

BOOL CALLBACK FindEditor(HWND w, LPARAM) {
    char title[256] = {};
    GetWindowTextA(w, title, sizeof title);
    if (IsWindowVisible(w) && strncmp(title, "Gridlark 2.7", 12) == 0 && ClassOf(w) != "#32770") {
        editor = w;
        return FALSE;
    }
    return TRUE;
}

// The editor logs an out-of-range line when a layer command names a layer
// the map lacks, and when it draws a cell whose tile the tileset lacks. The
// first follows a layer key or command; the second comes once a map or a
// tileset has been read from a file, whose tiles may lie beyond its tileset.
// Any other such line means the editor itself went out of range.
struct LogWatch {
    long read = 0;  // bytes of the log checked so far
    // When layer commands were sent that no line has answered yet. Posted
    // input is handled some time after it was sent (the editor may be many
    // messages behind after a run of drags), so a line may come a good
    // while later; a command older than kLayerWindowMs has been handled
    // without one.
    std::deque<DWORD> layerCommands;
    static constexpr DWORD kLayerWindowMs = 60000;
    bool fileRead = false;  // a file dialog was given a file name
    long layerLines = 0, tileLines = 0;
} logWatch;

void LayerCommandSent() { logWatch.layerCommands.push_back(GetTickCount()); }

void CheckLogLine(const std::string& line) {
    if (line.rfind("SetActiveLayer: layer index out of bounds", 0) == 0 ||
        line.rfind("FlipLayer: layer index out of bounds", 0) == 0) {
        auto& sent = logWatch.layerCommands;
        while (!sent.empty() && GetTickCount() - sent.front() > LogWatch::kLayerWindowMs) sent.pop_front();
        if (sent.empty()) Fail(("the log says \"" + line + "\" with no layer command before it").c_str());
        sent.pop_front();
        ++logWatch.layerLines;
    } else if (line.find("out of bounds") != std::string::npos) {
        if (line != "tile out of bounds! :o" || !logWatch.fileRead)
            Fail(("the log says \"" + line + "\" with no file read before it").c_str());
        ++logWatch.tileLines;
    }
}

// Checks the lines the editor has logged since the last call.
void CheckLog() {
    FILE* f = fopen((work + "\\gridlark.log").c_str(), "rb");
    if (!f) return;
    fseek(f, 0, SEEK_END);
    const long size = ftell(f);
    if (size < logWatch.read) logWatch.read = 0;  // a new log
    fseek(f, logWatch.read, SEEK_SET);
    std::string text(static_cast<size_t>(size - logWatch.read), '\0');
    text.resize(fread(text.data(), 1, text.size(), f));
    fclose(f);
    // Only whole lines; a line being written waits for the next call.
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        CheckLogLine(line);
    }
    logWatch.read += static_cast<long>(start);
}

HWND OpenDialog();

// The editor must be alive and answer within kHangMs.
void CheckAlive() {
    DWORD code = 0;
    if (WaitForSingleObject(editorProcess, 0) == WAIT_OBJECT_0) {
        GetExitCodeProcess(editorProcess, &code);
        char text[96];
        snprintf(text, sizeof text, "the editor ended (exit code 0x%lx)", static_cast<unsigned long>(code));
        Fail(text);
    }
    DWORD_PTR result = 0;
    const DWORD asked = GetTickCount();
    if (!SendMessageTimeoutA(editor, WM_NULL, 0, 0, SMTO_BLOCK, kHangMs, &result)) {
        // Say what was open: a hang inside a system dialog reads differently.
        std::string what = "the main window did not answer within " + std::to_string(kHangMs / 1000) + " s (hang)";
        if (HWND dlg = OpenDialog()) {
            char title[128] = {};
            GetWindowTextA(dlg, title, sizeof title);
            what += std::string(" while \"") + title + "\" was open";
        }
        Fail(what.c_str());
    }
    if (const DWORD took = GetTickCount() - asked; took > slowest.ms)
        slowest = {took, recent[(actions + 15) % 16]};
}

// The topmost visible dialog or message box of the editor's thread.
BOOL CALLBACK FindDialog(HWND w, LPARAM found) {
    if (w != editor && IsWindowVisible(w) && IsWindowEnabled(w) && ClassOf(w) == "#32770") {
        *reinterpret_cast<HWND*>(found) = w;
    }
    return TRUE;
}

HWND OpenDialog() {
    HWND found = nullptr;
    EnumThreadWindows(editorThread, FindDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<HWND> Children(HWND parent, const char* className) {
    std::vector<HWND> list;
    for (HWND c = FindWindowExA(parent, nullptr, className, nullptr); c; c = FindWindowExA(parent, c, className, nullptr))
        if (IsWindowVisible(c) && IsWindowEnabled(c)) list.push_back(c);
    return list;
}

void Press(HWND dlg, int id) {
    PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
}

bool IsFileDialog(HWND dlg) { return GetDlgItem(dlg, 0x47C) || GetDlgItem(dlg, 0x480); }

void TypeFileName(HWND dlg, const std::string& name) {
    SetDlgItemTextA(dlg, 0x47C, name.c_str());
    SetDlgItemTextA(dlg, 0x480, name.c_str());
}

std::string RandomFileName() {
    static const char* names[] = {"start.map", "monkey0.map", "monkey1.map", "tiles.vsp", "missing.map",
                                  "final.map", "start.vsp"};
    return work + "\\" + names[Pick(7)];
}

std::string RandomFieldText() {
    switch (Pick(6)) {
    case 0: return std::to_string(Pick(5));
    case 1: return std::to_string(Pick(100));
    case 2: return std::to_string(Pick(70000));
    case 3: return "-" + std::to_string(Pick(300));
    case 4: return "";
    default: return "monkey" + std::to_string(Pick(10));
    }
}

// Every command of a menu and its submenus.
void CollectCommands(HMENU menu, std::vector<UINT>& ids) {
    if (!menu) return;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            CollectCommands(sub, ids);
            continue;
        }
        UINT id = GetMenuItemID(menu, i);
        if (id != 0 && id != static_cast<UINT>(-1)) ids.push_back(id);
    }
}

// Answers a dialog or message box at random: file dialogs get a name from
// the work folder (or are cancelled); other dialogs get random field texts
// and check marks, then one of their buttons.
void AnswerDialog(HWND dlg) {
    ++tally.dialogs;
    char title[128] = {};
    GetWindowTextA(dlg, title, sizeof title);
    Trace(std::string("answer dialog \"") + title + "\"");
    if (IsFileDialog(dlg)) {
        ++tally.fileDialogs;
        // A file dialog that refused the name it was given (its own message
        // box came and went) is cancelled, as a user gives up: typing into
        // it again races Wine's file dialog, which then crashes inside
        // itself, not in the editor.
        static std::vector<HWND> named;
        const bool again = std::find(named.begin(), named.end(), dlg) != named.end();
        if (again || Chance(25)) {
            Press(dlg, IDCANCEL);
            return;
        }
        // A name an Open dialog would refuse (no such file) is not typed:
        // the dialog's own refusal never reaches the editor, and Wine's
        // file dialog crashes inside itself when driven on from there.
        const std::string name = RandomFileName();
        const bool saving = strstr(title, "Save") != nullptr;
        if (!saving && GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
            Press(dlg, IDCANCEL);
            return;
        }
        named.push_back(dlg);
        TypeFileName(dlg, name);
        Press(dlg, IDOK);
        logWatch.fileRead = true;
        return;
    }
    // A dialog with a menu (the tile and sprite editors) gets one of its
    // commands now and then.
    std::vector<UINT> menuCommands;
    CollectCommands(GetMenu(dlg), menuCommands);
    if (!menuCommands.empty() && Chance(60)) {
        UINT id = menuCommands[static_cast<size_t>(Pick(static_cast<int>(menuCommands.size())))];
        Trace(std::string("menu command ") + std::to_string(id) + " of \"" + title + "\"");
        PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return;
    }
    for (HWND edit : Children(dlg, "Edit"))
        if (Chance(40)) SetWindowTextA(edit, RandomFieldText().c_str());
    std::vector<HWND> buttons;
    for (HWND b : Children(dlg, "Button")) {
        LONG style = GetWindowLongA(b, GWL_STYLE) & 0x0F;
        if (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON) buttons.push_back(b);
        else if ((style == BS_CHECKBOX || style == BS_AUTOCHECKBOX || style == BS_AUTORADIOBUTTON) && Chance(30))
            SendMessageTimeoutA(b, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, nullptr);
    }
    if (buttons.empty()) {
        PostMessageA(dlg, WM_CLOSE, 0, 0);
        return;
    }
    HWND b = buttons[static_cast<size_t>(Pick(static_cast<int>(buttons.size())))];
    Press(dlg, GetDlgCtrlID(b));
}

// The largest child of the main window: the map view.
HWND MapView() {
    HWND best = nullptr;
    long bestArea = 0;
    for (HWND c = GetWindow(editor, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetClientRect(c, &r);
        long area = static_cast<long>(r.right) * r.bottom;
        if (IsWindowVisible(c) && area > bestArea) best = c, bestArea = area;
    }
    return best;
}

LPARAM RandomPoint(HWND view) {
    RECT r;
    GetClientRect(view, &r);
    int x = r.right > 0 ? Pick(r.right) : 0, y = r.bottom > 0 ? Pick(r.bottom) : 0;
    return MAKELPARAM(x, y);
}

WPARAM RandomModifiers() {
    WPARAM m = 0;
    if (Chance(15)) m |= MK_SHIFT;
    if (Chance(10)) m |= MK_CONTROL;
    return m;
}

void Click(HWND view) {
    ++tally.clicks;
    bool right = Chance(30);
    WPARAM mods = RandomModifiers();
    LPARAM at = RandomPoint(view);
    Trace((right ? "right click " : "click ") + std::to_string(LOWORD(at)) + "," + std::to_string(HIWORD(at)) +
          " keys " + std::to_string(mods));
    PostMessageA(view, WM_MOUSEMOVE, mods, at);
    PostMessageA(view, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, mods | (right ? MK_RBUTTON : MK_LBUTTON), at);
    PostMessageA(view, right ? WM_RBUTTONUP : WM_LBUTTONUP, mods, at);
}

void Drag(HWND view) {
    ++tally.drags;
    bool right = Chance(25);
    WPARAM mods = RandomModifiers();
    Trace(std::string(right ? "right drag" : "drag") + " keys " + std::to_string(mods));
    WPARAM held = mods | (right ? MK_RBUTTON : MK_LBUTTON);
    PostMessageA(view, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, held, RandomPoint(view));
    for (int i = 0, n = 2 + Pick(8); i < n; ++i) PostMessageA(view, WM_MOUSEMOVE, held, RandomPoint(view));
    PostMessageA(view, right ? WM_RBUTTONUP : WM_LBUTTONUP, mods, RandomPoint(view));
}

void Wheel(HWND view) {
    ++tally.wheels;
    RECT r;
    GetWindowRect(view, &r);
    int x = r.left + Pick(std::max<int>(1, r.right - r.left)), y = r.top + Pick(std::max<int>(1, r.bottom - r.top));
    short delta = static_cast<short>((Chance(50) ? 120 : -120) * (1 + Pick(2)));
    Trace("wheel " + std::to_string(delta));
    PostMessageA(editor, WM_MOUSEWHEEL, MAKEWPARAM(RandomModifiers(), delta), MAKELPARAM(x, y));
}

void Scroll(HWND view) {
    ++tally.scrolls;
    static const WORD codes[] = {SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_TOP, SB_BOTTOM, SB_THUMBTRACK,
                                 SB_THUMBPOSITION, SB_ENDSCROLL};
    WORD code = codes[Pick(9)];
    Trace("scroll code " + std::to_string(code));
    PostMessageA(view, Chance(50) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, Pick(5000)), 0);
}

void Command() {
    UINT id;
    do id = kFirstCommand + static_cast<UINT>(Pick(kLastCommand - kFirstCommand + 1));
    while (id == kExitCommand);
    ++tally.commands;
    Trace("command " + std::to_string(id));
    if ((id >= ID_LAYEREDIT_LAYER1 && id <= ID_LAYEREDIT_LAYER6) || (id >= ID_LAYERVIEW_LAYER1 && id <= ID_LAYERVIEW_LAYER6))
        LayerCommandSent();
    PostMessageA(editor, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// A key as the keyboard sends it, so that the message loop's accelerator
// step sees it with its modifiers.
void Key() {
    static const WORD keys[] = {'1', '2', '3', '4', '5', '6', 'O', 'N', 'E', 'S', 'Z', 'X',
                                VK_F1, VK_F2, VK_F3, VK_F4, VK_F10, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN,
                                VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_DELETE, VK_INSERT, VK_ESCAPE, VK_RETURN};
    WORD vk = keys[Pick(static_cast<int>(sizeof keys / sizeof keys[0]))];
    bool shift = Chance(25), control = Chance(15) && vk != 'O';  // Ctrl+O opens a dialog; Commands do that too
    ++tally.keys;
    Trace("key " + std::to_string(vk) + (shift ? " shift" : "") + (control ? " ctrl" : ""));
    if (vk >= '1' && vk <= '6' && !control) LayerCommandSent();  // edit layer N, with Shift view layer N
    SetForegroundWindow(editor);
    std::vector<INPUT> in;
    auto add = [&](WORD k, bool up) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = k;
        i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        in.push_back(i);
    };
    if (control) add(VK_CONTROL, false);
    if (shift) add(VK_SHIFT, false);
    add(vk, false);
    add(vk, true);
    if (shift) add(VK_SHIFT, true);
    if (control) add(VK_CONTROL, true);
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

void OneAction() {
    HWND view = MapView();
    if (!view) Fail("the map view is gone");
    int roll = Pick(100);
    if (roll < 30) Click(view);
    else if (roll < 45) Drag(view);
    else if (roll < 55) Wheel(view);
    else if (roll < 62) Scroll(view);
    else if (roll < 82) Command();
    else Key();
}

// Gives a dialog up to 3 s to react to an answer (close, or make way for
// the next one), as a user waits before clicking again.
void AwaitAnswer(HWND dlg) {
    for (int i = 0; i < 120 && OpenDialog() == dlg; ++i) {
        CheckAlive();
        Sleep(25);
    }
}

// Waits until the editor has handled everything posted so far, answering
// what it asks meanwhile. A dialog that ignores three answers is cancelled.
void Settle() {
    HWND last = nullptr;
    int tries = 0;
    for (int i = 0; i < 200; ++i) {
        CheckAlive();
        HWND dlg = OpenDialog();
        if (!dlg) return;
        tries = dlg == last ? tries + 1 : 0;
        last = dlg;
        if (tries >= 3) {
            // Cancel, then close, as a user would: the editors with a menu
            // take neither OK nor Cancel, only their close box.
            char title[128] = {};
            GetWindowTextA(dlg, title, sizeof title);
            Trace(std::string(tries % 2 ? "close" : "cancel") + " \"" + title + "\", which keeps its place");
            if (tries % 2) PostMessageA(dlg, WM_CLOSE, 0, 0);
            else Press(dlg, GetDlgItem(dlg, IDCANCEL) ? IDCANCEL : IDOK);
        } else {
            AnswerDialog(dlg);
        }
        ++actions;
        AwaitAnswer(dlg);
    }
    Fail("a dialog kept coming back for 200 answers");
}

// Save Map As to WORKDIR\final.map, replacing an older one. The editor may
// first work through input still queued, and Wine may take long to open its
// first file dialog on a busy machine: up to 60 s (a hang is caught apart).
bool SaveFinal() {
    const std::string target = work + "\\final.map";
    DeleteFileA(target.c_str());
    Trace("final Save Map As");
    ++actions;
    PostMessageA(editor, WM_COMMAND, MAKEWPARAM(kSaveAsCommand, 0), 0);
    // The editor ignores a command that arrives while one of its modal
    // windows runs (a click still queued may open one first): until a file
    // dialog shows, the command is sent again whenever the main window is
    // free and has been for a while.
    bool asked = false;
    DWORD sent = GetTickCount(), free = 0;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 60000;) {
        CheckAlive();
        HWND dlg = OpenDialog();
        char title[128] = {};
        if (dlg) GetWindowTextA(dlg, title, sizeof title);
        if (!dlg && IsWindowEnabled(editor)) {
            if (!free) free = GetTickCount();
        } else {
            free = 0;
        }
        if (!asked && free && GetTickCount() - free > 3000 && GetTickCount() - sent > 3000) {
            Trace("final Save Map As again");
            PostMessageA(editor, WM_COMMAND, MAKEWPARAM(kSaveAsCommand, 0), 0);
            sent = GetTickCount();
        }
        if (dlg && IsFileDialog(dlg) && strcmp(title, "Save Map As...") != 0) {
            // A file dialog opened by input still queued (Load Map, the
            // tileset's Save As, ...) is not the final save's: typing
            // final.map there would open or write something else.
            Trace(std::string("cancel \"") + title + "\", which is not the final save's");
            ++actions;
            Press(dlg, IDCANCEL);
            AwaitAnswer(dlg);
        } else if (dlg && IsFileDialog(dlg)) {
            asked = true;
            Trace(std::string("final.map typed into \"") + title + "\"");
            ++actions;
            TypeFileName(dlg, target);
            Press(dlg, IDOK);
            AwaitAnswer(dlg);
        } else if (dlg) {
            // "Replace?" gets Yes; any other message box OK.
            Trace(std::string("during the final save, answer \"") + title + "\"");
            ++actions;
            if (GetDlgItem(dlg, IDYES)) Press(dlg, IDYES);
            else if (GetDlgItem(dlg, IDOK)) Press(dlg, IDOK);
            else PostMessageA(dlg, WM_CLOSE, 0, 0);
            AwaitAnswer(dlg);
        } else if (GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return true;
        }
        Sleep(40);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: glk_monkey SECONDS SEED WORKDIR\n");
        return 2;
    }
    const DWORD seconds = static_cast<DWORD>(atoi(argv[1]));
    const unsigned seed = static_cast<unsigned>(strtoul(argv[2], nullptr, 10));
    work = argv[3];
    rng.seed(seed);
    printf("monkey: seed %u, %lu s\n", seed, static_cast<unsigned long>(seconds));
    fflush(stdout);

    for (int i = 0; i < 300 && !editor; ++i) {
        EnumWindows(FindEditor, 0);
        if (!editor) Sleep(100);
    }
    if (!editor) Fail("no window titled \"Gridlark 2.7\"");
    DWORD pid = 0;
    editorThread = GetWindowThreadProcessId(editor, &pid);
    editorProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!editorProcess) Fail("cannot watch the editor's process");
    // For a backtrace of a hung editor (tests/monkey.sh).
    printf("monkey: editor process 0x%lx\n", static_cast<unsigned long>(pid));
    fflush(stdout);

    const DWORD start = GetTickCount();
    while (GetTickCount() - start < seconds * 1000) {
        Settle();
        CheckLog();
        OneAction();
        ++actions;
        Sleep(2);
    }
    Settle();
    CheckLog();
    if (!SaveFinal()) {
        // Where the save went, if anywhere: the title names the map it
        // wrote, and the folder shows what was written just now.
        char title[512] = "";
        GetWindowTextA(editor, title, sizeof title);
        printf("monkey: the editor's title: \"%s\"%s\n", title, IsWindowEnabled(editor) ? "" : " (disabled)");
        WIN32_FIND_DATAA found;
        HANDLE list = FindFirstFileA((work + "\\*").c_str(), &found);
        for (BOOL more = list != INVALID_HANDLE_VALUE; more; more = FindNextFileA(list, &found))
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) printf("monkey: in the folder: %s\n", found.cFileName);
        if (list != INVALID_HANDLE_VALUE) FindClose(list);
        Fail("the final Save Map As did not write final.map");
    }
    Settle();

    printf("monkey: %ld actions in %lu s: %ld clicks, %ld drags, %ld wheel turns, %ld scroll-bar moves, "
           "%ld menu commands, %ld keys, %ld dialogs answered (%ld file dialogs)\n",
           actions, static_cast<unsigned long>((GetTickCount() - start) / 1000), tally.clicks, tally.drags,
           tally.wheels, tally.scrolls, tally.commands, tally.keys, tally.dialogs, tally.fileDialogs);
    printf("monkey: out-of-range log lines: %ld after layer commands for missing layers, %ld tile lines after files "
           "were read; none caused by the editor\n",
           logWatch.layerLines, logWatch.tileLines);
    printf("monkey: slowest answer %lu ms, after \"%s\"\n", static_cast<unsigned long>(slowest.ms),
           slowest.after.c_str());

    // Close: any "save changes?" gets No, other message boxes OK, and a
    // window that takes neither (the editors with a menu) its close box.
    // The editor refuses a close request while one of its modal windows is
    // open, and one may have opened only now, from input still queued: the
    // request is repeated every second while the main window takes input.
    // Up to 30 s, as Wine on a busy machine may take a while.
    PostMessageA(editor, WM_CLOSE, 0, 0);
    DWORD closeSent = GetTickCount();
    for (int i = 0; i < 300; ++i) {
        if (WaitForSingleObject(editorProcess, 100) == WAIT_OBJECT_0) break;
        if (HWND dlg = OpenDialog()) {
            if (IsFileDialog(dlg)) Press(dlg, IDCANCEL);
            else if (GetDlgItem(dlg, IDNO)) Press(dlg, IDNO);
            else if (GetDlgItem(dlg, IDOK)) Press(dlg, IDOK);
            else PostMessageA(dlg, WM_CLOSE, 0, 0);
        } else if (IsWindowEnabled(editor) && GetTickCount() - closeSent >= 1000) {
            Trace("close the main window again");
            ++actions;
            PostMessageA(editor, WM_CLOSE, 0, 0);
            closeSent = GetTickCount();
        }
    }
    DWORD code = 0;
    if (WaitForSingleObject(editorProcess, 0) != WAIT_OBJECT_0) Fail("the editor did not close");
    GetExitCodeProcess(editorProcess, &code);
    if (code != 0) Fail("the editor closed with a non-zero exit code");
    printf("monkey: no crash, no hang; final.map saved\n");
    return 0;
}
