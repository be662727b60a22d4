/*
 * Checks how IdentifyFile settles what a file is: a signature in the content wins over the name,
 * the extension decides when the content says nothing, and with neither the kind is unknown. The
 * table gives each file's content literally or as an "@" word, which Saved turns into bytes by
 * running the matching writer. Only a file that cannot be opened makes the call fail here; an
 * unknown kind is still a success.
 */
#include "app/file_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/map.h"
#include "sprite/chr.h"
#include "tileset/vsp.h"
#include "unit/test_util.h"

namespace {

struct KindCase {
    const char* what;
    const char* name;  // the file's name, its extension deciding where no content does
    // Otherwise the bytes themselves, held in a std::string because they may contain zeros.
    std::string content;  // "@map", "@vsp", "@chr": a file the writers make
    FileKind kind;
    // Tells a kind read from the content from one merely taken from the extension, which the kind
    // alone would not show.
    KindMatch match;
};

// Takes the bytes from the real writers, so the table follows any change of format. "@map" is
// written to "mademap", a name no case uses. Any word other than "@map" and "@vsp" gives a sprite
// set.
std::string Saved(const TempDir& dir, const std::string& what) {
    const std::string name = dir.File("made" + what.substr(1));
    if (what == "@map") {
        Map m;
        m.New();
        EXPECT_TRUE(m.Save(name.c_str()));
    } else if (what == "@vsp") {
        Vsp v;
        v.Reset();
        EXPECT_TRUE(v.Save(name.c_str()));
    } else {
        Chr c;
        EXPECT_TRUE(c.Save(name.c_str()));
    }
    const std::vector<uint8_t> bytes = ReadBytes(name);
    // Built from the iterator pair so that zero bytes do not end the string.
    return std::string(bytes.begin(), bytes.end());
}

TEST(FileKindTest, ContentDecidesBeforeTheName) {
    TempDir dir;
    const std::string tmx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\">";
    // Literals with zero bytes are given an explicit length, 6 for the legacy signature, because
    // the string would otherwise stop at the first zero. "TILES.VSP" also shows that the
    // extension's case does not matter.
    const KindCase cases[] = {
        {"a map", "level.map", "@map", FileKind::Map, KindMatch::BySignature},
        {"a map under another name", "level.dat", "@map", FileKind::Map, KindMatch::BySignature},
        {"a legacy map signature", "old.map", std::string("MAP\xF9\x35\0", 6) + std::string(60, '\0'), FileKind::Map,
         KindMatch::BySignature},
        {"a tileset", "tiles.vsp", "@vsp", FileKind::Tileset, KindMatch::BySignature},
        {"a tileset named .map", "tiles.map", "@vsp", FileKind::Tileset, KindMatch::BySignature},
        {"a sprite set", "hero.chr", "@chr", FileKind::SpriteSet, KindMatch::BySignature},
        {"a PNG", "sheet.png", "\x89PNG\r\n\x1A\n", FileKind::Png, KindMatch::BySignature},
        {"a Tiled map", "level.tmx", tmx, FileKind::Tiled, KindMatch::BySignature},
        {"a Tiled map with a byte order mark, named .xml", "level.xml", "\xEF\xBB\xBF  <map version=\"1.0\">",
         FileKind::Tiled, KindMatch::BySignature},
        {"another XML file named .tmx", "level.tmx", "<?xml version=\"1.0\"?><tileset name=\"t\">", FileKind::Tiled,
         KindMatch::ByExtension},
        // A damaged file still goes to its loader by name, which says what is wrong.
        {"a damaged tileset", "TILES.VSP", std::string("\x06\0\x10\0", 4), FileKind::Tileset, KindMatch::ByExtension},
        {"a map without its signature", "level.map", "MAP?", FileKind::Map, KindMatch::ByExtension},
        {"an empty sprite set", "hero.chr", "", FileKind::SpriteSet, KindMatch::ByExtension},
        {"text", "notes.txt", "hello", FileKind::Unknown, KindMatch::No},
        {"a dot in the folder only", "v1.map/readme", "hello", FileKind::Unknown, KindMatch::No},
    };
    // The last case puts its file in this folder. The dot belongs to the folder's name, so
    // "readme" has no extension.
    std::filesystem::create_directory(dir.File("v1.map"));
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        // rfind with position 0 only tests the start. Empty content does not match and is written
        // as an empty file.
        const std::string content = c.content.rfind('@', 0) == 0 ? Saved(dir, c.content) : c.content;
        WriteBytes(dir.File(c.name), std::vector<uint8_t>(content.begin(), content.end()));
        FileKindResult result;
        std::string why;
        ASSERT_TRUE(IdentifyFile(dir.File(c.name), result, why)) << why;
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.match, c.match);
        // Names such as level.map and hero.chr occur twice in the table, so each case starts
        // without the file of an earlier one.
        std::filesystem::remove(dir.File(c.name));
    }
}

TEST(FileKindTest, MapSignatureGivesItsVersion) {
    TempDir dir;
    // The six signature bytes are enough to identify a map. The digit character '5' has to come
    // back as the number 5.
    WriteBytes(dir.File("old.map"), {'M', 'A', 'P', 0xF9, '5', 0});
    FileKindResult result;
    std::string why;
    ASSERT_TRUE(IdentifyFile(dir.File("old.map"), result, why));
    EXPECT_EQ(result.mapVersion, 5);
}

TEST(FileKindTest, MissingFileIsAFailureWithItsReason) {
    TempDir dir;
    FileKindResult result;
    std::string why;
    EXPECT_FALSE(IdentifyFile(dir.File("gone.map"), result, why));
    EXPECT_EQ(why.rfind("cannot open the file: ", 0), 0u) << why;
    // After a failure the kind must not suggest a loader, even though the name ends in .map.
    EXPECT_EQ(result.kind, FileKind::Unknown);
}

}  // namespace
