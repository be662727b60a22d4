#pragma once
// What the entity properties dialog shows, and how it stores, steps through
// and deletes entities. The dialog window (EntDlg) only copies these texts
// into its controls and back; everything else is here and tested natively.
#include <cstdint>

#include "core/fixed_string.h"
#include "core/map.h"

struct EntityFields {
    // The six labels a movement pattern retitles, in control order; they
    // start as the template shows them.
    static constexpr int kLabels = 6;
    static constexpr const char* kUnknownMovementLabel = "WHAT THE BLOODY FUCK?!";

    Map* map = nullptr;
    // The working copy of the record shown; the map changes only on a store.
    Entity entity;
    int entityIndex = 0;

    // The controls' contents. Numbers are shown as unsigned decimal texts.
    FixedString name, x, y, speed, steps, delay, sprite, activationScript, movementScript;
    FixedString x1, y1, x2, y2, wanderZone, chaseTarget, chaseDistance;
    bool obstructsEntities = false;
    bool obstructedByMap = false;
    bool obstructedByEntities = false;
    // "Entity activates when adjacent to the player" rather than "... when
    // the player activates it".
    bool activatesWhenAdjacent = false;
    // The movement whose pattern button is checked; -1 for none (a value
    // the editor has no button for).
    int checkedMovement = -1;
    FixedString labels[kLabels] = {"Steps", "Delay", "X1", "Y1", "X2", "Y2"};
    FixedString indexLabel = "Entity 0";

    // Reads entity `index` of `map` into the working copy and shows it.
    void Open(Map& map, int index);
    // Every control from the working copy. For a movement without a button
    // only the first label changes (to kUnknownMovementLabel).
    void ShowEntity();
    // Every control into the working copy, except the movement (the pattern
    // buttons set it) and `extra`; the map is not touched.
    void StoreEntity();
    // StoreEntity, then the working copy into the map (Apply and OK).
    void Apply();
    // A pattern button: the movement changes and every control is shown
    // again from the working copy, so edits not yet applied are dropped.
    void ChooseMovement(int movement);
    // "<" (-1) and ">" (+1): applies the entity shown, then shows the one
    // before or after it. There is none before the first or after the last:
    // false, and the entity shown stays.
    bool Step(int delta);
    // Removes the entity shown from the map.
    void Delete();
};
