#pragma once
// Driving a pixel editor window from inside its modal loop: steps run one
// after the other on a thread timer, so each starts only when everything
// the previous step posted (mouse messages, commands) has been handled and
// painted (timers come after posted messages, input and paint), and only
// while no dialog of the editor is open.
#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

using EditorStep = std::function<void(HWND editor)>;

namespace pixed_steps {
inline std::deque<EditorStep> queue;
inline HWND target = nullptr;
inline void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (queue.empty()) return;
    // A dialog or message box of the editor is up: wait until it is gone.
    if (!IsWindowEnabled(target)) {
        SetTimer(nullptr, 0, 20, Tick);
        return;
    }
    EditorStep step = std::move(queue.front());
    queue.pop_front();
    step(target);
    if (!queue.empty()) SetTimer(nullptr, 0, 20, Tick);
}
}  // namespace pixed_steps

inline void RunSteps(HWND editor, std::vector<EditorStep> steps) {
    pixed_steps::target = editor;
    pixed_steps::queue.assign(steps.begin(), steps.end());
    SetTimer(nullptr, 0, 20, pixed_steps::Tick);
}

// The editor's "E&xit" (the close box does the same).
inline void Exit(HWND editor) { PostMessageA(editor, WM_CLOSE, 0, 0); }

inline void Mouse(HWND editor, UINT message, int x, int y, WPARAM keys) {
    PostMessageA(editor, message, keys, MAKELPARAM(x, y));
}

inline void Command(HWND editor, int id) { PostMessageA(editor, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

inline std::string ItemText(HWND dialog, int id) {
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

inline std::string WindowText(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Each top-level menu's text followed by its items' texts; separators skipped.
inline std::vector<std::string> MenuTexts(HMENU menu) {
    std::vector<std::string> out;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        char text[128] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        out.push_back(text);
        HMENU sub = GetSubMenu(menu, i);
        for (int j = 0, m = sub ? GetMenuItemCount(sub) : 0; j < m; ++j) {
            char item[128] = "";
            if (GetMenuStringA(sub, static_cast<UINT>(j), item, sizeof item, MF_BYPOSITION) > 0) out.push_back(item);
        }
    }
    return out;
}
