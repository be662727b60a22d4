#pragma once
// MapRenderer: composes one 128 x 128 block of the map view into a
// BlockPainter's surface: black, then the layers in the order of the map's
// render string with their parallax (the first opaque, later ones keyed on
// alpha), then the obstruction, zone and entity overlays and the selection
// outline. It owns the display-ready tile images and the view state it
// draws from. The map view window, `gridlark-cli render`, the tests and the
// benchmarks all compose through it.
#include <cstdint>
#include <memory>
#include <vector>

#include "image/block_painter.h"
#include "image/image.h"
#include "mapview/map_view_state.h"

class Map;
class Vsp;

class MapRenderer {
public:
    // Colours as block-surface values.
    static constexpr uint32_t kBlack = 0x00000000;
    static constexpr uint32_t kWhite = 0xFFFFFFFF;

    // The renderer refers to the map and the tileset without owning them;
    // `painter` (settable later) is where blocks are composed.
    MapRenderer(const Map& map, const Vsp& vsp, BlockPainter* painter = nullptr);

    const Map& map;
    const Vsp& vsp;
    BlockPainter* painter;
    MapViewState view;
    // One 4-byte-per-pixel image per tile of the tileset.
    std::vector<Image> tileImages;

    // A BlockRenderFn: user data is the MapRenderer.
    static void RenderCallback(void* renderer, const BlockRect& rect);

    // Composes the block at client rectangle `rect` into the painter, at
    // the view's zoom.
    void RenderBlock(const BlockRect& rect);
    // Rebuilds tile image `index`, or the whole list for -1 (its length
    // then follows the tileset's tile count). Other indices are ignored.
    void RefreshTileImages(int index);

    // The map pixel at the view's top-left corner on the grid of `layer`:
    // the scroll position through the layer's parallax (in 64 bits), or as
    // it is for anything but a layer of the map (the map's own grid).
    void LayerScroll(int layer, int64_t& x, int64_t& y) const;

    // The steps of RenderBlock.
    void DrawLayer(int layer, bool keyed, const BlockRect& rect);
    void DrawObstructions(const BlockRect& rect);
    void DrawZones(const BlockRect& rect);
    void DrawEntities(const BlockRect& rect);
    void DrawSelection(const BlockRect& rect);
    // View > Grid: a line along the top and left edge of every cell of the
    // edited layer (through its parallax; the map's own grid in the overlay
    // modes), and along the map's right and bottom edges. Each line pixel
    // has 0x80 exchanged in every colour channel, which is half the scale
    // away from the colour under it, on dark and light tiles alike.
    void DrawGrid(const BlockRect& rect);

    // The grid's change of a pixel, and a dimmed layer's (half brightness).
    static uint32_t GridPixel(uint32_t p) { return p ^ 0x00808080u; }
    static uint32_t DimPixel(uint32_t p) { return (p & 0xFF000000u) | ((p >> 1) & 0x007F7F7Fu); }

private:
    // The unzoomed picture of view pixels `rect`.
    void ComposeBlock(const BlockRect& rect);
    // Unzoomed blocks of the current paint pass, for zoomed views: at most
    // kZoomCacheBlocks of 64 KB.
    static constexpr size_t kZoomCacheBlocks = 32;
    struct ZoomBlock {
        int bx = 0;
        int by = 0;
        std::unique_ptr<uint32_t[]> pixels;
    };
    // The unzoomed block (bx, by), composed at most once per pass.
    const uint32_t* ZoomSource(int bx, int by);
    std::unique_ptr<BlockPainter> zoomPainter;
    std::vector<ZoomBlock> zoomBlocks;
    size_t zoomUsed = 0;
    unsigned zoomPass = 0;
    const BlockPainter* zoomPassPainter = nullptr;
    // A damaged map may hold out-of-range tiles in every cell: the log line
    // is written at most once per block.
    bool loggedBadTile = false;
    // Each tile image in the surface's layout with the span of every row
    // that a keyed layer draws, made with the image: composing a block is
    // then mostly copies of tile rows.
    struct SurfaceTile {
        std::vector<uint32_t> pixels;  // empty: the image draws nothing
        std::vector<BlockPainter::RowSpan> spans;
        bool keyedDrawsNothing = true;  // every pixel's alpha is 0
        // `pixels` dimmed, made the first time the highlight needs them.
        std::vector<uint32_t> dimmed;
        bool dimmedMade = false;
    };
    std::vector<SurfaceTile> surfaceTiles;
    void RefreshTileImage(size_t i);
    // Whether `layer` is drawn dimmed: the highlight is on and another
    // tile layer is edited.
    bool Dimmed(int layer) const;
    const std::vector<uint32_t>& DimmedPixels(SurfaceTile& tile);
    // Whether `layer`, drawn opaque, sets every pixel of the block.
    bool LayerCoversBlock(int layer, const BlockRect& rect) const;
    // The grid of a layer that is drawn (visible, with a tileset), and the
    // map pixel at the block's top left with the layer's parallax; null for
    // a layer that is not drawn.
    const uint32_t* PlaceLayer(int layer, const BlockRect& rect, int64_t& px, int64_t& py) const;
    // Hatches every cell of the map grid in the block for which `marked`
    // holds; cells outside the map take `outside`.
    template <typename Marked> void HatchCells(const BlockRect& rect, bool outside, Marked marked);
};
