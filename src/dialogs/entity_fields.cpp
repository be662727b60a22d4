/*
 * Moves an entity between the map, a working copy and the texts and flags a dialog shows. Open and
 * Step read a record into the working copy, and ShowEntity turns it into control contents. Apply
 * goes the other way, through StoreEntity and then into the map. Edits live only in the control
 * contents until StoreEntity runs, so another ShowEntity before that overwrites them.
 */
#include "dialogs/entity_fields.h"

#include "core/dialog_fields.h"
#include "core/format_text.h"

namespace {

// Goes through uint32_t so that a negative value keeps its 32 bits: -1 becomes "4294967295".
FixedString Unsigned(int32_t value) { return FormatText("%u", static_cast<unsigned>(static_cast<uint32_t>(value))); }

struct Pattern {
    int movement;
    const char* labels[EntityFields::kLabels];
};

// The labels each movement pattern gives the six retitled fields.
constexpr Pattern kPatterns[] = {
    {0, {"", "", "", "", "", ""}},
    {1, {"Steps", "Delay", "", "", "", ""}},
    {2, {"Steps", "Delay", "x1", "y1", "x2", "y2"}},
    {3, {"Steps", "Delay", "Zone", "", "", ""}},
    {4, {"", "", "", "", "", ""}},
};

}  // namespace

// Keeps a pointer to the map, which must therefore outlive the use of these fields.
void EntityFields::Open(Map& m, int index) {
    map = &m;
    entityIndex = index;
    m.GetEntity(entity, index);
    ShowEntity();
}

void EntityFields::ShowEntity() {
    name = entity.name;
    sprite = entity.sprite;
    activationScript = entity.activationScript;
    movementScript = entity.movementScript;
    wanderZone = entity.wanderZone;
    chaseTarget = entity.chaseTarget;
    x = Unsigned(entity.x);
    y = Unsigned(entity.y);
    speed = Unsigned(entity.speed);
    steps = Unsigned(entity.steps);
    delay = Unsigned(entity.delay);
    x1 = Unsigned(entity.x1);
    y1 = Unsigned(entity.y1);
    x2 = Unsigned(entity.x2);
    y2 = Unsigned(entity.y2);
    chaseDistance = Unsigned(entity.chaseDistance);
    // Any non-zero flag shows as checked, and StoreEntity writes it back as 1, so a stored 5
    // becomes 1.
    obstructedByMap = entity.obstructedByMap != 0;
    obstructedByEntities = entity.obstructedByEntities != 0;
    obstructsEntities = entity.obstructsEntities != 0;
    indexLabel = FormatText("Entity %i", entityIndex);
    activatesWhenAdjacent = entity.adjacentActivation != 0;
    // Stays -1 unless the table below lists the movement.
    checkedMovement = -1;
    for (const Pattern& p : kPatterns) {
        if (p.movement != entity.movement) continue;
        checkedMovement = p.movement;
        for (int i = 0; i < kLabels; ++i) labels[i] = p.labels[i];
        return;
    }
    labels[0] = kUnknownMovementLabel;
}

void EntityFields::StoreEntity() {
    entity.name = name;
    entity.sprite = sprite;
    entity.movementScript = movementScript;
    entity.activationScript = activationScript;
    entity.wanderZone = wanderZone;
    entity.chaseTarget = chaseTarget;
    entity.x = ReadUnsignedField(x);
    entity.y = ReadUnsignedField(y);
    entity.speed = ReadUnsignedField(speed);
    entity.steps = ReadUnsignedField(steps);
    entity.delay = ReadUnsignedField(delay);
    entity.x1 = ReadUnsignedField(x1);
    entity.y1 = ReadUnsignedField(y1);
    entity.x2 = ReadUnsignedField(x2);
    entity.y2 = ReadUnsignedField(y2);
    entity.chaseDistance = ReadUnsignedField(chaseDistance);
    entity.adjacentActivation = activatesWhenAdjacent ? 1 : 0;
    entity.obstructedByMap = obstructedByMap ? 1 : 0;
    entity.obstructedByEntities = obstructedByEntities ? 1 : 0;
    entity.obstructsEntities = obstructsEntities ? 1 : 0;
}

// Without a map only the working copy is updated.
void EntityFields::Apply() {
    StoreEntity();
    if (map) map->SetEntity(entity, entityIndex);
}

void EntityFields::ChooseMovement(int movement) {
    entity.movement = movement;
    ShowEntity();
}

bool EntityFields::Step(int delta) {
    Apply();
    if (!map) return false;
    // Added in 64 bits so that a large delta cannot overflow. From index 0, a delta of -1 gives -1
    // and is refused, but the edits have already been applied.
    const int64_t next = int64_t{entityIndex} + delta;
    if (next < 0 || next >= map->EntityCount()) return false;
    entityIndex = static_cast<int>(next);
    map->GetEntity(entity, entityIndex);
    ShowEntity();
    return true;
}

// The index and the working copy stay as they were, so Open has to run before the fields are used
// for another entity.
void EntityFields::Delete() {
    if (map) map->DeleteEntity(entityIndex);
}
