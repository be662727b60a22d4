#include "sprite/sprite_editor.h"

void SpriteEditor::ShowFrame(PixelEditor& editor) { editor.Load(chr->Frame(frameIndex)); }

void SpriteEditor::WriteBack(PixelEditor& editor) {
    if (frameIndex < 0 || frameIndex >= chr->FrameCount()) return;
    if (chr->frames[static_cast<size_t>(frameIndex)].Equals(editor.image)) return;
    chr->SetFrame(editor.image, frameIndex);
    setModified = true;
}

bool SpriteEditor::MoveTo(int index, PixelEditor& editor, PixEdOwner& owner) {
    if (editor.modified && owner.Ask(kFrameText, kFrameCaption, false) == PixEdOwner::Reply::Yes) WriteBack(editor);
    frameIndex = index;
    ShowFrame(editor);
    return true;
}

bool SpriteEditor::Previous(PixelEditor& editor, PixEdOwner& owner) {
    if (frameIndex <= 0) return false;
    return MoveTo(frameIndex - 1, editor, owner);
}

bool SpriteEditor::Next(PixelEditor& editor, PixEdOwner& owner) {
    if (frameIndex >= chr->FrameCount() - 1) return false;
    return MoveTo(frameIndex + 1, editor, owner);
}

bool SpriteEditor::ConfirmDiscard(const PixelEditor& editor, PixEdOwner& owner,
                                  const std::function<bool()>& save) const {
    if (!HasUnsavedWork(editor)) return true;
    switch (owner.Ask(kSaveText, kFrameCaption, true)) {
    case PixEdOwner::Reply::Yes: return save();
    case PixEdOwner::Reply::No: return true;
    default: return false;
    }
}

bool SpriteEditor::Open(PixelEditor& editor, const char* name, std::string& error) {
    if (!chr->Load(name)) {
        error = std::string("Could not open the sprite set ") + name +
                ": it is missing, unreadable, damaged or not a sprite set.";
        return false;
    }
    fileName = name;
    frameIndex = 0;
    ShowFrame(editor);
    setModified = false;
    return true;
}

bool SpriteEditor::Save(PixelEditor& editor, const char* name, std::string& error) {
    if (editor.modified) WriteBack(editor);
    if (!chr->Save(name)) {
        error = std::string("Could not save the sprite set ") + name + ".";
        return false;
    }
    fileName = name;
    editor.modified = false;
    setModified = false;
    return true;
}

bool SpriteEditor::New(PixelEditor& editor, PixEdOwner& owner, const std::function<bool()>& save) {
    const bool wasModified = editor.modified;
    if (wasModified) {
        if (owner.Ask(kFrameText, kFrameCaption, false) == PixEdOwner::Reply::Yes) WriteBack(editor);
        editor.modified = false;  // kept in the set, or dropped
    }
    if (!ConfirmDiscard(editor, owner, save)) {
        editor.modified = wasModified;
        return false;
    }
    *chr = Chr();
    fileName.Clear();
    frameIndex = 0;
    ShowFrame(editor);
    setModified = false;
    return true;
}
