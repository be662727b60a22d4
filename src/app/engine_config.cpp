/*
 * Reads a file of words into the settings record. Each key word is followed by as many value words
 * as its branch takes, so a branch must consume exactly its own values or the next value is taken
 * for a key. Values are brought into range after the loop.
 */
#include "app/engine_config.h"

#include "core/file.h"
#include "core/format_text.h"

namespace {

// The word is lowered before the comparison, so `key` has to be given in lower case.
bool KeyIs(const char* word, const char* key) {
    return FixedString(word).Lower() == key;
}

}  // namespace

bool EngineConfig::Read(const char* fileName) {
    File f;
    if (!f.OpenRead(fileName, true)) return false;

    char word[File::kWordCapacity];
    char value[File::kWordCapacity];
    // Each call consumes the next word: after "vidmode" the first call gives the width, the second
    // the height.
    auto number = [&]() { f.ReadWord(value); return ParseNumber(value); };

    // Reading stops at the first word that is not a key, or at the end.
    while (f.ReadWord(word)) {
        if (KeyIs(word, "graphdriver")) {
            f.ReadWord(value);
            CopyText(graphDriver, sizeof graphDriver, value);
        } else if (KeyIs(word, "sounddriver")) {
            f.ReadWord(value);
            CopyText(soundDriver, sizeof soundDriver, value);
        } else if (KeyIs(word, "libdir")) {
            f.ReadWord(value);
            AddFileAlias("vh", value);
        } else if (KeyIs(word, "vidmode")) {
            width = number();
            height = number();
        } else if (KeyIs(word, "bitdepth")) {
            bitDepth = number();
        } else if (KeyIs(word, "window")) {
            fullScreen = false;
        } else if (KeyIs(word, "frameskip")) {
            frameSkip = number();
        } else if (KeyIs(word, "nosound")) {
            sound = false;
        } else {
            break;
        }
    }

    // A frameskip of 0 becomes 1, and a bit depth of 8 becomes 16.
    if (frameSkip < 1) frameSkip = 1;
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (bitDepth != 15 && bitDepth != 16 && bitDepth != 24 && bitDepth != 32) bitDepth = 16;
    f.Close();
    return true;
}
