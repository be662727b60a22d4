// Saves to names outside ASCII on Windows. The editor's file names are
// narrow strings in the ANSI code page (the common dialogs' A functions give
// them so); a save must create, rename and remove its temporary under that
// same reading of the name, whatever the code page. Run once as is and once
// with a Cyrillic code page (scripts/run-tests does both under Wine, and
// names the code page the second run must have in GLK_ANSI_CODE_PAGE, since
// a locale Wine does not take would quietly leave the Cyrillic name out).
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/map.h"
#include "image/png_io.h"
#include "sprite/chr.h"
#include "tileset/vsp.h"
#include "unit/test_util.h"

namespace {

// `wide` in the ANSI code page, or "" when the code page cannot hold it.
std::string Ansi(const wchar_t* wide) {
    BOOL lossy = FALSE;
    char narrow[256] = "";
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, narrow, sizeof narrow, nullptr, &lossy);
    return n > 0 && !lossy ? narrow : "";
}

// Files (not folders) in `folder` that match `pattern`.
int CountFiles(const std::string& folder, const char* pattern) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do n += !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    while (FindNextFileA(h, &found));
    FindClose(h);
    return n;
}

TEST(AnsiFileNames, MapTilesetSpriteAndPngSavesReadBack) {
    // The euro sign is 0x80 in code page 1252 and 0x88 in 1251; the
    // Cyrillic name exists only in a Cyrillic code page.
    const wchar_t* const cyrillic = L"\x041A\x0430\x0440\x0442\x0430";
    const wchar_t* const wideNames[] = {L"\x20AC level \x2013 \x201Cone\x201D", cyrillic};
    if (const char* wanted = std::getenv("GLK_ANSI_CODE_PAGE")) {
        ASSERT_EQ(GetACP(), std::strtoul(wanted, nullptr, 10)) << "the run's locale did not give its code page";
    }
    TempDir dir;  // an ASCII path
    const std::string base = dir.path.string();

    int tested = 0;
    bool cyrillicTested = false;
    for (const wchar_t* wide : wideNames) {
        const std::string name = Ansi(wide);
        if (name.empty()) continue;  // not in this code page
        ++tested;
        cyrillicTested = cyrillicTested || wide == cyrillic;
        SCOPED_TRACE("code page " + std::to_string(GetACP()) + ", name of " + std::to_string(name.size()) + " bytes");
        const std::string stem = base + "\\" + name;

        Map map;
        ASSERT_TRUE(map.Resize(3, 2));
        map.SetTile(2, 1, 0, 7);
        map.SetVspName((name + ".vsp").c_str());
        EXPECT_TRUE(map.Save((stem + ".map").c_str()));
        Map mapBack;
        ASSERT_TRUE(mapBack.Load((stem + ".map").c_str()));
        EXPECT_EQ(mapBack.GetTile(2, 1, 0), 7u);
        EXPECT_EQ(std::string(mapBack.VspName()), name + ".vsp");

        Vsp vsp;
        vsp.Create(8, 8);
        vsp.TilePixels(3)[0] = 0xAB;
        EXPECT_TRUE(vsp.Save((stem + ".vsp").c_str()));
        Vsp vspBack;
        ASSERT_TRUE(vspBack.Load((stem + ".vsp").c_str()));
        EXPECT_EQ(vspBack.TilePixels(3)[0], 0xAB);

        Chr chr;
        chr.frames[0].SetPixel(1, 1, 0xFF00FF00u);
        EXPECT_TRUE(chr.Save((stem + ".chr").c_str()));
        Chr chrBack;
        ASSERT_TRUE(chrBack.Load((stem + ".chr").c_str()));
        EXPECT_EQ(chrBack.frames[0].GetPixel(1, 1), 0xFF00FF00u);

        const std::vector<uint8_t> rgba = {1, 2, 3, 4};
        EXPECT_TRUE(WritePng(rgba.data(), 1, 1, (stem + ".png").c_str()));
        auto png = ReadPng((stem + ".png").c_str());
        ASSERT_TRUE(png);
        EXPECT_EQ(png->pixels, rgba);

        // A second save replaces the first.
        map.SetTile(0, 0, 0, 9);
        EXPECT_TRUE(map.Save((stem + ".map").c_str()));
        ASSERT_TRUE(mapBack.Load((stem + ".map").c_str()));
        EXPECT_EQ(mapBack.GetTile(0, 0, 0), 9u);
    }
    EXPECT_EQ(CountFiles(base, "*.gltmp"), 0);
    EXPECT_EQ(CountFiles(base, "*"), 4 * tested);
    EXPECT_GT(tested, 0) << "code page " << GetACP() << " holds neither name";
    if (GetACP() == 1251) {
        EXPECT_TRUE(cyrillicTested) << "code page 1251 holds the Cyrillic name";
    }
}

}  // namespace

#endif
