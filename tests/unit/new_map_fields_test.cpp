// Reading the new-map dialog's fields and the number fields of every dialog.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/dialog_fields.h"
#include "dialogs/new_map_fields.h"

namespace {

// The text goes in as typed; the expected number is the signed 32-bit result after the unsigned
// reading.
struct NumberCase {
    const char* text;
    int32_t expected;
};

// Values from 2147483648 to 4294967295 are read whole and come out negative: "4294967291" is 2^32
// - 5, so it gives -5. A typed minus sign gives 0 instead, so "-5" and "4294967291" must not
// agree.
TEST(DialogFields, ReadsUnsignedDecimalTakenAsSigned) {
    const NumberCase cases[] = {
        {"100", 100},
        {"0", 0},
        {"", 0},
        {"abc", 0},
        {"  42", 42},
        {"\t9", 9},
        {"000123", 123},
        {"12abc", 12},        // digits up to the first other character
        {"16 ", 16},
        {"+7", 0},            // unsigned: a sign makes it no number
        {"-5", 0},
        {"-16", 0},
        {" -1", 0},
        {"-", 0},
        {"--5", 0},
        {"- 5", 0},
        {"4294967295", -1},   // all 32 bits taken as signed
        {"4294967291", -5},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MIN},
        {"4294967296", 0},    // beyond 32 bits: no number
        {"99999999999999999999999999", 0},
        {"-4294967296", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadUnsignedField(c.text), c.expected) << '"' << c.text << '"';
    // Null is checked apart from the table because the loop streams the text into its failure
    // message, and streaming a null char pointer is undefined.
    EXPECT_EQ(ReadUnsignedField(nullptr), 0);
}

TEST(DialogFields, TextFieldKeepsAtMost254Characters) {
    // The same string is written three times, so each read has to replace the earlier text
    // completely, ending with the empty text that null gives.
    FixedString out("old");
    std::string longName(300, 'x');
    ReadTextField(out, longName.c_str());
    EXPECT_EQ(out.Length(), kFieldTextMax);
    EXPECT_EQ(std::string(out.text), longName.substr(0, kFieldTextMax));
    ReadTextField(out, "tiles.vsp");
    EXPECT_STREQ(out.text, "tiles.vsp");
    ReadTextField(out, nullptr);
    EXPECT_STREQ(out.text, "");
}

TEST(NewMapFields, StartsWithTheDefaultsTheDialogShows) {
    NewMapFields f;
    EXPECT_FALSE(f.accepted);
    EXPECT_FALSE(f.loadVsp);
    EXPECT_STREQ(f.vspFileName.text, "");
    EXPECT_EQ(f.tileWidth, 16);
    EXPECT_EQ(f.tileHeight, 16);
    EXPECT_EQ(f.mapWidth, 100);
    EXPECT_EQ(f.mapHeight, 100);
    // 100 x 100 is 10000 tiles, well below the limit of 16777216.
    EXPECT_TRUE(f.MapSizeAllowed());
}

struct ReadCase {
    const char* tileW;
    const char* tileH;
    const char* mapW;
    const char* mapH;
    int32_t tileWidth, tileHeight, mapWidth, mapHeight;
};

TEST(NewMapFields, MapSidesBelowOneBecomeOneTileSizesStayAsTyped) {
    const ReadCase cases[] = {
        {"16", "16", "100", "100", 16, 16, 100, 100},
        {"16", "16", "0", "100", 16, 16, 1, 100},       // the other side is unaffected
        {"16", "16", "100", "0", 16, 16, 100, 1},
        {"16", "16", "abc", "", 16, 16, 1, 1},
        {"16", "16", "-3", "4294967295", 16, 16, 1, 1}, // negative after the 32-bit reading
        {"16", "16", "2147483648", "7", 16, 16, 1, 7},
        {"0", "abc", "5", "6", 0, 0, 5, 6},             // tile size not corrected
        {"-8", "4294967295", "5", "6", 0, -1, 5, 6},    // a sign is no number
        {" 32", "24px", "640", "480", 32, 24, 640, 480},
    };
    // A new object for each row keeps numbers read from an earlier row from satisfying a later
    // one.
    for (const auto& c : cases) {
        NewMapFields f;
        f.ReadFields(c.tileW, c.tileH, c.mapW, c.mapH, "");
        EXPECT_EQ(f.tileWidth, c.tileWidth) << c.tileW;
        EXPECT_EQ(f.tileHeight, c.tileHeight) << c.tileH;
        EXPECT_EQ(f.mapWidth, c.mapWidth) << c.mapW;
        EXPECT_EQ(f.mapHeight, c.mapHeight) << c.mapH;
    }
}

TEST(NewMapFields, ReadsTheFileNameButNotTheChoice) {
    NewMapFields f;
    // Both flags start out false, so they are set to true first; otherwise a ReadFields that reset
    // them would go unnoticed.
    f.accepted = true;
    f.loadVsp = true;
    // The name has 250 + 10 = 260 characters, so the cut at 254 falls inside "/tiles.vsp" and
    // leaves "/til" at the end.
    std::string longName = std::string(250, 'd') + "/tiles.vsp";
    f.ReadFields("16", "16", "10", "10", longName.c_str());
    EXPECT_EQ(std::string(f.vspFileName.text), longName.substr(0, 254));
    EXPECT_TRUE(f.accepted);
    EXPECT_TRUE(f.loadVsp);
}

// The limit applies to the product of the sides and is inclusive: 4096 x 4096 is exactly 16777216
// and passes, 4097 x 4096 is 16781312 and fails. The product needs more than 32 bits: 2147483647
// squared would wrap to 1 there and look allowed.
TEST(NewMapFields, MapSizeWithinTheMapLimits) {
    struct { const char* w; const char* h; bool allowed; } cases[] = {
        {"1", "1", true},
        {"4096", "4096", true},
        {"16777216", "1", true},
        {"4097", "4096", false},
        {"16777217", "1", false},
        {"2147483647", "2147483647", false},
        {"100000", "100000", false},
    };
    for (const auto& c : cases) {
        NewMapFields f;
        f.ReadFields("16", "16", c.w, c.h, "");
        EXPECT_EQ(f.MapSizeAllowed(), c.allowed) << c.w << " x " << c.h;
    }
    NewMapFields big;
    // 30000000 tiles exceed the limit, yet ReadFields keeps both sides as typed, which lets the
    // message quote them.
    big.ReadFields("16", "16", "5000", "6000", "");
    EXPECT_STREQ(big.MapSizeMessage(),
                 "A map of 5000 x 6000 tiles is too large.\r\nA map can have at most 16777216 tiles.");
}

}  // namespace
