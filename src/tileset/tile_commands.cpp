/*
 * Edits single tiles and converts the tileset, turning each refusal into a text for the user. Run
 * is the layer with undo: it calls the plain function for a command, records the change and fills
 * in a Result. Delete, Copy and ConvertTo32 judge success by the state they find afterwards, then
 * work out the reason for a failure.
 */
#include "tileset/tile_commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/format_text.h"

namespace TileCommands {

namespace {

// Shifting right by 20 divides by 1048576, which gives the limit in whole MiB for the texts.
constexpr int kMaxMiB = static_cast<int>(Vsp::kMaxBytes >> 20);

// Why one more tile does not fit; `nothing` ends the text.
std::string InsertRefusal(const Vsp& vsp, const char* nothing) {
    // Redoes the size sum to tell the two causes apart: with 100 tiles of 16x16 at 4 bytes a pixel
    // it tests 101 * 1024 = 103424 bytes. If that fits, memory is given as the reason.
    if ((int64_t(vsp.TileCount()) + 1) * vsp.TileBytes() > Vsp::kMaxBytes)
        return FormatText("The tileset cannot grow past %d MiB of tiles; it holds %d tiles of %dx%d. %s", kMaxMiB,
                          vsp.TileCount(), vsp.tileWidth, vsp.tileHeight, nothing);
    return FormatText("There is not enough memory to insert a tile. %s", nothing);
}

// Why the clip cannot be pasted into these tiles at all.
bool ClipRefused(const Vsp& vsp, const TileClip& clip, std::string& why) {
    if (clip.pixels.empty()) {
        why = "There is no copied tile to paste: copy a tile first. Nothing was pasted.";
        return true;
    }
    // bpp counts bytes here; the text multiplies by 8, so 1 and 4 read as 8 and 32 bits.
    if (clip.width != vsp.tileWidth || clip.height != vsp.tileHeight || clip.bpp != static_cast<int>(vsp.Bpp())) {
        why = FormatText("The copied tile is %dx%d at %d bits; these tiles are %dx%d at %d bits. Nothing was pasted.",
                         clip.width, clip.height, clip.bpp * 8, vsp.tileWidth, vsp.tileHeight,
                         static_cast<int>(vsp.Bpp()) * 8);
        return true;
    }
    return false;
}

}  // namespace

bool Insert(Vsp& vsp, int index, std::string& why) {
    if (vsp.InsertTiles(index, 1)) return true;
    why = InsertRefusal(vsp, "Nothing was inserted.");
    return false;
}

bool InsertAndPaste(Vsp& vsp, const TileClip& clip, int index, std::string& why) {
    // Checked before the insert, so that an unusable clip does not leave a blank tile behind.
    if (ClipRefused(vsp, clip, why)) {
        // Relies on both ClipRefused texts ending in exactly this sentence. Were it missing, find
        // would return npos and replace would throw std::out_of_range.
        why.replace(why.find("Nothing was pasted."), std::string::npos, "Nothing was inserted or pasted.");
        return false;
    }
    if (!vsp.InsertTiles(index, 1)) {
        why = InsertRefusal(vsp, "Nothing was inserted or pasted.");
        return false;
    }
    // The clamp keeps the paste inside the grown tileset: with 5 tiles after the insert, index 9
    // pastes into tile 4 and index -1 into tile 0.
    vsp.PasteTile(clip, std::clamp(index, 0, vsp.TileCount() - 1));
    return true;
}

bool Paste(Vsp& vsp, const TileClip& clip, int index, bool keyed, std::string& why) {
    if (ClipRefused(vsp, clip, why)) return false;
    if (index < 0 || index >= vsp.TileCount()) {
        why = "There is no tile there to paste over. Nothing was pasted.";
        return false;
    }
    if (keyed) vsp.PasteTileKeyed(clip, index);
    else vsp.PasteTile(clip, index);
    return true;
}

bool Delete(Vsp& vsp, int index, std::string& why) {
    if (index < 0 || index >= vsp.TileCount()) {
        why = "There is no tile there to delete.";
        return false;
    }
    const int before = vsp.TileCount();
    vsp.DeleteTile(index);
    // A lower count is the proof that the tile went; an unchanged one is reported as lack of
    // memory.
    if (vsp.TileCount() < before) return true;
    why = "There is not enough memory to delete a tile. Nothing was deleted.";
    return false;
}

bool Copy(const Vsp& vsp, TileClip& clip, int index, std::string& why) {
    if (index < 0 || index >= vsp.TileCount()) {
        why = "There is no tile there to copy.";
        return false;
    }
    // Success is judged by comparing the clip with the tile. An older clip that already matches
    // passes too, since pasting it gives the same pixels.
    vsp.CopyTile(clip, index);
    // CopyTile replaces the clip only once its copy was had.
    if (!clip.pixels.empty() && clip.width == vsp.tileWidth && clip.height == vsp.tileHeight &&
        clip.bpp == static_cast<int>(vsp.Bpp()) &&
        std::memcmp(clip.pixels.data(), vsp.TilePixels(index), static_cast<size_t>(vsp.TileBytes())) == 0)
        return true;
    why = "There is not enough memory to copy the tile. Nothing was copied.";
    return false;
}

bool ConvertTo32(Vsp& vsp, std::string& why) {
    if (vsp.Bpp() == 4) return true;
    vsp.ConvertTo32();
    if (vsp.Bpp() == 4) return true;
    // The size the tiles would have at 4 bytes a pixel, multiplied in 64 bits: 100000 tiles of
    // 128x128 need 6553600000 bytes, more than an int holds.
    if (int64_t(vsp.TileCount()) * vsp.tileWidth * vsp.tileHeight * 4 > Vsp::kMaxBytes)
        why = FormatText("At 32 bits the tiles would pass the %d MiB a tileset may hold. The tileset was not changed.",
                         kMaxMiB);
    else
        why = "There is not enough memory to convert the tileset. The tileset was not changed.";
    return false;
}

Result Run(Command command, Vsp& vsp, TileClip& clip, int index, TilesetRecorder* recorder) {
    Result r;
    switch (command) {
    case Command::Insert:
    case Command::InsertAndPaste: {
        // One step: undoing the insert takes the pasted pixels with it.
        const bool ok = command == Command::Insert ? Insert(vsp, index, r.why)
                                                   : InsertAndPaste(vsp, clip, index, r.why);
        if (!ok) return r;
        // Recorded only after the insert succeeded, so a refusal leaves no undo step.
        if (recorder) recorder->RecordTileInserted(index);
        r.changed = true;
        // The insert shifts the tiles behind it by one, so a single rebuilt image would not be
        // enough.
        r.refresh = -1;
        return r;
    }
    case Command::Delete: {
        // The deleted tile's pixels, for undo, before they are gone.
        std::vector<uint8_t> pixels;
        if (const uint8_t* tile = vsp.TilePixels(index)) pixels.assign(tile, tile + vsp.TileBytes());
        if (!Delete(vsp, index, r.why)) return r;
        if (recorder) recorder->RecordTileDeleted(index, std::move(pixels));
        r.changed = true;
        r.refresh = -1;
        return r;
    }
    case Command::Copy:
        // The tileset is only read, so changed and refresh keep their defaults and r.why alone
        // tells of a refusal.
        Copy(vsp, clip, index, r.why);
        return r;
    case Command::Paste:
    case Command::PasteKeyed: {
        const uint8_t* tile = vsp.TilePixels(index);
        // Kept for two uses after the paste: finding out whether pixels changed, and giving the
        // recorder the old tile.
        const std::vector<uint8_t> before = tile ? std::vector<uint8_t>(tile, tile + vsp.TileBytes())
                                                 : std::vector<uint8_t>();
        if (!Paste(vsp, clip, index, command == Command::PasteKeyed, r.why)) return r;
        uint8_t* pasted = vsp.TilePixels(index);
        // A paste can succeed without changing the tile: a keyed paste of a clip that is all zeros
        // gives false here and records nothing.
        r.changed = std::memcmp(before.data(), pasted, before.size()) != 0;
        if (r.changed && recorder) {
            // The record copies the tile as it is: let it see the tile from
            // before the paste. Refused, the tile stays as it was.
            const std::vector<uint8_t> after(pasted, pasted + before.size());
            std::memcpy(pasted, before.data(), before.size());
            if (!recorder->RecordTilePixels(vsp, index)) {
                r.changed = false;
                r.why = kNoMemoryForUndoText;
                r.caption = "Paste";
                return r;
            }
            // The old pixels are now on record, so the pasted ones go back in.
            std::memcpy(pasted, after.data(), after.size());
        }
        // Other tiles keep their places, so one image is enough; it is named even when the pixels
        // came out the same.
        r.refresh = index;
        return r;
    }
    }
    return r;
}

}  // namespace TileCommands
