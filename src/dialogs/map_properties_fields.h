#pragma once
// What the map properties dialog does to the map: OK stores the three
// names, Resize changes the size at once (independently of OK and Cancel).
//
//   MapPropertiesFields f{&map};
//   f.StoreNames(music, render, vsp);              // OK
//   switch (f.CheckResize(w, h)) {                 // Resize
//   case MapResize::Grows: f.Resize(w, h); break;  // nothing is lost
//   case MapResize::Shrinks: if (user agrees) f.Resize(w, h); break;
//   default: tell the user (ResizeMessage); nothing changes
//   }
#include <cstdint>

class Map;

enum class MapResize {
    TooSmall,  // a side below 1 tile
    TooLarge,  // beyond the map's size limits for its layers
    Grows,     // no side shrinks: nothing can be lost
    Shrinks,   // cells outside the new size would be lost
};

struct MapPropertiesFields {
    static constexpr const char* kTooSmallText = "Your maps must be at least one tile wide/high!";
    static constexpr const char* kTooSmallCaption = " ";
    static constexpr const char* kShrinkQuestion =
        "You sure you want to resize the map?  Anything outside of the new dimensions will be GONE.";
    static constexpr const char* kShrinkCaption = "Careful!";

    Map* map = nullptr;  // the edited map, not owned

    // Stores the music name, the render string (in upper case) and the
    // tileset name, each as typed up to 1023 characters.
    void StoreNames(const char* music, const char* render, const char* vsp) const;

    // What a resize to w x h tiles would do to the map.
    MapResize CheckResize(int32_t w, int32_t h) const;
    // The message for TooLarge (formatted with FormatText).
    const char* TooLargeMessage(int32_t w, int32_t h) const;
    // Keeps the overlapping part, new cells 0. False, with nothing changed,
    // for a size CheckResize calls TooSmall or TooLarge.
    bool Resize(int32_t w, int32_t h) const;
};
