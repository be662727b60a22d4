// The block painter's Win32 side: blocks composed by the core primitives
// reach a real window through the DIB section, and DibSurface stores pixels
// in the bitmap's own layout.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "image/image.h"
#include "image/win/dib_surface.h"
#include "image/win/window_block_painter.h"

namespace {

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND MakeWindow(int clientWidth, int clientHeight) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "GLKBlockTarget";
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClassA(&wc);
        registered = true;
    }
    // Topmost, so that no window left by another test covers the pixels read.
    HWND hwnd = CreateWindowExA(WS_EX_TOPMOST, "GLKBlockTarget", "blocks", WS_POPUP | WS_VISIBLE, 0, 0, clientWidth,
                                clientHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(hwnd);
    return hwnd;
}

// Surface value 0xXXRRGGBB as the COLORREF GDI reports (0x00BBGGRR).
COLORREF AsColorRef(uint32_t v) { return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

struct Scene {
    WindowBlockPainter* painter = nullptr;
    uint32_t base = 0x00204060;
    int renders = 0;
    // Each block: a colour that depends on its position, a white outline
    // and one image pixel drawn with its red and blue exchanged.
    static void Render(void* user, const BlockRect& r) {
        auto* s = static_cast<Scene*>(user);
        ++s->renders;
        BlockPainter& p = *s->painter;
        p.ClearBlock();
        const uint32_t colour = s->base + static_cast<uint32_t>(r.left / 128) * 0x40 + static_cast<uint32_t>(r.top / 128) * 0x4000;
        for (int y = 0; y < 128; ++y) p.HLine(0, 200, y, colour);
        p.FrameRect(10, 10, 50, 50, 0xFFFFFFFF);
        const uint8_t redPixel[4] = {0xF0, 0x10, 0x08, 0xFF};
        p.DrawPixels(redPixel, 1, 1, 70, 70, true);
    }
};

TEST(WindowBlockPainter, ComposedBlocksReachTheWindow) {
    HWND hwnd = MakeWindow(300, 200);
    ASSERT_NE(hwnd, nullptr);
    Scene scene;
    WindowBlockPainter painter(hwnd, Scene::Render, &scene);
    scene.painter = &painter;
    ASSERT_NE(painter.surface.bits, nullptr);
    // The primitives draw straight into the DIB section.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(painter.Pixels()), painter.surface.bits);

    painter.PaintAll();
    GdiFlush();
    EXPECT_EQ(scene.renders, 3 * 2);
    HDC dc = GetDC(hwnd);
    EXPECT_EQ(GetPixel(dc, 5, 5), AsColorRef(0x00204060));
    EXPECT_EQ(GetPixel(dc, 128 + 5, 5), AsColorRef(0x002040A0));
    EXPECT_EQ(GetPixel(dc, 256 + 5, 128 + 5), AsColorRef(0x002080E0));
    EXPECT_EQ(GetPixel(dc, 128 + 10, 10), AsColorRef(0xFFFFFFFF));
    EXPECT_EQ(GetPixel(dc, 70, 70), RGB(0xF0, 0x10, 0x08));
    ReleaseDC(hwnd, dc);

    // A local change: only the invalidated blocks are composed again.
    scene.base = 0x00100000;
    scene.renders = 0;
    painter.InvalidateAndPaint(130, 5, 131, 6);
    GdiFlush();
    EXPECT_EQ(scene.renders, 4);
    dc = GetDC(hwnd);
    EXPECT_EQ(GetPixel(dc, 128 + 5, 5), AsColorRef(0x00100040));
    EXPECT_EQ(GetPixel(dc, 5, 5), AsColorRef(0x00204060));
    ReleaseDC(hwnd, dc);
    DestroyWindow(hwnd);
}

TEST(DibSurface, EightBitRowsUseTheBitmapStrideAndColourTable) {
    Image image(13, 2, 1);
    for (int x = 0; x < 13; ++x) {
        image.SetPixel(x, 0, static_cast<uint32_t>(x + 1));
        image.SetPixel(x, 1, static_cast<uint32_t>(x + 100));
    }
    image.palette[3 * 5] = 63;
    image.palette[3 * 5 + 1] = 32;
    image.palette[3 * 5 + 2] = 1;
    DibSurface s;
    ASSERT_TRUE(s.LoadImage(image));
    EXPECT_EQ(s.width, 13);
    EXPECT_EQ(s.bpp, 1);
    EXPECT_EQ(s.Stride(), 16);
    EXPECT_EQ(s.bits[0], 1);
    EXPECT_EQ(s.bits[12], 13);
    EXPECT_EQ(s.bits[16], 100);
    EXPECT_EQ(s.bits[16 + 12], 112);
    RGBQUAD table[256];
    ASSERT_EQ(GetDIBColorTable(s.dc, 0, 256, table), 256u);
    EXPECT_EQ(table[5].rgbRed, 252);
    EXPECT_EQ(table[5].rgbGreen, 128);
    EXPECT_EQ(table[5].rgbBlue, 4);

    s.SetPixel(12, 1, 0x1234);
    s.SetPixel(13, 1, 7);
    s.SetPixel(-1, 0, 7);
    EXPECT_EQ(s.bits[16 + 12], 0x34);
    EXPECT_EQ(s.bits[16 + 13], 0);
}

TEST(DibSurface, ColourPixelsAreStoredWithRedAndBlueExchanged) {
    const uint8_t pixels[8] = {0x10, 0x20, 0x30, 0xFF, 1, 2, 3, 4};
    DibSurface s;
    ASSERT_TRUE(s.LoadPixels(pixels, 2, 1, 4));
    EXPECT_EQ(std::vector<uint8_t>(s.bits, s.bits + 8), (std::vector<uint8_t>{0x30, 0x20, 0x10, 0xFF, 3, 2, 1, 4}));
    // Re-creating discards the old bitmap and pixels.
    ASSERT_TRUE(s.Create(3, 3, 4));
    EXPECT_EQ(s.bits[0], 0);
    EXPECT_EQ(s.width, 3);
    s.Release();
    EXPECT_EQ(s.bits, nullptr);
    s.SetPixel(0, 0, 1);  // no surface: ignored
    EXPECT_FALSE(s.Create(0, 5, 4));
    EXPECT_EQ(s.bits, nullptr);
}

}  // namespace
