/*
 * Checks how typed text becomes the numbers of an animation strand, and which tile a strand shows
 * at a given frame. VspAnimFields works on one entry of a tileset's table: LoadStrand fills its
 * working copy, and StoreStrand parses three texts and writes them back. The preview functions
 * take a strand by value and need no tileset.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tileset/vsp_anim_fields.h"
#include "tileset/vsp.h"

namespace {

TEST(VspAnimFields, FieldsReadAsUnsignedNumbersKeptModulo65536) {
    struct Case { const char* text; uint16_t value; };
    // Large numbers wrap as 16-bit values do: 70000 - 65536 = 4464. Text that does not start with
    // a number, and a null pointer, give 0, while a leading blank or trailing letters do no harm.
    const Case cases[] = {
        {"12", 12},       {"0", 0},           {"65535", 65535},     {"65536", 0},
        {"65537", 1},     {"70000", 4464},    {"123456789012", 6676}, {"-5", 0},
        {"abc", 0},       {"", 0},            {" 7", 7},             {"12abc", 12},
        {"+3", 0},        {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadStrandNumber(c.text), c.value) << (c.text ? c.text : "(null)");
}

TEST(VspAnimFields, StoringKeepsModeAndReservedBytes) {
    Vsp vsp;
    vsp.anims[4] = VspAnim{1, 2, 3, 0xBEEF, 7};
    VspAnimFields f;
    f.vsp = &vsp;
    f.strandIndex = 4;
    f.LoadStrand();
    EXPECT_EQ(f.strand.mode, 7);
    // 65546 wraps to 10 and "x" reads as 0, so the stored values show that the texts went through
    // the same parsing as above.
    f.StoreStrand("10", "65546", "x");
    const VspAnim& a = vsp.anims[4];
    EXPECT_EQ(a.first, 10);
    EXPECT_EQ(a.last, 10);
    EXPECT_EQ(a.delay, 0);
    EXPECT_EQ(a.reserved, 0xBEEF);
    EXPECT_EQ(a.mode, 7);
    // Nothing else of the table moved.
    for (int i = 0; i < Vsp::kAnimCount; ++i) {
        if (i != 4) {
            EXPECT_EQ(vsp.anims[i].first | vsp.anims[i].last | vsp.anims[i].delay, 0) << i;
        }
    }
}

TEST(VspAnimFields, SteppingWrapsAtBothEnds) {
    struct Case { int from; bool forward; int to; };
    // The table has 100 strands, so the index runs from 0 to 99.
    const Case cases[] = {{0, false, 99}, {99, true, 0}, {0, true, 1}, {50, false, 49}};
    for (const Case& c : cases) {
        VspAnimFields f;
        f.strandIndex = c.from;
        if (c.forward) f.StepForward();
        else f.StepBack();
        EXPECT_EQ(f.strandIndex, c.to) << c.from << (c.forward ? " >" : " <");
    }
}

TEST(StrandPreview, FramesFollowTheMode) {
    struct Case { VspAnim strand; std::vector<int> tiles; };
    const Case cases[] = {
        {{2, 4, 1, 0, 0}, {2, 3, 4, 2, 3}},        // Forward
        {{2, 4, 1, 0, 1}, {4, 3, 2, 4, 3}},        // Backwards
        {{2, 4, 1, 0, 3}, {2, 3, 4, 3, 2, 3, 4}},  // Back and Forth
        {{5, 3, 1, 0, 0}, {5, 4, 3, 5}},           // first above last runs downwards
        {{6, 6, 1, 0, 3}, {6, 6, 6}},
        {{2, 9, 1, 0, 7}, {2, 2, 2}},              // unknown mode: the first tile
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        for (uint32_t f = 0; f < c.tiles.size(); ++f) got.push_back(StrandFrameTile(c.strand, f, 1));
        EXPECT_EQ(got, c.tiles) << "mode " << c.strand.mode << " " << c.strand.first << ".." << c.strand.last;
    }
    // Random: every frame within the strand, and not one tile all along.
    std::set<int> seen;
    // The third argument stays fixed while the frame number varies. Over 200 frames all four tiles
    // from 10 to 13 must turn up.
    for (uint32_t f = 0; f < 200; ++f) {
        const int t = StrandFrameTile(VspAnim{10, 13, 1, 0, 2}, f, 42);
        EXPECT_GE(t, 10);
        EXPECT_LE(t, 13);
        seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 4u);
    // The delay counts in units of 10 ms, so 25 gives 250. A delay of 0 still gives 10 ms, which
    // keeps a frame from lasting no time.
    EXPECT_EQ(StrandFrameMilliseconds(VspAnim{0, 0, 25, 0, 0}), 250);
    EXPECT_EQ(StrandFrameMilliseconds(VspAnim{0, 0, 0, 0, 0}), 10);
}

}  // namespace
