// The entity properties dialog's show, store, pattern, step and delete
// logic, without its window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/map.h"
#include "dialogs/entity_fields.h"
#include "unit/map_compare.h"

namespace {

// Three entities with every field set; entity k is named "e<k>".
Map ThreeEntities() {
    Map map;
    for (int k = 0; k < 3; ++k) {
        // Position and speed depend on k, so a mix-up of two entities shows in the numbers as well
        // as in the name: entity 2 sits at (20, 40) with speed 52.
        const int i = map.AddEntity(10 * k, 20 * k);
        Entity e;
        map.GetEntity(e, i);
        const char* const names[] = {"e0", "e1", "e2"};
        e.name = names[k];
        e.speed = 50 + k;
        e.extra = 77;
        e.sprite = "hero.chr";
        e.activationScript = "talk";
        e.movementScript = "L1R1";
        e.movement = 2;
        e.steps = 3;
        e.delay = 4;
        e.x1 = 5;
        e.y1 = 6;
        e.x2 = 7;
        e.y2 = 8;
        e.obstructedByMap = 1;
        e.obstructedByEntities = 0;
        e.obstructsEntities = 1;
        e.adjacentActivation = 1;
        e.wanderZone = "meadow";
        e.chaseTarget = "player";
        e.chaseDistance = 9;
        map.SetEntity(e, i);
    }
    return map;
}

// Copies the labels into standard strings so that a whole row compares, and prints on failure, in
// one go.
std::vector<std::string> Labels(const EntityFields& f) {
    std::vector<std::string> out;
    for (const FixedString& l : f.labels) out.push_back(l.text);
    return out;
}

TEST(EntityFields, ShowFillsEveryControlFromTheRecord) {
    Map map = ThreeEntities();
    Entity e;
    map.GetEntity(e, 2);
    // In 32 bits, -5 reads as 4294967296 - 5 = 4294967291, the text expected for x below.
    e.x = -5;  // shown as the unsigned number of the same bits
    map.SetEntity(e, 2);
    EntityFields f;
    f.Open(map, 2);
    const std::vector<std::string> texts = {f.name.text,  f.x.text,     f.y.text,  f.speed.text, f.steps.text,
                                            f.delay.text, f.x1.text,    f.y1.text, f.x2.text,    f.y2.text,
                                            f.sprite.text, f.activationScript.text, f.movementScript.text,
                                            f.wanderZone.text, f.chaseTarget.text, f.chaseDistance.text};
    EXPECT_EQ(texts, (std::vector<std::string>{"e2", "4294967291", "40", "52", "3", "4", "5", "6", "7", "8",
                                               "hero.chr", "talk", "L1R1", "meadow", "player", "9"}));
    EXPECT_TRUE(f.obstructedByMap);
    EXPECT_FALSE(f.obstructedByEntities);
    EXPECT_TRUE(f.obstructsEntities);
    EXPECT_TRUE(f.activatesWhenAdjacent);
    EXPECT_EQ(f.checkedMovement, 2);
    EXPECT_STREQ(f.indexLabel.text, "Entity 2");
}

TEST(EntityFields, TheMovementPatternRetitlesTheSixLabels) {
    using L = std::vector<std::string>;
    // The movement stored in the record, the button expected to be checked (-1 for none) and the
    // six labels in order.
    struct Case {
        int movement;
        int checked;
        L labels;
    } cases[] = {
        {0, 0, {"", "", "", "", "", ""}},
        {1, 1, {"Steps", "Delay", "", "", "", ""}},
        {2, 2, {"Steps", "Delay", "x1", "y1", "x2", "y2"}},
        {3, 3, {"Steps", "Delay", "Zone", "", "", ""}},
        {4, 4, {"", "", "", "", "", ""}},
        // No button for it: the first label says so, the others keep what
        // the template shows.
        {7, -1, {"WHAT THE BLOODY FUCK?!", "Delay", "X1", "Y1", "X2", "Y2"}},
        {-1, -1, {"WHAT THE BLOODY FUCK?!", "Delay", "X1", "Y1", "X2", "Y2"}},
    };
    for (const Case& c : cases) {
        Map map;
        map.AddEntity(0, 0);
        Entity e;
        map.GetEntity(e, 0);
        e.movement = c.movement;
        map.SetEntity(e, 0);
        // Movements 7 and -1 leave five labels untouched, so a reused object could still show the
        // texts of the case before.
        EntityFields f;
        f.Open(map, 0);
        EXPECT_EQ(f.checkedMovement, c.checked) << c.movement;
        EXPECT_EQ(Labels(f), c.labels) << c.movement;
    }
}

TEST(EntityFields, OkWithoutEditsKeepsTheRecordEvenWithAnUnknownMovement) {
    Map map = ThreeEntities();
    Entity e, before;
    map.GetEntity(e, 1);
    // No button stands for 7. Apply has to keep the stored number and not derive one from the
    // checked button, which would be -1.
    e.movement = 7;
    map.SetEntity(e, 1);
    map.GetEntity(before, 1);
    EntityFields f;
    f.Open(map, 1);
    f.Apply();
    Entity after;
    map.GetEntity(after, 1);
    ExpectSameEntity(after, before);
    EXPECT_EQ(map.EntityCount(), 3);
}

// Text becomes a number by its leading digits: "12 pixels" gives 12, while "" and "abc" give 0.
// The largest unsigned value, 4294967295, comes back as -1, the reverse of how negative numbers
// are shown.
TEST(EntityFields, StoreReadsEveryControlButTheMovement) {
    Map map = ThreeEntities();
    EntityFields f;
    f.Open(map, 0);
    const std::string longScript(1023, 's');
    f.name = "guard";
    f.x = "";
    f.y = "12 pixels";
    f.speed = "4294967295";
    f.steps = "abc";
    f.movementScript = longScript.c_str();
    f.chaseDistance = "600";
    f.obstructedByMap = false;
    f.obstructedByEntities = true;
    f.activatesWhenAdjacent = false;
    // Collects the controls into the dialog's own record. The map still has "e0" until Apply
    // writes that record back.
    f.StoreEntity();
    Entity stored;
    map.GetEntity(stored, 0);
    EXPECT_STREQ(stored.name.text, "e0");  // the map waits for Apply
    f.Apply();
    map.GetEntity(stored, 0);
    EXPECT_STREQ(stored.name.text, "guard");
    EXPECT_EQ(stored.x, 0);
    EXPECT_EQ(stored.y, 12);
    EXPECT_EQ(stored.speed, -1);
    EXPECT_EQ(stored.steps, 0);
    EXPECT_EQ(std::string(stored.movementScript.text), longScript);
    EXPECT_EQ(stored.chaseDistance, 600);
    EXPECT_EQ(stored.obstructedByMap, 0);
    EXPECT_EQ(stored.obstructedByEntities, 1);
    EXPECT_EQ(stored.adjacentActivation, 0);
    // Storing leaves the movement and the extra value as they were; a pattern changes through
    // ChooseMovement instead.
    EXPECT_EQ(stored.movement, 2);
    EXPECT_EQ(stored.extra, 77);
    EXPECT_STREQ(stored.wanderZone.text, "meadow");
}

TEST(EntityFields, ChoosingAPatternDropsEditsNotYetApplied) {
    Map map = ThreeEntities();
    EntityFields f;
    f.Open(map, 0);
    f.name = "renamed";
    // Refills the controls from the dialog's record. The new name was typed but not stored with
    // StoreEntity, so it is lost and "e0" returns.
    f.ChooseMovement(1);
    EXPECT_STREQ(f.name.text, "e0");
    EXPECT_EQ(f.checkedMovement, 1);
    EXPECT_EQ(Labels(f), (std::vector<std::string>{"Steps", "Delay", "", "", "", ""}));
    f.ChooseMovement(0);
    EXPECT_EQ(Labels(f), (std::vector<std::string>{"", "", "", "", "", ""}));
    // Wander zone is 3, Wander rect 2: whatever the button order, the value.
    f.ChooseMovement(3);
    EXPECT_EQ(f.labels[2], "Zone");
    Entity e;
    map.GetEntity(e, 0);
    // The dialog's record already has pattern 3, while the map still has the 2 it was opened with.
    EXPECT_EQ(e.movement, 2);  // not stored until Apply or OK
    f.Apply();
    map.GetEntity(e, 0);
    EXPECT_EQ(e.movement, 3);
}

TEST(EntityFields, StepsStoreTheShownEntityThenShowTheNeighbourWithoutWrapping) {
    Map map = ThreeEntities();
    EntityFields f;
    f.Open(map, 1);
    f.name = "middle";
    // Storing comes first and moving second; the other way round, "middle" would land in entity 2
    // or be lost.
    EXPECT_TRUE(f.Step(+1));
    EXPECT_EQ(f.entityIndex, 2);
    EXPECT_STREQ(f.indexLabel.text, "Entity 2");
    EXPECT_STREQ(f.name.text, "e2");
    Entity e;
    map.GetEntity(e, 1);
    EXPECT_STREQ(e.name.text, "middle");

    // Past the last: stored, but the same entity stays.
    f.name = "last";
    // The return value tells whether the dialog moved, not whether it stored: at the last entity
    // it is false, yet "last" reaches the map.
    EXPECT_FALSE(f.Step(+1));
    EXPECT_EQ(f.entityIndex, 2);
    EXPECT_STREQ(f.indexLabel.text, "Entity 2");
    map.GetEntity(e, 2);
    EXPECT_STREQ(e.name.text, "last");

    EXPECT_TRUE(f.Step(-1));
    EXPECT_TRUE(f.Step(-1));
    EXPECT_STREQ(f.indexLabel.text, "Entity 0");
    EXPECT_STREQ(f.name.text, "e0");
    // Index 0 is the lower end. Wrapping would show entity 2, and an unchecked step would give
    // index -1.
    EXPECT_FALSE(f.Step(-1));
    EXPECT_EQ(f.entityIndex, 0);
    EXPECT_EQ(map.EntityCount(), 3);
}

TEST(EntityFields, DeleteRemovesTheShownEntityAndTheNextMovesUp) {
    Map map = ThreeEntities();
    EntityFields f;
    f.Open(map, 1);
    f.Delete();
    ASSERT_EQ(map.EntityCount(), 2);
    Entity e;
    // Former entity 2 now has index 1, so an index kept from before the deletion refers to a
    // different entity or to none.
    map.GetEntity(e, 1);
    EXPECT_STREQ(e.name.text, "e2");
    map.GetEntity(e, 0);
    EXPECT_STREQ(e.name.text, "e0");
}

}  // namespace
