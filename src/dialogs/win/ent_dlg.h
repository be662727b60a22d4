#pragma once
// The entity properties dialog (template "EntDlg"): every field of one
// entity of the map, the movement pattern with its retitled labels, Apply,
// stepping to the previous and next entity, and Delete. The logic is
// EntityFields'; this class copies its texts into the controls and back.
//
//   EntDlg dlg;
//   dlg.Run(instance, owner, map, index);   // the map holds what was stored
#include "core/win/dialog.h"
#include "dialogs/entity_fields.h"

class EntDlg : public Dialog, public EntityFields {
public:
    static constexpr const char* kDeleteQuestion =
        "You are about to completely destroy this entity.\r\nAre you sure you want to proceed?";

    HINSTANCE instance = nullptr;

    // Runs the dialog on entity `entityIndex` of `map`, owned by `parent`.
    void Run(HINSTANCE instance, HWND parent, Map& map, int entityIndex);

    // The controls from the fields, and back.
    void Show(HWND dialog);
    void Store(HWND dialog);

    int DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool InitDialog(HWND dialog) override;

private:
    Map* runMap = nullptr;
};
