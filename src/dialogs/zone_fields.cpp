/*
 * Keeps a working copy of one zone and the number it belongs to. Both step methods store first and
 * then choose the new number from the current record count, so a record appended by that store is
 * already counted.
 */
#include "dialogs/zone_fields.h"

#include "core/dialog_fields.h"
#include "core/format_text.h"

void ZoneFields::Load() { map->GetZoneInfo(zone, zoneIndex); }

void ZoneFields::Read(const char* name, const char* description, const char* script, const char* entityScript,
                      const char* chance, const char* delay, bool adjacentActivation) {
    zone.name = name ? name : "";
    zone.description = description ? description : "";
    zone.script = script ? script : "";
    zone.entityScript = entityScript ? entityScript : "";
    zone.chance = ReadUnsignedField(chance);
    zone.delay = ReadUnsignedField(delay);
    zone.adjacentActivation = adjacentActivation ? 1 : 0;
}

void ZoneFields::Store() {
    const int before = map->ZoneCount();
    map->SetZoneInfo(zone, zoneIndex);
    if (map->ZoneCount() > before) zoneIndex = map->ZoneCount() - 1;
}

void ZoneFields::StepBack() {
    Store();
    const int z = map->ZoneCount();
    // With 3 records, 0 goes to 2 and the empty slot 3 also goes to 2; with no records the number
    // stays 0.
    if (zoneIndex > 0 && z > 0) --zoneIndex;
    else zoneIndex = z > 0 ? z - 1 : 0;
    Load();
}

void ZoneFields::StepForward() {
    Store();
    // With 3 records, 2 goes to the empty slot 3, and 3 goes to 0.
    zoneIndex = zoneIndex < map->ZoneCount() ? zoneIndex + 1 : 0;
    Load();
}

const char* ZoneFields::Label() const { return FormatText("Zone: %d", static_cast<int>(zoneIndex)); }
