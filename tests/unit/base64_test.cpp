/*
 * Checks Base64 coding both ways: known pairs, a long round trip, and a table of irregular texts
 * that decoding must accept or refuse. Decoding reports success apart from its output, and the
 * Decoded helper hands both back so that tables can compare plain strings.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Decoded(const std::string& text, bool& ok) {
    std::vector<uint8_t> out;
    ok = DecodeBase64(text.data(), text.size(), out);
    return std::string(out.begin(), out.end());
}

// The test vectors of RFC 4648, section 10, both ways.
TEST(Base64, Rfc4648Vectors) {
    const struct {
        const char* plain;
        const char* coded;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeBase64(reinterpret_cast<const uint8_t*>(c.plain), strlen(c.plain)), c.coded) << c.plain;
        bool ok = false;
        EXPECT_EQ(Decoded(c.coded, ok), c.plain) << c.coded;
        EXPECT_TRUE(ok) << c.coded;
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::vector<uint8_t> all(256 * 3 + 1);
    // Since 7 is odd, each run of 256 steps passes through all byte values, and i / 256 shifts the
    // next run by one. The length 769 is one more than a multiple of three, so the coded text also
    // ends in padding.
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 7 + i / 256);
    const std::string coded = EncodeBase64(all.data(), all.size());
    std::vector<uint8_t> back;
    ASSERT_TRUE(DecodeBase64(coded.data(), coded.size(), back));
    EXPECT_EQ(back, all);
}

TEST(Base64, DecodingAcceptsWhitespaceAndMissingPaddingAndRefusesTheRest) {
    const struct {
        const char* text;
        bool ok;
        const char* plain;
    } cases[] = {
        {"\n   Zm9v\n   YmFy\n", true, "foobar"},  // as TMX files indent layer data
        {"Zm9vYg", true, "foob"},                   // padding left out
        {"Zm9vYmE", true, "fooba"},
        {"Zm9 vYg =\t=", true, "foob"},
        {"Zm9vY", false, ""},   // one character left over
        {"Zm9v*mFy", false, ""},  // outside the alphabet
        {"Zg==Zg==", false, ""},  // data after the padding
        {"Z===", false, ""},
        {"Zm9v=", false, ""},
        {"Zm8==", false, ""},
        {"-_8=", false, ""},  // the URL-safe alphabet is not TMX's
    };
    for (const auto& c : cases) {
        bool ok = false;
        const std::string plain = Decoded(c.text, ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        // For refused text the output is left unchecked; callers should not rely on what it holds.
        if (c.ok) {
            EXPECT_EQ(plain, c.plain) << c.text;
        }
    }
}

}  // namespace
