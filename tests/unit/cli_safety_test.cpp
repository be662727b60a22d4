// gridlark-cli with careless and hostile arguments: outputs that are inputs,
// outputs that cannot be placed, pipes and devices as inputs, huge inputs
// under a memory cap, an interrupted render. Nothing the user did not name
// may change, and every refusal is an exit code with a reason, never a hang
// or an abort. Native build only (child processes).
#ifndef _WIN32
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/map.h"
#include "tileset/vsp.h"
#include "unit/cli_runner.h"
#include "unit/test_util.h"

namespace {

namespace fs = std::filesystem;

// Every file under the folder with its bytes (links as their targets' names).
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (name == "stdout.txt" || name == "stderr.txt") continue;
        if (fs::is_symlink(entry.symlink_status())) files[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file()) files[name] = Slurp(entry.path().string());
        else files[name] = "(not a file)";
    }
    return files;
}

class CliSafetyTest : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        if (IsSkipped()) return;
        Map m;
        m.New();
        m.SetVspName("t.vsp");
        ASSERT_TRUE(m.Save(dir.File("b.map").c_str()));
        Vsp v;
        v.Create(16, 16);
        for (int i = 0; i < v.TileCount() * v.TileBytes(); ++i) v.pixels[i] = static_cast<uint8_t>(i * 7);
        ASSERT_TRUE(v.Save(dir.File("t.vsp").c_str()));
    }
    std::string Q(const std::string& name) { return Quoted(name); }
    // Runs the CLI behind a shell prefix (a time or memory limit).
    CliRun Limited(const std::string& prefix, const std::string& args, bool keepOutput = true) {
        const std::string out = keepOutput ? dir.File("stdout.txt") : "/dev/null", err = dir.File("stderr.txt");
        const std::string command =
            prefix + " '" + std::string(GLK_CLI_PATH) + "' " + args + " >'" + out + "' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        CliRun r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
};

bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

// An output that is an input (by any spelling) is refused before any work,
// and no file changes.
TEST_F(CliSafetyTest, AnOutputThatIsAnInputIsRefused) {
    ASSERT_EQ(Cli("export-tmx " + Q("b.map") + " " + Q("a.tmx")).code, 0);
    fs::create_symlink("b.map", dir.path / "alias.map");
    const std::string cases[] = {
        "convert " + Q("b.map") + " " + Q("b.map"),
        "convert " + Q("b.map") + " " + Q("alias.map"),
        "convert " + Q("t.vsp") + " '" + dir.path.string() + "/./t.vsp'",
        "render " + Q("b.map") + " " + Q("b.map"),
        "render " + Q("b.map") + " " + Q("t.vsp"),
        "export-png " + Q("t.vsp") + " " + Q("t.vsp"),
        "export-tmx " + Q("b.map") + " " + Q("b.map"),
        "export-tmx " + Q("alias.map") + " " + Q("b.tmx"),  // b.png, b.tsx beside: fine; the map is b.map
        "import-tmx " + Q("a.tmx") + " " + Q("a.tmx"),
        "import-tmx " + Q("a.tmx") + " " + Q("a.tsx"),
        "import-tmx " + Q("a.tmx") + " " + Q("x.map") + " --vsp " + Q("a.png"),
        "import-tmx " + Q("a.tmx") + " " + Q("p.map") + " --vsp " + Q("p.map"),
    };
    for (const std::string& args : cases) {
        SCOPED_TRACE(args);
        const auto before = Snapshot(dir.path);
        CliRun r = Cli(args);
        if (args.find("b.tmx") != std::string::npos) {
            // The map named through a link is still only read.
            EXPECT_EQ(r.code, 0) << r.err;
            for (const char* f : {"b.tmx", "b.tsx", "b.png", "b-markers.png"}) fs::remove(dir.path / f);
            EXPECT_EQ(Snapshot(dir.path), before);
            continue;
        }
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("refused"), std::string::npos) << r.err;
        EXPECT_EQ(Snapshot(dir.path), before);
    }
}

// Every output's place is checked before the work; a refusal leaves no
// output and no temporary file.
TEST_F(CliSafetyTest, OutputsThatCannotBePlacedStopTheCommandBeforeItWrites) {
    fs::create_directory(dir.path / "somefolder");
    ASSERT_EQ(Cli("export-tmx " + Q("b.map") + " " + Q("a.tmx")).code, 0);
    struct Case {
        std::string args, message;
    };
    const Case cases[] = {
        {"export-tmx " + Q("b.map") + " " + Q("somefolder"), "somefolder: cannot write the file: it is a folder"},
        {"export-tmx " + Q("b.map") + " " + Q("missing/o.tmx"), "missing/o.tmx: cannot write the file: "},
        {"render " + Q("b.map") + " " + Q("somefolder"), "is a folder"},
        {"import-tmx " + Q("a.tmx") + " " + Q("n.map") + " --vsp " + Q("somefolder"), "is a folder"},
        {"import-tmx " + Q("a.tmx") + " " + Q("somefolder"), "is a folder"},
        {"convert " + Q("b.map") + " " + Q("missing/x.map"), "missing/x.map: cannot write the file: cannot create it (No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto before = Snapshot(dir.path);
        CliRun r = Cli(c.args);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(Snapshot(dir.path), before);
    }
}

// Ctrl+C in the middle of a render removes its temporary file.
TEST_F(CliSafetyTest, AnInterruptedRenderLeavesNothingBehind) {
    Map big;
    big.New();
    ASSERT_TRUE(big.Resize(1500, 1500));
    big.SetVspName("t.vsp");
    for (int y = 0; y < 1500; ++y)
        for (int x = 0; x < 1500; ++x) big.SetTile(x, y, 0, static_cast<uint32_t>((x * 7 + y * 3) % 100));
    ASSERT_TRUE(big.Save(dir.File("big.map").c_str()));
    fs::create_directory(dir.path / "out");
    const std::string out = (dir.path / "out" / "big.png").string(), map = dir.File("big.map");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(GLK_CLI_PATH, GLK_CLI_PATH, "render", "--threads", "1", map.c_str(), out.c_str(), nullptr);
        _exit(127);
    }
    bool writing = false;
    for (int i = 0; i < 600 && !writing; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        writing = !fs::is_empty(dir.path / "out");
    }
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(writing) << "the render never started writing";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_TRUE(fs::is_empty(dir.path / "out")) << fs::directory_iterator(dir.path / "out")->path();
}

// Pipes and devices as inputs are refused at once, never read until they
// end (a pipe with no writer would block for ever; /dev/zero never ends).
TEST_F(CliSafetyTest, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
    ASSERT_EQ(mkfifo(dir.File("pipe.map").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.File("pipe.vsp").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.File("pipe.tsx").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.File("pipe.png").c_str(), 0600), 0);
    const std::string tmx =
        "<?xml version=\"1.0\"?>\n<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"16\" "
        "tileheight=\"16\">\n";
    const std::string layer = "<layer name=\"L\" width=\"1\" height=\"1\"><data encoding=\"csv\">1</data></layer>\n";
    WriteBytes(dir.File("tsx.tmx"), {});
    {
        const std::string text = tmx + "<tileset firstgid=\"1\" source=\"pipe.tsx\"/>\n" + layer + "</map>\n";
        WriteBytes(dir.File("tsx.tmx"), std::vector<uint8_t>(text.begin(), text.end()));
        const std::string image = tmx + "<tileset firstgid=\"1\" name=\"s\" tilewidth=\"16\" tileheight=\"16\">"
                                        "<image source=\"pipe.png\"/></tileset>\n" + layer + "</map>\n";
        WriteBytes(dir.File("png.tmx"), std::vector<uint8_t>(image.begin(), image.end()));
    }
    struct Case {
        std::string args, message;
    };
    const Case cases[] = {
        {"info " + Q("pipe.map"), "pipe.map: cannot open the file: is a pipe"},
        {"info /dev/zero", "/dev/zero: cannot open the file: is a device"},
        {"check " + Q("pipe.map"), "cannot open the file: is a pipe"},
        {"check /dev/zero", "cannot open the file: is a device"},
        {"convert " + Q("pipe.vsp") + " " + Q("o.vsp"), "is a pipe"},
        {"export-png " + Q("pipe.vsp") + " " + Q("o.png"), "is a pipe"},
        {"render " + Q("pipe.map") + " " + Q("o.png"), "is a pipe"},
        {"render " + Q("b.map") + " " + Q("o.png") + " --tileset " + Q("pipe.vsp"), "is a pipe"},
        {"export-tmx " + Q("pipe.map") + " " + Q("o.tmx"), "is a pipe"},
        {"import-tmx " + Q("pipe.map") + " " + Q("o.map"), "is a pipe"},
        {"import-tmx " + Q("tsx.tmx") + " " + Q("o.map"), "pipe.tsx: cannot open the file: is a pipe"},
        {"import-tmx " + Q("png.tmx") + " " + Q("o.map"), "is a pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto before = Snapshot(dir.path);
        // AddressSanitizer's shadow memory does not fit under a cap.
        CliRun r = Limited(Sanitized() ? "timeout 20" : "ulimit -v 1000000; timeout 20", c.args);
        EXPECT_NE(r.code, 124) << "timed out: the input was read";
        EXPECT_GE(r.code, 1) << r.err;
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
        EXPECT_EQ(Snapshot(dir.path), before);
    }
}

// Messages say which file and why, in the system's words where the system
// refused.
TEST_F(CliSafetyTest, MessagesSayWhichFileAndWhy) {
    fs::create_directory(dir.path / "folder.map");
    ASSERT_EQ(Cli("export-tmx " + Q("b.map") + " " + Q("a.tmx")).code, 0);
    std::string text = Slurp(dir.File("a.tmx"));
    text.replace(text.find("source=\"a.tsx\""), 14, "source=\"folder.map\"");
    WriteBytes(dir.File("folder.tmx"), std::vector<uint8_t>(text.begin(), text.end()));
    struct Case {
        std::string args, message;
    };
    const Case cases[] = {
        {"info " + Q("missing.map"), "missing.map: cannot open the file: No such file or directory"},
        {"info " + Q("folder.map"), "folder.map: cannot open the file: is a folder"},
        {"check " + Q("folder.map"), "cannot open the file: is a folder"},
        {"convert " + Q("b.map") + " " + Q("folder.map"), "folder.map: cannot write the file: it is a folder"},
        {"import-tmx " + Q("folder.tmx") + " " + Q("o.map"), "folder.map: cannot open the file: is a folder"},
        {"render " + Q("b.map") + " " + Q("o.png") + " --tileset " + Q("none.vsp"),
         "none.vsp: cannot load the tileset: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        CliRun r = Cli(c.args);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
    }
}

// check reads in pieces and stops where the format allows: a 3 GB file is
// judged by its first bytes, within a small memory cap.
TEST_F(CliSafetyTest, CheckReadsHugeFilesInBoundedPieces) {
    if (Sanitized()) GTEST_SKIP() << "a memory cap and the address sanitizer do not mix";
    const int64_t huge = int64_t{3} << 30;
    struct Case {
        const char* name;
        std::vector<uint8_t> head;
        const char* message;
    };
    ByteWriter map;
    map.Text("MAP\xF9" "6").U8(0).Str("t.vsp").Str("").Str("1ER").I32(1).I32(1);
    const Case cases[] = {
        {"junk.bin", {'j', 'u', 'n', 'k'}, "unknown signature"},
        {"zeros.map", map.bytes, "impossible"},
        {"zeros.vsp", {6, 0, 4, 16, 0, 16, 0, 1, 0, 0, 0}, "problem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.File(c.name), c.head);
        fs::resize_file(dir.File(c.name), static_cast<uintmax_t>(huge));  // sparse: takes no disk
        CliRun r = Limited("ulimit -v 400000; timeout 60", "check " + Q(c.name));
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out << r.err;
        fs::remove(dir.File(c.name));
    }
}

// Under a memory cap, commands on large inputs finish or fail with a
// reason; none aborts.
TEST_F(CliSafetyTest, LargeInputsUnderAMemoryCapEndWithAReason) {
    if (Sanitized()) GTEST_SKIP() << "a memory cap and the address sanitizer do not mix";
    Map m;
    m.New();
    ASSERT_TRUE(m.Resize(4096, 4096));
    m.SetVspName("t.vsp");
    ASSERT_TRUE(m.Save(dir.File("large.map").c_str()));
    Vsp v;
    v.Create(16, 16);
    ASSERT_TRUE(v.AppendTiles(65535 - v.TileCount()));
    ASSERT_TRUE(v.Save(dir.File("many.vsp").c_str()));
    const std::string cases[] = {
        "info --json --cells " + Q("large.map"),
        "info --cells " + Q("many.vsp"),
        "export-png " + Q("many.vsp") + " " + Q("many.png"),
        "convert " + Q("many.vsp") + " " + Q("copy.vsp"),
        "export-tmx " + Q("large.map") + " " + Q("large.tmx"),
        "check " + Q("large.map"),
    };
    for (const std::string& args : cases) {
        SCOPED_TRACE(args);
        CliRun r = Limited("ulimit -v 300000; timeout 120", args, false);
        ASSERT_TRUE(r.code == 0 || r.code == 1) << "exit " << r.code << ": " << r.err;
        if (r.code == 1) {
            EXPECT_NE(r.err.find("gridlark-cli: "), std::string::npos) << r.err;
        }
        for (const auto& entry : fs::directory_iterator(dir.path))
            EXPECT_EQ(entry.path().filename().string().find(".gltmp"), std::string::npos) << entry.path();
    }
}

// A picture larger than the map is refused with the limit in the message.
TEST_F(CliSafetyTest, RenderRefusesAPictureLargerThanTheMap) {
    Map tiny;
    tiny.New();
    ASSERT_TRUE(tiny.Resize(1, 1));
    tiny.SetVspName("t.vsp");
    ASSERT_TRUE(tiny.Save(dir.File("tiny.map").c_str()));
    CliRun r = Cli("render --size 1000000x1000000 " + Q("tiny.map") + " " + Q("o.png"));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("larger than the whole map, 16x16 pixels"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.File("o.png")));
    r = Cli("render --size 16x8 " + Q("tiny.map") + " " + Q("o.png"));
    EXPECT_EQ(r.code, 0) << r.err;
}

// A map is outside input: every command finds the tileset it names next to
// it by the editor's rule. A name that leads elsewhere (though a file is
// there) is refused by render and export-tmx, and check says so; it is
// never read.
TEST_F(CliSafetyTest, EveryCommandFindsTheTilesetByTheEditorsRule) {
    fs::create_directories(dir.File("maps/art"));
    fs::copy_file(dir.File("t.vsp"), dir.File("maps/t.vsp"));
    fs::copy_file(dir.File("t.vsp"), dir.File("maps/art/t.vsp"));
    const std::string outside = dir.File("t.vsp");
    const struct {
        std::string name;
        bool allowed;
    } cases[] = {{"t.vsp", true},       {"art\\t.vsp", true}, {"art/t.vsp", true}, {"..\\t.vsp", false},
                 {"../t.vsp", false},   {outside, false},     {"C:\\t.vsp", false}, {"NUL", false}};
    const std::string refusal = "does not name a file next to the map";
    for (const auto& c : cases) {
        Map m;
        ASSERT_TRUE(m.Load(dir.File("b.map").c_str()));
        m.SetVspName(c.name.c_str());
        ASSERT_TRUE(m.Save(dir.File("maps/m.map").c_str()));
        for (const std::string command : {"render", "export-tmx"}) {
            const std::string out = command == "render" ? "o.png" : "o.tmx";
            const CliRun r = Cli(command + " " + Q("maps/m.map") + " " + Q(out));
            if (c.allowed) {
                EXPECT_EQ(r.code, 0) << command << " " << c.name << ": " << r.err;
            } else {
                EXPECT_EQ(r.code, 1) << command << " " << c.name;
                EXPECT_NE(r.err.find(refusal), std::string::npos) << command << " " << c.name << ": " << r.err;
                EXPECT_FALSE(fs::exists(dir.File(out))) << command << " " << c.name;
            }
            for (const char* made : {"o.png", "o.tmx", "o.tsx", "o.png"}) fs::remove(dir.File(made));
        }
        const CliRun r = Cli("check " + Q("maps/m.map"));
        EXPECT_EQ(r.out.find(refusal) != std::string::npos, !c.allowed) << c.name << ": " << r.out;
    }
}

}  // namespace
#endif
