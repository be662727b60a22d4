// The entity properties dialog through its real template: what it shows,
// OK, Cancel, Apply, the pattern buttons and their labels, stepping and
// Delete with its question.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/map.h"
#include "dialogs/win/ent_dlg.h"
#include "gui/harness.h"
#include "res/resource.h"

namespace {

// Builds a small map, queues actions in a DialogDriver, then calls EntDlg::Run, which returns only
// once the dialog has closed. The actions therefore have to be queued before Run, and they execute
// inside it when a dialog activates. They type, click and copy what the controls show into locals
// of the test; most expectations come after Run, where the map is read again to learn what the
// dialog stored. An action ends by posting the button that closes its window, so everything before
// that has taken effect by the time the button is handled.
HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Runs a command of the dialog and returns once it is handled.
void Command(HWND dialog, int id) {
    // Sent, where DialogDriver::Press posts: the next line of an action can already read the new
    // fields, or type over them without changing what this command stored.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A radio button clicked as the user does: it checks itself, then tells the dialog.
void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

std::vector<std::string> Labels(HWND dialog) {
    std::vector<std::string> out;
    // The order here is the order of the expected lists, so a label that moves to another field
    // fails the comparison.
    for (int id : {IDC_ENT_STEPS_LABEL, IDC_ENT_DELAY_LABEL, IDC_ENT_X1_LABEL, IDC_ENT_Y1_LABEL, IDC_ENT_X2_LABEL,
                   IDC_ENT_Y2_LABEL})
        out.push_back(DialogDriver::GetText(dialog, id));
    return out;
}

// Three entities "e0", "e1", "e2", each Wander rect (2) with its own numbers.
Map ThreeEntities() {
    Map map;
    for (int k = 0; k < 3; ++k) {
        const int i = map.AddEntity(10 + k, 20 + k);
        Entity e;
        // Fetching the record first keeps what AddEntity gave it, such as the position: entity 1
        // stays at 11, 21. Only the fields assigned below change when SetEntity writes the copy
        // back.
        map.GetEntity(e, i);
        const char* const names[] = {"e0", "e1", "e2"};
        e.name = names[k];
        e.movement = 2;
        e.x1 = 100 + k;
        e.wanderZone = "meadow";
        e.chaseTarget = "player";
        e.chaseDistance = 30;
        // Differs from the other obstruction flags, which the first test expects to be set, so
        // check boxes wired to the wrong field show up.
        e.obstructedByEntities = 0;
        map.SetEntity(e, i);
    }
    return map;
}

TEST(EntDlg, ShowsTheEntityAndOkStoresWhatWasTyped) {
    Map map = ThreeEntities();
    DialogDriver driver;
    std::vector<std::string> shown;
    // Each flag starts as the opposite of what is expected below, so an action that never ran
    // cannot pass.
    bool byMap = false, byEntities = true, obstructs = false, adjacent = true, rect = false;
    driver.Then([&](HWND dlg) {
        for (int id : {IDC_ENT_NAME, IDC_ENT_X, IDC_ENT_Y, IDC_ENT_SPEED, IDC_ENT_X1, IDC_ENT_WANDERZONE,
                       IDC_ENT_CHASETARGET, IDC_ENT_CHASEDISTANCE, IDC_ENT_INDEX})
            shown.push_back(DialogDriver::GetText(dlg, id));
        byMap = Checked(dlg, IDC_ENT_OBSTRUCTEDBYMAP);
        byEntities = Checked(dlg, IDC_ENT_OBSTRUCTEDBYENTITIES);
        obstructs = Checked(dlg, IDC_ENT_OBSTRUCTSENTITIES);
        // Covers both radio buttons in one flag: it is false only when "by player" is checked and
        // "adjacent" is not.
        adjacent = Checked(dlg, IDC_ENT_ACTIVATEDADJACENT) || !Checked(dlg, IDC_ENT_ACTIVATEDBYPLAYER);
        rect = Checked(dlg, IDC_ENT_WANDERRECT);
        DialogDriver::SetText(dlg, IDC_ENT_NAME, "guard");
        DialogDriver::SetText(dlg, IDC_ENT_Y, "64");
        DialogDriver::SetText(dlg, IDC_ENT_SPRITE, "guard.chr");
        // An emptied number field must be stored as 0, replacing the 30 set by ThreeEntities.
        DialogDriver::SetText(dlg, IDC_ENT_CHASEDISTANCE, "");
        DialogDriver::SetCheck(dlg, IDC_ENT_OBSTRUCTEDBYMAP, false);
        Click(dlg, IDC_ENT_ACTIVATEDADJACENT);
        DialogDriver::Press(dlg, IDOK);
    });
    EntDlg dlg;
    dlg.Run(Instance(), nullptr, map, 1);
    EXPECT_EQ(driver.Pending(), 0u);
    ASSERT_EQ(driver.captions.size(), 1u);
    EXPECT_EQ(driver.captions[0], "Entity Properties");
    // Same order as the ids read in the action. The speed, 100, is not set by ThreeEntities; it is
    // what a new entity comes with.
    EXPECT_EQ(shown, (std::vector<std::string>{"e1", "11", "21", "100", "101", "meadow", "player", "30", "Entity 1"}));
    EXPECT_TRUE(byMap);
    EXPECT_FALSE(byEntities);
    EXPECT_TRUE(obstructs);
    EXPECT_FALSE(adjacent);
    EXPECT_TRUE(rect);

    Entity e;
    map.GetEntity(e, 1);
    EXPECT_STREQ(e.name.text, "guard");
    EXPECT_EQ(e.x, 11);
    EXPECT_EQ(e.y, 64);
    EXPECT_STREQ(e.sprite.text, "guard.chr");
    EXPECT_EQ(e.chaseDistance, 0);
    EXPECT_EQ(e.obstructedByMap, 0);
    EXPECT_EQ(e.adjacentActivation, 1);
    EXPECT_EQ(e.movement, 2);
    EXPECT_STREQ(e.wanderZone.text, "meadow");
    // The neighbour keeps its name, so OK wrote to the index given to Run and not to the first
    // record.
    map.GetEntity(e, 0);
    EXPECT_STREQ(e.name.text, "e0");
}

TEST(EntDlg, CancelAndTheCloseBoxStoreNothingButApplyDoes) {
    struct Case {
        const char* what;
        bool apply;
        UINT close;  // IDOK, IDCANCEL, or 0 for WM_CLOSE
        // The name entity 0 must have after Run.
        const char* want;
    } cases[] = {
        {"Cancel", false, IDCANCEL, "e0"},
        {"close box", false, 0, "e0"},
        {"Apply, then Cancel", true, IDCANCEL, "applied"},
        // Apply leaves the dialog open: OK still stores what follows.
        {"Apply, then OK", true, IDOK, "typed later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Map map = ThreeEntities();
        DialogDriver driver;
        driver.Then([&](HWND dlg) {
            // Two different names are typed, one before and one after the optional Apply. The name
            // left in the map then tells which store came last: "e0" means none, "applied" only
            // Apply, "typed later" OK.
            DialogDriver::SetText(dlg, IDC_ENT_NAME, "applied");
            if (c.apply) Command(dlg, IDC_ENT_APPLY);
            DialogDriver::SetText(dlg, IDC_ENT_NAME, "typed later");
            if (c.close) DialogDriver::Press(dlg, static_cast<int>(c.close));
            else PostMessageA(dlg, WM_CLOSE, 0, 0);
        });
        EntDlg dlg;
        dlg.Run(Instance(), nullptr, map, 0);
        EXPECT_EQ(driver.Pending(), 0u);
        Entity e;
        map.GetEntity(e, 0);
        EXPECT_STREQ(e.name.text, c.want);
    }
}

TEST(EntDlg, PatternButtonsRetitleTheLabelsAndDropUnappliedEdits) {
    Map map = ThreeEntities();
    DialogDriver driver;
    std::vector<std::vector<std::string>> labels;
    std::string nameAfterWander;
    // Both start opposite to the expected result.
    bool chasingChecked = false, rectAfterChasing = true;
    driver.Then([&](HWND dlg) {
        labels.push_back(Labels(dlg));
        // Typed but not applied: clicking a pattern button fills the fields from the record again,
        // so the name must read "e0" afterwards.
        DialogDriver::SetText(dlg, IDC_ENT_NAME, "not applied");
        Click(dlg, IDC_ENT_WANDER);
        nameAfterWander = DialogDriver::GetText(dlg, IDC_ENT_NAME);
        labels.push_back(Labels(dlg));
        Click(dlg, IDC_ENT_WANDERZONE_MOVE);
        labels.push_back(Labels(dlg));
        Click(dlg, IDC_ENT_STOPPED);
        labels.push_back(Labels(dlg));
        // Puts the movement back to 2 after the clicks above changed it, so that the record has
        // Wander rect to keep when Chasing is clicked.
        Click(dlg, IDC_ENT_WANDERRECT);
        // Chasing has no movement of its own: the record keeps Wander rect.
        Click(dlg, IDC_ENT_CHASING);
        chasingChecked = Checked(dlg, IDC_ENT_CHASING);
        rectAfterChasing = Checked(dlg, IDC_ENT_WANDERRECT);
        labels.push_back(Labels(dlg));
        DialogDriver::Press(dlg, IDOK);
    });
    EntDlg dlg;
    dlg.Run(Instance(), nullptr, map, 0);
    using L = std::vector<std::string>;
    // The snapshots are, in order: as opened, Wander, Wander zone, Stopped, Chasing. The count is
    // asserted first because the indexes below would otherwise run past the end.
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[0], (L{"Steps", "Delay", "x1", "y1", "x2", "y2"}));
    EXPECT_EQ(labels[1], (L{"Steps", "Delay", "", "", "", ""}));
    EXPECT_EQ(labels[2], (L{"Steps", "Delay", "Zone", "", "", ""}));
    EXPECT_EQ(labels[3], (L{"", "", "", "", "", ""}));
    EXPECT_EQ(labels[4], (L{"Steps", "Delay", "x1", "y1", "x2", "y2"}));
    EXPECT_EQ(nameAfterWander, "e0");
    EXPECT_TRUE(chasingChecked);
    EXPECT_FALSE(rectAfterChasing);
    Entity e;
    map.GetEntity(e, 0);
    // OK came while Chasing was checked, yet the movement is still 2, and the dropped name did not
    // come back.
    EXPECT_EQ(e.movement, 2);
    EXPECT_STREQ(e.name.text, "e0");
}

TEST(EntDlg, AnUnknownMovementIsShownAsSuchAndKeptByOk) {
    Map map = ThreeEntities();
    Entity e;
    map.GetEntity(e, 2);
    // A value that none of the six pattern buttons stands for.
    e.movement = 7;
    map.SetEntity(e, 2);
    DialogDriver driver;
    std::vector<std::string> labels;
    bool anyChecked = true;
    driver.Then([&](HWND dlg) {
        labels = Labels(dlg);
        // Starts true outside, so that a skipped action fails, and is cleared here before the six
        // buttons are gathered into it.
        anyChecked = false;
        for (int id : {IDC_ENT_STOPPED, IDC_ENT_WANDER, IDC_ENT_WANDERZONE_MOVE, IDC_ENT_WANDERRECT, IDC_ENT_SCRIPTED,
                       IDC_ENT_CHASING})
            anyChecked = anyChecked || Checked(dlg, id);
        DialogDriver::Press(dlg, IDOK);
    });
    EntDlg dlg;
    dlg.Run(Instance(), nullptr, map, 2);
    // The capital X1 to Y2 tell this set of labels from the x1 to y2 of Wander rect.
    EXPECT_EQ(labels, (std::vector<std::string>{"WHAT THE BLOODY FUCK?!", "Delay", "X1", "Y1", "X2", "Y2"}));
    EXPECT_FALSE(anyChecked);
    map.GetEntity(e, 2);
    // With no button checked there is no choice to store, so OK has to leave the 7 as it was and
    // not fall back to a default.
    EXPECT_EQ(e.movement, 7);
}

TEST(EntDlg, ArrowsStoreTheShownEntityAndStepWithoutWrapping) {
    Map map = ThreeEntities();
    DialogDriver driver;
    std::vector<std::string> seen;
    driver.Then([&](HWND dlg) {
        auto note = [&] {
            // Index and name are noted together, so a step that changes the caption but not the
            // fields, or the reverse, is seen.
            seen.push_back(DialogDriver::GetText(dlg, IDC_ENT_INDEX) + " " + DialogDriver::GetText(dlg, IDC_ENT_NAME));
        };
        // No Apply follows: the Next command itself has to store this name before it shows entity
        // 1.
        DialogDriver::SetText(dlg, IDC_ENT_NAME, "first");
        Command(dlg, IDC_ENT_NEXT);
        note();
        Command(dlg, IDC_ENT_NEXT);
        note();
        Command(dlg, IDC_ENT_NEXT);  // no entity after the last
        note();
        // Two steps with a single note after them, from 2 over 1 to 0. The whole walk is 0, 1, 2,
        // 2, 1, 0, 0 and leaves five notes.
        Command(dlg, IDC_ENT_PREVIOUS);
        Command(dlg, IDC_ENT_PREVIOUS);
        note();
        Command(dlg, IDC_ENT_PREVIOUS);  // none before the first
        note();
        // Leaving with Cancel means that "first" can have reached the map only through the arrows.
        DialogDriver::Press(dlg, IDCANCEL);
    });
    EntDlg dlg;
    dlg.Run(Instance(), nullptr, map, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"Entity 1 e1", "Entity 2 e2", "Entity 2 e2", "Entity 0 first",
                                              "Entity 0 first"}));
    Entity e;
    map.GetEntity(e, 0);
    EXPECT_STREQ(e.name.text, "first");
}

TEST(EntDlg, DeleteAsksInABoxOfItsOwnAndOnlyYesDeletes) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        Map map = ThreeEntities();
        DialogDriver driver;
        HWND dialog = nullptr;
        HWND boxOwner = nullptr;
        bool dialogEnabled = true;
        driver.Then([&](HWND dlg) {
            dialog = dlg;
            // Posted, so the question opens from the dialog's own loop after this action has
            // returned. The second queued action then meets the box.
            DialogDriver::Press(dlg, IDC_ENT_DELETE);
        });
        driver.Then([&](HWND box) {
            boxOwner = GetWindow(box, GW_OWNER);
            dialogEnabled = IsWindowEnabled(dialog) != FALSE;
            // The box's answer is posted ahead of the dialog's cancel, so the box is answered
            // first. After Yes nothing more is posted: the dialog has to close by itself, or Run
            // would not return normally.
            DialogDriver::Press(box, yes ? IDYES : IDNO);
            // After No the dialog is still open; close it.
            if (!yes) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        EntDlg dlg;
        dlg.Run(Instance(), nullptr, map, 1);
        EXPECT_EQ(driver.Pending(), 0u);
        ASSERT_EQ(driver.captions.size(), 2u);
        EXPECT_EQ(driver.captions[1], "You sure?");
        EXPECT_EQ(driver.texts[1], "You are about to completely destroy this entity.\r\nAre you sure you want to proceed?");
        // The box must belong to the dialog and keep it disabled, so that the entity cannot be
        // edited while the question is open.
        EXPECT_EQ(boxOwner, dialog);
        EXPECT_FALSE(dialogEnabled);
        ASSERT_EQ(map.EntityCount(), yes ? 2 : 3);
        Entity e;
        map.GetEntity(e, 1);
        // Deleting entity 1 moves the last one down, so index 1 then holds "e2"; after No it still
        // holds "e1".
        EXPECT_STREQ(e.name.text, yes ? "e2" : "e1");
    }
}

TEST(EntDlg, TextFieldsHoldAndReturn1023Characters) {
    Map map = ThreeEntities();
    const std::string script(1023, 'q');
    Entity e;
    map.GetEntity(e, 0);
    e.movementScript = script.c_str();
    // 303 characters with a distinct ending, so that a text cut short on the way is noticed.
    e.activationScript = (std::string(300, 'a') + "end").c_str();
    map.SetEntity(e, 0);
    DialogDriver driver;
    LRESULT limit = 0;
    driver.Then([&](HWND dlg) {
        limit = SendDlgItemMessageA(dlg, IDC_ENT_NAME, EM_GETLIMITTEXT, 0, 0);
        // Nothing is edited: OK alone takes both scripts from the record through the controls and
        // back, and they must return whole.
        DialogDriver::Press(dlg, IDOK);
    });
    EntDlg dlg;
    dlg.Run(Instance(), nullptr, map, 0);
    EXPECT_EQ(limit, 1023);
    map.GetEntity(e, 0);
    EXPECT_EQ(std::string(e.movementScript.text), script);
    EXPECT_EQ(std::string(e.activationScript.text), std::string(300, 'a') + "end");
}

}  // namespace
