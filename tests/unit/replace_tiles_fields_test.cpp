// The Replace Tiles dialog's fields: what counts as a tile number.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/replace_tiles_fields.h"

namespace {

TEST(ReplaceTilesFields, BothFieldsMustHoldATileNumber) {
    struct Case {
        const char* from;
        const char* to;
        bool ok;
        uint32_t wantFrom, wantTo;
    } cases[] = {
        {"3", "17", true, 3, 17},
        {" 0 ", "4294967295", true, 0, 4294967295u},
        {"", "5", false, 0, 0},  // empty is no tile 0
        {"5", "  ", false, 0, 0},
        {"12a", "5", false, 0, 0},
        {"-1", "5", false, 0, 0},
        {"5", "4294967296", false, 0, 0},  // beyond 32 bits
        {"5", "99999999999999999999999", false, 0, 0},
    };
    for (const Case& c : cases) {
        ReplaceTilesFields f;
        std::string problem;
        EXPECT_EQ(f.Read(c.from, c.to, true, problem), c.ok) << c.from << " / " << c.to;
        // What was typed comes back when the dialog opens again.
        EXPECT_EQ(f.fromText, c.from);
        EXPECT_EQ(f.toText, c.to);
        EXPECT_TRUE(f.allLayers);
        if (c.ok) {
            EXPECT_EQ(f.from, c.wantFrom);
            EXPECT_EQ(f.to, c.wantTo);
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_EQ(problem, ReplaceTilesFields::kNotANumber);
        }
    }
}

}  // namespace
