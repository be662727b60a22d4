// Every saver, made to fail in the middle of writing: the old file must come
// through byte for byte, no temporary file may be left, and the saver must
// say it failed. The faults are real: a file-size limit (in a child process,
// so the limit ends with it), a full device (the temporary file's name taken
// by a link to /dev/full) and a target that is a folder.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/map.h"
#include "image/image.h"
#include "image/png_io.h"
#include "image/png_stream_writer.h"
#include "sprite/chr.h"
#include "tileset/vsp.h"
#include "unit/cli_runner.h"
#include "unit/test_util.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Documents big enough that their files pass the size limit below.
Map BusyMap() {
    Map m;
    m.New();
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) m.SetTile(x, y, 0, static_cast<uint32_t>(x * 31 + y * 17));
    return m;
}

void FillVsp(Vsp& v, int bpp) {
    v.Create(16, 16);
    v.bpp = static_cast<uint8_t>(bpp);
    for (int i = 0; i < v.TileCount() * v.TileBytes(); ++i) v.pixels[i] = static_cast<uint8_t>(i * 7 + i / 13);
}

Image NoisyImage(int w, int h) {
    Image image(w, h, 4);
    for (size_t i = 0; i < image.ByteCount(); ++i) image.pixels[i] = static_cast<uint8_t>(i * 13 + i / 7);
    return image;
}

struct Saver {
    const char* name;
    const char* file;
    std::function<bool(const std::string&)> save;
};

std::vector<Saver> Savers() {
    return {
        {"map", "level.map", [](const std::string& p) { return BusyMap().Save(p.c_str()); }},
        {"tileset version 6", "tiles.vsp",
         [](const std::string& p) { Vsp v; FillVsp(v, 4); return v.Save(p.c_str()); }},
        {"tileset old format, 8-bit", "tiles.vsp",
         [](const std::string& p) { Vsp v; FillVsp(v, 1); return v.SaveV2(p.c_str()); }},
        {"tileset old format, 32-bit", "tiles.vsp",
         [](const std::string& p) { Vsp v; FillVsp(v, 4); return v.SaveV2(p.c_str()); }},
        {"sprite set", "hero.chr",
         [](const std::string& p) {
             Chr c;
             c.SetFrame(NoisyImage(64, 64), 0);
             return c.Save(p.c_str());
         }},
        {"PNG export", "sheet.png", [](const std::string& p) { return NoisyImage(128, 64).SavePng(p.c_str()); }},
        {"streamed PNG (render)", "render.png",
         [](const std::string& p) {
             Image band = NoisyImage(256, 64);
             PngStreamWriter png;
             if (!png.Open(p.c_str(), 256, 256)) return false;
             for (int i = 0; i < 4; ++i)
                 if (!png.WriteRows(band.pixels.data(), 64, 256 * 4)) return false;
             return png.Finish();
         }},
    };
}

const Bytes kOldBytes = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e', 0, 1, 2, 3};

// What a failed save must leave: the old bytes (or the folder) and no
// temporary file beside them.
void ExpectUntouched(const TempDir& dir, const std::string& file, bool folder) {
    if (folder) {
        EXPECT_TRUE(fs::is_directory(dir.File(file)));
        EXPECT_EQ(ReadBytes(dir.File(file) + "/inside"), kOldBytes);
    } else {
        EXPECT_EQ(ReadBytes(dir.File(file)), kOldBytes);
    }
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().filename().string().find(".gltmp"), std::string::npos)
            << "left behind: " << entry.path();
}

TEST(SaveFaultTest, FileSizeLimitMidWrite) {
    for (const Saver& s : Savers()) {
        SCOPED_TRACE(s.name);
        TempDir dir;
        const std::string target = dir.File(s.file);
        WriteBytes(target, kOldBytes);
        fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Writes past 200 bytes fail with EFBIG instead of a signal.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{200, 200};
            setrlimit(RLIMIT_FSIZE, &limit);
            _exit(s.save(target) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the saver died";
        EXPECT_EQ(WEXITSTATUS(status), 1) << "the save reported success";
        ExpectUntouched(dir, s.file, false);

        // The same save without the limit works (so the limit was the fault).
        EXPECT_TRUE(s.save(target));
        EXPECT_GT(fs::file_size(target), 200u);
    }
}

// A link to a device planted where the temporary file used to go (the
// target's name plus ".gltmp") once made every write fail, or land in the
// file it points to; now no saver follows it.
TEST(SaveFaultTest, PlantedTemporaryLinksDoNotDivertAnySaver) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const Saver& s : Savers()) {
        SCOPED_TRACE(s.name);
        TempDir dir;
        const std::string target = dir.File(s.file);
        WriteBytes(target, kOldBytes);
        for (const char* suffix : {".gltmp", ".gltmp-new"}) fs::create_symlink("/dev/full", target + suffix);
        EXPECT_TRUE(s.save(target));
        EXPECT_NE(ReadBytes(target), kOldBytes);
        EXPECT_GT(fs::file_size(target), kOldBytes.size());
        EXPECT_TRUE(fs::is_symlink(target + ".gltmp"));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 3) << "a temporary was left";
    }
}

// Savers refuse a pipe named as the target (it would block or be replaced
// by a plain file) and leave it a pipe.
TEST(SaveFaultTest, TargetIsAPipe) {
    for (const Saver& s : Savers()) {
        SCOPED_TRACE(s.name);
        TempDir dir;
        ASSERT_EQ(mkfifo(dir.File(s.file).c_str(), 0600), 0);
        EXPECT_FALSE(s.save(dir.File(s.file)));
        EXPECT_TRUE(fs::is_fifo(dir.File(s.file)));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 1) << "a temporary was left";
    }
}

TEST(SaveFaultTest, TargetIsAFolder) {
    for (const Saver& s : Savers()) {
        SCOPED_TRACE(s.name);
        TempDir dir;
        fs::create_directory(dir.File(s.file));
        WriteBytes(dir.File(s.file) + "/inside", kOldBytes);
        EXPECT_FALSE(s.save(dir.File(s.file)));
        ExpectUntouched(dir, s.file, true);
    }
}

// The CLI's writing commands under the same faults: exit 1 with the reason
// on stderr, the old output intact.
class CliSaveFaultTest : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        if (IsSkipped()) return;
        Map m = BusyMap();
        m.SetVspName("in.vsp");
        ASSERT_TRUE(m.Save(dir.File("in.map").c_str()));
        Vsp v;
        FillVsp(v, 4);
        ASSERT_TRUE(v.Save(dir.File("in.vsp").c_str()));
    }
    // Runs the CLI with writes past 512 bytes failing (EFBIG, no signal).
    CliRun Limited(const std::string& args) {
        std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
        std::string command = "trap '' XFSZ; ulimit -f 1; exec '" + std::string(GLK_CLI_PATH) + "' " + args + " >'" +
                              out + "' 2>'" + err + "'";
        int status = std::system(command.c_str());
        CliRun r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
};

TEST_F(CliSaveFaultTest, WritingCommandsFailCleanly) {
    const std::string commands[] = {
        "convert " + Quoted("in.map") + " " + Quoted("out.map"),
        "convert " + Quoted("in.vsp") + " " + Quoted("out.map"),
        "convert --v2 " + Quoted("in.vsp") + " " + Quoted("out.map"),
        "export-png " + Quoted("in.vsp") + " " + Quoted("out.map"),
        "render " + Quoted("in.map") + " " + Quoted("out.map"),
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        WriteBytes(dir.File("out.map"), kOldBytes);
        CliRun r = Limited(command);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("out.map"), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(dir.File("out.map")), kOldBytes);
        for (const auto& entry : fs::directory_iterator(dir.path))
            EXPECT_EQ(entry.path().filename().string().find(".gltmp"), std::string::npos) << entry.path();

        fs::remove(dir.File("out.map"));
        fs::create_directory(dir.File("out.map"));
        r = Cli(command);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_TRUE(fs::is_empty(dir.File("out.map")));
        EXPECT_FALSE(fs::exists(dir.File("out.map.gltmp")));
        fs::remove(dir.File("out.map"));

        r = Cli(command);  // and without a fault it works
        EXPECT_EQ(r.code, 0) << r.err;
    }
}

}  // namespace
#endif
