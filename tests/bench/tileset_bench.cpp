// Speed of the tileset window's hot paths, each against the plain work it
// cannot beat (the ratios are printed by render_bench.cpp's main):
//   importing a 2048 x 2048 PNG sheet of 16 x 16 tiles (append) vs reading
//   the same PNG alone;
//   painting a 1920 x 1080 tileset window of 16 x 16 tiles vs one memcpy
//   pass over a 1920 x 1080 x 4 buffer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_fixtures.h"
#include "image/block_painter.h"
#include "image/png_io.h"
#include "tileset/tile_import.h"
#include "tileset/tile_sel_logic.h"
#include "tileset/vsp.h"

namespace {

constexpr int kSheetSide = 2048;

// A 2048 x 2048 sheet of 16 x 16 tiles as artists draw them: every tile a
// few colours with shading, some with transparent corners.
struct Sheet {
    std::string file;
    Sheet() {
        file = (std::filesystem::temp_directory_path() / "gridlark-bench-sheet.png").string();
        std::vector<uint8_t> px(static_cast<size_t>(kSheetSide) * kSheetSide * 4);
        for (int y = 0; y < kSheetSide; ++y)
            for (int x = 0; x < kSheetSide; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * kSheetSide + x) * 4];
                const int tile = (y / 16) * (kSheetSide / 16) + x / 16;
                const int u = x % 16, v = y % 16;
                p[0] = static_cast<uint8_t>(tile * 37 + u * 4);
                p[1] = static_cast<uint8_t>(tile * 11 + v * 4);
                p[2] = static_cast<uint8_t>(tile * 5 + (u ^ v) * 2);
                p[3] = (tile % 3 == 0 && u + v < 4) ? 0 : 255;
            }
        if (!WritePng(px.data(), kSheetSide, kSheetSide, file.c_str())) std::abort();
    }
    ~Sheet() { std::filesystem::remove(file); }
};

Sheet& TheSheet() {
    static Sheet sheet;
    return sheet;
}

void BM_ImportSheet2048(benchmark::State& state) {
    const Sheet& sheet = TheSheet();
    for (auto _ : state) {
        Vsp vsp;  // the default 100 tiles of 16 x 16; the sheet's 16384 follow
        TileImport import;
        import.vsp = &vsp;
        if (import.Import(16, 16, false, true, sheet.file.c_str()) != TileImportResult::Imported)
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(vsp.pixels);
    }
}
BENCHMARK(BM_ImportSheet2048)->Unit(benchmark::kMillisecond);

void BM_ReadPng2048(benchmark::State& state) {
    const Sheet& sheet = TheSheet();
    for (auto _ : state) {
        auto png = ReadPng(sheet.file.c_str());
        if (!png) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(png.get());
    }
}
BENCHMARK(BM_ReadPng2048)->Unit(benchmark::kMillisecond);

struct TileWindow {
    Vsp vsp;
    TileSelLogic sel;
    FrameSink sink;
    BlockPainter painter{Render, this, &sink};
    static void Render(void* self, const BlockRect& rect) {
        auto* w = static_cast<TileWindow*>(self);
        w->sel.RenderBlock(w->painter, rect);
    }
    TileWindow() {
        // More tiles than the window shows (120 x 67 cells), each shaded.
        vsp.Create(16, 16);
        if (!vsp.AppendTiles(10000 - vsp.TileCount())) std::abort();
        for (int t = 0; t < vsp.TileCount(); ++t)
            for (int i = 0; i < 256; ++i) {
                uint8_t* p = vsp.TilePixels(t) + i * 4;
                p[0] = static_cast<uint8_t>(t), p[1] = static_cast<uint8_t>(i), p[2] = static_cast<uint8_t>(t >> 8);
                p[3] = 255;
            }
        sel.vsp = &vsp;
        sel.clientWidth = kViewWidth;
        sel.clientHeight = kViewHeight;
        sel.shown = true;
        sel.topRow = 3;
        sel.RefreshTileImages(-1);
    }
};

// The blocks composed alone (0) or also copied into the frame as the
// window shows them (1).
void BM_PaintTileWindow1080p(benchmark::State& state) {
    TileWindow window;
    window.sink.copy = state.range(0) != 0;
    for (auto _ : state) {
        window.painter.PaintAll();
        benchmark::DoNotOptimize(window.sink.frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintTileWindow1080p)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
