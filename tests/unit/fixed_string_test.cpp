/*
 * Tests a fixed-capacity string, a printf-style formatter and a number parser mainly at their
 * limits: text longer than 1023 characters, positions outside the text and values beyond the range
 * of int. Expected results are written out as literals, so changing a limit means changing them
 * here too.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/fixed_string.h"
#include "core/format_text.h"

TEST(FixedString, StoresAtMost1023CharactersAndNullAsMarker) {
    std::string longText(2000, 'x');
    FixedString s(longText.c_str());
    EXPECT_EQ(s.Length(), 1023);
    EXPECT_EQ(s.text[1023], 0);
    FixedString n(static_cast<const char*>(nullptr));
    EXPECT_STREQ(n.text, "<NULL>");
}

TEST(FixedString, CharacterAtOutsideTextIsZero) {
    FixedString s("abc");
    EXPECT_EQ(s.At(0), 'a');
    EXPECT_EQ(s.At(2), 'c');
    EXPECT_EQ(s.At(3), 0);
    EXPECT_EQ(s.At(-1), 0);
    EXPECT_EQ(s.At(5000), 0);
}

TEST(FixedString, PartsClampToTheText) {
    struct Case { const char* what; FixedString got; const char* want; };
    FixedString s("Gridlark");
    // A negative start moves to 0 but keeps the full count: Mid(-2, 3) is "Gri", not "G".
    Case cases[] = {
        {"left 4", s.Left(4), "Grid"},
        {"left beyond", s.Left(100), "Gridlark"},
        {"left negative", s.Left(-3), ""},
        {"right 4", s.Right(4), "lark"},
        {"right beyond", s.Right(50), "Gridlark"},
        {"mid", s.Mid(2, 3), "idl"},
        {"mid past end", s.Mid(6, 10), "rk"},
        {"mid start beyond", s.Mid(20, 2), ""},
        {"mid negative start", s.Mid(-2, 3), "Gri"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.got.text, c.want) << c.what;
}

TEST(FixedString, AppendAndInsertCutAt1023) {
    // 1022 characters leave room for exactly one more, so 'b' lands at index 1022 and 'c' is
    // dropped.
    std::string almost(1022, 'a');
    FixedString s(almost.c_str());
    s.Append('b');
    s.Append('c');
    EXPECT_EQ(s.Length(), 1023);
    EXPECT_EQ(s.At(1022), 'b');

    FixedString t(almost.c_str());
    // 3 + 1022 is 1025, so the last two old characters fall off and the inserted text stays whole.
    t.Insert(0, "XYZ");
    EXPECT_EQ(t.Length(), 1023);
    EXPECT_EQ(t.Left(3), "XYZ");

    FixedString u("held");
    u.Insert(2, "--");
    EXPECT_EQ(u, "he--ld");
    EXPECT_EQ(FixedString("map") + ".vsp", "map.vsp");
}

TEST(FixedString, CaseConversionIsAsciiOnly) {
    FixedString s("Mixed 12 \xC4z");
    EXPECT_EQ(s.Upper(), "MIXED 12 \xC4Z");
    EXPECT_EQ(s.Lower(), "mixed 12 \xC4z");
    EXPECT_FALSE(FixedString("abc") == "ABC");
}

TEST(FormatText, CutsLongOutputAtBufferSize) {
    // The full output would be 2047 characters; the cut comes just before the dash.
    std::string arg(1023, 'q');
    const char* out = FormatText("%s-%s", arg.c_str(), arg.c_str());
    EXPECT_EQ(std::string(out), std::string(1023, 'q'));
    EXPECT_STREQ(FormatText("(%i,%i)", 3, -4), "(3,-4)");
}

TEST(ParseNumber, FollowsTheConfigurationRules) {
    struct Case { const char* text; int want; };
    // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int.
    Case cases[] = {
        {"640", 640}, {"  -12abc", -12}, {"+7", 7}, {"abc", 0}, {"", 0},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.want) << c.text;
}
