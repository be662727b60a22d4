// What the map view shows at every zoom, read back from the real window:
// maps smaller than one block, of a few blocks and larger than the window,
// opened through File > Open Map and zoomed with F1 to F4, must show the
// map's composition at one pixel per map pixel, enlarged; a map smaller
// than the view from its top left.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/win/main_window.h"
#include "gui/editor_fixture.h"
#include "gui/harness.h"
#include "mapview/map_renderer.h"
#include "res/resource.h"
#include "unit/test_util.h"

namespace {

namespace fs = std::filesystem;

// A picture in memory, 0x00RRGGBB per pixel, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Collects the blocks of a composition into a picture.
struct PictureSink : BlockSink {
    Picture picture;
    void ShowBlock(const uint32_t* block, int x, int y) override {
        constexpr int kSize = BlockPainter::kBlockSize;
        for (int row = 0; row < kSize && y + row < picture.height; ++row)
            for (int col = 0; col < kSize && x + col < picture.width; ++col)
                picture.pixels[static_cast<size_t>(y + row) * picture.width + x + col] =
                    block[row * kSize + col] & 0xFFFFFF;
    }
    void GetClientSize(int& w, int& h) override {
        w = picture.width;
        h = picture.height;
    }
};

// A tileset of 16 x 16 tiles that shows where every pixel came from: tile k
// is k * 40 red, with green and blue growing across and down the tile; tile
// 0 of the second layer is transparent.
void WriteGradientTileset(const std::string& path) {
    Vsp v;
    v.Create(16, 16);
    while (v.TileCount() > 6) v.DeleteTile(v.TileCount() - 1);
    for (int k = 0; k < v.TileCount(); ++k) {
        uint8_t* p = v.TilePixels(k);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x, p += 4) {
                p[0] = static_cast<uint8_t>(k * 40);
                p[1] = static_cast<uint8_t>(x * 16);
                p[2] = static_cast<uint8_t>(y * 16);
                p[3] = 255;
            }
    }
    ASSERT_TRUE(v.Save(path.c_str()));
}

// A two-layer map of width x height tiles on "tiles.vsp": every cell of
// layer 1 a tile by its place, a few of layer 2 drawn over it.
void WriteMap(const std::string& path, int width, int height) {
    Map m;
    ASSERT_TRUE(m.Resize(width, height));
    ASSERT_TRUE(m.AddLayer());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            m.SetTile(x, y, 0, static_cast<uint32_t>((x + 2 * y) % 5 + 1));
            if ((x + y) % 7 == 3) m.SetTile(x, y, 1, 5);
        }
    m.SetRenderString("12");
    m.SetVspName("tiles.vsp");
    ASSERT_TRUE(m.Save(path.c_str()));
}

class MapViewZoomTest : public EditorTest {
protected:
    void SetUp() override {
        fs::create_directory(dir.path / "maps");
        fs::create_directory(dir.path / "work");
        StartEditor(dir.path / "work");
        if (HasFatalFailure()) return;
        // Nothing else may cover the pixels read back.
        SetWindowPos(mw.hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        WriteGradientTileset(Maps("tiles.vsp"));
        PumpMessages();
    }

    std::string Maps(const std::string& name) { return (dir.path / "maps" / name).string(); }

    // File > Open Map with `path` typed into the dialog.
    void Open(const std::string& path) {
        driver.Then([path](HWND dlg) {
            SetDlgItemTextA(dlg, 0x47C, path.c_str());  // the explorer style's name field
            SetDlgItemTextA(dlg, 0x480, path.c_str());  // the older style's
            DialogDriver::Press(dlg, IDOK);
        });
        SendMessageA(mw.hwnd, WM_COMMAND, ID_FILE_OPENMAP, 0);
        PumpMessages();
        ASSERT_EQ(std::string(mw.files.mapFileName.text), path);
    }

    // A function key through the main window's accelerators, as the loop does.
    void Key(UINT vk) {
        MSG msg{mw.hwnd, WM_KEYDOWN, vk, 1, 0, {}};
        mw.Dispatch(msg);
        PumpMessages();
    }

    // The view's client area as the screen shows it.
    Picture Screen() {
        RECT client{};
        GetClientRect(view->window, &client);
        Picture shot;
        shot.width = client.right;
        shot.height = client.bottom;
        HDC dc = GetDC(view->window);
        HDC memory = CreateCompatibleDC(dc);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = shot.width;
        info.bmiHeader.biHeight = -shot.height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, shot.width, shot.height, dc, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* p = static_cast<const uint32_t*>(bits);
        shot.pixels.assign(p, p + static_cast<size_t>(shot.width) * shot.height);
        for (uint32_t& v : shot.pixels) v &= 0xFFFFFF;
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(view->window, dc);
        return shot;
    }

    // The map composed at one screen pixel per map pixel from map pixel
    // (x, y) on, as large as the view shows at `zoom`, by a renderer of its
    // own with the view's layers and overlays.
    Picture Composition(int x, int y, int zoom, int width, int height) {
        MapRenderer renderer(mw.map, mw.vsp);
        renderer.view = view->state;
        renderer.view.zoom = 1;
        renderer.view.scrollX = x;
        renderer.view.scrollY = y;
        PictureSink sink;
        sink.picture.width = (width + zoom - 1) / zoom;
        sink.picture.height = (height + zoom - 1) / zoom;
        sink.picture.pixels.assign(static_cast<size_t>(sink.picture.width) * sink.picture.height, 0);
        BlockPainter painter(MapRenderer::RenderCallback, &renderer, &sink);
        renderer.painter = &painter;
        renderer.RefreshTileImages(-1);
        painter.PaintAll();
        return sink.picture;
    }

    // Compares the screen with the composition from the top-left map pixel
    // (x, y), every map pixel spread over zoom x zoom screen pixels; reports
    // the first pixel that differs.
    void ExpectViewShows(int x, int y, int zoom) {
        const Picture shot = Screen();
        ASSERT_GT(shot.width, 0);
        const Picture want = Composition(x, y, zoom, shot.width, shot.height);
        int wrong = 0, firstX = -1, firstY = -1;
        for (int sy = 0; sy < shot.height; ++sy)
            for (int sx = 0; sx < shot.width; ++sx)
                if (shot.At(sx, sy) != want.At(sx / zoom, sy / zoom) && wrong++ == 0) firstX = sx, firstY = sy;
        EXPECT_EQ(wrong, 0) << "first at screen pixel (" << firstX << ", " << firstY << "): 0x" << std::hex
                            << (wrong ? shot.At(firstX, firstY) : 0) << " instead of 0x"
                            << (wrong ? want.At(firstX / zoom, firstY / zoom) : 0);
    }

    // Where the view must be scrolled: a map no larger than what the view
    // shows at this zoom from its top left; a larger one anywhere the view
    // stays filled with the map. Returns the map pixel the view must show
    // at its top left.
    POINT ExpectScrollFits(int zoom) {
        RECT client{};
        GetClientRect(view->window, &client);
        const int mapWidth = mw.map.width * 16, mapHeight = mw.map.height * 16;
        const int shownWidth = client.right / zoom, shownHeight = client.bottom / zoom;
        if (mapWidth <= shownWidth) EXPECT_EQ(view->state.scrollX, 0);
        else EXPECT_LE(view->state.scrollX, mapWidth - shownWidth);
        if (mapHeight <= shownHeight) EXPECT_EQ(view->state.scrollY, 0);
        else EXPECT_LE(view->state.scrollY, mapHeight - shownHeight);
        return {mapWidth <= shownWidth ? 0 : view->state.scrollX, mapHeight <= shownHeight ? 0 : view->state.scrollY};
    }
};

TEST_F(MapViewZoomTest, EveryZoomShowsTheEnlargedCompositionOfSmallAndLargeMaps) {
    struct Case {
        const char* what;
        const char* file;
        int width, height;  // tiles
    } cases[] = {
        {"smaller than one block", "one.map", 5, 4},  // 80 x 64 pixels
        {"a few blocks", "few.map", 20, 12},          // 320 x 192: larger than the view from zoom 2
        {"larger than the window", "large.map", 80, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Maps(c.file);
        WriteMap(path, c.width, c.height);
        Open(path);
        if (HasFatalFailure()) return;
        const UINT keys[4] = {VK_F1, VK_F2, VK_F3, VK_F4};
        for (int zoom = 1; zoom <= 4; ++zoom) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom);
            Key(keys[zoom - 1]);
            ASSERT_EQ(view->state.zoom, zoom);
            const POINT origin = ExpectScrollFits(zoom);
            ExpectViewShows(origin.x, origin.y, zoom);
        }
        Key(VK_F1);
    }
}

TEST_F(MapViewZoomTest, ASmallMapOpenedOverAScrolledLargeOneIsShownFromItsTopLeft) {
    WriteMap(Maps("large.map"), 100, 100);
    WriteMap(Maps("small.map"), 8, 6);
    for (int zoom = 1; zoom <= 2; ++zoom) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        Open(Maps("large.map"));
        if (HasFatalFailure()) return;
        Key(zoom == 1 ? VK_F1 : VK_F2);
        // Far to the right and down, by the scroll bars.
        SendMessageA(view->window, WM_HSCROLL, SB_RIGHT, 0);
        SendMessageA(view->window, WM_VSCROLL, SB_BOTTOM, 0);
        PumpMessages();
        ASSERT_GT(view->state.scrollX, 1000);
        ExpectViewShows(view->state.scrollX, view->state.scrollY, zoom);

        Open(Maps("small.map"));
        EXPECT_EQ(view->state.scrollX, 0);
        EXPECT_EQ(view->state.scrollY, 0);
        ExpectViewShows(0, 0, zoom);
        // Nothing left to scroll to: the scroll bars are gone.
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(view->window, SB_HORZ, &si);
        EXPECT_GE(static_cast<int>(si.nPage), si.nMax - si.nMin + 1);
    }
}

}  // namespace
