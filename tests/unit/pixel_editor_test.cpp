/*
 * Drives a PixelEditor without a window: mouse input is passed to OnMouse as client coordinates
 * and button states, and the results are read back from the editor's public fields and its image.
 * The small helpers turn canvas and field points into client points and pair a press with its
 * release, so that the next call counts as a new press. That pairing matters because undo entries
 * are recorded per press and moves with the button held belong to the same one. The tests cover
 * colour picking, painting, undo and redo, whole-image effects, slider steps and the preview
 * rectangle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "image/pixel_editor.h"

namespace {

// Red sits in the low byte and alpha in the top byte, so this is alpha 255 over three zero
// components.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Client point of canvas point (x, y) and of colour field point (x, y).
int CanvasX(int x) { return PixelEditor::kCanvasRect.left + x; }
int CanvasY(int y) { return PixelEditor::kCanvasRect.top + y; }
int FieldX(int x) { return PixelEditor::kPickerRect.left + x; }
int FieldY(int y) { return PixelEditor::kPickerRect.top + y; }

// A left click: press, then release, at client (x, y).
PixelEditor::MouseResult Click(PixelEditor& ed, int x, int y, bool shift = false) {
    // The result of the press is the one returned, since painting and picking happen there. The
    // release ends the stroke, without which a following click would be taken as a drag.
    PixelEditor::MouseResult r = ed.OnMouse(x, y, true, false, shift);
    ed.OnMouse(x, y, false, false, shift);
    return r;
}

// Client point of the centre of image pixel (col, row) on a 16 x 16 canvas.
void ClickPixel(PixelEditor& ed, int col, int row) { Click(ed, CanvasX(col * 410 / 16 + 12), CanvasY(row * 410 / 16 + 12)); }

PixelEditor Editor32() {
    PixelEditor ed;
    ed.Start(Image(16, 16, 4));
    return ed;
}

int Red(uint32_t c) { return c & 0xFF; }
int Green(uint32_t c) { return (c >> 8) & 0xFF; }
int Blue(uint32_t c) { return (c >> 16) & 0xFF; }
// The shift of an unsigned value brings in zeros, so no mask is needed.
int Alpha(uint32_t c) { return c >> 24; }

TEST(PixelEditorTest, StartsWithTheDepthsColours) {
    PixelEditor ed = Editor32();
    EXPECT_EQ(ed.leftColour, kOpaqueBlack);
    EXPECT_EQ(ed.rightColour, kOpaqueBlack);
    EXPECT_EQ(ed.brightness, 255);
    EXPECT_EQ(ed.alpha, 255);
    EXPECT_FALSE(ed.modified);
    EXPECT_EQ(ed.Readout(), "(0, 0, 0, 255)  |  (0, 0, 0, 255)");

    // The changed palette byte lets the field below show that it carries this image's palette. The
    // odd left colour and the undo entry are there so that Start has something to reset.
    Image tile(8, 8, 1);
    tile.palette[3] = 63;
    ed.leftColour = 99;
    ed.undo.push_back(tile);
    ed.Start(tile);
    EXPECT_EQ(ed.leftColour, 1u);
    EXPECT_EQ(ed.rightColour, 0u);
    EXPECT_TRUE(ed.undo.empty());
    EXPECT_TRUE(ed.image.Equals(tile));
    EXPECT_EQ(ed.Readout(), "Index: 1  |  Index: 0");
    // The field of an 8-bit editor shows the palette: entry 15 top right.
    Image field = ed.Picker();
    // The field is 128 points wide with 16 cells a side, so a cell is 8 points: x = 127 is column
    // 15, and y = 127 is row 15, whose first entry is 15 * 16 = 240.
    EXPECT_EQ(field.bpp, 1u);
    EXPECT_EQ(field.palette[3], 63);
    EXPECT_EQ(field.GetPixel(127, 0), 15u);
    EXPECT_EQ(field.GetPixel(0, 127), 240u);
    // Another picture of the same depth keeps the colours; of the other
    // depth starts them again.
    ed.leftColour = 9;
    ed.Load(tile);
    EXPECT_EQ(ed.leftColour, 9u);
    ed.Load(Image(4, 4, 4));
    EXPECT_EQ(ed.leftColour, kOpaqueBlack);
}

TEST(PixelEditorTest, PickingGivesTheFieldsColourThroughBrightnessAndAlpha) {
    // The expected values fit components scaled by brightness / 128 and rounded down: 255 * 64 /
    // 128 gives 127, and a component of 120 at brightness 255 gives 239. Brightness 128 leaves the
    // colour as it is.
    struct Case {
        int brightness, px, py, red, green, blue;
    } cases[] = {
        {128, 0, 0, 255, 0, 0},
        {128, 127, 127, 1, 254, 254},
        {64, 0, 0, 127, 0, 0},
        {255, 0, 60, 255, 239, 0},  // components saturate at 255
        {0, 50, 50, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "brightness " << c.brightness << " at " << c.px << "," << c.py);
        PixelEditor ed = Editor32();
        ed.brightness = c.brightness;
        // Alpha is not scaled by brightness: 77 has to come out unchanged in each case.
        ed.alpha = 77;
        ed.OnMouse(FieldX(c.px), FieldY(c.py), true, false, false);
        EXPECT_EQ(Red(ed.leftColour), c.red);
        EXPECT_EQ(Green(ed.leftColour), c.green);
        EXPECT_EQ(Blue(ed.leftColour), c.blue);
        EXPECT_EQ(Alpha(ed.leftColour), 77);
        EXPECT_EQ(ed.rightColour, kOpaqueBlack);
    }
}

TEST(PixelEditorTest, PickedColourIsWhatTheFieldShows) {
    for (uint32_t depth : {1u, 4u}) {
        PixelEditor ed;
        ed.Start(Image(16, 16, depth));
        for (int b : {0, 64, 128, 200, 255}) {
            ed.brightness = b;
            // Alpha runs against brightness, so a mix-up of the two would show at most steps.
            ed.alpha = 255 - b;
            // The field is drawn after both sliders are set, as it depends on them. The loop then
            // compares all 16384 points and stops at the first mismatch.
            Image field = ed.Picker();
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x)
                    ASSERT_EQ(ed.PickColour(x, y), field.GetPixel(x, y)) << depth << " " << b << " " << x << "," << y;
        }
    }
}

TEST(PixelEditorTest, EightBitPickingTakesTheCellUnderThePoint) {
    PixelEditor ed;
    ed.Start(Image(16, 16, 1));
    // Point (40, 17) lies in column 40 / 8 = 5 and row 17 / 8 = 2, which is entry 2 * 16 + 5 = 37.
    // The right button sets the right colour and leaves the left one alone.
    ed.OnMouse(FieldX(40), FieldY(17), false, true, false);
    EXPECT_EQ(ed.rightColour, 37u);
    EXPECT_EQ(ed.leftColour, 1u);
    EXPECT_EQ(ed.Readout(), "Index: 1  |  Index: 37");
}

TEST(PixelEditorTest, CanvasPointsMapToImagePixels) {
    struct Case {
        int x, y, w, h, col, row;
    } cases[] = {
        {0, 0, 16, 16, 0, 0},
        {409, 409, 16, 16, 15, 15},
        {25, 0, 16, 16, 0, 0},    // 25 * 16 / 410 = 0
        {26, 52, 16, 16, 1, 2},   // 26 * 16 / 410 = 1, 52 * 16 / 410 = 2
        {409, 204, 32, 8, 31, 3}, // any proportions fill the canvas
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " on " << c.w << "x" << c.h);
        PixelEditor ed;
        ed.Start(Image(c.w, c.h, 4));
        // A colour other than 0 is needed, because the count below recognises a painted pixel by
        // its differing from the blank image's 0.
        ed.leftColour = 0xFF123456u;
        PixelEditor::MouseResult r = Click(ed, CanvasX(c.x), CanvasY(c.y));
        ASSERT_TRUE(r.painted);
        EXPECT_EQ(r.col, c.col);
        EXPECT_EQ(r.row, c.row);
        EXPECT_EQ(ed.image.GetPixel(c.col, c.row), 0xFF123456u);
        EXPECT_TRUE(ed.modified);
        // Exactly one pixel changed.
        int changed = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) changed += ed.image.GetPixel(x, y) != 0;
        EXPECT_EQ(changed, 1);
    }
}

TEST(PixelEditorTest, ButtonsPaintTheirColoursAndBothTogetherNothing) {
    PixelEditor ed = Editor32();
    ed.leftColour = 0xFF0000FFu;
    ed.rightColour = 0xFF00FF00u;
    ed.OnMouse(CanvasX(0), CanvasY(0), false, true, false);
    EXPECT_EQ(ed.image.GetPixel(0, 0), 0xFF00FF00u);
    // x = 100 falls in column 100 * 16 / 410 = 3. The right button is still down from the call
    // before, and adding the left one stops the painting.
    ed.OnMouse(CanvasX(100), CanvasY(0), true, true, false);
    EXPECT_EQ(ed.image.GetPixel(3, 0), 0u);
    // Outside the canvas and the field nothing happens.
    PixelEditor::MouseResult r = ed.OnMouse(460, 200, true, false, false);
    EXPECT_FALSE(r.painted);
    EXPECT_FALSE(r.picked);
    EXPECT_EQ(ed.leftColour, 0xFF0000FFu);
}

TEST(PixelEditorTest, DragPaintsEveryPixelItCrosses) {
    PixelEditor ed = Editor32();
    // Steps of 5 points are shorter than a pixel's 25 or so, so the pointer visits each column.
    // Row 7 comes from 200 * 16 / 410.
    for (int x = 0; x < 410; x += 5) ed.OnMouse(CanvasX(x), CanvasY(200), true, false, false);
    ed.OnMouse(CanvasX(409), CanvasY(200), false, false, false);
    for (int col = 0; col < 16; ++col) EXPECT_EQ(ed.image.GetPixel(col, 7), kOpaqueBlack) << col;
    // One press, one undo step.
    EXPECT_EQ(ed.undo.size(), 1u);
}

TEST(PixelEditorTest, ShiftCopiesThePixelUnderThePointer) {
    PixelEditor ed = Editor32();
    // Writing to the image directly bypasses the editor, so modified is still false and the check
    // below sees only what the click did.
    ed.image.SetPixel(5, 9, 0x80102030u);
    // The point is 3 inside the pixel's edge: 128 + 3 = 131, and 131 * 16 / 410 = 5. The copied
    // colour includes its alpha of 0x80.
    PixelEditor::MouseResult r = Click(ed, CanvasX(5 * 410 / 16 + 3), CanvasY(9 * 410 / 16 + 3), true);
    EXPECT_FALSE(r.painted);
    EXPECT_TRUE(r.picked);
    EXPECT_EQ(ed.leftColour, 0x80102030u);
    EXPECT_FALSE(ed.modified);
    EXPECT_EQ(ed.image.GetPixel(5, 9), 0x80102030u);
}

TEST(PixelEditorTest, RepeatedStepOnTheLastPaintedPixelIsSkipped) {
    PixelEditor ed = Editor32();
    ed.leftColour = 0xFF0000FFu;
    ClickPixel(ed, 3, 3);
    ed.leftColour = 0xFFFF0000u;  // another colour, a new click on the same pixel
    ClickPixel(ed, 3, 3);
    // The skip goes by position, not by colour: the second click changes nothing although the left
    // colour is now different.
    EXPECT_EQ(ed.image.GetPixel(3, 3), 0xFF0000FFu);
    // Once another pixel was painted, (3, 3) takes paint again.
    ClickPixel(ed, 4, 3);
    ClickPixel(ed, 3, 3);
    EXPECT_EQ(ed.image.GetPixel(3, 3), 0xFFFF0000u);
    // After Undo the pixel no longer holds the paint: a click paints it.
    ASSERT_TRUE(ed.Undo());
    // Undo has to forget which pixel was painted last. If it kept (3, 3), the next click there
    // would be skipped and the restored colour would stay.
    EXPECT_EQ(ed.image.GetPixel(3, 3), 0xFF0000FFu);
    ClickPixel(ed, 3, 3);
    EXPECT_EQ(ed.image.GetPixel(3, 3), 0xFFFF0000u);
}

TEST(PixelEditorTest, UndoReachesBackAcrossRotate) {
    PixelEditor ed = Editor32();
    // This pixel is off the diagonal, so a rotated image cannot pass for the one before.
    ed.image.SetPixel(1, 0, 0xFF00FF00u);
    const Image before = ed.image;
    ed.leftColour = 0xFF0000FFu;
    ClickPixel(ed, 3, 10);
    ed.Rotate();
    Image paintedRotated = ed.image;
    // Pixel (3, 10) is found at (10, 3), with column and row exchanged.
    EXPECT_EQ(paintedRotated.GetPixel(10, 3), 0xFF0000FFu);
    EXPECT_EQ(ed.undo.size(), 1u);  // the effect recorded nothing

    // The single entry holds the image from before the press, so one Undo takes back the painting
    // and the rotation that followed it. Redo returns to the state Undo left, rotation included.
    ASSERT_TRUE(ed.Undo());
    EXPECT_TRUE(ed.image.Equals(before));
    ASSERT_TRUE(ed.Redo());
    EXPECT_TRUE(ed.image.Equals(paintedRotated));
    // Undo and redo leave modified as the painting set it.
    EXPECT_TRUE(ed.modified);
    EXPECT_FALSE(ed.Redo());
}

TEST(PixelEditorTest, ClearRecordsNoUndoStep) {
    PixelEditor ed = Editor32();
    ed.rightColour = 0xFF112233u;
    ed.Clear();
    // Clear fills with the right colour and does not set modified.
    EXPECT_EQ(ed.image.GetPixel(7, 7), 0xFF112233u);
    EXPECT_FALSE(ed.modified);
    EXPECT_FALSE(ed.Undo());  // no press yet: nothing to go back to

    // A press anywhere in the editor records the state it finds.
    const Image atPress = ed.image;
    // The point is outside the canvas and paints nothing, yet the press stores the image. The
    // later Clear can be undone only because of this entry.
    Click(ed, 460, 300);
    ed.rightColour = 0xFF445566u;
    ed.Clear();
    ASSERT_TRUE(ed.Undo());
    EXPECT_TRUE(ed.image.Equals(atPress));
    // Pressing again without a change adds no second entry.
    Click(ed, 460, 300);
    Click(ed, 460, 300);
    // Undo emptied the list, the first click stored the current image, and the second found that
    // same image already on top.
    EXPECT_EQ(ed.undo.size(), 1u);
}

TEST(PixelEditorTest, NoiseShiftsOpaquePixelsAsOneUndoStep) {
    PixelEditor ed = Editor32();
    // Mid grey leaves room on both sides, so a shift shows in full without being clamped.
    ed.image.Fill(0xFF808080u);
    ed.image.SetPixel(0, 0, 0x00808080u);  // transparent: untouched
    ed.image.SetPixel(1, 0, 0xFF00FFF8u);  // clamped at 0 and 255
    const Image before = ed.image;
    ASSERT_TRUE(ed.Noise(1234));
    EXPECT_TRUE(ed.modified);
    EXPECT_EQ(ed.image.GetPixel(0, 0), 0x00808080u);
    int changed = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (x < 2 && y == 0) continue;
            uint32_t p = ed.image.GetPixel(x, y);
            // The shift is read from red, and green and blue must have moved by the same amount:
            // noise alters brightness, not hue.
            const int d = Red(p) - 0x80;
            EXPECT_LE(std::abs(d), PixelEditor::kNoiseAmount);
            EXPECT_EQ(Green(p) - 0x80, d);
            EXPECT_EQ(Blue(p) - 0x80, d);
            EXPECT_EQ(Alpha(p), 255);
            changed += d != 0;
        }
    EXPECT_GT(changed, 100);  // a brightness change nearly everywhere, not one shared shift
    // The edge pixel's components clamp at 0 and 255 instead of wrapping.
    uint32_t edge = ed.image.GetPixel(1, 0);
    // Blue started at 0 and green at 255, so one of them reveals the shift whatever its sign. A
    // shift of 10 gives blue 10 and green clamped at 255; a shift of -5 gives blue 0 and green
    // 250, hence 250 - 255.
    const int d = Blue(edge) > 0 ? Blue(edge) : Green(edge) - 255;
    EXPECT_EQ(Green(edge), std::min(255, 255 + d));
    EXPECT_EQ(Blue(edge), std::max(0, d));
    EXPECT_EQ(Red(edge), std::min(255, 0xF8 + d));
    EXPECT_EQ(ed.undo.size(), 1u);
    ASSERT_TRUE(ed.Undo());
    EXPECT_TRUE(ed.image.Equals(before));

    // Palette indices are not brightness levels, so Noise refuses an 8-bit image and leaves
    // pixels, undo list and modified as they were.
    PixelEditor pal;
    pal.Start(Image(16, 16, 1));
    pal.image.Fill(9);
    const Image indices = pal.image;
    EXPECT_FALSE(pal.Noise(1234));
    EXPECT_TRUE(pal.image.Equals(indices));
    EXPECT_TRUE(pal.undo.empty());
    EXPECT_FALSE(pal.modified);
}

TEST(PixelEditorTest, SlidersStepWithinTheirRange) {
    // A line is 1 and a page is 10, both held within 0 to 255: 7 less a page gives 0, and 250 plus
    // a page gives 255. The thumb position counts for Thumb alone; Other ignores its 99.
    struct Case {
        int value;
        SliderAction action;
        int thumb, expected;
    } cases[] = {
        {0, SliderAction::LineUp, 0, 0},       {5, SliderAction::LineUp, 0, 4},
        {255, SliderAction::LineDown, 0, 255}, {5, SliderAction::LineDown, 0, 6},
        {7, SliderAction::PageUp, 0, 0},       {50, SliderAction::PageUp, 0, 40},
        {250, SliderAction::PageDown, 0, 255}, {50, SliderAction::PageDown, 0, 60},
        {50, SliderAction::Thumb, 17, 17},     {50, SliderAction::Top, 0, 0},
        {50, SliderAction::Bottom, 0, 255},    {50, SliderAction::Other, 99, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SliderStep(c.value, c.action, c.thumb), c.expected) << c.value << " " << static_cast<int>(c.action);
}

TEST(PixelEditorTest, PreviewIsCentredOnItsPoint) {
    PixelEditor ed;
    ed.Start(Image(16, 24, 4));
    // The centre is (500, 400) and the image is shown at its own size: 500 - 16 / 2 = 492 and 400
    // - 24 / 2 = 388. Right and bottom are exclusive, so 508 - 492 is the width.
    PixRect r = ed.PreviewRect();
    EXPECT_EQ(r.left, 492);
    EXPECT_EQ(r.top, 388);
    EXPECT_EQ(r.right, 508);
    EXPECT_EQ(r.bottom, 412);
}

}  // namespace
