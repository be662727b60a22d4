// Autosave and recovery in the main window: the timer that takes snapshots
// (the writer thread compresses and writes them), the question about
// copies found, and the clean-up when work is saved or thrown away.
#include <windows.h>

#include <ctime>

#include "app/status_text.h"
#include "app/win/main_window.h"
#include "core/file_platform.h"
#include "core/log.h"

namespace {

std::string Environment(const char* name) {
    char text[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableA(name, text, sizeof text);
    return n > 0 && n < sizeof text ? std::string(text, n) : std::string();
}

// The user's local date and time of `t` (seconds since 1970, UTC), in the
// forms of the user's locale.
std::string TimeText(int64_t t) {
    const uint64_t ticks = static_cast<uint64_t>(t) * 10000000ULL + 116444736000000000ULL;
    FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{}, local{};
    if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
    char date[128] = "", time[128] = "";
    GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, sizeof date);
    GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, time, sizeof time);
    std::string text = date;
    text += ' ';
    text += time;
    return text;
}

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// How long the notice of a folder that cannot be written stays in the
// status bar while the pointer moves.
constexpr uint64_t kNoticeMilliseconds = 20000;

}  // namespace

std::string MainWindow::RecoveryFolderPath() {
    std::string folder = Environment("GRIDLARK_RECOVERY_FOLDER");
    if (!folder.empty()) return folder;
    folder = Environment("LOCALAPPDATA");
    if (folder.empty()) {
        folder = Environment("USERPROFILE");
        if (folder.empty()) return folder;
        folder += "\\AppData\\Local";
    }
    folder += "\\Gridlark\\Recovery";
    return folder;
}

void MainWindow::StartAutosave() {
    autosave.SetInterval(settings.autosaveSeconds);
    const std::string path = RecoveryFolderPath();
    if (path.empty()) {
        Log("No recovery copies: the folder for per-user local data is not known");
        return;
    }
    const RecoveryFolder folder(path);
    for (const std::string& name : folder.CleanUp(Now())) Log("Recovery folder: removed or set aside %s", name.c_str());
    // Runs started in the same second still get names of their own.
    const uint64_t salt = (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^ GetTickCount64();
    StartRecoveryWriter(folder, RecoveryId(Now(), salt));
    SetTimer(hwnd, kAutosaveTimer, 1000, nullptr);
    // Asked once the window is up, so the question has the editor behind it.
    PostMessageA(hwnd, kMsgOfferRecovery, 0, 0);
}

void MainWindow::StartRecoveryWriter(const RecoveryFolder& folder, const std::string& id) {
    recoveryWriter.reset();  // finishes what the last one was asked
    HWND window = hwnd;
    recoveryWriter = std::make_unique<RecoveryWriter>(folder, id, [this, window](bool written, const std::string& why) {
        if (!written) {
            std::lock_guard<std::mutex> hold(recoveryProblemLock);
            recoveryProblem = why;
        }
        PostMessageA(window, kMsgRecoveryWritten, written ? 1 : 0, 0);
    });
}

void MainWindow::StopAutosave() {
    if (!recoveryWriter) return;
    if (hwnd) KillTimer(hwnd, kAutosaveTimer);
    // Unsaved work keeps its copy: the run may be ending in a way the user
    // did not choose.
    if (!Modified()) DiscardRecoveryCopy();
    recoveryWriter.reset();  // finishes what was asked
}

void MainWindow::AutosaveTick() {
    if (!recoveryWriter) return;
    const int64_t now = static_cast<int64_t>(GetTickCount64());
    if (!Modified()) {
        // Back at the saved state (an undo): nothing to recover.
        if (recoveryCopyWritten) DiscardRecoveryCopy();
        autosave.Due(now, false);
        return;
    }
    if (!autosave.Due(now, true)) return;
    std::unique_ptr<RecoverySnapshot> snapshot = recoveryWriter->Spare();
    if (!snapshot) snapshot = std::make_unique<RecoverySnapshot>();
    if (!TakeSnapshot(map, vsp, files, *snapshot)) {
        {
            std::lock_guard<std::mutex> hold(recoveryProblemLock);
            recoveryProblem = "not enough memory for a recovery copy";
        }
        RecoveryWritten(false);
        return;
    }
    autosave.Copied();
    recoveryWriter->Write(std::move(snapshot), Now());
    recoveryCopyWritten = true;
}

void MainWindow::DiscardRecoveryCopy() {
    if (!recoveryWriter || !recoveryCopyWritten) return;
    recoveryWriter->Remove();
    recoveryCopyWritten = false;
}

void MainWindow::RecoveryWritten(bool written) {
    if (written || recoveryProblemTold) return;
    recoveryProblemTold = true;
    std::string why;
    {
        std::lock_guard<std::mutex> hold(recoveryProblemLock);
        why = recoveryProblem;
    }
    std::string text = "No recovery copy: ";
    text += why;
    SetStatusText(StatusText::kNoticePart, text.c_str());
    noticeUntil = GetTickCount64() + kNoticeMilliseconds;
    Log("%s", text.c_str());
}

void MainWindow::OfferRecovery(const std::vector<RecoveryCopy>& copies) {
    if (!recoveryWriter || !view) return;
    // A copy: the writer it belongs to may be replaced below.
    const RecoveryFolder folder = recoveryWriter->Folder();
    for (const RecoveryCopy& copy : copies) {
        if (copy.id == recoveryWriter->Id()) continue;
        const std::string question = RecoveryQuestion(copy.record, TimeText(copy.record.savedAt));
        if (MessageBoxA(hwnd, question.c_str(), kTitle, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            folder.Remove(copy.id);
            continue;
        }
        const RecoverResult r = RecoverCopy(folder, copy, map, vsp, files);
        if (!r.recovered) {
            for (const std::string& m : r.messages) Log("%s", m.c_str());
            ShowMessages(r.messages);
            continue;
        }
        Log("Recovered %s from the copy %s", copy.record.mapFile.empty() ? "a new map" : copy.record.mapFile.c_str(),
            copy.id.c_str());
        // Unsaved changes of the user's files, which stay untouched until
        // a save.
        ForgetHistory();
        history.MarkUnsaved();
        ShowOpenedMap(*view);
        tileSel.TilesetReplaced();
        view->ScrollTo(view->state.scrollX, view->state.scrollY);
        view->Paint();
        SetTitle();
        // That copy is this run's from now on: a save removes it, and it
        // stays should this run end too.
        DiscardRecoveryCopy();
        StartRecoveryWriter(folder, copy.id);
        recoveryCopyWritten = true;
        autosave.Copied();
        return;
    }
}

void MainWindow::OfferRecoveryOf(const char* path) {
    if (!recoveryWriter) return;
    const std::string file = path;
    OfferRecovery(CopiesNewerThan(recoveryWriter->Folder().List(), file.c_str(), FileModifiedTime(file.c_str())));
}
