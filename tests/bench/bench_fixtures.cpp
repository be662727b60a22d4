/*
 * Builds repeatable maps and tiles for the benchmarks, writes them to disk in two formats, and
 * supplies a PNG rewriter and a paint target to measure against. The generators draw from a
 * fixed-seed random sequence, so runs can be compared with each other. WriteBenchMaps puts the
 * tile and map generators together, saves their results, then writes the same cells as compressed
 * TMX layers. The PNG rewriter passes bands of rows from ReadPngBands to a callback, with the
 * libpng state carried in one struct between the calls.
 */
#include "bench/bench_fixtures.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/map.h"
#include "image/png_io.h"
#include "tileset/vsp.h"

namespace {

// A xorshift generator. The state must not be 0, which would stay 0 for good; from any other value
// it never gets there. Each new Random repeats the same sequence.
struct Random {
    uint32_t state = 2463534242u;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four digits for every three bytes begun: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    // One or two bytes are left over. The single byte 0x4D gives "TQ=="; two bytes give three
    // digits and one "=".
    if (i < bytes.size()) {
        const uint32_t v = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace

// Built on the first call and kept until the program ends. The map is handed out for writing, so
// what one benchmark changes in it the next one sees.
Map& LargestLayeredMap() {
    static Map map = [] {
        Map m;
        if (!m.Resize(4096, 4096)) std::abort();
        while (m.AddLayer()) {
        }
        Random random;
        for (int l = 0; l < m.LayerCount(); ++l) {
            uint32_t* grid = m.GetLayer(l);
            for (size_t i = 0; i < size_t{4096} * 4096; ++i) {
                const uint32_t r = random.Next();
                grid[i] = l == 0 ? r % 50 : (r % 4 == 0 ? 50 + r % 50 : 0);
            }
        }
        return m;
    }();
    return map;
}

void MakeBenchTileset(Vsp& vsp) {
    vsp.Create(16, 16);
    Random rnd;
    for (int k = 0; k < vsp.TileCount(); ++k) {
        uint8_t* p = vsp.TilePixels(k);
        const uint32_t base = rnd.Next();
        for (int v = 0; v < 16; ++v)
            for (int u = 0; u < 16; ++u) {
                uint8_t* px = p + (v * 16 + u) * 4;
                // The casts wrap the sums at 256: 250 + 15 * 5 = 325 becomes 69.
                px[0] = static_cast<uint8_t>((base & 0xFF) + u * 5);
                px[1] = static_cast<uint8_t>(((base >> 8) & 0xFF) + v * 7);
                px[2] = static_cast<uint8_t>(((base >> 16) & 0xFF) ^ (u * v));
                // Distances from the tile's centre in half pixels, which keeps them whole: the
                // centre lies between pixels 7 and 8. Pixel 0,0 gives 225 + 225 = 450, outside the
                // circle's 225; pixel 7,7 gives 2, inside.
                const int du = 2 * u - 15, dv = 2 * v - 15;
                const bool inside = k < 50 || du * du + dv * dv < 15 * 15;
                px[3] = inside ? 255 : 0;
                if (!inside) px[0] = px[1] = px[2] = 0;
            }
    }
}

// False means the map refused the size or a layer; it is then left partly built.
bool MakeBenchMap(Map& map, int width, int height, int layers) {
    map.New();
    if (!map.Resize(width, height)) return false;
    while (map.LayerCount() < layers)
        if (!map.AddLayer()) return false;
    std::string order;
    // One digit per layer, so 3 layers give "123". Layers after the sixth are filled but not named
    // in the string.
    for (int l = 0; l < layers && l < 6; ++l) order += static_cast<char>('1' + l);
    map.SetRenderString(order.c_str());
    Random rnd;
    for (int l = 0; l < layers; ++l) {
        uint32_t* grid = map.GetLayer(l);
        uint32_t run = 0;
        int left = 0;
        for (int64_t i = 0; i < int64_t{width} * height; ++i) {
            // Runs of equal cells, as painted maps have.
            if (left-- <= 0) {
                const uint32_t r = rnd.Next();
                // This cell belongs to the run too, so runs are 1 to 12 cells long. They carry on
                // across row ends.
                left = static_cast<int>(r % 12);
                // Ground uses tiles 1..49. For objects the tile is taken from bits above the two
                // that decide whether there is one, so that decision does not narrow the choice of
                // tiles.
                if (l == 0) run = 1 + (r >> 8) % 49;
                else run = (r >> 8) % 4 == 0 ? 50 + (r >> 12) % 50 : 0;
            }
            grid[i] = run;
        }
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (rnd.Next() % 7 == 0) map.SetObstruction(x, y, 1);
            if (rnd.Next() % 11 == 0) map.SetZone(x, y, 1 + rnd.Next() % 5);
        }
    // The name WriteBenchMaps saves the tileset under, beside the map.
    map.SetVspName("bench.vsp");
    return true;
}

// Stops at the first failure and leaves the files written so far in place.
bool WriteBenchMaps(const char* dir, int width, int height, int layers) {
    Map map;
    Vsp vsp;
    MakeBenchTileset(vsp);
    if (!MakeBenchMap(map, width, height, layers)) return false;
    const std::string base = std::string(dir) + "/";
    if (!vsp.Save((base + "bench.vsp").c_str()) || !map.Save((base + "bench.map").c_str())) return false;

    // The tile strip: every tile side by side.
    const int count = vsp.TileCount();
    std::vector<uint8_t> strip(static_cast<size_t>(count) * 16 * 16 * 4);
    // The strip is count * 16 pixels wide, so a tile's rows lie far apart in it. With 100 tiles,
    // row 1 of tile 2 starts at pixel 1600 + 32 = 1632.
    for (int k = 0; k < count; ++k)
        for (int v = 0; v < 16; ++v)
            std::memcpy(&strip[(static_cast<size_t>(v) * count * 16 + k * 16) * 4], vsp.TilePixels(k) + v * 16 * 4, 16 * 4);
    if (!WritePng(strip.data(), count * 16, 16, (base + "tiles.png").c_str())) return false;

    FILE* f = fopen((base + "bench.tmx").c_str(), "w");
    if (!f) return false;
    fprintf(f,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"%d\" "
            "height=\"%d\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"%d\" nextobjectid=\"1\">\n"
            " <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"%d\" "
            "columns=\"%d\">\n  <image source=\"tiles.png\" width=\"%d\" height=\"16\"/>\n </tileset>\n",
            width, height, layers + 1, count, count, count * 16);
    for (int l = 0; l < layers; ++l) {
        // Tiled's global ids: 0 is no tile, tile k is k + 1. Our first layer
        // draws tile 0 as well; later layers leave it empty.
        const uint32_t* grid = map.GetLayer(l);
        std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
            const uint32_t gid = (l > 0 && grid[i] == 0) ? 0 : grid[i] + 1;
            std::memcpy(&raw[i * 4], &gid, 4);
        }
        // The worst case for this input, so compress2 cannot run out of room. It replaces
        // packedSize with the length actually used.
        uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
        std::vector<uint8_t> packed(packedSize);
        if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
            fclose(f);
            return false;
        }
        // Without this the unused end of the buffer would be encoded as well.
        packed.resize(packedSize);
        fprintf(f, " <layer id=\"%d\" name=\"Layer %d\" width=\"%d\" height=\"%d\">\n"
                   "  <data encoding=\"base64\" compression=\"zlib\">\n   %s\n  </data>\n </layer>\n",
                l + 1, l + 1, width, height, Base64(packed).c_str());
    }
    fputs("</map>\n", f);
    // Buffered text may reach the disk only here, so a failed close counts as a failed write.
    return fclose(f) == 0;
}

namespace {

struct DefaultWriter {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool started = false;
    bool rgb = false;  // the input has no alpha channel, so neither does the copy
};

// Writes a band of rows; the first band writes the header. libpng reports
// errors by longjmp: nothing here has a destructor to skip.
bool WriteDefaultBand(void* user, int width, int height, int, int count, const uint8_t* rgba) {
    DefaultWriter& w = *static_cast<DefaultWriter*>(user);
    // Set anew in every function that calls libpng: a jump into a function that has already
    // returned is undefined.
    if (setjmp(png_jmpbuf(w.png))) return false;
    if (!w.started) {
        png_init_io(w.png, w.file);
        png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     w.rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_write_info(w.png, w.info);
        if (w.rgb) png_set_filler(w.png, 0, PNG_FILLER_AFTER);  // the rows' fourth bytes are dropped
        w.started = true;
    }
    for (int i = 0; i < count; ++i) png_write_row(w.png, rgba + static_cast<size_t>(i) * width * 4);
    return true;
}

bool EndDefault(DefaultWriter& w) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_write_end(w.png, w.info);
    return true;
}

// The colour type byte of a PNG's header: RGB (2) or not.
bool IsRgbPng(const char* name) {
    // Byte 25 follows 8 bytes of signature, 8 of chunk length and name, 8 of width and height, and
    // 1 of bit depth.
    uint8_t head[26] = {};
    FILE* f = fopen(name, "rb");
    if (!f) return false;
    const bool whole = fread(head, 1, sizeof head, f) == sizeof head;
    fclose(f);
    return whole && head[25] == PNG_COLOR_TYPE_RGB;
}

}  // namespace

bool RewriteWithLibpngDefaults(const char* in, const char* out) {
    DefaultWriter w;
    w.rgb = IsRgbPng(in);
    w.file = fopen(out, "wb");
    if (!w.file) return false;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (w.png) w.info = png_create_info_struct(w.png);
    // Each step runs only if those before it succeeded. EndDefault needs started, since a PNG
    // cannot be ended before its header is written.
    bool ok = w.png && w.info && ReadPngBands(in, 256, WriteDefaultBand, &w) && w.started && EndDefault(w);
    png_destroy_write_struct(&w.png, &w.info);
    // fclose stands first so that the file is closed even when ok is already false.
    ok = fclose(w.file) == 0 && ok;
    return ok;
}

void FrameSink::ShowBlock(const uint32_t* pixels, int x, int y) {
    constexpr int kBlock = BlockPainter::kBlockSize;
    // Recorded before any clipping, so blocks outside the view are listed too.
    if (record) shown.emplace_back(x / kBlock, y / kBlock);
    if (!copy) {
        // Composition alone: the block is finished, nothing is shown.
        benchmark::DoNotOptimize(pixels[0]);
        return;
    }
    // Cuts blocks at the right and bottom edges: at y = 1024 at most 56 of the 1080 rows remain. A
    // block starting left of or above the view is dropped whole.
    const int columns = std::min(kBlock, kViewWidth - x), rows = std::min(kBlock, kViewHeight - y);
    if (x < 0 || y < 0 || columns <= 0 || rows <= 0) return;
    for (int i = 0; i < rows; ++i)
        std::memcpy(&frame[static_cast<size_t>(y + i) * kViewWidth + x], pixels + i * kBlock,
                    static_cast<size_t>(columns) * 4);
}
