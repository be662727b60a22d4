/*
 * Keeps all tiles in one block of bytes and edits them there. InsertTiles, DeleteTile and
 * ConvertTo32 fill a second block before moving it in, so a refused allocation leaves the old
 * tiles whole. Replacing the block raises `generation`, which tells image caches to rebuild;
 * pasting writes in place and does not raise it. A pointer from TilePixels leads into the block,
 * so it must be fetched again after a call that replaces it. Single tiles travel through a
 * TileClip, which ClipFits checks before either paste writes.
 */
#include "tileset/vsp.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// `bytes` bytes (at least one, so that a tileset without tiles still has a
// buffer), not cleared; null when memory is short, for the caller to refuse
// and keep what it has.
std::unique_ptr<uint8_t[]> TryAllocate(size_t bytes) {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[std::max<size_t>(bytes, 1)]);
}

}  // namespace

// Empty pixels are what make ClipFits refuse the clip afterwards; its palette bytes stay as they
// were.
void TileClip::Clear() {
    pixels = {};
    width = height = bpp = 0;
}

Vsp::Vsp() { Reset(); }

// tileCount keeps its value, so code that reaches for tiles must test `pixels` as well as the
// count.
void Vsp::Release() {
    pixels.reset();
    ++generation;
}

void Vsp::Reset() { Create(16, 16); }

void Vsp::Create(int w, int h) {
    w = std::clamp(w, 1, kMaxCreateSide);
    h = std::clamp(h, 1, kMaxCreateSide);
    // The old block goes before the new one is made, so the two never take up memory together.
    Release();
    tileCount = 100;
    bpp = 4;
    tileWidth = w;
    tileHeight = h;
    // TileBytes reads the size and depth, so those are set first. make_unique zeroes the bytes,
    // which makes the tiles transparent. At the largest side this is 100 * 1024 * 1024 * 4 =
    // 419430400 bytes.
    pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(tileCount) * TileBytes());
    for (VspAnim& a : anims) a = VspAnim();
    memset(palette, 0, sizeof palette);
}

uint8_t* Vsp::TilePixels(int index) {
    return const_cast<uint8_t*>(static_cast<const Vsp*>(this)->TilePixels(index));
}

const uint8_t* Vsp::TilePixels(int index) const {
    if (pixels && tileCount > 0) {
        if (index < 0 || index >= tileCount) index = 0;
        return pixels.get() + static_cast<size_t>(index) * TileBytes();
    }
    // No tiles: a zero tile of the right size, cleared again each time in
    // case a caller wrote into it.
    blank.assign(static_cast<size_t>(TileBytes()), 0);
    return blank.data();
}

Image Vsp::TileImage(int index) const {
    return Image(TilePixels(index), tileWidth, tileHeight, bpp, palette);
}

void Vsp::InsertTile(int index) { InsertTiles(index, 1); }

bool Vsp::AppendTiles(int count) { return InsertTiles(tileCount, count); }

bool Vsp::InsertTiles(int index, int count) {
    if (count < 0) return false;
    const int64_t tileBytes = TileBytes();
    // Added up in 64 bits, so a huge count is refused by the limit instead of wrapping round.
    const int64_t total = (static_cast<int64_t>(tileCount) + count) * tileBytes;
    if (total > kMaxBytes) return false;
    if (count == 0) return true;
    index = std::clamp(index, 0, tileCount);
    std::unique_ptr<uint8_t[]> fresh = TryAllocate(static_cast<size_t>(total));
    if (!fresh) return false;
    // Byte sizes of the three parts of the new block. With 10 tiles of 1024 bytes, 2 inserted at
    // index 3 give before 3072, added 2048 and after 7168, 12288 in total.
    const size_t before = static_cast<size_t>(index) * static_cast<size_t>(tileBytes);
    const size_t added = static_cast<size_t>(count) * static_cast<size_t>(tileBytes);
    const size_t after = static_cast<size_t>(tileCount - index) * static_cast<size_t>(tileBytes);
    if (pixels) {
        memcpy(fresh.get(), pixels.get(), before);
        memcpy(fresh.get() + before + added, pixels.get() + before, after);
    } else {
        // After Release there is nothing to copy though tileCount may still be above 0, so the
        // existing tiles come out blank; the fresh block is not cleared by itself.
        memset(fresh.get(), 0, before);
        memset(fresh.get() + before + added, 0, after);
    }
    memset(fresh.get() + before, 0, added);
    pixels = std::move(fresh);
    tileCount += count;
    ++generation;
    return true;
}

// The block's length cannot be checked here: the caller must supply at least count * TileBytes()
// bytes. On refusal the caller still owns it.
bool Vsp::AdoptTiles(std::unique_ptr<uint8_t[]>& tiles, int count) {
    if (!tiles || count < 0 || static_cast<int64_t>(count) * TileBytes() > kMaxBytes) return false;
    pixels = std::move(tiles);
    tileCount = count;
    ++generation;
    return true;
}

void Vsp::DeleteTile(int index) {
    if (!pixels || index < 0 || index >= tileCount) return;
    const size_t tileBytes = static_cast<size_t>(TileBytes());
    // Never null, so an empty tileset still has a valid (empty) buffer.
    std::unique_ptr<uint8_t[]> fresh = TryAllocate((tileCount - 1) * tileBytes);
    if (!fresh) return;
    // Copies the tiles on both sides of the gap: deleting tile 2 of 5 takes tiles 0 and 1, then 3
    // and 4.
    memcpy(fresh.get(), pixels.get(), index * tileBytes);
    memcpy(fresh.get() + index * tileBytes, pixels.get() + (index + 1) * tileBytes,
           (tileCount - 1 - index) * tileBytes);
    pixels = std::move(fresh);
    --tileCount;
    ++generation;
}

void Vsp::CopyTile(TileClip& clip, int index) const {
    if (!pixels || index < 0 || index >= tileCount) return;
    const uint8_t* tile = TilePixels(index);
    std::vector<uint8_t> copy;
    try {
        // The only step that can run out of memory comes first, so the clip never mixes a new size
        // with old pixels.
        copy.assign(tile, tile + TileBytes());
    } catch (const std::bad_alloc&) {
        return;  // the clip keeps what it held
    }
    if (bpp == 1) memcpy(clip.palette, palette, sizeof palette);
    clip.width = tileWidth;
    clip.height = tileHeight;
    clip.bpp = bpp;
    clip.pixels = std::move(copy);
}

bool Vsp::ClipFits(const TileClip& clip, int index) const {
    // A clip from a tileset of another tile size or depth would be read
    // past its end (or cut oddly): it is not pasted.
    return !clip.pixels.empty() && pixels && index >= 0 && index < tileCount && clip.width == tileWidth &&
           clip.height == tileHeight && clip.bpp == bpp;
}

// `generation` stays the same, so a cache that compares it does not notice the new pixels; whoever
// pastes must have that tile's image rebuilt.
void Vsp::PasteTile(const TileClip& clip, int index) {
    if (!ClipFits(clip, index)) return;
    memcpy(TilePixels(index), clip.pixels.data(), static_cast<size_t>(TileBytes()));
}

void Vsp::PasteTileKeyed(const TileClip& clip, int index) {
    if (!ClipFits(clip, index)) return;
    uint8_t* tile = TilePixels(index);
    const size_t count = static_cast<size_t>(tileWidth) * tileHeight;
    // At 1 byte per pixel index 0 is the transparent one, so those pixels keep what the tile had.
    if (bpp == 1) {
        for (size_t i = 0; i < count; ++i)
            if (clip.pixels[i]) tile[i] = clip.pixels[i];
        return;
    }
    // The whole 32-bit value decides: alpha 0 with some colour is copied.
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* c = clip.pixels.data() + i * 4;
        if (c[0] | c[1] | c[2] | c[3]) memcpy(tile + i * 4, c, 4);
    }
}

bool Vsp::ConvertTo32() {
    if (bpp == 4 || !pixels) return false;
    const size_t count = static_cast<size_t>(tileCount) * tileWidth * tileHeight;
    if (static_cast<int64_t>(count) * 4 > kMaxBytes) return false;
    std::unique_ptr<uint8_t[]> fresh = TryAllocate(count * 4);
    if (!fresh) return false;
    for (size_t i = 0; i < count; ++i) {
        // Index 0 becomes four zero bytes whatever colour the palette gives it. The other values
        // are stored lowest byte first, independent of the machine's byte order.
        uint32_t v = pixels[i] ? ExpandPaletteEntry(palette, pixels[i]) : 0;
        fresh[i * 4 + 0] = static_cast<uint8_t>(v);
        fresh[i * 4 + 1] = static_cast<uint8_t>(v >> 8);
        fresh[i * 4 + 2] = static_cast<uint8_t>(v >> 16);
        fresh[i * 4 + 3] = static_cast<uint8_t>(v >> 24);
    }
    pixels = std::move(fresh);
    // Changed together with the block, since TileBytes, and with it every tile offset, depends on
    // the depth.
    bpp = 4;
    ++generation;
    return true;
}

void Vsp::Swap(Vsp& other) {
    if (&other == this) return;
    // Both new numbers lie above both old ones: generations 5 and 9 become 10 here and 11 in
    // `other`.
    const uint32_t next = std::max(generation, other.generation) + 1;
    std::swap(pixels, other.pixels);
    std::swap(bpp, other.bpp);
    std::swap(description, other.description);
    std::swap(fileName, other.fileName);
    std::swap(anims, other.anims);
    std::swap(palette, other.palette);
    std::swap(tileWidth, other.tileWidth);
    std::swap(tileHeight, other.tileHeight);
    std::swap(tileCount, other.tileCount);
    generation = next;
    other.generation = next + 1;
}

bool Vsp::CopyFrom(const Vsp& other) {
    if (&other == this) return true;
    const size_t bytes = other.pixels ? static_cast<size_t>(other.tileCount) * static_cast<size_t>(other.TileBytes()) : 0;
    std::unique_ptr<uint8_t[]> copy;
    if (other.pixels) {
        copy = TryAllocate(bytes);
        if (!copy) return false;
        memcpy(copy.get(), other.pixels.get(), bytes);
    }
    // Nothing has been changed up to here, so a failed allocation leaves this tileset intact. A
    // released source makes this one released too.
    pixels = std::move(copy);
    bpp = other.bpp;
    memcpy(description, other.description, sizeof description);
    memcpy(fileName, other.fileName, sizeof fileName);
    memcpy(anims, other.anims, sizeof anims);
    memcpy(palette, other.palette, sizeof palette);
    tileWidth = other.tileWidth;
    tileHeight = other.tileHeight;
    tileCount = other.tileCount;
    // Counts on from this tileset's own number rather than taking the source's, so a cache built
    // on the old tiles sees a change.
    ++generation;
    return true;
}

// For a strand outside 0..99 `out` keeps what it held.
void Vsp::GetAnim(VspAnim& out, int strand) const {
    if (strand >= 0 && strand < kAnimCount) out = anims[strand];
}

void Vsp::SetAnim(const VspAnim& in, int strand) {
    if (strand >= 0 && strand < kAnimCount) anims[strand] = in;
}
