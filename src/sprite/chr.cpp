/*
 * Holds the in-memory side of a sprite set: building, resetting and indexing its list of frames,
 * plus the palette and idle-script text that the loaders of older files use. Blank frames take
 * their size and depth from the set's own fields, so Reset followed by AppendFrame yields a blank
 * frame of the new size. Frames passed in from outside keep their own size and depth, and Save
 * converts the depth on writing. Reads with a bad index end at one blank image shared by every
 * set.
 */
#include "sprite/chr.h"

#include <algorithm>
#include <cstdio>

// Entry i lies at bytes 3i to 3i + 2. ReadVersion2 hands the table unscaled to SetData for each
// frame.
const uint8_t kChrBuiltInPalette[768] = {
    0, 0, 0, 2, 2, 2, 3, 3, 3, 5, 5, 5, 7, 7, 7, 9, 9, 9, 10, 10, 10, 12, 12, 12,
    14, 14, 14, 15, 15, 15, 17, 17, 17, 19, 19, 19, 21, 21, 21, 22, 22, 22, 24, 24, 24, 26, 26, 26,
    28, 28, 28, 29, 29, 29, 31, 31, 31, 33, 33, 33, 34, 34, 34, 36, 36, 36, 38, 38, 38, 40, 40, 40,
    41, 41, 41, 43, 43, 43, 46, 46, 46, 49, 49, 49, 52, 52, 52, 54, 54, 54, 57, 57, 57, 60, 60, 60,
    63, 0, 0, 59, 0, 0, 56, 0, 0, 53, 0, 0, 50, 0, 0, 47, 0, 0, 44, 0, 0, 41, 0, 0,
    38, 0, 0, 34, 0, 0, 31, 0, 0, 28, 0, 0, 25, 0, 0, 22, 0, 0, 19, 0, 0, 16, 0, 0,
    63, 54, 54, 63, 46, 46, 63, 39, 39, 63, 31, 31, 63, 23, 23, 63, 16, 16, 63, 8, 8, 63, 0, 0,
    17, 11, 6, 19, 13, 7, 21, 15, 9, 23, 17, 10, 24, 19, 11, 26, 21, 12, 28, 23, 14, 30, 25, 15,
    63, 63, 54, 63, 63, 46, 63, 63, 39, 63, 63, 31, 63, 62, 23, 63, 61, 16, 63, 61, 8, 63, 61, 0,
    57, 54, 0, 51, 49, 0, 45, 43, 0, 39, 39, 0, 33, 33, 0, 28, 27, 0, 22, 21, 0, 16, 16, 0,
    52, 63, 23, 49, 63, 16, 45, 63, 8, 40, 63, 0, 36, 57, 0, 32, 51, 0, 29, 45, 0, 24, 39, 0,
    54, 63, 54, 46, 61, 46, 39, 59, 39, 31, 57, 31, 23, 54, 23, 15, 52, 15, 8, 50, 8, 0, 48, 0,
    0, 45, 0, 0, 43, 0, 0, 40, 0, 0, 38, 0, 0, 35, 0, 0, 33, 0, 0, 30, 0, 0, 28, 0,
    0, 25, 0, 0, 23, 0, 0, 20, 0, 0, 18, 0, 0, 15, 0, 2, 13, 2, 3, 10, 3, 5, 8, 5,
    54, 63, 63, 46, 63, 63, 39, 63, 63, 31, 63, 63, 23, 63, 63, 15, 63, 63, 8, 63, 63, 0, 63, 63,
    0, 57, 57, 0, 51, 51, 0, 45, 45, 0, 39, 39, 0, 34, 34, 0, 28, 28, 0, 22, 22, 0, 16, 16,
    23, 47, 63, 16, 44, 63, 8, 42, 63, 0, 39, 63, 0, 35, 57, 0, 31, 51, 0, 27, 45, 0, 23, 39,
    54, 54, 63, 46, 47, 63, 39, 39, 63, 31, 32, 63, 23, 24, 63, 16, 16, 63, 8, 9, 63, 0, 1, 63,
    0, 0, 63, 0, 0, 59, 0, 0, 56, 0, 0, 53, 0, 0, 50, 0, 0, 47, 0, 0, 44, 0, 0, 41,
    0, 0, 38, 0, 0, 34, 0, 0, 31, 0, 0, 28, 0, 0, 25, 0, 0, 22, 0, 0, 19, 0, 0, 16,
    13, 8, 0, 15, 9, 0, 18, 10, 0, 20, 11, 0, 22, 12, 0, 25, 13, 0, 27, 14, 0, 30, 15, 0,
    32, 16, 0, 34, 17, 0, 37, 18, 0, 40, 21, 3, 44, 24, 6, 47, 27, 9, 50, 30, 12, 53, 33, 14,
    57, 36, 17, 60, 39, 20, 63, 42, 23, 63, 46, 28, 63, 49, 34, 63, 53, 39, 63, 56, 44, 34, 28, 18,
    37, 31, 20, 41, 34, 23, 44, 37, 25, 47, 40, 28, 50, 42, 30, 54, 45, 32, 57, 48, 35, 60, 51, 37,
    63, 58, 55, 63, 56, 52, 63, 54, 49, 63, 53, 47, 63, 51, 44, 63, 49, 41, 63, 47, 39, 63, 46, 36,
    63, 44, 32, 63, 41, 28, 63, 39, 24, 60, 37, 23, 58, 35, 22, 55, 34, 21, 52, 32, 20, 50, 31, 19,
    47, 30, 18, 45, 28, 17, 42, 26, 16, 40, 25, 15, 39, 24, 14, 36, 23, 13, 34, 22, 12, 32, 20, 11,
    29, 19, 10, 27, 18, 9, 23, 16, 8, 21, 15, 7, 18, 14, 6, 16, 12, 6, 14, 11, 5, 10, 8, 3,
    63, 0, 0, 63, 4, 0, 63, 8, 0, 63, 13, 0, 63, 17, 0, 63, 21, 0, 63, 25, 0, 63, 29, 0,
    63, 34, 0, 63, 38, 0, 63, 42, 0, 63, 46, 0, 63, 50, 0, 63, 55, 0, 63, 59, 0, 63, 63, 0,
    63, 47, 0, 54, 40, 0, 45, 34, 0, 36, 27, 0, 27, 20, 0, 18, 13, 0, 9, 7, 0, 0, 0, 0,
    41, 0, 40, 35, 0, 43, 29, 0, 47, 23, 0, 50, 18, 0, 53, 12, 0, 56, 6, 0, 60, 63, 63, 63,
};

// Frame 7 gives "F7W10". Version 2 files pass any 32-bit value, negative ones too; the longest
// text is 15 characters, which the buffer holds.
FixedString ChrIdleScript(int32_t frame) {
    char text[32];
    snprintf(text, sizeof text, "F%dW10", static_cast<int>(frame));
    return FixedString(text);
}

namespace {

Image& SharedBlankFrame() {
    static Image blank(16, 16, 4);
    return blank;
}

}  // namespace

// The member initialisers in the header have run by now, so the frame comes out 16 x 16 at depth
// 4. Read clears it again before loading.
Chr::Chr() { AppendFrame(); }

// Growing the vector can move the frames, so references obtained from Frame must not be kept
// across this call or InsertFrame.
void Chr::AppendFrame() {
    frames.emplace_back(frameWidth, frameHeight, static_cast<uint32_t>(bpp));
}

void Chr::InsertFrame(int index, const Image& image) {
    if (index < 0) index = 0;
    // With 3 frames, index 2 inserts before the last one, while 3 or 9 appends.
    if (index < FrameCount()) frames.insert(frames.begin() + index, image);
    else frames.push_back(image);
}

// Leaves the set empty, so Frame returns the shared blank until a frame is added.
void Chr::Reset(int width, int height) {
    width = std::clamp(width, 1, kMaxFrameSide);
    height = std::clamp(height, 1, kMaxFrameSide);
    frameWidth = width;
    frameHeight = height;
    bpp = 4;
    hotspotX = hotspotY = 0;
    // Uses the bounded sides: a width of 0 gives a hotspot 1 wide.
    hotspotWidth = width;
    hotspotHeight = height;
    frames.clear();
}

Image& Chr::Frame(int index) {
    if (index >= 0 && index < FrameCount()) return frames[static_cast<size_t>(index)];
    // Cleared each time so a caller that drew on it does not leak into the
    // next out-of-range request.
    Image& blank = SharedBlankFrame();
    blank = Image(16, 16, 4);
    return blank;
}

// The cast works because the other overload changes no member; a bad index still clears the shared
// blank.
const Image& Chr::Frame(int index) const { return const_cast<Chr*>(this)->Frame(index); }

void Chr::SetFrame(const Image& image, int index) {
    if (index < 0 || index >= FrameCount()) return;
    // Only this frame changes size; frameWidth, frameHeight and bpp of the set stay.
    frames[static_cast<size_t>(index)].SetData(image.pixels.data(), image.width, image.height, image.bpp,
                                               image.bpp == 1 ? image.palette : nullptr);
}
