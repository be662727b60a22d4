#pragma once
// PixelEditor: everything the tile and sprite editors do to the picture they
// edit, free of any window: the working image with its undo and redo lists,
// the two mouse colours, the colour field and its brightness and alpha
// sliders, painting, the eyedropper and the effects. The editor windows
// (PixEd and its tile and sprite flavours) hand it mouse positions in client
// pixels and draw what it holds.
//
// Colours: at 4 bytes per pixel a colour is the 0xAABBGGRR value of Image;
// at 1 byte per pixel a palette index 0..255.
#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"

// A rectangle in client pixels; it contains (x, y) when left <= x < right and
// top <= y < bottom.
struct PixRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// What the editors ask the user in the middle of a decision (moving to
// another tile or frame, discarding a sprite set). The window answers with a
// message box owned by the editor; tests answer from a script.
class PixEdOwner {
public:
    enum class Reply { Yes, No, Cancel };
    // Yes and No buttons, plus Cancel when `withCancel`.
    virtual Reply Ask(const char* text, const char* caption, bool withCancel) = 0;

protected:
    ~PixEdOwner() = default;
};

// What a scroll bar asks of a slider.
enum class SliderAction { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom, Other };
// The slider value after `action` (thumb: `thumb`), kept inside 0..255.
int SliderStep(int value, SliderAction action, int thumb);

class PixelEditor {
public:
    // The enlarged image, the colour field and its size, in client pixels.
    static constexpr PixRect kCanvasRect{20, 20, 430, 430};
    static constexpr PixRect kPickerRect{512, 20, 640, 148};
    static constexpr int kCanvasSide = 410;
    static constexpr int kPickerSide = 128;
    // The largest change of brightness "Noise" gives a pixel, either way.
    static constexpr int kNoiseAmount = 12;

    Image image;                // the working copy, 1 or 4 bytes per pixel
    std::vector<Image> undo;    // earlier states, newest last; no depth limit
    std::vector<Image> redo;    // undone states, newest last
    bool modified = false;      // painted since loaded or last written back
    int32_t brightness = 255;   // 128 leaves colours as they are
    int32_t alpha = 255;
    uint32_t leftColour = 0;
    uint32_t rightColour = 0;   // also the Clear colour
    bool leftDown = false;
    bool rightDown = false;
    // Image pixel of the last paint step; a step on it again is skipped.
    bool hasLastPainted = false;
    int32_t lastX = 0, lastY = 0;
    // The buttons as the previous mouse message saw them: a press is a
    // change from up to down.
    bool prevLeft = false, prevRight = false;

    // A fresh start on a copy of picture: colours 1 and 0 at 1 byte per
    // pixel, opaque black at 4; sliders 255; no undo, no redo, not modified.
    void Start(const Image& picture);
    // Replaces the picture (another tile or frame): undo and redo emptied,
    // not modified. Colours and sliders stay, unless the depth changes: the
    // colours then start again as Start sets them.
    void Load(const Image& picture);

    bool Paletted() const { return image.bpp == 1; }
    // The image at its real size, centred on (500, 400).
    PixRect PreviewRect() const;

    // Each component becomes min(255, b * component / 128).
    static void ApplyBrightness(int b, int& red, int& green, int& blue);
    // The colour field pixel (x, y), 0..127: at 1 byte per pixel the palette
    // index of its 8 x 8 cell; at 4 red fades to blue left to right and green
    // grows downwards, through the brightness, with alpha `alpha`.
    uint32_t FieldColour(int x, int y) const;
    // The whole 128 x 128 field at the image's depth (its palette at 1).
    Image Picker() const;
    // The colour under field point (px, py): exactly what the field shows.
    uint32_t PickColour(int px, int py) const;

    // One paint step at canvas point (x, y), relative to the canvas corner.
    // With shift the pixel under the point is copied into colour instead
    // (the eyedropper). True when a pixel was painted; (col, row) says which.
    bool PaintAt(int x, int y, bool shift, uint32_t& colour, int& col, int& row);

    // What one mouse message did.
    struct MouseResult {
        bool painted = false;  // pixel (col, row) of the image changed
        int col = 0, row = 0;
        bool picked = false;   // a colour changed (field or eyedropper)
    };
    // A mouse message at client point (x, y) with the buttons and Shift as
    // its key flags say. A press records an undo step; a held button paints
    // on the canvas or picks on the colour field.
    MouseResult OnMouse(int x, int y, bool left, bool right, bool shift);

    // Records image as the newest undo (redo) state unless it equals it.
    void PushUndo();
    void PushRedo();
    // False when there was nothing to undo (redo).
    bool Undo();
    bool Redo();

    // The effects and Clear change the image without an undo step and
    // without setting modified.
    void Rotate();
    void Flip();
    void Mirror();
    void Clear();
    // Adds one small random brightness change (up to kNoiseAmount either
    // way) to every pixel that is not fully transparent, as one undo step;
    // sets modified. At 1 byte per pixel nothing happens. False then.
    bool Noise(uint32_t seed);

    // "(r, g, b, a)  |  (r, g, b, a)" of the two colours, or at 1 byte per
    // pixel "Index: l  |  Index: r".
    std::string Readout() const;

private:
    void ImageReplaced() { hasLastPainted = false; }
};
