#pragma once
// SpriteEditor: the sprite editor's binding of a PixelEditor to one frame of
// a sprite set, with the decisions of its frame and file commands: moving
// between frames (with the frame-change question), writing the frame back,
// opening and saving the set, and asking before unsaved work is dropped.
// File dialogs stay with the window; these calls get the chosen name.
#include <cstdint>
#include <functional>
#include <string>

#include "core/fixed_string.h"
#include "image/pixel_editor.h"
#include "sprite/chr.h"

class SpriteEditor {
public:
    static constexpr const char* kFrameText = "This frame has been altered.\nDo you wish to keep the changes?";
    static constexpr const char* kFrameCaption = "CHRed";
    static constexpr const char* kSaveText = "Save changes to the sprite set?";

    FixedString fileName;     // where "Save" writes; set by Open and Save As
    Chr* chr = nullptr;       // not owned
    int32_t frameIndex = 0;
    // The set holds changes not yet saved to a file (a written-back frame,
    // new properties, imported frames).
    bool setModified = false;

    // Shows frame frameIndex (outside the set: the shared blank frame) with
    // undo and redo emptied.
    void ShowFrame(PixelEditor& editor);
    // Writes the picture into frame frameIndex (Chr::SetFrame); nothing
    // when the index is outside the set. False when memory for the frame
    // was refused (the frame stays as it was).
    bool WriteBack(PixelEditor& editor);
    // Whether the picture differs from the frame it shows, whatever
    // changed it (paint, an effect, Clear, Undo, Redo); outside the set,
    // whether it was painted.
    bool FrameChanged(const PixelEditor& editor) const;
    // "<" and ">": nothing at the first (last) frame; otherwise the frame
    // question when the picture was changed (Yes writes it back), then the
    // neighbouring frame. True when the frame changed.
    bool Previous(PixelEditor& editor, PixEdOwner& owner);
    bool Next(PixelEditor& editor, PixEdOwner& owner);

    // "Frame 2 of 5" for the frame shown; "No frames" for an empty set.
    std::string FrameLabel() const;

    // Unsaved work: a changed picture or a changed set.
    bool HasUnsavedWork(const PixelEditor& editor) const { return FrameChanged(editor) || setModified; }
    // Before the set is dropped (Exit, the close box, New, Open): true at
    // once when nothing is unsaved; otherwise "Save changes to the sprite
    // set?" with Yes (true when `save` succeeds), No (true) and Cancel
    // (false). `save` is the window's Save command (it may ask for a name).
    bool ConfirmDiscard(const PixelEditor& editor, PixEdOwner& owner, const std::function<bool()>& save) const;

    // Loads `name` into the set. Refused (false, `error` says why): the set,
    // the frame shown and its edits stay. Otherwise frame 0 is shown, the
    // name remembered and nothing is unsaved.
    bool Open(PixelEditor& editor, const char* name, std::string& error);
    // Loads `name` into `set`, or gives the same refusal text as Open.
    static bool LoadSet(Chr& set, const char* name, std::string& error);
    // Writes the picture back (whatever changed it), then the set to
    // `name`. On success the name is remembered and nothing is unsaved; a
    // failed write, or memory refused, keeps the unsaved state (the old
    // file stays as it was).
    bool Save(PixelEditor& editor, const char* name, std::string& error);
    // "&New": the frame question when the picture was changed (Yes writes
    // it back, No drops it), then ConfirmDiscard for the set; unless that
    // stops, a fresh set (one blank 16 x 16 frame) on frame 0 with no file
    // name. False when stopped.
    bool New(PixelEditor& editor, PixEdOwner& owner, const std::function<bool()>& save);

    static constexpr const char* kNoMemoryText = "There is not enough memory for that. Nothing was changed.";

private:
    bool MoveTo(int index, PixelEditor& editor, PixEdOwner& owner);
    bool AskToSave(PixEdOwner& owner, const std::function<bool()>& save) const;
};
