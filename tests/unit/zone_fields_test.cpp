// The zone properties dialog's stepping, storing and zone creation.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/map.h"
#include "dialogs/zone_fields.h"

namespace {

// A map with zones named "z0", "z1", ...
Map ZonedMap(int count) {
    Map map;
    for (int i = 0; i < count; ++i) {
        Zone z;
        char name[16];
        snprintf(name, sizeof name, "z%d", i);
        z.name = name;
        // The chance equals the index, so a test can tell by number as well as by name which
        // record it is looking at.
        z.chance = i;
        map.SetZoneInfo(z, i);
    }
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and would not
    // compile in a function that returns a Map.
    EXPECT_EQ(map.ZoneCount(), count);
    return map;
}

// Opens the fields on `index` as the dialog does.
ZoneFields Open(Map& map, int index) {
    ZoneFields f;
    // The fields keep a pointer to the caller's map, so that map must outlive the returned object.
    f.map = &map;
    f.zoneIndex = index;
    f.Load();
    return f;
}

// Presses "<" or ">" without editing: the shown record is read back as is.
void Step(ZoneFields& f, bool forward) {
    // The texts and numbers come from a copy, so they hold the values shown before the call
    // whatever Read does to f.zone. The two numbers go back as text because Read takes them as
    // typed input.
    const Zone z = f.zone;
    f.Read(z.name, z.description, z.script, z.entityScript, std::to_string(z.chance).c_str(),
           std::to_string(z.delay).c_str(), z.adjacentActivation != 0);
    if (forward) f.StepForward();
    else f.StepBack();
}

TEST(ZoneFields, StepsThroughTheRecordsAndTheEmptySlot) {
    Map map = ZonedMap(3);
    // Three records take indexes 0 to 2 and the empty slot is 3. Going forward visits the slot (2,
    // 3, 0), while going back from 0 skips it and lands on 2.
    ZoneFields f = Open(map, 2);
    EXPECT_STREQ(f.zone.name.text, "z2");
    Step(f, true);
    EXPECT_EQ(f.zoneIndex, 3);
    EXPECT_STREQ(f.Label(), "Zone: 3");
    EXPECT_STREQ(f.zone.name.text, "");
    Step(f, true);  // from the empty slot back to 0
    EXPECT_EQ(f.zoneIndex, 0);
    EXPECT_STREQ(f.zone.name.text, "z0");
    Step(f, false);  // from 0 to the last record
    EXPECT_EQ(f.zoneIndex, 2);
    EXPECT_STREQ(f.zone.name.text, "z2");
    Step(f, false);
    EXPECT_EQ(f.zoneIndex, 1);
    EXPECT_EQ(f.zone.chance, 1);
    EXPECT_EQ(map.ZoneCount(), 3);  // the empty slot was never stored
}

TEST(ZoneFields, MapWithoutZonesStaysOnZeroUntilATextIsStored) {
    Map map = ZonedMap(0);
    ZoneFields f = Open(map, 0);
    f.Read("", "", "", "", "50", "3", true);  // numbers alone create nothing
    // With no records, index 0 is itself the empty slot, so both directions must stay there.
    f.StepForward();
    EXPECT_EQ(f.zoneIndex, 0);
    f.StepBack();
    EXPECT_EQ(f.zoneIndex, 0);
    EXPECT_EQ(map.ZoneCount(), 0);
    // A script alone is enough to create the record; the name may stay empty.
    f.Read("", "", "enter_cave", "", "", "", false);
    f.Store();
    // Fatal on failure, since the next line indexes the record.
    ASSERT_EQ(map.ZoneCount(), 1);
    EXPECT_STREQ(map.zones[0].script.text, "enter_cave");
}

TEST(ZoneFields, NamingTheEmptySlotAndSteppingCreatesTheZoneAndMovesOn) {
    Map map = ZonedMap(3);
    ZoneFields f = Open(map, 3);
    f.Read("Lava", "hot floor", "burn", "melt", "75", "12", true);
    // There is no call to Store here: the step itself must store the edits before it moves.
    f.StepForward();
    ASSERT_EQ(map.ZoneCount(), 4);
    const Zone& z = map.zones[3];
    EXPECT_STREQ(z.name.text, "Lava");
    EXPECT_STREQ(z.description.text, "hot floor");
    EXPECT_STREQ(z.script.text, "burn");
    EXPECT_STREQ(z.entityScript.text, "melt");
    EXPECT_EQ(z.chance, 75);
    EXPECT_EQ(z.delay, 12);
    EXPECT_EQ(z.adjacentActivation, 1);
    // The append raised the count from 3 to 4, so the step lands on slot 4 instead of wrapping to
    // 0.
    EXPECT_EQ(f.zoneIndex, 4);  // the next empty slot
    EXPECT_STREQ(f.zone.name.text, "");
}

TEST(ZoneFields, NumberPastTheEmptySlotBecomesTheAppendedNumber) {
    Map map = ZonedMap(3);
    ZoneFields f = Open(map, 7);
    EXPECT_STREQ(f.Label(), "Zone: 7");
    f.Read("", "", "", "", "9", "9", false);
    f.Store();  // nothing to append yet: the number stays
    EXPECT_EQ(f.zoneIndex, 7);
    EXPECT_EQ(map.ZoneCount(), 3);
    f.Read("Pit", "", "", "", "", "", false);
    f.Store();
    ASSERT_EQ(map.ZoneCount(), 4);
    // The record is appended at the old count, 3, and the fields' own index follows it down from
    // 7.
    EXPECT_EQ(f.zoneIndex, 3);
    EXPECT_STREQ(f.Label(), "Zone: 3");
    // A second store replaces that record instead of appending it again.
    f.Read("Pit2", "", "", "", "", "", false);
    f.Store();
    EXPECT_EQ(map.ZoneCount(), 4);
    EXPECT_STREQ(map.zones[3].name.text, "Pit2");
}

TEST(ZoneFields, ClearedTextsReplaceTheRecordAndLongTextsAreKeptWhole) {
    Map map = ZonedMap(2);
    ZoneFields f = Open(map, 1);
    // On an existing record empty texts are stored, unlike on the empty slot. The blank chance
    // replaces the 1 that ZonedMap gave this record with 0.
    f.Read("", "", "", "", "", "", false);
    f.Store();
    ASSERT_EQ(map.ZoneCount(), 2);
    EXPECT_STREQ(map.zones[1].name.text, "");
    EXPECT_EQ(map.zones[1].chance, 0);

    const std::string script(900, 's');
    // The 900 characters must survive whole, while 1500 are cut to 1023. The chance 4294967295 is
    // 2^32 - 1 and comes back as -1, and a delay that is no number becomes 0.
    f.Read("n", "d", script.c_str(), std::string(1500, 'e').c_str(), "4294967295", "x", false);
    f.Store();
    EXPECT_EQ(std::string(map.zones[1].script.text), script);
    EXPECT_EQ(map.zones[1].entityScript.Length(), 1023);
    EXPECT_EQ(map.zones[1].chance, -1);
    EXPECT_EQ(map.zones[1].delay, 0);
}

TEST(ZoneFields, LoadDropsEditsNotYetStored) {
    Map map = ZonedMap(1);
    ZoneFields f = Open(map, 0);
    f.Read("changed", "", "", "", "", "", false);
    // Read changes only the fields; the map keeps "z0" until a store or a step, so loading again
    // brings the old name back.
    f.Load();
    EXPECT_STREQ(f.zone.name.text, "z0");
    EXPECT_STREQ(map.zones[0].name.text, "z0");
}

}  // namespace
