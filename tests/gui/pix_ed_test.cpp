// The tile editor on its real window: mouse messages on the canvas and the
// colour field, the sliders, the menu and buttons, the "Woah there!"
// question both ways, and what reaches the tileset.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/harness.h"
#include "gui/pix_ed_steps.h"
#include "res/resource.h"
#include "tileset/win/tile_ed.h"

namespace {

// Read as bytes in memory this is red, green, blue, alpha: FF 00 00 FF, so red is the low byte.
constexpr uint32_t kRed = 0xFF0000FFu;  // what field point (0, 0) gives at brightness 255

// A tileset of four 16 x 16 tiles at `depth`, tile i filled with byte i + 1.
void MakeTiles(Vsp& v, uint8_t depth) {
    v.Create(16, 16);
    while (v.TileCount() > 4) v.DeleteTile(v.TileCount() - 1);
    if (depth == 1) {
        v.bpp = 1;
        v.palette[3] = 63;  // entry 1 is red
    }
    // Comes after the depth is set, because the size of a tile depends on it. A pixel of tile 1
    // reads 0x02020202 at depth 4 and 2 at depth 1.
    for (int i = 0; i < 4; ++i) memset(v.TilePixels(i), i + 1, static_cast<size_t>(v.TileBytes()));
}

uint32_t TilePixel(const Vsp& v, int tile, int x, int y) {
    // Starts at zero because at depth 1 only the low byte is copied. There, pixel (15, 15) of a
    // tile 16 wide is byte 15 * 16 + 15 = 255.
    uint32_t p = 0;
    memcpy(&p, v.TilePixels(tile) + (y * v.tileWidth + x) * v.Bpp(), v.Bpp());
    return p;
}

class TileEdTest : public testing::Test {
protected:
    DialogDriver driver;
    Vsp vsp;
    TileEd editor;
    HWND window = nullptr;

    void SetUp() override { MakeTiles(vsp, 4); }
    void TearDown() override { EXPECT_EQ(driver.Pending(), 0u) << "a dialog that was expected did not appear"; }

    // Runs the editor on `tile`; `steps` run one after the other once the
    // editor shows, each after everything the one before posted was handled.
    void Run(int tile, std::vector<EditorStep> steps) {
        // The first reply queued goes to the editor's window itself, so an Answer given before Run
        // would be spent on it. `window` is set before the steps start, which lets them use it.
        driver.Then([this, steps](HWND dlg) {
            window = dlg;
            RunSteps(dlg, steps);
        });
        // Returns only when the editor closes, so the steps must end by closing it; until then
        // locals captured by reference stay alive.
        editor.Run(GetModuleHandleA(nullptr), nullptr, vsp, tile);
    }
    // Queues a reply to the next message box, recording its caption and text.
    void Answer(int button) {
        driver.Then([button](HWND box) { DialogDriver::Press(box, button); });
    }
};

TEST_F(TileEdTest, OpensWithItsCaptionMenuSlidersAndColours) {
    std::string caption, readout, brightness, alpha;
    int range = 0, pos = 0;
    std::vector<std::string> menus;
    Run(2, {[&](HWND) {
                caption = WindowText(window);
                readout = ItemText(window, IDC_PIXED_READOUT);
                brightness = ItemText(window, IDC_PIXED_BRIGHTNESSLABEL);
                alpha = ItemText(window, IDC_PIXED_ALPHALABEL);
                int lo = 0;
                GetScrollRange(GetDlgItem(window, IDC_PIXED_ALPHA), SB_CTL, &lo, &range);
                pos = GetScrollPos(GetDlgItem(window, IDC_PIXED_BRIGHTNESS), SB_CTL);
                menus = MenuTexts(GetMenu(window));
            },
            Exit});
    EXPECT_EQ(caption, "TileEd v1.0.3");
    EXPECT_EQ(readout, "(0, 0, 0, 255)  |  (0, 0, 0, 255)");
    EXPECT_EQ(brightness, "255");
    EXPECT_EQ(alpha, "255");
    EXPECT_EQ(range, 255);
    EXPECT_EQ(pos, 255);
    EXPECT_EQ(menus, (std::vector<std::string>{"&TileEd", "Update tile", "&Update VSP and Exit", "E&xit", "&Edit",
                                               "Undo", "Redo", "&Clear", "Effe&cts", "&Mirror\tAlt+X",
                                               "&Flip\tAlt+Y", "&Rotate\tAlt+Z", "&Noise"}));
    // Closing without "Update tile" writes nothing.
    EXPECT_TRUE(editor.writtenTiles.empty());
}

TEST_F(TileEdTest, PaintedPixelsReachTheTileOnlyThroughUpdate) {
    std::string readout;
    COLORREF onScreen = 0;
    Run(1, {[&](HWND) {
                // Pick red from the field's corner, then drag along the top row.
                Mouse(window, WM_LBUTTONDOWN, 512, 20, MK_LBUTTON);
                Mouse(window, WM_LBUTTONUP, 512, 20, 0);
                // The canvas begins at (20, 20) and shows 16 pixels over 410, about 25.6 each. The
                // x values 22, 50 and 80 are 2, 30 and 60 into it, so they fall on tile pixels 0,
                // 1 and 2 of the top row.
                Mouse(window, WM_LBUTTONDOWN, 22, 22, MK_LBUTTON);
                Mouse(window, WM_MOUSEMOVE, 50, 22, MK_LBUTTON);
                Mouse(window, WM_MOUSEMOVE, 80, 22, MK_LBUTTON);
                Mouse(window, WM_LBUTTONUP, 80, 22, 0);
            },
            [&](HWND) {
                readout = ItemText(window, IDC_PIXED_READOUT);
                HDC dc = GetDC(window);
                onScreen = GetPixel(dc, 30, 30);
                ReleaseDC(window, dc);
                // The editor paints its own copy: the screen is red already while the tileset
                // keeps the fill of tile 1.
                EXPECT_EQ(TilePixel(vsp, 1, 0, 0), 0x02020202u);  // not yet written
                Command(window, ID_TILEED_UPDATETILE);
            },
            [&](HWND) {
                EXPECT_EQ(TilePixel(vsp, 1, 2, 0), kRed);
                Command(window, IDC_PIXED_NEXT);  // no question: nothing unwritten
            },
            Exit});
    EXPECT_EQ(readout, "(255, 0, 0, 255)  |  (0, 0, 0, 255)");
    EXPECT_EQ(onScreen, RGB(255, 0, 0));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(TilePixel(vsp, 1, x, 0), kRed) << x;
    EXPECT_EQ(TilePixel(vsp, 1, 3, 0), 0x02020202u);
    EXPECT_EQ(TilePixel(vsp, 1, 0, 1), 0x02020202u);
    EXPECT_EQ(editor.tileIndex, 2);
    EXPECT_EQ(editor.writtenTiles, std::vector<int>{1});
    EXPECT_TRUE(driver.captions.size() == 1);  // the editor only, no message box
}

TEST_F(TileEdTest, WoahThereKeepsOrDropsTheChanges) {
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // The Yes round writes to tile 3, so the tiles are made anew for the No round. The
        // recorded captions and texts are cleared too, which keeps the editor at entry 0 and the
        // question at entry 1.
        MakeTiles(vsp, 4);
        TileEd fresh;
        driver.captions.clear();
        driver.texts.clear();
        driver.Then([&](HWND dlg) {
            RunSteps(dlg, {[](HWND w) {
                               Mouse(w, WM_LBUTTONDOWN, 30, 30, MK_LBUTTON);
                               Mouse(w, WM_LBUTTONUP, 30, 30, 0);
                               // Leaves tile 3 with an unwritten pixel, which raises the question.
                               // While the box is up the editor is disabled and the next step
                               // waits, so the exit command cannot arrive before the answer has
                               // been given.
                               Command(w, IDC_PIXED_PREVIOUS);
                           },
                           [](HWND w) { Command(w, ID_PIXED_EXIT); }});
        });
        Answer(yes ? IDYES : IDNO);
        fresh.Run(GetModuleHandleA(nullptr), nullptr, vsp, 3);
        ASSERT_EQ(driver.captions.size(), 2u);
        EXPECT_EQ(driver.captions[1], "Woah there!");
        EXPECT_EQ(driver.texts[1],
                  "Your changes haven't been copied to the VSP yet.\nDo you wish to do so now?\n"
                  "Selecting 'no' will discard any changes you have made.");
        // Yes stores the left colour, opaque black, at the painted pixel; No leaves the fill, byte
        // 4 for tile 3. Either way the editor then moves on to tile 2.
        EXPECT_EQ(TilePixel(vsp, 3, 0, 0), yes ? 0xFF000000u : 0x04040404u);
        EXPECT_EQ(fresh.tileIndex, 2);
        EXPECT_EQ(fresh.writtenTiles, yes ? std::vector<int>{3} : std::vector<int>{});
    }
}

TEST_F(TileEdTest, SlidersSetTheFieldsBrightness) {
    std::string label, readout;
    int pos = 0;
    Run(0, {[&](HWND) {
                HWND bar = GetDlgItem(window, IDC_PIXED_BRIGHTNESS);
                // The messages are handled in the order posted. Thumb tracking sets an absolute
                // position, so the label ends at 64 whatever the page step before it did, and both
                // sliders are in place before the colour is picked.
                PostMessageA(window, WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), reinterpret_cast<LPARAM>(bar));
                PostMessageA(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 64), reinterpret_cast<LPARAM>(bar));
                HWND alphaBar = GetDlgItem(window, IDC_PIXED_ALPHA);
                PostMessageA(window, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), reinterpret_cast<LPARAM>(alphaBar));
                Mouse(window, WM_RBUTTONDOWN, 512, 20, MK_RBUTTON);
                Mouse(window, WM_RBUTTONUP, 512, 20, 0);
            },
            [&](HWND) {
                label = ItemText(window, IDC_PIXED_BRIGHTNESSLABEL);
                pos = GetScrollPos(GetDlgItem(window, IDC_PIXED_BRIGHTNESS), SB_CTL);
                readout = ItemText(window, IDC_PIXED_READOUT);
            },
            Exit});
    EXPECT_EQ(label, "64");
    EXPECT_EQ(pos, 64);
    EXPECT_EQ(editor.brightness, 64);
    EXPECT_EQ(editor.alpha, 254);
    // The right button changes only the second colour. At brightness 64 the field's corner gives
    // red 127 instead of 255, and alpha is 255 less one line step.
    EXPECT_EQ(readout, "(0, 0, 0, 255)  |  (127, 0, 0, 254)");
}

TEST_F(TileEdTest, EffectsUndoRedoAndClearFromTheMenuAndButtons) {
    Run(0, {[&](HWND) {
                // Screen position of tile pixel (3, 10): 3 * 410 / 16 is 76 in whole numbers, so x
                // = 20 + 76 + 5 = 101, and y = 20 + 256 + 5 = 281. The added 5 moves the point
                // inside the cell, as rounding down puts it just before the edge.
                Mouse(window, WM_LBUTTONDOWN, 20 + 3 * 410 / 16 + 5, 20 + 10 * 410 / 16 + 5, MK_LBUTTON);
                Mouse(window, WM_LBUTTONUP, 20 + 3 * 410 / 16 + 5, 20 + 10 * 410 / 16 + 5, 0);
                // Undo takes the rotation back and redo applies it again, so it counts once in the
                // final position.
                Command(window, ID_PIXED_ROTATE);  // the button and the menu item send the same
                Command(window, ID_PIXED_UNDO);
                Command(window, ID_PIXED_REDO);
                Command(window, ID_PIXED_MIRROR);
                Command(window, ID_PIXED_FLIP);
            },
            [&](HWND) { Command(window, ID_TILEED_UPDATEANDEXIT); }});
    // Painted at (3, 10), rotated to (10, 3), mirrored to (5, 3), flipped to (5, 12).
    EXPECT_EQ(TilePixel(vsp, 0, 5, 12), 0xFF000000u);
    EXPECT_EQ(TilePixel(vsp, 0, 3, 10), 0x01010101u);
    EXPECT_EQ(editor.writtenTiles, std::vector<int>{0});

    TileEd clearing;
    driver.Then([](HWND dlg) {
        RunSteps(dlg, {[](HWND w) {
                           Command(w, ID_PIXED_CLEAR);
                           Command(w, ID_PIXED_UNDO);  // nothing recorded: stays cleared
                           Command(w, ID_TILEED_UPDATETILE);
                       },
                       [](HWND w) { Command(w, ID_PIXED_EXIT); }});
    });
    clearing.Run(GetModuleHandleA(nullptr), nullptr, vsp, 2);
    EXPECT_EQ(TilePixel(vsp, 2, 7, 7), 0xFF000000u);
}

TEST_F(TileEdTest, EightBitTilesPickPaletteIndices) {
    MakeTiles(vsp, 1);
    std::string before, after;
    Run(1, {[&](HWND) {
                before = ItemText(window, IDC_PIXED_READOUT);
                Mouse(window, WM_LBUTTONDOWN, 512 + 40, 20 + 17, MK_LBUTTON);
                Mouse(window, WM_LBUTTONUP, 512 + 40, 20 + 17, 0);
                // The last screen pixel of the canvas: 429 - 20 = 409, and 409 * 16 / 410 gives
                // 15, so the stroke lands in the corner (15, 15).
                Mouse(window, WM_LBUTTONDOWN, 429, 429, MK_LBUTTON);
                Mouse(window, WM_LBUTTONUP, 429, 429, 0);
                Command(window, ID_TILEED_UPDATETILE);
            },
            [&](HWND) { after = ItemText(window, IDC_PIXED_READOUT); },
            Exit});
    EXPECT_EQ(before, "Index: 1  |  Index: 0");
    EXPECT_EQ(after, "Index: 37  |  Index: 0");
    EXPECT_EQ(TilePixel(vsp, 1, 15, 15), 37u);
    EXPECT_EQ(TilePixel(vsp, 1, 14, 15), 2u);
}

TEST_F(TileEdTest, NoiseIsOneUndoStep) {
    for (int i = 0; i < 4; ++i)
        for (int p = 0; p < 256; ++p) {
            // One even colour, so that each pixel the noise changes can be counted by comparison
            // with it.
            const uint32_t grey = 0xFF808080u;
            memcpy(vsp.TilePixels(i) + 4 * p, &grey, 4);
        }
    Run(0, {[&](HWND) {
                Command(window, ID_PIXED_NOISE);
                Command(window, ID_TILEED_UPDATETILE);
            },
            [&](HWND) {
                // Comes after the tile was written, so the tileset keeps the noise and the count
                // below still finds it.
                Command(window, ID_PIXED_UNDO);
                Command(window, IDC_PIXED_NEXT);  // undo is no paint step: no question
            },
            Exit});
    int changed = 0;
    for (int p = 0; p < 256; ++p) changed += TilePixel(vsp, 0, p % 16, p / 16) != 0xFF808080u;
    EXPECT_GT(changed, 100);
    EXPECT_EQ(editor.tileIndex, 1);
}

}  // namespace
