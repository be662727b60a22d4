/*
 * Turns mouse points into edits of a working image and keeps whole-image snapshots for undo and
 * redo. OnMouse drives it: a new press stores a snapshot, then the point goes to PaintAt on the
 * canvas or to PickColour on the colour field, both working on the same two mouse colours. The
 * image's depth decides whether those colours are palette indices or packed values. Operations
 * that replace or rewrite the whole image finish with ImageReplaced, so the next paint step is not
 * mistaken for a repeat.
 */
#include "image/pixel_editor.h"

#include <algorithm>
#include <cstdio>
#include <random>

// Each step is limited only at the end it moves towards, so value must already lie in 0..255. A
// page up from 4 gives max(-6, 0) = 0. thumb matters only for Thumb.
int SliderStep(int value, SliderAction action, int thumb) {
    switch (action) {
    case SliderAction::LineUp: return std::max(value - 1, 0);
    case SliderAction::LineDown: return std::min(value + 1, 255);
    case SliderAction::PageUp: return std::max(value - 10, 0);
    case SliderAction::PageDown: return std::min(value + 10, 255);
    case SliderAction::Thumb: return std::clamp(thumb, 0, 255);
    case SliderAction::Top: return 0;
    case SliderAction::Bottom: return 255;
    case SliderAction::Other: break;
    }
    return value;
}

void PixelEditor::Start(const Image& picture) {
    image = picture;
    if (Paletted()) {
        leftColour = 1;
        rightColour = 0;
    } else {
        leftColour = rightColour = 0xFF000000u;
    }
    brightness = 255;
    alpha = 255;
    leftDown = rightDown = false;
    prevLeft = prevRight = false;
    modified = false;
    undo.clear();
    redo.clear();
    ImageReplaced();
}

// The depths are compared before image is overwritten, because the old depth is known only from
// image itself.
void PixelEditor::Load(const Image& picture) {
    // A colour of one depth means nothing at the other.
    if (picture.bpp != image.bpp) {
        leftColour = picture.bpp == 1 ? 1 : 0xFF000000u;
        rightColour = picture.bpp == 1 ? 0 : 0xFF000000u;
    }
    image = picture;
    undo.clear();
    redo.clear();
    modified = false;
    ImageReplaced();
}

PixRect PixelEditor::PreviewRect() const {
    const int hw = image.width / 2, hh = image.height / 2;
    return {500 - hw, 400 - hh, 500 + hw, 400 + hh};
}

// Division rounds down: at b = 64 a component of 201 becomes 12864 / 128 = 100, while at b = 255
// it reaches 400 and is cut to 255.
void PixelEditor::ApplyBrightness(int b, int& red, int& green, int& blue) {
    red = std::min(255, b * red / 128);
    green = std::min(255, b * green / 128);
    blue = std::min(255, b * blue / 128);
}

namespace {

// Only a is masked. The other components must already be in 0..255, or their bits would spill into
// the neighbouring bytes.
uint32_t Rgba(int r, int g, int b, int a) {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a & 0xFF) << 24;
}

}  // namespace

uint32_t PixelEditor::FieldColour(int x, int y) const {
    if (Paletted()) return static_cast<uint32_t>((y / 8) * 16 + x / 8);
    int r = 255 - 2 * x, g = 2 * y, b = 2 * x;
    ApplyBrightness(brightness, r, g, b);
    return Rgba(r, g, b, alpha);
}

Image PixelEditor::Picker() const {
    Image field(kPickerSide, kPickerSide, image.bpp);
    if (Paletted()) std::copy(image.palette, image.palette + 768, field.palette);
    for (int y = 0; y < kPickerSide; ++y)
        for (int x = 0; x < kPickerSide; ++x) field.SetPixel(x, y, FieldColour(x, y));
    return field;
}

// Scales the point to 0..255 first, which at a side of 128 doubles it and so matches FieldColour.
// Point (20, 9) becomes (40, 18), cell column 2 and row 1, index 18.
uint32_t PixelEditor::PickColour(int px, int py) const {
    const int w = kPickerSide, h = kPickerSide;
    if (Paletted()) return static_cast<uint32_t>((16 * ((py * 256 / h) / 16) + (px * 256 / w) / 16) % 256);
    const int gx = px * 256 / w, gy = py * 256 / h;
    int r = 255 - gx, g = gy, b = gx;
    ApplyBrightness(brightness, r, g, b);
    return Rgba(r, g, b, alpha);
}

// Scaling rounds down, so with x below kCanvasSide col stays below the width: at width 32, x = 409
// gives 13088 / 410 = 31. The eyedropper returns before the last painted pixel is touched.
bool PixelEditor::PaintAt(int x, int y, bool shift, uint32_t& colour, int& col, int& row) {
    col = x * image.width / kCanvasSide;
    row = y * image.height / kCanvasSide;
    if (shift) {
        colour = image.GetPixel(col, row);
        return false;
    }
    // Repeated steps on one pixel (a drag inside it, or a new click on the
    // pixel just painted) are skipped.
    if (hasLastPainted && col == lastX && row == lastY) return false;
    hasLastPainted = true;
    lastX = col;
    lastY = row;
    image.SetPixel(col, row, colour);
    modified = true;
    return true;
}

PixelEditor::MouseResult PixelEditor::OnMouse(int x, int y, bool left, bool right, bool shift) {
    MouseResult result;
    leftDown = left;
    rightDown = right;
    // The snapshot is taken before any painting, so one undo reverts a whole drag.
    if (leftDown && !prevLeft) PushUndo();
    if (rightDown && !prevRight) PushUndo();
    prevLeft = leftDown;
    prevRight = rightDown;

    // With both buttons held the canvas ignores the message, while the colour field below sets
    // both colours.
    if (kCanvasRect.Contains(x, y) && leftDown != rightDown) {
        uint32_t& colour = leftDown ? leftColour : rightColour;
        const uint32_t before = colour;
        result.painted = PaintAt(x - kCanvasRect.left, y - kCanvasRect.top, shift, colour, result.col, result.row);
        result.picked = colour != before;
    }
    if (kPickerRect.Contains(x, y)) {
        const int px = x - kPickerRect.left, py = y - kPickerRect.top;
        if (leftDown) leftColour = PickColour(px, py);
        if (rightDown) rightColour = PickColour(px, py);
        result.picked = leftDown || rightDown;
    }
    return result;
}

void PixelEditor::PushUndo() {
    if (!undo.empty() && undo.back().Equals(image)) return;
    undo.push_back(image);
}

void PixelEditor::PushRedo() {
    if (!redo.empty() && redo.back().Equals(image)) return;
    redo.push_back(image);
}

bool PixelEditor::Undo() {
    if (undo.empty()) return false;
    // The current image must be saved before the move below overwrites it.
    PushRedo();
    image = std::move(undo.back());
    undo.pop_back();
    ImageReplaced();
    return true;
}

bool PixelEditor::Redo() {
    if (redo.empty()) return false;
    PushUndo();
    image = std::move(redo.back());
    redo.pop_back();
    ImageReplaced();
    return true;
}

void PixelEditor::Rotate() {
    image.Rotate();
    ImageReplaced();
}

void PixelEditor::Flip() {
    image.Flip();
    ImageReplaced();
}

void PixelEditor::Mirror() {
    image.Mirror();
    ImageReplaced();
}

void PixelEditor::Clear() {
    image.Fill(rightColour);
    ImageReplaced();
}

bool PixelEditor::Noise(uint32_t seed) {
    if (Paletted()) return false;
    PushUndo();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> change(-kNoiseAmount, kNoiseAmount);
    uint8_t* p = image.pixels.data();
    for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i, p += 4) {
        if (p[3] == 0) continue;
        // One d serves red, green and blue, so they shift together, and alpha stays as it was. A
        // component of 250 with d = 12 is held at 255.
        const int d = change(random);
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::clamp(p[c] + d, 0, 255));
    }
    modified = true;
    ImageReplaced();
    return true;
}

std::string PixelEditor::Readout() const {
    // Ample room: two colours of 20 characters and the separator of 5 make 45 at most.
    char text[128];
    if (Paletted()) {
        snprintf(text, sizeof text, "Index: %i  |  Index: %i", static_cast<int>(leftColour),
                 static_cast<int>(rightColour));
    } else {
        auto c = [](uint32_t v, int shift) { return static_cast<int>((v >> shift) & 0xFF); };
        snprintf(text, sizeof text, "(%i, %i, %i, %i)  |  (%i, %i, %i, %i)", c(leftColour, 0), c(leftColour, 8),
                 c(leftColour, 16), c(leftColour, 24), c(rightColour, 0), c(rightColour, 8), c(rightColour, 16),
                 c(rightColour, 24));
    }
    return text;
}
