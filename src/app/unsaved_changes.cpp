/*
 * Words the window title and the save question, and decides through the owner's answers whether
 * the map may be discarded.
 */
#include "app/unsaved_changes.h"

#include "app/file_names.h"

namespace {
constexpr const char* kTitle = "Gridlark 2.7";
}

std::string MapWindowTitle(const char* mapFileName, bool modified) {
    std::string title = kTitle;
    // Null and an empty name both mean a map without a file; null must be tested first.
    if (mapFileName && *mapFileName) title += std::string(" - [") + BareName(mapFileName) + "]";
    if (modified) title += " *";
    return title;
}

std::string SaveChangesQuestion(const char* mapFileName) {
    if (!mapFileName || !*mapFileName) return "Save changes to the new map?";
    return std::string("Save changes to ") + BareName(mapFileName) + "?";
}

bool ConfirmDiscard(bool modified, const char* mapFileName, UnsavedChangesOwner& owner) {
    if (!modified) return true;
    switch (owner.AskSaveChanges(SaveChangesQuestion(mapFileName))) {
    // A failed save returns false, so the caller keeps the unsaved map.
    case SaveChoice::Yes: return owner.SaveMapForDiscard();
    case SaveChoice::No: return true;
    case SaveChoice::Cancel: break;
    }
    return false;
}
