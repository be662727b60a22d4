/*
 * Runs File against real files in a temporary folder: name lookup through the alias table, stored
 * strings and words, compressed blocks, and saving. A write goes to a temporary beside the target,
 * and only a successful Close puts it in the target's place, so the save tests look at the target
 * before and after Close and count what is left in the folder. Reads report damage through Good(),
 * which the tests ask after reading. The alias table is shared by all File objects and is cleared
 * around each test.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "unit/test_util.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

namespace {

class FileTest : public testing::Test {
protected:
    // The table outlives every File, so an alias left by one test would redirect names in the
    // next.
    void SetUp() override { ClearFileAliases(); }
    void TearDown() override { ClearFileAliases(); }
    TempDir dir;
};

// An empty name and a null pointer are both refused, and the object stays closed.
TEST_F(FileTest, OpenReadWithEmptyNameFails) {
    File f;
    EXPECT_FALSE(f.OpenRead("", true));
    EXPECT_EQ(f.mode, File::Closed);
    EXPECT_FALSE(f.OpenRead(nullptr, true));
}

TEST_F(FileTest, DotSlashNamesIgnoreTheAliasTable) {
    AddFileAlias("dat", dir.File("nowhere").c_str());
    // Both names below are relative, so the test has to stand in its own folder.
    std::filesystem::current_path(dir.path);
    WriteBytes("here.dat", {1, 2, 3});
    File f;
    EXPECT_TRUE(f.OpenRead("./here.dat", true));
    f.Close();
    // Without the prefix the alias sends the name to a folder that has no such file.
    EXPECT_FALSE(f.OpenRead("here.dat", true));
    // Later tests must not start in this folder. Only EXPECT checks come before this line, because
    // an ASSERT would return early and skip it.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
}

TEST_F(FileTest, AliasTableResolvesByExtension) {
    // The key is matched without regard to case, while the name keeps its own spelling. A
    // backslash is put between folder and name unless the folder already ends in one, as
    // "E:\\other\\" does below.
    AddFileAlias("vh", "D:\\engine\\lib");
    EXPECT_STREQ(ResolveFileName("system.VH").text, "D:\\engine\\lib\\system.VH");
    EXPECT_STREQ(ResolveFileName("map.map").text, "map.map");
    EXPECT_STREQ(ResolveFileName(".\\system.vh").text, ".\\system.vh");

    // Replacing a key keeps one entry: the new directory wins.
    AddFileAlias("vh", "E:\\other\\");
    EXPECT_STREQ(ResolveFileName("a.vh").text, "E:\\other\\a.vh");

    // No dot: the whole name is the key. A leading dot only: the key is "*".
    AddFileAlias("README", "R:");
    EXPECT_STREQ(ResolveFileName("readme").text, "R:\\readme");
    // Without an entry for "*" the name comes back unchanged.
    EXPECT_STREQ(ResolveFileName(".hidden").text, ".hidden");
    // This entry also catches names whose own key has no entry, such as "tiles.vsp". For
    // "dir.vh\\file" the key is everything after the dot, "vh\\file", so the "vh" entry does not
    // apply.
    AddFileAlias("*", "F:\\fallback");
    EXPECT_STREQ(ResolveFileName(".hidden").text, "F:\\fallback\\.hidden");
    EXPECT_STREQ(ResolveFileName("tiles.vsp").text, "F:\\fallback\\tiles.vsp");
    // The search for the dot does not stop at folder separators.
    EXPECT_STREQ(ResolveFileName("dir.vh\\file").text, "F:\\fallback\\dir.vh\\file");
}

TEST_F(FileTest, EmptyStringIsFourZeroBytesAndReadsBack) {
    std::string name = dir.File("s.bin");
    File w;
    ASSERT_TRUE(w.OpenWrite(name.c_str(), true));
    w.WriteString("");
    w.WriteString("tiles.vsp");
    ASSERT_TRUE(w.Close());
    // Each string is a 4-byte little-endian length followed by its characters, with no terminator.
    std::vector<uint8_t> want = {0, 0, 0, 0, 9, 0, 0, 0, 't', 'i', 'l', 'e', 's', '.', 'v', 's', 'p'};
    EXPECT_EQ(ReadBytes(name), want);

    File r;
    ASSERT_TRUE(r.OpenRead(name.c_str(), true));
    // The old text shows that reading an empty string really writes to the buffer.
    char a[1024] = "junk", b[1024] = "";
    r.ReadString(a);
    r.ReadString(b);
    EXPECT_STREQ(a, "");
    EXPECT_STREQ(b, "tiles.vsp");
    EXPECT_TRUE(r.Good());
}

TEST_F(FileTest, OverlongStoredStringIsCutAndItsRestSkipped) {
    std::string name = dir.File("long.bin");
    ByteWriter bw;
    // The number behind the string shows whether the reader stops at the right place.
    bw.Str(std::string(1500, 'z')).I32(77);
    WriteBytes(name, bw.bytes);
    File r;
    ASSERT_TRUE(r.OpenRead(name.c_str(), true));
    // ReadString takes no size and relies on room for 1024 characters. The 16 extra bytes are
    // there to reveal a write past that.
    char buffer[1024 + 16];
    memset(buffer, 0x55, sizeof buffer);
    r.ReadString(buffer);
    EXPECT_EQ(strlen(buffer), 1023u);
    EXPECT_EQ(static_cast<uint8_t>(buffer[1024]), 0x55);  // nothing written past the buffer
    // Only right if the remaining 1500 - 1023 = 477 characters were skipped.
    EXPECT_EQ(r.ReadInt(), 77);
    EXPECT_TRUE(r.Good());
}

TEST_F(FileTest, StringLongerThanTheFileIsRefused) {
    std::string name = dir.File("short.bin");
    ByteWriter bw;
    // The length claims almost 2 GiB, but only three characters follow.
    bw.U32(0x7FFFFFF0).Text("abc");
    WriteBytes(name, bw.bytes);
    File r;
    ASSERT_TRUE(r.OpenRead(name.c_str(), true));
    char buffer[1024];
    r.ReadString(buffer);
    // The buffer still holds what was there, properly terminated, so a caller has to ask Good() to
    // learn that the string is incomplete.
    EXPECT_STREQ(buffer, "abc");
    EXPECT_FALSE(r.Good());
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(FileTest, CompressedBlockOfZeroBytesIsValidAndUnfinished) {
    std::string name = dir.File("z.bin");
    File w;
    ASSERT_TRUE(w.OpenWrite(name.c_str(), true));
    // A null pointer is allowed when the size is zero; the block is written all the same.
    EXPECT_TRUE(w.WriteCompressed(nullptr, 0));
    ASSERT_TRUE(w.Close());
    std::vector<uint8_t> bytes = ReadBytes(name);
    // The 4-byte length, the 2-byte zlib header and the 4-byte marker checked below are the least
    // a block can hold.
    ASSERT_GE(bytes.size(), 4u + 6u);
    // The top byte is cast before the shift, because shifting it as an int could reach the sign
    // bit.
    uint32_t c = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    EXPECT_EQ(c, bytes.size() - 4);
    EXPECT_EQ(bytes[4], 0x78);  // zlib header
    std::vector<uint8_t> tail(bytes.end() - 4, bytes.end());
    // The empty stored block that a zlib sync flush ends with. No final block and no checksum
    // follow it.
    EXPECT_EQ(tail, (std::vector<uint8_t>{0x00, 0x00, 0xFF, 0xFF}));

    File r;
    ASSERT_TRUE(r.OpenRead(name.c_str(), true));
    EXPECT_TRUE(r.ReadCompressed(nullptr, 0));
    EXPECT_TRUE(r.Good());
}

TEST_F(FileTest, CompressedBlockRoundTripsWithoutChecksum) {
    std::vector<uint8_t> data(100000);
    // A changing pattern, so that shifted or missing pieces show up in the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
    std::string name = dir.File("c.bin");
    File w;
    ASSERT_TRUE(w.OpenWrite(name.c_str(), true));
    ASSERT_TRUE(w.WriteCompressed(data.data(), static_cast<int>(data.size())));
    // Read back after the block, this shows that the reader continues exactly where the stored
    // length ends.
    w.WriteValue(int32_t{1234});
    ASSERT_TRUE(w.Close());

    // A strict decompressor wants the end marker and the Adler-32 trailer.
    std::vector<uint8_t> bytes = ReadBytes(name);
    std::vector<uint8_t> out(data.size());
    uLongf outLen = static_cast<uLongf>(out.size());
    // The block starts after its 4-byte length and stops before the 4-byte number, hence size - 8.
    // The call has to fail although the data is complete, since the stream is never finished.
    EXPECT_NE(uncompress(out.data(), &outLen, bytes.data() + 4, static_cast<uLong>(bytes.size() - 8)), Z_OK);

    File r;
    ASSERT_TRUE(r.OpenRead(name.c_str(), true));
    std::vector<uint8_t> back(data.size(), 0xEE);
    EXPECT_TRUE(r.ReadCompressed(back.data(), static_cast<int>(back.size())));
    EXPECT_EQ(back, data);
    EXPECT_EQ(r.ReadInt(), 1234);
    EXPECT_TRUE(r.Good());
}

TEST_F(FileTest, FinishedStreamFromAnotherWriterReads) {
    std::vector<uint8_t> data(500, 9);
    // compressBound gives the largest size the packed data can take; compress then lowers n to the
    // size actually used.
    std::vector<uint8_t> packed(compressBound(500));
    uLongf n = static_cast<uLongf>(packed.size());
    // compress writes a complete stream with end marker and checksum, unlike WriteCompressed. The
    // reader has to accept both.
    ASSERT_EQ(compress(packed.data(), &n, data.data(), 500), Z_OK);
    ByteWriter bw;
    bw.U32(static_cast<uint32_t>(n)).Raw(packed.data(), n);
    std::string name = dir.File("f.bin");
    WriteBytes(name, bw.bytes);
    File r;
    ASSERT_TRUE(r.OpenRead(name.c_str(), true));
    std::vector<uint8_t> back(500);
    EXPECT_TRUE(r.ReadCompressed(back.data(), 500));
    EXPECT_EQ(back, data);
}

TEST_F(FileTest, HostileOrDamagedCompressedBlocksAreRefused) {
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    // "garbag" has a true length, so only its content is wrong. The length 3 before two bytes
    // tests the exact limit, 0xFFFFFFF0 a size that is negative as a signed 32-bit number, and the
    // single byte a length that is itself cut off.
    Case cases[] = {
        {"size beyond the file", ByteWriter().U32(0xFFFFFFF0u).Text("xx").bytes},
        {"size one past the file", ByteWriter().U32(3).Text("xy").bytes},
        {"not zlib data", ByteWriter().U32(6).Text("garbag").bytes},
        {"missing size", ByteWriter().U8(1).bytes},
    };
    for (const Case& c : cases) {
        std::string name = dir.File("h.bin");
        WriteBytes(name, c.bytes);
        File r;
        ASSERT_TRUE(r.OpenRead(name.c_str(), true));
        std::vector<uint8_t> out(64, 0xAB);
        // The return value and Good() must agree, so a loader may check once at its end instead of
        // after each block.
        EXPECT_FALSE(r.ReadCompressed(out.data(), 64)) << c.what;
        EXPECT_FALSE(r.Good()) << c.what;
    }
}

TEST_F(FileTest, ReadWordCutsLongWordsAndSkipsTheirRest) {
    std::string name = dir.File("words.cfg");
    // Spaces, a tab and a CR LF pair all separate words, and nothing follows the last one.
    std::string text = "  first\t" + std::string(300, 'w') + "\r\nlast";
    WriteBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
    File r;
    ASSERT_TRUE(r.OpenRead(name.c_str(), false));
    char buffer[File::kWordCapacity + 8];
    memset(buffer, 0x55, sizeof buffer);
    ASSERT_TRUE(r.ReadWord(buffer));
    EXPECT_STREQ(buffer, "first");
    ASSERT_TRUE(r.ReadWord(buffer));
    // Of 300 characters 255 are kept, with the terminator at index 255. Index 256 must therefore
    // still hold the fill value.
    EXPECT_EQ(std::string(buffer), std::string(255, 'w'));
    EXPECT_EQ(static_cast<uint8_t>(buffer[256]), 0x55);
    ASSERT_TRUE(r.ReadWord(buffer));
    // The 45 characters cut off above must not turn up as a word of their own.
    EXPECT_STREQ(buffer, "last");
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.ReadWord(buffer));
}

TEST_F(FileTest, WrongModeOperationsDoNothing) {
    File closed;
    // A closed file counts as ended, so a loop that reads until the end stops at once.
    EXPECT_TRUE(closed.AtEnd());
    std::string name = dir.File("m.bin");
    File w;
    ASSERT_TRUE(w.OpenWrite(name.c_str(), true));
    int32_t v = 5;
    // Reading from a file opened for writing leaves the variable untouched.
    w.Read(&v, 4);
    EXPECT_EQ(v, 5);
    w.WriteValue(int32_t{0x01020304});
    ASSERT_TRUE(w.Close());

    File r;
    ASSERT_TRUE(r.OpenRead(name.c_str(), true));
    // Writing to a file opened for reading neither moves the position nor changes the file: the
    // next read still gets the first number.
    r.Write(&v, 4);
    EXPECT_EQ(r.ReadInt(), 0x01020304);
    r.Close();
    // The number 0x01020304 is stored with its lowest byte first.
    EXPECT_EQ(ReadBytes(name), (std::vector<uint8_t>{4, 3, 2, 1}));
}

// A negative count is a size that did not fit: the load must notice.
TEST_F(FileTest, ANegativeReadCountIsAFailedRead) {
    std::string name = dir.File("n.bin");
    WriteBytes(name, {1, 2, 3, 4, 5, 6, 7, 8});
    File r;
    ASSERT_TRUE(r.OpenRead(name.c_str(), true));
    uint8_t buffer[8] = {};
    // A count of zero is no error; only a negative one is.
    r.Read(buffer, 0);
    EXPECT_TRUE(r.Good());
    r.Read(buffer, -4);
    EXPECT_FALSE(r.Good());
    EXPECT_EQ(buffer[0], 0);
    // The failed read has taken nothing, so all 8 bytes are still ahead.
    EXPECT_EQ(r.BytesLeft(), 8);
}

TEST_F(FileTest, SaveReplacesTargetOnlyWhenComplete) {
    std::string name = dir.File("target.map");
    WriteBytes(name, {'o', 'l', 'd'});
    File w;
    ASSERT_TRUE(w.OpenWrite(name.c_str(), true));
    w.Write("new!", 4);
    // Until Close the old file is what is on disk.
    EXPECT_EQ(ReadBytes(name), (std::vector<uint8_t>{'o', 'l', 'd'}));
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(ReadBytes(name), (std::vector<uint8_t>{'n', 'e', 'w', '!'}));
    // The default-constructed iterator marks the end, so the distance is the number of entries.
    // One means that just the target is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST_F(FileTest, AbandonedWriteKeepsTheOldFile) {
    std::string name = dir.File("kept.map");
    WriteBytes(name, {'o', 'l', 'd'});
    {
        File w;
        ASSERT_TRUE(w.OpenWrite(name.c_str(), true));
        w.Write("half", 4);
    }  // destroyed without Close, as by an early return
    EXPECT_EQ(ReadBytes(name), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_FALSE(std::filesystem::exists(name + ".gltmp"));
}

TEST_F(FileTest, FailedRenameKeepsWhatIsThereAndLeavesNoTemporary) {
    // The target becomes a folder with a file in it while the save is
    // written: the final rename cannot succeed.
    std::string name = dir.File("busy");
    File w;
    ASSERT_TRUE(w.OpenWrite(name.c_str(), true));
    // This has to come after OpenWrite, which refuses a target that is already a folder.
    std::filesystem::create_directory(name);
    WriteBytes(dir.File("busy/inside"), {1});
    w.Write("data", 4);
    EXPECT_FALSE(w.Close());
    // Close gives the reason through Problem(), which must still be readable after the failure.
    EXPECT_NE(std::string(w.Problem()), "");
    EXPECT_TRUE(std::filesystem::is_directory(name));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1) << "a temporary was left";
}

// Each save's temporary lies beside the target under a name of its own, so
// nothing can be planted under it beforehand.
TEST_F(FileTest, TemporaryNamesAreFreshAndBesideTheTarget) {
    const std::string name = dir.File("level.map");
    // Two saves of the same target open at once must not share a temporary, or their contents
    // would mix.
    File a, b;
    ASSERT_TRUE(a.OpenWrite(name.c_str(), true));
    ASSERT_TRUE(b.OpenWrite(name.c_str(), true));
    std::vector<std::string> temporaries;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        temporaries.push_back(entry.path().filename().string());
    ASSERT_EQ(temporaries.size(), 2u);
    EXPECT_NE(temporaries[0], temporaries[1]);
    // The order of directory entries is not fixed, so only the difference and the common beginning
    // are checked.
    for (const std::string& t : temporaries) EXPECT_EQ(t.rfind("level.map.gltmp-", 0), 0u) << t;
    a.Write("a", 1);
    b.Write("b", 1);
    ASSERT_TRUE(a.Close());
    ASSERT_TRUE(b.Close());
    // Both saves succeed, and the one closed last decides the content.
    EXPECT_EQ(ReadBytes(name), std::vector<uint8_t>{'b'});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

// A folder named as the target is refused before anything is written, with
// the reason; so is a missing folder, in the system's words.
TEST_F(FileTest, TargetsThatCannotTakeAFileAreRefusedWithTheReason) {
    std::filesystem::create_directory(dir.File("folder.map"));
    struct Case {
        std::string name;
        const char* reason;
    } cases[] = {
        {dir.File("folder.map"), "is a folder"},
        {dir.File("missing/level.map"), ""},  // the system's text, whatever its language
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File w;
        EXPECT_FALSE(w.OpenWrite(c.name.c_str(), true));
        EXPECT_NE(std::string(w.Problem()), "");
        EXPECT_NE(std::string(w.Problem()).find(c.reason), std::string::npos) << w.Problem();
        // The same reason is also available without the File object.
        EXPECT_STREQ(LastFileProblem(), w.Problem());
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("folder.map")));
    // The folder made above is the only entry: no temporary was started for either target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

#ifndef _WIN32
// Saving through a symbolic link replaces the file it points to; the link
// stays a link and no temporary is left anywhere.
TEST_F(FileTest, SavesThroughSymbolicLinksKeepTheLinks) {
    namespace fs = std::filesystem;
    fs::create_directory(dir.path / "real");
    WriteBytes(dir.File("real/level.map"), {'o', 'l', 'd'});
    // A relative link is resolved from the folder the link is in, not from the current one.
    fs::create_symlink("real/level.map", dir.path / "link.map");           // relative
    fs::create_symlink(dir.path / "link.map", dir.path / "chain.map");     // absolute, to a link
    fs::create_symlink("real/later.map", dir.path / "dangling.map");       // to no file yet
    struct Case {
        const char* link;
        const char* file;  // what the save must write
    } cases[] = {
        {"link.map", "real/level.map"},
        {"chain.map", "real/level.map"},
        {"dangling.map", "real/later.map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        File w;
        ASSERT_TRUE(w.OpenWrite(dir.File(c.link).c_str(), true));
        // The link's own name is the content, so the file shows which save reached it. The first
        // two cases write the same file, which is why it is compared at once.
        w.Write(c.link, static_cast<int>(strlen(c.link)));
        ASSERT_TRUE(w.Close());
        EXPECT_TRUE(fs::is_symlink(dir.path / c.link));
        const std::vector<uint8_t> bytes = ReadBytes(dir.File(c.file));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.link);
    }
    // The save through chain.map passed through this link as well and must not have replaced it.
    EXPECT_TRUE(fs::is_symlink(dir.path / "link.map"));
    int files = 0;
    // Links count as entries here, and is_directory follows them to files, so each link adds one.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path)) files += !entry.is_directory();
    EXPECT_EQ(files, 5) << "three links and two files, no temporaries";
}
#endif

#ifndef _WIN32
// A link planted where the temporary used to go (the target's name plus
// ".gltmp") no longer diverts the save into the file it points to.
TEST_F(FileTest, PlantedLinksBesideTheTargetAreNotFollowed) {
    namespace fs = std::filesystem;
    const std::string target = dir.File("out.map"), victim = dir.File("victim.txt");
    WriteBytes(victim, {'k', 'e', 'e', 'p'});
    // Both names must be free for the save to ignore: the links stay, and the file they point to
    // keeps its content.
    for (const char* suffix : {".gltmp", ".gltmp-new"}) fs::create_symlink(victim, target + suffix);
    File w;
    ASSERT_TRUE(w.OpenWrite(target.c_str(), true));
    w.Write("new", 3);
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(ReadBytes(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(fs::is_symlink(target + ".gltmp"));
}

// A pipe or a device named as the output (directly or through a link) is
// refused and stays what it is; reading one is refused at once instead of
// waiting for a writer.
TEST_F(FileTest, PipesAndDevicesAreNeitherReplacedNorRead) {
    namespace fs = std::filesystem;
    const std::string fifo = dir.File("pipe.map");
    // Opening a pipe for reading normally blocks until something opens it for writing, so a
    // missing check would hang the test rather than fail it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir.path / "null.map");
    for (const std::string& name : {fifo, dir.File("null.map")}) {
        SCOPED_TRACE(name);
        File w;
        EXPECT_FALSE(w.OpenWrite(name.c_str(), true));
        EXPECT_NE(std::string(w.Problem()).find("not a regular file"), std::string::npos) << w.Problem();
        File r;
        EXPECT_FALSE(r.OpenRead(name.c_str(), true));
        EXPECT_NE(std::string(r.Problem()).find("not a regular file"), std::string::npos) << r.Problem();
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(dir.path / "null.map"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // The pipe and the link, nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 2) << "a temporary was left";
}

// A replaced file keeps its mode: a private file stays private.
TEST_F(FileTest, SavesKeepTheOldFilesPermissions) {
    const std::string name = dir.File("private.map");
    for (mode_t mode : {0600, 0640, 0755}) {
        SCOPED_TRACE(mode);
        WriteBytes(name, {'o', 'l', 'd'});
        // Set after writing, because chmod is not affected by the umask while the creation of a
        // file is.
        ASSERT_EQ(chmod(name.c_str(), mode), 0);
        File w;
        ASSERT_TRUE(w.OpenWrite(name.c_str(), true));
        w.Write("new", 3);
        ASSERT_TRUE(w.Close());
        struct stat st;
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        // The mask drops the file type bits that stat puts in the same field.
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    // A new file gets what the umask gives any new file.
    const mode_t mask = umask(022);
    File w;
    ASSERT_TRUE(w.OpenWrite(dir.File("new.map").c_str(), true));
    ASSERT_TRUE(w.Close());
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat(dir.File("new.map").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}
#endif

// Missing folders are not created on the way, and the object stays closed.
TEST_F(FileTest, OpenWriteInMissingFolderFails) {
    File w;
    EXPECT_FALSE(w.OpenWrite(dir.File("no/such/folder.map").c_str(), true));
    EXPECT_EQ(w.mode, File::Closed);
}

#ifndef _WIN32
TEST_F(FileTest, WriteErrorsKeepTheOldFile) {
    std::string name = dir.File("big.map");
    std::vector<uint8_t> old(1000, 'o');
    WriteBytes(name, old);

    // A file size limit makes the device refuse writes past 64 KiB, the same
    // failure a full disk gives.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default this signal ends the process. Ignored, it lets the write fail with an error that
    // File can report.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
    // again.
    limit.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    File w;
    // The results are kept and judged later. An ASSERT here would return with the limit still in
    // force and break the tests that follow.
    bool opened = w.OpenWrite(name.c_str(), true);
    std::vector<uint8_t> chunk(4096, 'n');
    // 64 chunks of 4096 bytes make 256 KiB, four times the limit, so the failure cannot stay
    // hidden in a buffer. Write itself returns nothing that is checked here.
    for (int i = 0; i < 64; ++i) w.Write(chunk.data(), static_cast<int>(chunk.size()));
    bool closed = w.Close();

    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(opened);
    // Close is where the failed writes have to show: it returns false and leaves the old file in
    // place.
    EXPECT_FALSE(closed);
    EXPECT_FALSE(w.Good());
    EXPECT_EQ(ReadBytes(name), old);
    EXPECT_FALSE(std::filesystem::exists(name + ".gltmp"));
}
#endif

TEST_F(FileTest, FileExistsGoesThroughTheAliasTable) {
    std::filesystem::create_directory(dir.File("lib"));
    WriteBytes(dir.File("lib/system.vh"), {0});
    // The full path has no "vh" alias yet, and the file is in lib, not here.
    EXPECT_FALSE(FileExists(dir.File("system.vh").c_str()));
    AddFileAlias("vh", (dir.File("lib") + "/").c_str());
    // The alias table appends a backslash; Windows and Wine take both separators.
#ifdef _WIN32
    EXPECT_TRUE(FileExists("system.vh"));
#endif
    // No alias covers "map", so the plain name is looked up as it stands.
    EXPECT_FALSE(FileExists("missing.map"));
}

}  // namespace
