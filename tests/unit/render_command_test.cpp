// gridlark-cli render: its picture is the blocks the renderer composes here,
// pixel for pixel, and it streams. Child processes are started through the
// shell, so this runs on the native build only.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/map.h"
#include "image/block_painter.h"
#include "image/png_io.h"
#include "mapview/map_renderer.h"
#include "tileset/vsp.h"
#include "unit/cli_runner.h"
#include "unit/test_util.h"

namespace {

// Tile k pixel (u, v): red k * 2, green u * 9, blue v * 13; tile 7 has a
// transparent left half.
void MakeTileset(Vsp& vsp, int side) {
    vsp.Create(side, side);
    // The largest values, tile 99 with 198, column 15 with 135 and row 15 with 195, fit in a byte.
    // So nothing wraps, and a wrong tile, column or row shows up as a wrong colour.
    for (int k = 0; k < vsp.TileCount(); ++k)
        for (int v = 0; v < side; ++v)
            for (int u = 0; u < side; ++u) {
                // Four bytes a pixel, row after row: in a 16-pixel tile, u = 3 and v = 2 give (2 *
                // 16 + 3) * 4 = 140.
                uint8_t* p = vsp.TilePixels(k) + (v * side + u) * 4;
                p[0] = static_cast<uint8_t>(k * 2);
                p[1] = static_cast<uint8_t>(u * 9);
                p[2] = static_cast<uint8_t>(v * 13);
                p[3] = (k == 7 && u < side / 2) ? 0 : 255;
            }
}

// Two layers, the second with parallax and holes, obstructions, zones and
// entities, and one cell past the tileset.
void MakeMap(Map& map) {
    map.New();
    // ASSERT macros need a function that returns void, so the map is filled through a reference
    // instead of being returned.
    ASSERT_TRUE(map.Resize(23, 17));
    ASSERT_TRUE(map.AddLayer());
    map.SetRenderString("12E");
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x) {
            // The remainder keeps layer 0 within tiles 0 to 99, so it adds nothing to the count of
            // cells past the tileset.
            map.SetTile(x, y, 0, static_cast<uint32_t>((x * 7 + y * 3) % 100));
            // Holes where x + y divides by 3, otherwise tiles 1 to 9. Among them is the
            // half-transparent tile 7, as at (2, 3) with 1 + 6 % 9, so layer 0 has to show
            // through.
            map.SetTile(x, y, 1, (x + y) % 3 == 0 ? 0u : static_cast<uint32_t>(1 + (x * y) % 9));
            if ((x * 5 + y) % 11 == 0) map.SetObstruction(x, y, 1);
            if ((x + y * 2) % 13 == 0) map.SetZone(x, y, 2);
        }
    // The tileset ends at tile 99, so this is the one cell behind the "1 cells" warning that the
    // picture test expects.
    map.SetTile(4, 4, 1, 100);
    // The second layer scrolls at half the view's speed across and at a third of it, backwards,
    // down. Index 1 below is that second layer, counted from 0.
    LayerInfo info;
    info.multX = 1;
    info.divX = 2;
    info.multY = -1;
    info.divY = 3;
    map.SetLayerInfo(info, 1);
    map.AddEntity(30, 40);
    map.AddEntity(200, 9);
    map.SetVspName("tiles.vsp");
}

class RenderCommandTest : public CliFixture {};

// The picture composed here with the renderer: view (0, 0) .. (w, h) as
// RGBA, alpha 255.
std::vector<uint8_t> Compose(const Map& map, const Vsp& vsp, const MapViewState& view, int w, int h) {
    // Renderer and painter refer to each other: the painter calls back into the renderer, and the
    // renderer holds a pointer to the painter. Both must live until the last block is painted.
    MapRenderer renderer(map, vsp);
    renderer.view = view;
    BlockPainter painter(MapRenderer::RenderCallback, &renderer);
    renderer.painter = &painter;
    // The cast comes first so that the product is worked out in size_t and not in int.
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    // Counts blocks by their first pixel, so a part block at the edge is included: a width of 368
    // takes blocks starting at 0, 128 and 256.
    for (int by = 0; by * 128 < h; ++by)
        for (int bx = 0; bx * 128 < w; ++bx) {
            painter.PaintBlock(bx, by);
            // Cuts the last blocks to the picture: at width 368 the third block gives columns 256
            // to 367, and the rest of it is dropped.
            for (int y = by * 128; y < std::min(h, by * 128 + 128); ++y)
                for (int x = bx * 128; x < std::min(w, bx * 128 + 128); ++x) {
                    // The painter's pixels have red and blue the other way round from the PNG's.
                    // Alpha is forced to 255 because the picture is opaque, whatever the block
                    // holds there.
                    const uint32_t p = SwapRedBlue(painter.Pixel(x - bx * 128, y - by * 128)) | 0xFF000000u;
                    std::memcpy(&out[(static_cast<size_t>(y) * w + x) * 4], &p, 4);
                }
        }
    return out;
}

TEST_F(RenderCommandTest, PictureEqualsTheComposedBlocks) {
    Map map;
    MakeMap(map);
    Vsp vsp;
    MakeTileset(vsp, 16);
    ASSERT_TRUE(map.Save(dir.File("level.map").c_str()));
    ASSERT_TRUE(vsp.Save(dir.File("tiles.vsp").c_str()));
    Vsp other;
    MakeTileset(other, 8);
    ASSERT_TRUE(other.Save(dir.File("small.vsp").c_str()));

    struct Case {
        std::string args;
        int w, h;
        std::function<void(MapViewState&)> view;
        const Vsp* tileset;
    };
    // Ten flags, more than the map's two layers, so each case starts with every layer shown and
    // then switches off what it hides.
    auto all = [](MapViewState& v) { v.layerVisible.assign(10, true); };
    // Without --size the picture is the whole map: 23 x 17 cells make 368 x 272 with 16-pixel
    // tiles and 184 x 136 with 8-pixel ones. Layers on the command line count from 1, so --hide 1
    // matches layerVisible[0].
    const Case cases[] = {
        {"", 23 * 16, 17 * 16, all, &vsp},
        {"--scroll 37,21 --size 300x140", 300, 140, [&](MapViewState& v) { all(v); v.scrollX = 37; v.scrollY = 21; }, &vsp},
        {"--hide 1 --overlays entities,zones", 23 * 16, 17 * 16,
         [&](MapViewState& v) { all(v); v.layerVisible[0] = false; v.showEntities = v.showZones = true; }, &vsp},
        // Scrolled past the map's corner: the obstruction overlay hatches beyond the edge.
        {"--scroll 300,200 --size 200x130 --overlays obstructions", 200, 130,
         [&](MapViewState& v) { all(v); v.scrollX = 300; v.scrollY = 200; v.showObstructions = true; }, &vsp},
        {"--tileset " + Quoted("small.vsp") + " --hide 2", 23 * 8, 17 * 8,
         [&](MapViewState& v) { all(v); v.layerVisible[1] = false; }, &other},
        // Compression settings change the file, never the picture.
        {"--fast --threads 1", 23 * 16, 17 * 16, all, &vsp},
        {"--threads 2", 23 * 16, 17 * 16, all, &vsp},
    };
    for (const Case& c : cases) {
        // Takes away the picture of the case before, so a command that wrote nothing cannot pass
        // with it.
        std::filesystem::remove(dir.File("out.png"));
        CliRun r = Cli("render " + Quoted("level.map") + " " + Quoted("out.png") + " " + c.args);
        ASSERT_EQ(r.code, 0) << c.args << ": " << r.err;
        // The warning goes with a successful exit. It is expected in every case, even with --hide
        // 2, which hides the layer holding the cell.
        EXPECT_NE(r.err.find("warning: 1 cells hold tiles beyond the tileset's 100"), std::string::npos) << r.err;
        auto png = ReadPng(dir.File("out.png").c_str());
        ASSERT_TRUE(png) << c.args;
        EXPECT_EQ(png->width, c.w) << c.args;
        EXPECT_EQ(png->height, c.h) << c.args;
        MapViewState view;
        c.view(view);
        const std::vector<uint8_t> expected = Compose(map, *c.tileset, view, c.w, c.h);
        // Fatal, because the loop below indexes both buffers with the same position.
        ASSERT_EQ(png->pixels.size(), expected.size()) << c.args;
        size_t differing = 0;
        // Counts differing pixels, four bytes at a time, so a bad picture gives one failure with a
        // number instead of one for each pixel.
        for (size_t i = 0; i < expected.size(); i += 4) differing += std::memcmp(&png->pixels[i], &expected[i], 4) != 0;
        EXPECT_EQ(differing, 0u) << c.args;
    }
}

TEST_F(RenderCommandTest, RefusesBadArgumentsAndFilesWithoutWritingAnything) {
    Map map;
    MakeMap(map);
    // The map and its tileset are valid, so in the cases that use them the argument under test is
    // what makes the command fail.
    ASSERT_TRUE(map.Save(dir.File("level.map").c_str()));
    Vsp vsp;
    MakeTileset(vsp, 16);
    ASSERT_TRUE(vsp.Save(dir.File("tiles.vsp").c_str()));
    WriteBytes(dir.File("junk.map"), {'n', 'o', 't', ' ', 'a', ' ', 'm', 'a', 'p'});
    const std::string level = Quoted("level.map"), out = Quoted("out.png");
    struct Case {
        std::string args;
        int code;
        const char* says;
    };
    // Exit code 2 stands for arguments that are wrong in themselves, 1 for files that cannot be
    // read or created. --hide 7 is among the former although it takes the map's two layers to know
    // it.
    const Case cases[] = {
        {"render " + level, 2, "missing OUT"},
        {"render " + level + " " + out + " --scroll 5", 2, "--scroll"},
        {"render " + level + " " + out + " --scroll -1,0", 2, "--scroll"},
        {"render " + level + " " + out + " --size 0x10", 2, "--size"},
        {"render " + level + " " + out + " --size 10x2000000", 2, "--size"},
        {"render " + level + " " + out + " --size 10by10", 2, "--size"},
        {"render " + level + " " + out + " --hide 7", 2, "--hide"},
        {"render " + level + " " + out + " --hide 1,x", 2, "--hide"},
        {"render " + level + " " + out + " --overlays grid", 2, "--overlays"},
        {"render " + level + " " + out + " --bogus", 2, "bogus"},
        {"render " + level + " " + out + " --threads 0", 2, "--threads"},
        {"render " + level + " " + out + " --threads two", 2, "--threads"},
        {"render " + Quoted("missing.map") + " " + out, 1, "missing.map"},
        {"render " + Quoted("junk.map") + " " + out, 1, "junk.map"},
        {"render " + level + " " + out + " --tileset " + Quoted("none.vsp"), 1, "cannot load the tileset"},
        {"render " + level + " " + Quoted("no/such/dir/out.png"), 1, "cannot create"},
    };
    for (const Case& c : cases) {
        CliRun r = Cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
        // The folder is shared by all the cases and out.png is not removed between them, so a file
        // left by one case would fail this check from then on.
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.png"))) << c.args;
    }
}

TEST_F(RenderCommandTest, TheTilesetIsFoundBesideTheMap) {
    std::filesystem::create_directory(dir.path / "maps");
    Map map;
    MakeMap(map);
    ASSERT_TRUE(map.Save(dir.File("maps/level.map").c_str()));
    Vsp vsp;
    MakeTileset(vsp, 16);
    ASSERT_TRUE(vsp.Save(dir.File("maps/tiles.vsp").c_str()));
    // Run from elsewhere: the map's tileset name is looked up next to the map.
    CliRun r = Cli("render " + Quoted("maps/level.map") + " " + Quoted("out.png") + " --size 16x16");
    ASSERT_EQ(r.code, 0) << r.err;
    auto png = ReadPng(dir.File("out.png").c_str());
    ASSERT_TRUE(png);
    // Cell (0, 0): layer 0 tile 0, layer 1 tile 0 (a hole).
    EXPECT_EQ(png->pixels[0], 0);
    // The green byte of the second pixel: u = 1 gives 1 * 9. The first pixel of tile 0 is black,
    // so its red byte alone would not show that the tile was drawn.
    EXPECT_EQ(png->pixels[4 + 1], 9);

    // The map is unchanged, so the failure that follows comes from the tileset alone, and the
    // message must name it.
    std::filesystem::remove(dir.File("maps/tiles.vsp"));
    r = Cli("render " + Quoted("maps/level.map") + " " + Quoted("out2.png"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("tiles.vsp"), std::string::npos) << r.err;
}

// A 1024 x 1024 map of 8 x 8 tiles is a 8192 x 8192 picture (256 MB of
// pixels); rendering streams it through one band of blocks.
TEST_F(RenderCommandTest, PeakMemoryStaysFarBelowThePicture) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "sanitizer shadow memory makes peak sizes meaningless";
#endif
    Map map;
    map.New();
    ASSERT_TRUE(map.Resize(1024, 1024));
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) map.SetTile(x, y, 0, static_cast<uint32_t>((x / 3 + y / 5) % 100));
    map.SetVspName("tiles.vsp");
    ASSERT_TRUE(map.Save(dir.File("big.map").c_str()));
    Vsp vsp;
    MakeTileset(vsp, 8);
    ASSERT_TRUE(vsp.Save(dir.File("tiles.vsp").c_str()));

    // The child's own high-water mark (VmHWM), sampled while it runs: the
    // rusage of a child also counts the memory of this test process it was
    // started from.
    const std::string mapFile = dir.File("big.map"), pngFile = dir.File("big.png");
    // posix_spawn takes pointers to non-const characters, hence the casts. The list must end with
    // a null pointer.
    char* const args[] = {const_cast<char*>(GLK_CLI_PATH), const_cast<char*>("render"), const_cast<char*>(mapFile.c_str()),
                          const_cast<char*>(pngFile.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's standard output to /dev/null; its error output still goes to the test's
    // own, where a message can be read.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Started without a shell, so that pid is the command's own process and /proc shows its memory
    // rather than a shell's. The result is an error number, with 0 for success.
    const int spawned = posix_spawn(&pid, GLK_CLI_PATH, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    int64_t peakBytes = 0;
    int status = 0;
    for (;;) {
        // Opened afresh on each round, since the memory figures are those of the moment of
        // reading. It comes before waitpid because the process number stays the child's until it
        // has been waited for.
        std::ifstream proc("/proc/" + std::to_string(pid) + "/status");
        // The line gives the peak in kB: stoll skips the blanks after the six characters of the
        // label and stops before the unit. Once the child has ended the line is absent, and the
        // last peak stays.
        for (std::string line; std::getline(proc, line);)
            if (line.rfind("VmHWM:", 0) == 0) peakBytes = std::max<int64_t>(peakBytes, std::stoll(line.substr(6)) * 1024);
        // WNOHANG makes this return at once, with 0 while the child runs, so sampling goes on
        // every 5 ms until the child has ended.
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        usleep(5000);
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Without a single sample the peak would be 0 and would pass the limit below unnoticed.
    ASSERT_GT(peakBytes, 0);
    // 268,435,456 bytes; an eighth of that allows a peak of just under 32 MB. Starting with
    // int64_t keeps the product in 64 bits.
    const int64_t pictureBytes = int64_t{8192} * 8192 * 4;
    EXPECT_LT(peakBytes, pictureBytes / 8) << "peak " << peakBytes / (1 << 20) << " MB";
    // The file is whole: its header and its last rows.
    auto png = ReadPng(dir.File("big.png").c_str());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 8192);
    EXPECT_EQ(png->height, 8192);
}

// A disk that refuses the picture half-way (a file size limit in the
// shell that starts the command) fails the command and keeps the old file.
TEST_F(RenderCommandTest, AFailedWriteKeepsTheOldPicture) {
    Map map;
    MakeMap(map);
    ASSERT_TRUE(map.Save(dir.File("level.map").c_str()));
    Vsp vsp;
    MakeTileset(vsp, 16);
    ASSERT_TRUE(vsp.Save(dir.File("tiles.vsp").c_str()));
    CliRun r = Cli("render " + Quoted("level.map") + " " + Quoted("full.png"));
    ASSERT_EQ(r.code, 0) << r.err;
    const uintmax_t full = std::filesystem::file_size(dir.File("full.png"));
    // Makes sure the picture is larger than the limit set below, which is 1024 bytes at most;
    // otherwise the write would succeed and the test would show nothing.
    ASSERT_GT(full, 2048u);
    WriteBytes(dir.File("out.png"), {'o', 'l', 'd'});

    for (const char* threads : {"1", "2"}) {
        // One block, of 512 or 1024 bytes as the shell counts: less than the picture.
        const std::string command = "trap '' XFSZ; ulimit -f 1; '" GLK_CLI_PATH "' render " +
                                    Quoted("level.map") + " " + Quoted("out.png") + " --threads " + threads + " 2>" +
                                    Quoted("err.txt");
        const int status = std::system(command.c_str());
        // std::system returns a wait status, so the exit code can be taken from it once this shows
        // a normal exit and not a signal.
        ASSERT_TRUE(WIFEXITED(status)) << threads;
        EXPECT_EQ(WEXITSTATUS(status), 1) << threads;
        EXPECT_NE(Slurp(dir.File("err.txt")).find("cannot write the file"), std::string::npos) << threads;
        EXPECT_EQ(ReadBytes(dir.File("out.png")), (std::vector<uint8_t>{'o', 'l', 'd'})) << threads;
        // The unfinished picture must not be left behind under its temporary name either.
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.png.gltmp"))) << threads;
    }
}

}  // namespace

#endif  // _WIN32
