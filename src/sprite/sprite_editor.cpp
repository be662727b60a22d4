/*
 * Keeps the picture being edited apart from the frame stored in the set: ShowFrame copies a frame
 * out for editing and WriteBack stores it again. Inside the set a changed frame is found by
 * comparing the two, while setModified records changes that are in the set but not yet in a file.
 * Moving, saving and starting afresh settle the picture first, because it is about to be replaced
 * or written; Open does not ask, so its caller runs ConfirmDiscard beforehand.
 */
#include "sprite/sprite_editor.h"

#include <new>
#include <utility>

void SpriteEditor::ShowFrame(PixelEditor& editor) { editor.Load(chr->Frame(frameIndex)); }

bool SpriteEditor::FrameChanged(const PixelEditor& editor) const {
    if (frameIndex < 0 || frameIndex >= chr->FrameCount()) return editor.modified;
    return !chr->frames[static_cast<size_t>(frameIndex)].Equals(editor.image);
}

bool SpriteEditor::WriteBack(PixelEditor& editor) {
    if (frameIndex < 0 || frameIndex >= chr->FrameCount()) return true;
    // An equal picture returns before setModified is raised, so storing an untouched frame does
    // not make the set count as unsaved.
    if (chr->frames[static_cast<size_t>(frameIndex)].Equals(editor.image)) return true;
    try {
        chr->SetFrame(editor.image, frameIndex);
    } catch (const std::bad_alloc&) {
        return false;  // SetFrame replaces the frame only once the copy exists
    }
    setModified = true;
    return true;
}

bool SpriteEditor::MoveTo(int index, PixelEditor& editor, PixEdOwner& owner) {
    // Any reply but Yes skips WriteBack, and the move goes on without the edits.
    if (FrameChanged(editor) && owner.Ask(kFrameText, kFrameCaption, false) == PixEdOwner::Reply::Yes &&
        !WriteBack(editor))
        return false;  // the picture stays rather than being lost
    frameIndex = index;
    ShowFrame(editor);
    return true;
}

bool SpriteEditor::Previous(PixelEditor& editor, PixEdOwner& owner) {
    if (frameIndex <= 0) return false;
    return MoveTo(frameIndex - 1, editor, owner);
}

bool SpriteEditor::Next(PixelEditor& editor, PixEdOwner& owner) {
    // With 5 frames the last index is 4, and 4 >= 5 - 1 stops here; an empty set gives 0 >= -1 and
    // stops too.
    if (frameIndex >= chr->FrameCount() - 1) return false;
    return MoveTo(frameIndex + 1, editor, owner);
}

bool SpriteEditor::ConfirmDiscard(const PixelEditor& editor, PixEdOwner& owner,
                                  const std::function<bool()>& save) const {
    if (!HasUnsavedWork(editor)) return true;
    return AskToSave(owner, save);
}

bool SpriteEditor::AskToSave(PixEdOwner& owner, const std::function<bool()>& save) const {
    switch (owner.Ask(kSaveText, kFrameCaption, true)) {
    case PixEdOwner::Reply::Yes: return save();
    case PixEdOwner::Reply::No: return true;
    default: return false;
    }
}

std::string SpriteEditor::FrameLabel() const {
    const int count = chr ? chr->FrameCount() : 0;
    if (count == 0) return "No frames";
    return "Frame " + std::to_string(frameIndex + 1) + " of " + std::to_string(count);
}

bool SpriteEditor::LoadSet(Chr& set, const char* name, std::string& error) {
    // The loader's reason, so the user knows what to mend.
    if (std::string why; !set.Load(name, &why)) {
        error = std::string("Could not open the sprite set ") + name + ": " +
                (why.empty() ? "it is damaged or not a sprite set" : why) + ".";
        return false;
    }
    return true;
}

bool SpriteEditor::Open(PixelEditor& editor, const char* name, std::string& error) {
    if (!LoadSet(*chr, name, error)) return false;
    fileName = name;
    frameIndex = 0;
    ShowFrame(editor);
    setModified = false;
    return true;
}

bool SpriteEditor::Save(PixelEditor& editor, const char* name, std::string& error) {
    if (!WriteBack(editor)) {
        error = kNoMemoryText;
        return false;
    }
    if (!chr->Save(name)) {
        error = std::string("Could not save the sprite set ") + name + ".";
        return false;
    }
    fileName = name;
    // FrameChanged falls back on this flag when the index is outside the set, so it is cleared
    // together with setModified.
    editor.modified = false;
    setModified = false;
    return true;
}

bool SpriteEditor::New(PixelEditor& editor, PixEdOwner& owner, const std::function<bool()>& save) {
    bool dropped = false;
    if (FrameChanged(editor)) {
        // The refusal is only noted here; the picture stays in the editor, since a Cancel at the
        // next question must still find it.
        if (owner.Ask(kFrameText, kFrameCaption, false) != PixEdOwner::Reply::Yes) dropped = true;
        else if (!WriteBack(editor)) return false;
    }
    if (setModified) {
        if (dropped && frameIndex >= 0 && frameIndex < chr->FrameCount()) {
            // A save asked for now writes the frame as it was; Cancel gives
            // the picture back.
            Image frame = chr->Frame(frameIndex);
            // With the stored frame swapped in, a WriteBack made by the save finds both equal and
            // leaves the dropped edits out. The second swap returns the picture whatever the
            // answer was.
            std::swap(frame, editor.image);
            const bool go = AskToSave(owner, save);
            std::swap(frame, editor.image);
            if (!go) return false;
        } else if (!AskToSave(owner, save)) {
            return false;
        }
    }
    *chr = Chr();
    fileName.Clear();
    frameIndex = 0;
    ShowFrame(editor);
    setModified = false;
    return true;
}
