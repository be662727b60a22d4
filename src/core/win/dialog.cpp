/*
 * Ties a modal dialog window to the C++ object behind it and moves values between that object and
 * the controls. DoModal hands the object over as the creation parameter, and DialogProc turns the
 * window's messages into calls on it. The control helpers are static and keep no state.
 */
#include "core/win/dialog.h"

#include "core/dialog_fields.h"

int Dialog::DoModal(HINSTANCE instance, HWND parent, const char* templateName) {
    return static_cast<int>(
        DialogBoxParamA(instance, templateName, parent, DialogProc, reinterpret_cast<LPARAM>(this)));
}

INT_PTR CALLBACK Dialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Dialog*>(lParam);
        // Stored before InitDialog runs: filling the controls can send notifications back here,
        // and those need the object to be found.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return self && self->InitDialog(dialog) ? 1 : 0;
    }
    auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!self) return 0;
    return self->DlgProc(dialog, message, wParam, lParam);
}

FixedString Dialog::GetItemText(HWND dialog, int id) {
    char buffer[kFieldTextMax + 1] = "";
    GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
    return FixedString(buffer);
}

FixedString Dialog::GetItemFullText(HWND dialog, int id) {
    FixedString text;
    GetDlgItemTextA(dialog, id, text.text, FixedString::kCapacity);
    return text;
}

void Dialog::LimitEdits(HWND dialog) {
    // Visits direct children only, so the edit inside a combo box is not reached.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[16] = "";
        GetClassNameA(c, cls, sizeof cls);
        if (lstrcmpiA(cls, "Edit") == 0) SendMessageA(c, EM_LIMITTEXT, kFullFieldTextMax, 0);
    }
}

void Dialog::SetItemText(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text ? text : ""); }

int32_t Dialog::GetItemNumber(HWND dialog, int id) { return ReadUnsignedField(GetItemText(dialog, id).text); }

// FALSE makes the text unsigned: -1 is shown as 4294967295, which GetItemNumber reads back as -1.
void Dialog::SetItemNumber(HWND dialog, int id, int32_t value) {
    SetDlgItemInt(dialog, id, static_cast<UINT>(value), FALSE);
}

bool Dialog::IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void Dialog::SetChecked(HWND dialog, int id, bool checked) {
    CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}
