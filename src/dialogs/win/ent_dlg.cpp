/*
 * Moves one entity's properties between the dialog's controls and the inherited EntityFields. The
 * tables below pair control ids with field members, so Show and Store walk the same lists in
 * opposite directions. Run keeps the map and index for InitDialog, which opens the entity and
 * fills the controls. After that, DlgProc reads the controls back with Store before it applies or
 * steps, while Cancel and the close box end the dialog without reading them.
 */
#include "dialogs/win/ent_dlg.h"

#include "res/resource.h"

namespace {

// Pairs an edit control with the EntityFields member it shows. The member pointer is applied to
// this in Show and Store, so a text field added to the table is both shown and stored.
struct TextControl {
    int id;
    FixedString EntityFields::*field;
};

constexpr TextControl kTexts[] = {
    {IDC_ENT_NAME, &EntityFields::name},
    {IDC_ENT_X, &EntityFields::x},
    {IDC_ENT_Y, &EntityFields::y},
    {IDC_ENT_SPEED, &EntityFields::speed},
    {IDC_ENT_STEPS, &EntityFields::steps},
    {IDC_ENT_DELAY, &EntityFields::delay},
    {IDC_ENT_SPRITE, &EntityFields::sprite},
    {IDC_ENT_ACTIVATIONSCRIPT, &EntityFields::activationScript},
    {IDC_ENT_MOVEMENTSCRIPT, &EntityFields::movementScript},
    {IDC_ENT_X1, &EntityFields::x1},
    {IDC_ENT_Y1, &EntityFields::y1},
    {IDC_ENT_X2, &EntityFields::x2},
    {IDC_ENT_Y2, &EntityFields::y2},
    {IDC_ENT_WANDERZONE, &EntityFields::wanderZone},
    {IDC_ENT_CHASETARGET, &EntityFields::chaseTarget},
    {IDC_ENT_CHASEDISTANCE, &EntityFields::chaseDistance},
};

struct CheckControl {
    int id;
    bool EntityFields::*field;
};

constexpr CheckControl kChecks[] = {
    {IDC_ENT_OBSTRUCTEDBYMAP, &EntityFields::obstructedByMap},
    {IDC_ENT_OBSTRUCTEDBYENTITIES, &EntityFields::obstructedByEntities},
    {IDC_ENT_OBSTRUCTSENTITIES, &EntityFields::obstructsEntities},
};

// Indexed in step with labels, so the order here has to match the order in which EntityFields
// fills its labels.
constexpr int kLabelIds[EntityFields::kLabels] = {IDC_ENT_STEPS_LABEL, IDC_ENT_DELAY_LABEL, IDC_ENT_X1_LABEL,
                                                   IDC_ENT_Y1_LABEL,    IDC_ENT_X2_LABEL,    IDC_ENT_Y2_LABEL};

// The pattern buttons in screen order and the movement each stands for;
// "Chasing" has none.
struct PatternButton {
    int id;
    int movement;
};

constexpr PatternButton kPatternButtons[] = {
    {IDC_ENT_STOPPED, 0},    {IDC_ENT_WANDER, 1},   {IDC_ENT_WANDERZONE_MOVE, 3},
    {IDC_ENT_WANDERRECT, 2}, {IDC_ENT_SCRIPTED, 4}, {IDC_ENT_CHASING, -1},
};

}  // namespace

// The map and index have to be set before DoModal, because InitDialog reads them while the dialog
// is being set up.
void EntDlg::Run(HINSTANCE instance_, HWND parent, Map& map_, int entityIndex_) {
    instance = instance_;
    runMap = &map_;
    entityIndex = entityIndex_;
    DoModal(instance, parent, "EntDlg");
}

bool EntDlg::InitDialog(HWND dialog) {
    LimitEdits(dialog);
    // Without a map nothing is opened and Show displays the fields as they stand.
    if (runMap) Open(*runMap, entityIndex);
    Show(dialog);
    return true;
}

void EntDlg::Show(HWND dialog) {
    for (const TextControl& t : kTexts) SetItemText(dialog, t.id, (this->*t.field).text);
    for (const CheckControl& c : kChecks) SetChecked(dialog, c.id, this->*c.field);
    SetItemText(dialog, IDC_ENT_INDEX, indexLabel.text);
    // One bool drives both buttons, so exactly one of them is checked; Store therefore needs to
    // read only the adjacent one.
    SetChecked(dialog, IDC_ENT_ACTIVATEDBYPLAYER, !activatesWhenAdjacent);
    SetChecked(dialog, IDC_ENT_ACTIVATEDADJACENT, activatesWhenAdjacent);
    // The test for >= 0 keeps a checkedMovement of -1 from matching the -1 of "Chasing": in that
    // case every pattern button is cleared. A value of 3 checks only the wander zone button.
    for (const PatternButton& b : kPatternButtons)
        SetChecked(dialog, b.id, checkedMovement >= 0 && b.movement == checkedMovement);
    for (int i = 0; i < kLabels; ++i) SetItemText(dialog, kLabelIds[i], labels[i].text);
}

void EntDlg::Store(HWND dialog) {
    for (const TextControl& t : kTexts) this->*t.field = GetItemFullText(dialog, t.id);
    for (const CheckControl& c : kChecks) this->*c.field = IsChecked(dialog, c.id);
    activatesWhenAdjacent = IsChecked(dialog, IDC_ENT_ACTIVATEDADJACENT);
    StoreEntity();
}

int EntDlg::DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_CLOSE) {
        EndDialog(dialog, 1);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = LOWORD(wParam);
    switch (id) {
    case IDOK:
        Store(dialog);
        Apply();
        EndDialog(dialog, 1);
        break;
    case IDCANCEL:
        EndDialog(dialog, 1);
        break;
    case IDC_ENT_APPLY:
        Store(dialog);
        Apply();
        break;
    case IDC_ENT_PREVIOUS:
    case IDC_ENT_NEXT:
        // The controls are read before the step because Show then overwrites them with the fields
        // of the entity stepped to.
        Store(dialog);
        Step(id == IDC_ENT_NEXT ? 1 : -1);
        Show(dialog);
        break;
    case IDC_ENT_DELETE:
        // Owned by the dialog, so the dialog cannot be used while it asks.
        if (MessageBoxA(dialog, kDeleteQuestion, "You sure?", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) ==
            IDYES) {
            // No Store on this path: the typed texts are dropped along with the entity.
            Delete();
            EndDialog(dialog, 1);
        }
        break;
    default:
        for (const PatternButton& b : kPatternButtons) {
            // Skips "Chasing", whose -1 is no movement to choose. Ids that belong to no pattern
            // button match nothing and fall through without effect.
            if (b.id != id || b.movement < 0) continue;
            ChooseMovement(b.movement);
            Show(dialog);
        }
        break;
    }
    return 1;
}
