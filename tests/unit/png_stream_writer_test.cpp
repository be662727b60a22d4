#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "image/png_io.h"
#include "image/png_stream_writer.h"
#include "unit/test_util.h"

namespace {

std::vector<uint8_t> Picture(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7 + i / 5);
    return px;
}

TEST(PngStreamWriter, RowsWrittenInBandsReadBackUnchanged) {
    TempDir dir;
    const int w = 5, h = 7;
    std::vector<uint8_t> px = Picture(w, h);
    for (int level : {0, 1, 9}) {
        const std::string name = dir.File("band" + std::to_string(level) + ".png");
        PngStreamWriter out;
        ASSERT_TRUE(out.Open(name.c_str(), w, h, level));
        EXPECT_TRUE(out.WriteRows(px.data(), 3, w * 4));
        EXPECT_TRUE(out.WriteRows(px.data() + 3 * w * 4, 0, w * 4));
        EXPECT_TRUE(out.WriteRows(px.data() + 3 * w * 4, 4, w * 4));
        EXPECT_FALSE(std::filesystem::exists(name));  // nothing stored before the end
        ASSERT_TRUE(out.Finish());
        auto back = ReadPng(name.c_str());
        ASSERT_TRUE(back) << level;
        EXPECT_EQ(back->width, w);
        EXPECT_EQ(back->height, h);
        EXPECT_EQ(back->pixels, px) << level;
    }
}

TEST(PngStreamWriter, RowsTakenFromAWiderBuffer) {
    TempDir dir;
    std::vector<uint8_t> wide = Picture(4, 2);  // stride of 4 pixels, picture of 3
    PngStreamWriter out;
    ASSERT_TRUE(out.Open(dir.File("a.png").c_str(), 3, 2));
    ASSERT_TRUE(out.WriteRows(wide.data(), 2, 16));
    ASSERT_TRUE(out.Finish());
    auto back = ReadPng(dir.File("a.png").c_str());
    ASSERT_TRUE(back);
    std::vector<uint8_t> expected(wide.begin(), wide.begin() + 12);
    expected.insert(expected.end(), wide.begin() + 16, wide.begin() + 28);
    EXPECT_EQ(back->pixels, expected);
}

TEST(PngStreamWriter, AnIncompleteOrOverfullPictureLeavesTheOldFile) {
    TempDir dir;
    const std::string name = dir.File("old.png");
    WriteBytes(name, {'o', 'l', 'd'});
    std::vector<uint8_t> px = Picture(2, 3);
    {
        PngStreamWriter out;
        ASSERT_TRUE(out.Open(name.c_str(), 2, 3));
        ASSERT_TRUE(out.WriteRows(px.data(), 2, 8));
        EXPECT_FALSE(out.Finish());  // one row missing
    }
    {
        PngStreamWriter out;
        ASSERT_TRUE(out.Open(name.c_str(), 2, 3));
        EXPECT_FALSE(out.WriteRows(px.data(), 4, 8));
        EXPECT_FALSE(out.WriteRows(px.data(), 3, 8));  // stays failed
        EXPECT_FALSE(out.Finish());
    }
    {
        PngStreamWriter out;
        ASSERT_TRUE(out.Open(name.c_str(), 2, 3));
        ASSERT_TRUE(out.WriteRows(px.data(), 1, 8));
    }  // abandoned
    EXPECT_EQ(ReadBytes(name), (std::vector<uint8_t>{'o', 'l', 'd'}));
    for (auto f : std::filesystem::directory_iterator(dir.path)) EXPECT_EQ(f.path().filename(), "old.png");
}

TEST(PngStreamWriter, ImpossibleSizesAndTargetsAreRefused) {
    TempDir dir;
    PngStreamWriter out;
    EXPECT_FALSE(out.Open(dir.File("a.png").c_str(), 0, 5));
    EXPECT_FALSE(out.Open(dir.File("a.png").c_str(), 5, -1));
    EXPECT_FALSE(out.Open(dir.File("a.png").c_str(), PngStreamWriter::kMaxSide + 1, 1));
    EXPECT_FALSE(out.Open(dir.File("missing/a.png").c_str(), 1, 1));
    uint8_t px[4] = {};
    EXPECT_FALSE(out.WriteRows(px, 1, 4));
    EXPECT_FALSE(out.Finish());
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.png")));
}

}  // namespace
