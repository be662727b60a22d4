#pragma once
// The zone properties dialog's logic: one zone record shown at a time, by
// number; the number one past the last record shows an empty zone, and
// storing it with any text appends it (Map::SetZoneInfo), which is how zone
// records are created.
//
//   ZoneFields f{&map, view.currentZone};
//   f.Load(); show f.zone and f.Label()
//   on Apply / OK: f.Read(...); f.Store(); show f.Label() again
//   on "<" / ">": f.Read(...); f.StepBack() / f.StepForward(); show again
#include <cstdint>

#include "core/map.h"

struct ZoneFields {
    Map* map = nullptr;     // the edited map, not owned
    int32_t zoneIndex = 0;  // number of the shown zone
    Zone zone;              // working copy of the shown record

    // Reloads the shown record from the map (an empty zone past the end);
    // edits not yet stored are dropped.
    void Load();
    // The fields as the dialog holds them: the four texts whole (up to 1023
    // characters), chance and delay as unsigned decimal numbers (no number
    // reads as 0).
    void Read(const char* name, const char* description, const char* script, const char* entityScript,
              const char* chance, const char* delay, bool adjacentActivation);
    // Writes the working copy to the shown number. A record past the end is
    // appended when one of its texts is not empty; the dialog then shows
    // the number it was appended as, so a second store cannot append it
    // again.
    void Store();
    // Store, then the previous zone (from 0: the last record) / the next
    // one (from the last record: the empty slot; from there: 0), counted
    // after the store.
    void StepBack();
    void StepForward();
    // "Zone: 3" (formatted with FormatText).
    const char* Label() const;
};
