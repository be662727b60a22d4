#pragma once
// The base of every modal dialog. One dialog procedure serves all of them:
// WM_INITDIALOG stores the object (passed as the creation parameter) in the
// dialog window's DWLP_USER slot, and every later message is handed to the
// object's DlgProc. Dialog objects are automatic objects of the code that
// opens them and carry the data they edit; that code reads the outcome from
// the object (or from the data it pointed it at) after the dialog closed.
//
// A derived class overrides both operations and adds one run operation that
// stores its arguments and calls DoModal with its template name.
#include <windows.h>

#include <cstdint>

#include "core/fixed_string.h"

class Dialog {
public:
    Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // The dialog's own message handling: non-zero when the message was
    // handled, 0 to let the system do its default processing.
    virtual int DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Fills the controls from the edited data; true lets the system give the
    // focus to the first control.
    virtual bool InitDialog(HWND dialog) = 0;

    // Runs the template `templateName` (case does not matter) from
    // `instance`'s resources modally, owned by `parent`. Returns the value
    // the dialog passed to EndDialog, or -1 when the template is missing or
    // the dialog could not be created (the edited data are then untouched).
    int DoModal(HINSTANCE instance, HWND parent, const char* templateName);

    // The dialog procedure of every Dialog (see above). Messages that arrive
    // before WM_INITDIALOG (WM_SETFONT, ...) are answered with 0.
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    // Control helpers shared by the dialogs.
    // The text of a control, at most 254 characters.
    static FixedString GetItemText(HWND dialog, int id);
    // The whole text of a control, up to 1023 characters (kFullFieldTextMax).
    static FixedString GetItemFullText(HWND dialog, int id);
    // Limits every edit control of `dialog` to kFullFieldTextMax characters,
    // so whatever the user can type is read back whole.
    static void LimitEdits(HWND dialog);
    static void SetItemText(HWND dialog, int id, const char* text);
    // The number in an edit field read as an unsigned decimal number and
    // taken as signed 32 bits; text that is no number reads as 0.
    static int32_t GetItemNumber(HWND dialog, int id);
    // Shows a value as an unsigned decimal number.
    static void SetItemNumber(HWND dialog, int id, int32_t value);
    static bool IsChecked(HWND dialog, int id);
    static void SetChecked(HWND dialog, int id, bool checked);

protected:
    // Not deleted through the base: dialogs live on the stack of their caller.
    ~Dialog() = default;
};
