/*
 * Drives the sprite editor without a window: stepping through frames, opening, saving, starting a
 * new set and the questions asked before work is lost. The Chr holds the frames, while the
 * PixelEditor works on its own copy of one picture, so an edit reaches the set when it is written
 * back by a step, a save or New. Unsaved work can therefore sit in two places, the editor's
 * modified flag and the set's setModified. Fixture joins these parts, and ScriptedOwner gives
 * prepared replies and records the questions. The last test covers the properties of a set.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sprite/sprite_editor.h"
#include "unit/test_util.h"

namespace {

using Reply = PixEdOwner::Reply;

// Answers questions from a list in place of a message box. A question with no reply left fails the
// test, so an empty list also asserts that nothing is asked.
class ScriptedOwner : public PixEdOwner {
public:
    std::vector<Reply> replies;
    std::vector<std::string> asked;  // the texts, in order
    Reply Ask(const char* text, const char*, bool) override {
        asked.push_back(text);
        if (replies.empty()) {
            ADD_FAILURE() << "unexpected question " << text;
            // Cancel is the reply that stops the action, so the test goes on without losing the
            // work in the editor.
            return Reply::Cancel;
        }
        Reply r = replies.front();
        replies.erase(replies.begin());
        return r;
    }
};

// A set of three 4 x 4 frames, frame i filled with 0xFF000000 + i + 1, and
// an editor on frame `index`.
struct Fixture {
    // The sprite editor keeps a pointer to this member, so a copied Fixture would still work on
    // the set of the original.
    Chr chr;
    PixelEditor ed;
    SpriteEditor sprite;
    ScriptedOwner owner;
    explicit Fixture(int index = 0) {
        // A new Chr already has one frame, which must go for the set to have exactly three.
        chr.frames.clear();
        for (uint32_t i = 0; i < 3; ++i) {
            Image f(4, 4, 4);
            f.Fill(0xFF000001u + i);
            chr.frames.push_back(f);
        }
        sprite.chr = &chr;
        sprite.frameIndex = index;
        // Loads the picture of the chosen frame; frameIndex and the editor have to agree, since
        // write-back goes to frameIndex.
        ed.Start(chr.Frame(index));
    }
    // Presses and releases at the top left corner of the canvas, one whole stroke that colours
    // pixel (0, 0). That is the pixel the tests look at afterwards.
    void Paint(uint32_t colour) {
        ed.leftColour = colour;
        ed.OnMouse(PixelEditor::kCanvasRect.left, PixelEditor::kCanvasRect.top, true, false, false);
        ed.OnMouse(PixelEditor::kCanvasRect.left, PixelEditor::kCanvasRect.top, false, false, false);
    }
};

const std::string kFrameQ = SpriteEditor::kFrameText;
const std::string kSaveQ = SpriteEditor::kSaveText;

TEST(SpriteEditorTest, SteppingAsksAboutAChangedFrameBothWays) {
    for (bool next : {true, false}) {
        for (bool keep : {true, false}) {
            SCOPED_TRACE(testing::Message() << (next ? ">" : "<") << (keep ? " Yes" : " No"));
            // The middle frame, so that a step is possible in both directions.
            Fixture f(1);
            f.Paint(0xFFABCDEFu);
            f.owner.replies = {keep ? Reply::Yes : Reply::No};
            ASSERT_TRUE(next ? f.sprite.Next(f.ed, f.owner) : f.sprite.Previous(f.ed, f.owner));
            EXPECT_EQ(f.owner.asked, std::vector<std::string>{kFrameQ});
            // Yes writes the picture into frame 1 and marks the set as changed; No leaves the
            // frame at its fill of 0xFF000002 and the set unmarked.
            EXPECT_EQ(f.chr.frames[1].GetPixel(0, 0), keep ? 0xFFABCDEFu : 0xFF000002u);
            EXPECT_EQ(f.sprite.setModified, keep);
            const int to = next ? 2 : 0;
            EXPECT_EQ(f.sprite.frameIndex, to);
            EXPECT_TRUE(f.ed.image.Equals(f.chr.frames[to]));
            // The history is emptied with the step, or Undo would bring the picture of one frame
            // into another.
            EXPECT_TRUE(f.ed.undo.empty());
            EXPECT_FALSE(f.ed.modified);
        }
    }
}

TEST(SpriteEditorTest, FrameLabelFollowsTheFrameAndTheSet) {
    Fixture f(0);
    EXPECT_EQ(f.sprite.FrameLabel(), "Frame 1 of 3");
    ASSERT_TRUE(f.sprite.Next(f.ed, f.owner));
    ASSERT_TRUE(f.sprite.Next(f.ed, f.owner));
    EXPECT_EQ(f.sprite.FrameLabel(), "Frame 3 of 3");
    // The label is worked out from the set at each call, so emptying the set behind the editor's
    // back shows at once.
    f.chr.frames.clear();
    EXPECT_EQ(f.sprite.FrameLabel(), "No frames");
}

TEST(SpriteEditorTest, EndsAndUnchangedFramesAskNothing) {
    Fixture f(0);
    EXPECT_FALSE(f.sprite.Previous(f.ed, f.owner));
    ASSERT_TRUE(f.sprite.Next(f.ed, f.owner));
    ASSERT_TRUE(f.sprite.Next(f.ed, f.owner));
    f.Paint(0xFF00FF00u);
    // At the last frame Next gives up before it asks, even though the frame is changed. The edit
    // stays in the editor.
    EXPECT_FALSE(f.sprite.Next(f.ed, f.owner));
    EXPECT_EQ(f.sprite.frameIndex, 2);
    EXPECT_TRUE(f.ed.modified);
    EXPECT_TRUE(f.owner.asked.empty());

    // A fresh set has one frame: neither button moves.
    Chr fresh;
    SpriteEditor one;
    one.chr = &fresh;
    PixelEditor ed;
    ed.Start(fresh.Frame(0));
    // The owner has no replies, so a question here would fail the test as well.
    EXPECT_FALSE(one.Next(ed, f.owner));
    EXPECT_FALSE(one.Previous(ed, f.owner));
}

TEST(SpriteEditorTest, SaveWritesTheCurrentFrameAndRemembersTheName) {
    TempDir dir;
    Fixture f(2);
    f.Paint(0xFF0000FFu);
    const std::string name = dir.File("hero.chr");
    std::string error;
    // Save first puts the edited picture into the set, without a question, and then writes the
    // file.
    ASSERT_TRUE(f.sprite.Save(f.ed, name.c_str(), error)) << error;
    EXPECT_EQ(f.sprite.fileName, name.c_str());
    EXPECT_FALSE(f.ed.modified);
    EXPECT_FALSE(f.sprite.HasUnsavedWork(f.ed));
    Chr back;
    ASSERT_TRUE(back.Load(name.c_str()));
    ASSERT_EQ(back.FrameCount(), 3);
    EXPECT_EQ(back.frames[2].GetPixel(0, 0), 0xFF0000FFu);
    // The neighbour of the painted pixel still has the fill of frame 2, so the frame was not
    // replaced by something else.
    EXPECT_EQ(back.frames[2].GetPixel(1, 0), 0xFF000003u);
}

TEST(SpriteEditorTest, FailedSaveSaysSoAndKeepsTheWorkUnsaved) {
    TempDir dir;
    Fixture f(0);
    f.Paint(0xFF0000FFu);
    // The folder does not exist, so the file cannot be created.
    const std::string name = dir.File("missing-folder/hero.chr");
    std::string error;
    EXPECT_FALSE(f.sprite.Save(f.ed, name.c_str(), error));
    EXPECT_NE(error.find("hero.chr"), std::string::npos);
    EXPECT_TRUE(f.ed.modified);
    EXPECT_TRUE(f.sprite.HasUnsavedWork(f.ed));
    // The name is remembered after a successful save, not before it; otherwise the editor would
    // claim a file that was never written.
    EXPECT_EQ(f.sprite.fileName, "");
}

TEST(SpriteEditorTest, OpenReplacesTheSetOrRefusesAndKeepsTheEdits) {
    TempDir dir;
    Chr other;
    other.frames[0].Fill(0xFF445566u);
    other.hotspotX = 9;
    const std::string good = dir.File("other.chr");
    ASSERT_TRUE(other.Save(good.c_str()));
    const std::string bad = dir.File("bad.chr");
    // The first byte is read as the version, hence "version 9" in the message expected below.
    WriteBytes(bad, {9, 9, 9});

    Fixture f(1);
    f.Paint(0xFF0000FFu);
    std::string error;
    EXPECT_FALSE(f.sprite.Open(f.ed, bad.c_str(), error));
    EXPECT_EQ(error, "Could not open the sprite set " + bad + ": unknown sprite set version 9.");
    // A file that cannot be read must leave the frames, the current index and the painted picture
    // as they were.
    EXPECT_EQ(f.chr.FrameCount(), 3);
    EXPECT_EQ(f.sprite.frameIndex, 1);
    EXPECT_TRUE(f.ed.modified);
    EXPECT_EQ(f.ed.image.GetPixel(0, 0), 0xFF0000FFu);

    // Open is given no owner, so it drops the painted pixel without a question. A caller that
    // wants one runs ConfirmDiscard first.
    ASSERT_TRUE(f.sprite.Open(f.ed, good.c_str(), error));
    EXPECT_EQ(f.chr.FrameCount(), 1);
    EXPECT_EQ(f.chr.hotspotX, 9);
    // The index goes back from 1 to 0, as the opened set has a single frame.
    EXPECT_EQ(f.sprite.frameIndex, 0);
    EXPECT_EQ(f.ed.image.GetPixel(3, 3), 0xFF445566u);
    EXPECT_FALSE(f.ed.modified);
    EXPECT_EQ(f.sprite.fileName, good.c_str());
}

TEST(SpriteEditorTest, DiscardingUnsavedWorkAsksAndFollowsTheReply) {
    // The save callback runs for Yes alone, and its result decides whether to go on. No goes on
    // without saving, and Cancel stops without saving.
    struct Case {
        Reply reply;
        bool saveWorks;
        bool proceed;
        int saves;
    } cases[] = {
        {Reply::Yes, true, true, 1},
        {Reply::Yes, false, false, 1},  // a failed or cancelled save stops
        {Reply::No, true, true, 0},
        {Reply::Cancel, true, false, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.Paint(0xFF0000FFu);
        f.owner.replies = {c.reply};
        int saves = 0;
        EXPECT_EQ(f.sprite.ConfirmDiscard(f.ed, f.owner, [&] { ++saves; return c.saveWorks; }), c.proceed);
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(f.owner.asked, std::vector<std::string>{kSaveQ});
    }
    // Nothing unsaved: no question.
    Fixture clean;
    // The callback returns false, so a needless save would turn the result to false.
    EXPECT_TRUE(clean.sprite.ConfirmDiscard(clean.ed, clean.owner, [] { return false; }));
    // A changed set is unsaved work even when the picture in the editor is untouched.
    clean.sprite.setModified = true;  // e.g. after an import
    clean.owner.replies = {Reply::No};
    EXPECT_TRUE(clean.sprite.ConfirmDiscard(clean.ed, clean.owner, [] { return false; }));
    EXPECT_EQ(clean.owner.asked.size(), 1u);
}

TEST(SpriteEditorTest, NewAsksAboutTheFrameThenTheSet) {
    // Frame changed, "No" to keeping it: nothing else unsaved, a fresh set.
    Fixture f(2);
    f.sprite.fileName = "old.chr";
    f.Paint(0xFF0000FFu);
    f.owner.replies = {Reply::No};
    // The dropped frame was the only change, so the question about the set is left out.
    ASSERT_TRUE(f.sprite.New(f.ed, f.owner, [] { return true; }));
    EXPECT_EQ(f.owner.asked, std::vector<std::string>{kFrameQ});
    EXPECT_EQ(f.chr.FrameCount(), 1);
    EXPECT_EQ(f.chr.frames[0].width, 16);
    EXPECT_EQ(f.sprite.frameIndex, 0);
    EXPECT_EQ(f.sprite.fileName, "");
    // The editor must show the new blank frame too, not the picture that was dropped.
    EXPECT_TRUE(f.ed.image.Equals(Image(16, 16, 4)));

    // "Yes" keeps it in the set, which is then unsaved: Cancel stops New.
    Fixture g(1);
    g.Paint(0xFF0000FFu);
    g.owner.replies = {Reply::Yes, Reply::Cancel};
    EXPECT_FALSE(g.sprite.New(g.ed, g.owner, [] { return true; }));
    EXPECT_EQ(g.owner.asked, (std::vector<std::string>{kFrameQ, kSaveQ}));
    // Cancel stops New but does not take back the first reply: the painted pixel is now in frame
    // 1, and the frame and its set stay open.
    EXPECT_EQ(g.chr.FrameCount(), 3);
    EXPECT_EQ(g.chr.frames[1].GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(g.sprite.frameIndex, 1);
    EXPECT_TRUE(g.ed.modified);
}

// Not only paint: whatever changed the picture is what Save writes, and it
// is asked about before the frame or the set is left.
TEST(SpriteEditorTest, EveryCommandsChangeIsSavedAndAskedAbout) {
    struct Case {
        // The row's steps are before, a save, then change. What counts is that the change after
        // the save is noticed.
        const char* what;
        std::function<void(Fixture&, const std::string& name)> before;  // then saved
        std::function<void(PixelEditor&)> change;
    };
    auto none = [](Fixture&, const std::string&) {};
    auto painted = [](Fixture& f, const std::string&) { f.Paint(0xFF0000FFu); };
    auto paintedAndUndone = [](Fixture& f, const std::string&) {
        f.Paint(0xFF0000FFu);
        f.ed.Undo();
    };
    // Undo and redo matter because they move the picture away from what was saved: undoing a
    // stroke that is already in the file is a new unsaved change, just as redoing one that is not.
    const Case cases[] = {
        {"rotate", none, [](PixelEditor& ed) { ed.Rotate(); }},
        {"mirror", none, [](PixelEditor& ed) { ed.Mirror(); }},
        {"flip", none, [](PixelEditor& ed) { ed.Flip(); }},
        {"clear", none, [](PixelEditor& ed) {
             ed.rightColour = 0xFF00FF00u;
             ed.Clear();
         }},
        {"noise", none, [](PixelEditor& ed) { ed.Noise(7); }},
        {"undo", painted, [](PixelEditor& ed) { ed.Undo(); }},
        {"redo", paintedAndUndone, [](PixelEditor& ed) { ed.Redo(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string name = dir.File("set.chr");
        Fixture f(1);
        // A frame of one colour looks the same when turned or mirrored. In a 4 x 4 frame Mirror
        // takes (1, 0) to (2, 0) and Flip takes it to (1, 3).
        f.chr.frames[1].SetPixel(1, 0, 0xFF123456u);  // so that every effect moves something
        // Started again because the editor copied the frame before this pixel was set.
        f.ed.Start(f.chr.frames[1]);
        c.before(f, name);
        std::string error;
        ASSERT_TRUE(f.sprite.Save(f.ed, name.c_str(), error)) << error;
        ASSERT_FALSE(f.sprite.HasUnsavedWork(f.ed));

        c.change(f.ed);
        // A copy, since the step below loads another frame into the editor.
        const Image shown = f.ed.image;
        ASSERT_FALSE(shown.Equals(f.chr.frames[1])) << "the command changed nothing";
        EXPECT_TRUE(f.sprite.HasUnsavedWork(f.ed));
        // Cancel must leave the change in place, as the step after it has to ask about the same
        // picture again.
        f.owner.replies = {Reply::Cancel};
        EXPECT_FALSE(f.sprite.ConfirmDiscard(f.ed, f.owner, [] { return true; }));
        f.owner.replies = {Reply::Yes};
        ASSERT_TRUE(f.sprite.Next(f.ed, f.owner));
        // The list still holds the question from ConfirmDiscard, so the set question comes before
        // the frame question.
        EXPECT_EQ(f.owner.asked, (std::vector<std::string>{kSaveQ, kFrameQ}));
        EXPECT_TRUE(f.chr.frames[1].Equals(shown));

        // Frame 2 was not touched, so going back asks nothing and needs no reply.
        ASSERT_TRUE(f.sprite.Previous(f.ed, f.owner));
        // In the undo row the history was emptied by the step, so there is nothing to take back;
        // the save must still write the picture as it is.
        c.change(f.ed);  // once more, saved this time straight from the picture
        const Image again = f.ed.image;
        ASSERT_TRUE(f.sprite.Save(f.ed, name.c_str(), error)) << error;
        Chr back;
        ASSERT_TRUE(back.Load(name.c_str()));
        EXPECT_TRUE(back.frames[1].Equals(again));
        EXPECT_FALSE(f.sprite.HasUnsavedWork(f.ed));
    }
}

// A frame dropped at New's frame question is not written by the save that
// New then offers for the rest of the set.
TEST(SpriteEditorTest, NewSavesTheSetWithoutTheDroppedFrame) {
    TempDir dir;
    const std::string name = dir.File("set.chr");
    Fixture f(1);
    // Makes the set unsaved apart from the picture, so New still has a second question after the
    // frame is dropped.
    f.sprite.setModified = true;  // say, new properties
    f.Paint(0xFF0000FFu);
    f.owner.replies = {Reply::No, Reply::Yes};
    std::string error;
    // The callback saves through the same editor while New is running, and Save writes the current
    // picture into its frame. New therefore has to put the dropped picture aside before it calls
    // back.
    ASSERT_TRUE(f.sprite.New(f.ed, f.owner, [&] { return f.sprite.Save(f.ed, name.c_str(), error); })) << error;
    Chr back;
    ASSERT_TRUE(back.Load(name.c_str()));
    EXPECT_EQ(back.frames[1].GetPixel(0, 0), 0xFF000002u);

    // Cancel at the set question gives the picture back.
    Fixture g(1);
    g.sprite.setModified = true;
    g.Paint(0xFF0000FFu);
    g.owner.replies = {Reply::No, Reply::Cancel};
    EXPECT_FALSE(g.sprite.New(g.ed, g.owner, [] { return true; }));
    // The No to the first question is undone as well, because New did not happen.
    EXPECT_EQ(g.ed.image.GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(g.chr.FrameCount(), 3);
}

TEST(SpriteEditorTest, WriteBackOutsideTheSetDoesNothing) {
    // After an import that cut fewer frames the editor shows the blank frame.
    Fixture f(2);
    // The index is now 2 in a set of one frame, so it points outside the set.
    f.chr.frames.resize(1);
    f.sprite.ShowFrame(f.ed);
    f.Paint(0xFF0000FFu);
    // There is no frame to receive the picture: the set neither grows nor becomes modified, and
    // the blank frame given out for a bad index stays blank.
    f.sprite.WriteBack(f.ed);
    EXPECT_FALSE(f.sprite.setModified);
    EXPECT_EQ(f.chr.FrameCount(), 1);
    EXPECT_EQ(f.chr.Frame(2).GetPixel(0, 0), 0u);
}

}  // namespace

#include "sprite/chr_properties.h"

namespace {

TEST(ChrPropertiesTest, StoresTheHotspotAndAtMost64CharactersOfDescription) {
    Chr chr;
    ChrProperties props;
    // Show copies the values of the set into the fields, and Store copies them back and tells
    // whether anything changed.
    props.Show(chr);
    EXPECT_EQ(props.hotspotWidth, 16);
    EXPECT_FALSE(props.Store(chr));  // shown and stored back: no change

    props.hotspotX = 4;
    props.hotspotY = 8;
    props.hotspotWidth = 16;
    props.hotspotHeight = 24;
    // 100 characters, of which Store keeps the first 64.
    props.description = std::string(100, 'd').c_str();
    EXPECT_TRUE(props.Store(chr));
    EXPECT_EQ(chr.hotspotX, 4);
    EXPECT_EQ(chr.hotspotY, 8);
    EXPECT_EQ(chr.hotspotWidth, 16);
    EXPECT_EQ(chr.hotspotHeight, 24);
    EXPECT_EQ(chr.description.Length(), 64);
    // Shows the shortened text, so storing it again finds no difference.
    props.Show(chr);
    EXPECT_FALSE(props.Store(chr));
}

}  // namespace
